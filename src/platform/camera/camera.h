#pragma once
// An orthographic camera: turns screen pixels (bottom-left origin, y up) into
// world points and rays. The visible height fits the 1280×720 design height,
// so a wider screen shows more of the level, not a stretched one. With a
// ToolkitCamera on the same object its pixel scale and zoom factor decide how
// much is visible (a larger zoom factor shows less); without one,
// orthographicSize is the half height in world units.

#include "platform/camera/toolkit_camera.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

namespace engine {

class World;

// The visible area around the camera position, in world units.
struct CameraExtents {
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// A ray in world units; direction is a unit vector.
struct Ray {
    Vec3 origin;
    Vec3 direction;
};

class Camera : public Component {
  public:
    // The design height in pixels that the visible height always maps onto.
    static constexpr float kDesignHeight = ToolkitCamera::kDesignHeight;
    // The screen size used when no input system reports one (pixels).
    static constexpr Vec2 kDefaultScreen = ToolkitCamera::kDefaultScreen;

    // Half the visible height in world units, used only without a ToolkitCamera; the default
    // matches a pixel scale of 100 at zoom factor 1.
    float orthographicSize = 3.6f;
    // The least visible width in world units, used only without a ToolkitCamera (0: none).
    // A screen narrower than that shape shows more height instead, so what is laid out for
    // that width (the on-screen controls) stays whole on a 4:3 or portrait screen.
    float fitWidth = 0;
    // Cameras are drawn in increasing depth: the level camera (0) first, the UI camera over it.
    float depth = 0;
    // Whether the camera fills the screen with background before it draws (the UI camera
    // does not, so the level shows through).
    bool clearBackground = true;
    Color background{0.56f, 0.78f, 0.93f, 1};

    // The screen size in pixels: the input system's when it reports a usable one, else the
    // renderer's, else 1280×720.
    Vec2 screenSize() const;
    // The visible area relative to the camera position (world units), centred on it.
    CameraExtents visibleExtents() const { return visibleExtents(screenSize()); }
    // The same on a screen of the given size in pixels (the renderer's drawable).
    CameraExtents visibleExtents(Vec2 screen) const;
    // The world point under a screen point (pixels); its z is the camera's own z.
    Vec3 screenToWorldPoint(Vec2 pixels) const;
    // The screen point (pixels) at which the world point shows; the inverse of
    // screenToWorldPoint, ignoring z.
    Vec2 worldToScreenPoint(Vec3 world) const;
    // The ray from the camera plane through a screen point (pixels), looking along +z.
    Ray screenPointToRay(Vec2 pixels) const;

    // The fields a scene sets.
    static void describe(TypeBuilder<Camera>& t);
};

// The camera of the scene's first active object tagged "MainCamera", or nullptr.
Camera* mainCamera(const World& world);

// Registers Camera for scene files.
void registerCamera(Registry& registry);

}  // namespace engine
