// A shipped level's run as the player sees it: the first break reported and marked, a slow
// replay that is the same run, the undo a solution can script, and the stars it earns.

#include <gtest/gtest.h>

#include <string>

#include "app/play.h"
#include "editor/run_view.h"
#include "editor/touch_actions.h"
#include "level/global_vars.h"
#include "level/level.h"
#include "level/stars.h"
#include "platform/core/world.h"
#include "platform/input/scripted_input.h"
#include "platform/toolkit/sprites.h"
#include "support/test_game.h"

using play::PlayOptions;
using play::PlayOutcome;
using testing_support::TestGame;

namespace {

// Level5's shipped solution, with extra steps after its last stroke.
play::Solution level5(const std::vector<play::Stroke>& after = {}) {
    // A failed load is recorded as a test failure but does not stop here, because gtest's ASSERT
    // macros cannot be used in a function that returns a value. The caller then goes on with an
    // empty solution.
    auto s = play::loadSolution(testing_support::shippedAssets() / "Solutions/Level5.json");
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().message);
    play::Solution out = s.ok() ? *s : play::Solution{};
    // The extra steps go after the shipped strokes, so an "Undo" here takes back the last shipped
    // stroke and a "Redo" after it puts that stroke back.
    out.strokes.insert(out.strokes.end(), after.begin(), after.end());
    return out;
}

// Runs level 5 with vehicle 1 for at most the given seconds of play. If the run cannot start, the
// failure is recorded and a default outcome is returned, so callers must assert on what they
// dereference, as the first test does with firstBreak.
PlayOutcome playLevel5(TestGame& game, const play::Solution& solution, double seconds) {
    PlayOptions options;
    options.level = "5";
    options.vehicle = 1;
    options.solution = solution;
    options.seconds = seconds;
    auto out = play::play(game.engine(), options);
    EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.error().message);
    return out.ok() ? *out : PlayOutcome{};
}

// Builds a step with only its kind set and the other fields left at their defaults, which is
// enough for "Undo" and "Redo".
play::Stroke step(const char* kind) {
    play::Stroke s;
    s.kind = kind;
    return s;
}

}  // namespace

TEST(RunViewTest, AnUndoneLastStrokeFailsWithItsFirstBreakAndTheSlowReplayBreaksTheSameWay) {
    TestGame game;
    const PlayOutcome out = playLevel5(game, level5({step("Undo")}), 7);
    EXPECT_EQ(out.elements, int(level5().strokes.size()) - 1)
        << "the undo took the last stroke back";
    EXPECT_FALSE(out.completed);
    ASSERT_TRUE(out.firstBreak);
    EXPECT_GT(out.firstBreak->seconds, 0.5);
    EXPECT_LT(out.firstBreak->seconds, 5);
    EXPECT_FALSE(out.firstBreak->element.empty());
    EXPECT_GT(out.maxLoad, 1.0) << "the breaking share is counted";
    EXPECT_GE(out.maxLoad, out.peakLoad);

    RunView* view = game.component<RunView>("Run view");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->hasFirstBreak());
    EXPECT_EQ(view->firstBreakPoint(), out.firstBreak->at);
    EXPECT_EQ(view->firstBreakElement(), out.firstBreak->element);
    EXPECT_NE(game.find("First break"), nullptr) << "the ring stays while the run lasts";
    EXPECT_TRUE(game.find("Stress legend")) << "the legend shows during the run";
    // Each break cracks once and the fall ends in one splash.
    size_t cracks = 0, splashes = 0;
    for (const auto& p : game.audio.plays) {
        cracks += p.clip == "Sounds/crack";
        splashes += p.clip == "Sounds/splash";
    }
    EXPECT_EQ(cracks, size_t(out.jointsBroken));
    EXPECT_EQ(splashes, 1u);

    // Played again slowly from the start: the same break at the same point, four times later.
    ASSERT_EQ(game.component<TouchActions>("Level camera")->feedback().shown(),
              EditorFeedback::Hint::TryAgain)
        << "the car has fallen";
    EXPECT_NE(game.find("Replay slow button"), nullptr) << "so a replay is offered";
    view->replaySlow();
    EXPECT_TRUE(view->replaying());
    EXPECT_EQ(game.engine().timeScale(), RunView::kReplaySpeed);
    EXPECT_FALSE(view->hasFirstBreak()) << "the replay starts with no break";
    EXPECT_NE(game.component<TouchActions>("Level camera")->feedback().shown(),
              EditorFeedback::Hint::TryAgain)
        << "nor with the last run's \"Try again\"";
    int frames = 0;
    while (!view->hasFirstBreak() && frames < 60 * 30) {
        game.frame();
        ++frames;
    }
    ASSERT_TRUE(view->hasFirstBreak());
    EXPECT_EQ(view->firstBreakPoint(), out.firstBreak->at);
    EXPECT_EQ(view->firstBreakElement(), out.firstBreak->element);
    EXPECT_NEAR(frames / 60.0, out.firstBreak->seconds / RunView::kReplaySpeed, 0.2);

    // The start button stops it, at the player's time again.
    game.component<Level>("Scripts")->startLevel();
    game.frames(2);
    EXPECT_FALSE(view->replaying());
    EXPECT_EQ(game.engine().timeScale(), 1.0);
    EXPECT_EQ(game.find("First break"), nullptr) << "the ring goes with the run";
    EXPECT_EQ(game.find("Stress legend"), nullptr);
    EXPECT_NE(game.find("Replay slow button"), nullptr) << "offered once a run has ended";
    game.component<TouchActions>("Level camera")->Undo();
    game.frame();
    EXPECT_EQ(game.find("Replay slow button"), nullptr) << "another bridge, another run";
}

TEST(RunViewTest, TheShippedSolutionBreaksNothingAndEarnsItsStarsOnceRedone) {
    TestGame game;
    const PlayOutcome out = playLevel5(game, level5({step("Undo"), step("Redo")}), 30);
    EXPECT_TRUE(out.completed);
    EXPECT_EQ(out.elements, int(level5().strokes.size()));
    EXPECT_FALSE(out.firstBreak);
    EXPECT_LT(out.maxLoad, 1.0);
    EXPECT_EQ(storedStars(game.engine().store(), 5), 3) << "the par of a level that needs all";
    const engine::GameObject* left = game.find("Star left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getComponent<engine::Sprite>()->color, engine::Color{});
}

// A slow replay of a completed run is watching, not playing: the store is left exactly as the
// completion left it (no second save, no rate-prompt count, no stars), and the panel comes back
// at its end for the way on.
TEST(RunViewTest, ASlowReplayOfACompletedRunChangesNothingInTheStore) {
    TestGame game;
    const PlayOutcome out = playLevel5(game, level5(), 30);
    ASSERT_TRUE(out.completed);
    game.seconds(2);  // the panel grows
    engine::MemorySettingsStore& store = game.store;
    ASSERT_EQ(store.getInt("5StarsCycleCount", -1), 1);
    store.clearWrites();
    engine::ScriptedInput input;
    game.engine().addSystem(&input);
    ASSERT_TRUE(play::clickItem(game.engine(), input, "Replay slow panel button").ok());
    // The run took out.seconds; at a quarter of the speed, and the finish's countdown.
    game.seconds(out.seconds * 4 + 6);
    EXPECT_TRUE(store.writes().empty()) << store.writes().size() << " writes, the first to \""
                                        << store.writes().front().key << "\"";
    EXPECT_EQ(store.getInt("5StarsCycleCount", -1), 1);
    const engine::GameObject* panel = game.find("Level complete");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->localScale().x, 1) << "the panel is back once the replay arrived";
    game.engine().removeSystem(&input);
}
