// What the level tells a player while building and after a run: the hints, the tool buttons,
// "Try again", and the shipped level's "Replay" with the design kept.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/drag_tint.h"
#include "editor/editor_feedback.h"
#include "editor/editor_scene.h"
#include "editor/run_watch.h"
#include "level/vehicle.h"
#include "platform/events/broadcaster.h"
#include "platform/physics2d/physics2d.h"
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
        std::optional<RunFailure> failure;
    };
    // The small level has no ground: its vehicle falls at once.
    constexpr float kDeep = -100000;
    const double limit = TouchActions::kRunTimeLimit;
    const Case cases[] = {
        {"fell below the bottom marker", {}, -10, false, 3, RunFailure::Fell},
        {"fell well below the lowest big pivot",
         {{10, 0}, {14, -2}},
         kDeep,
         false,
         3,
         RunFailure::Fell},
        {"still falling, within the time", {}, kDeep, false, limit - 1, std::nullopt},
        // Falling fast all along: neither fallen (nothing to fall below) nor stuck.
        {"no completion in time", {}, kDeep, false, limit + 0.5, RunFailure::Time},
        {"completed", {{10, 0}}, -10, true, limit + 0.5, std::nullopt},
    };
    // At a slow replay's speed too, where three frames in four take no physics step: the same
    // verdict, at the same game time.
    for (const double speed : {1.0, 0.25}) {
        for (const Case& c : cases) {
            EditorRig rig(c.bigPivots, Bounds{-20, 20, c.bottom, 10});
            rig.game.engine().setTimeScale(speed);
            rig.level().startLevel();
            if (c.completed) {
                rig.game.engine().events().broadcast("ShowLevelComplete");
            }
            rig.game.frames(int(std::lround(c.seconds * 60 / speed)));
            EXPECT_EQ(visibleHint(rig.game) == Hint::TryAgain, c.failure.has_value())
                << c.what << " at " << speed;
            const std::optional<RunVerdict>& v = rig.editor().feedback().verdict();
            EXPECT_EQ(v ? std::optional(v->failure) : std::nullopt, c.failure)
                << c.what << " at " << speed;
            rig.level().startLevel();
            rig.game.frame();
            EXPECT_EQ(visibleHint(rig.game), std::nullopt) << c.what << ", back to building";
        }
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

namespace {

// A vehicle the test moves itself: its bodies leave the physics, and its torso is put each
// frame where path says for the game time since the start.
struct Pose {
    Vec2 at;
    float degrees = 0;
};

void drive(EditorRig& rig, const std::function<Pose(double)>& path, double seconds) {
    Vehicle* v = rig.level().vehicle();
    ASSERT_NE(v, nullptr);
    for (auto* body : v->gameObject().getComponentsInChildren<engine::RigidBody2D>()) {
        body->setSimulated(false);
    }
    engine::GameObject* torso = v->gameObject().findChild("Torso");
    engine::GameObject& moved = torso ? *torso : v->gameObject();
    for (double t = 0; t < seconds; t += 1.0 / 60) {
        const Pose p = path(t);
        moved.setPosition({p.at.x, p.at.y, moved.position().z});
        moved.setEulerAngles({0, 0, p.degrees});
        rig.game.frame();
    }
}

}  // namespace

// Why a run failed, with its place, for each way of failing; and the verdict stays once given,
// whatever the vehicle does next.
TEST(HintsTest, AFailedRunSaysWhyAndWhereAndTheVerdictStaysUntilTheRunStops) {
    struct Case {
        const char* what;
        std::function<Pose(double)> path;
        double seconds;
        std::optional<RunFailure> failure;
        Vec2 place;  // for a fall, where it left the bridge; else where the vehicle is
    };
    const double limit = RunWatch::kRunTimeLimit;
    auto along = [](double speed) {
        return [speed](double t) { return Pose{{float(speed * t), 0.5f}}; };
    };
    const Case cases[] = {
        {"drops off the deck at x 3",
         [](double t) {
             return t < 1.5 ? Pose{{float(2 * t), 0.5f}} : Pose{{3, float(0.5 - 4 * (t - 1.5))}};
         },
         3,
         RunFailure::Fell,
         {3, 0}},
        {"falls, then bounces back up out of the gap (a tumble)",
         [](double t) {
             return t < 1 ? Pose{{float(2 * t), float(0.5 - 5 * t)}} : Pose{{2, 0.5f}, 200};
         },
         3,
         RunFailure::Fell,
         {0.2f, 0}},
        {"turns over on the deck",
         [](double t) {
             return Pose{{1, 0.5f}, t < 0.5 ? 0.0f : 180.0f};
         },
         2,
         RunFailure::Flipped,
         {1, 0.5f}},
        {"turned over for less than the time it takes",
         [](double t) {
             return Pose{{float(2 * t), 0.5f}, t > 1 && t < 1.6 ? 180.0f : 0.0f};
         },
         2,
         std::nullopt,
         {}},
        {"stands still on the deck",
         [](double) {
             return Pose{{2, 0.5f}};
         },
         RunWatch::kStuckSeconds + 0.5,
         RunFailure::Stuck,
         {2, 0.5f}},
        {"creeps on, so is not stuck, until the time is up",
         along(0.1),
         limit + 0.5,
         RunFailure::Time,
         {float(0.1 * (limit + 0.5)), 0.5f}},
        {"creeps on within the time", along(0.1), limit - 0.5, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        EditorRig rig({{-2, 0}, {8, 0}}, Bounds{-20, 20, -50, 10});
        rig.level().startLevel();
        drive(rig, c.path, c.seconds);
        const std::optional<RunVerdict>& v = rig.editor().feedback().verdict();
        ASSERT_EQ(v.has_value(), c.failure.has_value()) << c.what;
        EXPECT_EQ(visibleHint(rig.game) == Hint::TryAgain, c.failure.has_value()) << c.what;
        if (!c.failure) {
            continue;
        }
        EXPECT_EQ(failureName(v->failure), std::string(failureName(*c.failure))) << c.what;
        EXPECT_NEAR(v->place.x, c.place.x, 0.1) << c.what;
        EXPECT_NEAR(v->place.y, c.place.y, 0.1) << c.what;
        // The label says why, in the player's words (English here).
        const auto* label =
            rig.game.component<engine::CanvasText>(EditorFeedback::labelName(Hint::TryAgain));
        EXPECT_EQ(label->text, EditorFeedback::verdictEnglish(*c.failure)) << c.what;

        // Whatever the vehicle does next (here it sits back on the deck), the verdict stands.
        drive(
            rig,
            [](double) {
                return Pose{{0, 0.5f}};
            },
            1);
        EXPECT_EQ(visibleHint(rig.game), Hint::TryAgain) << c.what << ", a second later";
        ASSERT_TRUE(rig.editor().feedback().verdict()) << c.what;
        EXPECT_EQ(rig.editor().feedback().verdict()->failure, *c.failure) << c.what;

        rig.level().startLevel();
        rig.game.frame();
        EXPECT_EQ(visibleHint(rig.game), std::nullopt) << c.what << ", back to building";
        EXPECT_FALSE(rig.editor().feedback().verdict()) << c.what;
    }
}
