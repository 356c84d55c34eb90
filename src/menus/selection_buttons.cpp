/*
 * Decides from the settings store which levels and vehicles can be chosen, and carries the
 * player's choice through that same store. A tap on an open level writes kLevelKey, has
 * MessageController swap the lists, then redraws the vehicle buttons for that level and announces
 * new ones. A tap on a vehicle reads the level back, writes kVehicleKey and loads the level's
 * scene, so the level has to be stored first. Refused taps go through lockText and showHint to a
 * TimedHint.
 */
#include "menus/selection_buttons.h"

#include <algorithm>
#include <string>

#include "level/global_vars.h"
#include "level/stars.h"
#include "menus/message_controller.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/store/settings_store.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"
#include "platform/toolkit/ui_item.h"
#include "shared/store_keys.h"
#include "shared/text_table.h"

namespace {

// What a vehicle button counts: the completed levels (none on a fresh store). Unlocking
// counts a fresh install as one, so the first vehicle is open from the start.
constexpr int kFreshProgress = 1;

// An empty reference, or an object without a TimedHint, makes the hint silently vanish; the tap is
// still refused.
void showHint(const engine::ObjectRef& hint, const std::string& text) {
    engine::GameObject* o = hint.get();
    if (TimedHint* h = o ? o->getComponent<TimedHint>() : nullptr) {
        h->show(text);
    }
}

// The marks are optional: a button without a child of that name is left as it is.
void showChild(engine::GameObject& button, const char* name, bool shown) {
    if (engine::GameObject* mark = button.findChild(name)) {
        mark->setActive(shown);
    }
}

// Overwrites the colour of the first sliced sprite found, without remembering the old one. A
// caller that may need it back has to save it first, as VehicleButton::onStart does in tint_.
void fade(const engine::GameObject& button) {
    if (auto* s = button.getComponentInChildren<engine::SlicedSprite>()) {
        s->color = kLockedColor;
    }
}

}  // namespace

void TimedHint::describe(engine::TypeBuilder<TimedHint>& t) {
    (void)t;
}

void TimedHint::onStart() {
    // The scene may write it clear or not: it shows only when told.
    if (auto* text = gameObject().getComponent<engine::CanvasText>(); text && shown().empty()) {
        text->color.a = 0;
    }
}

void TimedHint::show(const std::string& words, double seconds) {
    auto* text = gameObject().getComponent<engine::CanvasText>();
    if (!text) {
        return;
    }
    text->setText(words);
    text->color.a = 1;
    // Without this stop, the hide of an earlier hint would cut the new one short: a second hint
    // shown 2 seconds after the first would vanish after half a second instead of its full 2.5.
    stopRoutine("Hide");
    startRoutine("Hide", hideAfter(seconds));
}

// Hiding only clears the alpha and leaves the words in place, so the alpha has to be tested, not
// the text.
std::string TimedHint::shown() const {
    const auto* text = gameObject().getComponent<engine::CanvasText>();
    return text && text->color.a > 0 ? text->text : std::string();
}

engine::Routine TimedHint::hideAfter(double seconds) {
    co_await engine::WaitSeconds{seconds};
    // The component is looked up again after the wait, because it may have been removed in the
    // meantime.
    if (auto* text = gameObject().getComponent<engine::CanvasText>()) {
        text->color.a = 0;
    }
}

std::string lockText(const engine::World& world, const std::string& key, const char* english,
                     int n) {
    const TextTable* table = findTextTable(world);
    std::string words = table ? table->text(key) : std::string();
    if (words.empty()) {
        words = english;
    }
    // Only the first placeholder is replaced, and 3 is its length. With n 4, "Complete level {n}
    // to open it" becomes "Complete level 4 to open it". A text without a placeholder passes
    // unchanged, so callers with no number to give pass 0.
    if (const size_t at = words.find("{n}"); at != std::string::npos) {
        words.replace(at, 3, std::to_string(n));
    }
    return words;
}

void LevelButton::describe(engine::TypeBuilder<LevelButton>& t) {
    t.field("output", &LevelButton::output);
    t.field("level", &LevelButton::level);
    t.field("b", &LevelButton::b);
    t.field("lockHint", &LevelButton::lockHint);
    t.op("clickButton", &LevelButton::clickButton);
}

// Reads the store on each call, so a tap is judged by the progress of that moment, while the fade
// and the marks keep what onStart found.
bool LevelButton::unlocked() const {
    return levelOpen(engine().store(), level);
}

void LevelButton::onStart() {
    b = engine::Ref<engine::UIItem>(gameObject().getComponent<engine::UIItem>());
    const bool open = unlocked();
    // A locked button still takes a tap, to say what opens it.
    if (!open) {
        fade(gameObject());
    }
    showChild(gameObject(), "Lock", !open);
    showChild(gameObject(), "Skipped", open && levelSkipped(engine().store(), level));
}

void LevelButton::clickButton() {
    if (!unlocked()) {
        showHint(lockHint,
                 lockText(world(), "locked_level", "Complete level {n} to open it", level - 1));
        return;
    }
    // Written before the lists move, because VehicleButton::clickButton takes the level from here.
    // The choice is stored even when output carries no controller.
    engine().store().setInt(kLevelKey, level);
    const engine::GameObject* target = output.get();
    if (auto* controller = target ? target->getComponent<MessageController>() : nullptr) {
        controller->HideLevelsList();
        controller->ShowVehiclesList();
        if (engine::GameObject* list = controller->vehiclesList.get()) {
            VehicleButton::showAllFor(*list, level);
            VehicleButton::announceAll(*list);
        }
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
    // A count of 0 hides the whole row.
    row->setActive(stars > 0);
    showStars(*row, stars);
}

void VehicleButton::describe(engine::TypeBuilder<VehicleButton>& t) {
    t.field("output", &VehicleButton::output);
    t.field("vehicle", &VehicleButton::vehicle);
    t.field("levelsPass", &VehicleButton::levelsPass);
    t.field("OnClick", &VehicleButton::OnClick);
    t.field("lockHint", &VehicleButton::lockHint);
    t.field("tooHeavy", &VehicleButton::tooHeavy);
    t.op("clickButton", &VehicleButton::clickButton);
}

void VehicleButton::onStart() {
    b = engine::Ref<engine::UIItem>(gameObject().getComponent<engine::UIItem>());
    // The first text mesh of the button is its progress label; the "New" mark's word is none.
    text = engine::Ref<engine::TextMesh>(gameObject().getComponentInChildren<engine::TextMesh>());
    engine::SettingsStore& store = engine().store();
    const std::optional<int> stored = readStoredProgress(store);
    // The label counts what the player has completed: nothing yet on a fresh store.
    if (engine::TextMesh* label = text.get()) {
        label->setText(std::to_string(stored.value_or(0)) + "/" + std::to_string(levelsPass));
    }
    // The label and the lock use different defaults. On a fresh store a vehicle with levelsPass 1
    // gets levels 1 and is open; one with levelsPass 5 stays locked and its label reads "0/5".
    levels = stored.value_or(kFreshProgress);
    open_ = levels >= levelsPass;
    // Has to come before showFor below, which may paint the sprite with kLockedColor; after that
    // its own colour could no longer be read.
    if (const auto* key = gameObject().getComponentInChildren<engine::SlicedSprite>()) {
        tint_ = key->color;
    }
    // A vehicle that is open from a fresh install is never new. With levelsPass 5 and 5 levels
    // stored, it is new until its announced key exists.
    new_ = open_ && levelsPass > kFreshProgress && !store.hasKey(vehicleAnnouncedKey(vehicle));
    if (open_) {
        if (engine::TextMesh* label = text.get()) {
            world().destroy(*label);
        }
    } else {
        fade(gameObject());
    }
    showChild(gameObject(), "Lock", !open_);
    // Draws for the level chosen last, or for 0 when none is stored, until a level button calls
    // showAllFor with another.
    showFor(store.getInt(kLevelKey, 0));
}

bool VehicleButton::tooHeavyFor(int level) const {
    return std::find(tooHeavy.begin(), tooHeavy.end(), level) != tooHeavy.end();
}

void VehicleButton::showFor(int level) {
    heavy_ = open_ && tooHeavyFor(level);
    // A locked button's colour is left alone: setting tint_ here would undo its fade.
    if (open_) {
        if (auto* key = gameObject().getComponentInChildren<engine::SlicedSprite>()) {
            key->color = heavy_ ? kLockedColor : tint_;
        }
    }
    showChild(gameObject(), "Too heavy", heavy_);
    // new_ itself is kept, so the mark comes back when the list is shown for a level the vehicle
    // is not too heavy for.
    showChild(gameObject(), "New", new_ && !heavy_);
}

void VehicleButton::showAllFor(engine::GameObject& list, int level) {
    for (VehicleButton* v : list.getComponentsInChildren<VehicleButton>()) {
        v->showFor(level);
    }
}

bool VehicleButton::announce() {
    if (!new_ || announced_) {
        return false;
    }
    // new_ stays true so that the mark remains, which is why a second flag stops a repeat in this
    // menu. The stored key does the same for later starts.
    announced_ = true;
    engine().store().setInt(vehicleAnnouncedKey(vehicle), 1);
    return true;
}

void VehicleButton::announceAll(engine::GameObject& list) {
    bool any = false;
    engine::ObjectRef hint;
    // The loop does not stop at the first new vehicle, since each one has to store its own key or
    // it would be announced on a later visit. With three new ones, three keys are written and the
    // third one's lockHint shows the single text.
    for (VehicleButton* v : list.getComponentsInChildren<VehicleButton>()) {
        if (v->announce()) {
            any = true;
            hint = v->lockHint;
        }
    }
    if (any) {
        showHint(hint, lockText(list.world(), "vehicle_unlocked", "New vehicle unlocked!", 0));
    }
}

void VehicleButton::clickButton() {
    if (!open_) {
        showHint(lockHint, lockText(world(), "locked_vehicle", "Complete {n} levels to unlock it",
                                    levelsPass));
        return;
    }
    engine::SettingsStore& store = engine().store();
    // The weight is tested against the stored level rather than heavy_, so the answer fits the
    // scene about to load: a stored 7 leads to "Level7".
    const int level = store.getInt(kLevelKey, 0);
    if (tooHeavyFor(level)) {
        showHint(lockHint, lockText(world(), "too_heavy_vehicle", "Too heavy for this level", 0));
        return;
    }
    store.setInt(kVehicleKey, vehicle);
    engine().loadScene("Level" + std::to_string(level));
    OnClick.invoke();
}
