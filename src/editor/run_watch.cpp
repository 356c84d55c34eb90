/*
 * Decides frame by frame whether a run has failed and passes the result to the feedback display.
 * Outside a run, watch keeps starting over through restart; during one it asks failed, which adds
 * up game time, lets a finish override everything and otherwise keeps the first failure judge
 * returns. judge compares the vehicle with the pivots, its starting attitude and its best
 * progress, carrying these measurements between frames.
 */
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
    verdict_.reset();
    // Clearing seen_ is enough for the vehicle's measurements: judge sets them afresh when it next
    // finds a vehicle.
    seen_ = false;
    feedback.clearVerdict();
}

void RunWatch::watch(const engine::World& world, const Level* level,
                     const engine::ObjectRef& bottom,
                     const std::vector<engine::ObjectRef>& bigPivots, bool running, float dt,
                     EditorFeedback& feedback) {
    if (!running) {
        restart(feedback);
    } else if (failed(world, level, bottom, bigPivots, dt)) {
        feedback.showVerdict(*verdict_);
    } else {
        feedback.clearVerdict();  // a finish reached after all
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
    // completed_ holds until restart, so a finish that stops pending later does not bring a
    // failure back.
    if (completed_) {
        verdict_.reset();
        return false;
    }
    const std::optional<RunFailure> now = judge(world, level, bottom, bigPivots, dt);
    // judge goes on running after a verdict, but its later answers are dropped: a fall that ends
    // upside down stays Fell, placed at rim_.
    if (!verdict_ && now) {
        verdict_ = RunVerdict{*now, *now == RunFailure::Fell ? rim_ : last_};
    }
    return verdict_.has_value();
}

std::optional<RunFailure> RunWatch::judge(const engine::World& world, const Level* level,
                                          const engine::ObjectRef& bottom,
                                          const std::vector<engine::ObjectRef>& bigPivots,
                                          float dt) {
    const Vehicle* v = level ? level->vehicle() : nullptr;
    if (!v) {
        return time_ > kRunTimeLimit ? std::optional(RunFailure::Time) : std::nullopt;
    }
    const GameObject& root = v->gameObject();
    const GameObject* torso = root.findChild("Torso");
    const GameObject& body = torso ? *torso : root;
    const engine::Vec3 p = body.position();
    const engine::Vec2 at{p.x, p.y};
    // Below every anchor the vehicle has left the bridge, long before it meets the pit's floor
    // above the bottom marker.
    float lowestPivot = std::numeric_limits<float>::infinity();
    for (const engine::ObjectRef& ref : bigPivots) {
        if (const GameObject* o = ref.get()) {
            lowestPivot = std::min(lowestPivot, o->position().y);
        }
    }
    // Averaged over about kSpeedTime: a slow replay's frames move the vehicle only one in
    // four, and a frame that does not is no sign of a stop.
    if (seen_ && dt > 0) {
        // last_ must still hold the previous frame's place here. At dt 1/60 the factor is about
        // 0.065, so one frame without movement lowers speed_ by some 6%.
        const float now = std::hypot(at.x - last_.x, at.y - last_.y) / dt;
        speed_ += (now - speed_) * (1 - std::exp(-dt / kSpeedTime));
    }
    if (!seen_) {
        seen_ = true;
        startUp_ = body.up();
        const GameObject* finish = world.find("Finish");
        // With the finish at x 2 and the vehicle at 10, best_ starts at -10; reaching 9 gives -9,
        // which counts as progress.
        towards_ = finish && finish->position().x < p.x ? -1.0f : 1.0f;
        best_ = at.x * towards_;
        sinceBest_ = 0;
        upsideDown_ = 0;
        speed_ = 0;
        rim_ = at;
    }
    last_ = at;
    if (!std::isfinite(lowestPivot) || p.y >= lowestPivot) {
        rim_ = at;
    }

    // With the lowest pivot at y 2, a fall is declared below -1, while rim_ still holds the last
    // place at 2 or higher.
    const bool fell = (bottom && p.y < bottom->position().y) ||
                      (std::isfinite(lowestPivot) && p.y < lowestPivot - kFallDepth);
    if (fell) {
        return RunFailure::Fell;
    }
    const engine::Vec3 up = body.up();
    const float turned = up.x * startUp_.x + up.y * startUp_.y + up.z * startUp_.z;
    upsideDown_ = turned < kFlipUp ? upsideDown_ + dt : 0;
    if (upsideDown_ >= kFlipSeconds) {
        return RunFailure::Flipped;
    }
    // Slow gains add up: from a best_ of 5, creeping to 5.2 leaves the timer running, and 5.4
    // resets it.
    if (at.x * towards_ > best_ + kStuckProgress) {
        best_ = at.x * towards_;
        sinceBest_ = 0;
    } else {
        sinceBest_ += dt;
    }
    if (sinceBest_ >= kStuckSeconds && speed_ < kStuckSpeed) {
        return RunFailure::Stuck;
    }
    return time_ > kRunTimeLimit ? std::optional(RunFailure::Time) : std::nullopt;
}
