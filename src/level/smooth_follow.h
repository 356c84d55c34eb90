#pragma once
// The level camera during a run: follows the vehicle's body with a critically
// damped lag and never shows anything beyond the level's four bound markers. The
// level tells it when a run starts and ends (the mode itself is the game state's
// levelStart): a run's camera sets out from wherever the player left the view, and
// ending the run puts the view back there. CameraZoom frames the level when it opens.

#include <optional>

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

    // The level's start button, as a run starts: raises start, remembers the view (place and
    // zoom) and lets the camera set out from afar to find the vehicle.
    void runStarts();
    // As the run ends: lowers start and puts back the view runStarts remembered, if any.
    void runEnds();

    // Puts the view on the followed vehicle at once (held inside the bounds), with no speed
    // left over: a replay starts framed on the vehicle rather than drifting there from where
    // the last run ended.
    void frameVehicle();

    // A camera x and y held inside the bound markers for a view of the given half extents;
    // the lower bound wins first, as the follow does. Missing markers leave the axis free.
    engine::Vec2 clampToBounds(engine::Vec2 position, engine::Vec2 half) const;

    // Shakes the view for seconds by up to amplitude world units (a break). The offset is put
    // on after the follow and taken off before the next, so the follow never sees it.
    void shake(float seconds, float amplitude);

  protected:
    void onStart() override;
    void onUpdate() override;

  private:
    engine::Vec2 viewHalfExtents() const;

    // A run's camera catches up with the vehicle from wherever the view was; only once it
    // has come within kFollowDistance does a vehicle that gets that far away stop the follow.
    bool catchingUp_ = false;
    struct View {
        engine::Vec3 position;
        float zoom = 1;
    };
    std::optional<View> viewBeforeRun_;  // from runStarts until runEnds
    void applyShake();
    void followStep();
    engine::Vec2 shakeApplied_;
    float shakeLeft_ = 0, shakeLength_ = 0, shakeAmplitude_ = 0;
    ReportOnce report_;
};

// Frames the level as it opens: the spawn point, the big pivots (and so the gaps between
// them) and the finish, zoomed out as far as needed (down to leastZoom, and never so far
// that the view outgrows the bound markers of the SmoothFollow beside it) and kept within them.
// On a screen narrower than 4:3 only the 4:3 band between the letterbox bars counts.
class CameraZoom : public engine::Component {
  public:
    static constexpr float kLeastZoom = 0.5f;
    static constexpr float kMargin = 1.5f;  // world units around what is framed

    // The widest zoom the opening view may take; the level files set it to the editor's
    // least zoom, so the opening view is one the player can pinch to.
    float leastZoom = kLeastZoom;

    static void describe(engine::TypeBuilder<CameraZoom>& t);

    // Puts the opening view back (the "Frame button"); false when there is nothing to frame.
    bool frame();

  protected:
    void onStart() override;
};
