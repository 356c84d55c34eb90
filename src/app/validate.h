#pragma once
// `quillmarsh validate`: the check of the shipped campaign. Every level found as
// Scenes/LevelN.json is played with its Solutions/LevelN.json, with an empty bridge, and from
// kEveryElementFrom on once with each single element of its solution left out. A level holds
// when its solution completes it with every stroke placed and no other run does.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/play.h"
#include "platform/app/service_settings.h"
#include "platform/core/result.h"
#include "platform/engine/engine.h"

namespace play {

// From this level on a solution must need every one of its elements.
inline constexpr int kEveryElementFrom = 5;

// One run of a level as validate plays it.
struct CheckedRun {
    bool completed = false;
    double seconds = 0;
    int elements = 0;
    int jointsBroken = 0;
    double peakLoad = 0;  // the highest share of a joint's break force a hinge carried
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
    int strokes = 0;            // element strokes in the solution file
    bool solutionHeld = false;  // completed, every stroke placed
    bool emptyHeld = false;     // the empty bridge did not complete
    // Strokes (0-based) whose absence still let the run complete; checked from
    // kEveryElementFrom on.
    std::vector<int> notNeeded;
    bool eachChecked = false;
    bool held() const { return error.empty() && solutionHeld && emptyHeld && notNeeded.empty(); }
};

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
