#pragma once
// Sprite-toolkit pieces that game code reads and sets. They hold what the
// renderer draws; the drawing itself lives with the renderer.

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

namespace engine {

class World;

// The toolkit camera: how many sprite pixels make one world unit (the pixel scale P).
// The view fits the 1280×720 design height, so a wider screen shows more of the level.
class ToolkitCamera : public Component {
  public:
    static constexpr float kDesignHeight = 720;  // pixels the visible height always maps onto
    static constexpr Vec2 kDefaultScreen{1280, 720};

    float pixelsPerMeter = 100.0f;
    float zoomFactor = 1.0f;  // above 1 shows less of the level

    // Half the visible width and height (xMax, yMax) in world units, around the camera's
    // position, on a screen of the given size in pixels; an unusable size counts as 1280×720,
    // an unusable pixel scale as 100 and an unusable zoom factor as 1.
    Vec2 viewHalfExtents(Vec2 screenPixels = kDefaultScreen) const;
    static void describe(TypeBuilder<ToolkitCamera>& t);
};

// The scene's first active toolkit camera, or nullptr.
ToolkitCamera* findToolkitCamera(const World& world);
// The pixel scale of camera when it has a usable one, else 100.
float pixelScale(const ToolkitCamera* camera);
// The pixel scale of the scene's first active toolkit camera, or 100 when it has none.
float pixelScale(const World& world);

// A sprite repeated over a rectangle of dimensions (sprite pixels), placed by its anchor.
class TiledSprite : public Component {
  public:
    std::string sprite;        // region name in the sprite collection
    Vec2 dimensions{100, 32};  // width and height in sprite pixels
    std::string anchor = "MiddleLeft";
    Color color;
    void setDimensions(Vec2 d) { dimensions = d; }
    static void describe(TypeBuilder<TiledSprite>& t);
};

// A single sprite.
class Sprite : public Component {
  public:
    std::string sprite;
    Color color;
    Vec3 scale{1, 1, 1};
    static void describe(TypeBuilder<Sprite>& t);
};

// A line of text drawn with the toolkit's font (level numbers, counters).
class TextMesh : public Component {
  public:
    std::string text;
    Color color;
    float size = 32;  // sprite pixels per line
    void setText(std::string t) { text = std::move(t); }
    static void describe(TypeBuilder<TextMesh>& t);
};

// Registers the toolkit components for scene files.
void registerToolkit(Registry& registry);

}  // namespace engine
