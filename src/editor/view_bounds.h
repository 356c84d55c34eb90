#pragma once
// The arithmetic of the editor's view: what the level camera shows stays inside the rectangle
// of the four bound markers.

namespace engine {
class Camera;
class GameObject;
class ObjectRef;
class ToolkitCamera;
}  // namespace engine

// lo when v < lo, else hi when v > hi, else v: the low bound wins when the bounds cross.
float clampLowFirst(float v, float lo, float hi);

// Keeps what camera (on cameraObject, zoomed by toolkit) shows inside the markers (x of left
// and right, y of bottom and top): zooms in when the view is larger than they are (whatever
// the zoom limits say), then moves the camera back inside. On a screen narrower than 4:3 only
// the band the level shows in counts (bars cover the rest).
void keepViewInBounds(engine::GameObject& cameraObject, const engine::Camera& camera,
                      engine::ToolkitCamera* toolkit, const engine::ObjectRef& left,
                      const engine::ObjectRef& right, const engine::ObjectRef& bottom,
                      const engine::ObjectRef& top);
