/*
 * Moves a level's panels in answer to GUI events. One table pairs an event with its method;
 * describe, onStart and OnDeactivate walk that same table, so ops, listeners and removals stay in
 * step. menuOpen_ and completeWaiting_ settle which panel shows: a completion that arrives while
 * the menu is open is only noted, and HideInGame brings its panel up on closing. The panels are
 * reached through refs, and a method whose panel is gone leaves it alone.
 */
#include "level/in_game_menu.h"

#include <array>
#include <utility>

#include "platform/engine/engine.h"
#include "shared/gui_events.h"

namespace {

using Handler = void (InGameMenu::*)();
using GameEvents::GUIEvents;

// The handlers in event value order, ShowLevelComplete (0) to RestartLevel (7).
constexpr std::array<std::pair<GUIEvents, Handler>, 8> kHandlers{{
    {GUIEvents::ShowLevelComplete, &InGameMenu::ShowLevelComplete},
    {GUIEvents::HideLevelComplete, &InGameMenu::HideLevelComplete},
    {GUIEvents::ShowInGame, &InGameMenu::ShowInGame},
    {GUIEvents::HideInGame, &InGameMenu::HideInGame},
    {GUIEvents::ShowLevelInterface, &InGameMenu::ShowLevelInterface},
    {GUIEvents::HideLevelInterface, &InGameMenu::HideLevelInterface},
    {GUIEvents::MainMenuScene, &InGameMenu::MainMenuScene},
    {GUIEvents::RestartLevel, &InGameMenu::RestartLevel},
}};

// The panel moves differ only in delay, so the curve and the lack of looping are set in one place.
engine::TweenParams panelTween(float delay) {
    engine::TweenParams p;
    p.ease = engine::Ease::EaseInOutExpo;
    p.loop = engine::LoopType::None;
    p.delay = delay;
    return p;
}

}  // namespace

void InGameMenu::describe(engine::TypeBuilder<InGameMenu>& t) {
    t.field("levelComplete", &InGameMenu::levelComplete);
    t.field("inGameMenu", &InGameMenu::inGameMenu);
    t.field("levelInterface", &InGameMenu::levelInterface);
    t.op("OnDeactivate", &InGameMenu::OnDeactivate);
    for (const auto& [event, handler] : kHandlers) {
        t.op(std::string(GameEvents::eventName(event)), handler);
    }
}

void InGameMenu::onStart() {
    for (const auto& [event, handler] : kHandlers) {
        const std::string name(GameEvents::eventName(event));
        // The lambda runs long after the loop has ended, so it takes the method pointer by value.
        Handler h = handler;
        engine().events().addListener(name,
                                      engine::listener(*this, name, [this, h] { (this->*h)(); }));
    }
}

void InGameMenu::OnDeactivate() {
    for (const auto& [event, handler] : kHandlers) {
        const std::string name(GameEvents::eventName(event));
        // The name is both the event and the label given in onStart; the two calls must keep the
        // same pair.
        engine().events().removeListener(name, id(), name);
    }
}

void InGameMenu::ShowLevelComplete() {
    if (menuOpen_) {
        completeWaiting_ = true;
        return;
    }
    if (engine::GameObject* panel = levelComplete.get()) {
        engine().tweens().scaleTo(levelComplete, {1, 1, panel->localScale().z}, panelTween(0.05f));
    }
}

void InGameMenu::HideLevelComplete() {
    if (levelComplete) {
        engine().tweens().moveBy(levelComplete, {0, 5, 0}, panelTween(0.1f), engine::Space::Self);
    }
}

void InGameMenu::slideMenu(bool open) {
    engine::GameObject* panel = inGameMenu.get();
    if (!panel) {
        return;
    }
    // The first slide starts from where the menu rests closed.
    if (!menuPlaceKnown_) {
        // Taken once only. Read again during a slide, it would take a point halfway as the closed
        // place, and the menu would drift with each tap.
        menuClosedAt_ = panel->position();
        menuPlaceKnown_ = true;
    }
    // To a fixed place, whatever slide runs: a second tap on open or close changes nothing.
    const engine::Vec3 target =
        open ? menuClosedAt_ + panel->rotation() * engine::Vec3{0, -kMenuDrop, 0} : menuClosedAt_;
    // The earlier slide ends first, or two tweens would pull the panel to different places.
    engine().tweens().stop(menuSlide_);
    menuSlide_ = engine().tweens().moveTo(inGameMenu, target, panelTween(0.1f));
}

void InGameMenu::ShowInGame() {
    HideLevelInterface();
    engine().setGamePaused(true);
    // Hiding the controls and pausing may be repeated; only the slide depends on the flag.
    if (!menuOpen_) {
        menuOpen_ = true;
        slideMenu(true);
    }
}

void InGameMenu::HideInGame() {
    if (!menuOpen_) {
        return;  // already closed or closing: the controls and the run are back already
    }
    // Cleared before ShowLevelComplete is called below, which would otherwise see an open menu and
    // put the completion off again.
    menuOpen_ = false;
    engine().setGamePaused(false);
    // A completed level keeps its controls hidden behind the panel that comes up now.
    if (!completeWaiting_) {
        ShowLevelInterface();
    }
    slideMenu(false);
    if (completeWaiting_) {
        // Used up here, so the next close brings the controls back as usual.
        completeWaiting_ = false;
        ShowLevelComplete();
    }
}

void InGameMenu::ShowLevelInterface() {
    if (engine::GameObject* o = levelInterface.get()) {
        o->setActive(true);
    }
}

void InGameMenu::HideLevelInterface() {
    if (engine::GameObject* o = levelInterface.get()) {
        o->setActive(false);
    }
}

void InGameMenu::MainMenuScene() {
    engine().loadScene("Main menu");
}

void InGameMenu::RestartLevel() {
    engine().loadScene(engine().sceneName());
}
