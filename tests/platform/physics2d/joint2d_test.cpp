// Joints: hinges hold pendulums, distance limits, the wheel's motor and suspension, breaking,
// and joints waiting for their bodies and coming back with them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "physics2d_sim.h"

using engine::GameObject;
using engine::HingeJoint2D;
using engine::Joint2D;
using engine::RigidBody2D;
using engine::Vec2;
using physics2d_test::distance;
using physics2d_test::Probe;
using physics2d_test::Sim;

// Each test loads a small JSON scene into a fresh Sim, runs frames and compares positions, speeds
// and joint counts with values that follow from the geometry. Joints and bodies are looked up by
// object name, and jointCount() tells whether the physics world really holds a joint. The load is
// checked with ASSERT before a component is used, because a failed load would leave nothing to
// look up. Limits are given small tolerances, since the solver holds a joint only approximately.
TEST(Joint2DTest, AHingeHoldsAPendulumAtItsLength) {
    // The rows all start the bob level with the pivot and 2 m to its right, so one set of checks
    // fits them. In the turned row the beam at (1, 5) is rotated by 90, which takes its anchor (0,
    // -1) to (1, 0) and puts the pivot at (2, 5). In the scaled row the anchor -1 times the scale
    // 2 gives the same 2 m arm.
    const struct {
        const char* label;
        const char* beam;  // an optional body the pendulum hangs from
        // The fragment ends inside the open components array, after a comma. The load call adds
        // the body and collider and closes it, so the joint is listed before the body it needs.
        const char* bob;
        Vec2 pivot;
    } rows[] = {
        {"world point",
         "",
         R"("position": [2, 5], "components": [
           {"type": "HingeJoint2D", "anchor": [-2, 0], "connectedAnchor": [0, 5]},)",
         {0, 5}},
        {"turned kinematic body",
         R"({"name": "Beam", "position": [1, 5], "rotation": 90, "components": [
           {"type": "RigidBody2D", "isKinematic": true}]},)",
         R"("position": [4, 5], "components": [
           {"type": "HingeJoint2D", "connectedBody": "Beam", "anchor": [-2, 0],
            "connectedAnchor": [0, -1]},)",
         {2, 5}},
        {"scaled bob",
         "",
         R"("position": [2, 5], "scale": 2, "components": [
           {"type": "HingeJoint2D", "anchor": [-1, 0], "connectedAnchor": [0, 5]},)",
         {0, 5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Sim sim;
        // An empty beam adds nothing, so a beam has to bring the comma that separates it from Bob.
        ASSERT_TRUE(sim.game.load(std::string(R"({"objects": [)") + row.beam +
                                  R"({"name": "Bob", )" + row.bob + R"(
          {"type": "RigidBody2D"}, {"type": "CircleCollider2D", "radius": 0.2}]}]})"));
        ASSERT_TRUE(sim.get<HingeJoint2D>("Bob")->active()) << sim.errors();
        GameObject* bob = sim.obj("Bob");
        float lowest = 100;
        float worst = 0;
        bool crossed = false;
        for (int i = 0; i < 120; ++i) {
            sim.game.frame();
            const Vec2 at = bob->position().xy();
            // The worst error over the whole swing is kept, so a hinge that stretches only at full
            // speed is caught too.
            worst = std::max(worst, std::abs(distance(at, row.pivot) - 2));
            lowest = std::min(lowest, at.y);
            crossed = crossed || at.x < row.pivot.x;
        }
        EXPECT_LT(worst, 0.02f);
        // The arc's lowest point is 2 m under the pivot, y = 3 for a pivot at y = 5. The bob is
        // seen once a frame and may skip the exact bottom, hence 1.9.
        EXPECT_LT(lowest, row.pivot.y - 1.9f);
        EXPECT_TRUE(crossed) << "swung through the bottom";
    }
}

TEST(Joint2DTest, ADistanceJointLetsARopeGoSlackButARodNeither) {
    for (bool rope : {true, false}) {
        SCOPED_TRACE(rope ? "rope" : "rod");
        Sim sim;
        ASSERT_TRUE(sim.game.load(std::string(R"({"objects": [
          {"name": "Hook", "position": [0, 10], "components": [
            {"type": "RigidBody2D", "isKinematic": true}]},
          {"name": "Bob", "position": [0, 8], "components": [
            {"type": "RigidBody2D"}, {"type": "CircleCollider2D", "radius": 0.2},
            {"type": "DistanceJoint2D", "connectedBody": "Hook", "distance": 2,
             "maxDistanceOnly": )") +
                                  (rope ? "true" : "false") + "}]}]}"));
        auto* bob = sim.get<RigidBody2D>("Bob");
        // With gravity at 9.81, a throw at 8 m/s can rise 64 / 19.62, about 3.3 m, which is more
        // than the 2 m to the hook. A rope lets the bob go up and must catch it when it falls
        // back. A rod lies along the throw and has to cancel it at once.
        bob->setVelocity({0, 8});  // thrown up towards the hook
        float nearest = 100;
        float furthest = 0;
        for (int i = 0; i < 150; ++i) {
            sim.game.frame();
            const float d = distance(bob->bodyPosition(), {0, 10});
            nearest = std::min(nearest, d);
            furthest = std::max(furthest, d);
        }
        EXPECT_LT(furthest, 2.03f);
        if (rope) {
            // The hook has no collider, so the bob can pass right through its position.
            EXPECT_LT(nearest, 0.5f);
        } else {
            EXPECT_GT(nearest, 1.97f);
        }
    }
}

TEST(Joint2DTest, AWheelMotorTurnsTheWheelAtAboutTheSetSpeedOnItsSuspension) {
    for (float speed : {180.0f, -360.0f}) {
        SCOPED_TRACE(speed);
        Sim sim;
        // The anchor (0, -1) on a chassis at (0, 5) lands on the wheel's centre (0, 4), so the
        // suspension starts unstretched. The chassis is kinematic and stays put under the load.
        ASSERT_TRUE(sim.game.load(std::string(R"({"objects": [
          {"name": "Wheel", "position": [0, 4], "components": [
            {"type": "RigidBody2D"}, {"type": "CircleCollider2D", "radius": 0.3}]},
          {"name": "Chassis", "position": [0, 5], "components": [
            {"type": "RigidBody2D", "isKinematic": true},
            {"type": "WheelJoint2D", "connectedBody": "Wheel", "anchor": [0, -1],
             "useMotor": true, "maxMotorTorque": 100, "suspensionFrequency": 4,
             "motorSpeed": )") + std::to_string(speed) +
                                  "}]}]}"));
        auto* wheel = sim.get<RigidBody2D>("Wheel");
        sim.game.seconds(1);
        // The tolerance needs abs to stay positive for the negative speed: 3.6 for 180 and 7.2 for
        // -360.
        EXPECT_NEAR(wheel->angularVelocity(), speed, std::abs(speed) * 0.02f);
        // The spring holds the wheel near its anchor on the vertical axis.
        EXPECT_NEAR(wheel->bodyPosition().y, 4, 0.05);
        // The spring works along y only, so x gets a much tighter limit. At 4 Hz the wheel sags by
        // 9.81 / (2 * pi * 4)^2, about 0.016 m, within the 0.05 allowed for y.
        EXPECT_NEAR(wheel->bodyPosition().x, 0, 1e-3);

        auto* joint = sim.get<engine::WheelJoint2D>("Chassis");
        // The wheel has to slow down from 180 in one run and reverse from -360 in the other.
        joint->setMotor(90, 100);
        sim.game.seconds(0.5);
        EXPECT_NEAR(wheel->angularVelocity(), 90, 2);
        // Switched off, the motor neither drives nor brakes the wheel.
        joint->setUseMotor(false);
        // Asking for speed 0 after the switch-off makes the check sharp: a motor still running, or
        // turned on again by setMotor, would pull the wheel below 85.
        joint->setMotor(0, 100);
        sim.game.seconds(0.25);
        EXPECT_GT(wheel->angularVelocity(), 85);
    }
}

TEST(Joint2DTest, AJointOverItsBreakForceBreaksOnceAndItsCarrierIsTold) {
    // A 10 kg weight hangs on one hinge: the hinge carries 98.1 N.
    const struct {
        const char* label;
        // Without a connectedAnchor the hinge holds to the ceiling's origin (0, 5). The anchor (0,
        // 1) on the weight at (0, 4) is the same point, so no row starts with a stretched joint.
        const char* hinge;
        float breakForce;
        bool breaks;
    } rows[] = {
        {"world point", R"("anchor": [0, 1], "connectedAnchor": [0, 5])", 50, true},
        {"ceiling body", R"("anchor": [0, 1], "connectedBody": "Ceiling")", 50, true},
        {"under its limit", R"("anchor": [0, 1], "connectedBody": "Ceiling")", 500, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Sim sim;
        ASSERT_TRUE(sim.game.load(std::string(R"({"objects": [
          {"name": "Ceiling", "position": [0, 5], "components": [
            {"type": "RigidBody2D", "isKinematic": true}]},
          {"name": "Weight", "position": [0, 4], "components": [
            {"type": "RigidBody2D", "mass": 10}, {"type": "BoxCollider2D", "size": [0.5, 0.5]},
            {"type": "HingeJoint2D", "breakForce": )") +
                                  std::to_string(row.breakForce) + ", " + row.hinge + "}]}]}"));
        // The joint component is destroyed during the test. A Ref then turns false, where a plain
        // pointer would dangle, and the id is saved now because it cannot be asked for later.
        engine::Ref<HingeJoint2D> joint(sim.get<HingeJoint2D>("Weight"));
        ASSERT_TRUE(joint->active());
        const engine::ComponentId jointId = joint.id();
        auto& carrier = sim.obj("Weight")->addComponent<Probe>();
        auto& other = sim.obj("Ceiling")->addComponent<Probe>();
        // Both start values fail the checks below, so a hook that did not run would be noticed.
        bool activeInCallback = true;
        size_t jointsInCallback = 99;
        carrier.onBreak = [&](engine::ComponentId) {
            activeInCallback = joint && joint->active();
            jointsInCallback = sim.physics.jointCount();
        };

        sim.game.frame();
        if (!row.breaks) {
            sim.game.seconds(0.5);
            EXPECT_TRUE(carrier.breaks.empty());
            EXPECT_TRUE(joint->active());
            EXPECT_NEAR(joint->reactionForce(), 98.1, 1);
            EXPECT_NEAR(sim.obj("Weight")->position().y, 4, 0.01);
            continue;
        }
        EXPECT_EQ(carrier.breaks, std::vector<engine::ComponentId>{jointId});
        EXPECT_FALSE(activeInCallback);
        EXPECT_EQ(jointsInCallback, 0u);
        EXPECT_FALSE(joint) << "the joint component is gone at the end of the frame";
        EXPECT_EQ(sim.physics.jointCount(), 0u);
        EXPECT_TRUE(other.breaks.empty());

        sim.game.seconds(0.5);
        EXPECT_EQ(carrier.breaks.size(), 1u);
        // Half a second of free fall covers about 1.23 m, from 4 to 2.77, so a weight still held
        // by something would stay above 3.
        EXPECT_LT(sim.obj("Weight")->position().y, 3);
    }
}

TEST(Joint2DTest, JointsWaitForTheirBodiesAndComeBackWithThem) {
    Sim sim;
    // The joint comes before the bodies it needs, its own and the arm's.
    ASSERT_TRUE(sim.game.load(R"({"objects": [
      {"name": "Bob", "position": [2, 5], "components": [
        {"type": "HingeJoint2D", "connectedBody": "Arm", "anchor": [-2, 0]},
        {"type": "RigidBody2D"}, {"type": "CircleCollider2D", "radius": 0.2}]},
      {"name": "Arm", "position": [0, 5], "components": [
        {"type": "RigidBody2D", "isKinematic": true}]},
      {"name": "Loner", "components": [{"type": "HingeJoint2D"}]}]})"));
    auto* joint = sim.get<HingeJoint2D>("Bob");
    EXPECT_TRUE(joint->active());
    EXPECT_EQ(sim.physics.jointCount(), 1u);

    auto* arm = sim.get<RigidBody2D>("Arm");
    // No frame runs between these changes and their checks, so the joint has to leave and enter
    // the world within the setEnabled and setActive calls themselves.
    arm->setEnabled(false);
    EXPECT_FALSE(joint->active());
    EXPECT_EQ(sim.physics.jointCount(), 0u);
    arm->setEnabled(true);
    EXPECT_TRUE(joint->active());

    auto* bob = sim.get<RigidBody2D>("Bob");
    // The body ends up dynamic as before, and the joint has to be there after both changes of
    // type.
    bob->setKinematic(true);
    bob->setKinematic(false);
    EXPECT_TRUE(joint->active());
    GameObject* bobObject = sim.obj("Bob");
    bobObject->setActive(false);
    EXPECT_FALSE(joint->active());
    bobObject->setActive(true);
    EXPECT_TRUE(joint->active());
    // A count of 1 shows that coming back did not leave a second joint beside the first.
    EXPECT_EQ(sim.physics.jointCount(), 1u);

    sim.game.seconds(1);
    EXPECT_NEAR(distance(bob->bodyPosition(), {0, 5}), 2, 0.02);
    EXPECT_FALSE(sim.get<HingeJoint2D>("Loner")->active());
    EXPECT_TRUE(sim.logged("Loner", "needs a RigidBody2D"));
    // The one error is Loner's. Bob's joint also came before its bodies, but they arrived, so it
    // must not log anything.
    EXPECT_EQ(sim.game.log.texts(engine::LogLevel::Error).size(), 1u) << sim.errors();
}
