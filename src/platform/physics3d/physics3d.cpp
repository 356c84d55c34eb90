/*
 * Mirrors the scene's bodies and box colliders into a Bullet world, steps it, writes the results
 * back and answers ray casts. A solid box joins the compound of the nearest body at or above its
 * object; triggers and boxes without a body stand alone as static objects. Changes queue body keys
 * in pendingRebuild, and flushRebuilds() then recomputes compound, centre of mass and inertia, so
 * it must run before a compound is used. A step runs sync(), gravity, simulation and writeBack(),
 * in that order. syncedEpoch then marks the step's own writes as seen, so the next sync() does not
 * take them for moves by game code.
 */
#include "platform/physics3d/physics3d.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "platform/engine/engine.h"
#include "platform/physics3d/physics3d_backend.h"
#include "platform/physics3d/physics3d_util.h"

namespace engine {

namespace {

// Every layer collides with every other; ray casts narrow by their own mask.
constexpr int kCollideWithAll = -1;
// Half extents below this (m) count as scaled away: no backend box is that thin.
constexpr float kHiddenHalfExtent = 1e-5f;
// The backend's default collision margin (m), shrunk for thin boxes.
constexpr float kBoxMargin = 0.04f;

// The generation fills the high half, so ids that share an index but not a generation get
// different keys. Index 5 with generation 2 gives 2 * 2^32 + 5 = 8589934597.
uint64_t objectKey(ObjectId id) {
    return (uint64_t(id.generation) << 32) | id.index;
}

// Must split keys the way ComponentId::key() joins them, since raycastAll() uses it to turn stored
// child keys back into ids.
ComponentId fromKey(uint64_t key) {
    return {uint32_t(key & 0xffffffffu), uint32_t(key >> 32)};
}

// Bullet's user indices are plain ints. An index above the int range turns negative here, and the
// cast back in tagOf() restores it.
void tagWith(btCollisionObject& o, ComponentId id) {
    o.setUserIndex(int(id.index));
    o.setUserIndex2(int(id.generation));
}

ComponentId tagOf(const btCollisionObject& o) {
    return {uint32_t(o.getUserIndex()), uint32_t(o.getUserIndex2())};
}

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}

Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

Quat fromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// Bitwise, so a NaN read twice counts as unchanged and is reported once.
bool same(float a, float b) {
    // By bits, 0.0 and -0.0 differ, so going from one to the other counts as a change.
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool same(Vec3 a, Vec3 b) {
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

bool same(Quat a, Quat b) {
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z) && same(a.w, b.w);
}

bool same(const PhysicMaterial& a, const PhysicMaterial& b) {
    return a.name == b.name && same(a.dynamicFriction, b.dynamicFriction) &&
           same(a.staticFriction, b.staticFriction) && same(a.bounciness, b.bounciness);
}

// Compares by value, unlike the overloads above, so a transform holding a NaN differs even from
// itself.
bool same(const btTransform& a, const btTransform& b) {
    return a == b;
}

}  // namespace

// Takes the raw values without checking them; applyBodyFields() compares this snapshot with the
// previous one and validates what changed.
BodyFields Physics3D::Impl::readFields(const RigidBody3D& rb) {
    BodyFields f;
    f.mass = rb.mass;
    f.kinematic = rb.isKinematic;
    f.useGravity = rb.useGravity;
    f.drag = rb.drag;
    f.angularDrag = rb.angularDrag;
    f.freezePosition[0] = rb.freezePositionX;
    f.freezePosition[1] = rb.freezePositionY;
    f.freezePosition[2] = rb.freezePositionZ;
    f.freezeRotation[0] = rb.freezeRotationX;
    f.freezeRotation[1] = rb.freezeRotationY;
    f.freezeRotation[2] = rb.freezeRotationZ;
    f.comSet = rb.comSet_;
    f.com = rb.com_;
    return f;
}

namespace {

// Bullet multiplies by these factors: frozen X alone gives (0, 1, 1).
btVector3 axes(const bool (&frozen)[3]) {
    return {frozen[0] ? 0.0f : 1.0f, frozen[1] ? 0.0f : 1.0f, frozen[2] ? 0.0f : 1.0f};
}

// offset(com) leads from the object's origin to the centre of mass, and offset(-com) leads back;
// the two must stay paired wherever poses cross over.
btTransform offset(Vec3 v) {
    return btTransform(btQuaternion::getIdentity(), bt(v));
}

// Scale has no place in a Bullet pose, so it goes into the half extents and the child positions
// instead.
btTransform pose(Vec3 position, Quat rotation) {
    return btTransform(bt(rotation), bt(position));
}

// The backend keeps velocities at the centre of mass, so the body sits there; the object's
// origin is com behind it.
btTransform bodyTransform(const GameObject& obj, Vec3 com) {
    // An unrotated object at (0, 2, 0) with com (0, 0.5, 0) puts the body at (0, 2.5, 0).
    return pose(obj.position(), obj.rotation()) * offset(com);
}

btScalar smallest(const btVector3& v) {
    return std::min({v.x(), v.y(), v.z()});
}

void setHalfExtents(btBoxShape& box, const btVector3& half) {
    // The margin lies inside the box; a thin UI plate must not be thinner than it.
    btScalar margin = std::min(kBoxMargin, 0.25f * smallest(half));
    // A plate with half extents (0.5, 0.5, 0.02) gets a margin of 0.25 * 0.02 = 0.005 instead of
    // 0.04. The margin is set before the dimensions because setMargin() itself adjusts them.
    box.setMargin(margin);
    // Bullet stores the box without its margin: 0.5 with a margin of 0.04 is kept as 0.46, and the
    // outer size stays 0.5.
    box.setImplicitShapeDimensions(half - btVector3(margin, margin, margin));
}

// Speed decays as e^(-perSecond t); the backend multiplies by (1 - d)^dt each step.
btScalar damping(float perSecond) {
    // Over dt the backend's factor becomes (e^-perSecond)^dt, which does not depend on the step
    // size. A drag of 1 gives about 0.632, and larger values approach 1.
    return btScalar(1) - std::exp(-perSecond);
}

// Roots have depth 0. writeBack() sorts by this to place parents before their children.
int depthOf(const GameObject& obj) {
    int d = 0;
    for (const GameObject* p = obj.parent(); p; p = p->parent()) {
        ++d;
    }
    return d;
}

// Every hit along the ray, with the compound child each one struck.
struct AllHits : btCollisionWorld::RayResultCallback {
    // child is the index into the body's children, or -1 for an object that is not a compound.
    struct Hit {
        const btCollisionObject* object;
        int child;
        btScalar fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound, Bullet passes the child's index in m_triangleIndex; a lone box comes
        // without shape info.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // Only the rotation is applied, because a normal is a direction and must not be shifted by
        // the position.
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        hits.push_back({r.m_collisionObject, child, r.m_hitFraction, n});
        // The base class's hasHit() looks at this member.
        m_collisionObject = r.m_collisionObject;
        // Keeping the limit at the ray's end asks for every hit, not the closest.
        return m_closestHitFraction;
    }
};

}  // namespace

// ---- Impl: set-up ----

Physics3D::Impl::Impl(Engine& e)
    : engine(e),
      world(e.world()),
      config(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(config.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      dynamics(std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                         solver.get(), config.get())) {
    // We refresh the bounds of whatever we move; the rest stay put.
    dynamics->setForceUpdateAllAabbs(false);
    // The world's own gravity stays zero; applyGravity() sets it body by body.
    dynamics->setGravity(btVector3(0, 0, 0));
    // A layer's position in this list is its bit: "Default" is 1 and "GUI" is 2. "Default" must
    // stay first, since layerGroup() falls back to 1.
    layers = {"Default", "GUI"};
}

// Everything leaves the Bullet world while it still exists, because the world keeps raw pointers
// to these objects.
Physics3D::Impl::~Impl() {
    for (auto& [key, c] : colliders) {
        if (c.standalone) {
            dynamics->removeCollisionObject(c.standalone.get());
        }
    }
    for (auto& [key, b] : bodies) {
        dynamics->removeRigidBody(b.body.get());
    }
    // Bodies (and their compounds) go before the boxes the compounds point at.
    bodies.clear();
    colliders.clear();
}

void Physics3D::Impl::error(const std::string& text) {
    engine.log().error(text);
}

// Null for an unknown id, which includes a RigidBody3D that was refused because its object already
// had one.
Body3D* Physics3D::Impl::body(ComponentId id) {
    auto it = bodies.find(id.key());
    return it == bodies.end() ? nullptr : &it->second;
}

Collider3D* Physics3D::Impl::collider(ComponentId id) {
    auto it = colliders.find(id.key());
    return it == colliders.end() ? nullptr : &it->second;
}

// ---- layers ----

int Physics3D::Impl::layerGroup(const std::string& name) {
    if (auto g = knownLayerGroup(name)) {
        return *g;
    }
    // Each layer takes one bit of Bullet's int filter group, hence the limit of 32.
    if (layers.size() < 32) {
        layers.push_back(name);
        // The name is already in the list, so its index is size - 1: the third layer gets 1 << 2 =
        // 4.
        return int(1u << (layers.size() - 1));
    }
    // insert() tells whether the name is new, so each surplus layer is reported once.
    if (overflowLogged.insert(name).second) {
        error("3D physics: more than 32 layers; layer \"" + name +
              "\" shares the collision group of \"Default\"");
    }
    return 1;
}

// Looks up without registering, so a ray cast that names an unknown layer does not use up one of
// the 32 bits.
std::optional<int> Physics3D::Impl::knownLayerGroup(std::string_view name) const {
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] == name) {
            return int(1u << i);
        }
    }
    return std::nullopt;
}

// ---- bodies ----

uint64_t Physics3D::Impl::ownerOf(const GameObject& obj) const {
    // The search starts at the object itself, so its own body wins over one further up. A result
    // of 0 means no body.
    for (const GameObject* o = &obj; o; o = o->parent()) {
        auto it = bodyOfObject.find(objectKey(o->id()));
        if (it != bodyOfObject.end()) {
            return it->second;
        }
    }
    return 0;
}

void Physics3D::Impl::addBody(RigidBody3D& rb) {
    if (bodies.count(rb.id().key())) {
        return;
    }
    GameObject& obj = rb.gameObject();
    // bodyOfObject maps an object to a single body key, so a second body on the same object would
    // overwrite the first one's entry.
    if (bodyOfObject.count(objectKey(obj.id()))) {
        error(physics3d::who("RigidBody3D", obj) +
              ": the object already has a RigidBody3D; this one is ignored");
        return;
    }
    Body3D& b = bodies[rb.id().key()];
    b.id = rb.id();
    b.object = obj.id();
    b.shape = std::make_unique<btCompoundShape>(true);
    // Mass 1 and unit inertia are placeholders that make the body start as dynamic; rebuild() puts
    // in the real figures.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.shape.get(), btVector3(1, 1, 1));
    b.body = std::make_unique<btRigidBody>(info);
    tagWith(*b.body, b.id);
    // Gravity is ours to hand out, per body, so useGravity and sleeping bodies stay right.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // The body first sits at the object's origin; rebuild() shifts it once the centre of mass is
    // known.
    b.body->setWorldTransform(bodyTransform(obj, {}));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.lastPosition = obj.position();
    b.lastRotation = obj.rotation();
    // Registered before the collider loop below, because ownerOf() finds the new body through this
    // map.
    bodyOfObject[objectKey(obj.id())] = rb.id().key();
    // With group 0 the body matches no mask, so it meets nothing until rebuild() sets the groups
    // of its boxes. It has to be in the world already, as setKinematicMode() takes it out and adds
    // it again.
    dynamics->addRigidBody(b.body.get(), 0, kCollideWithAll);
    applyBodyFields(b, rb, true);

    // Colliders below that had no nearer body now belong to this one.
    for (auto& [key, c] : colliders) {
        GameObject* co = world.get(c.object);
        if (co && (co == &obj || co->isDescendantOf(obj))) {
            uint64_t owner = ownerOf(*co);
            // A collider with a nearer body gets the same owner as before and is left alone.
            if (owner != c.body) {
                // unplace() uses c.body to find the old compound, so it must run before the owner
                // changes.
                unplace(c);
                c.body = owner;
                place(c);
            }
        }
    }
    rebuild(b);
    flushRebuilds();
}

void Physics3D::Impl::removeBody(ComponentId id) {
    auto it = bodies.find(id.key());
    if (it == bodies.end()) {
        return;
    }
    Body3D& b = it->second;
    // Erased before the loop, so that ownerOf() passes over this body and finds the next one up
    // the hierarchy.
    bodyOfObject.erase(objectKey(b.object));
    dynamics->removeRigidBody(b.body.get());
    std::erase(pendingRebuild, id.key());
    for (auto& [key, c] : colliders) {
        if (c.body != id.key()) {
            continue;
        }
        // The compound goes with the body, so a child needs no unhooking from it.
        if (c.placed == Placed::Child) {
            c.placed = Placed::None;
            c.child = -1;
        } else {
            // Covers a trigger standing alone as well as a collider that was not placed at all.
            unplace(c);
        }
        GameObject* co = world.get(c.object);
        // When the collider's object is gone the owner becomes 0, and place() then returns without
        // doing anything.
        c.body = co ? ownerOf(*co) : 0;
        place(c);
    }
    // Last, since the loop still needs the body's key and the compound must go while its boxes
    // exist.
    bodies.erase(it);
    flushRebuilds();
}

void Physics3D::Impl::bodyChanged(const RigidBody3D& rb) {
    if (Body3D* b = body(rb.id())) {
        applyBodyFields(*b, rb, false);
        flushRebuilds();
    }
}

// Compares the component with the last snapshot and passes on what changed; initial forces
// everything through. b.seen keeps even a bad value, while b.mass and the drags keep the last good
// one. If mass goes from 2 to -1, the error appears once, the next sync() finds -1 unchanged, and
// the body keeps 2 kg.
void Physics3D::Impl::applyBodyFields(Body3D& b, const RigidBody3D& rb, bool initial) {
    BodyFields now = readFields(rb);
    // A copy, not a reference, because b.seen is overwritten on the next line.
    const BodyFields before = b.seen;
    b.seen = now;
    const GameObject& obj = rb.gameObject();
    bool massProps = initial;

    if (initial || !same(now.mass, before.mass)) {
        if (physics3d::positive(now.mass)) {
            b.mass = now.mass;
            massProps = true;
        } else {
            error(physics3d::who("RigidBody3D", obj) + ": mass " + toText(now.mass) +
                  " must be a finite number above zero; keeping " + toText(b.mass) + " kg");
        }
    }
    bool dragChanged = initial;
    if (initial || !same(now.drag, before.drag)) {
        if (physics3d::nonNegative(now.drag)) {
            b.drag = now.drag;
            dragChanged = true;
        } else {
            error(physics3d::who("RigidBody3D", obj) + ": drag " + toText(now.drag) +
                  " must be a finite number, zero or above; keeping " + toText(b.drag));
        }
    }
    if (initial || !same(now.angularDrag, before.angularDrag)) {
        if (physics3d::nonNegative(now.angularDrag)) {
            b.angularDrag = now.angularDrag;
            dragChanged = true;
        } else {
            error(physics3d::who("RigidBody3D", obj) + ": angular drag " + toText(now.angularDrag) +
                  " must be a finite number, zero or above; keeping " + toText(b.angularDrag));
        }
    }
    // Bullet takes both dampings in one call, so a change to either drag sends both.
    if (dragChanged) {
        b.body->setDamping(damping(b.drag), damping(b.angularDrag));
    }
    // While no explicit centre is set, an edit to the stored one has no effect and causes no
    // rebuild.
    if (initial || now.comSet != before.comSet || (now.comSet && !same(now.com, before.com))) {
        massProps = true;
    }
    if (initial || now.kinematic != before.kinematic) {
        setKinematicMode(b, now.kinematic);
        massProps = true;
    }
    applyFreeze(b, now, before, initial);
    if (massProps) {
        // Only queued here; the callers flush, so several changes can share one rebuild.
        pendingRebuild.push_back(b.id.key());
    }
    if (initial || massProps || now.useGravity != before.useGravity) {
        applyGravity(b);
    }
}

// The body leaves the world while its flags change, because Bullet sorts it in as static or moving
// when it is added.
void Physics3D::Impl::setKinematicMode(Body3D& b, bool kinematic) {
    btRigidBody& body = *b.body;
    // Adding the body again creates a new broadphase entry, so the current group is read from the
    // old one first.
    int group =
        body.getBroadphaseHandle() ? body.getBroadphaseHandle()->m_collisionFilterGroup : b.group;
    dynamics->removeRigidBody(&body);
    if (kinematic) {
        // Mass 0 plus the kinematic flag, as the backend expects; each step derives the
        // body's velocity from how far its transform moved, so what rests on it is carried.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet passes over sleeping bodies when it derives kinematic velocities, so this one
        // must not fall asleep.
        body.forceActivationState(DISABLE_DEACTIVATION);
        // Starting from the current pose makes the first derived velocity zero instead of a jump
        // from some older pose.
        body.setInterpolationWorldTransform(body.getWorldTransform());
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                            btCollisionObject::CF_STATIC_OBJECT));
        // Real mass properties follow in rebuild(); a placeholder keeps the body dynamic.
        body.setMassProps(b.mass, btVector3(1, 1, 1));
        // The forced form is needed because the ordinary call does not override
        // DISABLE_DEACTIVATION.
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    dynamics->addRigidBody(&body, group, kCollideWithAll);
}

void Physics3D::Impl::applyGravity(Body3D& b) {
    // setGravity() turns the acceleration into a force with the mass of that moment, so it has to
    // be repeated after the mass changes.
    b.body->setGravity(b.seen.useGravity && !b.seen.kinematic ? bt(appliedGravity)
                                                              : btVector3(0, 0, 0));
}

void Physics3D::Impl::applyFreeze(Body3D& b, const BodyFields& now, const BodyFields& before,
                                  bool initial) {
    bool changed = initial;
    // Only a change from frozen to free on some axis counts as a release; freezing does not need
    // to wake the body.
    bool released = false;
    for (int i = 0; i < 3; ++i) {
        changed = changed || now.freezePosition[i] != before.freezePosition[i] ||
                  now.freezeRotation[i] != before.freezeRotation[i];
        released = released || (before.freezePosition[i] && !now.freezePosition[i]) ||
                   (before.freezeRotation[i] && !now.freezeRotation[i]);
    }
    if (!changed) {
        return;
    }
    btRigidBody& body = *b.body;
    btVector3 linear = axes(now.freezePosition);
    btVector3 angular = axes(now.freezeRotation);
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    // The factors act on forces and impulses, not on motion already there. With X frozen, (3, 1,
    // 0) has to be cut to (0, 1, 0) or the body would keep drifting.
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
    // The implicit gyroscopic term ignores the angular factor and could turn a frozen axis.
    int flags = body.getFlags();
    if (angular == btVector3(1, 1, 1)) {
        flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    } else {
        flags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    }
    body.setFlags(flags);
    if (released && !initial) {
        // A body that fell asleep while frozen would otherwise hang in the air.
        body.activate(true);
    }
}

// Speed on a frozen axis is multiplied by 0 and dropped. The forced wake-up is needed because a
// sleeping body would not move.
void Physics3D::Impl::setVelocity(Body3D& b, Vec3 v) {
    b.body->setLinearVelocity(bt(v) * b.body->getLinearFactor());
    b.body->activate(true);
}

// Expects radians per second; the component has already converted from degrees.
void Physics3D::Impl::setAngularVelocity(Body3D& b, Vec3 w) {
    b.body->setAngularVelocity(bt(w) * b.body->getAngularFactor());
    b.body->activate(true);
}

// ---- colliders ----

void Physics3D::Impl::addCollider(BoxCollider3D& comp) {
    // Both onEnabled() and adopt() may bring in the same collider; the second call changes
    // nothing.
    if (colliders.count(comp.id().key())) {
        return;
    }
    GameObject& obj = comp.gameObject();
    Collider3D& c = colliders[comp.id().key()];
    c.id = comp.id();
    c.object = obj.id();
    c.layer = obj.layer();
    c.group = layerGroup(c.layer);
    // The unit box is a placeholder until place() sets the scaled extents.
    c.box = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    // The owner must be known before place(), which uses it to choose between compound child and
    // standalone object.
    c.body = ownerOf(obj);
    readColliderFields(c, comp, obj);
    place(c);
    flushRebuilds();
}

void Physics3D::Impl::removeCollider(ComponentId id) {
    auto it = colliders.find(id.key());
    if (it == colliders.end()) {
        return;
    }
    unplace(it->second);
    // The owner's compound must let go of the box before the box goes.
    flushRebuilds();
    colliders.erase(it);
}

// Takes the collider out and puts it back instead of patching it, since a new trigger flag can
// move it to the other kind of placement. unplace() comes first, while the record still describes
// the old state.
void Physics3D::Impl::colliderChanged(const BoxCollider3D& comp) {
    Collider3D* c = collider(comp.id());
    if (!c) {
        return;
    }
    unplace(*c);
    readColliderFields(*c, comp, comp.gameObject());
    place(*c);
    flushRebuilds();
}

void Physics3D::Impl::readColliderFields(Collider3D& c, const BoxCollider3D& comp,
                                         const GameObject& obj) {
    // A collider that was rejected before is validated again on every read.
    bool sizeChanged = !same(comp.size, c.size) || !same(comp.center, c.center) || !c.fieldsOk;
    c.center = comp.center;
    c.size = comp.size;
    c.trigger = comp.isTrigger;
    bool materialChanged = !same(comp.material, c.material);
    // Stored before it is checked, so the same bad material compares equal next time and is not
    // reported again.
    c.material = comp.material;
    std::string who = physics3d::who("BoxCollider3D", obj);
    if (sizeChanged) {
        c.fieldsOk = true;
        if (!(c.size.finite() && c.size.x > 0 && c.size.y > 0 && c.size.z > 0)) {
            error(who + ": size " + toText(c.size) +
                  " must be finite and above zero on every axis; the collider is left out");
            c.fieldsOk = false;
        } else if (!c.center.finite()) {
            error(who + ": center " + toText(c.center) +
                  " is not finite; the collider is left out");
            c.fieldsOk = false;
        }
    }
    if (materialChanged || sizeChanged) {
        const PhysicMaterial defaults;
        // Bullet has one friction value per object, so only the dynamic one is used; the static
        // one is just validated.
        c.friction = c.material.dynamicFriction;
        c.restitution = c.material.bounciness;
        if (!physics3d::nonNegative(c.material.dynamicFriction) ||
            !physics3d::nonNegative(c.material.staticFriction)) {
            // A size edit also leads here, and it must not repeat the error about an unchanged
            // material.
            if (materialChanged) {
                error(who + ": friction " + toText(c.material.dynamicFriction) + "/" +
                      toText(c.material.staticFriction) +
                      " must be finite and zero or above; using " +
                      toText(defaults.dynamicFriction));
            }
            c.friction = defaults.dynamicFriction;
        }
        // The fallback goes into c.restitution alone; c.material keeps the value as given, so
        // later comparisons still match the component.
        if (!(std::isfinite(c.restitution) && c.restitution >= 0 && c.restitution <= 1)) {
            if (materialChanged) {
                error(who + ": bounciness " + toText(c.material.bounciness) +
                      " must be between 0 and 1; using " + toText(defaults.bounciness));
            }
            c.restitution = defaults.bounciness;
        }
    }
}

// Recomputes where the collider sits and how big it is; true when anything changed.
bool Physics3D::Impl::computePlacement(Collider3D& c, const GameObject& obj) {
    Vec3 scale = obj.lossyScale();
    // Size (2, 1, 1) under scale (-1.5, 1, 1) gives -1.5 on X, which fabs() turns into a half
    // extent of 1.5. A mirrored box is still the same box.
    Vec3 halfV = Vec3::scale(c.size, scale) * 0.5f;
    btVector3 half(std::fabs(halfV.x), std::fabs(halfV.y), std::fabs(halfV.z));
    btTransform placement;
    const Body3D* owner = nullptr;
    // Triggers are not compound children, so even below a body they are placed in world space.
    if (c.body && !c.trigger) {
        auto it = bodies.find(c.body);
        owner = it == bodies.end() ? nullptr : &it->second;
    }
    const GameObject* bodyObj = owner ? world.get(owner->object) : nullptr;
    if (bodyObj) {
        // Walk the local transforms up to the body so its own motion never shows here.
        Vec3 p = c.center;
        Quat r;
        // Each level scales, rotates and then moves the point. With an unrotated child of local
        // scale 2 at (0, 1, 0), a center of (1, 0, 0) becomes (2, 1, 0) in the body's object. The
        // loop does not run when the collider sits on that object itself.
        for (const GameObject* o = &obj; o && o != bodyObj; o = o->parent()) {
            p = o->localRotation() * Vec3::scale(o->localScale(), p) + o->localPosition();
            r = o->localRotation() * r;
        }
        // The Bullet body carries no scale, so the body object's own scale is multiplied in here.
        placement = pose(Vec3::scale(bodyObj->lossyScale(), p), r);
    } else {
        placement = pose(obj.transformPoint(c.center), obj.rotation());
    }
    bool ok = scale.finite() &&
              Vec3{placement.getOrigin().x(), placement.getOrigin().y(), placement.getOrigin().z()}
                  .finite();
    // c.scaleOk still holds the previous result, so the error appears only when the state turns
    // bad.
    if (!ok && c.scaleOk) {
        error(physics3d::who("BoxCollider3D", obj) + ": scale " + toText(scale) +
              " or position is not finite; the collider is left out");
    }
    // An axis scaled to nothing is a normal way to hide an object, so this case raises no error.
    bool hidden = smallest(half) < kHiddenHalfExtent;
    // Everything is compared with the old record before that record is overwritten below.
    bool changed =
        ok != c.scaleOk || hidden != c.hidden || !same(placement, c.placement) || half != c.half;
    c.scaleOk = ok;
    c.hidden = hidden;
    c.placement = placement;
    c.half = half;
    return changed;
}

// Expects a collider that is not placed at present. One that is rejected or hidden stays at
// Placed::None, and pushPoses() tries again when its placement changes.
void Physics3D::Impl::place(Collider3D& c) {
    GameObject* obj = world.get(c.object);
    if (!obj) {
        return;
    }
    computePlacement(c, *obj);
    if (!c.fieldsOk || !c.scaleOk || c.hidden) {
        return;
    }
    setHalfExtents(*c.box, c.half);
    if (c.body && !c.trigger && bodies.count(c.body)) {
        Body3D& b = bodies.at(c.body);
        // Children stay sorted by key, so compound order does not depend on the order in which
        // colliders were enabled.
        auto pos = std::lower_bound(b.children.begin(), b.children.end(), c.id.key());
        b.children.insert(pos, c.id.key());
        c.placed = Placed::Child;
        // The compound itself changes only in rebuild(); until the flush the box is a child on
        // record only.
        pendingRebuild.push_back(c.body);
        return;
    }
    c.standalone = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.standalone;
    o.setCollisionShape(c.box.get());
    o.setWorldTransform(c.placement);
    o.setInterpolationWorldTransform(c.placement);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) {
        // Bullet still detects overlaps with a trigger but does not push anything away from it.
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    o.setCollisionFlags(flags);
    o.setFriction(c.friction);
    o.setRestitution(c.restitution);
    // Asleep like every static thing, so two statics never test each other.
    o.forceActivationState(ISLAND_SLEEPING);
    // raycastAll() reads the tag to get from a Bullet object back to its collider.
    tagWith(o, c.id);
    dynamics->addCollisionObject(&o, c.group, kCollideWithAll);
    c.placed = Placed::Standalone;
}

// Leaves c.body alone, so callers that move a collider to another owner must set it afterwards.
// For a child, the compound still points at the box until the next flush.
void Physics3D::Impl::unplace(Collider3D& c) {
    if (c.placed == Placed::Standalone) {
        dynamics->removeCollisionObject(c.standalone.get());
        c.standalone.reset();
    } else if (c.placed == Placed::Child) {
        if (auto it = bodies.find(c.body); it != bodies.end()) {
            std::erase(it->second.children, c.id.key());
            pendingRebuild.push_back(c.body);
        }
    }
    c.placed = Placed::None;
    c.child = -1;
}

// ---- compound and mass properties ----

void Physics3D::Impl::rebuild(Body3D& b) {
    btRigidBody& body = *b.body;
    const Vec3 oldCom = b.com;
    // Works out the object's pose from the old centre of mass, so that a new centre moves the
    // body's reference point but not the object.
    const btTransform objectPose = body.getWorldTransform() * offset(-oldCom);
    const btTransform objectInterp = body.getInterpolationWorldTransform() * offset(-oldCom);

    // Volume-weighted centre and inertia of the solid boxes, uniform density.
    btScalar totalVolume = 0;
    btVector3 centroid(0, 0, 0);
    for (uint64_t key : b.children) {
        const Collider3D& c = colliders.at(key);
        // Half extents multiply to an eighth of the volume, hence the 8.
        btScalar v = 8 * c.half.x() * c.half.y() * c.half.z();
        totalVolume += v;
        centroid += c.placement.getOrigin() * v;
    }
    // Volume 1 at x = 0 and volume 3 at x = 2 give 6 / 4 = 1.5. Without boxes the centre is the
    // object's origin.
    Vec3 com = totalVolume > 0 ? fromBt(centroid / totalVolume) : Vec3{};
    // An explicit centre replaces the computed one, and the inertia below is then taken about that
    // point.
    if (b.seen.comSet) {
        com = b.seen.com;
    }
    // With no boxes the body spins like a solid cube with 1 m sides: m / 12 * (1 + 1) = m / 6.
    btVector3 inertia(b.mass / 6, b.mass / 6, b.mass / 6);
    if (totalVolume > 0) {
        btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (uint64_t key : b.children) {
            const Collider3D& c = colliders.at(key);
            const btVector3& h = c.half;
            // Uniform density means each box gets mass by its share of the volume: a quarter of
            // the volume takes a quarter of the mass.
            btScalar m = b.mass * (8 * h.x() * h.y() * h.z()) / totalVolume;
            // Inertia of a box about its own centre, in half extents. A 12 kg cube with 1 m sides
            // gets 12 / 3 * (0.25 + 0.25) = 2 on each axis.
            btMatrix3x3 local(m / 3 * (h.y() * h.y() + h.z() * h.z()), 0, 0, 0,
                              m / 3 * (h.x() * h.x() + h.z() * h.z()), 0, 0, 0,
                              m / 3 * (h.x() * h.x() + h.y() * h.y()));
            const btMatrix3x3& rot = c.placement.getBasis();
            // Turns the box's inertia from its own axes into the body's, so that rotated boxes add
            // up correctly.
            btMatrix3x3 turned = rot * local * rot.transpose();
            btVector3 d = c.placement.getOrigin() - bt(com);
            btScalar d2 = d.length2();
            // Parallel axis theorem: a box away from the centre resists turning more. 2 kg at d =
            // (1, 0, 0) adds 0 about X and 2 about Y and Z.
            btMatrix3x3 shift(m * (d2 - d.x() * d.x()), -m * d.x() * d.y(), -m * d.x() * d.z(),
                              -m * d.y() * d.x(), m * (d2 - d.y() * d.y()), -m * d.y() * d.z(),
                              -m * d.z() * d.x(), -m * d.z() * d.y(), m * (d2 - d.z() * d.z()));
            for (int i = 0; i < 3; ++i) {
                sum[i] += turned[i] + shift[i];
            }
        }
        // The backend keeps a diagonal inertia in body axes.
        btScalar floor = b.mass * 1e-6f;
        // The off-diagonal terms are dropped. The floor matters because Bullet reads a zero entry
        // as infinite inertia, and the body could not turn about that axis.
        inertia = btVector3(std::max(sum[0][0], floor), std::max(sum[1][1], floor),
                            std::max(sum[2][2], floor));
    }
    b.com = com;

    btCompoundShape& shape = *b.shape;
    // All children are removed and added again, so that a compound index equals the position in
    // b.children; raycastAll() relies on that.
    while (shape.getNumChildShapes() > 0) {
        shape.removeChildShapeByIndex(shape.getNumChildShapes() - 1);
    }
    btScalar friction = 0;
    btScalar restitution = 0;
    int group = 0;
    for (size_t i = 0; i < b.children.size(); ++i) {
        Collider3D& c = colliders.at(b.children[i]);
        c.child = int(i);
        // Children are placed relative to the centre of mass, because that is where the body's own
        // origin sits.
        shape.addChildShape(offset(-com) * c.placement, c.box.get());
        friction += c.friction;
        restitution += c.restitution;
        // The body has one broadphase entry for all its boxes, so it carries all their layer bits;
        // raycastAll() filters the single boxes later.
        group |= c.group;
    }
    if (!b.children.empty()) {
        // Bullet has one friction per body, so the boxes are averaged without weighting: 0.4 and
        // 0.8 give 0.6.
        body.setFriction(friction / btScalar(b.children.size()));
        body.setRestitution(restitution / btScalar(b.children.size()));
    }
    b.group = group;

    // Both poses move to the new centre together; shifting only one would look like motion to the
    // backend.
    body.setWorldTransform(objectPose * offset(com));
    body.setInterpolationWorldTransform(objectInterp * offset(com));
    // A kinematic body must keep mass 0. Its real mass stays in b.mass and is used when it becomes
    // dynamic again.
    if (!b.seen.kinematic) {
        body.setMassProps(b.mass, inertia);
        // setMassProps() sets only the local inertia; this derives the world-space tensor from the
        // current rotation.
        body.updateInertiaTensor();
        body.activate(true);
    }
    applyGravity(b);
    if (btBroadphaseProxy* proxy = body.getBroadphaseHandle()) {
        proxy->m_collisionFilterGroup = group;
        // Cached contacts still point at the old children.
        dynamics->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            proxy, dynamics->getDispatcher());
    }
    // Automatic refreshing of all bounds is off, so a change of shape or pose has to update its
    // own.
    dynamics->updateSingleAabb(&body);
}

// Batches are taken until the queue stays empty. Sorting and unique() make [7, 3, 7] into [3, 7],
// so each body is rebuilt once per batch, and keys of bodies that are gone are skipped.
void Physics3D::Impl::flushRebuilds() {
    while (!pendingRebuild.empty()) {
        std::vector<uint64_t> keys = std::move(pendingRebuild);
        pendingRebuild.clear();
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (uint64_t key : keys) {
            if (auto it = bodies.find(key); it != bodies.end()) {
                rebuild(it->second);
            }
        }
    }
}

// ---- keeping in step with the scene ----

void Physics3D::Impl::adopt() {
    adopted = true;
    // Components that went live before this system was added never called in.
    std::vector<GameObject*> objs;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        // An inactive object ends the walk for its whole subtree.
        if (!o.activeInHierarchy()) {
            return;
        }
        objs.push_back(&o);
        for (GameObject* ch : o.children()) {
            walk(*ch);
        }
    };
    for (GameObject* r : world.roots()) {
        walk(*r);
    }
    // Bodies come before colliders, so each collider finds its owner at once. Components that did
    // call in are recognised by key and skipped.
    for (GameObject* o : objs) {
        for (RigidBody3D* rb : o->getComponents<RigidBody3D>()) {
            if (rb->live()) {
                addBody(*rb);
            }
        }
    }
    for (GameObject* o : objs) {
        for (BoxCollider3D* c : o->getComponents<BoxCollider3D>()) {
            if (c->live()) {
                addCollider(*c);
            }
        }
    }
}

// Catches edits that came in without a setter: fields, material, layer and finally transforms.
// Everything queued on the way is flushed at the end.
void Physics3D::Impl::sync() {
    if (!adopted) {
        adopt();
    }
    for (auto& [key, b] : bodies) {
        if (auto* rb = static_cast<RigidBody3D*>(world.component(b.id))) {
            applyBodyFields(b, *rb, false);
        }
    }
    for (auto& [key, c] : colliders) {
        auto* comp = static_cast<BoxCollider3D*>(world.component(c.id));
        GameObject* obj = world.get(c.object);
        if (!comp || !obj) {
            continue;
        }
        if (!same(comp->center, c.center) || !same(comp->size, c.size) ||
            comp->isTrigger != c.trigger || !same(comp->material, c.material)) {
            unplace(c);
            readColliderFields(c, *comp, *obj);
            place(c);
        }
        if (obj->layer() != c.layer) {
            c.layer = obj->layer();
            c.group = layerGroup(c.layer);
            // A standalone object's group can be patched in place, but a body's group combines all
            // its boxes and needs a rebuild.
            if (c.placed == Placed::Standalone) {
                c.standalone->getBroadphaseHandle()->m_collisionFilterGroup = c.group;
            } else if (c.placed == Placed::Child) {
                pendingRebuild.push_back(c.body);
            }
        }
    }
    // The walk over all poses is skipped while no transform has changed since the last sync or
    // step.
    if (world.transformEpoch() != syncedEpoch) {
        pushPoses();
        syncedEpoch = world.transformEpoch();
    }
    flushRebuilds();
}

void Physics3D::Impl::pushPoses() {
    // A reparented collider may have a different body now.
    for (auto& [key, c] : colliders) {
        GameObject* obj = world.get(c.object);
        if (obj && ownerOf(*obj) != c.body) {
            unplace(c);
            c.body = ownerOf(*obj);
            place(c);
        }
    }
    // Bodies are positioned below with b.com, so pending changes to the centre of mass must be in
    // first.
    flushRebuilds();
    for (auto& [key, b] : bodies) {
        GameObject* obj = world.get(b.object);
        if (!obj) {
            continue;
        }
        Vec3 p = obj->position();
        Quat r = obj->rotation();
        // An unmoved body is skipped, which keeps the solver's own pose and lets sleeping bodies
        // rest.
        if (same(p, b.lastPosition) && same(r, b.lastRotation)) {
            continue;
        }
        if (!p.finite()) {
            error(physics3d::who("RigidBody3D", *obj) + ": position " + toText(p) +
                  " is not finite; the body stays where it was");
            // The bad pose is recorded too, so it compares equal next time and is reported once.
            b.lastPosition = p;
            b.lastRotation = r;
            continue;
        }
        b.lastPosition = p;
        b.lastRotation = r;
        btTransform t = pose(p, r) * offset(b.com);
        b.body->setWorldTransform(t);
        // A kinematic body keeps its old interpolation pose, and the step derives speed from the
        // gap: 0.1 m in a step of 0.02 s is 5 m/s.
        if (!b.seen.kinematic) {
            // Moved by game code: a teleport, keeping its velocity.
            b.body->setInterpolationWorldTransform(t);
            b.body->activate(true);
        }
        dynamics->updateSingleAabb(b.body.get());
    }
    for (auto& [key, c] : colliders) {
        GameObject* obj = world.get(c.object);
        if (!obj || !c.fieldsOk) {
            continue;
        }
        // Read before computePlacement(), which overwrites both flags.
        bool wasShown = c.scaleOk && !c.hidden;
        if (!computePlacement(c, *obj)) {
            continue;
        }
        bool shown = c.scaleOk && !c.hidden;
        // A box that appears or vanishes needs a full placement; the branches below only adjust
        // one that stays.
        if (wasShown != shown || c.placed == Placed::None) {
            unplace(c);
            place(c);
        } else if (c.placed == Placed::Standalone) {
            setHalfExtents(*c.box, c.half);
            c.standalone->setWorldTransform(c.placement);
            c.standalone->setInterpolationWorldTransform(c.placement);
            dynamics->updateSingleAabb(c.standalone.get());
        } else if (c.placed == Placed::Child) {
            // A new size or offset inside the body changes its mass distribution as well, so the
            // compound is rebuilt.
            setHalfExtents(*c.box, c.half);
            pendingRebuild.push_back(c.body);
        }
    }
    flushRebuilds();
}

// sync() runs first so that the simulation starts from the current scene. The epoch is taken after
// the write-back for the reason given at the end.
void Physics3D::Impl::step(double dt, Vec3 worldGravity) {
    sync();
    // A gravity that is not finite differs from the applied one at each step, so gravityLogged
    // limits the error to once until a valid value is applied.
    if (!same(worldGravity, appliedGravity)) {
        if (worldGravity.finite()) {
            appliedGravity = worldGravity;
            gravityLogged = false;
            for (auto& [key, b] : bodies) {
                applyGravity(b);
                // A sleeping body would otherwise ignore the new gravity, for instance when it is
                // reversed.
                b.body->activate(true);
            }
        } else if (!gravityLogged) {
            gravityLogged = true;
            error("3D physics: gravity " + toText(worldGravity) + " is not finite; keeping " +
                  toText(appliedGravity));
        }
    }
    // One step of exactly dt: no sub-steps, no interpolation.
    dynamics->stepSimulation(btScalar(dt), 0);
    writeBack();
    // Our own write-back is not a move by game code.
    syncedEpoch = world.transformEpoch();
}

void Physics3D::Impl::writeBack() {
    std::vector<std::pair<int, Body3D*>> moved;
    for (auto& [key, b] : bodies) {
        // Sleeping bodies have not moved, and the scene is what moves kinematic ones, so neither
        // is written back.
        if (!b.seen.kinematic && b.body->isActive()) {
            if (GameObject* obj = world.get(b.object)) {
                moved.emplace_back(depthOf(*obj), &b);
            }
        }
    }
    // If no dynamic body moved, nothing riding on one did either.
    if (moved.empty()) {
        return;
    }
    // Parents first, so a child body lands where the solver put it.
    std::stable_sort(moved.begin(), moved.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [depth, b] : moved) {
        GameObject& obj = *world.get(b->object);
        // Steps back from the centre of mass to the object's origin, undoing bodyTransform().
        btTransform t = b->body->getWorldTransform() * offset(-b->com);
        obj.setPosition(fromBt(t.getOrigin()));
        obj.setRotation(fromBt(t.getRotation()));
    }
    // A second pass, once all poses are set. It stores what the object reports, since the way
    // through parent transforms may round and pushPoses() compares bit by bit.
    for (auto& [depth, b] : moved) {
        GameObject& obj = *world.get(b->object);
        b->lastPosition = obj.position();
        b->lastRotation = obj.rotation();
    }
    // What rides on a moved body without being part of it: kinematic bodies and triggers.
    for (auto& [key, b] : bodies) {
        GameObject* obj = world.get(b.object);
        if (!b.seen.kinematic || !obj) {
            continue;
        }
        Vec3 p = obj->position();
        Quat r = obj->rotation();
        if (!same(p, b.lastPosition) || !same(r, b.lastRotation)) {
            b.lastPosition = p;
            b.lastRotation = r;
            // The interpolation pose is left alone, so the next step derives a velocity from being
            // carried along.
            b.body->setWorldTransform(pose(p, r) * offset(b.com));
            dynamics->updateSingleAabb(b.body.get());
        }
    }
    for (auto& [key, c] : colliders) {
        GameObject* obj = world.get(c.object);
        // Only standalone colliders below a body, which means triggers, can have been carried;
        // solid boxes move with their compound.
        if (c.placed == Placed::Standalone && c.body && obj && computePlacement(c, *obj)) {
            c.standalone->setWorldTransform(c.placement);
            dynamics->updateSingleAabb(c.standalone.get());
        }
    }
}

// ---- ray casts ----

std::vector<RaycastHit3D> Physics3D::Impl::raycastAll(Vec3 origin, Vec3 direction,
                                                      float maxDistance, std::string_view layer) {
    if (!origin.finite()) {
        error("3D ray cast: origin " + toText(origin) + " is not finite; no hits");
        return {};
    }
    float length = direction.length();
    // The length is checked separately, because squaring very large finite components can overflow
    // and very small ones can come out as zero.
    if (!direction.finite() || !std::isfinite(length) || length == 0) {
        error("3D ray cast: direction " + toText(direction) +
              " must be finite and not zero; no hits");
        return {};
    }
    // Infinity passes this test and is cut to kMaxRayLength below; NaN needs its own check because
    // every comparison with it is false.
    if (std::isnan(maxDistance) || maxDistance < 0) {
        error("3D ray cast: maxDistance " + toText(maxDistance) +
              " must be zero or above; no hits");
        return {};
    }
    // Sync first: it may meet a layer name for the first time.
    sync();
    std::optional<int> group = knownLayerGroup(layer);
    float reach = std::min(maxDistance, kMaxRayLength);
    if (!group || reach == 0) {
        return {};
    }

    Vec3 unit = direction * (1 / length);
    btVector3 from = bt(origin);
    btVector3 to = bt(origin + unit * reach);
    AllHits cb;
    // All bits are set so that no object's mask rejects the ray; the mask on the next line does
    // the choosing.
    cb.m_collisionFilterGroup = kCollideWithAll;
    cb.m_collisionFilterMask = *group;
    dynamics->rayTest(from, to, cb);

    std::vector<RaycastHit3D> out;
    std::vector<uint64_t> keys;
    for (const AllHits::Hit& h : cb.hits) {
        const Collider3D* c = nullptr;
        // upcast() gives null for standalone objects, whose tag names the collider directly. A
        // body's tag names the body, so the child index has to pick the box.
        if (const btRigidBody* rb = btRigidBody::upcast(h.object)) {
            const Body3D* b = body(tagOf(*rb));
            if (b && h.child >= 0 && size_t(h.child) < b->children.size()) {
                c = collider(fromKey(b->children[size_t(h.child)]));
            }
        } else {
            c = collider(tagOf(*h.object));
        }
        // A body's proxy carries the groups of all its children; each child has its own.
        if (!c || !(c->group & *group)) {
            continue;
        }
        // A zero normal is passed on as it is, since normalizing it would divide by zero.
        btVector3 n = h.normal.length2() > 0 ? h.normal.normalized() : h.normal;
        RaycastHit3D hit;
        hit.collider = c->id;
        hit.object = ObjectRef(&world, c->object);
        hit.point = fromBt(from.lerp(to, h.fraction));
        hit.normal = fromBt(n);
        // The fraction runs along the clamped ray: 0.25 of a reach of 20 is 5 m.
        hit.distance = h.fraction * reach;
        out.push_back(hit);
    }
    std::sort(out.begin(), out.end(), [](const RaycastHit3D& a, const RaycastHit3D& b) {
        if (a.distance != b.distance) {
            return a.distance < b.distance;
        }
        // Equal distances are ordered by key, so the same scene gives the same order whichever way
        // Bullet reported the hits.
        return a.collider.key() < b.collider.key();
    });
    return out;
}

// ---- Physics3D ----

Physics3D::Physics3D(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

Physics3D::~Physics3D() {
    // Components still alive must stop finding this system before it goes.
    impl_->engine.removeSystem(this);
}

// gravity is read anew at each step, so an assignment takes effect with the next one.
void Physics3D::fixedStep(Engine&, double dt) {
    impl_->step(dt, gravity);
}

std::vector<RaycastHit3D> Physics3D::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                std::string_view layer) {
    return impl_->raycastAll(origin, direction, maxDistance, layer);
}

size_t Physics3D::bodyCount() const {
    return impl_->bodies.size();
}

// Counts colliders whose fields and scale are valid. A box hidden by a zero scale still counts,
// though nothing stands for it in the Bullet world.
size_t Physics3D::colliderCount() const {
    return size_t(
        std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                      [](const auto& kv) { return kv.second.fieldsOk && kv.second.scaleOk; }));
}

}  // namespace engine
