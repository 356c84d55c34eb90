// The RigidBody3D and BoxCollider3D components: data for scene files plus thin calls into
// the backend, which keeps every Bullet object.

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/physics3d/physics3d.h"
#include "platform/physics3d/physics3d_backend.h"
#include "platform/physics3d/physics3d_util.h"

namespace engine {

namespace {

Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

}  // namespace

// ---- RigidBody3D ----

Physics3D* RigidBody3D::physics() const {
    return engine().system<Physics3D>();
}

// Hands the whole component over; the backend compares it with the copy it last saw and acts on
// the differences. Without a physics system the new values just stay in the fields until addBody()
// reads them.
void RigidBody3D::changed() {
    if (Physics3D* p = physics()) {
        p->impl_->bodyChanged(*this);
    }
}

// If no system exists yet, nothing is lost: the backend's first sync() adopts components that are
// already live.
void RigidBody3D::onEnabled() {
    if (Physics3D* p = physics()) {
        p->impl_->addBody(*this);
    }
}

// Removal goes by id, so a RigidBody3D that addBody() refused as a second one on its object is
// simply not found.
void RigidBody3D::onDisabled() {
    if (Physics3D* p = physics()) {
        p->impl_->removeBody(id());
    }
}

// The check comes before the assignment, so a refused mass leaves both the field and the body as
// they were. applyBodyFields() checks again for values that reach the field without this setter.
void RigidBody3D::setMass(float kg) {
    if (!physics3d::positive(kg)) {
        engine().log().error(physics3d::who("RigidBody3D", gameObject()) + ": mass " + toText(kg) +
                             " must be a finite number above zero; refused");
        return;
    }
    mass = kg;
    changed();
}

void RigidBody3D::setKinematic(bool on) {
    isKinematic = on;
    changed();
}

void RigidBody3D::setUseGravity(bool on) {
    useGravity = on;
    changed();
}

// Zero is allowed and means no slowing at all: damping() turns it into 1 - e^0 = 0.
void RigidBody3D::setDrag(float perSecond) {
    if (!physics3d::nonNegative(perSecond)) {
        engine().log().error(physics3d::who("RigidBody3D", gameObject()) + ": drag " +
                             toText(perSecond) +
                             " must be a finite number, zero or above; refused");
        return;
    }
    drag = perSecond;
    changed();
}

void RigidBody3D::setAngularDrag(float perSecond) {
    if (!physics3d::nonNegative(perSecond)) {
        engine().log().error(physics3d::who("RigidBody3D", gameObject()) + ": angular drag " +
                             toText(perSecond) +
                             " must be a finite number, zero or above; refused");
        return;
    }
    angularDrag = perSecond;
    changed();
}

// The flags become factors on Bullet's velocities, which are in world space, so X, Y and Z are
// world axes and do not turn with the object.
void RigidBody3D::setFreezePosition(bool x, bool y, bool z) {
    freezePositionX = x;
    freezePositionY = y;
    freezePositionZ = z;
    changed();
}

void RigidBody3D::setFreezeRotation(bool x, bool y, bool z) {
    freezeRotationX = x;
    freezeRotationY = y;
    freezeRotationZ = z;
    changed();
}

// All six flags change before the single changed() call, so the backend sees one transition.
// Passing false also releases axes that were frozen one by one earlier.
void RigidBody3D::freezeAll(bool on) {
    freezePositionX = freezePositionY = freezePositionZ = on;
    freezeRotationX = freezeRotationY = freezeRotationZ = on;
    changed();
}

// This is the speed of the centre of mass, not of the object's origin; the two differ while the
// body spins. Without a body it reads as zero.
Vec3 RigidBody3D::velocity() const {
    Physics3D* p = physics();
    Body3D* b = p ? p->impl_->body(id()) : nullptr;
    return b ? toVec(b->body->getLinearVelocity()) : Vec3{};
}

void RigidBody3D::setVelocity(Vec3 v) {
    if (!v.finite()) {
        engine().log().error(physics3d::who("RigidBody3D", gameObject()) + ": velocity " +
                             toText(v) + " is not finite; refused");
        return;
    }
    Physics3D* p = physics();
    if (Body3D* b = p ? p->impl_->body(id()) : nullptr) {
        // Pending field edits go in first, because setVelocity() multiplies by the axis factors.
        // With X just frozen, a request for (3, 1, 0) must end up as (0, 1, 0).
        p->impl_->bodyChanged(*this);
        p->impl_->setVelocity(*b, v);
    }
}

// Bullet works in radians per second, so a stored 3.14 reads as about 180 here;
// setAngularVelocity() converts the other way.
Vec3 RigidBody3D::angularVelocity() const {
    Physics3D* p = physics();
    Body3D* b = p ? p->impl_->body(id()) : nullptr;
    return b ? toVec(b->body->getAngularVelocity()) * kRadToDeg : Vec3{};
}

void RigidBody3D::setAngularVelocity(Vec3 degreesPerSecond) {
    if (!degreesPerSecond.finite()) {
        engine().log().error(physics3d::who("RigidBody3D", gameObject()) + ": angular velocity " +
                             toText(degreesPerSecond) + " is not finite; refused");
        return;
    }
    Physics3D* p = physics();
    if (Body3D* b = p ? p->impl_->body(id()) : nullptr) {
        p->impl_->bodyChanged(*this);
        p->impl_->setAngularVelocity(*b, degreesPerSecond * kDegToRad);
    }
}

Vec3 RigidBody3D::centerOfMass() const {
    Physics3D* p = physics();
    if (Body3D* b = p ? p->impl_->body(id()) : nullptr) {
        // Applies field edits and runs the queued rebuilds, since b->com is only recomputed in
        // rebuild() and could be stale otherwise.
        p->impl_->bodyChanged(*this);
        return b->com;
    }
    // With no body there are no boxes to average, so only an explicitly set centre can be
    // reported.
    return comSet_ ? com_ : Vec3{};
}

// The offset follows the object's rotation but not its scale: the backend adds it to a pose made
// of position and rotation alone.
void RigidBody3D::setCenterOfMass(Vec3 local) {
    if (!local.finite()) {
        engine().log().error(physics3d::who("RigidBody3D", gameObject()) + ": centre of mass " +
                             toText(local) + " is not finite; refused");
        return;
    }
    comSet_ = true;
    com_ = local;
    changed();
}

// com_ keeps its old value but is ignored while comSet_ is false; the rebuild goes back to the
// centre of the boxes.
void RigidBody3D::resetCenterOfMass() {
    comSet_ = false;
    changed();
}

// Forces add up in the backend until a step uses them, so a lasting push needs a call for each
// step. Kinematic bodies take none.
void RigidBody3D::addForce(Vec3 newtons) {
    if (!newtons.finite()) {
        engine().log().error(physics3d::who("RigidBody3D", gameObject()) + ": force " +
                             toText(newtons) + " is not finite; refused");
        return;
    }
    Physics3D* p = physics();
    Body3D* b = p ? p->impl_->body(id()) : nullptr;
    if (b && !b->seen.kinematic) {
        // Scaled by the linear factor inside, so frozen axes take none of it.
        b->body->applyCentralForce(btVector3(newtons.x, newtons.y, newtons.z));
        // Applying a force does not wake a sleeping body by itself.
        b->body->activate(true);
    }
}

// The centre of mass has no entry here, so it has to be set through setCenterOfMass().
void RigidBody3D::describe(TypeBuilder<RigidBody3D>& t) {
    t.field("mass", &RigidBody3D::mass);
    t.field("isKinematic", &RigidBody3D::isKinematic);
    t.field("useGravity", &RigidBody3D::useGravity);
    t.field("drag", &RigidBody3D::drag);
    t.field("angularDrag", &RigidBody3D::angularDrag);
    t.field("freezePositionX", &RigidBody3D::freezePositionX);
    t.field("freezePositionY", &RigidBody3D::freezePositionY);
    t.field("freezePositionZ", &RigidBody3D::freezePositionZ);
    t.field("freezeRotationX", &RigidBody3D::freezeRotationX);
    t.field("freezeRotationY", &RigidBody3D::freezeRotationY);
    t.field("freezeRotationZ", &RigidBody3D::freezeRotationZ);
    t.op("freezeAll", &RigidBody3D::freezeAll);
    t.op("setKinematic", &RigidBody3D::setKinematic);
}

// ---- BoxCollider3D ----

Physics3D* BoxCollider3D::physics() const {
    return engine().system<Physics3D>();
}

void BoxCollider3D::changed() {
    if (Physics3D* p = physics()) {
        p->impl_->colliderChanged(*this);
    }
}

// Merges the values read from a scene file into the material. An empty name or a NaN means "not
// given" and leaves the material's own value, so a file with only a bounciness of 0.5 changes
// nothing else.
void BoxCollider3D::onCreated() {
    if (!fileMaterialName_.empty()) {
        material.name = fileMaterialName_;
    }
    if (!std::isnan(fileDynamicFriction_)) {
        material.dynamicFriction = fileDynamicFriction_;
    }
    if (!std::isnan(fileStaticFriction_)) {
        material.staticFriction = fileStaticFriction_;
    }
    if (!std::isnan(fileBounciness_)) {
        material.bounciness = fileBounciness_;
    }
}

// The order against the body's onEnabled() does not matter: addCollider() looks for an owner, and
// addBody() later claims colliders that were there first.
void BoxCollider3D::onEnabled() {
    if (Physics3D* p = physics()) {
        p->impl_->addCollider(*this);
    }
}

void BoxCollider3D::onDisabled() {
    if (Physics3D* p = physics()) {
        p->impl_->removeCollider(id());
    }
}

void BoxCollider3D::setCenter(Vec3 local) {
    if (!local.finite()) {
        engine().log().error(physics3d::who("BoxCollider3D", gameObject()) + ": center " +
                             toText(local) + " is not finite; refused");
        return;
    }
    center = local;
    changed();
}

void BoxCollider3D::setSize(Vec3 s) {
    // Written as a negated "all good" test. A zero on one axis, such as (1, 0, 1), is refused
    // here, whereas an object scale of zero merely hides the box.
    if (!(s.finite() && s.x > 0 && s.y > 0 && s.z > 0)) {
        engine().log().error(physics3d::who("BoxCollider3D", gameObject()) + ": size " + toText(s) +
                             " must be finite and above zero on every axis; refused");
        return;
    }
    size = s;
    changed();
}

// This may move the box between its body's compound and a standalone object, because triggers are
// kept out of compounds.
void BoxCollider3D::setTrigger(bool on) {
    isTrigger = on;
    changed();
}

void BoxCollider3D::setMaterial(const PhysicMaterial& m) {
    material = m;
    changed();
}

// Also answers for a trigger: it stands alone in the backend but still records the body it belongs
// to. A key of 0 means no body.
RigidBody3D* BoxCollider3D::attachedRigidbody() const {
    Physics3D* p = physics();
    Collider3D* c = p ? p->impl_->collider(id()) : nullptr;
    if (!c || !c->body) {
        return nullptr;
    }
    // The key holds the index in its low 32 bits and the generation in the high ones:
    // 0x0000000300000005 is index 5, generation 3.
    ComponentId bodyId{uint32_t(c->body & 0xffffffffu), uint32_t(c->body >> 32)};
    return static_cast<RigidBody3D*>(world().component(bodyId));
}

void BoxCollider3D::describe(TypeBuilder<BoxCollider3D>& t) {
    t.field("center", &BoxCollider3D::center);
    t.field("size", &BoxCollider3D::size);
    t.field("isTrigger", &BoxCollider3D::isTrigger);
    // The four material entries point at the file fields, not at the material itself; onCreated()
    // carries them over.
    t.field("materialName", &BoxCollider3D::fileMaterialName_);
    t.field("dynamicFriction", &BoxCollider3D::fileDynamicFriction_);
    t.field("staticFriction", &BoxCollider3D::fileStaticFriction_);
    t.field("bounciness", &BoxCollider3D::fileBounciness_);
}

void registerPhysics3D(Registry& registry) {
    // Both the platform's registration and a test's may call this; one entry each is enough.
    if (!registry.find("RigidBody3D")) {
        registry.add<RigidBody3D>("RigidBody3D");
    }
    if (!registry.find("BoxCollider3D")) {
        registry.add<BoxCollider3D>("BoxCollider3D");
    }
}

}  // namespace engine
