#include "platform/toolkit/sprite_geometry.h"

#include <gtest/gtest.h>

namespace {

using engine::Anchor;
using engine::BatchedSprite;
using engine::Mat4;
using engine::MeshVertex;
using engine::SpriteMesh;
using engine::SpriteShape;
using engine::Vec2;

// One quad's extent in its space and in the atlas (u, v 0..1).
struct QuadBox {
    float x0, y0, x1, y1, u0, v0, u1, v1;
};

QuadBox box(const SpriteMesh& m, int quad) {
    QuadBox b{1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f, -1e9f, -1e9f};
    for (int k = 0; k < 4; ++k) {
        const MeshVertex& v = m.vertices[size_t(quad * 4 + k)];
        b.x0 = std::min(b.x0, v.x);
        b.y0 = std::min(b.y0, v.y);
        b.x1 = std::max(b.x1, v.x);
        b.y1 = std::max(b.y1, v.y);
        b.u0 = std::min(b.u0, v.u);
        b.v0 = std::min(b.v0, v.v);
        b.u1 = std::max(b.u1, v.u);
        b.v1 = std::max(b.v1, v.v);
    }
    return b;
}

void expectBox(const QuadBox& got, const QuadBox& want) {
    EXPECT_NEAR(got.x0, want.x0, 1e-4f);
    EXPECT_NEAR(got.y0, want.y0, 1e-4f);
    EXPECT_NEAR(got.x1, want.x1, 1e-4f);
    EXPECT_NEAR(got.y1, want.y1, 1e-4f);
    EXPECT_NEAR(got.u0, want.u0, 1e-4f);
    EXPECT_NEAR(got.v0, want.v0, 1e-4f);
    EXPECT_NEAR(got.u1, want.u1, 1e-4f);
    EXPECT_NEAR(got.v1, want.v1, 1e-4f);
}

// A 10×8 region at (20, 4) of a 100×50 atlas; one sprite pixel is one unit.
SpriteShape shape(SpriteShape::Kind kind) {
    SpriteShape s;
    s.kind = kind;
    s.region = {20, 4, 10, 8};
    s.atlasSize = {100, 50};
    return s;
}

SpriteMesh mesh(const SpriteShape& s, float pixelsPerUnit = 1, const Mat4& m = Mat4()) {
    SpriteMesh out;
    engine::appendSprite(s, pixelsPerUnit, m, out);
    return out;
}

TEST(SpriteGeometry, SimpleSpriteIsCentredScaledAndPlacedByItsMatrix) {
    SpriteShape s = shape(SpriteShape::Kind::Simple);
    s.scale = {2, 1, 1};
    s.color = {1, 0, 0.5f, 1};
    // 10 pixels per unit, moved to (3, 1): the sprite is 2 × 0.8 units.
    const SpriteMesh m = mesh(s, 10, Mat4::trs({3, 1, 0}, engine::Quat(), {1, 1, 1}));
    ASSERT_EQ(m.quadCount(), 1);
    // The atlas is stored top row first: the sprite's top edge samples the region's top (v 4/50).
    expectBox(box(m, 0), {2, 0.6f, 4, 1.4f, 0.2f, 0.08f, 0.3f, 0.24f});
    const MeshVertex& lowerLeft = m.vertices[0];
    EXPECT_NEAR(lowerLeft.v, 0.24f, 1e-5f);
    EXPECT_EQ(lowerLeft.r, 255);
    EXPECT_EQ(lowerLeft.g, 0);
    EXPECT_EQ(lowerLeft.b, 128);
}

TEST(SpriteGeometry, TilesRepeatAtNativeSizeAndTheLastOneIsCut) {
    SpriteShape s = shape(SpriteShape::Kind::Tiled);
    s.anchor = Anchor::LowerLeft;
    s.dimensions = {25, 8};  // two and a half tiles
    SpriteMesh m = mesh(s);
    ASSERT_EQ(m.quadCount(), 3);
    expectBox(box(m, 0), {0, 0, 10, 8, 0.2f, 0.08f, 0.3f, 0.24f});
    expectBox(box(m, 1), {10, 0, 20, 8, 0.2f, 0.08f, 0.3f, 0.24f});
    expectBox(box(m, 2), {20, 0, 25, 8, 0.2f, 0.08f, 0.25f, 0.24f});

    // Upwards too: a cut top row shows the region's lower part.
    s.dimensions = {10, 12};
    m = mesh(s);
    ASSERT_EQ(m.quadCount(), 2);
    expectBox(box(m, 1), {0, 8, 10, 12, 0.2f, 0.16f, 0.3f, 0.24f});

    // An exact multiple gives no sliver of a fourth tile.
    s.dimensions = {30, 8};
    EXPECT_EQ(mesh(s).quadCount(), 3);
    s.dimensions = {0, 8};
    EXPECT_EQ(mesh(s).quadCount(), 0);
}

TEST(SpriteGeometry, AnchorsPlaceTheRectangle) {
    struct Case {
        Anchor anchor;
        Vec2 lowerLeft;
    };
    const Case cases[] = {{Anchor::LowerLeft, {0, 0}},      {Anchor::MiddleLeft, {0, -4}},
                          {Anchor::MiddleCenter, {-5, -4}}, {Anchor::LowerCenter, {-5, 0}},
                          {Anchor::UpperRight, {-10, -8}},  {Anchor::MiddleRight, {-10, -4}}};
    for (const Case& c : cases) {
        SpriteShape s = shape(SpriteShape::Kind::Tiled);
        s.anchor = c.anchor;
        s.dimensions = {10, 8};
        const SpriteMesh m = mesh(s);
        ASSERT_EQ(m.quadCount(), 1);
        const QuadBox b = box(m, 0);
        EXPECT_NEAR(b.x0, c.lowerLeft.x, 1e-5f) << int(c.anchor);
        EXPECT_NEAR(b.y0, c.lowerLeft.y, 1e-5f) << int(c.anchor);
    }
}

TEST(SpriteGeometry, SlicedBordersStayUnstretched) {
    SpriteShape s;
    s.kind = SpriteShape::Kind::Sliced;
    s.region = {0, 0, 30, 30};
    s.atlasSize = {30, 30};
    s.anchor = Anchor::LowerLeft;
    s.borderLeft = s.borderRight = s.borderBottom = s.borderTop = 10;
    s.dimensions = {100, 50};
    SpriteMesh m = mesh(s);
    ASSERT_EQ(m.quadCount(), 9);
    const float third = 1.0f / 3, twoThirds = 2.0f / 3;
    // Lower-left corner: 10 × 10 on screen, the region's lower-left third in the atlas.
    expectBox(box(m, 0), {0, 0, 10, 10, 0, twoThirds, third, 1});
    // The centre stretches over what is left.
    expectBox(box(m, 4), {10, 10, 90, 40, third, third, twoThirds, twoThirds});
    // Upper-right corner.
    expectBox(box(m, 8), {90, 40, 100, 50, twoThirds, 0, 1, third});

    s.borderOnly = true;
    EXPECT_EQ(mesh(s).quadCount(), 8);

    // Narrower than both borders: they share the width, the centre column vanishes.
    s.borderOnly = false;
    s.dimensions = {10, 50};
    m = mesh(s);
    ASSERT_EQ(m.quadCount(), 6);
    expectBox(box(m, 0), {0, 0, 5, 10, 0, twoThirds, third, 1});
}

TEST(SpriteGeometry, ClipShowsItsFractionWhereItLiesInTheWhole) {
    SpriteShape s;
    s.kind = SpriteShape::Kind::Clipped;
    s.region = {0, 0, 20, 10};
    s.atlasSize = {40, 10};
    s.clipBottomLeft = {0.25f, 0};
    s.clipTopRight = {0.75f, 0.5f};
    SpriteMesh m = mesh(s);
    ASSERT_EQ(m.quadCount(), 1);
    // The whole sprite spans -10..10 × -5..5; its lower middle half shows.
    expectBox(box(m, 0), {-5, -5, 5, 0, 0.125f, 0.5f, 0.375f, 1});

    s.clipTopRight = {0, 1};  // nothing left
    EXPECT_EQ(mesh(s).quadCount(), 0);
}

TEST(SpriteGeometry, BatchMeshPlacesEveryEntryByItsMatrixAndLayer) {
    std::vector<BatchedSprite> entries(3);
    entries[0].type = BatchedSprite::Type::TiledSprite;
    entries[0].spriteId = "rail";
    entries[0].dimensions = {25, 8};
    entries[0].anchor = "MiddleLeft";
    entries[0].renderLayer = 1;
    entries[0].relativeMatrix = Mat4::trs({100, 0, 0}, engine::Quat(), {1, 1, 1});
    entries[1].type = BatchedSprite::Type::Sprite;
    entries[1].spriteId = "pivot";
    entries[1].baseScale = {2, 2, 1};
    entries[1].relativeMatrix = Mat4::trs({0, 50, 0}, engine::Quat::euler(0, 0, 90), {1, 1, 1});
    // entries[2] stays Empty.

    int lookups = 0;
    std::vector<engine::BatchPart> parts;
    int atlas = 0;
    engine::buildBatchMesh(
        entries, 1,
        [&](const BatchedSprite& e, SpriteShape& s) -> void* {
            ++lookups;
            s.region = e.spriteId == "rail" ? engine::PixelRect{20, 4, 10, 8}
                                            : engine::PixelRect{0, 0, 4, 6};
            s.atlasSize = {100, 50};
            return &atlas;
        },
        parts);
    EXPECT_EQ(lookups, 2);  // the Empty entry is never looked up
    ASSERT_EQ(parts.size(), 1u);
    const SpriteMesh& m = parts[0].mesh;
    ASSERT_EQ(m.quadCount(), 4);
    // Layer 0 first: the pivot, 8 × 12 turned a quarter, around (0, 50).
    expectBox(box(m, 0), {-6, 46, 6, 54, 0, 0, 0.04f, 0.12f});
    // Then the rail's tiles from its left-middle point at (100, 0).
    expectBox(box(m, 1), {100, -4, 110, 4, 0.2f, 0.08f, 0.3f, 0.24f});
    expectBox(box(m, 3), {120, -4, 125, 4, 0.2f, 0.08f, 0.25f, 0.24f});

    // A second atlas starts a second part; an entry without a region is left out.
    int other = 0;
    engine::buildBatchMesh(
        entries, 1,
        [&](const BatchedSprite& e, SpriteShape& s) -> void* {
            s.region = {0, 0, 10, 8};
            s.atlasSize = {10, 8};
            return e.spriteId == "rail" ? static_cast<void*>(&other) : &atlas;
        },
        parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].atlas, &other);
    engine::buildBatchMesh(
        entries, 1, [](const BatchedSprite&, SpriteShape&) -> void* { return nullptr; }, parts);
    EXPECT_TRUE(parts.empty());
}

}  // namespace
