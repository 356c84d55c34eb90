// Every shipped level: its solution completes it, an empty bridge does not.

#include <gtest/gtest.h>

#include <string>

#include "app/play.h"
#include "support/test_game.h"

TEST(ShippedLevels, EachSolutionCompletesItsLevelAndAnEmptyBridgeDoesNot) {
    for (int n : {1, 2, 3}) {
        const std::string name = "Level" + std::to_string(n);
        auto solution =
            play::loadSolution(testing_support::shippedAssets() / "Solutions" / (name + ".json"));
        ASSERT_TRUE(solution.ok()) << solution.error().message;
        for (bool withBridge : {true, false}) {
            testing_support::TestGame game;
            play::PlayOptions options;
            options.level = std::to_string(n);
            options.seconds = 20;
            if (withBridge) {
                options.solution = *solution;
            }
            auto outcome = play::play(game.engine(), options);
            ASSERT_TRUE(outcome.ok()) << name << ": " << outcome.error().message;
            EXPECT_EQ(outcome->completed, withBridge)
                << name << (withBridge ? " with" : " without") << " its bridge";
            EXPECT_EQ(outcome->elements, withBridge ? int(solution->strokes.size()) : 0) << name;
            EXPECT_EQ(outcome->jointsBroken, 0) << name;
            if (withBridge) {
                EXPECT_EQ(game.store.getInt("Levels"), n) << name << ": progress saved";
            }
        }
    }
}
