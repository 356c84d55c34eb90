// Baking a placed element's child sprites into the batch on its root.

#include "constructions/dynamic_batcher.h"

#include <gtest/gtest.h>

#include "constructions/bridge_kit.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"

using engine::BatchedSprite;
using engine::Vec2;
using engine::Vec3;
using testing_support::BridgeKit;
using testing_support::TestGame;

namespace {
// Compares axis by axis with a small tolerance, because positions that went through a rotation and
// back are rarely exact.
void expectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}
}  // namespace

// Drawing alone triggers the bake, so the batch is inspected before any frame runs, while the
// children are still there but already marked for destruction.
TEST(DynamicBatcherTest, APlacedRailBakesMiddleBeginAndEndAndDropsTheChildren) {
    TestGame game;
    ASSERT_TRUE(game.load(testing_support::levelScene({{0, 0}}), "Level1"));
    BridgeKit kit(game);
    // Straight up: the entries must be in the element's own space, not the world's.
    Construction* rail = kit.draw("Rail", {1, 1}, {1, 4});
    ASSERT_NE(rail, nullptr);
    engine::GameObject& o = rail->gameObject();
    ASSERT_TRUE(rail->spriteBatcher);
    auto* batch = o.getComponent<engine::StaticSpriteBatcher>();
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(rail->staticSpriteBatcher.get(), batch);
    EXPECT_EQ(batch->buildCount(), 1);

    const std::vector<BatchedSprite>& e = batch->batchedSprites;
    // Entries come in the order middle, begin pivot, end pivot, and the checks below pick them by
    // index.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].type, BatchedSprite::Type::TiledSprite);
    EXPECT_EQ(e[0].spriteId, "rail");
    EXPECT_EQ(e[0].dimensions, (Vec2{300, 20})) << "the stretched width";
    EXPECT_EQ(e[0].anchor, "MiddleLeft");
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(e[i].type, BatchedSprite::Type::Sprite) << i;
        EXPECT_EQ(e[i].spriteId, "pivot_small") << i;
    }
    for (const BatchedSprite& s : e) {
        EXPECT_EQ(s.boxColliderOffsetZ, 0.0f);
        EXPECT_EQ(s.boxColliderExtentZ, 1.0f);
    }
    EXPECT_EQ(e[1].position, (Vec3{0, 0, -0.1f}));
    // Stretching put the end pivot at (length, 0, 0) in the element's frame.
    expectNear(e[2].position, {3, 0, 0}, "end pivot, local");
    // Transforming the zero point gives the sprite's origin in batch space, which must agree with
    // the stored position.
    expectNear(e[2].relativeMatrix.transformPoint({}), {3, 0, 0}, "end pivot, batch space");

    // The children go at the end of the frame; the shape stays known to the element.
    EXPECT_TRUE(o.findChild("Middle")->destroying());
    game.frame();
    for (const char* part : {"Middle", "BeginPivot", "EndPivot"}) {
        EXPECT_EQ(o.findChild(part), nullptr) << part;
    }
    // The reference to the child empties itself, yet the size must still be available, because
    // colliders are rebuilt from it after a run.
    EXPECT_FALSE(rail->middle);
    EXPECT_EQ(rail->middleDimensions(), (Vec2{300, 20}));

    // By now there are no children left to read, so a second build must leave the three entries
    // alone and neither clear nor repeat them.
    rail->spriteBatcher->build();
    EXPECT_EQ(batch->buildCount(), 1) << "baked once";
    EXPECT_EQ(batch->batchedSprites.size(), 3u);
}

// Uses a bare object with a batcher and no Construction, so each child can carry a different
// sprite. Its scale of 2 at x = 2 puts the middle child, one unit along, at x = 4 in the world;
// the way back is (4 - 2) / 2 = 1.
TEST(DynamicBatcherTest, EachKindOfSpriteFillsItsOwnFields) {
    TestGame game;
    ASSERT_TRUE(game.load(R"({"objects": [
      {"name": "Element", "position": [2, 0], "scale": 2, "components": [
        {"type": "StaticSpriteBatcher"}, {"type": "DynamicBatcher", "batcher": "Element"}],
       "children": [
        {"name": "Middle", "position": [1, 0], "components": [
          {"type": "SlicedSprite", "sprite": "white", "dimensions": [40, 30], "anchor": "LowerLeft",
           "borderLeft": 1, "borderBottom": 2, "borderRight": 3, "borderTop": 4, "borderOnly": true,
           "createBoxCollider": true, "sortingOrder": 5, "color": [1, 0, 0, 0.5]},
          {"type": "BoxCollider3D", "center": [0, 0, 0.25], "size": [1, 1, 3]}]},
        {"name": "BeginPivot", "components": [
          {"type": "ClippedSprite", "sprite": "white", "clipBottomLeft": [0.1, 0.2],
           "clipTopRight": [0.7, 0.8], "createBoxCollider": true}]},
        {"name": "EndPivot"}]}]})"));
    auto* batcher = game.component<DynamicBatcher>("Element");
    ASSERT_NE(batcher, nullptr);
    // Called by hand, since nothing is drawn or committed here that would start the bake.
    batcher->build();
    const auto& e = game.component<engine::StaticSpriteBatcher>("Element")->batchedSprites;
    ASSERT_EQ(e.size(), 3u);

    EXPECT_EQ(e[0].type, BatchedSprite::Type::SlicedSprite);
    EXPECT_EQ(e[0].dimensions, (Vec2{40, 30}));
    EXPECT_EQ(e[0].anchor, "LowerLeft");
    // The four borders are packed in pairs, left and bottom first, then right and top.
    EXPECT_EQ(e[0].extra0, (Vec2{1, 2}));
    EXPECT_EQ(e[0].extra1, (Vec2{3, 4}));
    EXPECT_TRUE(e[0].borderOnly);
    EXPECT_TRUE(e[0].createBoxCollider);
    EXPECT_EQ(e[0].renderLayer, 5);
    EXPECT_EQ(e[0].color, (engine::Color{1, 0, 0, 0.5f}));
    // Depth comes from the child's 3D box: the offset is its centre's z, and the extent is half
    // its size, 3 / 2 = 1.5.
    EXPECT_EQ(e[0].boxColliderOffsetZ, 0.25f);
    EXPECT_EQ(e[0].boxColliderExtentZ, 1.5f);
    // The batcher's own scale is undone: the entry sits one local unit along.
    expectNear(e[0].relativeMatrix.transformPoint({}), {1, 0, 0}, "middle, batch space");

    EXPECT_EQ(e[1].type, BatchedSprite::Type::ClippedSprite);
    // The same two fields that hold borders for a sliced sprite hold the clip corners here, so
    // their meaning depends on the entry's type.
    EXPECT_EQ(e[1].extra0, (Vec2{0.1f, 0.2f}));
    EXPECT_EQ(e[1].extra1, (Vec2{0.7f, 0.8f}));
    EXPECT_TRUE(e[1].createBoxCollider);

    // A child without a sprite still takes up an entry, which keeps the three parts at fixed
    // indices.
    EXPECT_EQ(e[2].type, BatchedSprite::Type::Empty) << "a child without a sprite";
    EXPECT_EQ(e[2].spriteId, "");
}
