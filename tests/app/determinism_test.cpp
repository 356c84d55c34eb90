// Same bridge, same run: a run's outcome and every body's final pose depend only on the
// bridge and the vehicle, not on earlier runs, the wait before start or the frame times.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/play.h"
#include "constructions/construction.h"
#include "platform/physics2d/physics2d.h"
#include "support/test_game.h"

namespace {

// Plays bridges through play::play in fresh TestGame instances and compares the outcomes exactly,
// so no state passes from one game to the next. The first test plays each Case plainly, then with
// three repeats, then with jitter, and holds the later results against the plain one. The second
// test has drawIn play each stroke list twice, once just long enough to list the hinges and once
// for the full outcome, and compares those across stroke orders. Lists and outcomes left empty by
// a failure would compare equal, so both tests assert real content before comparing.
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

// The first character decides: an empty string loads the level's file, so level "1" reads
// Solutions/Level1.json, and anything else is parsed as JSON. The pointer is dereferenced, so it
// must not be null. A failure is recorded and an empty solution returned, so the caller still
// plays.
play::Solution solutionFor(const Case& c) {
    auto s = *c.solution ? play::parseSolution(c.solution, "inline")
                         : play::loadSolution(testing_support::shippedAssets() / "Solutions" /
                                              ("Level" + std::string(c.level) + ".json"));
    EXPECT_TRUE(s.ok()) << s.error().message;
    return s.ok() ? *s : play::Solution{};
}

// With runs at 0 the outcome itself is the result to compare; with 3, its runs list holds one
// entry per run.
play::PlayOutcome playOnce(const Case& c, int runs, bool jitter) {
    testing_support::TestGame game;
    play::PlayOptions options;
    options.level = c.level;
    options.solution = solutionFor(c);
    options.seconds = 15;
    options.runs = runs;
    // Fixed, like the length, so that for one case only runs and jitter differ between calls.
    options.seed = 7;
    options.jitter = jitter;
    auto out = play::play(game.engine(), options);
    EXPECT_TRUE(out.ok()) << out.error().message;
    return out.ok() ? *out : play::PlayOutcome{};
}

}  // namespace

TEST(Determinism, RepeatedRunsAndJitteredFramesMatchAPlainRunBitForBit) {
    for (const Case& c : kCases) {
        // Levels 2 and 3 appear twice in the table, so the suffix tells "Level3 shipped" from
        // "Level3 marginal".
        SCOPED_TRACE(std::string("Level") + c.level + (*c.solution ? " marginal" : " shipped"));
        const play::PlayOutcome plain = playOnce(c, 0, false);
        ASSERT_EQ(plain.hash.size(), 16u);
        const play::PlayOutcome repeated = playOnce(c, 3, false);
        // Without this an empty list would skip the loop below and compare nothing.
        ASSERT_EQ(repeated.runs.size(), 3u);
        for (const play::RunOutcome& r : repeated.runs) {
            EXPECT_EQ(r.completed, plain.completed);
            // Exact equality, with no tolerance: a time that is off by the smallest step fails.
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

namespace {

// A placed element by its place ("Rail 4,0>8,0"), a big pivot by its name.
std::string elementAt(const engine::GameObject& o) {
    const Construction* c = o.getComponentInParent<Construction>();
    if (!c) {
        return o.name();
    }
    if (c->isBigPivot()) {
        return c->gameObject().name();
    }
    // Rounds to the nearest whole unit, so 3.9999 gives "4" and -1.9999 gives "-2", where a plain
    // cast would give "3" and "-1".
    auto point = [](engine::Vec2 p) {
        return std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y)));
    };
    // A hinge on a child of the element gets the child's name added, as in "Rail 4,0>8,0/" and
    // then that name, which keeps it apart from one on the element itself.
    return c->gameObject().tag() + " " + point(c->beginPivotPos) + ">" + point(c->endPivotPos) +
           (&o == &c->gameObject() ? "" : "/" + o.name());
}

struct Drawn {
    std::vector<std::string> hinges;  // "carrier > connected", sorted, as the run starts
    play::PlayOutcome outcome;        // the whole run
};

// Strokes that don't parse give an empty Drawn. The hinges come from a separate short game because
// a full run may break some before it ends.
Drawn drawIn(const char* level, const char* strokes) {
    Drawn d;
    auto solution = play::parseSolution(strokes, "inline");
    EXPECT_TRUE(solution.ok()) << solution.error().message;
    if (!solution.ok()) {
        return d;
    }
    play::PlayOptions options;
    options.level = level;
    options.solution = *solution;
    {
        // The block destroys this game before the second is built.
        testing_support::TestGame game;
        options.seconds = 1.0 / 60;
        auto started = play::play(game.engine(), options);
        EXPECT_TRUE(started.ok()) << started.error().message;
        for (engine::GameObject* root : game.world().roots()) {
            for (engine::HingeJoint2D* h : root->getComponentsInChildren<engine::HingeJoint2D>()) {
                // A hinge without a connected body is listed as held by the world.
                const engine::RigidBody2D* to = h->connectedBody.get();
                d.hinges.push_back(elementAt(h->gameObject()) + " > " +
                                   (to ? elementAt(to->gameObject()) : "the world"));
            }
        }
        // The walk follows scene order, which the stroke order changes. Sorting removes that
        // difference but keeps duplicates and the direction from carrier to connected.
        std::sort(d.hinges.begin(), d.hinges.end());
    }
    testing_support::TestGame game;
    options.seconds = 15;
    auto run = play::play(game.engine(), options);
    EXPECT_TRUE(run.ok()) << run.error().message;
    d.outcome = run.ok() ? *run : play::PlayOutcome{};
    return d;
}

struct OrderCase {
    const char* name;
    const char* level;
    // The first order is the reference for the others, so the list must not be empty.
    std::vector<const char*> orders;  // the same strokes, each order one a player could draw
};

// In the Level26 case the removal point, 1.5 and 0.5, is the middle of the rail from 0,1 to 3,0.
const OrderCase kOrderCases[] = {
    {"Level3 rope first and rope last",
     "3",
     {R"({"vehicle": 1, "strokes": [
        {"kind": "Rope", "from": [0, 4], "to": [4, 0]},
        {"kind": "Rail", "from": [0, 0], "to": [4, 0]},
        {"kind": "Rail", "from": [4, 0], "to": [8, 0]}]})",
      R"({"vehicle": 1, "strokes": [
        {"kind": "Rail", "from": [0, 0], "to": [4, 0]},
        {"kind": "Rail", "from": [4, 0], "to": [8, 0]},
        {"kind": "Rope", "from": [0, 4], "to": [4, 0]}]})"}},
    // Taking an element away and drawing it again puts it last in the pool and in the scene.
    {"Level26 first rail removed and drawn again",
     "26",
     {R"({"vehicle": 1, "strokes": [
        {"kind": "Rail", "from": [0, 1], "to": [3, 0]},
        {"kind": "Prop", "from": [7, -2], "to": [7, 1]},
        {"kind": "Rail", "from": [7, 1], "to": [4, 0]},
        {"kind": "Rail", "from": [7, 1], "to": [10, 2]},
        {"kind": "Rail", "from": [11, 2], "to": [14, 1]},
        {"kind": "Rail", "from": [14, 1], "to": [17, 0]},
        {"kind": "Rope", "from": [14, 5], "to": [14, 1]}]})",
      R"({"vehicle": 1, "strokes": [
        {"kind": "Rail", "from": [0, 1], "to": [3, 0]},
        {"kind": "Prop", "from": [7, -2], "to": [7, 1]},
        {"kind": "Rail", "from": [7, 1], "to": [4, 0]},
        {"kind": "Rail", "from": [7, 1], "to": [10, 2]},
        {"kind": "Rail", "from": [11, 2], "to": [14, 1]},
        {"kind": "Rail", "from": [14, 1], "to": [17, 0]},
        {"kind": "Rope", "from": [14, 5], "to": [14, 1]},
        {"kind": "Remove", "at": [1.5, 0.5]},
        {"kind": "Rail", "from": [0, 1], "to": [3, 0]}]})"}},
};

}  // namespace

TEST(Determinism, TheSameStrokesInAnotherOrderMakeTheSameJointsAndTheSameRun) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.name);
        const Drawn first = drawIn(c.level, c.orders.front());
        ASSERT_FALSE(first.hinges.empty());
        ASSERT_EQ(first.outcome.hash.size(), 16u);
        for (size_t i = 1; i < c.orders.size(); ++i) {
            const Drawn other = drawIn(c.level, c.orders[i]);
            // Checked apart from the lists so that a missing or extra hinge shows as a plain
            // count.
            EXPECT_EQ(other.hinges.size(), first.hinges.size());
            EXPECT_EQ(other.hinges, first.hinges);
            EXPECT_EQ(other.outcome.elements, first.outcome.elements);
            EXPECT_EQ(other.outcome.completed, first.outcome.completed);
            EXPECT_EQ(other.outcome.jointsBroken, first.outcome.jointsBroken);
            EXPECT_EQ(other.outcome.hash, first.outcome.hash);
        }
    }
}
