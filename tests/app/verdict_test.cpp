// A failed run as the player and `play` see it on a shipped level: why it failed (a fall, a
// vehicle on its roof, a vehicle stuck), the place marked, the verdict kept through a tumble;
// the stress tint of the moment on the ropes and the deck; a slow replay framed on the vehicle.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/play.h"
#include "constructions/pool.h"
#include "constructions/stress.h"
#include "editor/run_view.h"
#include "editor/touch_actions.h"
#include "level/level.h"
#include "level/smooth_follow.h"
#include "level/vehicle.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/core/world.h"
#include "platform/toolkit/lines.h"
#include "platform/toolkit/ui_controls.h"
#include "support/test_game.h"

using play::PlayOptions;
using play::PlayOutcome;

using testing_support::TestGame;

namespace {

play::Stroke rail(engine::Vec2 from, engine::Vec2 to) {
    play::Stroke s;
    s.kind = "Rail";
    s.from = from;
    s.to = to;
    return s;
}

PlayOutcome playLevel(TestGame& game, const std::string& level, std::vector<play::Stroke> strokes,
                      double seconds = 30, bool shipped = false, int vehicle = 1) {
    PlayOptions options;
    options.level = level;
    options.vehicle = vehicle;
    options.seconds = seconds;
    if (shipped) {
        auto s = play::loadSolution(testing_support::shippedAssets() / "Solutions" /
                                    ("Level" + level + ".json"));
        EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().message);
        if (s.ok()) {
            options.solution = *s;
        }
    }
    options.solution.strokes.insert(options.solution.strokes.end(), strokes.begin(), strokes.end());
    auto out = play::play(game.engine(), options);
    EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.error().message);
    return out.ok() ? *out : PlayOutcome{};
}

const EditorFeedback& feedback(TestGame& game) {
    return game.component<TouchActions>("Level camera")->feedback();
}

bool tryAgainShown(TestGame& game) {
    const auto* label = game.component<engine::CanvasText>(
        EditorFeedback::labelName(EditorFeedback::Hint::TryAgain));
    return label && label->color.a > 0;
}

engine::Vec3 torso(TestGame& game) {
    const Vehicle* v = game.component<Level>("Scripts")->vehicle();
    const engine::GameObject* t = v->gameObject().findChild("Torso");
    return (t ? t : &v->gameObject())->position();
}

}  // namespace

// Level1 (pivots at (0, 0) and (4, 0), the finish beyond): bridges that fail each their own way.
TEST(VerdictTest, PlaySaysWhyEachBridgeFailedAndTheLevelSaysItWithThePlaceMarked) {
    struct Case {
        const char* what;
        std::vector<play::Stroke> strokes;
        std::optional<RunFailure> failure;
    };
    const Case cases[] = {
        {"no bridge", {}, RunFailure::Fell},
        {"a hump too steep to climb",
         {rail({0, 0}, {2, 2}), rail({4, 0}, {2, 2})},
         RunFailure::Stuck},
        {"a steeper hump the vehicle tips over on",
         {rail({0, 0}, {2, 3}), rail({4, 0}, {2, 3})},
         RunFailure::Flipped},
        {"the deck", {rail({0, 0}, {4, 0})}, std::nullopt},
    };
    for (const Case& c : cases) {
        TestGame game;
        const PlayOutcome out = playLevel(game, "1", c.strokes);
        EXPECT_EQ(out.completed, !c.failure) << c.what;
        EXPECT_EQ(out.failure, c.failure ? failureName(*c.failure) : "") << c.what;
        EXPECT_EQ(out.verdictSeen, out.failure) << c.what;
        EXPECT_EQ(tryAgainShown(game), c.failure.has_value()) << c.what;
        const RunView* view = game.component<RunView>("Run view");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->hasFailureMark(), c.failure.has_value()) << c.what;
        if (!c.failure) {
            continue;
        }
        const std::optional<RunVerdict>& v = feedback(game).verdict();
        ASSERT_TRUE(v) << c.what;
        EXPECT_EQ(game.component<engine::CanvasText>("Try again hint")->text,
                  EditorFeedback::verdictEnglish(*c.failure))
            << c.what;
        if (*c.failure == RunFailure::Fell) {
            // Where it went over the edge of the left ground (its right end is at x 0), not
            // where it lies in the pit.
            EXPECT_NEAR(v->place.x, 0, 1.5) << c.what;
            EXPECT_NEAR(v->place.y, 0, 0.5) << c.what;
            EXPECT_EQ(view->failureMarkPoint(), v->place) << c.what;
        } else {
            // On the vehicle, wherever it is now.
            const engine::Vec3 t = torso(game);
            EXPECT_NEAR(view->failureMarkPoint().x, t.x, 0.05) << c.what;
            EXPECT_NEAR(view->failureMarkPoint().y, t.y, 0.05) << c.what;
        }
    }
}

// Level9 with its prop left out, crossed by vehicle 2: the vehicle drops off the deck and
// tumbles over the props' stumps, its body coming back up past the depth that calls a fall.
// "Try again" and "Replay slow" stay on from the verdict until the run stops.
TEST(VerdictTest, TheVerdictStaysThroughTheTumbleUntilTheRunStops) {
    auto solution = play::loadSolution(testing_support::shippedAssets() / "Solutions/Level9.json");
    ASSERT_TRUE(solution.ok());
    std::vector<play::Stroke> strokes = solution->strokes;
    ASSERT_EQ(strokes.front().kind, "Prop");
    strokes.erase(strokes.begin());
    TestGame game;
    playLevel(game, "9", strokes, 1, false, 2);
    float lowestPivot = 1e9f;
    for (engine::GameObject* o : game.engine().world().findAllWithTag("BigPivot")) {
        lowestPivot = std::min(lowestPivot, o->position().y);
    }
    bool failed = false, backAbove = false;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        game.frame();
        if (!failed) {
            failed = tryAgainShown(game);
            continue;
        }
        backAbove = backAbove || torso(game).y >= lowestPivot - RunWatch::kFallDepth;
        ASSERT_TRUE(tryAgainShown(game)) << "frame " << frame;
        ASSERT_NE(game.find("Replay slow button"), nullptr) << "frame " << frame;
        ASSERT_EQ(feedback(game).verdict()->failure, RunFailure::Fell) << "frame " << frame;
    }
    ASSERT_TRUE(failed);
    EXPECT_TRUE(backAbove) << "the fixture tumbles back above the depth of a fall";
    game.component<Level>("Scripts")->startLevel();
    game.frame();
    EXPECT_FALSE(tryAgainShown(game));
    EXPECT_FALSE(game.component<RunView>("Run view")->hasFailureMark());
}

// Level7's bridge at rest once the vehicle has crossed keeps, in the solver, nearly the whole
// load of the crossing on its supports: the tint shows the load of the moment and fades there.
TEST(VerdictTest, TheTintShowsTheLoadOfTheMomentAndFadesOnABridgeAtRest) {
    TestGame game;
    playLevel(game, "7", {}, 3.0, true);  // the vehicle on the bridge
    const Pool* pool = game.component<Pool>("Scripts");
    auto strongest = [&] {
        float most = 0;
        for (const ElementLoad& l : elementLoads(*pool)) {
            most = std::max(most, l.share);
        }
        return most;
    };
    auto boldestLine = [&] {
        float alpha = 0;
        for (const engine::GameObject* mark : game.find("Run marks")->children()) {
            if (mark->name().starts_with("Stress ")) {
                alpha = std::max(alpha, mark->getComponent<engine::LineRenderer>()->color.a);
            }
        }
        return alpha;
    };
    EXPECT_GT(strongest(), 0.8f);
    EXPECT_GT(boldestLine(), 0.9f) << "a heavy load in full colour while it acts";
    game.seconds(8);
    EXPECT_GT(strongest(), 0.8f) << "the fixture: the solver still reads the crossing's load";
    // The parts at rest show none of it; what still shows is the light load of the moment.
    EXPECT_LT(boldestLine(), stressTint(0.3f, 1).color.a) << "the bridge at rest";
}

// A rope pulls or hangs slack: its load is its pull along it, and it is never tinted as a
// push (orange); untinted it keeps its own colour.
TEST(VerdictTest, ARopeIsTintedByItsPullOnly) {
    for (const char* level : {"3", "12"}) {
        TestGame game;
        playLevel(game, level, {}, 0.1, true);
        const Pool* pool = game.component<Pool>("Scripts");
        const engine::GameObject* rope = nullptr;
        for (const engine::ObjectRef& e : pool->constructions) {
            rope = e && e->tag() == "Rope" ? e.get() : rope;
        }
        ASSERT_NE(rope, nullptr) << "Level" << level << " has a rope";
        const auto* line = rope->getComponentInChildren<engine::LineRenderer>();
        std::vector<engine::Color> seen;
        int pulled = 0;
        for (int frame = 0; frame < 60 * 9; ++frame) {
            game.frame();
            for (const ElementLoad& l : elementLoads(*pool)) {
                if (l.element.get() == rope) {
                    pulled += l.share >= RunView::kStressFloor;
                    ASSERT_GE(l.axial, 0) << "Level" << level << " frame " << frame;
                    ASSERT_EQ(l.share, l.axial) << "Level" << level << " frame " << frame;
                }
            }
            seen.push_back(line->color);
        }
        EXPECT_GT(pulled, 0) << "Level" << level << ": its rope takes the vehicle's pull";
        game.component<Level>("Scripts")->startLevel();
        game.frame();
        const engine::Color own = line->color;  // as drawn, back in build mode
        for (size_t f = 0; f < seen.size(); ++f) {
            const engine::Color c = seen[f];
            EXPECT_TRUE(c == own || c.b > c.r)
                << "Level" << level << " frame " << f << ": tinted, and not blue";
        }
    }
}

// A slow replay of a completed run starts on the vehicle at the spawn, not at the finish.
TEST(VerdictTest, ASlowReplayStartsFramedOnTheVehicle) {
    TestGame game;
    ASSERT_TRUE(playLevel(game, "5", {}, 30, true).completed);
    game.seconds(2);
    game.component<RunView>("Run view")->replaySlowFromPanel();
    game.frame();
    const engine::GameObject* camera = game.engine().world().findWithTag("MainCamera");
    const auto* follow = camera->getComponent<SmoothFollow>();
    const auto* toolkit = camera->getComponent<engine::ToolkitCamera>();
    const engine::Vec3 t = torso(game);
    const engine::Vec2 held = follow->clampToBounds(
        {t.x, t.y}, toolkit->viewHalfExtents(engine::ToolkitCamera::kDefaultScreen));
    EXPECT_NEAR(camera->position().x, held.x, 0.2);
    EXPECT_NEAR(camera->position().y, held.y, 0.2);
}
