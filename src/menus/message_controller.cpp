#include "menus/message_controller.h"

#include "platform/app/services.h"
#include "platform/engine/engine.h"
#include "platform/tween/tween.h"

void MessageController::describe(engine::TypeBuilder<MessageController>& t) {
    t.field("mainMenu", &MessageController::mainMenu);
    t.field("options", &MessageController::options);
    t.field("levelsList", &MessageController::levelsList);
    t.field("creditsList", &MessageController::creditsList);
    t.field("gamesList", &MessageController::gamesList);
    t.field("vehiclesList", &MessageController::vehiclesList);
    t.op("ShowMainMenu", &MessageController::ShowMainMenu);
    t.op("HideMainMenu", &MessageController::HideMainMenu);
    t.op("ShowOptions", &MessageController::ShowOptions);
    t.op("HideOptions", &MessageController::HideOptions);
    t.op("ShowLevelsList", &MessageController::ShowLevelsList);
    t.op("HideLevelsList", &MessageController::HideLevelsList);
    t.op("ShowCredits", &MessageController::ShowCredits);
    t.op("HideCredits", &MessageController::HideCredits);
    t.op("ShowGames", &MessageController::ShowGames);
    t.op("HideGames", &MessageController::HideGames);
    t.op("ShowVehiclesList", &MessageController::ShowVehiclesList);
    t.op("HideVehiclesList", &MessageController::HideVehiclesList);
    t.op("playMainMenuClick", &MessageController::playMainMenuClick);
    t.op("optionsMainMenuClick", &MessageController::optionsMainMenuClick);
    t.op("backOptionsClick", &MessageController::backOptionsClick);
    t.op("creditsMainMenuClick", &MessageController::creditsMainMenuClick);
    t.op("backCreditsClick", &MessageController::backCreditsClick);
    t.op("gamesMainMenuClick", &MessageController::gamesMainMenuClick);
    t.op("backGamesClick", &MessageController::backGamesClick);
    t.op("levelButtonClick", &MessageController::levelButtonClick);
    t.op("backSelectLevelsClick", &MessageController::backSelectLevelsClick);
    t.op("backVehicleLevelsClick", &MessageController::backVehicleLevelsClick);
    t.op("MainMenuScene", &MessageController::MainMenuScene);
    t.op("exitGame", &MessageController::exitGame);
}

void MessageController::slide(const engine::ObjectRef& panel, float dx) {
    engine::TweenParams params;
    params.delay = kDelay;
    params.ease = engine::Ease::EaseInOutExpo;
    engine().tweens().moveBy(panel, {dx, 0, 0}, params, engine::Space::Self);
}

void MessageController::playMainMenuClick() {
    HideMainMenu();
    ShowLevelsList();
}

void MessageController::optionsMainMenuClick() {
    HideMainMenu();
    ShowOptions();
}

void MessageController::backOptionsClick() {
    ShowMainMenu();
    HideOptions();
}

void MessageController::creditsMainMenuClick() {
    HideMainMenu();
    ShowCredits();
}

void MessageController::backCreditsClick() {
    ShowMainMenu();
    HideCredits();
}

void MessageController::gamesMainMenuClick() {
    HideMainMenu();
    ShowGames();
}

void MessageController::backGamesClick() {
    ShowMainMenu();
    HideGames();
}

void MessageController::levelButtonClick(int /*level*/) {
    HideLevelsList();
    ShowVehiclesList();
}

void MessageController::backSelectLevelsClick() {
    ShowMainMenu();
    HideLevelsList();
}

void MessageController::backVehicleLevelsClick() {
    ShowLevelsList();
    HideVehiclesList();
}

void MessageController::MainMenuScene() {
    engine().loadScene("Main menu");
}

void MessageController::exitGame() {
    // A page has no process to end (its quit button is hidden): the menu stays.
    if (engine().app().canQuit()) {
        engine().app().quit();
    }
}
