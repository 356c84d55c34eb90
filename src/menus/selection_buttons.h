#pragma once
// The entries of the level and vehicle lists. Each decides once, when it starts, from the
// stored progress ("Levels") whether it can be used; a locked one ignores clicks and is drawn
// faded. The choices travel to the level scene under "Level" and "Vehicle".

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/event_list.h"
#include "platform/data/registry.h"
#include "platform/toolkit/ui_item.h"

namespace engine {
class UIItem;
class TextMesh;
}  // namespace engine

// What a locked button's sliced sprite is tinted with: faded, as every unusable button is.
inline constexpr engine::Color kLockedColor = engine::kUnusableTint;

class LevelButton : public engine::Component {
  public:
    engine::ObjectRef output;  // carries the menu's MessageController
    int level = 1;
    engine::Ref<engine::UIItem> b;

    // Open when level is 1, or when "Levels" exists and is at least level - 1.
    bool unlocked() const;
    // Writes level under "Level" and slides the level list out and the vehicle list in.
    // A locked button does nothing.
    void clickButton();

    static void describe(engine::TypeBuilder<LevelButton>& t);

  protected:
    void onStart() override;
};

// The best stars of level (from the store) on its button's "Stars" row; the row stays hidden
// until the level has been completed.
class LevelButtonStars : public engine::Component {
  public:
    int level = 1;
    static void describe(engine::TypeBuilder<LevelButtonStars>& t);

  protected:
    void onStart() override;
};

class VehicleButton : public engine::Component {
  public:
    engine::ObjectRef output;  // unused; kept for scene data
    int vehicle = 1;
    int levelsPass = 0;  // completed levels the vehicle needs
    int levels = 0;      // progress as read at start (a fresh install counts as 1)
    engine::Ref<engine::UIItem> b;
    engine::Ref<engine::TextMesh> text;
    engine::EventList OnClick;

    // Writes vehicle under "Vehicle", loads "Level" + the stored "Level" at the end of the
    // frame, then runs OnClick. A locked button does nothing.
    void clickButton();

    static void describe(engine::TypeBuilder<VehicleButton>& t);

  protected:
    void onStart() override;
};
