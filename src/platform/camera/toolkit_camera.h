#pragma once
// The toolkit camera's settings, beside the camera that reads them.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

namespace engine {

class World;

// The toolkit camera: how many sprite pixels make one world unit (the pixel scale P).
// The view fits the 1280×720 design height, so a wider screen shows more of the level; a
// screen narrower than 16:9 (4:3, portrait) keeps the design width and shows more height.
class ToolkitCamera : public Component {
  public:
    static constexpr float kDesignHeight = 720;  // pixels the visible height maps onto
    static constexpr float kDesignWidth = 1280;  // pixels the visible width is never below
    static constexpr Vec2 kDefaultScreen{1280, 720};

    float pixelsPerMeter = 100.0f;
    float zoomFactor = 1.0f;  // above 1 shows less of the level

    // Half the visible width and height (xMax, yMax) in world units, around the camera's
    // position (at least the design size's), on a screen of the given size in pixels; an unusable
    // size counts as 1280×720, an unusable pixel scale as 100 and an unusable zoom factor as 1.
    Vec2 viewHalfExtents(Vec2 screenPixels = kDefaultScreen) const;
    static void describe(TypeBuilder<ToolkitCamera>& t);
};

// The scene's first active toolkit camera, or nullptr.
ToolkitCamera* findToolkitCamera(const World& world);
// The pixel scale of camera when it has a usable one, else 100.
float pixelScale(const ToolkitCamera* camera);
// The pixel scale of the scene's first active toolkit camera, or 100 when it has none.
float pixelScale(const World& world);

}  // namespace engine
