// What the level tells a player while building and after a run: the hints, the tool buttons,
// "Try again", and the shipped level's "Replay" with the design kept.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/drag_tint.h"
#include "editor/editor_feedback.h"
#include "editor/editor_scene.h"
#include "platform/events/broadcaster.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"

using editor_testing::Allowances;
using editor_testing::Bounds;
using editor_testing::EditorRig;
using Hint = EditorFeedback::Hint;
using engine::Color;
using engine::Vec2;

namespace {

// The hint whose label is opaque now; the editor and the labels must agree.
std::optional<Hint> visibleHint(testing_support::TestGame& game) {
    std::optional<Hint> out;
    for (int h = 0; h < static_cast<int>(Hint::Count); ++h) {
        const auto* text = game.component<engine::CanvasText>(EditorFeedback::labelName(Hint(h)));
        // Its plate shows with it and only with it, so the words always have their backing.
        const engine::GameObject* backing =
            text ? text->gameObject().findChild("Backing") : nullptr;
        EXPECT_TRUE(backing && backing->activeSelf() == (text->color.a > 0))
            << EditorFeedback::labelName(Hint(h));
        if (text && text->color.a > 0) {
            EXPECT_FALSE(out) << "two hints at once";
            out = Hint(h);
        }
    }
    return out;
}

std::string name(std::optional<Hint> h) {
    return h ? EditorFeedback::labelName(*h) : "no hint";
}

}  // namespace

TEST(HintsTest, AGestureThatKeepsNothingSaysWhy) {
    struct Case {
        const char* what;
        const char* kind;
        Vec2 to;
        std::optional<Hint> dragging;  // with the finger at to
        std::optional<Hint> released;
    };
    // A rail from (0, 0) to (2, 0) is placed first; rails reach 4, ropes 6; one rope allowed.
    const Case cases[] = {
        {"kept", "Rail", {2, 2}, std::nullopt, std::nullopt},
        {"never left its pivot", "Rail", {0.1f, 0.1f}, std::nullopt, Hint::TooShort},
        {"the same two points", "Rail", {2, 0}, Hint::Duplicate, Hint::Duplicate},
        {"the other way round", "Rope", {2, 0}, Hint::Duplicate, Hint::Duplicate},
        {"past its reach", "Rail", {9, 3}, Hint::Longest, std::nullopt},
    };
    for (const Case& c : cases) {
        EditorRig rig({{0, 0}});
        rig.input.press(rig.px({0, 0})).moveTo(rig.px({2, 0}), 2).release();
        rig.play();
        if (std::string(c.kind) == "Rope") {
            rig.input.press(rig.px({2, 0})).moveTo(rig.px({0, 0}), 2);
        } else {
            rig.input.press(rig.px({0, 0})).moveTo(rig.px(c.to), 2);
        }
        rig.vars().buildType = c.kind;
        rig.play();
        EXPECT_EQ(visibleHint(rig.game), c.dragging) << c.what << ": " << name(c.dragging);
        rig.input.release();
        rig.play();
        EXPECT_EQ(visibleHint(rig.game), c.released) << c.what << ": " << name(c.released);
        // A hint after a gesture goes after a while.
        rig.game.seconds(EditorFeedback::kHintTime + 0.1);
        EXPECT_EQ(visibleHint(rig.game), std::nullopt) << c.what;
    }
}

TEST(HintsTest, TheFreeEndHeldAtTheLongestReachIsAmberAndStopsThere) {
    EditorRig rig({{0, 0}});
    rig.input.press(rig.px({0, 0})).moveTo(rig.px({10, 10}), 3);
    rig.play();
    const engine::GameObject& drawn = *rig.editor().construction.get();
    const auto* end = drawn.findChild("EndPivot")->getComponent<engine::Sprite>();
    EXPECT_EQ(end->color, DragTint::kLongest);
    EXPECT_EQ(rig.editor().endPos, (engine::Vec3{4, 4, 0}));
    // Back within reach: its own colour and no hint.
    rig.input.moveTo(rig.px({3, 1}));
    rig.play();
    EXPECT_EQ(end->color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(visibleHint(rig.game), std::nullopt);
}

TEST(HintsTest, AToolWithNothingLeftShakesSaysSoAndIsNotTaken) {
    struct Case {
        const char* what;
        void (Level::*tap)();
        const char* kept;    // buildType after the tap
        ElementKind button;  // the button tapped
        bool shakes;
        bool running;
    };
    // Rails 3, props 2, ropes 0; Remove spends nothing.
    const Case cases[] = {
        {"an empty kind while building", &Level::setRope, "Rail", ElementKind::Rope, true, false},
        {"an empty kind during a run", &Level::setRope, "Rail", ElementKind::Rope, true, true},
        {"a kind with some left", &Level::setProp, "Prop", ElementKind::Prop, false, false},
        {"removal", &Level::setRemove, "Remove", ElementKind::Remove, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRig rig({{0, 0}}, Bounds{}, Allowances{3, 2, 0});
        if (c.running) {
            rig.level().startLevel();
            rig.game.frame();
        }
        (rig.level().*c.tap)();
        rig.game.frame();
        EXPECT_EQ(rig.vars().buildType, c.kept);
        EXPECT_EQ(rig.editor().feedback().shakeOffset(c.button) != 0, c.shakes);
        // "None left" while building; during a run the shake alone.
        const bool says = c.shakes && !c.running;
        EXPECT_EQ(visibleHint(rig.game) == Hint::NoneLeft, says);
        rig.game.seconds(EditorFeedback::kHintTime + 0.1);
        EXPECT_EQ(rig.editor().feedback().shakeOffset(c.button), 0) << "the shake ends";
        if (says) {
            EXPECT_EQ(visibleHint(rig.game), std::nullopt);
        }
    }
}

TEST(HintsTest, ATapOnAKindThatRanOutShakesAgainAndDrawingWithItSaysNoneLeft) {
    EditorRig rig({{0, 0}}, Bounds{}, Allowances{3, 2, 1});
    const TouchActions& editor = rig.editor();
    rig.level().setRope();
    rig.input.press(rig.px({0, 0})).moveTo(rig.px({2, 0}), 2).release();
    rig.play();
    ASSERT_EQ(rig.placed().size(), 1u);
    ASSERT_EQ(rig.vars().buildType, "Rope") << "spending the last one keeps the selection";

    // Drawn with: a press on a pivot.
    rig.input.press(rig.px({0, 0}));
    rig.play();
    EXPECT_EQ(visibleHint(rig.game), Hint::NoneLeft);
    EXPECT_NE(editor.feedback().shakeOffset(ElementKind::Rope), 0);
    rig.input.release();
    rig.play();

    // Every tap on it shakes anew, not only the first.
    for (int tap = 0; tap < 2; ++tap) {
        rig.game.seconds(EditorFeedback::kHintTime + 0.1);
        ASSERT_EQ(editor.feedback().shakeOffset(ElementKind::Rope), 0);
        rig.level().setRope();
        rig.game.frame();
        EXPECT_EQ(visibleHint(rig.game), Hint::NoneLeft) << tap;
        EXPECT_NE(editor.feedback().shakeOffset(ElementKind::Rope), 0) << tap;
    }
}

TEST(HintsTest, TryAgainShowsAfterAFallOrTheTimeLimitAndGoesInBuildMode) {
    struct Case {
        const char* what;
        std::vector<Vec2> bigPivots;
        float bottom;
        bool completed;
        double seconds;
        bool shown;
    };
    // The small level has no ground: its vehicle falls at once.
    constexpr float kDeep = -100000;
    const double limit = TouchActions::kRunTimeLimit;
    const Case cases[] = {
        {"fell below the bottom marker", {}, -10, false, 3, true},
        {"fell well below the lowest big pivot", {{10, 0}, {14, -2}}, kDeep, false, 3, true},
        {"still falling, within the time", {}, kDeep, false, limit - 1, false},
        {"no completion in time", {}, kDeep, false, limit + 0.5, true},
        {"completed", {{10, 0}}, -10, true, limit + 0.5, false},
    };
    for (const Case& c : cases) {
        EditorRig rig(c.bigPivots, Bounds{-20, 20, c.bottom, 10});
        rig.level().startLevel();
        if (c.completed) {
            rig.game.engine().events().broadcast("ShowLevelComplete");
        }
        rig.game.seconds(c.seconds);
        EXPECT_EQ(visibleHint(rig.game) == Hint::TryAgain, c.shown) << c.what;
        rig.level().startLevel();
        rig.game.frame();
        EXPECT_EQ(visibleHint(rig.game), std::nullopt) << c.what << ", back to building";
    }
}

TEST(ShippedLevelHintsTest, TheSelectedToolIsLitAndASpentOneGreyed) {
    testing_support::TestGame game;
    ASSERT_TRUE(game.loadScene("Level1"));  // rails only
    game.frames(2);
    auto face = [&](const char* button) {
        return game.find(button)->getComponent<engine::BaseSprite>()->color;
    };
    const Color normal = face("Remove button");
    auto spent = [](Color c) {
        const Color s = EditorFeedback::kSpent;
        return Color{c.r * s.r, c.g * s.g, c.b * s.b, c.a * s.a};
    };
    EXPECT_EQ(face("2_Rail button"), EditorFeedback::kSelected);
    EXPECT_EQ(face("1_Prop button"), spent(normal));
    EXPECT_EQ(face("3_Rope button"), spent(normal));

    // A tap on the spent prop keeps the rail.
    game.component<Level>("Scripts")->setProp();
    game.frame();
    EXPECT_EQ(face("2_Rail button"), EditorFeedback::kSelected);
    EXPECT_EQ(face("1_Prop button"), spent(normal));
    EXPECT_EQ(visibleHint(game), Hint::NoneLeft);
    // Every hint is a label of the scene, in the player's words.
    for (int h = 0; h < static_cast<int>(Hint::Count); ++h) {
        const auto* text = game.component<engine::CanvasText>(EditorFeedback::labelName(Hint(h)));
        ASSERT_NE(text, nullptr) << EditorFeedback::labelName(Hint(h));
        EXPECT_FALSE(text->text.empty());
    }
    EXPECT_NE(game.find("Clear button"), nullptr);
}

TEST(ShippedLevelHintsTest, ReplayRestartsTheLevelWithTheDesignKept) {
    testing_support::TestGame game;
    game.store.setString("Design1",
                         R"({"strokes": [{"kind": "Rail", "from": [0, 0], "to": [4, 0]}]})");
    ASSERT_TRUE(game.loadScene("Level1"));
    game.frames(2);
    game.component<Level>("Scripts")->startLevel();
    game.seconds(1);
    game.engine().events().broadcast("RestartLevel");  // what "Replay" sends
    game.frames(2);
    const Pool* pool = game.component<Pool>("Scripts");
    ASSERT_EQ(pool->constructionsCount, 1);
    EXPECT_EQ(game.component<Level>("Scripts")->rails, 2);
    // The kept bridge carries the vehicle across again (started after a moment, as a player
    // would: a start in the very first frames after a reload does not drive).
    game.seconds(1);
    game.component<Level>("Scripts")->startLevel();
    game.seconds(20);
    EXPECT_EQ(game.store.getInt("Levels", 0), 1);
}
