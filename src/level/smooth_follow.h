#pragma once
// The level camera during a run: follows the vehicle's body with a critically
// damped lag and never shows anything beyond the level's four bound markers.
// CameraZoom is an empty marker component.

#include "constructions/report_once.h"
#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

// One axis of a critically damped follow: moves current towards target over about
// smoothTime seconds (at least 0.0001) in a step of dt seconds, with no speed limit. speed
// (units per second) carries over from call to call; it is zeroed when the step would
// overshoot the target, which is then returned.
float smoothDamp(float current, float target, float& speed, float smoothTime, float dt);

class SmoothFollow : public engine::Component {
  public:
    engine::ObjectRef left;           // only its x is used
    engine::ObjectRef top;            // only its y is used
    engine::ObjectRef right;          // only its x is used
    engine::ObjectRef bottom;         // only its y is used
    bool start = false;               // follow while true; the level raises it for a run
    engine::ObjectRef target;         // kept for scene data; not used
    float smoothTime = 0.3f;          // seconds
    engine::ObjectRef thisTransform;  // the camera's own object, set at start
    engine::Vec2 velocity;            // smoothing speed on x and y, never reset
    engine::ObjectRef vehicle;        // what is followed: the vehicle's "Torso"

    // Farther than this (world units, depth included) the camera waits where it is.
    static constexpr float kFollowDistance = 10;

    static void describe(engine::TypeBuilder<SmoothFollow>& t);

  protected:
    void onStart() override;
    void onUpdate() override;

  private:
    engine::Vec2 viewHalfExtents() const;
    ReportOnce report_;
};

class CameraZoom : public engine::Component {};
