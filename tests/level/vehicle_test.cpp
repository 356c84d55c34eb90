// The vehicle's motors and engine sound, and how the shipped vehicles drive.

#include "level/vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "level/global_vars.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"
#include "platform/sound/audio_source.h"
#include "support/test_game.h"

using engine::AudioSource;
using engine::GameObject;
using engine::RigidBody2D;
using engine::WheelJoint2D;
using testing_support::TestGame;

namespace {

// A cart whose two wheels start with different motors, plus a nested third wheel and one on
// an inactive child, hanging from a fixed ceiling so nothing moves much.
const char* kCart = R"({"objects": [
  {"name": "Cart", "tag": "Vehicle", "components": [
    {"type": "Vehicle", "velocity": -300, "torsoRB": "Cart/Torso"}],
   "children": [
    {"name": "Torso", "components": [
      {"type": "RigidBody2D", "mass": 10, "gravityScale": 0},
      {"type": "BoxCollider2D", "size": [1, 0.4], "offset": [0.5, 0]},
      {"type": "AudioSource", "clip": "Sounds/engine_loop", "loop": true},
      {"type": "WheelJoint2D", "connectedBody": "Cart/A", "anchor": [-0.5, -0.3],
       "motorSpeed": 100, "maxMotorTorque": 40},
      {"type": "WheelJoint2D", "connectedBody": "Cart/B", "anchor": [0.5, -0.3],
       "useMotor": true, "motorSpeed": -20, "maxMotorTorque": 70}],
     "children": [
      {"name": "Hub", "components": [
        {"type": "RigidBody2D", "mass": 1, "gravityScale": 0},
        {"type": "WheelJoint2D", "connectedBody": "Cart/C", "maxMotorTorque": 5}]},
      {"name": "Spare", "active": false, "components": [
        {"type": "RigidBody2D", "mass": 1, "gravityScale": 0},
        {"type": "WheelJoint2D", "connectedBody": "Cart/C", "maxMotorTorque": 99}]}]},
    {"name": "A", "position": [-0.5, -0.3], "components": [
      {"type": "RigidBody2D", "gravityScale": 0}, {"type": "CircleCollider2D", "radius": 0.2}]},
    {"name": "B", "position": [0.5, -0.3], "components": [
      {"type": "RigidBody2D", "gravityScale": 0}, {"type": "CircleCollider2D", "radius": 0.2}]},
    {"name": "C", "position": [0, -0.5], "components": [
      {"type": "RigidBody2D", "gravityScale": 0}, {"type": "CircleCollider2D", "radius": 0.1}]}]}
]})";

// A vehicle with a body and its engine sound and no wheels at all.
const char* kSled = R"({"objects": [
  {"name": "Sled", "tag": "Vehicle", "components": [
    {"type": "Vehicle", "velocity": -300, "torsoRB": "Sled/Torso"}],
   "children": [
    {"name": "Torso", "components": [
      {"type": "RigidBody2D", "mass": 10, "gravityScale": 0},
      {"type": "BoxCollider2D", "size": [1, 0.4], "offset": [0.5, 0.1]},
      {"type": "AudioSource", "clip": "Sounds/engine_loop", "loop": true}]}]}
]})";

// What one wheel joint's motor is set to. Equality is exact, which works because the tests expect
// the configured numbers themselves and not results of a simulation.
struct Motor {
    bool on;
    float speed;
    float torque;
    friend bool operator==(const Motor&, const Motor&) = default;
};
// Lets a failed comparison print readable motors. It has to stay in the same namespace as Motor,
// since gtest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Motor& m) {
    return os << "{" << m.on << ", " << m.speed << " deg/s, " << m.torque << " N·m}";
}

// Copies the settings in the order of v.wheels, so a comparison with a list checks the collecting
// order as well as the values. The result is a snapshot and has to be taken again after each run()
// or breaks().
std::vector<Motor> motorsOf(const Vehicle& v) {
    std::vector<Motor> out;
    for (const auto& w : v.wheels) {
        out.push_back({w->useMotor, w->motorSpeed, w->maxMotorTorque});
    }
    return out;
}

// Expects a child named Torso with an AudioSource under the root, as both kCart and kSled have.
AudioSource& engineOf(TestGame& game, const char* root) {
    return *game.find(root)->findChild("Torso")->getComponent<AudioSource>();
}

}  // namespace

TEST(VehicleTest, CollectsLiveWheelsInHierarchyOrderAndStandsBrakedWithTheirTorque) {
    TestGame game;
    ASSERT_TRUE(game.load(kCart));
    // The wheels are collected and braked in this first frame. Until then the joints hold what the
    // scene gave them: 100 with the motor off, and -20 with it on.
    game.frame();
    Vehicle& v = *game.component<Vehicle>("Cart");
    // The inactive "Spare" wheel is left out; the nested "Hub" wheel comes after the torso's.
    EXPECT_EQ(motorsOf(v), (std::vector<Motor>{{true, 0, 40}, {true, 0, 70}, {true, 0, 5}}));
    EXPECT_FALSE(engineOf(game, "Cart").isPlaying());

    // Every wheel takes the vehicle's velocity of -300, while the torques 40, 70 and 5 stay those
    // of the joints.
    v.run();
    EXPECT_EQ(motorsOf(v),
              (std::vector<Motor>{{true, -300, 40}, {true, -300, 70}, {true, -300, 5}}));
    EXPECT_TRUE(engineOf(game, "Cart").isPlaying());

    // Braking leaves the motors on with speed 0, so each wheel is held with its own torque. With
    // the motor off it would roll freely.
    v.breaks();
    EXPECT_EQ(motorsOf(v), (std::vector<Motor>{{true, 0, 40}, {true, 0, 70}, {true, 0, 5}}));
    EXPECT_FALSE(engineOf(game, "Cart").isPlaying());
    EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty());
}

TEST(VehicleTest, WithoutWheelsOnlyTheSoundAndTheCentreOfMassChange) {
    TestGame game;
    ASSERT_TRUE(game.load(kSled));
    game.frame();
    Vehicle& v = *game.component<Vehicle>("Sled");
    RigidBody2D& body = *game.find("Sled")->findChild("Torso")->getComponent<RigidBody2D>();
    // The collider's offset puts the centre of mass at x = 0.5 to begin with, so the 0 expected
    // after run() is a real change.
    ASSERT_NEAR(body.centerOfMass().x, 0.5f, 1e-5);
    v.run();
    game.frame();
    EXPECT_NEAR(body.centerOfMass().x, 0, 1e-5);
    EXPECT_NEAR(body.centerOfMass().y, 0, 1e-5);
    EXPECT_TRUE(engineOf(game, "Sled").isPlaying());
    v.breaks();
    EXPECT_FALSE(engineOf(game, "Sled").isPlaying());
    // An empty wheel list is a valid state: run() and breaks() still switch the sound and log no
    // error.
    EXPECT_TRUE(v.wheels.empty());
    EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty());
}

// A vehicle spawned at the press of start is sent off before its own start has run: it drives
// at once, and that start does not brake it again.
TEST(VehicleTest, RunBeforeStartDrivesAndTheStartKeepsItDriving) {
    TestGame game;
    ASSERT_TRUE(game.load(kCart));
    Vehicle& v = *game.component<Vehicle>("Cart");
    v.run();  // the scene has not had its first frame
    // No frame has passed, so run() itself must have filled the motors.
    ASSERT_FALSE(v.motors.empty());
    EXPECT_TRUE(engineOf(game, "Cart").isPlaying());
    // The vehicle's own start comes in this frame, after run(). Braking here would set the speed
    // to 0 and stop the sound.
    game.frame();
    EXPECT_TRUE(engineOf(game, "Cart").isPlaying());
    // The front wheel is the torso's first joint, which the scene gives motor off, speed 100 and
    // torque 40. Only the torque may survive.
    EXPECT_EQ(motorsOf(v).front(), (Motor{true, v.velocity, 40}));
}

TEST(VehicleTest, EngineSoundFollowsTheStoredSwitchAtTheMomentOfPlaying) {
    struct Case {
        const char* stored;  // nullptr: no "sounds" key
        bool on;
        bool reported;  // a text that is no switch word keeps the fresh scene's "on" and says so
    };
    // Upper or lower case and surrounding spaces make no difference to a switch word. An empty
    // text and "0" are no switch words, so they count as on and are reported, while an absent key
    // is on without a report.
    for (const Case& c :
         {Case{nullptr, true, false}, Case{"True", true, false}, Case{"true", true, false},
          Case{"TRUE", true, false}, Case{"False", false, false}, Case{"false", false, false},
          Case{"FALSE", false, false}, Case{" False ", false, false}, Case{"maybe", true, true},
          Case{"", true, true}, Case{"0", true, true}}) {
        // The quotes tell an empty stored text from an absent key in a failure message.
        SCOPED_TRACE(c.stored ? std::string("\"") + c.stored + "\"" : "(absent)");
        TestGame game;
        ASSERT_TRUE(game.load(kCart));
        game.frame();
        if (c.stored) {
            game.store.seedString("sounds", c.stored);  // after load: read when playing
        }
        EXPECT_EQ(soundEffectsOn(game.store), c.on);
        Vehicle& v = *game.component<Vehicle>("Cart");
        v.run();
        EXPECT_EQ(engineOf(game, "Cart").isPlaying(), c.on);
        v.breaks();
        v.run();  // every run reads the store again, and a bad text is told once
        EXPECT_EQ(engineOf(game, "Cart").isPlaying(), c.on);
        const auto errors = game.log.texts(engine::LogLevel::Error);
        // The switch has been read three times by now, once directly and once in each run(), yet a
        // bad text may leave only one error. The assertion also guards errors[0] below.
        ASSERT_EQ(errors.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            // The message has to name both the store's location and the key, so that a reader of
            // the log can find the bad entry.
            EXPECT_NE(errors[0].find(game.store.location() + ": key \"sounds\""), std::string::npos)
                << errors[0];
        }
    }
}

// The game state of a fresh scene and the engine sound read any stored switch alike.
TEST(VehicleTest, TheGameStateAndTheEngineSoundAgreeOnTheStoredSwitch) {
    for (const char* stored : {"True", "false", "maybe", ""}) {
        SCOPED_TRACE(std::string("\"") + stored + "\"");
        TestGame game;
        // The store is filled before the load, because the state is checked right after it with no
        // frame in between.
        game.store.seedInt("Levels", 1);
        game.store.seedString("sounds", stored);
        game.store.seedString("music", "True");
        ASSERT_TRUE(game.load(R"({"objects": [{"name": "Scripts", "components": [
          {"type": "GlobalVars"}]}]})"));
        // The two readers are compared with each other, not with a fixed value. The unreadable
        // texts matter most here, since each reader could fall back to a different default.
        EXPECT_EQ(game.component<GlobalVars>("Scripts")->sounds, soundEffectsOn(game.store));
    }
}

TEST(VehicleTest, PlaySoundUnmutesWhenSoundsAreOnAndNeverMutes) {
    struct Case {
        const char* stored;
        bool mutedBefore;
        bool mutedAfter;
    };
    // All four combinations of switch and mute. Only a muted source with sounds on changes; with
    // sounds off the source keeps its state, even when that is unmuted.
    for (const Case& c : {Case{"True", true, false}, Case{"True", false, false},
                          Case{"False", true, true}, Case{"False", false, false}}) {
        SCOPED_TRACE(std::string(c.stored) + (c.mutedBefore ? ", muted" : ", unmuted"));
        TestGame game;
        game.store.seedString("sounds", c.stored);
        ASSERT_TRUE(game.load(R"({"objects": [{"name": "Car", "components": [
          {"type": "AudioSource", "clip": "Sounds/engine_loop"},
          {"type": "EngineSound", "engineSound": "Car"}]}]})"));
        AudioSource& source = *game.component<AudioSource>("Car");
        source.setMute(c.mutedBefore);
        // The name passed is not the source's clip, and the mute flag must come out the same
        // whatever it says.
        game.component<EngineSound>("Car")->PlaySound("Sounds/ignored");
        EXPECT_EQ(source.mute, c.mutedAfter);
    }
}

TEST(VehicleTest, CenterOfMassPutsTheBodysCentreAtTheMarker) {
    TestGame game;
    ASSERT_TRUE(game.load(R"({"objects": [{"name": "Platform", "position": [3, 1, 0],
      "components": [{"type": "RigidBody3D", "mass": 5}, {"type": "BoxCollider3D", "size": [4, 1, 1]},
                     {"type": "CenterOfMass", "COM": "Platform/Weight"}],
      "children": [{"name": "Weight", "position": [1.5, -0.25, 0]}]}]})"));
    game.frame();
    // The centre is given in the body's own space: the marker's offset (1.5, -0.25, 0) comes back
    // as it is, without the platform's position (3, 1, 0) added. The collider has no offset, so
    // without the marker x would be 0.
    const engine::Vec3 com = game.component<engine::RigidBody3D>("Platform")->centerOfMass();
    EXPECT_NEAR(com.x, 1.5f, 1e-5);
    EXPECT_NEAR(com.y, -0.25f, 1e-5);
    EXPECT_NEAR(com.z, 0, 1e-5);
}

// The shipped vehicles on flat static ground: they set off to the right at a sensible speed,
// stay on their wheels, and climb a gentle slope.
TEST(VehicleTest, ShippedVehiclesDriveRightOnFlatGroundWithoutFlipping) {
    for (const char* name : {"Prefabs/Vehicles/Vehicle1", "Prefabs/Vehicles/Vehicle2",
                             "Prefabs/Vehicles/Vehicle3", "Prefabs/Vehicles/Vehicle4"}) {
        SCOPED_TRACE(name);
        TestGame game;
        ASSERT_TRUE(game.load(R"({"objects": [{"name": "Ground", "components": [
          {"type": "EdgeCollider2D", "points": [[-20, 0], [80, 0]], "friction": 0.8}]}]})"));
        // Placed 0.6 above the ground line, so the vehicle has to drop and settle before anything
        // is measured.
        auto made = game.engine().instantiate(name, {0, 0.6f, 0}, engine::Quat{});
        ASSERT_TRUE(made.ok()) << made.error().message;
        GameObject* torso = made->get()->findChild("Torso");
        ASSERT_NE(torso, nullptr);
        game.seconds(0.5);  // settles on its suspension, braked
        // Distance is counted from the settled place, so a small shift during the drop is not
        // taken for driving.
        const float settledX = torso->position().x;
        EXPECT_NEAR(settledX, 0, 0.05f) << "a braked vehicle does not roll";
        made->get()->getComponent<Vehicle>()->run();
        float worstTilt = 0;
        // The tilt is sampled in each of the 300 frames and the largest is kept. A look at the end
        // alone would miss a vehicle that tipped over and came back.
        for (int i = 0; i < 300; ++i) {
            game.frame();
            const float a = torso->getComponent<RigidBody2D>()->bodyAngle();
            worstTilt = std::max(worstTilt, std::abs(a));
        }
        const float travelled = torso->position().x - settledX;
        // The lower limit catches wheels that spin without moving the vehicle, the upper one a
        // runaway. The ground reaches to x = 80, so a vehicle within these limits is still over
        // it.
        EXPECT_GT(travelled, 5.0f);
        EXPECT_LT(travelled, 40.0f);
        EXPECT_LT(worstTilt, 20.0f);
        // The ground lies at y = 0, so a torso below it has fallen through.
        EXPECT_GT(torso->position().y, 0.0f);
        EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty());
    }
}

TEST(VehicleTest, ShippedVehiclesClimbAGentleSlope) {
    for (const char* name : {"Prefabs/Vehicles/Vehicle1", "Prefabs/Vehicles/Vehicle2",
                             "Prefabs/Vehicles/Vehicle3", "Prefabs/Vehicles/Vehicle4"}) {
        SCOPED_TRACE(name);
        TestGame game;
        // Flat for 3 m, then 10 degrees up for 30 m.
        ASSERT_TRUE(game.load(R"({"objects": [{"name": "Ground", "components": [
          {"type": "EdgeCollider2D", "points": [[-10, 0], [3, 0], [32.54, 5.21]], "friction": 0.8}]}]})"));
        auto made = game.engine().instantiate(name, {0, 0.6f, 0}, engine::Quat{});
        ASSERT_TRUE(made.ok()) << made.error().message;
        // One frame is enough for the vehicle's start to run. Unlike on the flat ground, it is
        // sent off without time to settle.
        game.frame();
        made->get()->getComponent<Vehicle>()->run();
        game.seconds(8);
        GameObject* torso = made->get()->findChild("Torso");
        // The slope ends at 3 + 30 * cos 10° = 32.54 and 30 * sin 10° = 5.21. At x = 15 the ground
        // is 12 * tan 10° = 2.1 high, so a torso above 2.5 there is still clear of the slope. The
        // height check also fails a vehicle that passed the end and dropped.
        EXPECT_GT(torso->position().x, 15.0f);
        EXPECT_GT(torso->position().y, 2.5f);
    }
}

// The engine as it is heard: idle and low at the start, higher and louder as the wheels come up
// to speed, and silent once the car has driven off the edge into the water or lies on its roof.
TEST(VehicleTest, TheEngineFollowsTheWheelsAndFallsSilentInTheWaterOrOnItsRoof) {
    struct Case {
        const char* what;
        float angle;  // the car's turn at its spawn, degrees
        bool drowns;
    };
    for (const Case& c : {Case{"drives off the edge into the water", 0, true},
                          Case{"lies on its roof", 180, false}}) {
        SCOPED_TRACE(c.what);
        TestGame game;
        // Ground to x = 6, then a pit with water whose surface is at y = -2, 8 m wide.
        ASSERT_TRUE(game.load(R"({"objects": [
          {"name": "Ground", "components": [
            {"type": "EdgeCollider2D", "points": [[-20, 0], [6, 0], [6, -6], [30, -6]],
             "friction": 0.8}]},
          {"name": "Scenery", "children": [
            {"name": "Water 0", "position": [10, -2, -1], "components": [
              {"type": "TiledSprite", "sprite": "pit_floor", "dimensions": [800, 100]}]}]}]})"));
        auto made = game.engine().instantiate("Prefabs/Vehicles/Vehicle1", {0, 0.6f, 0},
                                              engine::Quat::euler(0, 0, c.angle));
        ASSERT_TRUE(made.ok()) << made.error().message;
        game.seconds(0.5);
        Vehicle& v = *made->get()->getComponent<Vehicle>();
        AudioSource& hum = *made->get()->findChild("Torso")->getComponent<AudioSource>();
        v.run();
        ASSERT_EQ(game.audio.sources.size(), 1u);
        const engine::RecordingAudio::Source& heard = game.audio.sources.back();
        EXPECT_EQ(heard.pitch, Vehicle::kIdlePitch) << "it sets off at idle";
        const float full = hum.volume;
        game.frame();
        if (c.drowns) {
            game.seconds(1.0);
            EXPECT_GT(heard.pitch, Vehicle::kIdlePitch + 0.2f) << "up to speed";
            EXPECT_GT(heard.volume, full * Vehicle::kIdleLevel + 0.1f);
            EXPECT_LE(heard.pitch, Vehicle::kFullPitch * 1.2f);
            EXPECT_TRUE(hum.isPlaying());
        }
        game.seconds(4);
        EXPECT_EQ(v.drowned(), c.drowns);
        if (!c.drowns) {
            EXPECT_TRUE(v.flipped());
        }
        EXPECT_FALSE(heard.playing) << "silent";
        EXPECT_FALSE(hum.isPlaying());
        EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty());
    }
}

// Crests a bridge or a landscape puts in a vehicle's way, driven at the vehicle's own motor
// speed from a few run-ups: flat into a slope down, a slope up into flat, and a dip. Up to the
// 1:2 slope (26.6°) that levels build with, no vehicle turns over; a 1:1 crest still throws
// all but the long bus onto its roof, which the player learns from "flipped".
TEST(VehicleTest, ShippedVehiclesFlipOnlyOverCrestsSteeperThanALevelNeeds) {
    struct Crest {
        const char* what;
        const char* ground;  // points, driven from x = 0 to the right
        bool flips[4];       // car, jeep, truck, bus
    };
    const Crest crests[] = {
        {"flat into 1:2 down", "[[-10, 0], [6, 0], [14, -4], [60, -4]]", {}},
        {"1:2 up into flat", "[[-10, 0], [6, 0], [14, 4], [60, 4]]", {}},
        {"dip 1:2 down then up", "[[-10, 0], [6, 0], [10, -2], [14, 0], [60, 0]]", {}},
        {"flat into 1:1 down", "[[-10, 0], [6, 0], [10, -4], [60, -4]]", {true, true, true, false}},
    };
    for (const Crest& c : crests) {
        for (int n = 1; n <= 4; ++n) {
            for (float runUp : {0.0f, 0.37f, 0.71f}) {
                SCOPED_TRACE(std::string(c.what) + ", Vehicle" + std::to_string(n) + ", run-up " +
                             std::to_string(runUp));
                TestGame game;
                ASSERT_TRUE(game.load(std::string(R"({"objects": [{"name": "Ground", "components": [
                  {"type": "EdgeCollider2D", "friction": 0.8, "points": )") +
                                      c.ground + "}]}]}"));
                auto made =
                    game.engine().instantiate("Prefabs/Vehicles/Vehicle" + std::to_string(n),
                                              {-runUp, 0.6f, 0}, engine::Quat{});
                ASSERT_TRUE(made.ok()) << made.error().message;
                GameObject* torso = made->get()->findChild("Torso");
                game.seconds(0.3);
                made->get()->getComponent<Vehicle>()->run();
                // Turned past 120° for a second, as a run's watch calls a flip.
                float worstTilt = 0;
                float upsideDown = 0;
                bool flipped = false;
                for (int i = 0; i < 60 * 10 && !flipped && torso->position().x < 20; ++i) {
                    game.frame();
                    const float up = torso->up().y;
                    worstTilt = std::max(worstTilt, std::acos(std::clamp(up, -1.0f, 1.0f)));
                    upsideDown = up < -0.5f ? upsideDown + 1 / 60.0f : 0;
                    flipped = upsideDown >= 1;
                }
                EXPECT_EQ(flipped, c.flips[n - 1]) << "worst tilt " << worstTilt * 57.29578f << "°";
                if (!flipped) {
                    EXPECT_GE(torso->position().x, 20.0f) << "drove on over the crest";
                }
            }
        }
    }
}
