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
class ToolkitCamera : public Component {
  public:
    float pixelsPerMeter = 100.0f;
    float zoomFactor = 1.0f;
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
