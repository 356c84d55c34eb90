/*
 * Drives a vehicle's wheel motors and keeps an engine sound in step with them, with a water test
 * and two small components beside it. Start gathers the wheel joints and brakes them; run() sets
 * them turning and starts the sound, and breaks() stops both. While soundWanted_ holds, each fixed
 * step goes through followEngine(), which tests for water, then for lying on the roof, and last
 * turns wheel speed into pitch and volume. drowned_ and flipped_ change only there, so they keep
 * their values while no sound is followed.
 */
#include "level/vehicle.h"

#include <algorithm>
#include <cmath>

#include "level/global_vars.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"
#include "platform/sound/audio_source.h"
#include "platform/toolkit/sprites.h"
#include "shared/store_keys.h"

StoredSwitch soundEffects(const engine::SettingsStore& store) {
    // Read as a fresh scene's game state reads the switch, so both agree on any stored text.
    return readStoredSwitch(store, kSoundsKey, GlobalVars::kSoundsAtStart);
}

bool soundEffectsOn(const engine::SettingsStore& store) {
    return soundEffects(store).on;
}

// The first matching strip in child order wins. A strip's own y counts as its surface, and a point
// exactly at that height is not under it.
std::optional<float> waterSurfaceAbove(const engine::World& world, engine::Vec3 p) {
    const engine::GameObject* scenery = world.find("Scenery");
    if (!scenery) {
        return std::nullopt;
    }
    const float pixels = engine::pixelScale(engine::findToolkitCamera(world));
    for (const engine::GameObject* child : scenery->children()) {
        if (child->name().rfind("Water ", 0) != 0) {
            continue;
        }
        const auto* water = child->getComponent<engine::TiledSprite>();
        // The sprite's width is in pixels, so half of it is divided by the pixel scale: 1280 at
        // 100 pixels a unit reaches 6.4 units either side. Without a sprite or a positive scale
        // the reach is 0.
        const float half = water && pixels > 0 ? water->dimensions.x * 0.5f / pixels : 0;
        const engine::Vec3 w = child->position();
        if (p.y < w.y && std::abs(p.x - w.x) <= half) {
            return w.y;
        }
    }
    return std::nullopt;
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
        // The torque is read before run() or breaks() touches the joint, and both hand it back
        // unchanged.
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
    soundWanted_ = false;
    if (engine::AudioSource* source = engineSource()) {
        source->stop();
    }
}

void Vehicle::run() {
    // Before start the lists are still empty, so the wheels are gathered here. Setting driving_
    // then makes onStart() return early instead of braking the vehicle again.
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
            // Read only once, because followEngine() writes scaled levels to this same source; a
            // second run would otherwise take such a level for the full volume.
            if (engineVolume_ < 0) {
                engineVolume_ = source->volume;
            }
            share_ = 0;
            source->setPitch(kIdlePitch);
            source->setVolume(engineVolume_ * kIdleLevel);
            source->play();
            soundWanted_ = !drowned_;
        }
    }
}

// Averages over the wheels still joined to a body and ignores direction. With velocity -600, the
// torso at 10 and wheels at -290 and -590, the differences are 300 and 600, their mean 450 and the
// share 0.75. Zero velocity returns early because it is the divisor.
float Vehicle::wheelShare() const {
    const engine::RigidBody2D* body = torsoRB.get();
    if (!body || velocity == 0) {
        return 0;
    }
    float sum = 0;
    int n = 0;
    for (const auto& ref : wheels) {
        const engine::WheelJoint2D* w = ref.get();
        const engine::RigidBody2D* wheel = w ? w->connectedBody.get() : nullptr;
        if (wheel) {
            sum += std::abs(wheel->angularVelocity() - body->angularVelocity());
            ++n;
        }
    }
    return n == 0 ? 0 : std::clamp(sum / float(n) / std::abs(velocity), 0.0f, 1.5f);
}

void Vehicle::onFixedUpdate() {
    if (soundWanted_) {
        followEngine();
    }
}

void Vehicle::followEngine() {
    engine::RigidBody2D* body = torsoRB.get();
    // Looked up directly rather than through engineSource(), so a torso or source lost during the
    // drive is passed over without an error message.
    engine::AudioSource* source =
        body ? body->gameObject().getComponent<engine::AudioSource>() : nullptr;
    if (!source) {
        return;
    }
    const engine::GameObject& torso = body->gameObject();
    if (waterSurfaceAbove(world(), torso.position())) {
        // A drowned engine does not start again this run.
        drowned_ = true;
        soundWanted_ = false;
        source->stop();
        return;
    }
    // On its roof past the side (with a margin either way, so a tumble does not flicker).
    const float up = (torso.rotation() * engine::Vec3{0, 1, 0}).y;
    // up is 1 when upright and -1 when upside down. Between -0.2 and 0.2 the last state stays, so
    // the sound stops at a tilt of about 102 degrees and returns below about 78.
    if (!flipped_ && up < -0.2f) {
        flipped_ = true;
        source->stop();
    } else if (flipped_ && up > 0.2f) {
        flipped_ = false;
        source->play();
    }
    if (flipped_) {
        return;
    }
    // A tenth of a second to follow: the wheels' speed jitters on every bump.
    constexpr float kFollow = 1 - 0.8464817f;  // 1 - exp(-1/6): 0.1 s at 60 steps a second
    // From 0 towards a steady 1, share_ is about 0.15 after one step and 0.63 after six.
    share_ += (wheelShare() - share_) * kFollow;
    const float s = std::min(share_, 1.2f);
    // A share of 0.5 gives pitch 0.925 and 0.675 of the template's volume; at the 1.2 limit the
    // pitch reaches 1.24 while the volume stays capped at full.
    source->setPitch(kIdlePitch + (kFullPitch - kIdlePitch) * s);
    source->setVolume(engineVolume_ * std::min(1.0f, kIdleLevel + (1 - kIdleLevel) * s));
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
    // Passed on without conversion, so the value is relative to the marker's own parent.
    body->setCenterOfMass(marker->localPosition());
}
