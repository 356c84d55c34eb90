#pragma once
// `quillmarsh play`: plays a level from a solution file the way a player would,
// clicking the on-screen buttons and drawing with the pointer through a
// ScriptedInput, then starts the run and watches for the level's completion.
//
// A solution file, in world units:
//   {"vehicle": 2, "strokes": [
//     {"kind": "Rail", "from": [-2, 0], "to": [2, 0]},
//     {"kind": "Remove", "at": [0, 0]}]}
// "vehicle" is optional; kinds are "Rail", "Prop", "Rope" (with "from" and "to") and
// "Remove" (with "at"). A shipped solution may also name the vehicles too heavy for its level
// ("tooHeavy": [4]), which validate then does not ask to complete it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/engine/engine.h"

namespace engine {
class ScriptedInput;
}

namespace play {

// One gesture of a solution: an element drawn from `from` to `to`, or a removal tap at `at`.
struct Stroke {
    std::string kind;  // "Rail", "Prop", "Rope", "Remove", "Undo" or "Redo"
    engine::Vec2 from, to;
    engine::Vec2 at;
};

struct Solution {
    std::optional<int> vehicle;
    std::vector<Stroke> strokes;
    std::vector<int> tooHeavy;
    std::string file;  // the label it was read under, for messages about its strokes
};

// Reads a solution from text; label names it in messages, which also give the place (a JSON
// pointer, or line:column for syntax errors).
engine::Result<Solution> parseSolution(std::string_view text, const std::string& label);
// Reads a solution file; messages name the file.
engine::Result<Solution> loadSolution(const std::filesystem::path& file);

// The start of play's message when the asked vehicle's template cannot be loaded or built.
inline constexpr std::string_view kVehicleError = "the vehicle cannot be built: ";

struct PlayOptions {
    std::string level;           // a level number ("3" is "Level3") or a scene name
    std::optional<int> vehicle;  // wins over the solution's
    Solution solution;
    double seconds = 30;  // game time the run may take; with clicks, the time after them
    // UI items to click in order once the run has started (see clickItems); the run then
    // lasts `seconds` whether or not the level is completed.
    std::vector<std::string> clicks;
    // Play the scene already loaded (not yet started) instead of loading `level`.
    bool useLoadedScene = false;
    // Runs of the same bridge in one scene (0: one plain run). Before each start the level
    // waits 0 to 300 frames drawn from seed; after each run but the last, start is pressed
    // again to end it.
    int runs = 0;
    uint64_t seed = 0;
    // Frame times as a busy window passes them, drawn from seed between 1/240 s and 1/15 s;
    // otherwise exactly one fixed step per frame.
    bool jitter = false;
    // End the run at the game's first verdict ("fell", …) instead of playing out its time: for
    // checks that count only clean completions.
    bool stopAtVerdict = false;
};

// The first joint of a run to break: when (seconds after the start), where (world units) and the
// element whose joint it was ("Rail 2": kind and place among that kind's placed elements).
struct FirstBreak {
    double seconds = 0;
    engine::Vec2 at;
    std::string element;
};

// One run: whether it completed, when, what broke, and a hash of where every body ended.
struct RunOutcome {
    bool completed = false;
    double seconds = 0;  // fixed steps from the start to completion (or the limit), in seconds
    int jointsBroken = 0;
    double peakLoad = 0;  // see PlayOutcome::peakLoad
    double maxLoad = 0;   // see PlayOutcome::maxLoad
    std::optional<FirstBreak> firstBreak;
    std::string hash;  // 16 hex digits, see worldHash
    // Why the game called the run failed when it ended: "fell", "flipped", "stuck" or "time";
    // empty on a completion, and when the run was cut short before any verdict.
    std::string failure;
    // The first verdict the game gave during the run, even one a completion later took back.
    std::string verdictSeen;
};

struct PlayOutcome {
    std::string level;  // the scene played
    int vehicle = 0;
    bool completed = false;
    double seconds = 0;  // game time from the start button to completion (or the limit)
    int elements = 0;    // placed elements when the drawing was done
    int jointsBroken = 0;
    // The first run's highest reaction force on a hinge as a share of its break force, read
    // once a step (a share above 1 is a break).
    double peakLoad = 0;
    // The first run's highest share at any physics sub-step, breaking ones included (so above
    // 1 whenever a joint broke).
    double maxLoad = 0;
    std::optional<FirstBreak> firstBreak;  // the first run's; nothing when no joint broke
    std::string hash;                      // the first run's
    std::string failure;                   // the first run's, see RunOutcome
    std::string verdictSeen;               // the first run's, see RunOutcome
    std::vector<RunOutcome> runs;          // one per run when PlayOptions::runs was given
};

// FNV-1a over the bit patterns of every live 2D body's position and angle and every 3D
// body's position and rotation, one record per body, the records in sorted order (so not in
// object order: a bridge drawn in another order hashes alike), as 16 hex digits.
std::string worldHash(engine::World& world);

// The scene name a level argument stands for: "Level" + a number, else the name itself.
std::string sceneNameFor(std::string_view level);

// The steps of a scripted level, shared by `play` and `screenshot`. Each plays the frames its
// gestures take.
//
// Stores the vehicle (when given), loads the level unless useLoadedScene, adds input to the
// engine and runs the first frame, in which the level's components start. The caller removes
// input from the engine when done.
engine::Status startLevel(engine::Engine& engine, engine::ScriptedInput& input,
                          const std::string& level, std::optional<int> vehicle,
                          bool useLoadedScene = false);
// Clicks a named on-screen button of the level (under the "GameMenu" camera).
engine::Status clickButton(engine::Engine& engine, engine::ScriptedInput& input,
                           std::string_view name);
// The longest a click waits for its item, and the game time run after each click, seconds.
inline constexpr double kClickWait = 30;
inline constexpr double kAfterClick = 1.5;
// Clicks the active UI item named name, the way a player would: runs frames (up to kClickWait
// of game time) until it is clickable, that is on screen, the first thing a UI camera's ray
// hits at its place, enabled and not moving; then presses and releases there and runs
// kAfterClick. An error names the item when no UI item has that name or it did not become
// clickable in time.
engine::Status clickItem(engine::Engine& engine, engine::ScriptedInput& input,
                         const std::string& name);
// Where clickItem would press the item named name now (screen pixels, y up), without waiting;
// an error says why it cannot be clicked now. The web page's test driver taps there.
engine::Result<engine::Vec2> clickablePoint(engine::Engine& engine, const std::string& name);
// A UI item a player can tap now: active, not moving, its centre on the screen and the first
// thing its camera's ray meets there (or, switched off like a locked level, nothing else is);
// rect is its collider's rectangle on the screen (pixels, y up), whole or not.
struct TappableItem {
    std::string name;
    engine::Vec2 min, max;
};
// Every item a player can tap now, in scene order.
std::vector<TappableItem> tappableItems(engine::Engine& engine);
// clickItem for each name in order; stops at the first error.
engine::Status clickItems(engine::Engine& engine, engine::ScriptedInput& input,
                          const std::vector<std::string>& names);
// Draws every stroke of the solution, picking each kind's button first. A stroke that would
// start (or a removal tap that would land) on an on-screen control is an error naming the
// stroke and the control: the control would take the press, as it takes a player's finger.
engine::Status drawSolution(engine::Engine& engine, engine::ScriptedInput& input,
                            const Solution& solution);

// Plays the level; an unknown level or a level without the buttons is an error. The engine
// must have no input system of its own: play adds (and removes) its own.
engine::Result<PlayOutcome> play(engine::Engine& engine, const PlayOptions& options);

}  // namespace play
