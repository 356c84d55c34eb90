#pragma once
// The game's words by key in the player's language, for components that show a word but live
// below the menus (the level's number plate). The menus' Localizator is the one the game has;
// a scene without one shows the English words its components hold.

#include <string>

#include "platform/core/component.h"

class TextTable : public engine::Component {
  public:
    // The text for key, or empty when the table has none.
    virtual std::string text(const std::string& key) const = 0;
};

// The scene's first live TextTable, or nullptr.
const TextTable* findTextTable(const engine::World& world);
