#pragma once
// The vehicle: a body on motorised wheel joints. It stands braked from its
// start, drives during a run and brakes again at the finish. EngineSound and
// CenterOfMass are small helpers that vehicle templates and scenes may carry.

#include <optional>
#include <string>
#include <vector>

#include "constructions/report_once.h"
#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

namespace engine {
class AudioSource;
class RigidBody2D;
class SettingsStore;
class WheelJoint2D;
}  // namespace engine
struct StoredSwitch;

// The sound-effects switch as the store holds it at the moment of playing, read by the game
// state's rule for a fresh scene: no key or a text that is no switch word reads as on (with the
// problem told). GlobalVars.sounds is not consulted.
StoredSwitch soundEffects(const engine::SettingsStore& store);
bool soundEffectsOn(const engine::SettingsStore& store);
// The surface of the level's water that p is under: one of the scenery's "Water …" strips,
// within its width; nothing when p is above water. The engine falls silent and the run view
// splashes by it.
std::optional<float> waterSurfaceAbove(const engine::World& world, engine::Vec3 p);

// One wheel's motor as the vehicle sets it: deg/s of the wheel against the body, and N·m.
struct JointMotor2D {
    float motorSpeed = 0;
    float maxMotorTorque = 0;
};

class Vehicle : public engine::Component {
  public:
    float velocity = 0;  // deg/s given to every wheel's motor during a run (negative drives right)
    float force = 0;     // kept for template data; not used
    engine::Ref<engine::RigidBody2D> torsoRB;  // the body; its object carries the engine sound
    std::vector<engine::Ref<engine::WheelJoint2D>> wheels;  // filled at start, hierarchy order
    std::vector<JointMotor2D> motors;                       // one per wheel, same order

    // Starts driving: centre of mass to the body's origin, every motor to velocity with its
    // template torque, and the engine sound when sound effects are on. Works on a vehicle
    // whose start has not run yet (one spawned at the press of start); that start then keeps
    // it driving.
    void run();
    // Holds every wheel at speed 0 with its template torque and stops the engine sound.
    void breaks();

    // The engine as it is heard while driving: it follows the wheels' speed against the body
    // (pitch and level, from idle at rest to kFullPitch at velocity), falls silent while the
    // vehicle lies on its roof and for good once its body is under water.
    static constexpr float kIdlePitch = 0.7f;
    static constexpr float kFullPitch = 1.15f;
    static constexpr float kIdleLevel = 0.35f;  // of the template's volume
    bool drowned() const { return drowned_; }
    bool flipped() const { return flipped_; }

    static void describe(engine::TypeBuilder<Vehicle>& t);

  protected:
    void onStart() override;
    void onFixedUpdate() override;

  private:
    void collectWheels();
    engine::AudioSource* engineSource();
    // The wheels' mean turning speed against the body over velocity: 0 at rest, 1 at speed.
    float wheelShare() const;
    void followEngine();
    bool collected_ = false;
    bool driving_ = false;
    bool drowned_ = false;
    bool flipped_ = false;
    bool soundWanted_ = false;  // the engine was started by run() and not stopped since
    float engineVolume_ = -1;   // the template's volume, read at the first run
    float share_ = 0;           // wheelShare, smoothed
    ReportOnce report_;
};

class EngineSound : public engine::Component {
  public:
    engine::Ref<engine::AudioSource> engineSound;

    // Unmutes engineSound when sound effects are on; with them off nothing changes. The clip
    // is not used.
    void PlaySound(const std::string& clip);

    static void describe(engine::TypeBuilder<EngineSound>& t);

  private:
    ReportOnce report_;
};

class CenterOfMass : public engine::Component {
  public:
    engine::ObjectRef COM;  // a marker whose local position is the wanted centre of mass

    static void describe(engine::TypeBuilder<CenterOfMass>& t);

  protected:
    // Puts the centre of mass of this object's RigidBody3D at COM's local position.
    void onStart() override;

  private:
    ReportOnce report_;
};
