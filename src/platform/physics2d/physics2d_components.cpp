// The physics components: their hooks, setters and data fields. Everything that touches
// Box2D goes through Physics2D::Impl, which defers it while the world must not change.

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d_backend.h"

namespace engine {

namespace {

// Gives bodies, colliders and joints a life in the solver while their own fields stay the settings
// it is built from. Enabling a component asks the backend to reconcile it, which creates or
// updates the Box2D object and stores its handle in handle_; disabling drops that object and
// clears the handle. Number and vector setters check the value first, store it in the field, then
// either reconcile again or write straight to the Box2D object. A handle of 0 means nothing is in
// the solver, so getters fall back to a default or to the transform. Fields set while a component
// is not live wait for onEnabled to read them.
bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Logs a value refused from a call; the component keeps its old value.
void refuseCall(const Component& c, const std::string& problem) {
    c.engine().log().error(componentPlace(physicsTypeName(c), c.gameObject().name()) + ": " +
                           problem + "; the old value is kept");
}

void reportNoSystem(const Component& c) {
    c.engine().log().error(componentPlace(physicsTypeName(c), c.gameObject().name()) + ": " +
                           "no Physics2D system was added to the engine; it does nothing");
}

template <class T>
void describeCollider(TypeBuilder<T>& t) {
    t.field("offset", &Collider2D::offset);
    t.field("isTrigger", &Collider2D::isTrigger);
    // Friction, bounciness and density are read when attach makes the fixtures, so a direct write
    // to one shows only after the next rebuild. On a RigidBody2D, density shifts the centroid and
    // the inertia but not the total, which applyMass scales to mass.
    t.field("friction", &Collider2D::friction);
    t.field("bounciness", &Collider2D::bounciness);
    t.field("density", &Collider2D::density);
}

template <class T>
void describeJoint(TypeBuilder<T>& t) {
    // The cast turns a pointer to a Joint2D member into a pointer to a member of T, which is valid
    // because T derives from Joint2D.
    t.field("connectedBody", static_cast<Ref<RigidBody2D> T::*>(&Joint2D::connectedBody));
    t.field("breakForce", &Joint2D::breakForce);
    t.field("enableCollision", &Joint2D::enableCollision);
    t.field("anchor", static_cast<Vec2 T::*>(&Joint2D::anchor));
    t.field("connectedAnchor", static_cast<Vec2 T::*>(&Joint2D::connectedAnchor));
}

}  // namespace

// ---- RigidBody2D ----

namespace {
// A template so that it need not name the backend type, which only the components may.
template <class Impl>
b2Body* bodyOf(Impl* impl, uint32_t handle) {
    // Handles are numbered from 1, so 0 is free to mean that no body was made, for example because
    // its settings were refused.
    if (!impl || !handle) {
        return nullptr;
    }
    auto* rec = impl->bodyRec(handle);
    return rec ? rec->body : nullptr;
}
}  // namespace

// createBody also takes over colliders already made below this object and retries waiting joints,
// so the components of a scene may be enabled in any order.
void RigidBody2D::onEnabled() {
    if (Physics2D::Impl* impl = Physics2D::implOf(*this)) {
        impl->reconcileBody(*this);
    } else {
        reportNoSystem(*this);
    }
}

void RigidBody2D::onDisabled() {
    if (Physics2D::Impl* impl = Physics2D::implOf(*this)) {
        impl->dropBody(*this);
    }
    // dropBody already clears the handle; this line matters when there is no system left to call.
    handle_ = 0;
}

// Harmless after an earlier onDisabled: the handle is 0 by then and dropBody returns at once.
void RigidBody2D::onDestroyed() {
    onDisabled();
}

void RigidBody2D::setKinematic(bool on) {
    isKinematic = on;
    // A component that is not live must not reach the solver here, so only the field changes.
    if (Physics2D::Impl* impl = Physics2D::implOf(*this); impl && live()) {
        impl->reconcileBody(*this);
    }
}

// Off disables the Box2D body but keeps it, with its handle and joints; disabling the component
// destroys it instead.
void RigidBody2D::setSimulated(bool on) {
    simulated = on;
    if (Physics2D::Impl* impl = Physics2D::implOf(*this); impl && live()) {
        impl->reconcileBody(*this);
    }
}

// Goes through reconcileBody because Box2D derives mass from the fixtures: applyMass must scale
// their mass data to this value. On a kinematic body the new mass is applied once it turns
// dynamic.
void RigidBody2D::setMass(float kg) {
    if (!std::isfinite(kg) || kg <= 0) {
        refuseCall(*this, "mass " + toText(kg) + " refused (must be finite and above 0)");
        return;
    }
    mass = kg;
    if (Physics2D::Impl* impl = Physics2D::implOf(*this); impl && live()) {
        impl->reconcileBody(*this);
    }
}

void RigidBody2D::setLinearDrag(float perSecond) {
    if (!std::isfinite(perSecond) || perSecond < 0) {
        refuseCall(*this, "linearDrag " + toText(perSecond) + " refused (must be finite and >= 0)");
        return;
    }
    linearDrag = perSecond;
    // Written at once, even inside a physics callback: damping changes no body, fixture or joint
    // list, so nothing needs queueing.
    if (b2Body* b = bodyOf(Physics2D::implOf(*this), handle_)) {
        b->SetLinearDamping(perSecond);
    }
}

void RigidBody2D::setAngularDrag(float perSecond) {
    if (!std::isfinite(perSecond) || perSecond < 0) {
        refuseCall(*this,
                   "angularDrag " + toText(perSecond) + " refused (must be finite and >= 0)");
        return;
    }
    angularDrag = perSecond;
    if (b2Body* b = bodyOf(Physics2D::implOf(*this), handle_)) {
        b->SetAngularDamping(perSecond);
    }
}

void RigidBody2D::setGravityScale(float scale) {
    if (!std::isfinite(scale)) {
        refuseCall(*this, "gravityScale " + toText(scale) + " refused (must be finite)");
        return;
    }
    gravityScale = scale;
    if (b2Body* b = bodyOf(Physics2D::implOf(*this), handle_)) {
        b->SetGravityScale(scale);
        // Box2D does not integrate a sleeping body. One that fell asleep at scale 0 would go on
        // hanging in the air after a change to 1 unless woken.
        b->SetAwake(true);
    }
}

Vec2 RigidBody2D::velocity() const {
    if (b2Body* b = bodyOf(Physics2D::implOf(*this), handle_)) {
        return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    }
    return {};
}

// No field keeps the velocity, so a call made before the body exists has no effect later.
void RigidBody2D::setVelocity(Vec2 v) {
    if (!finite(v)) {
        refuseCall(*this, "velocity " + toText(v) + " refused (must be finite)");
        return;
    }
    if (b2Body* b = bodyOf(Physics2D::implOf(*this), handle_)) {
        b->SetLinearVelocity(b2Vec2(v.x, v.y));
    }
}

float RigidBody2D::angularVelocity() const {
    if (b2Body* b = bodyOf(Physics2D::implOf(*this), handle_)) {
        // Box2D works in radians and the components in degrees: pi rad/s reads as 180.
        return b->GetAngularVelocity() * kRadToDeg;
    }
    return 0;
}

void RigidBody2D::setAngularVelocity(float degPerSecond) {
    if (!std::isfinite(degPerSecond)) {
        refuseCall(*this, "angular velocity " + toText(degPerSecond) + " refused (must be finite)");
        return;
    }
    if (b2Body* b = bodyOf(Physics2D::implOf(*this), handle_)) {
        b->SetAngularVelocity(degPerSecond * kDegToRad);
    }
}

Vec2 RigidBody2D::centerOfMass() const {
    b2Body* b = bodyOf(Physics2D::implOf(*this), handle_);
    // Box2D keeps a centre of mass only for dynamic bodies, so for others the answer is the centre
    // that was set, or the origin if none was.
    if (b && b->GetType() == b2_dynamicBody) {
        return {b->GetLocalCenter().x, b->GetLocalCenter().y};
    }
    return comSet_ ? com_ : Vec2{};
}

// Replaces the centroid of the colliders, in the body's local space. Inside a physics callback the
// change is queued, so centerOfMass on a dynamic body still gives the old point until the
// callbacks are done.
void RigidBody2D::setCenterOfMass(Vec2 local) {
    if (!finite(local)) {
        refuseCall(*this, "centre of mass " + toText(local) + " refused (must be finite)");
        return;
    }
    comSet_ = true;
    com_ = local;
    if (Physics2D::Impl* impl = Physics2D::implOf(*this); impl && live()) {
        impl->reconcileBody(*this);
    }
}

void RigidBody2D::addForce(Vec2 force) {
    if (!finite(force)) {
        refuseCall(*this, "force " + toText(force) + " refused (must be finite)");
        return;
    }
    if (b2Body* b = bodyOf(Physics2D::implOf(*this), handle_)) {
        // The force lasts through all the sub-steps of the next fixed step and is then cleared, so
        // a steady push needs a call per step. With no drag, 10 N on 2 kg for 1/60 s adds 10 / 2 /
        // 60 = 0.083 m/s. Acting at the centre of mass, it adds no spin; true wakes the body.
        b->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
    }
}

// This is the solver's pose: after game code moves the object, it keeps the old place until the
// next transform sync.
Vec2 RigidBody2D::bodyPosition() const {
    if (b2Body* b = bodyOf(Physics2D::implOf(*this), handle_)) {
        return {b->GetPosition().x, b->GetPosition().y};
    }
    return gameObject().position().xy();
}

float RigidBody2D::bodyAngle() const {
    if (b2Body* b = bodyOf(Physics2D::implOf(*this), handle_)) {
        // Box2D does not wrap the angle, so a body that has rolled one and a quarter turns from 0
        // reads 450, not 90.
        return b->GetAngle() * kRadToDeg;
    }
    return gameObject().eulerAngles().z;
}

void RigidBody2D::describe(TypeBuilder<RigidBody2D>& t) {
    // Values written through these member pointers bypass the setters, which is why createBody and
    // configureBody check the numbers again.
    t.field("isKinematic", &RigidBody2D::isKinematic);
    t.field("simulated", &RigidBody2D::simulated);
    t.field("mass", &RigidBody2D::mass);
    t.field("linearDrag", &RigidBody2D::linearDrag);
    t.field("angularDrag", &RigidBody2D::angularDrag);
    t.field("gravityScale", &RigidBody2D::gravityScale);
    t.field("fixedRotation", &RigidBody2D::fixedRotation);
}

// ---- colliders ----

void Collider2D::onEnabled() {
    if (Physics2D::Impl* impl = Physics2D::implOf(*this)) {
        // With no RigidBody2D on the object or above it, the collider gets a static body of its
        // own; createBody moves it over if one appears later.
        impl->reconcileCollider(*this);
    } else {
        reportNoSystem(*this);
    }
}

void Collider2D::onDisabled() {
    if (Physics2D::Impl* impl = Physics2D::implOf(*this)) {
        impl->dropCollider(*this);
    }
    handle_ = 0;
}

void Collider2D::onDestroyed() {
    onDisabled();
}

// Rebuilds rather than edits: attach destroys the collider's fixtures, makes new ones from the
// current fields and weighs the body again. Setting several properties in a row therefore costs
// one rebuild each.
void Collider2D::refresh() {
    if (Physics2D::Impl* impl = Physics2D::implOf(*this); impl && live()) {
        impl->reconcileCollider(*this);
    }
}

void Collider2D::setOffset(Vec2 o) {
    if (!finite(o)) {
        refuseCall(*this, "offset " + toText(o) + " refused (must be finite)");
        return;
    }
    offset = o;
    refresh();
}

void Collider2D::setTrigger(bool on) {
    isTrigger = on;
    refresh();
}

RigidBody2D* Collider2D::attachedBody() const {
    Physics2D::Impl* impl = Physics2D::implOf(*this);
    if (!impl) {
        return nullptr;
    }
    auto it = impl->colliders.find(handle_);
    // Target 0 marks a collider standing on its own static body, which has no RigidBody2D to
    // return.
    if (it == impl->colliders.end() || !it->second.target) {
        return nullptr;
    }
    Physics2D::Impl::Body* body = impl->bodyRec(it->second.target);
    return body ? impl->resolve<RigidBody2D>(body->component) : nullptr;
}

bool Collider2D::overlapPoint(Vec2 world) const {
    Physics2D::Impl* impl = Physics2D::implOf(*this);
    if (!impl || !finite(world)) {
        return false;
    }
    // Must come before the lookup: the sync moves bodies that game code has moved and may replace
    // this collider's fixtures.
    impl->syncTransforms();
    auto it = impl->colliders.find(handle_);
    if (it == impl->colliders.end()) {
        return false;
    }
    // One collider may own several fixtures, and a hit on one is enough. Bodies with simulated off
    // do not count, and a Box2D edge shape contains no point, so edge fixtures never match.
    for (b2Fixture* f : it->second.fixtures) {
        if (f->GetBody()->IsEnabled() && f->TestPoint(b2Vec2(world.x, world.y))) {
            return true;
        }
    }
    return false;
}

void BoxCollider2D::setSize(Vec2 s) {
    if (!finite(s) || s.x <= 0 || s.y <= 0) {
        refuseCall(*this, "size " + toText(s) + " refused (each side must be finite and above 0)");
        return;
    }
    size = s;
    refresh();
}

void BoxCollider2D::describe(TypeBuilder<BoxCollider2D>& t) {
    describeCollider(t);
    t.field("size", &BoxCollider2D::size);
}

void CircleCollider2D::setRadius(float r) {
    if (!std::isfinite(r) || r <= 0) {
        refuseCall(*this, "radius " + toText(r) + " refused (must be finite and above 0)");
        return;
    }
    radius = r;
    refresh();
}

void CircleCollider2D::describe(TypeBuilder<CircleCollider2D>& t) {
    describeCollider(t);
    t.field("radius", &CircleCollider2D::radius);
}

void PolygonCollider2D::setPoints(std::vector<Vec2> p) {
    // An empty text means the points are usable. The check runs before the move, so a refused list
    // leaves the old points and fixtures in place.
    if (std::string problem = shapes2d::polygonProblem(p); !problem.empty()) {
        refuseCall(*this, problem);
        return;
    }
    points = std::move(p);
    refresh();
}

void PolygonCollider2D::describe(TypeBuilder<PolygonCollider2D>& t) {
    describeCollider(t);
    t.field("points", &PolygonCollider2D::points);
}

void EdgeCollider2D::setPoints(std::vector<Vec2> p) {
    if (std::string problem = shapes2d::edgeProblem(p); !problem.empty()) {
        refuseCall(*this, problem);
        return;
    }
    points = std::move(p);
    refresh();
}

void EdgeCollider2D::describe(TypeBuilder<EdgeCollider2D>& t) {
    describeCollider(t);
    t.field("points", &EdgeCollider2D::points);
}

// ---- joints ----

void Joint2D::onEnabled() {
    if (Physics2D::Impl* impl = Physics2D::implOf(*this)) {
        // If either body is missing, the joint goes on the waiting list and createBody tries it
        // again.
        impl->reconcileJoint(*this);
    } else {
        reportNoSystem(*this);
    }
}

void Joint2D::onDisabled() {
    if (Physics2D::Impl* impl = Physics2D::implOf(*this)) {
        // Needed even when handle_ is 0, since dropJoint also takes the joint off the waiting
        // list.
        impl->dropJoint(*this);
    }
    handle_ = 0;
}

void Joint2D::onDestroyed() {
    onDisabled();
}

// The Box2D joint is destroyed and made again from the fields, except for a broken joint, which
// stays gone.
void Joint2D::refresh() {
    if (Physics2D::Impl* impl = Physics2D::implOf(*this); impl && live()) {
        impl->reconcileJoint(*this);
    }
}

void Joint2D::setConnectedBody(RigidBody2D* body) {
    // A reference without a valid id ties the joint to the world's ground body, and
    // connectedAnchor is then read as a world position.
    connectedBody = Ref<RigidBody2D>(body);
    refresh();
}

void Joint2D::setBreakForce(float newtons) {
    // Infinity is allowed and means the joint never breaks, since no reaction exceeds it. Zero
    // makes it break under any load at all.
    if (std::isnan(newtons) || newtons < 0) {
        refuseCall(*this, "breakForce " + toText(newtons) + " refused (must be >= 0)");
        return;
    }
    breakForce = newtons;
    if (Physics2D::Impl* impl = Physics2D::implOf(*this)) {
        if (auto it = impl->joints.find(handle_); it != impl->joints.end()) {
            it->second.breakForce = newtons;
            // checkBreaks compares against a copy of the limit in its joint slots. Marking the
            // lists stale has the slots refilled from the record; without it the old limit would
            // stay in force. The joint itself is not rebuilt.
            impl->listsStale = true;
        }
    }
}

float Joint2D::reactionForce() const {
    if (Physics2D::Impl* impl = Physics2D::implOf(*this)) {
        if (auto it = impl->joints.find(handle_); it != impl->joints.end()) {
            return impl->jointLoad(it->second).reaction;
        }
    }
    return 0;
}

Vec2 Joint2D::reactionVector() const {
    if (Physics2D::Impl* impl = Physics2D::implOf(*this)) {
        if (auto it = impl->joints.find(handle_); it != impl->joints.end()) {
            // The force on this joint's own object, the negative of what Box2D reports for the
            // other body. For an object of 20 N hanging still from a world pivot, Box2D gives (0,
            // -20) and this returns (0, 20).
            const b2Vec2 onA = impl->jointLoad(it->second).reactionOnA;
            return {onA.x, onA.y};
        }
    }
    return {};
}

namespace {
bool anchorAccepted(const Component& c, const char* field, Vec2 a) {
    if (!finite(a)) {
        refuseCall(c, std::string(field) + " " + toText(a) + " refused (must be finite)");
        return false;
    }
    return true;
}
}  // namespace

void Joint2D::setAnchor(Vec2 a) {
    if (anchorAccepted(*this, "anchor", a)) {
        // Local to the joint's object and multiplied by its world scale when the joint is made: x
        // = 0.5 on an object scaled by 2 lies 1 m from the origin.
        anchor = a;
        refresh();
    }
}

void Joint2D::setConnectedAnchor(Vec2 a) {
    if (anchorAccepted(*this, "connectedAnchor", a)) {
        connectedAnchor = a;
        refresh();
    }
}

void HingeJoint2D::describe(TypeBuilder<HingeJoint2D>& t) {
    describeJoint(t);
}

void DistanceJoint2D::setDistance(float d) {
    if (!std::isfinite(d) || d <= 0) {
        refuseCall(*this, "distance " + toText(d) + " refused (must be finite and above 0)");
        return;
    }
    distance = d;
    refresh();
}

// On, the joint acts as a rope; off, as a rod. With distance 3 the rope lets the anchors be 0 to 3
// apart, while the rod holds them at 3.
void DistanceJoint2D::setMaxDistanceOnly(bool on) {
    maxDistanceOnly = on;
    refresh();
}

void DistanceJoint2D::describe(TypeBuilder<DistanceJoint2D>& t) {
    describeJoint(t);
    t.field("distance", &DistanceJoint2D::distance);
    t.field("maxDistanceOnly", &DistanceJoint2D::maxDistanceOnly);
}

void WheelJoint2D::setUseMotor(bool on) {
    useMotor = on;
    if (Physics2D::Impl* impl = Physics2D::implOf(*this)) {
        // Changes the running joint in place, so the wheel is not taken apart. No live() test is
        // needed, as a joint without a handle is not found and only the field changes.
        impl->motorChanged(*this);
    }
}

void WheelJoint2D::setMotor(float speedDegPerSecond, float maxTorque) {
    // Both values are checked before either is stored, so a bad torque also leaves the speed
    // unchanged. A negative speed is accepted and turns the wheel the other way.
    if (!std::isfinite(speedDegPerSecond) || !std::isfinite(maxTorque) || maxTorque < 0) {
        refuseCall(*this, "motor " + toText(speedDegPerSecond) + " deg/s, " + toText(maxTorque) +
                              " N m refused (must be finite, torque >= 0)");
        return;
    }
    motorSpeed = speedDegPerSecond;
    maxMotorTorque = maxTorque;
    if (Physics2D::Impl* impl = Physics2D::implOf(*this)) {
        impl->motorChanged(*this);
    }
}

void WheelJoint2D::describe(TypeBuilder<WheelJoint2D>& t) {
    describeJoint(t);
    t.field("useMotor", &WheelJoint2D::useMotor);
    t.field("motorSpeed", &WheelJoint2D::motorSpeed);
    t.field("maxMotorTorque", &WheelJoint2D::maxMotorTorque);
    // Frequency and damping are turned into a spring stiffness when the joint is made and again
    // whenever applyMass reweighs a connected body. The angle is read only when the joint is made.
    t.field("suspensionFrequency", &WheelJoint2D::suspensionFrequency);
    t.field("suspensionDamping", &WheelJoint2D::suspensionDamping);
    t.field("suspensionAngle", &WheelJoint2D::suspensionAngle);
}

// Only the concrete types are registered, not Collider2D or Joint2D. The names match those
// physicsTypeName falls back on for components without type info, so keep the two in step or log
// messages will differ.
void registerPhysics2D(Registry& registry) {
    registry.add<RigidBody2D>("RigidBody2D");
    registry.add<BoxCollider2D>("BoxCollider2D");
    registry.add<CircleCollider2D>("CircleCollider2D");
    registry.add<PolygonCollider2D>("PolygonCollider2D");
    registry.add<EdgeCollider2D>("EdgeCollider2D");
    registry.add<HingeJoint2D>("HingeJoint2D");
    registry.add<DistanceJoint2D>("DistanceJoint2D");
    registry.add<WheelJoint2D>("WheelJoint2D");
}

}  // namespace engine
