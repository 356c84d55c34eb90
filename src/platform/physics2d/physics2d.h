#pragma once
// 2D rigid-body physics as components. Units: metres, seconds, kilograms,
// newtons; y up; angles in degrees at this surface.
//
// A RigidBody2D makes its object a body. A collider belongs to the body of its
// nearest ancestor (itself included) that has a RigidBody2D, or to a static
// body of its own when there is none. Joints sit on an object with a body and
// connect it to another body, or to a fixed world point when connectedBody is
// empty. The Physics2D system (an EngineSystem) owns the backend world; it
// must be added to the engine before a scene with these components loads.
//
// Transform and body stay in step both ways: a moved kinematic or static
// object moves its colliders at once (a query made right after the move sees
// them), and the step writes simulated poses back to the transforms.
// Changes asked for from inside a physics callback are applied after the step.
//
// Positions and offsets given in an object's local frame (collider offsets and
// points, joint anchors) are scaled by the object's scale, like its shapes.
// Bad values (zero, negative or non-finite sizes, masses and positions, bad
// polygons, a joint to its own body) are refused with an error in the engine
// log naming the object; the rest of the world carries on.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"
#include "platform/engine/engine.h"

namespace engine {

class Physics2D;
class RigidBody2D;

class RigidBody2D : public Component {
  public:
    // Kinematic bodies move only when told to (by their transform or a set velocity);
    // dynamic ones are simulated under gravity. Going kinematic stops the body.
    bool isKinematic = false;
    // A body that is not simulated takes no part in the world: no contacts, no queries.
    bool simulated = true;
    float mass = 1.0f;          // kg, > 0 (dynamic bodies)
    float linearDrag = 0.0f;    // 1/s
    float angularDrag = 0.05f;  // 1/s
    float gravityScale = 1.0f;
    bool fixedRotation = false;

    // Switches between kinematic and dynamic; joints and the centre of mass are kept.
    void setKinematic(bool on);
    // Takes the body out of the world (false) or puts it back (true).
    void setSimulated(bool on);
    // kg; refused (logged) unless finite and > 0.
    void setMass(float kg);
    // 1/s, finite and >= 0.
    void setLinearDrag(float perSecond);
    // 1/s, finite and >= 0.
    void setAngularDrag(float perSecond);
    // A factor on the world's gravity, finite.
    void setGravityScale(float scale);
    // m/s, world frame; zero while the body does not exist.
    Vec2 velocity() const;
    // m/s, world frame.
    void setVelocity(Vec2 v);
    // degrees per second, counter-clockwise positive.
    float angularVelocity() const;
    // degrees per second, counter-clockwise positive.
    void setAngularVelocity(float degPerSecond);
    // The centre of mass in the body's local frame (m); by default the colliders' centroid
    // weighted by their densities.
    Vec2 centerOfMass() const;
    // Moves the centre of mass (local frame); kept across later kinematic switches.
    void setCenterOfMass(Vec2 local);
    // Newtons at the centre of mass, world frame, for the next step.
    void addForce(Vec2 force);
    // The world position of the body's origin (m) as the solver has it; the object's
    // position while the body does not exist.
    Vec2 bodyPosition() const;
    // Degrees, counter-clockwise, not wrapped; the object's z angle without a body.
    float bodyAngle() const;

    // Fields for scene files.
    static void describe(TypeBuilder<RigidBody2D>& t);

  protected:
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

  private:
    friend class Physics2D;
    uint32_t handle_ = 0;  // backend id; 0 when the body does not exist
    bool comSet_ = false;
    Vec2 com_;
};

// Limits on a collider's shape after its object's scale; a shape outside them is refused with
// a line naming its object. Smaller than the collision tolerance collides badly; larger (or
// farther from its body) and its mass or inertia overflows, which Box2D asserts on.
inline constexpr float kMinColliderSize = 0.005f;     // m across (a box's side, a circle's width)
inline constexpr float kMaxColliderSize = 1000.0f;    // m across, also between polygon corners
inline constexpr float kMaxColliderReach = 10000.0f;  // m from its body's origin, on each axis

class Collider2D : public Component {
  public:
    Vec2 offset;  // m, in the object's local frame
    bool isTrigger = false;
    float friction = 0.4f;
    float bounciness = 0.0f;
    float density = 1.0f;  // used only to share a body's mass among its colliders

    // m, object's local frame; rebuilds the shape.
    void setOffset(Vec2 o);
    // A trigger reports overlaps (onTriggerEntered) and does not collide.
    void setTrigger(bool on);
    // The body this collider belongs to, or nullptr for a static collider. Valid for this call.
    RigidBody2D* attachedBody() const;
    // True when a point (world, m) lies inside this collider; false on a body that is not
    // simulated, and always for edges, which have no inside.
    bool overlapPoint(Vec2 world) const;

  protected:
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    // Rebuilds the backend shape after a change of shape fields.
    void refresh();

  private:
    friend class Physics2D;
    uint32_t handle_ = 0;
};

class BoxCollider2D : public Collider2D {
  public:
    Vec2 size{1, 1};  // m, each > 0
    // m, each side finite and > 0; refused (logged) otherwise.
    void setSize(Vec2 s);
    // Fields for scene files.
    static void describe(TypeBuilder<BoxCollider2D>& t);
};

class CircleCollider2D : public Collider2D {
  public:
    float radius = 0.5f;  // m, > 0; scaled by the larger of the object's x and y scale
    // m, finite and > 0; refused (logged) otherwise.
    void setRadius(float r);
    // Fields for scene files.
    static void describe(TypeBuilder<CircleCollider2D>& t);
};

class PolygonCollider2D : public Collider2D {
  public:
    std::vector<Vec2> points;  // convex, 3 to 8 points, local frame (m), either winding
    // Refused (logged) unless the points make a convex polygon of 3 to 8 corners.
    void setPoints(std::vector<Vec2> p);
    // Fields for scene files.
    static void describe(TypeBuilder<PolygonCollider2D>& t);
};

class EdgeCollider2D : public Collider2D {
  public:
    std::vector<Vec2> points;  // a chain of at least 2 points, local frame (m); two-sided
    // Refused (logged) unless there are 2 points or more, each apart from the one before.
    void setPoints(std::vector<Vec2> p);
    // Fields for scene files.
    static void describe(TypeBuilder<EdgeCollider2D>& t);
};

class Joint2D : public Component {
  public:
    // The other body; empty joins to a fixed world point.
    Ref<RigidBody2D> connectedBody;
    // The joint breaks when its reaction force (N) exceeds this. A broken joint is destroyed
    // (the component goes at the end of the frame) and every component of its object gets
    // onJointBroken(joint id).
    float breakForce = std::numeric_limits<float>::infinity();
    // Whether the two joined bodies still collide with each other.
    bool enableCollision = false;
    Vec2 anchor;           // m, on this body, this object's local frame
    Vec2 connectedAnchor;  // m, on the connected body (its local frame), or a world point without
                           // one

    // m, this object's local frame; refused (logged) unless finite.
    void setAnchor(Vec2 a);
    // m, the connected object's local frame, or the world without a connected body.
    void setConnectedAnchor(Vec2 a);
    // Joins to body (not owned; nullptr joins to the world point connectedAnchor).
    void setConnectedBody(RigidBody2D* body);
    // N, >= 0 (infinity: never breaks); refused (logged) when negative or NaN.
    void setBreakForce(float newtons);
    // The reaction force of the last step, N (0 before the first).
    float reactionForce() const;
    // The same force as a vector: what the joint pulled or pushed this object's body with in
    // the last step (N, world frame; zero before the first).
    Vec2 reactionVector() const;
    // True once the backend joint exists; false again at once when it breaks.
    bool active() const { return handle_ != 0; }

  protected:
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    // Rebuilds the backend joint after a change of its fields.
    void refresh();

  private:
    friend class Physics2D;
    uint32_t handle_ = 0;
    bool broken_ = false;  // a broken joint is never rebuilt
};

class HingeJoint2D : public Joint2D {
  public:
    // Fields for scene files.
    static void describe(TypeBuilder<HingeJoint2D>& t);
};

class DistanceJoint2D : public Joint2D {
  public:
    float distance = 1.0f;  // m, > 0
    // When true the bodies may come closer than distance but not further apart.
    bool maxDistanceOnly = false;
    // m, finite and > 0; refused (logged) otherwise.
    void setDistance(float d);
    // A rope (true) or a rigid rod (false).
    void setMaxDistanceOnly(bool on);
    // Fields for scene files.
    static void describe(TypeBuilder<DistanceJoint2D>& t);
};

class WheelJoint2D : public Joint2D {
  public:
    // anchor is on this body (the chassis), connectedAnchor on the wheel.
    bool useMotor = false;
    // degrees per second of the wheel relative to this body, counter-clockwise positive
    float motorSpeed = 0.0f;
    float maxMotorTorque = 10000;    // N·m, >= 0
    float suspensionFrequency = 2;   // Hz, > 0 (without it the wheel would slide off its axis)
    float suspensionDamping = 0.7f;  // damping ratio, >= 0
    float suspensionAngle = 90;  // degrees, world axis along which the wheel travels, at creation
    // Turns the motor on or off without rebuilding the joint.
    void setUseMotor(bool on);
    // degrees per second and N·m (finite, torque >= 0); refused (logged) otherwise.
    void setMotor(float speedDegPerSecond, float maxTorque);
    // Fields for scene files.
    static void describe(TypeBuilder<WheelJoint2D>& t);
};

// A joint that broke: which, on what object, where (the world point it held, m), its load share
// (reaction over break force) when it went, and the engine step it broke in (stepCount() + 1 of
// the step's own fixed update).
struct JointBreak {
    ComponentId joint;
    ObjectId carrier;
    Vec2 point;
    float share = 0;
    uint64_t step = 0;
};

// The 2D world. Add one to the engine; components find it with engine().system<Physics2D>().
// It must be destroyed before the engine; it takes itself out of the engine's systems.
class Physics2D : public EngineSystem {
  public:
    // Does not add itself: call engine.addSystem(&physics).
    explicit Physics2D(Engine& engine);
    // Takes itself out of the engine; components left behind then do nothing.
    ~Physics2D() override;

    Vec2 gravity{0, -9.81f};  // m/s²
    int velocityIterations = 8;
    int positionIterations = 3;
    // Solver steps per fixed step. Several short steps keep hinged chains of light elements
    // stiff under heavy loads far better than more iterations do (see physics2d_world.cpp).
    int subSteps = 4;

    // Pushes moved transforms, steps dt seconds, writes poses back, breaks over-limit joints,
    // then delivers trigger and joint-break callbacks.
    void fixedStep(Engine& engine, double dt) override;

    // Every collider containing the world point (m), skipping those on bodies that are not
    // simulated, in the order the colliders became live (oldest first). Pending transform
    // moves are applied first. The pointers are valid for this call only.
    std::vector<Collider2D*> overlapPointAll(Vec2 point);
    // The same into out (emptied first), for callers that query often and keep the list.
    void overlapPointAll(Vec2 point, std::vector<Collider2D*>& out);

    // Throws the backend world away and builds a fresh one from the live components: every
    // body, then every collider, then every joint, each in object order (roots in creation
    // order, each depth first). Velocities, contacts, the broad-phase tree and handle order
    // all start anew, so what follows depends only on the objects and their fields. Logged
    // and skipped inside a physics callback.
    void rebuildWorld();
    // The same, with the roots in `order` filling the places they hold in creation order in
    // the order given instead, so a caller can make the world independent of which of them
    // was made first. Roots not in `order` keep their places.
    void rebuildWorld(const std::vector<GameObject*>& order);

    // Every joint break since the world was last rebuilt, in the order they happened.
    const std::vector<JointBreak>& breakLog() const;
    // The highest reaction over break force any joint reached at any sub-step since the world
    // was last rebuilt, breaking ones included (above 1); read once per sub-step by the break
    // check, so it costs no physics of its own.
    float peakShare() const;

    // Live backend objects, for tests and benchmarks. Bodies leave out the one internal ground
    // body that world-point joints hang from; an edge collider has one fixture per segment.
    size_t bodyCount() const;
    size_t fixtureCount() const;
    size_t jointCount() const;

  private:
    struct Impl;

  public:
    // The backend itself, for the raw-Box2D baselines of the benchmarks; its members are
    // reachable only through physics2d_backend.h, which includes Box2D.
    Impl& backend() { return *impl_; }

  private:
    // The backend of the system c's engine runs, or nullptr when none was added.
    static Impl* implOf(const Component& c);
    std::unique_ptr<Impl> impl_;
    friend class RigidBody2D;
    friend class Collider2D;
    friend class Joint2D;
    friend class WheelJoint2D;
};

// Registers the 2D physics components for scene files (registry not owned).
void registerPhysics2D(Registry& registry);

}  // namespace engine
