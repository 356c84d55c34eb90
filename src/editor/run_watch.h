#pragma once
// Whether a run has failed, and why: the vehicle fell into the gap (below the bottom marker or
// well below the lowest big pivot), lies on its roof, has made no progress towards the finish
// for a while, or has not reached the finish in time. Once given, the verdict stays until the
// run stops (a tumbling vehicle would otherwise make it come and go); a reached finish (or one
// counting down) ends the watch for that run and takes a verdict back.

#include <optional>
#include <vector>

#include "platform/core/handles.h"
#include "platform/core/math.h"

class EditorFeedback;
class Level;
namespace engine {
class World;
}

enum class RunFailure { Fell, Flipped, Stuck, Time };

// Each failure's words, by RunFailure: what `play` reports, the key of the player's words in
// the languages table and their English.
struct RunFailureWords {
    const char* name;     // "fell"
    const char* key;      // "failure_fell"
    const char* english;  // "Fell into the gap. Try again"
};
inline constexpr RunFailureWords kRunFailureWords[] = {
    {"fell", "failure_fell", "Fell into the gap. Try again"},
    {"flipped", "failure_flipped", "On its roof. Try again"},
    {"stuck", "failure_stuck", "Stuck. Try again"},
    {"time", "failure_time", "Out of time. Try again"},
};
inline const RunFailureWords& failureWords(RunFailure failure) {
    return kRunFailureWords[static_cast<size_t>(failure)];
}
// "fell", "flipped", "stuck", "time": the words `play` reports.
inline const char* failureName(RunFailure failure) {
    return failureWords(failure).name;
}

struct RunVerdict {
    RunFailure failure = RunFailure::Time;
    // Where it went wrong (world units): where the vehicle left the level of the bridge for a
    // fall, else where the vehicle was when the verdict came.
    engine::Vec2 place;
};

class RunWatch {
  public:
    // A run counts as failed when the vehicle falls below the bottom marker or this far below
    // the lowest big pivot (world units), or when the finish has not been reached after
    // kRunTimeLimit seconds of game time.
    static constexpr float kFallDepth = 3;
    static constexpr float kRunTimeLimit = 20;
    // On its roof: turned more than 120° from how it set out, for this long (seconds).
    static constexpr float kFlipSeconds = 1;
    static constexpr float kFlipUp = -0.5f;  // the cosine of 120°
    // Stuck: not kStuckProgress nearer the finish in kStuckSeconds, and (so a vehicle still
    // falling or rolling back is not called stuck) slower than kStuckSpeed.
    static constexpr float kStuckSeconds = 4;
    static constexpr float kStuckProgress = 0.3f;
    static constexpr float kStuckSpeed = 1.5f;  // world units per second
    static constexpr float kSpeedTime = 0.25f;  // seconds the speed is averaged over

    // A new run (or build mode): the clock starts over and "Try again" goes.
    void restart(EditorFeedback& feedback);
    // One frame, in build mode (running false) or of a run that has gone on dt seconds of game
    // time more: "Try again" shows, saying why, once the run has failed.
    void watch(const engine::World& world, const Level* level, const engine::ObjectRef& bottom,
               const std::vector<engine::ObjectRef>& bigPivots, bool running, float dt,
               EditorFeedback& feedback);
    // The finish was reached.
    void completed() { completed_ = true; }
    // One frame of a run that has gone on dt seconds of game time more; true once it has
    // failed (and until the run restarts, unless the finish is reached).
    bool failed(const engine::World& world, const Level* level, const engine::ObjectRef& bottom,
                const std::vector<engine::ObjectRef>& bigPivots, float dt);
    // The verdict of this run, once it has failed.
    const std::optional<RunVerdict>& verdict() const { return verdict_; }

  private:
    std::optional<RunFailure> judge(const engine::World& world, const Level* level,
                                    const engine::ObjectRef& bottom,
                                    const std::vector<engine::ObjectRef>& bigPivots, float dt);

    float time_ = 0;
    bool completed_ = false;
    std::optional<RunVerdict> verdict_;
    // The vehicle as this run watched it.
    bool seen_ = false;
    engine::Vec3 startUp_;
    engine::Vec2 last_;
    float towards_ = 1;  // +1 when the finish lies to the right of the start
    float best_ = 0;     // the farthest the vehicle has come towards the finish
    float sinceBest_ = 0;
    float upsideDown_ = 0;
    float speed_ = 0;   // world units per second, averaged
    engine::Vec2 rim_;  // the last place the vehicle was at the level of the bridge
};
