#include "level/vehicle.h"

#include "level/global_vars.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"
#include "platform/sound/audio_source.h"
#include "store_keys.h"

StoredSwitch soundEffects(const engine::SettingsStore& store) {
    // Read as a fresh scene's game state reads the switch, so both agree on any stored text.
    return readStoredSwitch(store, kSoundsKey, GlobalVars::kSoundsAtStart);
}

bool soundEffectsOn(const engine::SettingsStore& store) {
    return soundEffects(store).on;
}

namespace {
// The switch at the moment of playing; a bad stored text is reported once by the player.
bool soundEffectsOn(const engine::Component& player, ReportOnce& report, std::string_view type) {
    const StoredSwitch read = soundEffects(player.engine().store());
    if (!read.problem.empty()) {
        report.error(player, type, read.problem);
    }
    return read.on;
}
}  // namespace

void Vehicle::describe(engine::TypeBuilder<Vehicle>& t) {
    t.field("velocity", &Vehicle::velocity);
    t.field("force", &Vehicle::force);
    t.field("torsoRB", &Vehicle::torsoRB);
    t.op("run", &Vehicle::run);
    t.op("breaks", &Vehicle::breaks);
}

void Vehicle::collectWheels() {
    wheels.clear();
    motors.clear();
    for (engine::WheelJoint2D* w : gameObject().getComponentsInChildren<engine::WheelJoint2D>()) {
        wheels.emplace_back(w);
        motors.push_back({w->motorSpeed, w->maxMotorTorque});
    }
    collected_ = true;
}

void Vehicle::onStart() {
    if (driving_) {
        return;  // spawned and sent off in the same frame
    }
    collectWheels();
    breaks();
}

engine::AudioSource* Vehicle::engineSource() {
    engine::RigidBody2D* body = torsoRB.get();
    if (!body) {
        report_.error(*this, "Vehicle", "torsoRB is not set or gone; no engine sound");
        return nullptr;
    }
    auto* source = body->gameObject().getComponent<engine::AudioSource>();
    if (!source) {
        report_.error(*this, "Vehicle",
                      "no AudioSource on \"" + body->gameObject().name() + "\"; no engine sound");
    }
    return source;
}

void Vehicle::breaks() {
    for (size_t i = 0; i < motors.size() && i < wheels.size(); ++i) {
        motors[i].motorSpeed = 0;
        // A wheel whose joint broke off is simply gone.
        if (engine::WheelJoint2D* w = wheels[i].get()) {
            w->setUseMotor(true);
            w->setMotor(motors[i].motorSpeed, motors[i].maxMotorTorque);
        }
    }
    if (engine::AudioSource* source = engineSource()) {
        source->stop();
    }
}

void Vehicle::run() {
    if (!collected_ && !started()) {
        collectWheels();
    }
    driving_ = true;
    if (engine::RigidBody2D* body = torsoRB.get()) {
        body->setCenterOfMass({0, 0});
    }
    for (size_t i = 0; i < motors.size() && i < wheels.size(); ++i) {
        motors[i].motorSpeed = velocity;
        if (engine::WheelJoint2D* w = wheels[i].get()) {
            w->setUseMotor(true);
            w->setMotor(motors[i].motorSpeed, motors[i].maxMotorTorque);
        }
    }
    if (soundEffectsOn(*this, report_, "Vehicle")) {
        if (engine::AudioSource* source = engineSource()) {
            source->play();
        }
    }
}

void EngineSound::describe(engine::TypeBuilder<EngineSound>& t) {
    t.field("engineSound", &EngineSound::engineSound);
    t.op("PlaySound", &EngineSound::PlaySound);
}

void EngineSound::PlaySound(const std::string& /*clip*/) {
    if (!soundEffectsOn(*this, report_, "EngineSound")) {
        return;
    }
    if (engine::AudioSource* source = engineSound.get()) {
        source->setMute(false);
    } else {
        report_.error(*this, "EngineSound", "engineSound is not set or gone; nothing to unmute");
    }
}

void CenterOfMass::describe(engine::TypeBuilder<CenterOfMass>& t) {
    t.field("COM", &CenterOfMass::COM);
}

void CenterOfMass::onStart() {
    auto* body = gameObject().getComponent<engine::RigidBody3D>();
    engine::GameObject* marker = COM.get();
    if (!body || !marker) {
        report_.error(*this, "CenterOfMass",
                      !body ? "no RigidBody3D on this object; centre of mass left alone"
                            : "COM is not set or gone; centre of mass left alone");
        return;
    }
    body->setCenterOfMass(marker->localPosition());
}
