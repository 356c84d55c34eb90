#pragma once
// 3D rigid-body physics as components: the moving platforms of a level and the
// box colliders that UI items carry for pointer ray casts. Units: metres,
// seconds, kilograms, newtons; y up; angles in degrees at this surface.
//
// A RigidBody3D makes its object a body. A BoxCollider3D belongs to the body of
// its nearest ancestor (itself included) with a live RigidBody3D, placed by its
// object's pose relative to that body and sized by its lossy scale; with no such
// ancestor it is a static collider of its own. A collider whose object is
// scaled to zero on some axis (a hidden UI panel) takes no part until it grows
// again. Triggers never push anything and are still hit by ray casts.
//
// Layers are object layer names; each distinct name gets a collision group on
// first use ("Default" and "GUI" always have one; at most 32), and ray casts
// look at one layer. Every layer collides with every other.
//
// The Physics3D system (an EngineSystem) owns the backend world; components
// find it with engine().system<Physics3D>(). Transforms and bodies stay in
// step both ways: before each step and each ray cast, objects moved since the
// last look (static colliders, kinematic bodies, and dynamic bodies moved by
// game code) are pushed to the backend, and each step writes the poses of
// dynamic bodies back to their transforms. Layer changes and field changes
// made from code are read at the same moments; the setters apply at once.
//
// Bad values (a non-positive mass or size, anything non-finite) are logged at
// error level, naming the object, and refused; the game carries on.

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"
#include "platform/engine/engine.h"

namespace engine {

class Physics3D;

// Surface settings of a collider, held by value. The defaults are the engine's
// default settings. The backend combines two touching surfaces by multiplying
// their values, and a body uses the mean of its solid colliders' values; it has
// one friction coefficient, so staticFriction is kept for data but not used.
struct PhysicMaterial {
    std::string name;
    float dynamicFriction = 0.6f;  // >= 0
    float staticFriction = 0.6f;   // >= 0
    float bounciness = 0;          // 0 (no bounce) to 1
};

class RigidBody3D : public Component {
  public:
    float mass = 1;  // kg, finite and > 0
    // Kinematic bodies follow their transform and push dynamic ones; dynamic bodies are
    // simulated.
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0;             // 1/s: speed decays as e^(-drag t)
    float angularDrag = 0.05f;  // 1/s, the same for spin
    // Frozen axes (world axes) neither move nor turn, whatever pushes them.
    bool freezePositionX = false;
    bool freezePositionY = false;
    bool freezePositionZ = false;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    // kg; refused (logged) unless finite and > 0.
    void setMass(float kg);
    // Switches between following the transform and being simulated; a body let go keeps
    // the velocity its last kinematic move gave it.
    void setKinematic(bool on);
    void setUseGravity(bool on);
    // 1/s each; refused (logged) unless finite and >= 0.
    void setDrag(float perSecond);
    void setAngularDrag(float perSecond);
    // Freezing an axis zeroes the velocity along it; unfreezing wakes the body.
    void setFreezePosition(bool x, bool y, bool z);
    void setFreezeRotation(bool x, bool y, bool z);
    // Freezes (or releases) all six axes.
    void freezeAll(bool on);

    // m/s of the centre of mass, world axes; zero while the body is not in a world.
    Vec3 velocity() const;
    // m/s, world axes; frozen axes stay at zero; ignored while not in a world.
    void setVelocity(Vec3 metresPerSecond);
    // Degrees per second about the world axes; zero while not in a world.
    Vec3 angularVelocity() const;
    // Degrees per second about the world axes; frozen axes stay at zero.
    void setAngularVelocity(Vec3 degreesPerSecond);
    // Metres from the object's origin along its own axes (scale not applied). Unless set,
    // the volume-weighted centre of the body's solid colliders.
    Vec3 centerOfMass() const;
    // Places the centre of mass (object axes, metres); kept until resetCenterOfMass.
    void setCenterOfMass(Vec3 local);
    // Goes back to the centre computed from the colliders.
    void resetCenterOfMass();
    // Newtons at the centre of mass, world axes, for the next step only; ignored when
    // kinematic or not in a world.
    void addForce(Vec3 newtons);

    static void describe(TypeBuilder<RigidBody3D>& t);

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    friend class Physics3D;
    Physics3D* physics() const;
    // Hands the fields to the backend now.
    void changed();
    bool comSet_ = false;
    Vec3 com_;
};

class BoxCollider3D : public Component {
  public:
    Vec3 center;         // m, in the object's local frame (scaled with it)
    Vec3 size{1, 1, 1};  // m before the object's scale, each finite and > 0
    bool isTrigger = false;
    PhysicMaterial material;

    // Local frame, metres.
    void setCenter(Vec3 local);
    // Metres before scale; refused (logged) unless every axis is finite and > 0.
    void setSize(Vec3 s);
    void setTrigger(bool on);
    // Copies m.
    void setMaterial(const PhysicMaterial& m);
    // The body this collider belongs to, or nullptr for a static collider (or none yet).
    RigidBody3D* attachedRigidbody() const;

    // Scene files set the material as four flat fields beside the others:
    // "materialName", "dynamicFriction", "staticFriction" and "bounciness".
    static void describe(TypeBuilder<BoxCollider3D>& t);

  protected:
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;

  private:
    friend class Physics3D;
    Physics3D* physics() const;
    void changed();
    // What the scene file wrote for the material, copied into it at creation; NaN (or an
    // empty name) where the file left the material alone.
    static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
    std::string fileMaterialName_;
    float fileDynamicFriction_ = kUnset;
    float fileStaticFriction_ = kUnset;
    float fileBounciness_ = kUnset;
};

// One collider crossed by a ray.
struct RaycastHit3D {
    ComponentId collider;  // the BoxCollider3D
    ObjectRef object;      // the collider's object
    Vec3 point;            // world, m
    Vec3 normal;           // world, unit, facing the ray
    float distance = 0;    // m from the ray's origin
};

// The 3D world. Construct it after the engine, add it with engine.addSystem(&p) before the
// scenes that use it load, and destroy it before the engine.
class Physics3D : public EngineSystem {
  public:
    using RaycastHit3D = engine::RaycastHit3D;

    // Rays longer than this (an infinite maxDistance) are cut to it, m.
    static constexpr float kMaxRayLength = 10000;

    // Keeps a reference to engine, which must outlive this system.
    explicit Physics3D(Engine& engine);
    // Removes itself from the engine and frees every backend object.
    ~Physics3D() override;
    Physics3D(const Physics3D&) = delete;
    Physics3D& operator=(const Physics3D&) = delete;

    // m/s², read before every step; a non-finite value is logged and the last good one kept.
    Vec3 gravity{0, -9.81f, 0};

    // Syncs moved transforms, runs one step of dt seconds, writes dynamic poses back.
    void fixedStep(Engine& engine, double dt) override;

    // Every collider on the named layer that the ray from origin (world, m) along direction
    // (any length but zero) crosses within maxDistance m, nearest first. Transforms moved
    // since the last step are synced first. Rays starting inside a box miss that box. Bad
    // input is logged and gives no hits; an unknown layer gives no hits.
    std::vector<RaycastHit3D> raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                         std::string_view layer);

    // Backend objects now in the world, for tests and benchmarks: rigid bodies, and
    // accepted colliders (hidden zero-scale ones included).
    size_t bodyCount() const;
    size_t colliderCount() const;

  private:
    friend class RigidBody3D;
    friend class BoxCollider3D;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Registers RigidBody3D and BoxCollider3D for scene files; a second call adds nothing.
void registerPhysics3D(Registry& registry);

}  // namespace engine
