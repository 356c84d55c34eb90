/*
 * Turns a back press into a show or hide broadcast, choosing by two flags that follow the GUI
 * events. onStart subscribes the flags, and onUpdate reads them each frame but doesn't write them:
 * its own broadcast comes back through the same listeners.
 */
#include "level/back_key.h"

#include <string>

#include "level/in_game_menu.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "shared/gui_events.h"

namespace {

using GameEvents::GUIEvents;

std::string nameOf(GUIEvents e) {
    return std::string(GameEvents::eventName(e));
}

bool hasInGameMenu(const engine::World& world) {
    for (const engine::GameObject* root : world.roots()) {
        for (const InGameMenu* menu : root->getComponentsInChildren<InGameMenu>()) {
            // A menu that isn't live doesn't count, so the search goes on to the others.
            if (menu->live()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void BackKey::onStart() {
    const auto follow = [this](GUIEvents event, bool* flag, bool value) {
        const std::string name = nameOf(event);
        // The event name in the label gives each of the four listeners its own.
        engine().events().addListener(
            name, engine::listener(*this, "BackKey." + name, [flag, value] { *flag = value; }));
    };
    follow(GUIEvents::ShowInGame, &menuOpen_, true);
    follow(GUIEvents::HideInGame, &menuOpen_, false);
    follow(GUIEvents::ShowLevelComplete, &levelComplete_, true);
    follow(GUIEvents::HideLevelComplete, &levelComplete_, false);
}

void BackKey::onUpdate() {
    const engine::InputSystem* input = engine().system<engine::InputSystem>();
    if (!input || !input->input().backPressed() || levelComplete_ ||
        !hasInGameMenu(engine().world())) {
        return;
    }
    engine().events().broadcast(nameOf(menuOpen_ ? GUIEvents::HideInGame : GUIEvents::ShowInGame));
}
