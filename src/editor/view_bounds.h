#pragma once
// The arithmetic of the editor's view: what the level camera shows stays inside the rectangle
// of the four bound markers.

#include <optional>

#include "platform/core/math.h"

namespace engine {
class Camera;
class GameObject;
class ObjectRef;
class ToolkitCamera;
class World;
}  // namespace engine

// lo when v < lo, else hi when v > hi, else v: the low bound wins when the bounds cross.
float clampLowFirst(float v, float lo, float hi);

// The road of a level, from the spawn to the flag (world units): what a view may never lose.
struct Road {
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
// The road of world's scene: from its first "Respawn" to its first Finish; nothing without
// either.
std::optional<Road> findRoad(const engine::World& world);
// How much of the road (world units along each axis, or all of it when shorter) stays in view.
inline constexpr float kRoadInSight = 1.5f;

// The camera position nearest to at whose view (half extents half) still shows kRoadInSight
// of the road on each axis: however far a player pans a close view, the level stays in it.
engine::Vec2 keepRoadInSight(engine::Vec2 at, engine::Vec2 half, const Road& road);

// Keeps what camera (on cameraObject, zoomed by toolkit) shows inside the markers (x of left
// and right, y of bottom and top): zooms in when the view is larger than they are (whatever
// the zoom limits say), then moves the camera back inside. With a road, the camera first
// moves as little as it must to keep the road in sight (the markers still win). On a screen
// narrower than 4:3 only the band the level shows in counts (bars cover the rest).
void keepViewInBounds(engine::GameObject& cameraObject, const engine::Camera& camera,
                      engine::ToolkitCamera* toolkit, const engine::ObjectRef& left,
                      const engine::ObjectRef& right, const engine::ObjectRef& bottom,
                      const engine::ObjectRef& top, const Road* road = nullptr);
