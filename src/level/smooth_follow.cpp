/*
 * Moves the level camera after the vehicle while a run lasts, shakes it on request, and fits the
 * level's key points into the opening view. On update the last shake offset comes off first; then,
 * if start is set, followStep damps the position towards the vehicle with smoothDamp, holds it
 * with clampToBounds, and applyShake puts a fresh offset on top. runStarts saves place and zoom
 * for runEnds to restore, so the two work as a pair. CameraZoom computes its view in one go and
 * borrows the bound markers of a SmoothFollow on the same object.
 */
#include "level/smooth_follow.h"

#include <algorithm>
#include <cmath>

#include "level/finish.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/toolkit/sprites.h"

// Steps a critically damped spring, with k standing in for exp(-x) so that a long frame stays
// stable. From 0 towards 10 at speed 0, with smoothTime 0.3 and dt 0.02, x is about 0.133 and k
// about 0.875; the result is about 0.08 and speed rises to about 7.8.
float smoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float d = current - target;
    const float m = (speed + omega * d) * dt;
    speed = (speed - omega * m) * k;
    float r = target + (d + m) * k;
    // The two tests agree when the step has passed the target from either side, or when it lands
    // on a target at or below current. Zeroing speed there keeps the next call from swinging past.
    if ((target - current > 0.0f) == (r > target)) {
        r = target;
        speed = 0;
    }
    return r;
}

void SmoothFollow::describe(engine::TypeBuilder<SmoothFollow>& t) {
    t.field("left", &SmoothFollow::left);
    t.field("top", &SmoothFollow::top);
    t.field("right", &SmoothFollow::right);
    t.field("bottom", &SmoothFollow::bottom);
    t.field("start", &SmoothFollow::start);
    t.field("target", &SmoothFollow::target);
    t.field("velocity", &SmoothFollow::velocity);
    t.field("vehicle", &SmoothFollow::vehicle);
}

void SmoothFollow::onStart() {
    thisTransform = objectRef();
}

void SmoothFollow::runStarts() {
    start = true;
    const auto* camera = gameObject().getComponent<engine::ToolkitCamera>();
    // Saved before the follow moves anything, since this is the view runEnds goes back to. Another
    // call replaces it with the view of that moment.
    viewBeforeRun_ = View{gameObject().position(), camera ? camera->zoomFactor : 1};
    catchingUp_ = true;
}

void SmoothFollow::runEnds() {
    start = false;
    if (!viewBeforeRun_) {
        return;
    }
    // The view as the player left it, without the offset of a shake still on.
    gameObject().setPosition(viewBeforeRun_->position);
    // The restored position holds no offset, so a leftover one would be subtracted by the next
    // onUpdate and shift the view.
    shakeApplied_ = {};
    if (auto* camera = gameObject().getComponent<engine::ToolkitCamera>()) {
        camera->zoomFactor = viewBeforeRun_->zoom;
    }
    viewBeforeRun_.reset();
}

// Skips the damping but uses the same bounds as followStep, and keeps the camera's own depth.
// Without a vehicle nothing changes.
void SmoothFollow::frameVehicle() {
    engine::GameObject* followed = vehicle.get();
    if (!followed) {
        return;
    }
    const engine::Vec3 at = followed->position();
    const engine::Vec3 from = gameObject().position();
    const engine::Vec2 held = clampToBounds({at.x, at.y}, viewHalfExtents());
    gameObject().setPosition({held.x, held.y, from.z});
    shakeApplied_ = {};
    velocity = {};
    // The camera is taken to have arrived, so from here a vehicle kFollowDistance or more away
    // makes followStep wait.
    catchingUp_ = false;
}

engine::Vec2 SmoothFollow::clampToBounds(engine::Vec2 p, engine::Vec2 half) const {
    // Lower bound first: in a level narrower than the view the upper bound wins.
    auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    // An axis is held only when both its markers exist. With left at 0, right at 20 and a half
    // width of 6, x stays between 6 and 14, which puts the view's edges on the markers at the
    // extremes.
    if (left && right) {
        p.x = clamp(p.x, left->position().x + half.x, right->position().x - half.x);
    }
    if (bottom && top) {
        p.y = clamp(p.y, bottom->position().y + half.y, top->position().y - half.y);
    }
    return p;
}

engine::Vec2 SmoothFollow::viewHalfExtents() const {
    engine::Vec2 screen = engine::ToolkitCamera::kDefaultScreen;
    if (auto* input = engine().system<engine::InputSystem>()) {
        screen = input->input().screenSize();  // an unusable size falls back below
    }
    if (auto* camera = gameObject().getComponent<engine::ToolkitCamera>()) {
        return camera->viewHalfExtents(screen);
    }
    // With no camera the extents are zero, so clampToBounds holds the centre itself between the
    // markers.
    return {};
}

void SmoothFollow::shake(float seconds, float amplitude) {
    // A new shake replaces the one in progress rather than adding to it. Requiring positive
    // seconds also keeps shakeLength_ from being zero when applyShake divides by it.
    if (seconds > 0 && amplitude > 0) {
        shakeLeft_ = shakeLength_ = seconds;
        shakeAmplitude_ = amplitude;
    }
}

void SmoothFollow::applyShake() {
    engine::GameObject& self = gameObject();
    const float dt = float(engine().deltaTime());
    // Time is counted down first, so the frame that reaches zero gets a zero offset and leaves the
    // view at rest.
    shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
    engine::Vec2 offset;
    if (shakeLeft_ > 0 && start) {
        // Two fast waves, fading out: the same every time.
        const float fade = shakeLeft_ / shakeLength_;
        // For a shake of 0.4 seconds, 0.1 seconds in, shakeLeft_ is 0.3, fade 0.75 and t 0.1; an
        // amplitude of 0.2 then moves either axis by at most 0.15.
        const float t = shakeLength_ - shakeLeft_;
        offset = {shakeAmplitude_ * fade * std::sin(t * 71.0f),
                  shakeAmplitude_ * fade * std::sin(t * 53.0f + 1.3f)};
    }
    // Added after the bounds were applied, so a shake may carry the view past a marker by up to
    // its amplitude.
    const engine::Vec3 p = self.position();
    self.setPosition({p.x + offset.x, p.y + offset.y, p.z});
    shakeApplied_ = offset;
}

void SmoothFollow::onUpdate() {
    // Must come before followStep, which would otherwise damp from the shaken position, and before
    // the start test, so that an offset is also removed once the run is over.
    if (shakeApplied_.x != 0 || shakeApplied_.y != 0) {
        const engine::Vec3 p = gameObject().position();
        gameObject().setPosition({p.x - shakeApplied_.x, p.y - shakeApplied_.y, p.z});
        shakeApplied_ = {};
    }
    if (!start) {
        // Drops what remains of a shake, so that it cannot resume when the next run starts.
        shakeLeft_ = 0;
        return;
    }
    followStep();
    applyShake();
}

void SmoothFollow::followStep() {
    engine::GameObject* self = thisTransform.get();
    engine::GameObject* followed = vehicle.get();
    if (!self || !followed) {
        // A vehicle being replaced is briefly absent; only a missing camera object is a fault.
        if (!self) {
            report_.error(*this, "SmoothFollow", "started without its own object");
        }
        return;
    }
    const engine::Vec3 from = self->position();
    const engine::Vec3 to = followed->position();
    // A run's camera sets out from afar; only a camera on another depth plane waits then.
    if ((to - from).length() < kFollowDistance) {
        // Once within reach the wait applies: a vehicle 12 units off on the same depth is chased
        // before this point, but leaves the camera standing after it.
        catchingUp_ = false;
    } else if (!catchingUp_ || std::abs(to.z - from.z) >= kFollowDistance) {
        return;
    }
    const float dt = float(engine().deltaTime());
    // Damping starts from the held position, and the bounds are applied only to the result, so
    // velocity keeps the smoothing's own value while the view rests against a marker.
    float x = smoothDamp(from.x, to.x, velocity.x, smoothTime, dt);
    float y = smoothDamp(from.y, to.y, velocity.y, smoothTime, dt);

    if (!gameObject().getComponent<engine::ToolkitCamera>()) {
        report_.error(*this, "SmoothFollow",
                      "no ToolkitCamera on this object; the view is taken as a point");
    }
    if (!left || !right) {
        report_.error(*this, "SmoothFollow",
                      "left or right bound marker missing; x is not held in");
    }
    if (!bottom || !top) {
        report_.error(*this, "SmoothFollow",
                      "bottom or top bound marker missing; y is not held in");
    }
    const engine::Vec2 held = clampToBounds({x, y}, viewHalfExtents());
    self->setPosition({held.x, held.y, from.z});
}

void CameraZoom::describe(engine::TypeBuilder<CameraZoom>& t) {
    t.field("leastZoom", &CameraZoom::leastZoom);
}

void CameraZoom::onStart() {
    frame();
}

// Boxes the points of interest, picks the zoom that fits the box, then centres on it within the
// bounds. Both false returns come before the camera is touched.
bool CameraZoom::frame() {
    auto* camera = gameObject().getComponent<engine::ToolkitCamera>();
    if (!camera) {
        return false;
    }
    // The first point seeds the box; starting from the zeros would stretch it to the world origin.
    bool any = false;
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    auto add = [&](engine::Vec3 p) {
        x0 = any ? std::min(x0, p.x) : p.x;
        x1 = any ? std::max(x1, p.x) : p.x;
        y0 = any ? std::min(y0, p.y) : p.y;
        y1 = any ? std::max(y1, p.y) : p.y;
        any = true;
    };
    for (const char* tag : {"Respawn", "BigPivot"}) {
        for (engine::GameObject* o : world().findAllWithTag(tag)) {
            add(o->position());
        }
    }
    for (engine::GameObject* root : world().roots()) {
        for (const Finish* finish : root->getComponentsInChildren<Finish>()) {
            add(finish->gameObject().position());
        }
    }
    if (!any) {
        return false;
    }
    engine::Vec2 screen = engine::ToolkitCamera::kDefaultScreen;
    if (auto* input = engine().system<engine::InputSystem>()) {
        screen = input->input().screenSize();
    }
    // Extents are measured at zoom 1, so the ratios below are themselves the zoom wanted.
    camera->zoomFactor = 1;
    // On a screen narrower than 4:3 the bars cover all but a 4:3 band: only that counts.
    auto band = [](engine::Vec2 half) {
        // Half extents of 3 by 6 count as 3 by 2.25, while 8 by 5 stays as it is.
        return engine::Vec2{half.x, std::min(half.y, half.x * 0.75f)};
    };
    const engine::Vec2 full = band(camera->viewHalfExtents(screen));
    // The margin also keeps both sizes above zero when there is a single point, so the divisions
    // below hold.
    const float needX = (x1 - x0) / 2 + kMargin, needY = (y1 - y0) / 2 + kMargin;
    // Capped at 1 to keep the clamp's limits in order; a zero, negative or non-finite leastZoom
    // falls back to kLeastZoom.
    const float least =
        leastZoom > 0 && std::isfinite(leastZoom) ? std::min(leastZoom, 1.0f) : kLeastZoom;
    // The tighter axis decides: with full 8 by 5 and a need of 10 by 4 the ratios are 0.8 and
    // 1.25, so zoom is 0.8.
    float zoom = std::clamp(std::min(full.x / needX, full.y / needY), least, 1.0f);
    const auto* follow = gameObject().getComponent<SmoothFollow>();
    if (follow && follow->left && follow->right && follow->bottom && follow->top) {
        // Never so far out that the view is larger than the bounds: on a portrait screen the
        // view is tall, and a view taller than the level would be pushed off its middle.
        const float w = follow->right->position().x - follow->left->position().x;
        const float h = follow->top->position().y - follow->bottom->position().y;
        if (w > 0 && h > 0) {
            // Outranks the fit and may go above 1: with full.x 8, bounds 20 wide ask for at least
            // 0.8, and bounds 10 wide for 1.6.
            zoom = std::max(zoom, std::max(2 * full.x / w, 2 * full.y / h));
        }
    }
    camera->zoomFactor = zoom;
    engine::Vec2 centre{(x0 + x1) / 2, (y0 + y1) / 2};
    if (follow) {
        // Extents are read again because the zoom has changed since full was measured.
        centre = follow->clampToBounds(centre, band(camera->viewHalfExtents(screen)));
    }
    gameObject().setPosition({centre.x, centre.y, gameObject().position().z});
    return true;
}
