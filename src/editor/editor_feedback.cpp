/*
 * Gives the level's controls their look while the player builds: button colours, icon shakes, one
 * hint at a time and the words of a failed run. find takes the scene's objects with their colours
 * and resting places, and the other methods work from those stored values, so it runs first, while
 * the buttons still have their normal look. Refusals, tool choices, gestures and verdicts start a
 * timer through shake or show; update, once a frame, moves the icons and runs the hints down.
 */
#include "editor/editor_feedback.h"

#include <cmath>
#include <utility>

#include "level/level.h"
#include "platform/core/world.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"
#include "shared/text_table.h"

namespace {
// A shake: a few swings of the icon, fading out.
constexpr float kShakeWidth = 0.09f;  // world units of the UI camera
// Over kShakeTime this makes 45 * 0.35 = 15.75 radians, about two and a half swings.
constexpr float kShakeSpeed = 45;     // radians per second
}  // namespace

const char* EditorFeedback::labelName(Hint hint) {
    switch (hint) {
        case Hint::TooShort:
            return "Too short hint";
        case Hint::Duplicate:
            return "Duplicate hint";
        case Hint::NoneLeft:
            return "None left hint";
        case Hint::Longest:
            return "Longest hint";
        case Hint::TryAgain:
            return "Try again hint";
        case Hint::Count:
            break;
    }
    return "";
}

const char* EditorFeedback::verdictKey(RunFailure failure) {
    return failureWords(failure).key;
}

const char* EditorFeedback::verdictEnglish(RunFailure failure) {
    return failureWords(failure).english;
}

// Can be called again for another scene: tools, history buttons, labels and verdict are reset
// before the lookup, while lastTool_ and refusalsSeen_ carry over.
void EditorFeedback::find(engine::World& world) {
    const TextTable* table = findTextTable(world);
    for (size_t i = 0; i < verdictTexts_.size(); ++i) {
        const auto failure = static_cast<RunFailure>(i);
        std::string words = table ? table->text(verdictKey(failure)) : std::string();
        // Without a text table, or with no words under the key, the English ones stand in, so a
        // verdict does not depend on a translation.
        verdictTexts_[i] = words.empty() ? verdictEnglish(failure) : words;
    }
    verdict_.reset();
    tools_.assign(elementKinds().size(), Tool{});
    for (const ElementKindInfo& info : elementKinds()) {
        // The kind's value is the index, unchecked here: the values of elementKinds() have to run
        // from 0 without gaps.
        Tool& t = tools_[static_cast<size_t>(info.kind)];
        engine::GameObject* button = world.find(info.button);
        if (!button) {
            continue;
        }
        if (engine::BaseSprite* face = button->getComponent<engine::BaseSprite>()) {
            t.face = engine::Ref<engine::BaseSprite>(face);
            t.normal = face->color;
        }
        if (engine::GameObject* icon = button->findChild("Icon")) {
            t.icon = icon->ref();
            t.iconRest = icon->localPosition();
        }
    }
    for (auto [b, name] : {std::pair{&undo_, "Undo button"}, std::pair{&redo_, "Redo button"}}) {
        *b = {};
        engine::GameObject* button = world.find(name);
        if (!button) {
            continue;
        }
        if (engine::BaseSprite* face = button->getComponent<engine::BaseSprite>()) {
            b->face = engine::Ref<engine::BaseSprite>(face);
            b->normal = face->color;
        }
        if (engine::GameObject* icon = button->findChild("Icon")) {
            if (engine::BaseSprite* s = icon->getComponent<engine::BaseSprite>()) {
                b->icon = engine::Ref<engine::BaseSprite>(s);
                b->iconNormal = s->color;
            }
        }
    }
    for (size_t i = 0; i < labels_.size(); ++i) {
        Label& l = labels_[i];
        // A default Label has left = 0, which shown() counts as on show; the -1 below is what
        // marks it hidden.
        l = {};
        engine::GameObject* o = world.find(labelName(static_cast<Hint>(i)));
        engine::CanvasText* text = o ? o->getComponent<engine::CanvasText>() : nullptr;
        if (!text) {
            continue;
        }
        l.text = engine::Ref<engine::CanvasText>(text);
        if (engine::GameObject* backing = o->findChild("Backing")) {
            l.backing = backing->ref();
        }
        // The scene writes hints clear; they show at full strength.
        l.alpha = text->color.a > 0 ? text->color.a : 1;
        l.left = -1;
        setVisible(l, false);
    }
}

void EditorFeedback::setVisible(Label& l, bool visible) {
    if (engine::CanvasText* text = l.text.get()) {
        text->color.a = visible ? l.alpha : 0;
    }
    if (engine::GameObject* backing = l.backing.get()) {
        backing->setActive(visible);
    }
}

// Works from the stored normal colours, not the ones on screen, so greying twice does not darken
// twice. A spent arrow keeps 0.55 * 0.7 = 0.385 of its opacity.
void EditorFeedback::setLook(HistoryButton& b, bool on) {
    b.on = on;
    if (engine::BaseSprite* face = b.face.get()) {
        const engine::Color c = b.normal;
        face->color =
            on ? c : engine::Color{c.r * kSpent.r, c.g * kSpent.g, c.b * kSpent.b, c.a * kSpent.a};
    }
    if (engine::BaseSprite* icon = b.icon.get()) {
        engine::Color c = b.iconNormal;
        if (!on) {
            c.a *= kSpent.a * 0.7f;  // a faded arrow: plainly not there to tap
        }
        icon->color = c;
    }
}

// Acts only on a change. find leaves both buttons marked on with the scene's own colours, so the
// first call greys whatever is not usable.
void EditorFeedback::history(bool canUndo, bool canRedo) {
    if (canUndo != undo_.on) {
        setLook(undo_, canUndo);
    }
    if (canRedo != redo_.on) {
        setLook(redo_, canRedo);
    }
}

void EditorFeedback::update(std::optional<ElementKind> selected, const Level* level, float dt) {
    // refusedTool().count is compared with the last one seen, so one refusal shakes once however
    // many frames it stays current. This comes before the tool loop, so the shake already moves in
    // this frame.
    if (level && level->refusedTool().count != refusalsSeen_) {
        const Level::RefusedTool& refused = level->refusedTool();
        refusalsSeen_ = refused.count;
        shake(refused.kind);
        if (refused.building) {
            show(Hint::NoneLeft);
        }
    }
    for (const ElementKindInfo& info : elementKinds()) {
        if (static_cast<size_t>(info.kind) >= tools_.size()) {
            break;
        }
        Tool& t = tools_[static_cast<size_t>(info.kind)];
        const std::optional<int> left = level ? level->allowance(info.kind) : std::nullopt;
        // A kind with no allowance value is unlimited here and never spent.
        const bool spent = left && *left < 1;
        if (engine::BaseSprite* face = t.face.get()) {
            engine::Color c = info.kind == selected ? kSelected : t.normal;
            // Spent multiplies whatever colour was picked above, so a selected tool with nothing
            // left still differs from an unselected one: kSelected becomes about {0.5, 0.43, 0.2,
            // 0.55}.
            if (spent) {
                c = {c.r * kSpent.r, c.g * kSpent.g, c.b * kSpent.b, c.a * kSpent.a};
            }
            face->color = c;
        }
        t.offset = 0;
        if (t.shaking > 0) {
            // Time is taken off first, then the swing is worked out from the time elapsed. With dt
            // 0.016 a new shake has 0.334 s left, phase 0.016 * 45 = 0.72 and offset 0.09 * 0.954
            // * sin(0.72), about 0.057. At 0 left the factor is 0, so the icon ends exactly at
            // rest.
            t.shaking = std::max(0.0f, t.shaking - dt);
            const float phase = (kShakeTime - t.shaking) * kShakeSpeed;
            t.offset = kShakeWidth * (t.shaking / kShakeTime) * std::sin(phase);
        }
        if (engine::GameObject* icon = t.icon.get()) {
            icon->setLocalPosition(t.iconRest + engine::Vec3{t.offset, 0, 0});
        }
    }
    for (Label& l : labels_) {
        // A hint shown for 0 seconds survives this update and loses only its held mark; the next
        // one takes dt from left = 0 and hides it. A caller that shows it again each frame
        // therefore keeps it up without flicker.
        if (l.held) {
            l.held = false;
            continue;
        }
        if (l.left >= 0) {
            l.left -= dt;
            if (l.left < 0) {
                setVisible(l, false);
            }
        }
    }
}

void EditorFeedback::toolChosen(std::optional<ElementKind> tool, std::optional<int> remaining,
                                bool building) {
    // Called with the current tool, this answers only to a change. The new tool is remembered even
    // when not building, so entering build mode with the same spent tool does not warn.
    if (tool == lastTool_) {
        return;
    }
    lastTool_ = tool;
    if (tool && remaining && *remaining < 1 && building) {
        shake(*tool);
        show(Hint::NoneLeft);
    }
}

void EditorFeedback::shake(ElementKind kind) {
    if (static_cast<size_t>(kind) < tools_.size()) {
        tools_[static_cast<size_t>(kind)].shaking = kShakeTime;
    }
}

// The other labels are hidden and their timers cleared in the same pass, which keeps at most one
// hint on show.
void EditorFeedback::show(Hint hint, float seconds) {
    for (size_t i = 0; i < labels_.size(); ++i) {
        Label& l = labels_[i];
        const bool it = static_cast<Hint>(i) == hint;
        if (it) {
            l.left = seconds;
            l.held = seconds <= 0;
        } else {
            l.left = -1;
            l.held = false;
        }
        setVisible(l, it);
    }
}

void EditorFeedback::hide(Hint hint) {
    Label& l = labels_[static_cast<size_t>(hint)];
    l.left = -1;
    l.held = false;
    setVisible(l, false);
}

// Goes by the timers, not by the labels' opacity, so it also answers for a hint whose label the
// scene lacks.
std::optional<EditorFeedback::Hint> EditorFeedback::shown() const {
    for (size_t i = 0; i < labels_.size(); ++i) {
        if (labels_[i].left >= 0 || labels_[i].held) {
            return static_cast<Hint>(i);
        }
    }
    return std::nullopt;
}

void EditorFeedback::showVerdict(const RunVerdict& verdict) {
    // showVerdict may be called each frame, so the label's text is set only when the kind of
    // failure differs; the verdict itself, with its place, is stored each time.
    const bool changed = !verdict_ || verdict_->failure != verdict.failure;
    verdict_ = verdict;
    if (changed) {
        if (engine::CanvasText* text = labels_[static_cast<size_t>(Hint::TryAgain)].text.get()) {
            text->setText(verdictTexts_[static_cast<size_t>(verdict.failure)]);
        }
    }
    // Shown again every frame while the verdict stands: nothing else may take its place.
    show(Hint::TryAgain, 0);
}

void EditorFeedback::clearVerdict() {
    if (verdict_) {
        verdict_.reset();
        hide(Hint::TryAgain);
    } else if (shown() == Hint::TryAgain) {
        hide(Hint::TryAgain);
    }
}

// Before find has run tools_ is empty, and the offset is 0.
float EditorFeedback::shakeOffset(ElementKind kind) const {
    const auto i = static_cast<size_t>(kind);
    return i < tools_.size() ? tools_[i].offset : 0;
}
