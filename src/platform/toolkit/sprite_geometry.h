#pragma once
// Turns sprites into triangles: positions in whatever space the caller's matrix leads to, UVs
// 0..1 of the atlas (v down, as images are stored) and an 8-bit colour per vertex. Shared by
// single sprites (their object's world matrix) and the static sprite batcher (each entry's
// matrix into the batcher's space), so both draw the same shapes.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/toolkit/sprite_collection.h"
#include "platform/toolkit/sprites.h"

namespace engine {

struct MeshVertex {
    float x = 0, y = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;
};

// Triangles as index triples into vertices.
struct SpriteMesh {
    std::vector<MeshVertex> vertices;
    std::vector<int> indices;
    void clear() {
        vertices.clear();
        indices.clear();
    }
    int quadCount() const { return static_cast<int>(indices.size() / 6); }
};

// The shape of one sprite of any kind, independent of where its data came from.
struct SpriteShape {
    enum class Kind { Simple, Tiled, Sliced, Clipped };
    Kind kind = Kind::Simple;
    PixelRect region;                      // in atlas pixels
    Vec2 atlasSize{1, 1};                  // atlas image size in pixels
    Vec2 dimensions;                       // tiled and sliced: sprite pixels
    Anchor anchor = Anchor::MiddleCenter;  // tiled and sliced
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;  // sliced
    bool borderOnly = false;                                                 // sliced
    Vec2 clipBottomLeft{0, 0}, clipTopRight{1, 1};                           // clipped
    Color color;
    Vec3 scale{1, 1, 1};
};

// The shape of a sprite component (its region and atlas size are the caller's to fill).
SpriteShape shapeOf(const BaseSprite& sprite);
// The shape of a batcher entry; Empty entries give a Simple shape the caller skips.
SpriteShape shapeOf(const BatchedSprite& entry);

// Appends the sprite's triangles: sprite pixels become 1/pixelsPerUnit units of its own space,
// which toSpace maps (z dropped) into the output space.
void appendSprite(const SpriteShape& shape, float pixelsPerUnit, const Mat4& toSpace,
                  SpriteMesh& out);

// A batcher's mesh in the batcher's space, one part per atlas so each part is one draw.
struct BatchPart {
    void* atlas = nullptr;  // the caller's atlas handle
    Vec2 atlasSize{1, 1};   // its size in pixels
    SpriteMesh mesh;
};
// Finds an entry's region: fills shape.region and shape.atlasSize and returns the atlas handle,
// or nullptr to leave the entry out.
using BatchRegionLookup = std::function<void*(const BatchedSprite&, SpriteShape&)>;
// Builds the mesh of a batcher's entries, each placed by its relativeMatrix, lower renderLayer
// first; Empty entries and entries without a region draw nothing.
void buildBatchMesh(const std::vector<BatchedSprite>& entries, float pixelsPerUnit,
                    const BatchRegionLookup& lookup, std::vector<BatchPart>& out);

// Appends one quad from four corners (lower-left, lower-right, upper-right, upper-left) with one
// colour; u0..u1 runs left to right, v0 is the top edge's v and v1 the bottom edge's.
void appendQuad(SpriteMesh& out, const Vec2 corners[4], float u0, float v0, float u1, float v1,
                Color color);

// A colour channel 0..1 as a byte, clamped.
uint8_t colorByte(float channel);

}  // namespace engine
