// Same bridge, same run: a run's outcome and every body's final pose depend only on the
// bridge and the vehicle, not on earlier runs, the wait before start or the frame times.

#include <gtest/gtest.h>

#include <string>

#include "app/play.h"
#include "support/test_game.h"

namespace {

struct Case {
    const char* level;
    const char* solution;  // inline, or empty for the shipped one
};

// The marginal bridges: within a hair of a hinge's break force, so any difference shows.
constexpr Case kCases[] = {
    {"1", ""},
    {"2", ""},
    {"3", ""},
    {"4", ""},
    {"3", R"({"vehicle": 1, "strokes": [
        {"kind": "Rail", "from": [0, 0], "to": [4, 0]},
        {"kind": "Rail", "from": [4, 0], "to": [8, 0]}]})"},
    {"2", R"({"vehicle": 1, "strokes": [
        {"kind": "Rail", "from": [0, 0], "to": [4, 0]},
        {"kind": "Rail", "from": [4, 0], "to": [8, 0]}]})"},
};

play::Solution solutionFor(const Case& c) {
    auto s = *c.solution ? play::parseSolution(c.solution, "inline")
                         : play::loadSolution(testing_support::shippedAssets() / "Solutions" /
                                              ("Level" + std::string(c.level) + ".json"));
    EXPECT_TRUE(s.ok()) << s.error().message;
    return s.ok() ? *s : play::Solution{};
}

play::PlayOutcome playOnce(const Case& c, int runs, bool jitter) {
    testing_support::TestGame game;
    play::PlayOptions options;
    options.level = c.level;
    options.solution = solutionFor(c);
    options.seconds = 15;
    options.runs = runs;
    options.seed = 7;
    options.jitter = jitter;
    auto out = play::play(game.engine(), options);
    EXPECT_TRUE(out.ok()) << out.error().message;
    return out.ok() ? *out : play::PlayOutcome{};
}

}  // namespace

TEST(Determinism, RepeatedRunsAndJitteredFramesMatchAPlainRunBitForBit) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("Level") + c.level + (*c.solution ? " marginal" : " shipped"));
        const play::PlayOutcome plain = playOnce(c, 0, false);
        ASSERT_EQ(plain.hash.size(), 16u);
        const play::PlayOutcome repeated = playOnce(c, 3, false);
        ASSERT_EQ(repeated.runs.size(), 3u);
        for (const play::RunOutcome& r : repeated.runs) {
            EXPECT_EQ(r.completed, plain.completed);
            EXPECT_EQ(r.seconds, plain.seconds);
            EXPECT_EQ(r.jointsBroken, plain.jointsBroken);
            EXPECT_EQ(r.hash, plain.hash);
        }
        const play::PlayOutcome jittered = playOnce(c, 0, true);
        EXPECT_EQ(jittered.completed, plain.completed);
        EXPECT_EQ(jittered.seconds, plain.seconds);
        EXPECT_EQ(jittered.hash, plain.hash);
    }
}
