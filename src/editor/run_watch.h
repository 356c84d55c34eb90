#pragma once
// Whether a run has failed: the vehicle fell below the bottom marker or well below the lowest
// big pivot, or the finish has not been reached in time. A reached finish (or one counting
// down) ends the watch for that run.

#include <vector>

#include "platform/core/handles.h"

class EditorFeedback;
class Level;
namespace engine {
class World;
}

class RunWatch {
  public:
    // A run counts as failed when the vehicle falls below the bottom marker or this far below
    // the lowest big pivot (world units), or when the finish has not been reached after
    // kRunTimeLimit seconds of game time.
    static constexpr float kFallDepth = 3;
    static constexpr float kRunTimeLimit = 20;

    // A new run (or build mode): the clock starts over and "Try again" goes.
    void restart(EditorFeedback& feedback);
    // One frame, in build mode (running false) or of a run that has gone on dt seconds of game
    // time more: "Try again" shows while the run has failed.
    void watch(const engine::World& world, const Level* level, const engine::ObjectRef& bottom,
               const std::vector<engine::ObjectRef>& bigPivots, bool running, float dt,
               EditorFeedback& feedback);
    // The finish was reached.
    void completed() { completed_ = true; }
    // One frame of a run that has gone on dt seconds of game time more; true when it has
    // failed.
    bool failed(const engine::World& world, const Level* level, const engine::ObjectRef& bottom,
                const std::vector<engine::ObjectRef>& bigPivots, float dt);

  private:
    float time_ = 0;
    bool completed_ = false;
};
