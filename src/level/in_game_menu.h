#pragma once
// The in-game panels: the level-complete panel, the in-game menu and the
// level's own controls. Listens for eight of the GUI events.

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"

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
    // The run stands still (the engine's game pause) until HideInGame.
    void ShowInGame();
    // Shows the controls, then moves the menu panel 9 units up after 0.1 s, and lets the run
    // go on. A level completed while the menu was open shows its panel now instead.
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
    bool menuOpen_ = false;
    bool completeWaiting_ = false;  // completed while the menu was open
};
