#include "menus/menu_back_key.h"

#include <cmath>

#include "menus/app_buttons.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/toolkit/ui_item.h"
#include "platform/tween/tween.h"

namespace {
// Tweens land exactly; this only absorbs float noise in a scene's numbers.
constexpr float kInView = 1e-3f;
}  // namespace

void MenuBackKey::describe(engine::TypeBuilder<MenuBackKey>& t) {
    t.field("panels", &MenuBackKey::panels);
    t.field("backButton", &MenuBackKey::backButton);
    t.field("quitButton", &MenuBackKey::quitButton);
}

void MenuBackKey::onUpdate() {
    const engine::InputSystem* input = engine().system<engine::InputSystem>();
    if (!input || !input->input().backPressed()) {
        return;
    }
    // Asked whether to quit, the key a second time is the answer, as on a phone.
    if (QuitQuestion* quit = gameObject().getComponent<QuitQuestion>(); quit && quit->asking()) {
        quit->yes();
        return;
    }
    // While any panel slides the key waits: a second pair of moves would leave two panels
    // half in view.
    for (const engine::ObjectRef& p : panels) {
        if (engine().tweens().running(p)) {
            return;
        }
    }
    for (const engine::ObjectRef& p : panels) {
        const engine::GameObject* panel = p.get();
        if (!panel || std::fabs(panel->localPosition().x) > kInView) {
            continue;
        }
        engine::GameObject* button = panel->findChild(backButton);
        if (!button) {
            button = panel->findChild(quitButton);
        }
        engine::UIItem* item = button ? button->getComponent<engine::UIItem>() : nullptr;
        if (item && item->live()) {
            item->click();
        }
        return;
    }
}
