/*
 * Works out how much of the world a screen shows and finds the camera whose settings decide it.
 * Sizes and settings are checked where they are read, so a zero, negative or non-finite one
 * becomes a default before it can reach a division.
 */
#include "platform/camera/toolkit_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace engine {

void ToolkitCamera::describe(TypeBuilder<ToolkitCamera>& t) {
    t.field("pixelsPerMeter", &ToolkitCamera::pixelsPerMeter);
    t.field("zoomFactor", &ToolkitCamera::zoomFactor);
}

Vec2 ToolkitCamera::viewHalfExtents(Vec2 screenPixels) const {
    const bool usable = screenPixels.x > 0 && screenPixels.y > 0 && std::isfinite(screenPixels.x) &&
                        std::isfinite(screenPixels.y);
    const Vec2 screen = usable ? screenPixels : kDefaultScreen;
    const float zoom = zoomFactor > 0 && std::isfinite(zoomFactor) ? zoomFactor : 1.0f;
    const float aspect = screen.x / screen.y;
    const float units = pixelScale(this) * zoom;
    // The larger height wins: at 1024×768 the aspect is 4/3, so 1280 / (4/3) = 960 beats 720, and
    // at 100 pixels per unit yMax is 4.8 and xMax 6.4.
    const float yMax = std::max(kDesignHeight, kDesignWidth / aspect) / 2 / units;
    return {yMax * aspect, yMax};
}

ToolkitCamera* findToolkitCamera(const World& world) {
    // Roots in creation order, without the copy roots() makes: the renderer asks every frame.
    for (ObjectId id : world.objectIds()) {
        GameObject* root = world.get(id);
        // Stale ids and children are passed over; a child is reached through its root.
        if (!root || root->parent()) {
            continue;
        }
        if (auto* cam = root->getComponentInChildren<ToolkitCamera>()) {
            return cam;
        }
    }
    return nullptr;
}

float pixelScale(const ToolkitCamera* cam) {
    return cam && cam->pixelsPerMeter > 0 && std::isfinite(cam->pixelsPerMeter)
               ? cam->pixelsPerMeter
               : 100.0f;
}

float pixelScale(const World& world) {
    return pixelScale(findToolkitCamera(world));
}

}  // namespace engine
