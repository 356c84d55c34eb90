#pragma once
// Sprite-toolkit pieces that game code reads and sets. They hold what the
// renderer draws; the drawing itself lives with the renderer.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

namespace engine {

class World;

// Where a sprite's rectangle sits relative to its object's position.
enum class Anchor {
    LowerLeft,
    LowerCenter,
    LowerRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    UpperLeft,
    UpperCenter,
    UpperRight
};
// The anchor for a name ("MiddleLeft"); an unknown name gives MiddleCenter.
Anchor anchorFromName(std::string_view name);
// Where the centre of a rectangle of this size lies from its anchor point (same units).
Vec2 centreFromAnchor(Anchor anchor, Vec2 size);

// The collection every sprite uses unless its scene says otherwise: the atlas description
// "Sprites/Game.json" (regions of "Sprites/Game.png"), a resource path without extension.
inline constexpr const char* kDefaultCollection = "Sprites/Game";

// What every kind of sprite shares: which region of which collection, tinted and scaled, and
// its place in the draw order. One sprite pixel is 1/P world units (P: the toolkit camera's
// pixel scale). Objects further from the camera (larger z) are drawn first; at equal z a lower
// sortingOrder is drawn first.
class BaseSprite : public Component {
  public:
    std::string collection = kDefaultCollection;
    std::string sprite;  // region name in the collection; empty draws nothing
    Color color;
    Vec3 scale{1, 1, 1};
    int sortingOrder = 0;
    // Sets the region by name (an unknown name draws nothing and is logged once by the renderer).
    void setSprite(const std::string& name) { sprite = name; }
};

// A single sprite, centred on its object, at the region's own pixel size times scale.
class Sprite : public BaseSprite {
  public:
    static void describe(TypeBuilder<Sprite>& t);
};

// What tiled and sliced sprites share: a rectangle of dimensions (sprite pixels) placed by its
// anchor, which a GUI collider can follow.
class RectSprite : public BaseSprite {
  public:
    Vec2 dimensions;  // width and height in sprite pixels
    std::string anchor;
    // A BoxCollider3D on the object follows the rectangle: when the sprite starts and on every
    // setDimensions.
    bool createBoxCollider = false;
    void setDimensions(Vec2 d);

  protected:
    RectSprite(Vec2 d, std::string a) : dimensions(d), anchor(std::move(a)) {}
    void onStart() override;

  private:
    void followCollider() const;
};

// A sprite repeated over its rectangle.
class TiledSprite : public RectSprite {
  public:
    TiledSprite() : RectSprite({100, 32}, "MiddleLeft") {}
    static void describe(TypeBuilder<TiledSprite>& t);
};

// A sprite stretched over its rectangle with its borders (sprite pixels of the region) kept
// unstretched: panels and buttons.
class SlicedSprite : public RectSprite {
  public:
    SlicedSprite() : RectSprite({100, 100}, "MiddleCenter") {}
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    bool borderOnly = false;  // draws the frame without the centre
    static void describe(TypeBuilder<SlicedSprite>& t);
};

// A sprite showing only part of its region: the clip rectangle, as fractions 0..1 of the region
// from its bottom-left corner (a progress bar).
class ClippedSprite : public BaseSprite {
  public:
    Vec2 clipBottomLeft{0, 0};
    Vec2 clipTopRight{1, 1};
    bool createBoxCollider = false;
    static void describe(TypeBuilder<ClippedSprite>& t);
};

// A line of text drawn with the toolkit's font (level numbers, counters).
class TextMesh : public Component {
  public:
    std::string text;
    Color color;
    float size = 32;  // sprite pixels per line
    std::string anchor = "MiddleCenter";
    int sortingOrder = 0;
    void setText(const std::string& t) { text = t; }
    static void describe(TypeBuilder<TextMesh>& t);
};

// One sprite baked into a StaticSpriteBatcher. A fresh entry is Empty and draws nothing.
struct BatchedSprite {
    enum class Type { Empty, Sprite, TiledSprite, SlicedSprite, ClippedSprite };
    Type type = Type::Empty;
    std::string spriteId;  // region name
    std::string collection = kDefaultCollection;
    Vec3 baseScale{1, 1, 1};
    Color color;
    int renderLayer = 0;  // the sprite's sortingOrder
    Vec3 position;        // the source object's local position
    Quat rotation;        // the source object's local rotation
    Mat4 relativeMatrix;  // source object's local space to the batcher's local space
    float boxColliderOffsetZ = 0;
    float boxColliderExtentZ = 1;
    Vec2 dimensions;  // tiled and sliced: sprite pixels
    std::string anchor = "MiddleCenter";
    bool createBoxCollider = false;
    bool borderOnly = false;
    Vec2 extra0;  // sliced: (left, bottom) borders; clipped: the clip's bottom-left corner
    Vec2 extra1;  // sliced: (right, top) borders; clipped: the clip's top-right corner
};

// Draws many sprites as one mesh in its object's space: the entries are baked by build() and
// drawn in one call until the next build().
class StaticSpriteBatcher : public Component {
  public:
    std::vector<BatchedSprite> batchedSprites;
    int sortingOrder = 0;
    // Marks the entries as the batch to draw; the mesh is made from them once, before it is
    // first drawn.
    void build() { ++buildCount_; }
    // How many times build() ran; the renderer rebuilds its mesh when this changes.
    int buildCount() const { return buildCount_; }
    static void describe(TypeBuilder<StaticSpriteBatcher>& t);

  private:
    int buildCount_ = 0;
};

// Registers the toolkit components for scene files.
void registerToolkit(Registry& registry);

}  // namespace engine
