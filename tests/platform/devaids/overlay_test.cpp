// The performance overlay: its arithmetic on known frame times, the engine timing its steps where
// the frame runs them (and reading no clock while nobody asks), and the overlay itself on a level
// with a scripted clock.

#include "platform/devaids/overlay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "level/level.h"
#include "platform/core/world.h"
#include "platform/physics2d/physics2d.h"
#include "support/test_game.h"

namespace {

using engine::FrameStats;
using engine::FrameTimes;
using testing::HasSubstr;
using testing::StartsWith;

FrameTimes frame(double seconds) {
    return {seconds, 0, 0, 0};
}

// 0.5 ms, 1.0 ms, … 49.5 ms in a fixed shuffled order, then one 300 ms stall: of 100 frames the
// median is the 50th (25.0 ms) and the 99th percentile the 99th (49.5 ms), not the stall.
std::vector<double> scriptedFrames() {
    std::vector<double> times;
    for (int i = 1; i <= 99; ++i) {
        times.push_back(i * 0.0005);
    }
    std::shuffle(times.begin(), times.end(), std::mt19937(7));
    times.push_back(0.300);
    return times;
}

}  // namespace

TEST(FrameStats, MedianAndPercentileOfAScriptedSequenceAndTheFiveSecondWindow) {
    FrameStats stats;
    EXPECT_EQ(stats.median(), 0);
    EXPECT_EQ(stats.framesPerSecond(), 0);
    for (double t : scriptedFrames()) {
        stats.add(frame(t));
    }
    EXPECT_EQ(stats.size(), 100u);
    EXPECT_DOUBLE_EQ(stats.median(), 0.025);
    EXPECT_DOUBLE_EQ(stats.percentile99(), 0.0495);
    EXPECT_DOUBLE_EQ(stats.percentile(1.0), 0.300);
    EXPECT_DOUBLE_EQ(stats.last().frame, 0.300);

    // Five seconds of 1/60 s frames push every older frame out, and no more than that.
    for (int i = 0; i < 300; ++i) {
        stats.add(frame(1.0 / 60));
    }
    EXPECT_EQ(stats.size(), 300u);
    EXPECT_NEAR(stats.span(), 5.0, 1e-9);
    EXPECT_DOUBLE_EQ(stats.median(), 1.0 / 60);
    EXPECT_DOUBLE_EQ(stats.percentile99(), 1.0 / 60);
    EXPECT_NEAR(stats.framesPerSecond(), 60, 1e-6);

    // One long frame is one in the window, however long.
    stats.add(frame(2.0));
    EXPECT_EQ(stats.size(), 181u);  // 2 s + 180 frames of 1/60 s
    EXPECT_DOUBLE_EQ(stats.percentile(1.0), 2.0);
    // A clock that went back is no frame.
    stats.add(frame(-1));
    EXPECT_EQ(stats.size(), 181u);
}

TEST(FrameStats, SharesOfTheLastSecondAndTheGraphsSlices) {
    FrameStats stats;
    // An old second of pure physics, then a second of 10 ms frames: 2 ms physics, 3 ms updates,
    // 4 ms drawing. Only the newest second counts.
    for (int i = 0; i < 50; ++i) {
        stats.add({0.02, 0.02, 0, 0});
    }
    for (int i = 0; i < 100; ++i) {
        stats.add({0.010, 0.002, 0.003, 0.004});
    }
    const FrameTimes shares = stats.recentShares();
    EXPECT_NEAR(shares.physics, 0.2, 1e-9);
    EXPECT_NEAR(shares.updates, 0.3, 1e-9);
    EXPECT_NEAR(shares.render, 0.4, 1e-9);

    // Ten slices of half a second: the newest holds 10 ms frames, a 1.2 s stall before them
    // fills the slices it overlaps, and the slices before the first frame stay empty.
    FrameStats g;
    g.add(frame(0.5));
    g.add(frame(1.2));
    for (int i = 0; i < 100; ++i) {
        g.add(frame(0.010));
    }
    std::vector<float> columns;
    g.graph(10, columns);
    ASSERT_EQ(columns.size(), 10u);
    // Newest last: [0, 0.5) and [0.5, 1) of age are 10 ms frames; the stall spans ages 1 to 2.2.
    EXPECT_FLOAT_EQ(columns[9], 0.010f);
    EXPECT_FLOAT_EQ(columns[8], 0.010f);
    EXPECT_FLOAT_EQ(columns[7], 1.2f);
    EXPECT_FLOAT_EQ(columns[6], 1.2f);
    EXPECT_FLOAT_EQ(columns[5], 1.2f);  // the stall and the frame before it share [2, 2.5)
    EXPECT_FLOAT_EQ(columns[4], 0.5f);  // ages 2.2 to 2.7
    EXPECT_FLOAT_EQ(columns[3], 0.0f);
    EXPECT_FLOAT_EQ(columns[0], 0.0f);
}

namespace {

// Spends scripted time where the engine runs physics and drawing.
class ClockedSystem : public engine::EngineSystem {
  public:
    explicit ClockedSystem(double& now) : now_(now) {}
    void fixedStep(engine::Engine&, double) override { now_ += 0.004; }
    void render(engine::Engine&) override { now_ += 0.002; }

  private:
    double& now_;
};

class ClockedComponent : public engine::Component {
  public:
    double* now = nullptr;

  protected:
    void onFixedUpdate() override { *now += 0.0005; }
    void onUpdate() override { *now += 0.001; }
};

}  // namespace

TEST(FrameTiming, EachStepIsTimedWhereTheFrameRunsItAndNoClockIsReadWhileOff) {
    testing_support::TestGame game(testing_support::shippedAssets(), false);
    ASSERT_TRUE(game.load(R"({"objects": [{"name": "Ticker"}]})"));
    double now = 100;
    int reads = 0;
    game.engine().setFrameClock([&] {
        ++reads;
        return now;
    });
    ClockedSystem system(now);
    game.engine().addSystem(&system);
    game.find("Ticker")->addComponent<ClockedComponent>().now = &now;

    game.frames(5);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(game.engine().timedFrame(), 0u);

    game.engine().setFrameTiming(true);
    game.frame();
    EXPECT_EQ(game.engine().timedFrame(), 0u);  // a frame is known once the next one starts
    const uint64_t first = game.engine().frameCount();
    now += 0.010;  // waiting for the next frame
    game.frame();
    EXPECT_EQ(game.engine().timedFrame(), first);
    const FrameTimes t = game.engine().lastFrameTimes();
    EXPECT_NEAR(t.physics, 0.004, 1e-12);
    EXPECT_NEAR(t.updates, 0.0015, 1e-12);
    EXPECT_NEAR(t.render, 0.002, 1e-12);
    EXPECT_NEAR(t.frame, 0.0175, 1e-12);

    // A paused run takes no steps: no physics time.
    game.engine().setGamePaused(true);
    game.frames(2);
    EXPECT_EQ(game.engine().lastFrameTimes().physics, 0);
    EXPECT_NEAR(game.engine().lastFrameTimes().updates, 0.001, 1e-12);

    game.engine().setFrameTiming(false);
    reads = 0;
    game.frames(5);
    EXPECT_EQ(reads, 0);
    game.engine().removeSystem(&system);
}

TEST(PerformanceOverlay, ShowsTheNumbersOfAScriptedRunOnALevelAndGoesWhenHidden) {
    testing_support::TestGame game;
    // A kept design of one rail, drawn once the level has started.
    game.store.setString("Design1",
                         R"({"strokes": [{"kind": "Rail", "from": [0, 0], "to": [4, 0]}]})");
    ASSERT_TRUE(game.loadScene("Level1"));
    double now = 50;
    game.engine().setFrameClock([&] { return now; });
    EXPECT_FALSE(engine::performanceOverlayShown(game.engine()));
    engine::showPerformanceOverlay(game.engine(), true);
    engine::showPerformanceOverlay(game.engine(), true);  // twice is once
    EXPECT_TRUE(engine::performanceOverlayShown(game.engine()));
    EXPECT_TRUE(game.engine().frameTiming());

    for (double t : scriptedFrames()) {
        game.frame();
        now += t;
    }
    game.frame();  // takes the last frame's time
    auto* overlay =
        game.component<engine::PerformanceOverlay>(engine::PerformanceOverlay::kObjectName);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->stats().size(), 100u);
    std::vector<std::string> lines = overlay->lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_THAT(lines[0], HasSubstr("fps   300.0 ms"));
    EXPECT_EQ(lines[1], "median 25.0 ms   p99 49.5 ms");
    EXPECT_EQ(lines[2], "physics 0%  update 0%  draw 0%");  // the scripted clock stands still
    EXPECT_EQ(lines[3], "draw calls --");                   // no renderer here
    const std::string counts = "bodies " + std::to_string(game.physics2d().bodyCount()) +
                               "   joints " + std::to_string(game.physics2d().jointCount());
    EXPECT_GT(game.physics2d().bodyCount(), 0u);
    EXPECT_EQ(lines[4], counts + "   elements 1");
    EXPECT_THAT(lines[5], StartsWith("Level1 \u00b7 build mode \u00b7 "));

    // The run: the mode changes, and the overlay stays through a scene load.
    game.component<Level>("Scripts")->startLevel();
    for (int i = 0; i < 3; ++i) {
        game.frame();
        now += 0.3;
    }
    EXPECT_THAT(overlay->lines()[5], StartsWith("Level1 \u00b7 run mode"));
    ASSERT_TRUE(game.loadScene("Main menu"));
    game.frame();
    now += 0.3;
    game.frame();
    overlay = game.component<engine::PerformanceOverlay>(engine::PerformanceOverlay::kObjectName);
    ASSERT_NE(overlay, nullptr);
    EXPECT_THAT(overlay->lines()[5], StartsWith("Main menu \u00b7 "));
    EXPECT_THAT(overlay->lines()[4], testing::Not(HasSubstr("elements")));

    engine::showPerformanceOverlay(game.engine(), false);
    game.frame();
    EXPECT_FALSE(engine::performanceOverlayShown(game.engine()));
    EXPECT_EQ(game.find(engine::PerformanceOverlay::kObjectName), nullptr);
    EXPECT_FALSE(game.engine().frameTiming());
    engine::togglePerformanceOverlay(game.engine());
    EXPECT_TRUE(engine::performanceOverlayShown(game.engine()));
}
