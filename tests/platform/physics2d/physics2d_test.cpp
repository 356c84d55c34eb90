// The 2D world as a whole: triggers, callbacks that change the world, refused inputs, no
// leaks over many create/destroy cycles, and bridges of light elements under heavy loads.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "physics2d_sim.h"
#include "support/temp_dir.h"

using engine::Collider2D;
using engine::ComponentId;
using engine::GameObject;
using engine::RigidBody2D;
using engine::Vec2;
using physics2d_test::Probe;
using physics2d_test::Sim;

namespace {
// The tests load JSON scenes, run frames and read the outcome from Probe records, transforms,
// point queries, logged errors and the world's counts of bodies, fixtures and joints. The counts
// follow one rule: a collider without a RigidBody2D brings a static body of its own, while a
// collider on or under a body only adds a fixture to it. Tests with a table build a new Sim for
// each row, so nothing carries over between rows. The NaN here reaches the engine through calls,
// because JSON has no way to write it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}

TEST(Physics2DTest, ATriggerEnteredIsReportedOnceToEachSideWithTheOtherCollider) {
    // The rows cover pairs that are easy to miss or to report twice. A ball at x = 0 meets both
    // segments of the edge at their shared corner, yet one report is expected. Box2D makes no
    // contacts between kinematic and static bodies, so those two rows need more than its ordinary
    // contacts. In the last row the collider sits on a child, starts inside the zone and turns
    // with its parent body.
    const struct {
        const char* label;
        const char* scene;
        const char* mover;  // given a velocity of 3 m/s to the right, when set
    } rows[] = {
        {"static trigger, falling ball", R"(
          {"name": "Zone", "components": [{"type": "BoxCollider2D", "size": [4, 1],
            "isTrigger": true}]},
          {"name": "Ball", "position": [0, 3], "components": [
            {"type": "RigidBody2D"}, {"type": "CircleCollider2D", "radius": 0.25}]})",
         nullptr},
        {"edge trigger crossed at a corner", R"(
          {"name": "Zone", "components": [{"type": "EdgeCollider2D", "isTrigger": true,
            "points": [[-2, 0], [0, 0], [2, 0]]}]},
          {"name": "Ball", "position": [0, 3], "components": [
            {"type": "RigidBody2D"}, {"type": "CircleCollider2D", "radius": 0.25}]})",
         nullptr},
        {"kinematic body driven into a static trigger", R"(
          {"name": "Zone", "components": [{"type": "BoxCollider2D", "isTrigger": true}]},
          {"name": "Ball", "position": [-3, 0], "components": [
            {"type": "RigidBody2D", "isKinematic": true}, {"type": "CircleCollider2D"}]})",
         "Ball"},
        {"kinematic trigger passing a static post", R"(
          {"name": "Zone", "position": [-3, 0], "components": [
            {"type": "RigidBody2D", "isKinematic": true},
            {"type": "BoxCollider2D", "isTrigger": true}]},
          {"name": "Ball", "components": [{"type": "BoxCollider2D"}]})",
         "Zone"},
        {"child collider of a body falling inside a trigger", R"(
          {"name": "Zone", "components": [{"type": "BoxCollider2D", "size": [20, 20],
            "isTrigger": true}]},
          {"name": "Body", "position": [0, 5], "rotation": 30, "components": [
            {"type": "RigidBody2D", "angularDrag": 0}],
           "children": [{"name": "Ball", "position": [0.5, 0], "rotation": 15, "components": [
             {"type": "BoxCollider2D", "size": [0.3, 0.2]}]}]})",
         nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Sim sim;
        ASSERT_TRUE(sim.game.load(std::string(R"({"objects": [)") + row.scene + "]}"));
        // The probes are added before the first frame, so an overlap that exists from the start is
        // recorded as well. They sit on the objects that carry the colliders; in the last row that
        // is the child Ball and not Body.
        auto& zone = sim.obj("Zone")->addComponent<Probe>();
        auto& ball = sim.obj("Ball")->addComponent<Probe>();
        if (row.mover) {
            sim.get<RigidBody2D>(row.mover)->setVelocity({3, 0});
        }
        // Only the last row has an object named Body; in the others the lookup gives null and the
        // spin is skipped.
        if (auto* body = sim.get<RigidBody2D>("Body")) {
            body->setAngularVelocity(200);
        }
        // Something else moves every frame, as a camera would, so every step syncs.
        GameObject& camera = sim.game.world().createObject("Camera");
        // The loop runs on after the first touch, which gives a repeated report time to show up.
        for (int i = 0; i < 120; ++i) {
            camera.translate({0.01f, 0, 0});
            sim.game.frame();
        }
        // Comparing whole vectors checks two things at once: exactly one report came, and it named
        // the collider on the other side and not the receiver's own.
        EXPECT_EQ(zone.triggers, std::vector<ComponentId>{sim.get<Collider2D>("Ball")->id()});
        EXPECT_EQ(ball.triggers, std::vector<ComponentId>{sim.get<Collider2D>("Zone")->id()});
    }
}

// The test has two stages. The ball's trigger hook changes many things and lowers the hinge's
// break force; the next step breaks the hinge, and the weight's hook then replaces it with a rope.
// Changes made in a hook have to show up once the frame is over and not before.
TEST(Physics2DTest, CallbacksMayChangeTheWorldAndTheChangesComeAfterThem) {
    Sim sim;
    ASSERT_TRUE(sim.game.load(R"({"objects": [
      {"name": "Zone", "components": [{"type": "BoxCollider2D", "size": [4, 1],
        "isTrigger": true}]},
      {"name": "Ball", "position": [0, 2], "components": [
        {"type": "RigidBody2D"}, {"type": "CircleCollider2D", "radius": 0.25}]},
      {"name": "Cart", "position": [5, 5], "components": [
        {"type": "RigidBody2D", "gravityScale": 0}, {"type": "BoxCollider2D"}]},
      {"name": "Lamp", "position": [10, 0]},
      {"name": "Ceiling", "position": [0, 9], "components": [
        {"type": "RigidBody2D", "isKinematic": true}]},
      {"name": "Weight", "position": [0, 8], "components": [
        {"type": "RigidBody2D", "mass": 10}, {"type": "BoxCollider2D", "size": [0.5, 0.5]},
        {"type": "HingeJoint2D", "anchor": [0, 1], "connectedBody": "Ceiling"}]}]})"));
    auto* cart = sim.get<RigidBody2D>("Cart");
    // At 1 m/s without gravity the cart goes from x = 5 to about 5.5 while the ball falls 1.25 m
    // to the zone, which takes about 0.5 s. The query in the hook looks for it there.
    cart->setVelocity({1, 0});
    auto& ball = sim.obj("Ball")->addComponent<Probe>();
    size_t bodiesInside = 0;
    // Taken after the load and before the first frame: Zone's static body, Ball, Cart, Ceiling and
    // Weight make five.
    size_t bodiesBefore = sim.physics.bodyCount();
    ball.onTrigger = [&](ComponentId) {
        engine::World& world = sim.game.world();
        // Only the collider is destroyed, so the ball's body stays in the count.
        world.destroy(*sim.get<Collider2D>("Ball"));
        sim.obj("Lamp")->addComponent<engine::BoxCollider2D>();
        GameObject& spawned = world.createObject("Spawned");
        spawned.setPosition({20, 5, 0});
        // The position is set before the body is added, so the body is made at (20, 5) and not at
        // the origin.
        spawned.addComponent<RigidBody2D>();
        spawned.addComponent<engine::CircleCollider2D>();
        cart->setKinematic(true);
        sim.get<Collider2D>("Zone")->setEnabled(false);
        // The cart has just been asked to turn kinematic, but it must still be found exactly once
        // in the middle of the callback.
        EXPECT_EQ(sim.physics.overlapPointAll({5.5f, 5}).size(), 1u) << "queries still work";
        bodiesInside = sim.physics.bodyCount();
        // Breaking the hinge from here: the weight's new joint also waits for the step's end.
        sim.get<engine::HingeJoint2D>("Weight")->setBreakForce(1);
    };
    auto& weight = sim.obj("Weight")->addComponent<Probe>();
    weight.onBreak = [&](ComponentId) {
        // The broken hinge was connected to this body, so the hook removes the far end of the
        // joint whose break is being reported.
        sim.game.world().destroy(*sim.obj("Ceiling"));
        auto& rope = sim.obj("Weight")->addComponent<engine::DistanceJoint2D>();
        // No connectedBody is given, so the rope hangs from the world point (0, 10). The fields
        // can still be filled in after addComponent because the joint is made only when the step
        // ends.
        rope.connectedAnchor = {0, 10};
        rope.distance = 3;
        rope.setMaxDistanceOnly(true);
        EXPECT_FALSE(rope.active());
    };

    // The loop stops on the frame that reports the trigger, so the checks below see the world
    // right after that step. The limit of 90 frames keeps a missing trigger from looping forever.
    for (int i = 0; i < 90 && ball.triggers.empty(); ++i) {
        sim.game.frame();
    }
    ASSERT_EQ(ball.triggers.size(), 1u);
    EXPECT_EQ(bodiesInside, bodiesBefore) << "nothing changes inside the callback";
    // Spawned and the lamp's own static body came; the disabled zone's own static body went.
    EXPECT_EQ(sim.physics.bodyCount(), bodiesBefore + 1);
    // The cart was moving at 1 m/s, and turning it kinematic has to drop that speed.
    EXPECT_EQ(cart->velocity(), (Vec2{0, 0}));
    EXPECT_EQ(sim.physics.overlapPointAll({10, 0}).size(), 1u);
    // The zone is disabled and the ball, which is near the origin, has lost its collider, so
    // nothing is left to find here.
    EXPECT_TRUE(sim.physics.overlapPointAll({0, 0}).empty());

    sim.game.frame();  // the weight's hinge breaks on this step
    EXPECT_EQ(weight.breaks.size(), 1u);
    // The hinge is gone and the rope has taken its place, all within the one frame.
    EXPECT_EQ(sim.physics.jointCount(), 1u);
    EXPECT_TRUE(sim.get<engine::DistanceJoint2D>("Weight")->active());
    sim.game.seconds(1);
    EXPECT_LT(sim.obj("Spawned")->position().y, 1);
    EXPECT_LT(sim.obj("Weight")->position().y, 7.05f);
    // The weight is at y = 8, 2 m below the rope's point, so a 3 m rope starts slack. It falls 1 m
    // and is caught at 10 - 3 = 7.
    EXPECT_GT(sim.obj("Weight")->position().y, 6.9f) << "hangs on the new rope";
}

TEST(Physics2DTest, BadInputsAreRefusedWithALineNamingTheObjectAndTheWorldCarriesOn) {
    using Act = std::function<void(Sim&)>;
    // The expected counts tell what a refusal leaves behind. A lone collider refused at load
    // leaves nothing (1, 1). A collider refused on a body leaves the body without a fixture (2,
    // 1). A bad value from a setter leaves the earlier good one in force (2, 2). Mass 0 still
    // gives a body, while the row with a negative linearDrag expects none.
    const struct {
        const char* label;
        const char* bad;  // the components of the Bad object, when the scene has one
        Act act;
        const char* logged;
        size_t bodies, fixtures;  // the Good crate counts one of each
    } rows[] = {
        {"zero box size", R"({"type": "BoxCollider2D", "size": [0, 1]})", nullptr,
         "size [0, 1] refused", 1, 1},
        {"NaN box size from a call", R"({"type": "BoxCollider2D"})",
         [](Sim& s) {
             s.get<engine::BoxCollider2D>("Bad")->setSize({kNaN, 1});
         },
         "size [nan, 1] refused", 2, 2},
        {"zero radius", R"({"type": "CircleCollider2D", "radius": 0})", nullptr, "radius 0 refused",
         1, 1},
        {"negative radius from a call", R"({"type": "CircleCollider2D"})",
         [](Sim& s) { s.get<engine::CircleCollider2D>("Bad")->setRadius(-1); }, "radius -1 refused",
         2, 2},
        {"zero mass", R"({"type": "RigidBody2D", "mass": 0}, {"type": "BoxCollider2D"})", nullptr,
         "mass 0 refused", 2, 2},
        {"NaN mass from a call", R"({"type": "RigidBody2D"}, {"type": "BoxCollider2D"})",
         [](Sim& s) { s.get<RigidBody2D>("Bad")->setMass(kNaN); }, "mass nan refused", 2, 2},
        {"negative drag", R"({"type": "RigidBody2D", "linearDrag": -1})", nullptr,
         "linearDrag -1 refused", 1, 1},
        {"NaN position of a moved body",
         R"({"type": "RigidBody2D", "isKinematic": true}, {"type": "BoxCollider2D"})",
         [](Sim& s) {
             // The body already exists at a good position, so both it and its fixture stay in the
             // world.
             s.obj("Bad")->setPosition({kNaN, 0, 0});
         },
         "position [nan, 0]", 2, 2},
        {"body made at a NaN position", nullptr,
         [](Sim& s) {
             // This row has no Bad object in its scene and makes one here. The position is set
             // first, so the body and the collider are both created at a NaN position and neither
             // enters the world.
             GameObject& o = s.game.world().createObject("Bad");
             o.setPosition({0, kNaN, 0});
             o.addComponent<RigidBody2D>();
             o.addComponent<engine::BoxCollider2D>();
         },
         "position [0, nan]", 1, 1},
        {"zero scale", R"({"type": "BoxCollider2D"})",
         [](Sim& s) {
             // The box was accepted at load. The new scale makes it too small, so its fixture goes
             // and its own static body with it: from 2, 2 down to 1, 1.
             s.obj("Bad")->setLocalScale({0, 0, 1});
         },
         "under 5 mm", 1, 1},
        // Finite but huge: Box2D's mass data would overflow and assert, in Release too.
        {"huge radius on a body",
         R"({"type": "RigidBody2D"}, {"type": "CircleCollider2D", "radius": 1e30})", nullptr,
         "over 1000 m across", 2, 1},
        {"huge scale on a wheel", R"({"type": "RigidBody2D"}, {"type": "CircleCollider2D"})",
         [](Sim& s) {
             // Here the collider hangs on a RigidBody2D, so only the fixture goes and the body
             // remains.
             s.obj("Bad")->setLocalScale({1e7f, 1e7f, 1});
         },
         "over 1000 m across", 2, 1},
        {"huge box", R"({"type": "BoxCollider2D", "size": [1e6, 1]})", nullptr,
         "size [1e+06, 1] at scale [1, 1] refused (over 1000 m across)", 1, 1},
        {"box of huge area on a body",
         R"({"type": "RigidBody2D"}, {"type": "BoxCollider2D", "size": [1e20, 1e20]})", nullptr,
         "over 1000 m across", 2, 1},
        {"circle far from its body",
         R"({"type": "RigidBody2D"}, {"type": "CircleCollider2D", "offset": [1e20, 0]})", nullptr,
         "more than 10000 m from its body", 2, 1},
        {"huge polygon on a body", R"({"type": "RigidBody2D"}, {"type": "PolygonCollider2D",
           "points": [[0, 0], [1e19, 0], [0, 1e19]]})",
         nullptr, "more than 10000 m from its body", 2, 1},
        {"polygon over 1000 m across", R"({"type": "PolygonCollider2D",
           "points": [[0, 0], [2000, 0], [0, 1]]})",
         nullptr, "over 1000 m across (corners 0 and 1)", 1, 1},
        {"polygon of two points", R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 0]]})",
         nullptr, "has 2 points", 1, 1},
        {"polygon of nine points", R"({"type": "PolygonCollider2D", "points": [[3, 0], [2, 2],
           [0, 3], [-2, 2], [-3, 0], [-2, -2], [0, -3], [2, -2], [2.9, -1]]})",
         nullptr, "has 9 points", 1, 1},
        {"non-convex polygon",
         R"({"type": "PolygonCollider2D", "points": [[0, 0], [2, 1], [0, 2], [1, 1]]})", nullptr,
         "is not convex", 1, 1},
        {"polygon with no area",
         R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 1], [2, 2]]})", nullptr,
         "encloses no area", 1, 1},
        {"polygon Box2D would weld flat",
         R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [2, 0], [1, -0.002]]})",
         nullptr, "too thin", 1, 1},
        {"bad polygon from a call",
         R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 1]]})",
         [](Sim& s) {
             // The triangle from the load stays in use when the two points are refused.
             s.get<engine::PolygonCollider2D>("Bad")->setPoints({{0, 0}, {1, 1}});
         },
         "has 2 points", 2, 2},
        {"edge of one point", R"({"type": "EdgeCollider2D", "points": [[0, 0]]})", nullptr,
         "at least 2 points", 1, 1},
        {"edge with a repeated point",
         R"({"type": "EdgeCollider2D", "points": [[0, 0], [0, 0], [1, 0]]})", nullptr,
         "closer than 5 mm", 1, 1},
        {"joint to its own body",
         R"({"type": "RigidBody2D"}, {"type": "HingeJoint2D", "connectedBody": "Bad"})", nullptr,
         "its own body", 2, 1},
        {"zero distance", R"({"type": "RigidBody2D"}, {"type": "DistanceJoint2D", "distance": 0})",
         nullptr, "distance 0 refused", 2, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Sim sim;
        std::string scene = R"({"objects": [{"name": "Good", "position": [-20, 10],
          "components": [{"type": "RigidBody2D"}, {"type": "BoxCollider2D"}]})";
        // A null bad has to be skipped, since it cannot be appended to a string.
        if (row.bad) {
            scene += std::string(R"(, {"name": "Bad", "position": [5, 0], "components": [)") +
                     row.bad + "]}";
        }
        ASSERT_TRUE(sim.game.load(scene + "]}"));
        if (row.act) {
            row.act(sim);
        }
        sim.game.frames(30);
        // The line must name "Bad" in quotes as well as hold the text, so an error about another
        // object does not count.
        EXPECT_TRUE(sim.logged("Bad", row.logged)) << sim.errors();
        EXPECT_EQ(sim.physics.bodyCount(), row.bodies);
        EXPECT_EQ(sim.physics.fixtureCount(), row.fixtures);
        // The joint rows are refused outright, so no row leaves a joint.
        EXPECT_EQ(sim.physics.jointCount(), 0u);
        // Good starts at y = 10 and x = -20, well away from Bad, and must have fallen by more than
        // 1 m.
        EXPECT_LT(sim.obj("Good")->position().y, 9) << "the rest of the world still steps";
    }
}

TEST(Physics2DTest, ComponentsWithoutAPhysicsSystemSayThatOnceEachAndDoNothing) {
    // The false leaves the physics system out. The game is used directly because Sim takes a
    // reference to that system as soon as it is built.
    testing_support::TestGame game(testing_support::shippedAssets(), false);
    ASSERT_TRUE(game.load(R"({"objects": [{"name": "Crate", "position": [0, 3], "components": [
      {"type": "RigidBody2D"}, {"type": "BoxCollider2D"}]}]})"));
    game.frames(10);
    const auto errors = game.log.texts(engine::LogLevel::Error);
    // Two components over ten frames give two lines, so the message comes once for each component
    // and not once a frame.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("RigidBody2D on \"Crate\": no Physics2D system"), std::string::npos);
    EXPECT_NE(errors[1].find("BoxCollider2D on \"Crate\""), std::string::npos);
    // An exact comparison is right here: nothing may move the crate at all.
    EXPECT_EQ(game.find("Crate")->position().y, 3);
    EXPECT_EQ(game.component<RigidBody2D>("Crate")->velocity(), (Vec2{0, 0}));
}

TEST(Physics2DTest, CreatingAndDestroyingAHundredTimesLeavesNothingBehind) {
    // Declared before the Sim, so the directory outlives the game that loads the prefab from it.
    testing_support::TempDir assets;
    assets.write("Prefabs/Cart.json", R"({"name": "Cart", "position": [0, 3], "components": [
        {"type": "RigidBody2D", "mass": 20}, {"type": "BoxCollider2D", "size": [2, 0.5]},
        {"type": "HingeJoint2D", "anchor": [0, 1], "connectedAnchor": [0, 4]},
        {"type": "WheelJoint2D", "connectedBody": "Front", "anchor": [0.8, -0.5]},
        {"type": "WheelJoint2D", "connectedBody": "Back", "anchor": [-0.8, -0.5]}],
      "children": [
        {"name": "Bumper", "position": [1.2, 0], "components": [
          {"type": "BoxCollider2D", "size": [0.2, 0.4]}]},
        {"name": "Sensor", "components": [{"type": "CircleCollider2D", "isTrigger": true}]},
        {"name": "Front", "position": [0.8, -0.5], "components": [
          {"type": "RigidBody2D"}, {"type": "CircleCollider2D", "radius": 0.3},
          {"type": "DistanceJoint2D", "connectedBody": "Back", "distance": 1.6}]},
        {"name": "Back", "position": [-0.8, -0.5], "components": [
          {"type": "RigidBody2D"}, {"type": "CircleCollider2D", "radius": 0.3}]}]})");
    Sim sim(assets.path());
    ASSERT_TRUE(sim.game.load(R"({"objects": [{"name": "Ground", "components": [
      {"type": "EdgeCollider2D", "points": [[-10, 0], [10, 0]]}]}]})"));
    // The ground's own body and fixture are the baseline that the later counts are added to. It
    // has no joints, so the joint count is compared directly.
    const size_t bodies = sim.physics.bodyCount();
    const size_t fixtures = sim.physics.fixtureCount();
    auto expectCounts = [&](size_t b, size_t f, size_t j) {
        EXPECT_EQ(sim.physics.bodyCount(), bodies + b);
        EXPECT_EQ(sim.physics.fixtureCount(), fixtures + f);
        EXPECT_EQ(sim.physics.jointCount(), j);
    };
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE("cycle " + std::to_string(i));
        auto cart = sim.game.engine().instantiate("Prefabs/Cart");
        ASSERT_TRUE(cart.ok()) << cart.error().message;
        sim.game.frame();
        // Cart, Front and Back are the three bodies. Bumper and Sensor have none of their own and
        // join the cart's, which makes five fixtures with the box and the two wheels. The hinge,
        // two wheel joints and the distance joint make four.
        expectCounts(3, 5, 4);
        if (i % 3 == 0) {
            // Both switches are checked without a frame between them, so the whole tree has to
            // leave and return inside setActive. When a cycle divides by both 3 and 5, the next
            // block works on the parts that came back.
            cart.value()->setActive(false);
            expectCounts(0, 0, 0);
            cart.value()->setActive(true);
            expectCounts(3, 5, 4);
        }
        if (i % 5 == 0) {
            // Switching off simulation is not the same as disabling: the body, its fixture and its
            // joints stay in the counts. The cart also turns kinematic while four joints refer to
            // these bodies.
            cart.value()->findChild("Front")->getComponent<RigidBody2D>()->setSimulated(false);
            cart.value()->getComponent<RigidBody2D>()->setKinematic(true);
            sim.game.frame();
            expectCounts(3, 5, 4);
        }
        sim.game.world().destroy(*cart.value().get());
        // The frame gives the destruction time to be carried out before the counts are read.
        sim.game.frame();
        expectCounts(0, 0, 0);
        // A leak would fail every later cycle too, so the first failing cycle ends the loop.
        if (testing::Test::HasFailure()) {
            break;
        }
    }
}

TEST(Physics2DTest, AChainOfLightElementsCarriesFiftyTimesAnElementsMass) {
    // The load weighs 50 times one plank in both runs, 25 kg and 100 kg. An iterative solver finds
    // such mass ratios hard, whatever the masses themselves are.
    for (float mass : {0.5f, 2.0f}) {
        SCOPED_TRACE("elements of " + std::to_string(mass) + " kg");
        // Eight 1 m planks hinged end to end between two fixed pivots 8 m apart.
        std::string objects = R"({"name": "Load", "position": [4, 0.37], "components": [
          {"type": "RigidBody2D", "mass": )" +
                              std::to_string(50 * mass) +
                              R"(}, {"type": "BoxCollider2D", "size": [1, 0.5]}]})";
        // Plank i has its centre at x = i + 0.5 and is hinged by its left end to the right end of
        // plank i - 1. Plank 0 has no neighbour there and hangs from the world point (0, 0); plank
        // 7 gets a second hinge to (8, 0).
        for (int i = 0; i < 8; ++i) {
            objects += R"(, {"name": "Plank )" + std::to_string(i) + R"(", "position": [)" +
                       std::to_string(i + 0.5) + R"(, 0], "components": [
              {"type": "RigidBody2D", "mass": )" +
                       std::to_string(mass) + R"(}, {"type": "BoxCollider2D", "size": [1, 0.2]},
              {"type": "HingeJoint2D", "anchor": [-0.5, 0], )" +
                       (i == 0 ? std::string(R"("connectedAnchor": [0, 0]})")
                               : R"("connectedBody": "Plank )" + std::to_string(i - 1) +
                                     R"(", "connectedAnchor": [0.5, 0]})") +
                       (i == 7 ? R"(, {"type": "HingeJoint2D", "anchor": [0.5, 0],
                                 "connectedAnchor": [8, 0]})"
                               : "") +
                       "]}";
        }
        Sim sim;
        ASSERT_TRUE(sim.game.load(R"({"objects": [)" + objects + "]}"));
        // Eight left-hand hinges and the extra one on the last plank make nine. A missing joint
        // would turn this into a test of something else.
        ASSERT_EQ(sim.physics.jointCount(), 9u);
        sim.game.seconds(5);
        const engine::Vec3 load = sim.obj("Load")->position();
        // Resting on the planks it would be at 0.35; one step per frame sinks it to -0.45.
        EXPECT_GT(load.y, 0.0f);
        // The load starts over the middle hinge at x = 4, between planks 3 and 4, and is held only
        // by contact, so it could also slide off sideways.
        EXPECT_NEAR(load.x, 4, 0.5);
    }
}
