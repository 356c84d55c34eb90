// Rigid bodies: gravity and landing, units, exact mass, centre of mass, kinematic switches,
// and moves made by game code reaching the solver.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics2d_sim.h"

using engine::GameObject;
using engine::RigidBody2D;
using engine::Vec2;
using engine::Vec3;
using physics2d_test::Sim;

TEST(RigidBody2DTest, FallsUnderGravityAndRestsOnStaticGround) {
    const struct {
        const char* label;
        const char* ground;
    } grounds[] = {
        {"box", R"({"type": "BoxCollider2D", "size": [20, 1], "offset": [0, -0.5]})"},
        {"edge chain", R"({"type": "EdgeCollider2D", "points": [[-10, 0], [0.3, 0], [10, 0]]})"},
    };
    for (const auto& row : grounds) {
        SCOPED_TRACE(row.label);
        Sim sim;
        ASSERT_TRUE(sim.game.load(std::string(R"({"objects": [
          {"name": "Ground", "components": [)") +
                                  row.ground + R"(]},
          {"name": "Crate", "position": [0.3, 4, 2], "components": [
            {"type": "RigidBody2D", "mass": 2}, {"type": "BoxCollider2D"}]}]})"));
        GameObject* crate = sim.obj("Crate");
        auto* rb = crate->getComponent<RigidBody2D>();

        sim.game.seconds(0.5);
        // Free fall: y = 4 - g t^2 / 2; the transform follows the solver, z untouched.
        EXPECT_NEAR(crate->position().y, 4 - 0.5 * 9.81 * 0.25, 0.05);
        EXPECT_NEAR(crate->position().y, rb->bodyPosition().y, 1e-4);
        EXPECT_EQ(crate->position().z, 2);

        sim.game.seconds(2.5);
        EXPECT_NEAR(crate->position().y, 0.5, 0.03);
        EXPECT_NEAR(crate->position().x, 0.3, 0.01);
        EXPECT_LT(rb->velocity().length(), 0.05);
        EXPECT_EQ(crate->position().z, 2);
    }
}

TEST(RigidBody2DTest, VelocityIsMetresAndAngularVelocityDegreesPerSecond) {
    Sim sim;
    ASSERT_TRUE(sim.game.load(R"({"objects": [{"name": "Puck", "components": [
      {"type": "RigidBody2D", "gravityScale": 0, "angularDrag": 0},
      {"type": "CircleCollider2D"}]}]})"));
    auto* rb = sim.get<RigidBody2D>("Puck");
    rb->setVelocity({2, 0});
    rb->setAngularVelocity(90);
    sim.game.seconds(1);
    EXPECT_NEAR(sim.obj("Puck")->position().x, 2, 0.01);
    EXPECT_NEAR(sim.obj("Puck")->eulerAngles().z, 90, 0.5);
    EXPECT_NEAR(rb->angularVelocity(), 90, 0.01);
    EXPECT_NEAR(rb->bodyAngle(), 90, 0.5);
    EXPECT_NEAR(rb->velocity().x, 2, 1e-4);
}

TEST(RigidBody2DTest, MassIsTheSetMassWhateverTheCollidersAndTheirDensitiesPlaceIt) {
    Sim sim;
    // Colliders of 1 and 2 m² at densities 1 and 3: Box2D alone would make it 7 kg.
    ASSERT_TRUE(sim.game.load(R"({"objects": [{"name": "Sled", "components": [
      {"type": "RigidBody2D", "mass": 3, "gravityScale": 0},
      {"type": "BoxCollider2D", "offset": [-1, 0], "density": 1}],
      "children": [{"name": "Load", "position": [1, 0], "components": [
        {"type": "BoxCollider2D", "size": [2, 1], "density": 3}]}]}]})"));
    auto* rb = sim.get<RigidBody2D>("Sled");
    // Mass 1 at x = -1 and mass 6 at x = 1.
    EXPECT_NEAR(rb->centerOfMass().x, (-1.0 + 6.0) / 7.0, 1e-4);
    EXPECT_NEAR(rb->centerOfMass().y, 0, 1e-4);

    // 30 N for one step of 1/60 s: dv = F / m dt, through every sub-step of it.
    rb->addForce({30, 0});
    sim.game.frame();
    EXPECT_NEAR(rb->velocity().x, 30.0 / 3.0 / 60.0, 1e-4);

    rb->setMass(6);
    rb->addForce({30, 0});
    sim.game.frame();
    EXPECT_NEAR(rb->velocity().x, 30.0 / 3.0 / 60.0 + 30.0 / 6.0 / 60.0, 1e-4);
    // A force lasts one step only.
    sim.game.frame();
    EXPECT_NEAR(rb->velocity().x, 30.0 / 3.0 / 60.0 + 30.0 / 6.0 / 60.0, 1e-4);
}

TEST(RigidBody2DTest, CenterOfMassIsKeptAcrossKinematicSwitchesAndColliderChanges) {
    Sim sim;
    // Hinged to the world at its origin: it swings only if the set centre of mass counts.
    ASSERT_TRUE(sim.game.load(R"({"objects": [{"name": "Lever", "components": [
      {"type": "RigidBody2D", "isKinematic": true},
      {"type": "BoxCollider2D", "size": [0.5, 0.5]},
      {"type": "HingeJoint2D"}]}]})"));
    auto* rb = sim.get<RigidBody2D>("Lever");
    rb->setCenterOfMass({1, 0});
    EXPECT_EQ(rb->centerOfMass(), (Vec2{1, 0}));

    rb->setKinematic(false);
    EXPECT_NEAR(rb->centerOfMass().x, 1, 1e-5);
    GameObject& tip = sim.game.world().createObject("Tip", sim.obj("Lever"));
    tip.setLocalPosition({-2, 0, 0});
    tip.addComponent<engine::CircleCollider2D>();
    EXPECT_NEAR(rb->centerOfMass().x, 1, 1e-5);

    rb->setKinematic(true);
    rb->setKinematic(false);
    EXPECT_NEAR(rb->centerOfMass().x, 1, 1e-5);
    EXPECT_NEAR(rb->centerOfMass().y, 0, 1e-5);

    sim.game.seconds(0.5);
    EXPECT_LT(rb->bodyAngle(), -10) << "the weight right of the hinge turns it clockwise";
}

TEST(RigidBody2DTest, GoingKinematicStopsTheBodyUntilItIsToldToMove) {
    Sim sim;
    ASSERT_TRUE(sim.game.load(R"({"objects": [{"name": "Crate", "position": [0, 10],
      "components": [{"type": "RigidBody2D"}, {"type": "BoxCollider2D"}]}]})"));
    auto* rb = sim.get<RigidBody2D>("Crate");
    GameObject* crate = sim.obj("Crate");
    sim.game.seconds(0.5);
    ASSERT_LT(rb->velocity().y, -4);

    rb->setKinematic(true);
    EXPECT_EQ(rb->velocity(), (Vec2{0, 0}));
    const Vec3 held = crate->position();
    sim.game.seconds(0.5);
    EXPECT_EQ(crate->position(), held);

    rb->setVelocity({1, 0});
    sim.game.seconds(0.5);
    EXPECT_NEAR(crate->position().x, held.x + 0.5, 1e-3);
    EXPECT_NEAR(crate->position().y, held.y, 1e-4);

    rb->setKinematic(false);
    sim.game.seconds(0.25);
    EXPECT_LT(crate->position().y, held.y - 0.2);
}

TEST(RigidBody2DTest, MovesMadeByGameCodeReachTheSolver) {
    Sim sim;
    ASSERT_TRUE(sim.game.load(R"({"objects": [
      {"name": "Ground", "components": [{"type": "BoxCollider2D", "size": [40, 1],
        "offset": [0, -0.5]}]},
      {"name": "Crate", "position": [0, 0.5], "components": [
        {"type": "RigidBody2D"}, {"type": "BoxCollider2D"}]},
      {"name": "Crane", "children": [{"name": "Hook", "position": [0, 6], "components": [
        {"type": "RigidBody2D", "isKinematic": true}, {"type": "CircleCollider2D"}]}]}]})"));
    sim.game.seconds(0.5);  // the crate settles and sleeps

    // A resting dynamic body picked up by game code is woken where it was put.
    sim.obj("Crate")->setPosition({5, 3, 0});
    sim.obj("Crate")->setEulerAngles({0, 0, 30});
    sim.game.frame();
    auto* crate = sim.get<RigidBody2D>("Crate");
    EXPECT_NEAR(crate->bodyPosition().x, 5, 1e-3);
    EXPECT_NEAR(crate->bodyPosition().y, 3, 0.01);
    EXPECT_NEAR(crate->bodyAngle(), 30, 0.1);
    sim.game.seconds(1);
    EXPECT_NEAR(sim.obj("Crate")->position().y, 0.5, 0.05) << "fell back down";

    // A kinematic body follows its parent object.
    sim.obj("Crane")->setPosition({-4, 1, 0});
    sim.game.frame();
    EXPECT_NEAR(sim.get<RigidBody2D>("Hook")->bodyPosition().x, -4, 1e-5);
    EXPECT_NEAR(sim.get<RigidBody2D>("Hook")->bodyPosition().y, 7, 1e-5);
}

// The physics re-reads only objects moved since its last step; these are the cases that must
// still be seen: more objects moved at once than it keeps a list of, a body below a moved
// parent while an unrelated object (a following camera) moves every frame, and a kinematic
// body riding on a falling one.
TEST(RigidBody2DTest, EveryMoveReachesTheSolverHoweverManyObjectsMoved) {
    Sim sim;
    std::string scene = R"({"objects": [{"name": "Camera"},
      {"name": "Cart", "position": [0, 5], "components": [
        {"type": "RigidBody2D"}, {"type": "BoxCollider2D"}],
       "children": [{"name": "Rider", "position": [0, 1], "components": [
        {"type": "RigidBody2D", "isKinematic": true}, {"type": "CircleCollider2D"}]}]},
      {"name": "Rack", "children": [{"name": "Peg", "position": [0, -3], "components": [
        {"type": "RigidBody2D", "isKinematic": true}, {"type": "CircleCollider2D"}]}]})";
    for (int i = 0; i < 100; ++i) {
        scene += R"(, {"name": "Post)" + std::to_string(i) + R"(", "position": [)" +
                 std::to_string(i) + R"(, -10], "components": [{"type": "BoxCollider2D"}]})";
    }
    ASSERT_TRUE(sim.game.load(scene + "]}"));
    sim.game.frame();

    for (int i = 0; i < 100; ++i) {
        sim.obj("Post" + std::to_string(i))->setPosition({float(i), -20, 0});
    }
    sim.game.frame();
    for (int i : {0, 64, 99}) {
        EXPECT_EQ(sim.physics.overlapPointAll({float(i), -20}),
                  std::vector<engine::Collider2D*>{
                      sim.get<engine::Collider2D>("Post" + std::to_string(i))});
    }

    for (int f = 0; f < 30; ++f) {
        sim.obj("Camera")->setPosition({float(f), 0, -10});
        sim.obj("Rack")->setPosition({0.1f * float(f), 0, 0});
        sim.game.frame();
    }
    EXPECT_NEAR(sim.get<RigidBody2D>("Peg")->bodyPosition().x, 2.9f, 1e-5);
    const engine::Vec3 cart = sim.obj("Cart")->position();
    ASSERT_LT(cart.y, 4.5f) << "the cart fell";
    EXPECT_NEAR(sim.get<RigidBody2D>("Rider")->bodyPosition().y, cart.y + 1, 1e-4);
}
