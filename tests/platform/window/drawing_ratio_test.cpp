// The browser build's drawing ratio: capped, lowered by steps while frames run long, never
// raised, and not fooled by stalls and stops.

#include "platform/window/drawing_ratio.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::DrawingRatio;

struct Change {
    double at;  // seconds of frames fed before the change
    double ratio;
};

// Feeds frames at fps for seconds; the changes they made, timed from the start of this feed.
std::vector<Change> feed(DrawingRatio& ratio, double fps, double seconds) {
    std::vector<Change> changes;
    const double interval = 1 / fps;
    for (double t = interval; t <= seconds; t += interval) {
        if (ratio.frame(interval)) {
            changes.push_back({t, ratio.ratio()});
        }
    }
    return changes;
}

TEST(DrawingRatio, StartsAtTheDeviceRatioCappedAtTwo) {
    const struct {
        double device, expected;
    } cases[] = {{3, 2}, {2.625, 2}, {2, 2}, {1.5, 1.5}, {1, 1}, {0.75, 0.75}, {0, 1}, {-1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(DrawingRatio(c.device).ratio(), c.expected) << "device ratio " << c.device;
    }
}

TEST(DrawingRatio, StepsDownWhileFramesRunLongAndStopsAtOne) {
    const struct {
        double device;
        std::vector<double> steps;
    } cases[] = {{3, {1.5, 1}}, {1.75, {1.5, 1}}, {1.25, {1}}, {1, {}}, {0.75, {}}};
    for (const auto& c : cases) {
        DrawingRatio ratio(c.device);
        const auto changes = feed(ratio, 30, 30);
        ASSERT_EQ(changes.size(), c.steps.size()) << "device ratio " << c.device;
        for (size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].ratio, c.steps[i]) << "device ratio " << c.device;
        }
        if (!changes.empty()) {
            // Judged only after settling and a whole stretch, and each step settles again.
            EXPECT_GE(changes[0].at, DrawingRatio::kSettle + DrawingRatio::kStretch - 0.05);
            EXPECT_LE(changes[0].at, DrawingRatio::kSettle + DrawingRatio::kStretch + 0.05);
        }
        if (changes.size() == 2) {
            EXPECT_GE(changes[1].at - changes[0].at,
                      DrawingRatio::kSettle + DrawingRatio::kStretch - 0.05);
        }
    }
}

TEST(DrawingRatio, HoldsWhileFramesKeepUp) {
    // Each pattern repeats for 30 s: (interval, count) pairs.
    const struct {
        const char* what;
        std::vector<std::pair<double, int>> pattern;
    } cases[] = {
        {"60 fps", {{1.0 / 60, 60}}},
        {"52 fps", {{1.0 / 52, 52}}},
        {"60 fps with a 100 ms frame each second", {{1.0 / 60, 54}, {0.1, 1}}},
        {"60 fps cut by a 1 s stall each 4 s", {{1.0 / 60, 240}, {1.0, 1}}},
    };
    for (const auto& c : cases) {
        DrawingRatio ratio(3);
        for (double t = 0; t < 30;) {
            for (const auto& [interval, count] : c.pattern) {
                for (int i = 0; i < count; ++i, t += interval) {
                    EXPECT_FALSE(ratio.frame(interval)) << c.what << " at " << t << " s";
                }
            }
        }
        EXPECT_EQ(ratio.ratio(), 2) << c.what;
    }
}

TEST(DrawingRatio, IsNeverRaisedAgain) {
    DrawingRatio ratio(3);
    ASSERT_EQ(feed(ratio, 40, 4).size(), 1u);
    EXPECT_TRUE(feed(ratio, 60, 60).empty());
    EXPECT_EQ(ratio.ratio(), 1.5);
}

TEST(DrawingRatio, AStopDropsTheSlowFramesBeforeIt) {
    // 1.5 s of slow frames, then fast ones: together a slow stretch, unless the game stopped
    // in between (paused, in the background).
    for (const bool stopped : {false, true}) {
        DrawingRatio ratio(2);
        feed(ratio, 60, DrawingRatio::kSettle);
        feed(ratio, 30, 1.5);
        if (stopped) {
            ratio.interrupted();
        }
        feed(ratio, 60, 5);
        EXPECT_EQ(ratio.ratio(), stopped ? 2 : 1.5) << (stopped ? "stopped" : "not stopped");
    }
}

}  // namespace
