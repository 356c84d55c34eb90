#include "level/smooth_follow.h"

#include <algorithm>

#include "platform/camera/toolkit_camera.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/toolkit/sprites.h"

float smoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float d = current - target;
    const float m = (speed + omega * d) * dt;
    speed = (speed - omega * m) * k;
    float r = target + (d + m) * k;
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

engine::Vec2 SmoothFollow::viewHalfExtents() const {
    engine::Vec2 screen = engine::ToolkitCamera::kDefaultScreen;
    if (auto* input = engine().system<engine::InputSystem>()) {
        screen = input->input().screenSize();  // an unusable size falls back below
    }
    if (auto* camera = gameObject().getComponent<engine::ToolkitCamera>()) {
        return camera->viewHalfExtents(screen);
    }
    return {};
}

void SmoothFollow::onUpdate() {
    if (!start) {
        return;
    }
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
    if ((to - from).length() >= kFollowDistance) {
        return;
    }
    const float dt = float(engine().deltaTime());
    float x = smoothDamp(from.x, to.x, velocity.x, smoothTime, dt);
    float y = smoothDamp(from.y, to.y, velocity.y, smoothTime, dt);

    if (!gameObject().getComponent<engine::ToolkitCamera>()) {
        report_.error(*this, "SmoothFollow",
                      "no ToolkitCamera on this object; the view is taken as a point");
    }
    const engine::Vec2 half = viewHalfExtents();
    // Lower bound first: in a level narrower than the view the upper bound wins.
    auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    if (left && right) {
        x = clamp(x, left->position().x + half.x, right->position().x - half.x);
    } else {
        report_.error(*this, "SmoothFollow",
                      "left or right bound marker missing; x is not held in");
    }
    if (bottom && top) {
        y = clamp(y, bottom->position().y + half.y, top->position().y - half.y);
    } else {
        report_.error(*this, "SmoothFollow",
                      "bottom or top bound marker missing; y is not held in");
    }
    self->setPosition({x, y, from.z});
}
