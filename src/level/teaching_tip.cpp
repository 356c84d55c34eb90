#include "level/teaching_tip.h"

#include <algorithm>
#include <cmath>

#include "constructions/pool.h"
#include "level/global_vars.h"
#include "level/level.h"
#include "platform/core/format.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "platform/toolkit/sprites.h"
#include "shared/store_keys.h"

namespace {

// The phases of the hand's cycle, seconds: it lands on the pivot, drags, rests at the far
// pivot, then fades before the next try.
constexpr float kLand = 0.45f;
constexpr float kDrag = 1.35f;
constexpr float kRest = 0.4f;
// How far from the pivot the trail's first dot shows, world units: beyond a big pivot's rim.
constexpr float kPivotClear = 0.35f;

bool isName(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The names of text, or nothing when it is no list of them.
std::optional<std::vector<std::string>> namesOf(std::string_view text) {
    std::vector<std::string> names;
    if (text.empty()) {
        return names;
    }
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        const std::string_view name = text.substr(at, comma - at);
        if (!isName(name)) {
            return std::nullopt;
        }
        names.emplace_back(name);
        if (comma == std::string_view::npos) {
            return names;
        }
        at = comma + 1;
    }
}

// The text under the key when it holds one: an int reads back the fallback under either
// default.
std::optional<std::string> storedText(const engine::SettingsStore& store) {
    const std::string a = store.getString(kTipsKey, "a");
    if (a != "a") {
        return a;
    }
    return store.getString(kTipsKey, "b") == "b" ? std::nullopt : std::optional<std::string>(a);
}

}  // namespace

SeenTips readSeenTips(const engine::SettingsStore& store) {
    SeenTips seen;
    const std::string where = store.location() + ": key \"" + kTipsKey + "\" holds ";
    const std::string why = ", which is no list of tip names; the tips show again";
    if (store.holdsOtherType(kTipsKey)) {
        seen.problem = where + "a value of another type" + why;
        return seen;
    }
    if (!store.hasKey(kTipsKey)) {
        return seen;
    }
    const std::optional<std::string> text = storedText(store);
    if (!text) {
        seen.problem = where + "the number " + std::to_string(store.getInt(kTipsKey, 0)) + why;
        return seen;
    }
    if (std::optional<std::vector<std::string>> names = namesOf(*text)) {
        seen.names = std::move(*names);
    } else {
        seen.problem = where + engine::quoted(*text) + why;
    }
    return seen;
}

std::string keepTipSeen(engine::SettingsStore& store, const std::string& name) {
    std::string aside;
    // Twice at most: a second try loses only to another copy writing in between again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SeenTips seen = readSeenTips(store);
        if (!seen.problem.empty()) {
            // Never over an earlier bad value: each one is somebody's.
            aside = std::string(kTipsKey) + "Bad";
            for (int n = 2; store.hasKey(aside) || store.holdsOtherType(aside); ++n) {
                aside = std::string(kTipsKey) + "Bad" + std::to_string(n);
            }
            store.moveKey(kTipsKey, aside);
            seen.names.clear();
        }
        if (std::find(seen.names.begin(), seen.names.end(), name) != seen.names.end()) {
            return aside;
        }
        const std::optional<std::string> before = storedText(store);
        std::string after = before.value_or("");
        if (!after.empty()) {
            after += ',';
        }
        after += name;
        if (store.replaceString(kTipsKey, before, after)) {
            return aside;
        }
    }
    return aside;
}

float TeachingTip::handShare(float t) {
    t = std::fmod(std::max(t, 0.0f), kHandCycle);
    if (t < kLand) {
        return 0;
    }
    if (t < kLand + kDrag) {
        const float s = (t - kLand) / kDrag;
        return s * s * (3 - 2 * s);  // eased at both ends, as a finger moves
    }
    return 1;
}

float TeachingTip::handAlpha(float t) {
    t = std::fmod(std::max(t, 0.0f), kHandCycle);
    constexpr float kFade = 0.25f;
    if (t < kFade) {
        return t / kFade;
    }
    const float lift = kLand + kDrag + kRest;
    return t < lift ? 1 : std::max(0.0f, 1 - (t - lift) / (kHandCycle - lift));
}

void TeachingTip::describe(engine::TypeBuilder<TeachingTip>& t) {
    t.field("tip", &TeachingTip::tip);
    t.field("card", &TeachingTip::card);
    t.field("hand", &TeachingTip::hand);
    t.field("from", &TeachingTip::from);
    t.field("to", &TeachingTip::to);
    t.field("giveWay", &TeachingTip::giveWay);
    t.field("untilPlaced", &TeachingTip::untilPlaced);
    t.op("gotIt", &TeachingTip::gotIt);
    t.op("showAgain", &TeachingTip::showAgain);
}

bool TeachingTip::running() const {
    const GlobalVars* vars = vars_.get();
    return vars && vars->levelStart;
}

void TeachingTip::onStart() {
    vars_ = engine::Ref<GlobalVars>(gameObject().getComponent<GlobalVars>());
    if (Level* level = gameObject().getComponent<Level>()) {
        level->onRunSwitch(*this, [this](bool running) {
            // A run ends a line tip: the player has read it and moved on.
            if (running && shown_ && !untilPlaced) {
                dismiss();
            }
        });
    }
    const SeenTips seen = readSeenTips(engine().store());
    if (!seen.problem.empty()) {
        engine().log().error(seen.problem);
    }
    const bool seenBefore =
        std::find(seen.names.begin(), seen.names.end(), tip) != seen.names.end();
    shown_ = !tip.empty() && !seenBefore;
    placedBefore_ = placedCount();
    place();
}

void TeachingTip::gotIt() {
    dismiss();
}

void TeachingTip::showAgain() {
    shown_ = true;
    pressedWhileShown_ = false;
    placedBefore_ = placedCount();
    time_ = 0;
    place();
}

void TeachingTip::dismiss() {
    const bool was = shown_;
    shown_ = false;
    place();
    if (!was || tip.empty()) {
        return;
    }
    const std::string aside = keepTipSeen(engine().store(), tip);
    if (!aside.empty()) {
        engine().log().error(engine().store().location() + ": kept the unreadable \"" + kTipsKey +
                             "\" under \"" + aside + "\"");
    }
}

int TeachingTip::placedCount() const {
    const Pool* pool = gameObject().getComponent<Pool>();
    if (!pool) {
        return 0;
    }
    int n = 0;
    for (const engine::ObjectRef& o : pool->constructions) {
        n += o.get() && !o.get()->destroying() ? 1 : 0;
    }
    return n;
}

void TeachingTip::onLateUpdate() {
    if (!shown_) {
        return;
    }
    const engine::InputSystem* system = engine().system<engine::InputSystem>();
    const engine::Input* input = system ? &system->input() : nullptr;
    const bool pointer =
        input && (input->pointerDown() || input->pointerHeld() || input->pointerUp());
    // Late in the frame, so an element the editor built at this release is counted now. One
    // that appears without the player's finger (the kept design drawn as the level opens)
    // teaches nothing.
    const int placed = placedCount();
    if (placed > placedBefore_ && pointer) {
        dismiss();
        return;
    }
    placedBefore_ = placed;
    const engine::GameObject* shownCard = card.get();
    const bool visible = !running() && (!shownCard || shownCard->activeInHierarchy());
    if (!visible) {
        // A press the pause menu took (its button) is not a tap on the tip.
        pressedWhileShown_ = false;
    } else if (input && !untilPlaced) {
        if (input->pointerDown()) {
            pressedWhileShown_ = true;
        }
        if (input->pointerUp() && pressedWhileShown_) {
            dismiss();
            return;
        }
    }
    time_ += static_cast<float>(engine().deltaTime());
    place();
}

void TeachingTip::place() {
    const engine::GameObject* other = giveWay.get();
    const bool up = shown_ && !running() && !(other && other->activeInHierarchy());
    if (engine::GameObject* c = card.get()) {
        c->setActive(up);
    }
    engine::GameObject* h = hand.get();
    if (!h) {
        return;
    }
    const engine::GameObject* a = from.get();
    const engine::GameObject* b = to.get();
    // The hand only with the card in view: not over the pause menu or the complete panel.
    const engine::GameObject* c = card.get();
    const bool handUp = up && a && b && (!c || c->activeInHierarchy());
    h->setActive(handUp);
    if (!handUp) {
        return;
    }
    const engine::Vec3 pa = a->position();
    const engine::Vec3 pb = b->position();
    const float s = handShare(time_);
    h->setPosition({pa.x + (pb.x - pa.x) * s, pa.y + (pb.y - pa.y) * s, h->position().z});
    for (engine::Sprite* sprite : h->getComponentsInChildren<engine::Sprite>()) {
        sprite->color.a = handAlpha(time_);
    }
    // The trail: the hand's children "Trail …", spread evenly back to the pivot it left.
    std::vector<engine::GameObject*> trail;
    for (engine::GameObject* child : h->children()) {
        if (child->name().starts_with("Trail")) {
            trail.push_back(child);
        }
    }
    const engine::Vec3 p = h->position();
    for (size_t i = 0; i < trail.size(); ++i) {
        const float k = static_cast<float>(i + 1) / static_cast<float>(trail.size() + 1);
        const engine::Vec3 back{(pa.x - p.x) * k, (pa.y - p.y) * k, trail[i]->localPosition().z};
        trail[i]->setLocalPosition(back);
        // A dot still on the pivot would only hide it.
        const float fromPivot = std::hypot(back.x - (pa.x - p.x), back.y - (pa.y - p.y));
        for (engine::Sprite* dot : trail[i]->getComponents<engine::Sprite>()) {
            dot->color.a = fromPivot < kPivotClear ? 0 : handAlpha(time_);
        }
    }
}
