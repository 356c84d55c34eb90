// The monkey's short run: random gestures and clicks on every shipped scene, the invariants
// checked after every frame. `make soak` runs it for a million frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/monkey.h"
#include "support/test_game.h"

TEST(MonkeyTest, TenThousandRandomFramesOnEveryShippedSceneKeepTheInvariants) {
    const uint64_t seed = 20260501;
    const std::vector<std::string> scenes = testing_support::shippedSceneNames();
    ASSERT_FALSE(scenes.empty());
    // The frames shared out so that every scene gets its turn.
    const testing_support::MonkeyReport report =
        testing_support::runMonkey(seed, 10000, std::max(1L, 10000 / long(scenes.size())));
    EXPECT_EQ(report.failure, "") << "repeat with: make soak SOAK_SEED=" << seed
                                  << " SOAK_FRAMES=10000";
    EXPECT_EQ(report.frames, 10000);
    for (const std::string& scene : scenes) {
        EXPECT_NE(std::find(report.scenes.begin(), report.scenes.end(), scene), report.scenes.end())
            << scene << " was never played";
    }
    EXPECT_GT(report.clicks, 100) << "the monkey reaches the controls";
    EXPECT_GT(report.placed, 0) << "and builds now and then";
}
