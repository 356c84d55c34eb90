#pragma once
// The in-game panels: the level-complete panel, the in-game menu and the
// level's own controls. Listens for eight of the GUI events.

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"
#include "platform/tween/tween.h"

class InGameMenu : public engine::Component {
  public:
    engine::ObjectRef levelComplete;
    engine::ObjectRef inGameMenu;
    engine::ObjectRef levelInterface;

    // Removes the eight registrations made at start, in the same order.
    void OnDeactivate();

    // Scales the level-complete panel to 1 × 1 (z kept) after 0.05 s; while the in-game menu is
    // open, once it has closed, so the panel never stands over the menu.
    void ShowLevelComplete();
    // Moves the level-complete panel 5 units up its own y axis after 0.1 s.
    void HideLevelComplete();
    // Hides the controls, then moves the menu panel 9 units down its own y axis after 0.1 s.
    // The run stands still (the engine's game pause) until HideInGame. While the menu is open
    // or opening, another call moves nothing.
    void ShowInGame();
    // Shows the controls, then moves the menu panel back up to where it rested after 0.1 s,
    // and lets the run go on; does nothing while the menu is closed or closing. A level
    // completed while the menu was open shows its panel now instead.
    void HideInGame();
    void ShowLevelInterface();
    void HideLevelInterface();
    // Loads "Main menu".
    void MainMenuScene();
    // Loads the current level's scene again.
    void RestartLevel();

    static void describe(engine::TypeBuilder<InGameMenu>& t);

  protected:
    void onStart() override;

  private:
    static constexpr float kMenuDrop = 9;  // how far the menu comes down to open, world units
    // Slides the menu panel to where it shows open or closed (its place when first moved).
    void slideMenu(bool open);
    bool menuPlaceKnown_ = false;
    engine::Vec3 menuClosedAt_;
    engine::TweenId menuSlide_{};
    bool menuOpen_ = false;
    bool completeWaiting_ = false;  // completed while the menu was open
};
