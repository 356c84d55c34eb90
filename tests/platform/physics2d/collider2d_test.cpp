// Colliders: where they sit (offsets, child objects, rotation, scale), which body they belong
// to as bodies come and go, point queries right after moves, and shapes from scene data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "physics2d_sim.h"

using engine::Collider2D;
using engine::GameObject;
using engine::RigidBody2D;
using engine::Vec2;
using physics2d_test::Sim;

namespace {

// For queries where only membership counts; it compares addresses and ignores the order and any
// other colliders in the list.
bool contains(const std::vector<Collider2D*>& v, const Collider2D* c) {
    return std::find(v.begin(), v.end(), c) != v.end();
}

}  // namespace

TEST(Collider2DTest, MovedKinematicAndStaticCollidersAreFoundAtOnceAndUnsimulatedOnesNot) {
    Sim sim;
    // Flag has a collider but no body of its own, so it belongs to the body of its parent,
    // Platform. Post and Sign have no body above them and are static.
    ASSERT_TRUE(sim.game.load(R"({"objects": [
      {"name": "Platform", "components": [
        {"type": "RigidBody2D", "isKinematic": true}, {"type": "BoxCollider2D"}],
       "children": [{"name": "Flag", "position": [0, 2], "components": [
        {"type": "CircleCollider2D", "radius": 0.25}]}]},
      {"name": "Post", "position": [3, 0], "components": [{"type": "BoxCollider2D"}]},
      {"name": "Sign", "position": [3.2, 0], "components": [{"type": "BoxCollider2D"}]}]})"));
    auto* platform = sim.get<Collider2D>("Platform");
    auto* flag = sim.get<Collider2D>("Flag");
    auto* post = sim.get<Collider2D>("Post");

    // No frame runs between this move and the queries, so they have to pick up the new transform
    // by themselves. Flag sits 2 above its parent and is expected at (10, 2).
    sim.obj("Platform")->setPosition({10, 0, 0});
    EXPECT_EQ(sim.physics.overlapPointAll({10, 0}), std::vector<Collider2D*>{platform});
    EXPECT_EQ(sim.physics.overlapPointAll({10, 2}), std::vector<Collider2D*>{flag});
    EXPECT_TRUE(sim.physics.overlapPointAll({0, 0}).empty());
    EXPECT_TRUE(flag->overlapPoint({10, 2.2f}));

    // Overlapping colliders come back in the order they went live.
    EXPECT_EQ(sim.physics.overlapPointAll({3.1f, 0}),
              (std::vector<Collider2D*>{post, sim.get<Collider2D>("Sign")}));
    sim.obj("Post")->setPosition({-5, 0, 0});
    EXPECT_EQ(sim.physics.overlapPointAll({-5, 0}), std::vector<Collider2D*>{post});

    // Turning off the body hides the colliders of its children too, so Flag vanishes together with
    // Platform.
    sim.get<RigidBody2D>("Platform")->setSimulated(false);
    EXPECT_TRUE(sim.physics.overlapPointAll({10, 0}).empty());
    EXPECT_TRUE(sim.physics.overlapPointAll({10, 2}).empty());
    EXPECT_FALSE(flag->overlapPoint({10, 2}));
    sim.get<RigidBody2D>("Platform")->setSimulated(true);
    EXPECT_EQ(sim.physics.overlapPointAll({10, 0}), std::vector<Collider2D*>{platform});

    // An object being destroyed is no longer found.
    sim.game.world().destroy(*sim.obj("Post"));
    // The world has not been flushed or stepped since destroy(), so the collider must drop out of
    // queries at once.
    EXPECT_TRUE(sim.physics.overlapPointAll({-5, 0}).empty());
}

TEST(Collider2DTest, AChildColliderSitsAtItsPlaceOnTheParentBody) {
    const struct {
        float angle;
        float scale;
    } rows[] = {{0, 1}, {90, 1}, {90, 2}, {-30, 0.5f}};
    for (const auto& row : rows) {
        SCOPED_TRACE("angle " + std::to_string(row.angle) + " scale " + std::to_string(row.scale));
        Sim sim;
        ASSERT_TRUE(sim.game.load(R"({"objects": [{"name": "Cart", "position": [1, 2],
          "components": [{"type": "RigidBody2D", "isKinematic": true}],
          "children": [{"name": "Bumper", "position": [1, 0], "components": [
            {"type": "BoxCollider2D", "size": [0.2, 0.2], "offset": [0.5, 0]}]}]}]})"));
        GameObject* cart = sim.obj("Cart");
        cart->setEulerAngles({0, 0, row.angle});
        cart->setLocalScale({row.scale, row.scale, 1});
        auto* bumper = sim.get<Collider2D>("Bumper");
        EXPECT_EQ(bumper->attachedBody(), sim.get<RigidBody2D>("Cart"));

        // The child's place and its offset are both scaled, then turned with the cart.
        const float a = row.angle * std::numbers::pi_v<float> / 180;
        // The child sits 1 along the cart's x axis and its offset adds 0.5. For angle 90 and scale
        // 2 the reach is 3, which puts the centre at (1, 2 + 3) = (1, 5).
        const float reach = 1.5f * row.scale;
        const Vec2 centre{1 + reach * std::cos(a), 2 + reach * std::sin(a)};
        // The box is 0.2 wide, so its edge lies 0.1 times the scale from the centre. A point at
        // 0.09 is just inside and one at twice that, 0.18, is outside. Both are taken along the
        // turned x axis, so a box that ignored the scale would be caught.
        const float inside = 0.09f * row.scale;
        EXPECT_TRUE(contains(sim.physics.overlapPointAll(centre), bumper));
        EXPECT_TRUE(
            bumper->overlapPoint(centre + Vec2{inside * std::cos(a), inside * std::sin(a)}));
        EXPECT_FALSE(bumper->overlapPoint(
            centre + Vec2{2 * inside * std::cos(a), 2 * inside * std::sin(a)}));

        // Once simulated the collider rides along where it was.
        sim.get<RigidBody2D>("Cart")->setKinematic(false);
        sim.game.seconds(0.5);
        // The cart started at y 2, so this shows that it really fell; otherwise the check below
        // would also pass for a cart that never moved.
        ASSERT_LT(sim.obj("Cart")->position().y, 1);
        // The offset is given in the bumper's own space, so transformPoint() applies the position,
        // turn and scale the cart has by now.
        const engine::Vec3 place = sim.obj("Bumper")->transformPoint({0.5f, 0, 0});
        EXPECT_TRUE(bumper->overlapPoint(place.xy()));
    }
}

TEST(Collider2DTest, CollidersMoveToWhicheverBodyIsNearestAndLive) {
    Sim sim;
    ASSERT_TRUE(sim.game.load(R"({"objects": [{"name": "Truck", "position": [0, 5], "components": [
      {"type": "RigidBody2D", "gravityScale": 0}],
      "children": [{"name": "Trailer", "position": [3, 0], "children": [
        {"name": "Crate", "position": [0, 1], "components": [{"type": "BoxCollider2D"}]}]}]}]})"));
    auto* truck = sim.get<RigidBody2D>("Truck");
    auto* crate = sim.get<Collider2D>("Crate");
    // Counted with the truck as the only enabled body in the scene, and compared against below so
    // that the test does not depend on how many bodies the physics system keeps for itself.
    const size_t baseBodies = sim.physics.bodyCount();
    EXPECT_EQ(crate->attachedBody(), truck);

    // A body created after its colliders picks them up; removed, they go back to the truck.
    auto& trailer = sim.obj("Trailer")->addComponent<RigidBody2D>();
    EXPECT_EQ(crate->attachedBody(), &trailer);
    EXPECT_EQ(sim.physics.bodyCount(), baseBodies + 1);
    trailer.setEnabled(false);
    EXPECT_EQ(crate->attachedBody(), truck);

    // With no body above it a collider is static, on a body of its own.
    truck->setEnabled(false);
    EXPECT_EQ(crate->attachedBody(), nullptr);
    // The truck and the trailer are both disabled here, so the one body left is the crate's static
    // one.
    EXPECT_EQ(sim.physics.bodyCount(), 1u);
    // The crate's place adds up along its parents: (0, 5) + (3, 0) + (0, 1) = (3, 6). It must not
    // shift when the crate changes bodies.
    EXPECT_EQ(sim.physics.overlapPointAll({3, 6}), std::vector<Collider2D*>{crate});

    truck->setEnabled(true);
    EXPECT_EQ(crate->attachedBody(), truck);
    // Back at the starting count, so the static body made for the crate is gone again.
    EXPECT_EQ(sim.physics.bodyCount(), baseBodies);

    // A collider added while the body exists attaches at once, at its place.
    auto& wheel = sim.obj("Truck")->addComponent<engine::CircleCollider2D>();
    wheel.setOffset({-1, -1});
    EXPECT_EQ(wheel.attachedBody(), truck);
    // The offset is set after the collider went live and still counts: (0, 5) + (-1, -1) = (-1,
    // 4).
    EXPECT_EQ(sim.physics.overlapPointAll({-1, 4}), std::vector<Collider2D*>{&wheel});

    // Reparented under another body, it follows that body.
    GameObject& other = sim.game.world().createObject("Other");
    other.setPosition({20, 0, 0});
    auto& otherBody = other.addComponent<RigidBody2D>();
    // Reparenting keeps the world position. The crate is still found at (3, 6) although its new
    // parent is at x 20.
    sim.obj("Crate")->setParent(&other);
    EXPECT_EQ(sim.physics.overlapPointAll({3, 6}), std::vector<Collider2D*>{crate});
    EXPECT_EQ(crate->attachedBody(), &otherBody);
}

TEST(Collider2DTest, PolygonsAndEdgesFromSceneDataTakeTheirPlaceAndScale) {
    // The first two rows are the same triangle with its points in opposite order, which must make
    // no difference. The third is half as large and scaled by 2, so it ends up with the same size.
    const struct {
        const char* label;
        const char* points;
        float scale;
    } rows[] = {
        {"counter-clockwise", "[[0, 0], [2, 0], [0, 2]]", 1},
        {"clockwise", "[[0, 0], [0, 2], [2, 0]]", 1},
        {"scaled", "[[0, 0], [1, 0], [0, 1]]", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Sim sim;
        ASSERT_TRUE(sim.game.load(std::string(R"({"objects": [{"name": "Wedge", "position": [5, 0],
          "scale": )") + std::to_string(row.scale) +
                                  R"(, "components": [
          {"type": "PolygonCollider2D", "offset": [0, 1], "points": )" +
                                  row.points + R"(}]}]})"));
        auto* wedge = sim.get<Collider2D>("Wedge");
        // At scale 1 the corners are (5, 1), (7, 1) and (5, 3); at scale 2 the offset doubles as
        // well and they are (5, 2), (7, 2) and (5, 4). The first point lies inside, the second
        // beyond the slanted side, the third below the base, where it would be inside if the
        // offset were ignored at scale 1.
        EXPECT_TRUE(wedge->overlapPoint({5.5f, 1 * row.scale + 0.5f}));
        EXPECT_FALSE(wedge->overlapPoint({6.5f, 1 * row.scale + 1.6f}));
        EXPECT_FALSE(wedge->overlapPoint({5.5f, 0.5f}));
    }

    // A crate comes to rest on a two-sided slope of edges, which has no inside to find.
    Sim sim;
    ASSERT_TRUE(sim.game.load(R"({"objects": [
      {"name": "Slope", "components": [{"type": "EdgeCollider2D",
        "points": [[-5, 2], [0, 0], [5, 0]]}]},
      {"name": "Crate", "position": [2, 3], "components": [
        {"type": "RigidBody2D"}, {"type": "BoxCollider2D"}]}]})"));
    EXPECT_EQ(sim.physics.fixtureCount(), 3u) << "two segments and the crate";
    sim.game.seconds(2);
    // The crate falls at x 2, onto the flat segment from (0, 0) to (5, 0), so its centre rests
    // half its height above y 0.
    EXPECT_NEAR(sim.obj("Crate")->position().y, 0.5, 0.03);
    // The point lies exactly on the sloping segment, halfway between (-5, 2) and (0, 0), and even
    // there no collider is reported.
    EXPECT_TRUE(sim.physics.overlapPointAll({-2.5f, 1}).empty());
}

TEST(Collider2DTest, MalformedPointListsAreRefusedWhenTheSceneLoads) {
    // Entries are counted from 0, so the bad point in the first and last rows is entry 1. The
    // first has too few numbers; the last has two values, one of them a string.
    const struct {
        const char* points;
        const char* message;
    } rows[] = {
        {"[[0, 0], [1]]", "entry 1: expected [x, y]"},
        {"3", "expected an array of [x, y] points"},
        {"[[0, 0], [1, \"a\"]]", "entry 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.points);
        Sim sim;
        const std::string message =
            sim.game.tryLoad(std::string(R"({"objects": [{"name": "Bad", "components": [
              {"type": "EdgeCollider2D", "points": )") +
                             row.points + "}]}]}");
        EXPECT_NE(message.find("points"), std::string::npos) << message;
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
    }
}
