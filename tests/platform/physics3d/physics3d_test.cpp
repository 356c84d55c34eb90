// 3D bodies and colliders: falling and resting, freezing, centre of mass, forces, kinematic
// platforms, colliders on children, bad input and create/destroy churn.

#include "platform/physics3d/physics3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/test_game.h"

using engine::BoxCollider3D;
using engine::GameObject;
using engine::RigidBody3D;
using engine::Vec3;
using testing_support::TestGame;

namespace {

// NaN compares false with every number, itself included, so a range check written as "value < 0"
// lets it through. The bad-value table below feeds it in on purpose, along with infinity.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A static floor whose top is at y = 0.5.
constexpr const char* kFloor =
    R"({"name": "Floor", "components": [{"type": "BoxCollider3D", "size": [20, 1, 20]}]})";

// Builds a whole scene document from JSON object literals. Two entries A and B give {"objects":
// [A, B]}, and an empty list gives {"objects": []}. Each entry must be a complete object, since
// nothing here checks it.
std::string scene(std::vector<std::string> objects) {
    std::string s = R"({"objects": [)";
    for (size_t i = 0; i < objects.size(); ++i) {
        // The parentheses matter: + binds tighter than ?:, so without them the second and later
        // rounds would append only the comma and drop the object.
        s += (i ? ", " : "") + objects[i];
    }
    return s + "]}";
}

// The tolerance holds for each axis separately, not for the distance between the points. A NaN
// component fails too, because its difference is never within the tolerance.
void expectNear(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Rotations compared by the angle between them, so 360 and 0 degrees agree.
void expectRotation(engine::Quat actual, engine::Quat expected, float degrees) {
    // q and -q are the same rotation, hence the absolute value. A full turn about z has w = -1, so
    // its dot with the identity is -1 and becomes 1, an angle of 0.
    float dot = std::fabs(actual.x * expected.x + actual.y * expected.y + actual.z * expected.z +
                          actual.w * expected.w);
    // The dot is the cosine of half the angle, so acos is doubled. Rounding can push it just above
    // 1, where acos gives NaN, so it is capped. The float just below 1 already yields about 0.04
    // degrees, which is the smallest nonzero angle this can report.
    float angle = 2 * std::acos(std::min(dot, 1.0f)) * 180 / 3.14159265f;
    EXPECT_LT(angle, degrees);
}

// gtest builds a new fixture for each test, so neither bodies nor gravity carry over between
// tests. Within one test the same physics system serves every load, and the tables below rely on a
// load replacing the previous scene.
class Physics3DTest : public ::testing::Test {
  protected:
    // Runs after both members are built, so the address passed to addSystem is that of a live
    // object. Tests load their scenes later, when the system and the component types are already
    // in place.
    Physics3DTest() {
        game.engine().addSystem(&physics);
        engine::registerPhysics3D(game.registry);
    }
    // These lookups go by object name, and position() dereferences the result unchecked, so the
    // name must exist in the loaded scene.
    RigidBody3D* body(const char* name) { return game.component<RigidBody3D>(name); }
    Vec3 position(const char* name) { return game.find(name)->position(); }

    // The fixture's own worlds stay out: these tests hold the system they check.
    TestGame game{testing_support::shippedAssets(), false};
    // Must stay below game: members are built in order of declaration and destroyed in reverse, so
    // the engine it is given exists before it and outlives it.
    engine::Physics3D physics{game.engine()};
};

// Bodies in these files carry the physics test suites' names for the ctest filter.
using RigidBody3DTest = Physics3DTest;
using BoxCollider3DTest = Physics3DTest;

}  // namespace

TEST_F(RigidBody3DTest, DynamicBoxFallsAndRestsOnStaticBox) {
    ASSERT_TRUE(game.load(scene({kFloor, R"({"name": "Crate", "position": [0, 3, 0],
        "components": [{"type": "RigidBody3D"}, {"type": "BoxCollider3D"}]})"})));
    // Only the crate has a RigidBody3D, so the floor adds a collider but no body. Both counts are
    // right straight after the load, before any frame runs.
    EXPECT_EQ(physics.bodyCount(), 1u);
    EXPECT_EQ(physics.colliderCount(), 2u);

    // Still in free fall here: the speed is about 9.81 * 0.25 = 2.45 m/s and the drop 0.31 m,
    // while the 2 m down to the resting height takes about 0.64 s.
    game.seconds(0.25);
    EXPECT_LT(position("Crate").y, 3.0f);
    EXPECT_LT(body("Crate")->velocity().y, -1.0f);

    game.seconds(3);
    // The floor's top is at 0.5 and the crate's half height is 0.5, so its centre rests at 1.
    expectNear(position("Crate"), {0, 1.0f, 0}, 0.02f);
    EXPECT_LT(body("Crate")->velocity().length(), 0.01f);
    engine::Quat r = game.find("Crate")->rotation();
    // w is the cosine of half the rotation angle, and its sign carries no meaning. The tolerance
    // of 1e-4 allows a tilt of about 1.6 degrees.
    EXPECT_NEAR(std::fabs(r.w), 1.0f, 1e-4f) << "a flat landing must not tip the crate";
}

TEST_F(RigidBody3DTest, PlatformFrozenInAllAxesHoldsUntilReleased) {
    ASSERT_TRUE(game.load(scene({R"({"name": "Platform", "position": [0, 4, 0],
        "components": [{"type": "RigidBody3D", "freezePositionX": true, "freezePositionY": true,
            "freezePositionZ": true, "freezeRotationX": true, "freezeRotationY": true,
            "freezeRotationZ": true}, {"type": "BoxCollider3D", "size": [3, 0.2, 1]}]})"})));
    RigidBody3D* platform = body("Platform");
    platform->setVelocity({1, 2, 3});
    platform->setAngularVelocity({30, 40, 50});
    // No frame has run since the setters, so a frozen axis has to refuse the velocity at the call
    // and not only at the next step.
    EXPECT_EQ(platform->velocity(), Vec3{});
    EXPECT_EQ(platform->angularVelocity(), Vec3{});

    // Long enough for the solver to put a motionless body to sleep.
    game.seconds(3);
    EXPECT_EQ(position("Platform"), (Vec3{0, 4, 0}));

    // Clearing the flags must also wake the body, or it would hang in the air asleep. Half a
    // second of fall is about 1.2 m, from 4 to roughly 2.8.
    platform->freezeAll(false);
    game.seconds(0.5);
    EXPECT_LT(position("Platform").y, 3.0f) << "a released platform falls";
}

// Freezing one axis zeroes that velocity component at once and keeps it at zero, while the
// other axes carry on.
TEST_F(RigidBody3DTest, FreezingOneAxisStopsOnlyThatAxis) {
    struct Case {
        const char* name;
        bool rotation;
        int axis;
    };
    const Case cases[] = {{"position x", false, 0}, {"position y", false, 1},
                          {"position z", false, 2}, {"rotation x", true, 0},
                          {"rotation y", true, 1},  {"rotation z", true, 2}};
    // Picks a component by index, so that one loop can check the frozen axis and the two free ones
    // alike.
    auto get = [](Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh crate for each row, with no gravity, no angular drag and nothing to hit, so a
        // component can become zero only through the freeze.
        ASSERT_TRUE(game.load(scene({R"({"name": "Crate", "position": [0, 50, 0], "components": [
            {"type": "RigidBody3D", "useGravity": false, "angularDrag": 0},
            {"type": "BoxCollider3D"}]})"})));
        RigidBody3D* crate = body("Crate");
        // Every component starts nonzero; otherwise a zero read later would prove nothing about
        // the freeze.
        crate->setVelocity({2, 3, 4});
        crate->setAngularVelocity({60, 70, 80});
        game.frames(5);
        // Exactly one flag is true. For axis 1 the call gets (false, true, false), which leaves x
        // and z free.
        bool f[3] = {c.axis == 0, c.axis == 1, c.axis == 2};
        if (c.rotation) {
            crate->setFreezeRotation(f[0], f[1], f[2]);
            EXPECT_EQ(get(crate->angularVelocity(), c.axis), 0.0f);
        } else {
            crate->setFreezePosition(f[0], f[1], f[2]);
            EXPECT_EQ(get(crate->velocity(), c.axis), 0.0f);
        }
        Vec3 before = position("Crate");
        game.frames(30);
        Vec3 after = position("Crate");
        // Each comparison works both ways: the frozen axis must match exactly and the free ones
        // must not. With position y frozen, 30 frames carry the crate about 1 m along x and 2 m
        // along z while y keeps its very value.
        for (int i = 0; i < 3; ++i) {
            if (c.rotation) {
                EXPECT_EQ(get(crate->angularVelocity(), i) == 0.0f, i == c.axis) << "axis " << i;
            } else {
                EXPECT_EQ(get(after, i) == get(before, i), i == c.axis) << "axis " << i;
            }
        }
    }
}

TEST_F(RigidBody3DTest, FreezingAllRotationKeepsTheOrientation) {
    ASSERT_TRUE(game.load(scene({kFloor, R"({"name": "Crate", "position": [0, 3, 0], "components": [
        {"type": "RigidBody3D", "freezeRotationX": true, "freezeRotationY": true,
         "freezeRotationZ": true}, {"type": "BoxCollider3D"}]})"})));
    GameObject* crate = game.find("Crate");
    // The freeze limits what the solver may turn, not what game code sets, so this tilt is taken
    // and must then survive the landing.
    crate->setEulerAngles({0, 0, 30});
    // Landing on a corner would tip a free crate over.
    game.seconds(3);
    // The limit lies below the smallest nonzero angle expectRotation can report, so the dot
    // product has to round to 1 or more.
    expectRotation(crate->rotation(), engine::Quat::euler(0, 0, 30), 1e-3f);
    // A loose bound: a 1 m box tilted by 30 degrees and resting on its edge has its centre near
    // 0.5 + 0.5 * (cos 30 + sin 30) = 1.18.
    EXPECT_GT(crate->position().y, 0.5f) << "it still rests on the floor";
}

TEST_F(RigidBody3DTest, CenterOfMassComesFromTheCollidersUnlessSet) {
    ASSERT_TRUE(game.load(scene({R"({"name": "Lever", "components": [
        {"type": "RigidBody3D", "useGravity": false, "angularDrag": 0},
        {"type": "BoxCollider3D", "size": [1, 1, 1]},
        {"type": "BoxCollider3D", "center": [3, 0, 0], "size": [2, 1, 1]}]})"})));
    RigidBody3D* lever = body("Lever");
    // Weighted by volume: (0 * 1 + 3 * 2) / 3.
    expectNear(lever->centerOfMass(), {2, 0, 0}, 1e-5f);

    // Seen from the new centre the origin lies at (-1, 0, 0). A quarter turn about z takes that to
    // (0, -1, 0), and adding the centre back gives the (1, -1, 0) expected below.
    lever->setCenterOfMass({1, 0, 0});
    expectNear(lever->centerOfMass(), {1, 0, 0}, 1e-6f);
    // A quarter turn about the centre of mass swings the object's origin from (0, 0, 0),
    // one metre behind it, to (1, -1, 0).
    lever->setAngularVelocity({0, 0, 90});
    game.frames(60);
    expectRotation(game.find("Lever")->rotation(), engine::Quat::euler(0, 0, 90), 0.05f);
    expectNear(position("Lever"), {1, -1, 0}, 1e-3f);

    // The lever has turned by 90 degrees and moved, yet the answer is (2, 0, 0) again, so the
    // centre of mass is given in the body's own space and not in the world's.
    lever->resetCenterOfMass();
    expectNear(lever->centerOfMass(), {2, 0, 0}, 1e-5f);
}

TEST_F(RigidBody3DTest, AddForceAcceleratesAsForceOverMass) {
    for (float mass : {0.5f, 2.0f, 8.0f}) {
        SCOPED_TRACE(mass);
        ASSERT_TRUE(game.load(scene({R"({"name": "Cart", "components": [
            {"type": "RigidBody3D", "useGravity": false, "mass": )" +
                                     std::to_string(mass) + R"(},
            {"type": "BoxCollider3D"}]})"})));
        RigidBody3D* cart = body("Cart");
        for (int i = 0; i < 30; ++i) {
            // Pushed again before each frame because a force is used up by one step. Thirty steps
            // of 1/60 s make 0.5 s, so a mass of 2 ends at (2.5, 0, -1).
            cart->addForce({10, 0, -4});
            game.frame();
        }
        expectNear(cart->velocity(), Vec3{10, 0, -4} * (0.5f / mass), 1e-4f);
        // The force lasts one step: without more pushes the speed holds.
        Vec3 v = cart->velocity();
        game.frames(10);
        expectNear(cart->velocity(), v, 1e-5f);
    }
}

TEST_F(RigidBody3DTest, KinematicPlatformFollowsItsTransformAndLiftsItsLoad) {
    ASSERT_TRUE(game.load(scene({R"({"name": "Lift", "components": [
            {"type": "RigidBody3D", "isKinematic": true},
            {"type": "BoxCollider3D", "size": [4, 1, 4]}]})",
                                 R"({"name": "Crate", "position": [0, 1.2, 0], "components": [
            {"type": "RigidBody3D"}, {"type": "BoxCollider3D"}]})"})));
    game.seconds(1);
    EXPECT_EQ(position("Lift"), Vec3{}) << "gravity leaves a kinematic body alone";
    // Kept as measured, so the check after the ride compares the rise alone and not the small
    // error of settling.
    float resting = position("Crate").y;
    EXPECT_NEAR(resting, 1.0f, 0.02f);

    GameObject* lift = game.find("Lift");
    // Sixty moves of 0.02 m raise the lift by 1.2 m at 1.2 m/s. One frame per move lets the solver
    // push the crate up bit by bit instead of meeting a single large jump.
    for (int i = 0; i < 60; ++i) {
        lift->translate({0, 0.02f, 0});
        game.frame();
    }
    EXPECT_NEAR(position("Lift").y, 1.2f, 1e-5f);
    EXPECT_NEAR(position("Crate").y, resting + 1.2f, 0.03f);

    // Sliding sideways, the lift carries the crate by friction, which needs the velocity the
    // step derives from the lift's moves.
    for (int i = 0; i < 60; ++i) {
        lift->translate({0.02f, 0, 0});
        game.frame();
    }
    // The lift has moved 1.2 m, so this bound leaves up to 0.4 m for the crate to slip before
    // friction brings it to speed.
    EXPECT_GT(position("Crate").x, 0.8f);
    game.frames(2);

    // Made dynamic the lift falls; made kinematic again it stops where it is.
    body("Lift")->setKinematic(false);
    game.seconds(0.25);
    float falling = position("Lift").y;
    EXPECT_LT(falling, 1.0f);
    body("Lift")->setKinematic(true);
    // The height is read only after these frames, and the later comparison is exact, so the lift
    // must not drift at all from then on.
    game.frames(2);
    float held = position("Lift").y;
    game.seconds(0.5);
    EXPECT_EQ(position("Lift").y, held);
}

TEST_F(RigidBody3DTest, DynamicBodyMovedByGameCodeJumpsThereAndFallsOn) {
    ASSERT_TRUE(game.load(scene({R"({"name": "Crate", "position": [0, 5, 0], "components": [
            {"type": "RigidBody3D"}, {"type": "BoxCollider3D"}]})"})));
    game.seconds(0.5);
    float speed = body("Crate")->velocity().y;
    game.find("Crate")->setPosition({7, 20, 0});
    game.frame();
    Vec3 p = position("Crate");
    EXPECT_NEAR(p.x, 7, 1e-5f);
    // Gravity is added to the velocity before the position moves. With a speed near -4.9 the step
    // uses about -5.07 m/s, which puts the crate near 19.92.
    EXPECT_NEAR(p.y, 20 + (speed - 9.81f / 60) / 60, 1e-3f) << "the jump keeps the velocity";
}

TEST_F(BoxCollider3DTest, ColliderOnAChildBelongsToTheBody) {
    // The body's own object has no collider; its child's box, scaled to 2 m, lands on the floor.
    ASSERT_TRUE(game.load(scene({kFloor, R"({"name": "Cart", "position": [3, 5, 0],
        "components": [{"type": "RigidBody3D"}],
        "children": [{"name": "Wheel", "position": [0, -1, 0], "scale": 2,
            "components": [{"type": "BoxCollider3D"}]}]})"})));
    EXPECT_EQ(physics.bodyCount(), 1u);
    EXPECT_EQ(physics.colliderCount(), 2u);
    BoxCollider3D* wheel = game.find("Cart")->findChild("Wheel")->getComponent<BoxCollider3D>();
    EXPECT_EQ(wheel->attachedRigidbody(), body("Cart"));
    EXPECT_EQ(game.component<BoxCollider3D>("Floor")->attachedRigidbody(), nullptr);

    game.seconds(3);
    // Scaled to 2 m and centred 1 m below the cart, the box reaches 2 m below the cart's origin.
    // On a floor top of 0.5 the cart therefore rests at 2.5.
    expectNear(position("Cart"), {3, 2.5f, 0}, 0.02f);

    // Without its body the wheel stays where it was, as a static box.
    body("Cart")->setEnabled(false);
    // Disabling acts at once, without a frame: the body goes, while its collider is kept and
    // changes from part of a body to a static box.
    EXPECT_EQ(physics.bodyCount(), 0u);
    EXPECT_EQ(physics.colliderCount(), 2u);
    EXPECT_EQ(wheel->attachedRigidbody(), nullptr);
    // The ray runs down from y = 10 to -10 and passes both boxes. Hits come nearest first: the
    // wheel's top at 1.5 + 1 = 2.5, then the floor's at 0.5.
    auto hits = physics.raycastAll({3, 10, 0}, {0, -1, 0}, 20, "Default");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, wheel->id());
    EXPECT_NEAR(hits[0].point.y, 2.5f, 0.03f);

    // Back on, it takes the wheel again and carries it.
    body("Cart")->setEnabled(true);
    EXPECT_EQ(wheel->attachedRigidbody(), body("Cart"));
    // Lifted clear of the floor, so that falling shows the body is simulated again and the wheel 1
    // m below shows it still moves along.
    game.find("Cart")->setPosition({3, 8, 0});
    game.seconds(0.25);
    EXPECT_LT(position("Cart").y, 8.0f);
    EXPECT_NEAR(game.find("Cart")->findChild("Wheel")->position().y, position("Cart").y - 1, 1e-4f);
}

TEST_F(BoxCollider3DTest, ColliderAddedUnderABodyLaterJoinsIt) {
    ASSERT_TRUE(game.load(scene({R"({"name": "Cart", "components": [{"type": "RigidBody3D",
        "useGravity": false}, {"type": "BoxCollider3D"}]})"})));
    GameObject& arm = game.world().createObject("Arm", game.find("Cart"));
    arm.setLocalPosition({4, 0, 0});
    // The arm is placed before it gets its collider, and the box joins the body within this call.
    // Two equal boxes at x = 0 and x = 4 put the centre of mass at 2.
    BoxCollider3D& box = arm.addComponent<BoxCollider3D>();
    EXPECT_EQ(box.attachedRigidbody(), body("Cart"));
    expectNear(body("Cart")->centerOfMass(), {2, 0, 0}, 1e-5f);

    // Moved out from under the body, it becomes a static box of its own.
    arm.setParent(nullptr);
    // Unlike adding a collider, the change of parent is checked only after a frame. The cart's
    // centre of mass must then return to its own box.
    game.frame();
    EXPECT_EQ(box.attachedRigidbody(), nullptr);
    expectNear(body("Cart")->centerOfMass(), {0, 0, 0}, 1e-5f);
}

TEST_F(Physics3DTest, BadValuesFromDataAreLoggedWithTheObjectAndTheGameGoesOn) {
    // components is the inside of the crate's component list, and problem is the text an error
    // must contain. Rows with a bad size also hold a good box, so the crate can still land.
    struct Case {
        const char* components;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"type": "RigidBody3D", "mass": 0}, {"type": "BoxCollider3D"})",
         R"(RigidBody3D on "Crate": mass 0)"},
        {R"({"type": "RigidBody3D", "mass": -2}, {"type": "BoxCollider3D"})",
         R"(RigidBody3D on "Crate": mass -2)"},
        {R"({"type": "RigidBody3D", "drag": -1}, {"type": "BoxCollider3D"})",
         R"(RigidBody3D on "Crate": drag -1)"},
        {R"({"type": "RigidBody3D", "angularDrag": -0.5}, {"type": "BoxCollider3D"})",
         R"(RigidBody3D on "Crate": angular drag -0.5)"},
        {R"({"type": "RigidBody3D"}, {"type": "BoxCollider3D"},
            {"type": "BoxCollider3D", "size": [0, 1, 1]})",
         R"(BoxCollider3D on "Crate": size (0, 1, 1))"},
        {R"({"type": "RigidBody3D"}, {"type": "BoxCollider3D"},
            {"type": "BoxCollider3D", "size": [1, -2, 1]})",
         R"(BoxCollider3D on "Crate": size (1, -2, 1))"},
        {R"({"type": "RigidBody3D"}, {"type": "BoxCollider3D", "dynamicFriction": -1})",
         R"(BoxCollider3D on "Crate": friction -1)"},
        {R"({"type": "RigidBody3D"}, {"type": "BoxCollider3D", "bounciness": 2})",
         R"(BoxCollider3D on "Crate": bounciness 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // The log gathers messages across loads, so without this an earlier row's error would be
        // counted against this one.
        game.log.clear();
        ASSERT_TRUE(game.load(scene(
            {kFloor, std::string(R"({"name": "Crate", "position": [0, 3, 0], "components": [)") +
                         c.components + "]}"})));
        EXPECT_TRUE(game.log.contains(engine::LogLevel::Error, c.problem));
        EXPECT_EQ(game.log.texts(engine::LogLevel::Error).size(), 1u);
        // A box with a bad size is left out, so those rows count two as well. Bad friction or
        // bounciness keeps its box and replaces just the value.
        EXPECT_EQ(physics.colliderCount(), 2u) << "the floor and the crate's good box";
        // The crate still falls and lands on its good box, at the fallback values.
        game.seconds(3);
        expectNear(position("Crate"), {0, 1, 0}, 0.02f);
    }
}

TEST_F(Physics3DTest, BadValuesFromCodeAreLoggedWithTheObjectAndRefused) {
    struct Case {
        const char* problem;
        // Both arguments come from the loop, since the scene is loaded afresh for each row and no
        // crate exists yet while the table is built.
        std::function<void(TestGame&, engine::Physics3D&)> act;
    };
    // Looks the component up at each call, because a pointer kept from one row would refer to the
    // scene that the next load replaces.
    auto crate = [](TestGame& g) { return g.component<RigidBody3D>("Crate"); };
    auto box = [](TestGame& g) { return g.component<BoxCollider3D>("Crate"); };
    const Case cases[] = {
        {R"(RigidBody3D on "Crate": mass nan)",
         [&](TestGame& g, auto&) { crate(g)->setMass(kNaN); }},
        {R"(RigidBody3D on "Crate": mass -1)", [&](TestGame& g, auto&) { crate(g)->setMass(-1); }},
        {R"(RigidBody3D on "Crate": mass 0)", [&](TestGame& g, auto&) { crate(g)->mass = 0; }},
        {R"(RigidBody3D on "Crate": drag inf)",
         [&](TestGame& g, auto&) { crate(g)->setDrag(kInf); }},
        {R"(RigidBody3D on "Crate": velocity (nan, 0, 0))",
         [&](TestGame& g, auto&) {
             crate(g)->setVelocity({kNaN, 0, 0});
         }},
        {R"(RigidBody3D on "Crate": angular velocity (0, inf, 0))",
         [&](TestGame& g, auto&) {
             crate(g)->setAngularVelocity({0, kInf, 0});
         }},
        {R"(RigidBody3D on "Crate": force (0, 0, -inf))",
         [&](TestGame& g, auto&) {
             crate(g)->addForce({0, 0, -kInf});
         }},
        {R"(RigidBody3D on "Crate": centre of mass (nan, 0, 0))",
         [&](TestGame& g, auto&) {
             crate(g)->setCenterOfMass({kNaN, 0, 0});
         }},
        {R"(BoxCollider3D on "Crate": size (nan, 1, 1))",
         [&](TestGame& g, auto&) {
             box(g)->setSize({kNaN, 1, 1});
         }},
        {R"(BoxCollider3D on "Crate": size (1, 0, 1))",
         [&](TestGame& g, auto&) {
             box(g)->setSize({1, 0, 1});
         }},
        {R"(BoxCollider3D on "Crate": center (inf, 0, 0))",
         [&](TestGame& g, auto&) {
             box(g)->setCenter({kInf, 0, 0});
         }},
        {R"(RigidBody3D on "Crate": position (nan, 3, 0))",
         [&](TestGame& g, auto&) {
             // The value goes in through the object's transform and not through a physics setter,
             // yet the error has to name the body that reads it.
             g.find("Crate")->setPosition({kNaN, 3, 0});
         }},
        {R"(BoxCollider3D on "Crate": scale (1, nan, 1))",
         [&](TestGame& g, auto&) {
             g.find("Crate")->setLocalScale({1, kNaN, 1});
         }},
        {"gravity (0, nan, 0)",
         [&](TestGame&, auto& p) {
             p.gravity = {0, kNaN, 0};
         }},
        {"ray cast: direction (0, 0, 0)",
         [&](TestGame&, auto& p) { EXPECT_TRUE(p.raycastAll({}, {}, 10, "GUI").empty()); }},
        {"ray cast: direction (nan, 1, 0)",
         [&](TestGame&, auto& p) {
             EXPECT_TRUE(p.raycastAll({}, {kNaN, 1, 0}, 10, "Default").empty());
         }},
        {"ray cast: origin (0, inf, 0)",
         [&](TestGame&, auto& p) {
             EXPECT_TRUE(p.raycastAll({0, kInf, 0}, {0, -1, 0}, 10, "Default").empty());
         }},
        {"ray cast: maxDistance -1",
         [&](TestGame&, auto& p) {
             // With a positive length of 10 this ray would meet the crate's top after 5.5 m, so
             // the empty result comes from the refused length and not from a miss.
             EXPECT_TRUE(p.raycastAll({0, 9, 0}, {0, -1, 0}, -1, "Default").empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        ASSERT_TRUE(game.load(scene({kFloor, R"({"name": "Bystander", "position": [5, 3, 0],
            "components": [{"type": "RigidBody3D"}, {"type": "BoxCollider3D"}]})",
                                     R"({"name": "Crate", "position": [0, 3, 0], "components": [
            {"type": "RigidBody3D"}, {"type": "BoxCollider3D"}]})"})));
        // Cleared after the load, so the single error counted below can only come from the row's
        // own action or the frames that follow it.
        game.log.clear();
        c.act(game, physics);
        // Some rows write a plain field or move the object, so the error may be logged at the step
        // instead of in the call. One frame covers both.
        game.frame();
        EXPECT_TRUE(game.log.contains(engine::LogLevel::Error, c.problem));
        // Logged once, not once a frame.
        game.frames(30);
        EXPECT_EQ(game.log.texts(engine::LogLevel::Error).size(), 1u);
        // The rest of the world goes on: the bystander lands on the floor.
        game.seconds(3);
        expectNear(position("Bystander"), {5, 1, 0}, 0.02f);
        // The system outlives each load, so a gravity written by one row would reach the next. It
        // is put back only after the landing check, so the bystander must fall even in the gravity
        // row.
        physics.gravity = {0, -9.81f, 0};
    }
}

TEST_F(Physics3DTest, SystemAddedAfterTheSceneLoadedTakesItsBodies) {
    // A second game, because the fixture's own already has its system. The scene's components are
    // created first, and addSystem must then pick up those that already exist.
    TestGame late{testing_support::shippedAssets(), false};
    engine::registerPhysics3D(late.registry);
    ASSERT_TRUE(late.load(scene({kFloor, R"({"name": "Crate", "position": [0, 3, 0],
        "components": [{"type": "RigidBody3D"}, {"type": "BoxCollider3D"}]})"})));
    // Declared after late, so it is destroyed before the engine it was built on.
    engine::Physics3D latePhysics(late.engine());
    late.engine().addSystem(&latePhysics);
    late.seconds(3);
    expectNear(late.find("Crate")->position(), {0, 1, 0}, 0.02f);
    EXPECT_EQ(latePhysics.bodyCount(), 1u);
    EXPECT_EQ(latePhysics.colliderCount(), 2u);
}

TEST_F(Physics3DTest, CreateAndDestroyCyclesLeaveTheCountsWhereTheyStarted) {
    ASSERT_TRUE(game.load(scene({kFloor})));
    game.frame();
    // Taken after one frame with only the floor loaded. Each cycle must come back to these
    // numbers, so a leak of even one body or collider stops the test in the round that caused it.
    const size_t bodies = physics.bodyCount();
    const size_t colliders = physics.colliderCount();
    for (int i = 0; i < 100; ++i) {
        GameObject& crate = game.world().createObject("Crate " + std::to_string(i));
        // The x position runs from 0 to 6, well within the floor, which reaches 10 m to each side.
        crate.setPosition({float(i % 7), 2, 0});
        RigidBody3D& rb = crate.addComponent<RigidBody3D>();
        crate.addComponent<BoxCollider3D>();
        GameObject& lid = game.world().createObject("Lid", &crate);
        // Half the crate's height plus half the lid's is 0.5 + 0.25 = 0.75, so the lid sits flush
        // on top. As a child without a body of its own it adds a collider to the crate's body.
        lid.setLocalPosition({0, 0.75f, 0});
        lid.addComponent<BoxCollider3D>().setSize({1, 0.5f, 1});
        ASSERT_EQ(physics.bodyCount(), bodies + 1);
        ASSERT_EQ(physics.colliderCount(), colliders + 2);
        game.frames(2);
        // Different ways out: the body first, a trip through inactive, or all at once.
        if (i % 3 == 0) {
            // Removes the body component alone. Both boxes must stay behind as static colliders,
            // so only the body count falls.
            game.world().destroy(rb);
            game.frame();
            ASSERT_EQ(physics.bodyCount(), bodies);
            ASSERT_EQ(physics.colliderCount(), colliders + 2);
        } else if (i % 3 == 1) {
            // Deactivating the parent takes the lid's collider out too, at once and without a
            // frame. Activating it must bring back both, not one and not duplicates.
            crate.setActive(false);
            ASSERT_EQ(physics.colliderCount(), colliders);
            crate.setActive(true);
            ASSERT_EQ(physics.colliderCount(), colliders + 2);
        }
        // Rounds where i % 3 is 2 arrive here with everything intact, so body, box and lid all go
        // in one call. The counts are compared after a frame has run.
        game.world().destroy(crate);
        game.frame();
        ASSERT_EQ(physics.bodyCount(), bodies);
        ASSERT_EQ(physics.colliderCount(), colliders);
    }
}
