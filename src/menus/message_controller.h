#pragma once
// The main menu's panels: each is brought into view or sent away by sliding it sideways. Each
// panel has two fixed places, where it rests and where it shows, read from the scene when the
// controller starts (a panel at local x 0 is in view); a slide always ends at one of them, whatever
// was sliding before, and showing a panel sends every other shown panel back to rest. So however
// fast the player taps, exactly one panel ends in view.

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"
#include "platform/tween/tween.h"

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

    // Panel moves: each starts one tween (replacing one still running on that panel) and
    // returns at once. A show also sends every other shown panel back to rest.
    void ShowMainMenu() { show(Panel::Main); }
    void HideMainMenu() { hide(Panel::Main); }
    void ShowOptions() { show(Panel::Options); }
    void HideOptions() { hide(Panel::Options); }
    void ShowLevelsList() { show(Panel::Levels); }
    void HideLevelsList() { hide(Panel::Levels); }
    void ShowCredits() { show(Panel::Credits); }
    void HideCredits() { hide(Panel::Credits); }
    void ShowGames() { show(Panel::Games); }
    void HideGames() { hide(Panel::Games); }
    void ShowVehiclesList() { show(Panel::Vehicles); }
    void HideVehiclesList() { hide(Panel::Vehicles); }

    // Click handlers: two moves each, side by side. A click during a slide starts its moves too;
    // a repeated one changes nothing.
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

  protected:
    void onStart() override;

  private:
    enum class Panel { Main, Options, Levels, Credits, Games, Vehicles };
    static constexpr int kPanels = 6;
    struct Places {
        engine::Vec3 rest, shown;  // world positions
        bool known = false;        // the panel was there when the controller started
        bool showing = false;      // its last slide was towards where it shows
        engine::TweenId slide{};
    };
    const engine::ObjectRef& ref(Panel p) const;
    void show(Panel p);
    void hide(Panel p);
    void slideTo(Panel p, bool shown);
    Places places_[kPanels];
};
