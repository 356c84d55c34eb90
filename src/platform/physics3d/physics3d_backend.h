#pragma once
// Private to src/platform/physics3d/: the Bullet side of Physics3D. Bullet
// objects carry component ids in their user indices (index, generation),
// never pointers into the scene.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/physics3d/physics3d.h"

namespace engine {

// A RigidBody3D's fields as last read, so a change made from code is seen once.
struct BodyFields {
    float mass = 0;
    bool kinematic = false;
    bool useGravity = false;
    float drag = 0;
    float angularDrag = 0;
    bool freezePosition[3] = {};
    bool freezeRotation[3] = {};
    bool comSet = false;
    Vec3 com;
};

struct Body3D {
    ComponentId id;
    ObjectId object;
    BodyFields seen;
    // The values in use: the last good ones read.
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    Vec3 com;  // object axes, m
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    // Solid colliders in compound child order (collider keys).
    std::vector<uint64_t> children;
    int group = 0;
    // The object's world pose when we last pushed it or wrote it back.
    Vec3 lastPosition;
    Quat lastRotation;
};

enum class Placed { None, Standalone, Child };

struct Collider3D {
    ComponentId id;
    ObjectId object;
    // The component's fields as last read.
    Vec3 center;
    Vec3 size;
    bool trigger = false;
    PhysicMaterial material;
    bool fieldsOk = false;  // center and size passed the checks
    bool scaleOk = true;    // the object's scale and pose are finite
    bool hidden = false;    // scaled to nothing on some axis
    float friction = 0.6f;
    float restitution = 0;
    std::string layer;
    int group = 0;
    uint64_t body = 0;  // the owning body's key, 0 when static
    Placed placed = Placed::None;
    int child = -1;
    // World pose (standalone) or pose in the owning body's object frame (child), and the
    // scaled half extents, as last computed.
    btTransform placement = btTransform::getIdentity();
    btVector3 half{0, 0, 0};
    std::unique_ptr<btBoxShape> box;
    std::unique_ptr<btCollisionObject> standalone;
};

struct Physics3D::Impl {
    explicit Impl(Engine& engine);
    ~Impl();

    // Component hooks.
    void addBody(RigidBody3D& rb);
    void removeBody(ComponentId id);
    // Re-reads a body's fields now (a setter ran).
    void bodyChanged(const RigidBody3D& rb);
    void addCollider(BoxCollider3D& c);
    void removeCollider(ComponentId id);
    void colliderChanged(const BoxCollider3D& c);

    Body3D* body(ComponentId id);
    Collider3D* collider(ComponentId id);
    void setVelocity(Body3D& b, Vec3 v);
    void setAngularVelocity(Body3D& b, Vec3 radiansPerSecond);

    // Brings the backend up to date with the scene: fields, layers, moved transforms.
    void sync();
    void step(double dt, Vec3 gravity);
    std::vector<RaycastHit3D> raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                         std::string_view layer);

    // Internals.
    static BodyFields readFields(const RigidBody3D& rb);
    void adopt();
    void applyBodyFields(Body3D& b, const RigidBody3D& rb, bool initial);
    void setKinematicMode(Body3D& b, bool kinematic);
    void applyGravity(Body3D& b);
    void applyFreeze(Body3D& b, const BodyFields& now, const BodyFields& before, bool initial);
    void readColliderFields(Collider3D& c, const BoxCollider3D& comp, const GameObject& obj);
    bool computePlacement(Collider3D& c, const GameObject& obj);
    void place(Collider3D& c);
    void unplace(Collider3D& c);
    void rebuild(Body3D& b);
    void flushRebuilds();
    void pushPoses();
    void writeBack();
    uint64_t ownerOf(const GameObject& obj) const;
    int layerGroup(const std::string& name);
    std::optional<int> knownLayerGroup(std::string_view name) const;
    void error(const std::string& text);

    Engine& engine;
    World& world;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;

    // Keyed by ComponentId::key(); ordered so iteration is the same on every run.
    std::map<uint64_t, Body3D> bodies;
    std::map<uint64_t, Collider3D> colliders;
    std::unordered_map<uint64_t, uint64_t> bodyOfObject;  // object key -> body key
    std::vector<uint64_t> pendingRebuild;
    // Layer names by group bit.
    std::vector<std::string> layers;
    std::unordered_set<std::string> overflowLogged;
    Vec3 appliedGravity;
    bool gravityLogged = false;
    bool adopted = false;
    uint64_t syncedEpoch = ~uint64_t(0);
};

}  // namespace engine
