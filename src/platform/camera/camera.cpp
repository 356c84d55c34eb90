/*
 * Converts between screen pixels and world points by scaling about the camera position; rotation
 * plays no part. Both directions take the screen size from screenSize() and the visible area from
 * visibleExtents(), so they undo each other while screen and camera stay unchanged. Nothing is
 * cached: each call asks the engine's systems and the ToolkitCamera beside it again.
 */
#include "platform/camera/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"

namespace engine {

namespace {
// Zero, negative, NaN and infinite values all fail, so a checked screen height is never a zero
// divisor.
bool usable(float v) {
    return std::isfinite(v) && v > 0;
}
}  // namespace

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("orthographicSize", &Camera::orthographicSize);
    t.field("fitWidth", &Camera::fitWidth);
    t.field("depth", &Camera::depth);
    t.field("clearBackground", &Camera::clearBackground);
    t.field("background", &Camera::background);
}

Vec2 Camera::screenSize() const {
    if (const auto* input = engine().system<InputSystem>()) {
        const Vec2 s = input->input().screenSize();
        // A window that has not reported its size yet (or is minimised) has no aspect ratio.
        if (usable(s.x) && usable(s.y)) {
            return s;
        }
    }
    // Without input (headless runs), the size the frame is drawn at.
    if (const auto* renderer = engine().system<ScreenSystem>()) {
        const Vec2 s = renderer->screenSize();
        if (usable(s.x) && usable(s.y)) {
            return s;
        }
    }
    return kDefaultScreen;
}

CameraExtents Camera::visibleExtents(Vec2 screen) const {
    if (const auto* tk = gameObject().getComponent<ToolkitCamera>()) {
        const Vec2 half = tk->viewHalfExtents(screen);
        return {-half.x, half.x, -half.y, half.y};
    }
    if (!usable(screen.x) || !usable(screen.y)) {
        screen = kDefaultScreen;
    }
    const float aspect = screen.x / screen.y;
    float yMax = orthographicSize;
    if (usable(fitWidth)) {
        // The half height that fitWidth needs at this aspect: 12 on a 960×720 screen gives 6 /
        // 1.333 = 4.5, which beats 3.6 and makes xMax 6.
        yMax = std::max(yMax, fitWidth / 2 / aspect);
    }
    const float xMax = yMax * aspect;
    return {-xMax, xMax, -yMax, yMax};
}

Vec3 Camera::screenToWorldPoint(Vec2 pixels) const {
    const Vec2 screen = screenSize();
    const CameraExtents e = visibleExtents();
    const Vec3 p = gameObject().position();
    // Offsets count from the screen's centre: pixel 960 of 1280 is 0.25, so with 12.8 units
    // visible the point lies 3.2 right of the camera.
    return {p.x + (pixels.x / screen.x - 0.5f) * (e.xMax - e.xMin),
            p.y + (pixels.y / screen.y - 0.5f) * (e.yMax - e.yMin), p.z};
}

Vec2 Camera::worldToScreenPoint(Vec3 world) const {
    const Vec2 screen = screenSize();
    const CameraExtents e = visibleExtents();
    const Vec3 p = gameObject().position();
    return {((world.x - p.x) / (e.xMax - e.xMin) + 0.5f) * screen.x,
            ((world.y - p.y) / (e.yMax - e.yMin) + 0.5f) * screen.y};
}

Ray Camera::screenPointToRay(Vec2 pixels) const {
    return {screenToWorldPoint(pixels), {0, 0, 1}};
}

Camera* mainCamera(const World& world) {
    for (GameObject* o : world.findAllWithTag("MainCamera")) {
        // A tagged object without a Camera is passed over and the search goes on.
        if (auto* cam = o->getComponent<Camera>()) {
            return cam;
        }
    }
    return nullptr;
}

void registerCamera(Registry& registry) {
    registry.add<ToolkitCamera>("ToolkitCamera");
    registry.add<Camera>("Camera");
}

}  // namespace engine
