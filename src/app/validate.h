#pragma once
// `quillmarsh validate`: the check of the shipped campaign. Every level found as
// Scenes/LevelN.json is played with its Solutions/LevelN.json, with an empty bridge, and from
// kEveryElementFrom on once with each single element of its solution left out, and with its
// solution drawn in other orders (drawingOrders). A level holds when its solution completes it
// with every stroke placed, every other order gives the very same run, and no other run
// completes it.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play.h"
#include "platform/app/service_settings.h"
#include "platform/core/result.h"
#include "platform/engine/engine.h"

namespace play {

// From this level on a solution must need every one of its elements.
inline constexpr int kEveryElementFrom = 5;

// Besides its own order, every solution is drawn in its reverse and in this many seeded
// shuffles, each as a player could draw it, and must give the very same run.
inline constexpr int kShuffledOrders = 3;

// One run of a level as validate plays it.
struct CheckedRun {
    bool completed = false;
    double seconds = 0;
    int elements = 0;
    int jointsBroken = 0;
    double peakLoad = 0;  // the highest share of a joint's break force a hinge carried
    std::string failure;  // why the game called it failed ("fell", …), see RunOutcome
    std::string verdictSeen;
};

struct LevelReport {
    int level = 0;
    int vehicle = 0;
    std::string error;  // a broken scene or solution file, with the file and the place
    // The level could not be checked as asked (no such level, a vehicle that cannot be built):
    // validate exits 2 rather than 1.
    bool badInput = false;
    bool ran = false;  // the solution's run was played
    CheckedRun solution;
    int strokes = 0;  // element strokes in the solution file
    // Completed, every stroke placed, and never called failed on the way.
    bool solutionHeld = false;
    bool emptyHeld = false;    // the empty bridge did not complete
    std::string emptyFailure;  // why the game said it failed
    // Strokes (0-based) whose absence still let the run complete; checked from
    // kEveryElementFrom on.
    std::vector<int> notNeeded;
    bool eachChecked = false;
    // The other drawing orders (drawingOrders) that did not give the solution's run, by name
    // ("reversed", "shuffle 2"); checked when the solution draws elements only.
    std::vector<std::string> ordersFailed;
    bool ordersChecked = false;
    bool held() const {
        return error.empty() && solutionHeld && emptyHeld && notNeeded.empty() &&
               ordersFailed.empty();
    }
};

// One order of a solution's strokes to draw it in, and its name in the table.
struct DrawingOrder {
    std::string name;
    std::vector<Stroke> strokes;
};
// The orders validate draws an element-only solution in besides its own: "reversed", then
// "shuffle 1" .. kShuffledOrders. A player can start an element only on a pivot that exists:
// a big pivot (pivots) or an end of an element drawn before, so each order is the valid one
// nearest to the wanted order (the reverse, a seeded random one): each next stroke is the
// most wanted of those that can be drawn then. A start point the solution's own order reaches
// before any stroke ends there counts as a big pivot too, so an order is always found.
std::vector<DrawingOrder> drawingOrders(const std::vector<Stroke>& strokes,
                                        const std::vector<engine::Vec2>& pivots);
// The big pivots' places in a level scene file (root objects placed from Prefabs/BigPivot);
// none when the file cannot be read, which the solution's run reports anyway.
std::vector<engine::Vec2> bigPivots(const std::filesystem::path& scene);
std::vector<engine::Vec2> bigPivots(const nlohmann::json& scene);
// The scene document of a level: built from its description (Levels/LevelN.json) when there is
// one, else its scene file (Scenes/LevelN.json); an error naming both when neither is there.
engine::Result<nlohmann::json> levelScene(const std::filesystem::path& assets, int level);

// The level numbers with a scene in assets, in order.
std::vector<int> shippedLevels(const std::filesystem::path& assets);

// Plays one run, each on a game of its own so that it plays as `quillmarsh play` would.
using RunLevel = std::function<engine::Result<PlayOutcome>(const PlayOptions&)>;

// Checks one level; the runs go through run.
LevelReport checkLevel(const std::filesystem::path& assets, int level, const RunLevel& run);

// The table's heading, one row per report, and the closing summary.
std::string tableHeading();
std::string tableRow(const LevelReport& report);
std::string summaryLine(const std::vector<LevelReport>& reports);

// Warning lines, one per address of the settings whose host is a reserved example or test name
// (example.com, *.example, *.test, *.invalid, *.localhost: RFC 2606 and 6761), which no player
// can reach: placeholders a release must replace. Empty when every address is real.
std::vector<std::string> placeholderWarnings(const engine::ServiceSettings& settings);

}  // namespace play
