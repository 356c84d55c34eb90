#include "menus/selection_buttons.h"

#include <string>

#include "level/global_vars.h"
#include "level/stars.h"
#include "menus/message_controller.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/store/settings_store.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_item.h"
#include "store_keys.h"

namespace {

void fade(const engine::GameObject& button) {
    if (auto* s = button.getComponentInChildren<engine::SlicedSprite>()) {
        s->color = kLockedColor;
    }
}

// Locked clicks must change nothing, also when something calls the handler directly.
bool usable(const engine::Ref<engine::UIItem>& b) {
    const engine::UIItem* item = b.get();
    return !item || item->enabled();
}

}  // namespace

void LevelButton::describe(engine::TypeBuilder<LevelButton>& t) {
    t.field("output", &LevelButton::output);
    t.field("level", &LevelButton::level);
    t.field("b", &LevelButton::b);
    t.op("clickButton", &LevelButton::clickButton);
}

bool LevelButton::unlocked() const {
    const std::optional<int> progress = readStoredProgress(engine().store());
    return level == 1 || (progress && *progress + 1 >= level);
}

void LevelButton::onStart() {
    b = engine::Ref<engine::UIItem>(gameObject().getComponent<engine::UIItem>());
    const bool open = unlocked();
    if (engine::UIItem* item = b.get()) {
        item->setEnabled(open);
    }
    if (!open) {
        fade(gameObject());
    }
    if (engine::GameObject* lock = gameObject().findChild("Lock")) {
        lock->setActive(!open);
    }
}

void LevelButton::clickButton() {
    if (!usable(b)) {
        return;
    }
    engine().store().setInt(kLevelKey, level);
    const engine::GameObject* target = output.get();
    if (auto* controller = target ? target->getComponent<MessageController>() : nullptr) {
        controller->HideLevelsList();
        controller->ShowVehiclesList();
    }
}

void LevelButtonStars::describe(engine::TypeBuilder<LevelButtonStars>& t) {
    t.field("level", &LevelButtonStars::level);
}

void LevelButtonStars::onStart() {
    engine::GameObject* row = gameObject().findChild("Stars");
    if (!row) {
        return;
    }
    const int stars = storedStars(engine().store(), level);
    row->setActive(stars > 0);
    showStars(*row, stars);
}

void VehicleButton::describe(engine::TypeBuilder<VehicleButton>& t) {
    t.field("output", &VehicleButton::output);
    t.field("vehicle", &VehicleButton::vehicle);
    t.field("levelsPass", &VehicleButton::levelsPass);
    t.field("OnClick", &VehicleButton::OnClick);
    t.op("clickButton", &VehicleButton::clickButton);
}

void VehicleButton::onStart() {
    b = engine::Ref<engine::UIItem>(gameObject().getComponent<engine::UIItem>());
    text = engine::Ref<engine::TextMesh>(gameObject().getComponentInChildren<engine::TextMesh>());
    const std::optional<int> stored = readStoredProgress(engine().store());
    const bool known = stored.has_value();
    const int progress = stored.value_or(0);
    if (engine::TextMesh* label = text.get()) {
        label->setText((known ? std::to_string(progress) : std::string("1")) + "/" +
                       std::to_string(levelsPass));
    }
    levels = known ? progress : 1;
    const bool open = levels >= levelsPass;
    if (engine::UIItem* item = b.get()) {
        item->setEnabled(open);
    }
    if (open) {
        if (engine::TextMesh* label = text.get()) {
            world().destroy(*label);
        }
    } else {
        fade(gameObject());
    }
}

void VehicleButton::clickButton() {
    if (!usable(b)) {
        return;
    }
    engine::SettingsStore& store = engine().store();
    store.setInt(kVehicleKey, vehicle);
    engine().loadScene("Level" + std::to_string(store.getInt(kLevelKey, 0)));
    OnClick.invoke();
}
