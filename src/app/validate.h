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
#include "constructions/element_kind.h"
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

// A level's layout as the checks need it: its big pivots and its allowances.
struct LevelLayout {
    std::vector<engine::Vec2> pivots;
    // The allowance of each drawn kind, in the kind table's order; a kind the level does not
    // give has none.
    std::vector<std::pair<ElementKind, int>> allowances;
    int allowanceTotal() const;
};
// Reads the big pivots (root objects placed from Prefabs/BigPivot) and the Level's allowances
// ("rails", "props", "ropes" and its otherAllowances) of a level scene document (levelScene);
// nothing of what it lacks, which the solution's run reports anyway.
LevelLayout readLayout(const nlohmann::json& scene);

// The file of a level's second shipped solution: "Level7-b.json" beside "Level7.json".
std::filesystem::path secondSolutionPath(const std::filesystem::path& assets, int level);
// The file of a level's catalogue of naive designs (tools/make_naive.py writes them).
std::filesystem::path naivePath(const std::filesystem::path& assets, int level);

// A design of the naive catalogue: its name ("straight deck", …) and its strokes.
struct NamedDesign {
    std::string name;
    Solution solution;
    // From the catalogue's "drawnBack": a design with its strokes drawn from their other ends,
    // reported when it crosses but not yet a failed check.
    bool drawnBack = false;
};
// Reads a catalogue: {"designs": [{"name": …, "strokes": [...]}, …], "drawnBack": [...]} (the
// second optional); errors name the file and the place.
engine::Result<std::vector<NamedDesign>> loadCatalogue(const std::filesystem::path& file);

// The vehicles a level is checked with: 1 .. the highest N with Prefabs/Vehicles/VehicleN.json.
int vehicleCount(const std::filesystem::path& assets);

struct LevelReport {
    int level = 0;
    int vehicle = 0;
    std::string error;  // a broken scene or solution file, with the file and the place
    // The level could not be checked as asked (no such level, a vehicle that cannot be built):
    // validate exits 2 rather than 1.
    bool badInput = false;
    bool ran = false;  // the solution's run was played
    CheckedRun solution;
    int strokes = 0;  // element strokes in the solution file: the par
    // Completed, every stroke placed, no joint broken, and never called failed on the way.
    bool solutionHeld = false;
    // The second solution (LevelN-b.json): required from kEveryElementFrom on; it must hold as
    // the first does and cost no less than the par.
    bool secondChecked = false;
    bool secondMissing = false;
    CheckedRun second;
    int secondStrokes = 0;
    int secondVehicle = 0;
    bool secondHeld = false;
    // From kEveryElementFrom on the allowance leaves room: at least one element over the par.
    int allowance = 0;
    bool roomChecked = false;
    bool roomHeld = true;
    bool emptyHeld = false;    // the empty bridge did not complete
    std::string emptyFailure;  // why the game said it failed
    // Strokes (0-based) whose absence still let the run complete; checked from
    // kEveryElementFrom on. The rest is drawn in an order a player could draw it (a stroke
    // turned round where only its far end is reachable); strokes whose absence leaves some
    // other stroke with no reachable end are "not drawable", and runs that placed fewer
    // elements than they drew are "short" (a failed check, never a pass).
    std::vector<int> notNeeded;
    std::vector<int> notDrawable;
    std::vector<int> leftShort;
    bool eachChecked = false;
    // The other drawing orders (drawingOrders) that did not give the solution's run, by name
    // ("reversed", "shuffle 2"); checked when the solution draws elements only.
    std::vector<std::string> ordersFailed;
    bool ordersChecked = false;
    // The naive catalogue, played from kEveryElementFrom on with the level's vehicle: the
    // designs that crossed, and those the game would not let be drawn whole.
    bool naiveChecked = false;
    int naiveDesigns = 0;
    std::vector<std::string> naiveCrossed;
    std::vector<std::string> naiveShort;
    std::vector<std::string> naiveBackCrossed;  // drawn back: reported, not failed
    // On a level for a heavy vehicle (kHeavyFrom on), the catalogue's designs the car crosses:
    // at least one must, so that the weight is what the level asks for.
    bool carChecked = false;
    int carCrossed = 0;
    // Every vehicle completes the level with one of its solutions, or the solution file names
    // it too heavy ("tooHeavy").
    std::vector<int> tooHeavy;
    std::vector<int> vehiclesFailed;
    bool held() const {
        return error.empty() && solutionHeld && emptyHeld && notNeeded.empty() &&
               leftShort.empty() && ordersFailed.empty() && !secondMissing &&
               (!secondChecked || secondHeld) && roomHeld && naiveCrossed.empty() &&
               naiveShort.empty() && (!carChecked || carCrossed > 0) && vehiclesFailed.empty();
    }
};

// From this vehicle number on a vehicle is heavy: a level made for it must ask for its weight.
inline constexpr int kHeavyFrom = 3;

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
// The same point, as the editor's grid gives it (within 1e-4 in x and y).
bool samePlace(engine::Vec2 a, engine::Vec2 b);
// The strokes of a solution that draw an element (not removals, undos or redos).
int elementCount(const Solution& solution);

// The strokes in an order a player could draw them from pivots, keeping their order where it
// can: each next is the first not yet drawn with an end on a pivot or on a drawn end, turned
// round when only its far end is. Nothing when some stroke can never be reached.
std::optional<std::vector<Stroke>> playerOrder(const std::vector<Stroke>& strokes,
                                               const std::vector<engine::Vec2>& pivots);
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
// The summary of checked levels, each by number with whether it held.
std::string summaryLine(const std::vector<std::pair<int, bool>>& held);

// Warning lines, one per address of the settings whose host is a reserved example or test name
// (example.com, *.example, *.test, *.invalid, *.localhost: RFC 2606 and 6761), which no player
// can reach: placeholders a release must replace. Empty when every address is real.
std::vector<std::string> placeholderWarnings(const engine::ServiceSettings& settings);

}  // namespace play
