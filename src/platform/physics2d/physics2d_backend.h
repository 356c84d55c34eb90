#pragma once
// The Box2D side of Physics2D. Private to src/platform/physics2d/.
//
// Every backend object carries one of our handles in its user data, never a pointer:
// b2Body -> a Body record, b2Fixture -> a Collider record, b2Joint -> a Joint record. The
// records name their components by ComponentId and are resolved through the World on use,
// so a component that has gone simply fails to resolve.

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/format.h"
#include "platform/physics2d/physics2d.h"

namespace engine {

// An object's pose in the plane, as read from its transform (m, degrees).
struct Pose2 {
    float x = 0, y = 0, angleDeg = 0;
    friend bool operator==(const Pose2&, const Pose2&) = default;
    bool finite() const;
};

// Where a collider's object sits in its body's frame, and the object's scale.
struct Placement {
    b2Vec2 position{0, 0};
    float angle = 0;  // radians
    b2Vec2 scale{1, 1};
    friend bool operator==(const Placement& a, const Placement& b) {
        return a.position == b.position && a.angle == b.angle && a.scale == b.scale;
    }
};

struct Physics2D::Impl : public b2ContactListener {
    // What a body's mass was last worked out from.
    struct MassInputs {
        float mass = 0;
        bool comSet = false;
        Vec2 com;
        friend bool operator==(const MassInputs& a, const MassInputs& b) {
            return a.mass == b.mass && a.comSet == b.comSet && a.com.x == b.com.x &&
                   a.com.y == b.com.y;
        }
    };
    struct Body {
        b2Body* body = nullptr;
        ComponentId component;  // the RigidBody2D, or the collider that owns a static body
        bool colliderOwned = false;
        ObjectId object;
        Pose2 pose;             // the transform's pose when last pushed or written back
        b2Vec2 solverPosition;  // the solver's pose at that time
        float solverAngle = 0;
        bool poseRefused = false;  // a non-finite pose was logged; quiet until it is fixed
        bool massApplied = false;  // our mass is on the body, worked out from massInputs
        MassInputs massInputs;
    };
    struct Collider {
        ComponentId collider;
        ObjectId object;
        uint32_t body = 0;     // the Body record the fixtures are on, 0 when none
        bool ownBody = false;  // a static body made for this collider alone
        uint32_t target = 0;   // the rigid body it belongs to, 0 for a static collider
        Placement placement;   // what the fixtures were built with
        std::vector<b2Fixture*> fixtures;
        std::string refusal;  // the last problem logged, so a repeat stays quiet
    };
    struct Joint {
        b2Joint* joint = nullptr;
        ComponentId component;
        ObjectId object;  // the carrier
        uint32_t bodyA = 0;
        uint32_t bodyB = 0;  // 0: the ground body
        float breakForce = 0;
        float reaction = 0;
        b2Vec2 reactionOnA{0, 0};  // the force on the carrier's body, last sub-step
        size_t slot = 0;           // its place in jointList while that is fresh
    };
    struct Waiting {
        ComponentId joint;
        bool reported = false;
    };
    // A change asked for while the world may not be changed, applied after the step.
    struct Pending {
        enum class Kind { Body, Collider, Joint, DropBody, DropCollider, DropJoint } kind;
        ComponentId component;
        uint32_t handle = 0;
    };
    struct TriggerEvent {
        ComponentId a, b;
    };
    struct BreakEvent {
        ComponentId joint;
        ObjectId carrier;
    };

    Impl(Physics2D& owner, Engine& engine);
    ~Impl() override;

    // ---- entry points from components (each defers itself when the world is busy) ----
    void reconcileBody(RigidBody2D& rb);
    void dropBody(RigidBody2D& rb);
    void reconcileCollider(Collider2D& c);
    void dropCollider(Collider2D& c);
    void reconcileJoint(Joint2D& j);
    void dropJoint(Joint2D& j);

    // ---- the step ----
    void step(float dt);
    void syncTransforms();
    // Which bodies to compare with their objects' poses: all of them, those whose objects
    // moved (collectMoved), or those below an object touched in this round (after writeBack).
    enum class PushScope { All, Moved, UnderTouched };
    void pushMovedBodies(PushScope scope);
    bool underTouched(const GameObject& o) const;
    bool collectMoved();
    void addSubtree(const GameObject& o);
    bool moved(ObjectId id) const;
    static bool objectLess(ObjectId a, ObjectId b) {
        return a.index != b.index ? a.index < b.index : a.generation < b.generation;
    }
    void refreshLists();
    void writeBack();
    void checkBreaks(float invDt);
    void scanKinematicTriggers();
    void dispatch();
    void applyPending();
    bool busy() const { return dispatching_ > 0 || world.IsLocked(); }

    // ---- bodies ----
    void createBody(RigidBody2D& rb);
    void configureBody(RigidBody2D& rb, Body& rec);
    void destroyBodyNow(uint32_t handle);
    void applyMass(uint32_t bodyHandle);
    void pickUpColliders(GameObject& bodyObject);
    uint32_t addBodyRecord(b2Body* body, const Component& maker, bool colliderOwned);

    // ---- colliders ----
    // The rigid body handle a collider on obj belongs to (0: none, a static collider).
    uint32_t targetFor(const GameObject& obj) const;
    Placement placementFor(const GameObject& colliderObj, uint32_t target) const;
    void attach(uint32_t handle, Collider2D& c, uint32_t target, const Placement& placement);
    void destroyFixtures(Collider& rec);
    void dropColliderNow(uint32_t handle);

    // ---- joints ----
    void createJoint(Joint2D& j);
    void destroyJointNow(uint32_t handle, bool wait);
    void retryWaitingJoints();
    void reportLonelyJoints();
    void updateSuspension(b2Body* body);
    void setWheelStiffness(b2WheelJoint& joint, const WheelJoint2D& w);
    void motorChanged(WheelJoint2D& w);

    // ---- helpers ----
    Body* bodyRec(uint32_t handle);
    void forgetBody(uint32_t handle);
    // The body and collider records by handle (handles only grow, up to a rebuild), so the
    // lookups of joints, point queries and contacts need no map search.
    std::vector<Body*> bodyAt;
    std::vector<Collider*> colliderAt;
    Collider* colliderRec(uint32_t handle) const {
        return handle < colliderAt.size() ? colliderAt[handle] : nullptr;
    }
    template <class T>
    T* resolve(ComponentId id) const {
        return componentAs<T>(scene.component(id));
    }
    void notifyTrigger(ComponentId self, ComponentId other);
    template <class Call>
    void eachComponentOf(const GameObject& o, Call&& call);
    std::vector<ComponentId> idScratch;
    bool idScratchInUse = false;
    std::vector<TriggerEvent> dispatchTriggers;
    std::vector<BreakEvent> dispatchBreaks;
    void refuse(const Component& c, const std::string& problem);
    void noteCollider(Collider& rec, const Collider2D& c, const std::string& problem);

    // ---- b2ContactListener ----
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    Physics2D& owner;
    Engine& engine;
    World& scene;
    b2World world;
    b2Body* ground = nullptr;
    uint32_t nextHandle = 1;
    // Ordered by handle, that is by the order things went live: deterministic iteration.
    std::map<uint32_t, Body> bodies;
    std::map<uint32_t, Collider> colliders;
    std::map<uint32_t, Joint> joints;
    std::vector<Waiting> waiting;
    std::vector<Pending> pending;
    std::vector<TriggerEvent> triggerEvents;
    std::vector<BreakEvent> breakEvents;
    // Since the last rebuild: every break in order, and the highest load share of any joint.
    std::vector<JointBreak> breakLog;
    float peakShare = 0;
    // Touching fixture pairs per collider pair (by Collider handle), so a collider made of
    // several fixtures enters once.
    // Sorted by pair; a vector, so a contact beginning allocates nothing once it has room.
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, int>> touching;
    // Trigger pairs with no dynamic body, which Box2D never pairs; found by scanKinematicTriggers.
    // Sorted and unique; kept as vectors, with the scan's scratch, so a steady frame allocates
    // nothing here.
    std::vector<std::pair<uint32_t, uint32_t>> kinematicOverlaps;
    std::vector<std::pair<uint32_t, uint32_t>> overlapScratch;
    std::vector<b2Fixture*> queryScratch;
    std::vector<uint32_t> pointHits;  // overlapPointAll's, kept between queries
    uint64_t syncedEpoch = ~uint64_t(0);
    // Flat views of the three maps in handle order, for the walks of every step (a map's
    // records never move); rebuilt after a record or a fixture comes or goes.
    std::vector<Body*> bodyList;
    std::vector<std::pair<uint32_t, Collider*>> colliderList;
    std::vector<std::pair<uint32_t, b2Fixture*>> sensorList;  // every trigger fixture
    // What the break check reads and writes of a joint every sub-step, side by side: the
    // loads measured live here (the Joint record's copy is brought up to date when the list
    // is rebuilt); read them through jointLoad.
    struct JointSlot {
        uint32_t handle;
        b2Joint* joint;
        b2Body* bodyA;
        b2Body* bodyB;
        float breakForce;
        float reaction;
        b2Vec2 reactionOnA;
    };
    std::vector<JointSlot> jointList;
    // The slot of a live joint's record, with the latest loads.
    const JointSlot& jointLoad(Joint& rec) {
        refreshLists();
        return jointList[rec.slot];
    }
    bool listsStale = true;
    // Scratch kept between steps, so a steady step allocates nothing.
    std::vector<std::pair<int, size_t>> writeScratch;
    std::vector<size_t> overScratch;
    std::vector<ObjectId> movedObjects;
    int dispatching_ = 0;
    // Proxies created or touched since Box2D last drained its move buffer; see settleProxies.
    int proxyChurn = 0;
    void settleProxies(int churn);
    void rebuild(const std::vector<GameObject*>& order);
    void setUpWorld();
    void forgetHandles();
};

// Shape building and validation (physics2d_shapes.cpp).
namespace shapes2d {
// The shapes of a collider placed on its body, or an error text naming the problem.
struct Built {
    std::vector<b2PolygonShape> polygons;
    std::vector<b2CircleShape> circles;
    std::vector<b2EdgeShape> edges;
    std::string problem;
};
Built build(const Collider2D& c, const Placement& p);
// Checks points given from a call, before the scale is known; empty when acceptable.
std::string polygonProblem(const std::vector<Vec2>& points);
std::string edgeProblem(const std::vector<Vec2>& points);
}  // namespace shapes2d

// The registered name of a physics component, for messages.
const char* physicsTypeName(const Component& c);

}  // namespace engine
