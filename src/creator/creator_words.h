#pragma once
// What the Create screens share: the game's words, texts on objects, the store's levels with
// their problems logged.

#include <string>

#include "creator/saved_levels.h"

namespace engine {
class Engine;
class GameObject;
class World;
}  // namespace engine

namespace creator {

inline constexpr const char* kMainMenuScene = "Main menu";

// The table's words for key, or english where it has none.
std::string words(const engine::World& world, const std::string& key, const std::string& english);
// Writes text on the object's CanvasText, or else its TextMesh.
void setText(engine::GameObject* o, const std::string& text);
// The player's levels in the engine's store, each problem logged as an error.
SavedLevels savedLevels(engine::Engine& engine);

}  // namespace creator
