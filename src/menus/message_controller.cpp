/*
 * Turns menu clicks into tweens that carry panels between fixed world positions. onStart has to
 * run first: it fills places_, and slideTo ignores a panel whose entry is not known. The panel
 * click handlers call the Show and Hide operations, which reach slideTo by way of show or hide.
 * The showing flag changes when a move is asked for, not when the panel arrives, so two moves made
 * in one click already see each other's effect. Because the targets are absolute, a slide can be
 * cut short and turned round without drifting.
 */
#include "menus/message_controller.h"

#include <cmath>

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

// Vehicles leaves the switch for the last return, so every path returns a reference. A new panel
// needs its own case here, an entry in onStart's moves and a larger kPanels; without the moves
// entry its place stays unknown and it never slides.
const engine::ObjectRef& MessageController::ref(Panel p) const {
    switch (p) {
        case Panel::Main:
            return mainMenu;
        case Panel::Options:
            return options;
        case Panel::Levels:
            return levelsList;
        case Panel::Credits:
            return creditsList;
        case Panel::Games:
            return gamesList;
        case Panel::Vehicles:
            break;
    }
    return vehiclesList;
}

void MessageController::onStart() {
    // Where each panel rests and shows, along its own x: the main menu rests to the left of
    // where it shows, the options to the left, the lists to the right. A panel at local x 0
    // (as the back key reads the menu) starts in view, any other at rest.
    struct Move {
        Panel panel;
        float fromRest;  // from its resting place to where it shows
    };
    const Move moves[] = {{Panel::Main, kMainMenuMove}, {Panel::Options, kOptionsMove},
                          {Panel::Levels, -kListMove},  {Panel::Credits, -kListMove},
                          {Panel::Games, -kListMove},   {Panel::Vehicles, -kListMove}};
    for (const Move& m : moves) {
        Places& at = places_[int(m.panel)];
        const engine::GameObject* o = ref(m.panel).get();
        // An empty reference leaves known false, and slideTo later skips that panel.
        if (!o) {
            continue;
        }
        // This tolerance matches kInView of the back key, so both take the same panel to be in
        // view.
        const bool inView = std::fabs(o->localPosition().x) < 1e-3f;
        // The offset is turned with the panel, so a rotated panel still slides along its own x.
        // Unrotated examples: the main menu in view at world x 0 gets rest -15 and shown 0; a list
        // waiting at world x 16 has an offset of -16, so it keeps rest 16 and gets shown 0.
        const engine::Vec3 along = o->rotation() * engine::Vec3{m.fromRest, 0, 0};
        const engine::Vec3 now = o->position();
        at.rest = inView ? now - along : now;
        at.shown = inView ? now : now + along;
        at.showing = inView;
        at.known = true;
    }
}

void MessageController::slideTo(Panel p, bool shown) {
    Places& at = places_[int(p)];
    const engine::ObjectRef& panel = ref(p);
    if (!at.known || !panel) {
        return;
    }
    if (at.showing == shown && engine().tweens().running(at.slide)) {
        return;  // already on its way there: a second tap changes nothing
    }
    at.showing = shown;
    // Only a slide the other way, or one already finished, gets this far. Stopping the old tween
    // first keeps two tweens from pulling the panel to different ends; the new one starts from
    // wherever the panel is now.
    engine().tweens().stop(at.slide);
    const engine::Vec3 target = shown ? at.shown : at.rest;
    // A panel already standing at its target needs no tween, but only if nothing else is still
    // moving it. The showing flag is set by now, so it stays right on this early return too.
    if (!engine().tweens().running(panel) && panel.get()->position() == target) {
        return;
    }
    engine::TweenParams params;
    params.delay = kDelay;
    params.ease = engine::Ease::EaseInOutExpo;
    at.slide = engine().tweens().moveTo(panel, target, params);
}

void MessageController::show(Panel p) {
    // The loop relies on the showing flags alone, so a panel still on its way in is turned back as
    // well.
    for (int other = 0; other < kPanels; ++other) {
        if (other != int(p) && places_[other].showing) {
            slideTo(Panel(other), false);
        }
    }
    slideTo(p, true);
}

// Brings nothing else in: a hide without a matching show leaves the menu with no panel in view.
void MessageController::hide(Panel p) {
    slideTo(p, false);
}

void MessageController::playMainMenuClick() {
    HideMainMenu();
    ShowLevelsList();
}

void MessageController::optionsMainMenuClick() {
    HideMainMenu();
    ShowOptions();
}

// ShowMainMenu already sends the options to rest, since they are marked as showing. HideOptions
// then asks for the same direction again, and slideTo leaves that slide as it is.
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

// LevelButton::clickButton makes the same two moves itself, and also redraws the vehicle buttons
// for the chosen level, which this handler does not.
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
