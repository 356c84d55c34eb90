#pragma once
// The main menu's panels: each is brought into view or sent away by sliding it sideways. The
// controller keeps no state; which panel shows follows from where the panels are.

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"

class MessageController : public engine::Component {
  public:
    // How far each panel slides, world units along its own x. Its resting place lies that far
    // from where it shows: the main menu rests in view, the options to the left, the rest right.
    static constexpr float kMainMenuMove = 15;
    static constexpr float kOptionsMove = 12;
    static constexpr float kListMove = 16;
    // Every slide waits this long, then runs the tween library's default second.
    static constexpr float kDelay = 0.1f;

    engine::ObjectRef mainMenu;
    engine::ObjectRef options;
    engine::ObjectRef levelsList;
    engine::ObjectRef creditsList;
    engine::ObjectRef gamesList;
    engine::ObjectRef vehiclesList;

    // Panel moves: each starts one tween and returns at once.
    void ShowMainMenu() { slide(mainMenu, kMainMenuMove); }
    void HideMainMenu() { slide(mainMenu, -kMainMenuMove); }
    void ShowOptions() { slide(options, kOptionsMove); }
    void HideOptions() { slide(options, -kOptionsMove); }
    void ShowLevelsList() { slide(levelsList, -kListMove); }
    void HideLevelsList() { slide(levelsList, kListMove); }
    void ShowCredits() { slide(creditsList, -kListMove); }
    void HideCredits() { slide(creditsList, kListMove); }
    void ShowGames() { slide(gamesList, -kListMove); }
    void HideGames() { slide(gamesList, kListMove); }
    void ShowVehiclesList() { slide(vehiclesList, -kListMove); }
    void HideVehiclesList() { slide(vehiclesList, kListMove); }

    // Click handlers: two moves each, side by side. A click during a slide starts its moves too.
    void playMainMenuClick();
    void optionsMainMenuClick();
    void backOptionsClick();
    void creditsMainMenuClick();
    void backCreditsClick();
    void gamesMainMenuClick();
    void backGamesClick();
    void levelButtonClick(int level);  // the level itself is written by the level button
    void backSelectLevelsClick();
    void backVehicleLevelsClick();

    // Loads "Main menu" at the end of the frame.
    void MainMenuScene();
    // Asks the application to end, where it can (not in a page); writes nothing.
    void exitGame();

    static void describe(engine::TypeBuilder<MessageController>& t);

  private:
    void slide(const engine::ObjectRef& panel, float dx);
};
