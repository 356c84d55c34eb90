#include "editor/run_watch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/editor_feedback.h"
#include "level/finish.h"
#include "level/level.h"
#include "level/vehicle.h"
#include "platform/core/world.h"

using engine::GameObject;

void RunWatch::restart(EditorFeedback& feedback) {
    time_ = 0;
    completed_ = false;
    if (feedback.shown() == EditorFeedback::Hint::TryAgain) {
        feedback.hide(EditorFeedback::Hint::TryAgain);
    }
}

void RunWatch::watch(const engine::World& world, const Level* level,
                     const engine::ObjectRef& bottom,
                     const std::vector<engine::ObjectRef>& bigPivots, bool running, float dt,
                     EditorFeedback& feedback) {
    if (!running) {
        restart(feedback);
    } else if (failed(world, level, bottom, bigPivots, dt)) {
        feedback.show(EditorFeedback::Hint::TryAgain, 0);
    }
}

bool RunWatch::failed(const engine::World& world, const Level* level,
                      const engine::ObjectRef& bottom,
                      const std::vector<engine::ObjectRef>& bigPivots, float dt) {
    time_ += dt;
    // A wheel on the finish line counts as done while the finish counts down.
    if (const GameObject* o = world.find("Finish")) {
        if (const Finish* f = o->getComponent<Finish>(); f && f->pending()) {
            completed_ = true;
        }
    }
    if (completed_) {
        return false;
    }
    bool fell = false;
    if (const Vehicle* v = level ? level->vehicle() : nullptr; v && bottom) {
        const GameObject& root = v->gameObject();
        const GameObject* torso = root.findChild("Torso");
        const float y = (torso ? torso : &root)->position().y;
        // Well below every anchor the vehicle has left the bridge, long before it meets the
        // pit's floor above the bottom marker.
        float lowestPivot = std::numeric_limits<float>::infinity();
        for (const engine::ObjectRef& ref : bigPivots) {
            if (const GameObject* o = ref.get()) {
                lowestPivot = std::min(lowestPivot, o->position().y);
            }
        }
        fell = y < bottom->position().y ||
               (std::isfinite(lowestPivot) && y < lowestPivot - kFallDepth);
    }
    return fell || time_ > kRunTimeLimit;
}
