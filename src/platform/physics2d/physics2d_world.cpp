// The Box2D world behind Physics2D: records, transform sync, the step, breaking, triggers.
//
// Sync. Transforms are the truth between steps. Each body record keeps the pose its transform
// had when we last pushed it or wrote it back. Before a step or a query, and only when the
// world's transform epoch has moved since the last sync, every body whose transform no longer
// reads that pose is pushed to the solver (kinematic, static and dynamic alike: a moved
// dynamic body was moved by game code), and every collider whose place on its body (computed
// from the local transforms between the two objects, so it does not drift as the body moves)
// or whose body changed is rebuilt. After the step the solver's poses are written back,
// parents before children; the epoch is recorded after the write-back so it never reads as a
// move by game code.
//
// Deferral. Game callbacks (onTriggerEntered, onJointBroken) run after the step, outside
// Box2D's lock, but anything they ask of the physics is queued by component id (plus the
// backend handle for removals, since the component may be gone by then) and applied once the
// callbacks are done, so no iteration of ours or of Box2D's sees the world change under it.

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_set>

#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d_backend.h"

namespace engine {

namespace {

Pose2 poseOf(const GameObject& o) {
    Vec3 p = o.position();
    return {p.x, p.y, o.rotation().eulerAngles().z};
}

int depthOf(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) {
        ++d;
    }
    return d;
}

std::pair<uint32_t, uint32_t> pairKey(uint32_t a, uint32_t b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

uint32_t handleOf(const b2Fixture* f) {
    return uint32_t(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

const char* physicsTypeName(const Component& c) {
    if (c.typeInfo()) {
        return c.typeInfo()->name.c_str();
    }
    if (componentAs<const RigidBody2D>(&c)) {
        return "RigidBody2D";
    }
    if (componentAs<const BoxCollider2D>(&c)) {
        return "BoxCollider2D";
    }
    if (componentAs<const CircleCollider2D>(&c)) {
        return "CircleCollider2D";
    }
    if (componentAs<const PolygonCollider2D>(&c)) {
        return "PolygonCollider2D";
    }
    if (componentAs<const EdgeCollider2D>(&c)) {
        return "EdgeCollider2D";
    }
    if (componentAs<const HingeJoint2D>(&c)) {
        return "HingeJoint2D";
    }
    if (componentAs<const DistanceJoint2D>(&c)) {
        return "DistanceJoint2D";
    }
    if (componentAs<const WheelJoint2D>(&c)) {
        return "WheelJoint2D";
    }
    return "Physics component";
}

// ---- Physics2D ----

Physics2D::Physics2D(Engine& engine) : impl_(std::make_unique<Impl>(*this, engine)) {}

Physics2D::~Physics2D() {
    impl_->engine.removeSystem(this);
}

Physics2D::Impl* Physics2D::implOf(const Component& c) {
    Physics2D* p = c.engine().system<Physics2D>();
    return p ? p->impl_.get() : nullptr;
}

void Physics2D::fixedStep(Engine&, double dt) {
    impl_->step(float(dt));
}

std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 point) {
    std::vector<Collider2D*> out;
    overlapPointAll(point, out);
    return out;
}

void Physics2D::overlapPointAll(Vec2 point, std::vector<Collider2D*>& out) {
    out.clear();
    if (!finite(point)) {
        impl_->engine.log().error("Physics2D: overlapPointAll at " + toText(point) +
                                  " refused (the point must be finite)");
        return;
    }
    impl_->syncTransforms();
    struct Query : b2QueryCallback {
        b2Vec2 p;
        std::vector<uint32_t>& hits;
        explicit Query(std::vector<uint32_t>& into) : hits(into) {}
        bool ReportFixture(b2Fixture* f) override {
            if (f->GetBody()->IsEnabled() && f->TestPoint(p)) {
                hits.push_back(handleOf(f));
            }
            return true;
        }
    } query(impl_->pointHits);
    query.hits.clear();
    query.p.Set(point.x, point.y);
    b2AABB box;
    box.lowerBound = query.p - b2Vec2(1e-3f, 1e-3f);
    box.upperBound = query.p + b2Vec2(1e-3f, 1e-3f);
    impl_->world.QueryAABB(&query, box);
    std::sort(query.hits.begin(), query.hits.end());
    query.hits.erase(std::unique(query.hits.begin(), query.hits.end()), query.hits.end());
    out.reserve(query.hits.size());
    for (uint32_t h : query.hits) {
        const Impl::Collider* rec = impl_->colliderRec(h);
        if (!rec) {
            continue;
        }
        auto* c = impl_->resolve<Collider2D>(rec->collider);
        if (c && c->live()) {
            out.push_back(c);
        }
    }
}

void Physics2D::rebuildWorld() {
    impl_->rebuild({});
}

void Physics2D::rebuildWorld(const std::vector<GameObject*>& order) {
    impl_->rebuild(order);
}

const std::vector<JointBreak>& Physics2D::breakLog() const {
    return impl_->breakLog;
}

float Physics2D::peakShare() const {
    return impl_->peakShare;
}

size_t Physics2D::bodyCount() const {
    return size_t(impl_->world.GetBodyCount() - 1);  // less the ground body
}

size_t Physics2D::fixtureCount() const {
    size_t n = 0;
    for (const b2Body* b = impl_->world.GetBodyList(); b; b = b->GetNext()) {
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            ++n;
        }
    }
    return n;
}

size_t Physics2D::jointCount() const {
    return size_t(impl_->world.GetJointCount());
}

// ---- Impl: set-up ----

Physics2D::Impl::Impl(Physics2D& system, Engine& host)
    : owner(system),
      engine(host),
      scene(host.world()),
      world(b2Vec2(system.gravity.x, system.gravity.y)) {
    setUpWorld();
}

void Physics2D::Impl::setUpWorld() {
    world.SetContactListener(this);
    // Forces asked for "for the next step" must last the whole fixed step, every sub-step.
    world.SetAutoClearForces(false);
    b2BodyDef def;
    ground = world.CreateBody(&def);
}

Physics2D::Impl::~Impl() {
    world.SetContactListener(nullptr);
    forgetHandles();
}

void Physics2D::Impl::rebuild(const std::vector<GameObject*>& order) {
    if (busy()) {
        engine.log().error("Physics2D: the world cannot be rebuilt inside a physics callback");
        return;
    }
    applyPending();
    forgetHandles();
    bodies.clear();
    bodyAt.clear();
    colliders.clear();
    colliderAt.clear();
    joints.clear();
    jointList.clear();
    listsStale = true;
    waiting.clear();
    pending.clear();
    triggerEvents.clear();
    breakEvents.clear();
    breakLog.clear();
    peakShare = 0;
    touching.clear();
    kinematicOverlaps.clear();
    syncedEpoch = ~uint64_t(0);
    proxyChurn = 0;
    nextHandle = 1;
    world.SetContactListener(nullptr);
    // A fresh b2World in the same place: its allocators, proxy ids and contact lists start
    // empty, which destroying bodies one by one would not give.
    world.~b2World();
    new (&world) b2World(b2Vec2(owner.gravity.x, owner.gravity.y));
    setUpWorld();

    std::vector<RigidBody2D*> rbs;
    std::vector<Collider2D*> cols;
    std::vector<Joint2D*> js;
    std::vector<GameObject*> roots = scene.roots();
    if (!order.empty()) {
        // The listed roots' places, in creation order, taken by them in the given order. Sets,
        // not searches of the lists: a bridge lists a thousand roots.
        const std::unordered_set<const GameObject*> isRoot(roots.begin(), roots.end());
        std::unordered_set<const GameObject*> isListed;
        isListed.reserve(order.size());
        std::vector<GameObject*> listed;
        listed.reserve(order.size());
        for (GameObject* o : order) {
            if (isRoot.contains(o) && isListed.insert(o).second) {
                listed.push_back(o);
            }
        }
        auto next = listed.begin();
        for (GameObject*& root : roots) {
            if (isListed.contains(root)) {
                root = *next++;
            }
        }
    }
    for (GameObject* root : roots) {
        for (RigidBody2D* rb : root->getComponentsInChildren<RigidBody2D>()) {
            rbs.push_back(rb);
        }
        for (Collider2D* c : root->getComponentsInChildren<Collider2D>()) {
            cols.push_back(c);
        }
        for (Joint2D* j : root->getComponentsInChildren<Joint2D>()) {
            js.push_back(j);
        }
    }
    for (RigidBody2D* rb : rbs) {
        if (rb->live()) {
            createBody(*rb);
        }
    }
    for (Collider2D* c : cols) {
        if (c->live()) {
            reconcileCollider(*c);
        }
    }
    for (Joint2D* j : js) {
        if (j->live() && !j->broken_ && !j->handle_) {
            createJoint(*j);
        }
    }
}

// The components outlive the backend objects; leave none pointing at one.
void Physics2D::Impl::forgetHandles() {
    for (auto& [h, b] : bodies) {
        if (auto* rb = b.colliderOwned ? nullptr : resolve<RigidBody2D>(b.component)) {
            rb->handle_ = 0;
        }
    }
    for (auto& [h, c] : colliders) {
        if (auto* col = resolve<Collider2D>(c.collider)) {
            col->handle_ = 0;
        }
    }
    for (auto& [h, j] : joints) {
        if (auto* joint = resolve<Joint2D>(j.component)) {
            joint->handle_ = 0;
        }
    }
}

Physics2D::Impl::Body* Physics2D::Impl::bodyRec(uint32_t handle) {
    return handle < bodyAt.size() ? bodyAt[handle] : nullptr;
}

void Physics2D::Impl::forgetBody(uint32_t handle) {
    if (handle < bodyAt.size()) {
        bodyAt[handle] = nullptr;
    }
}

void Physics2D::Impl::refuse(const Component& c, const std::string& problem) {
    engine.log().error(componentPlace(physicsTypeName(c), c.gameObject().name()) + ": " + problem);
}

void Physics2D::Impl::noteCollider(Collider& rec, const Collider2D& c, const std::string& problem) {
    if (rec.refusal != problem) {
        refuse(c, problem);
        rec.refusal = problem;
    }
}

// ---- the step ----

// Solver settings, measured on a hinged chain of eight 1 m elements between two fixed pivots
// and on an eight-span truss, loaded with a box or a motorised car of 25 to 200 times an
// element's mass (the results depend on the ratio only, so 0.5 kg and 2 kg elements behave
// alike). At one 8/3-iteration step per 1/60 s a 50:1 car sinks 0.85 m into the truss and
// 100:1 falls through the chain; 30/10 iterations at twice the cost still sink 0.4 m. Four
// sub-steps of 1/240 s at 8/3 iterations (about 3x the cost of one step, 0.05 ms per fixed
// step for a 31-element bridge with a car) keep the sag at 50:1 near 0.1 m, joint gaps under
// 7 mm, and still carry 200:1 across. Sub-steps beat iterations because each one re-linearises
// the hinges at their new positions. Breaks are checked after every sub-step, so a joint that
// gives way stops holding at once.
void Physics2D::Impl::step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) {
        return;
    }
    if (finite(owner.gravity)) {
        world.SetGravity(b2Vec2(owner.gravity.x, owner.gravity.y));
    }
    reportLonelyJoints();
    syncTransforms();
    const int n = std::max(1, owner.subSteps);
    const float h = dt / float(n);
    const int velocityIters = std::max(1, owner.velocityIterations);
    const int positionIters = std::max(0, owner.positionIterations);
    for (int i = 0; i < n; ++i) {
        world.Step(h, velocityIters, positionIters);
        checkBreaks(1.0f / h);
    }
    world.ClearForces();
    scanKinematicTriggers();
    writeBack();
    // Written-back parents carry their children's bodies along.
    pushMovedBodies(PushScope::UnderTouched);
    syncedEpoch = scene.transformEpoch();
    scene.takeTouched();
    dispatch();
    applyPending();
}

void Physics2D::Impl::refreshLists() {
    if (!listsStale) {
        return;
    }
    bodyList.clear();
    for (auto& [h, b] : bodies) {
        bodyList.push_back(&b);
    }
    colliderList.clear();
    sensorList.clear();
    for (auto& [h, c] : colliders) {
        colliderList.push_back({h, &c});
        for (b2Fixture* f : c.fixtures) {
            if (f->IsSensor()) {
                sensorList.push_back({h, f});
            }
        }
    }
    // The last loads measured live in the slots; the joints still there keep theirs.
    for (const JointSlot& slot : jointList) {
        if (auto it = joints.find(slot.handle); it != joints.end()) {
            it->second.reaction = slot.reaction;
            it->second.reactionOnA = slot.reactionOnA;
        }
    }
    jointList.clear();
    for (auto& [h, j] : joints) {
        j.slot = jointList.size();
        jointList.push_back({h, j.joint, j.joint->GetBodyA(), j.joint->GetBodyB(), j.breakForce,
                             j.reaction, j.reactionOnA});
    }
    listsStale = false;
}

// What moved since the last step: the subtrees of the objects touched, sorted; false when
// too much moved to be worth sorting out (then everything is re-read, as after a load).
bool Physics2D::Impl::collectMoved() {
    movedObjects.clear();
    if (scene.touchedOverflowed()) {
        return false;
    }
    for (ObjectId id : scene.touchedObjects()) {
        if (const GameObject* o = scene.get(id)) {
            addSubtree(*o);
        }
    }
    std::sort(movedObjects.begin(), movedObjects.end(), objectLess);
    movedObjects.erase(std::unique(movedObjects.begin(), movedObjects.end()), movedObjects.end());
    return true;
}

void Physics2D::Impl::addSubtree(const GameObject& o) {
    movedObjects.push_back(o.id());
    for (size_t i = 0; i < o.childCount(); ++i) {
        if (const GameObject* c = o.child(i)) {
            addSubtree(*c);
        }
    }
}

bool Physics2D::Impl::moved(ObjectId id) const {
    return std::binary_search(movedObjects.begin(), movedObjects.end(), id, objectLess);
}

void Physics2D::Impl::syncTransforms() {
    if (scene.transformEpoch() == syncedEpoch) {
        return;
    }
    refreshLists();
    const bool everything = !collectMoved();
    pushMovedBodies(everything ? PushScope::All : PushScope::Moved);
    for (auto& [h, rec] : colliderList) {
        if (!everything && !moved(rec->object)) {
            continue;
        }
        auto* c = resolve<Collider2D>(rec->collider);
        if (!c) {
            continue;
        }
        const GameObject& o = c->gameObject();
        // A collider on its body's own object keeps that body, and only its scale can have
        // changed: the common case (every element) without walking the hierarchy.
        if (const Body* own = rec->target ? bodyRec(rec->target) : nullptr;
            own && !own->colliderOwned && own->object == rec->object) {
            const Vec3 scale = o.lossyScale();
            if (rec->placement.scale == b2Vec2(scale.x, scale.y)) {
                continue;
            }
        }
        const uint32_t target = targetFor(o);
        const Placement placement = placementFor(o, target);
        if (target != rec->target || !(placement == rec->placement)) {
            attach(h, *c, target, placement);
        }
    }
    syncedEpoch = scene.transformEpoch();
    scene.takeTouched();
}

void Physics2D::Impl::pushMovedBodies(PushScope scope) {
    refreshLists();
    for (Body* each : bodyList) {
        Body& b = *each;
        if (scope == PushScope::Moved && !moved(b.object)) {
            continue;
        }
        GameObject* o = scene.get(b.object);
        if (!o) {
            continue;
        }
        if (scope == PushScope::UnderTouched && !underTouched(*o)) {
            continue;
        }
        const Pose2 p = poseOf(*o);
        if (p == b.pose) {
            continue;
        }
        if (!p.finite()) {
            if (!b.poseRefused) {
                if (Component* c = scene.component(b.component)) {
                    refuse(*c, "position " + toText(Vec2{p.x, p.y}) + ", angle " +
                                   toText(p.angleDeg) +
                                   " refused (must be finite); the body stays where it was");
                }
                b.poseRefused = true;
            }
            continue;
        }
        b.poseRefused = false;
        b.pose = p;
        b.body->SetTransform(b2Vec2(p.x, p.y), p.angleDeg * kDegToRad);
        if (b.body->GetType() == b2_dynamicBody) {
            b.body->SetAwake(true);
        }
        b.solverPosition = b.body->GetPosition();
        b.solverAngle = b.body->GetAngle();
    }
}

// Whether an ancestor of o was moved since the touch round began (by writeBack, in a step).
bool Physics2D::Impl::underTouched(const GameObject& o) const {
    for (const GameObject* p = o.parent(); p; p = p->parent()) {
        if (scene.touchedSinceTake(*p)) {
            return true;
        }
    }
    return false;
}

void Physics2D::Impl::writeBack() {
    refreshLists();
    // Parents before children, each depth in handle order.
    std::vector<std::pair<int, size_t>>& order = writeScratch;
    order.clear();
    for (size_t i = 0; i < bodyList.size(); ++i) {
        const Body& b = *bodyList[i];
        if (b.body->GetType() == b2_staticBody || !b.body->IsEnabled() ||
            (b.body->GetPosition() == b.solverPosition && b.body->GetAngle() == b.solverAngle)) {
            continue;
        }
        if (GameObject* o = scene.get(b.object)) {
            order.push_back({depthOf(*o), i});
        }
    }
    std::sort(order.begin(), order.end());
    for (const auto& [depth, i] : order) {
        Body& b = *bodyList[i];
        GameObject* o = scene.get(b.object);
        const b2Vec2 p = b.body->GetPosition();
        const float a = b.body->GetAngle();
        const float z = o->position().z;
        Vec3 euler = o->eulerAngles();
        o->setPosition({p.x, p.y, z});
        euler.z = a * kRadToDeg;
        o->setEulerAngles(euler);
        b.pose = poseOf(*o);
        b.poseRefused = false;
        b.solverPosition = p;
        b.solverAngle = a;
    }
}

void Physics2D::Impl::checkBreaks(float invDt) {
    refreshLists();
    std::vector<size_t>& over = overScratch;
    over.clear();
    for (size_t i = 0; i < jointList.size(); ++i) {
        JointSlot& j = jointList[i];
        // Box2D reports the force on body B; the carrier is body A.
        const b2Vec2 onB = j.bodyA->IsEnabled() && j.bodyB->IsEnabled()
                               ? j.joint->GetReactionForce(invDt)
                               : b2Vec2(0.0f, 0.0f);
        j.reactionOnA = -onB;
        j.reaction = onB.Length();
        // The share is only worked out where it may be a new peak (the margin keeps the
        // peak exactly what dividing at every joint would give).
        if (j.breakForce > 0 && std::isfinite(j.breakForce) &&
            j.reaction >= peakShare * j.breakForce * 0.999f) {
            peakShare = std::max(peakShare, j.reaction / j.breakForce);
        }
        if (j.reaction > j.breakForce) {
            over.push_back(i);
        }
    }
    for (size_t i : over) {
        const JointSlot& slot = jointList[i];
        auto it = joints.find(slot.handle);
        const ComponentId id = it->second.component;
        const ObjectId carrier = it->second.object;
        const b2Vec2 at = slot.joint->GetAnchorA();
        const float share = slot.breakForce > 0 ? slot.reaction / slot.breakForce
                                                : std::numeric_limits<float>::infinity();
        breakLog.push_back({id, carrier, Vec2{at.x, at.y}, share, engine.stepCount() + 1});
        world.DestroyJoint(slot.joint);
        joints.erase(it);
        listsStale = true;
        if (auto* j = resolve<Joint2D>(id)) {
            j->handle_ = 0;
            j->broken_ = true;
            scene.destroy(*j);
        }
        breakEvents.push_back({id, carrier});
    }
}

// Box2D pairs fixtures only when one body is dynamic, so a static trigger never sees a
// kinematic body. Those trigger pairs are found here by testing overlaps directly.
void Physics2D::Impl::scanKinematicTriggers() {
    struct Candidates : b2QueryCallback {
        std::vector<b2Fixture*>& found;
        explicit Candidates(std::vector<b2Fixture*>& into) : found(into) {}
        bool ReportFixture(b2Fixture* f) override {
            found.push_back(f);
            return true;
        }
    };
    refreshLists();
    std::vector<std::pair<uint32_t, uint32_t>>& now = overlapScratch;
    now.clear();
    for (const auto& [h, f] : sensorList) {
        b2Body* b = f->GetBody();
        if (b->GetType() == b2_dynamicBody || !b->IsEnabled()) {
            continue;
        }
        queryScratch.clear();
        Candidates q(queryScratch);
        world.QueryAABB(&q, f->GetAABB(0));
        for (b2Fixture* g : queryScratch) {
            b2Body* gb = g->GetBody();
            const uint32_t gh = handleOf(g);
            if (gb == b || gh == h || gb->GetType() == b2_dynamicBody || !gb->IsEnabled() ||
                (b->GetType() != b2_kinematicBody && gb->GetType() != b2_kinematicBody)) {
                continue;
            }
            if (b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, b->GetTransform(),
                              gb->GetTransform())) {
                now.push_back(pairKey(h, gh));
            }
        }
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    for (const auto& key : now) {
        if (std::binary_search(kinematicOverlaps.begin(), kinematicOverlaps.end(), key)) {
            continue;
        }
        auto a = colliders.find(key.first);
        auto b = colliders.find(key.second);
        if (a != colliders.end() && b != colliders.end()) {
            triggerEvents.push_back({a->second.collider, b->second.collider});
        }
    }
    kinematicOverlaps.swap(now);
}

void Physics2D::Impl::BeginContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    if (!a->IsSensor() && !b->IsSensor()) {
        return;
    }
    const auto key = pairKey(handleOf(a), handleOf(b));
    auto at = std::lower_bound(touching.begin(), touching.end(), key,
                               [](const auto& e, const auto& k) { return e.first < k; });
    if (at != touching.end() && at->first == key) {
        ++at->second;
        return;
    }
    touching.insert(at, {key, 1});
    const Collider* ra = colliderRec(handleOf(a));
    const Collider* rb = colliderRec(handleOf(b));
    if (ra && rb) {
        triggerEvents.push_back({ra->collider, rb->collider});
    }
}

void Physics2D::Impl::EndContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    if (!a->IsSensor() && !b->IsSensor()) {
        return;
    }
    const auto key = pairKey(handleOf(a), handleOf(b));
    auto it = std::lower_bound(touching.begin(), touching.end(), key,
                               [](const auto& e, const auto& k) { return e.first < k; });
    if (it != touching.end() && it->first == key && --it->second <= 0) {
        touching.erase(it);
    }
}

// The ids are copied first: a callback may add components. The copy reuses a scratch list,
// unless a callback is already using it.
template <class Call>
void Physics2D::Impl::eachComponentOf(const GameObject& o, Call&& call) {
    std::vector<ComponentId> local;
    std::vector<ComponentId>& ids = idScratchInUse ? local : idScratch;
    const bool outer = !idScratchInUse;
    idScratchInUse = true;
    ids.assign(o.componentIds().begin(), o.componentIds().end());
    for (ComponentId id : ids) {
        if (Component* each = scene.component(id)) {
            call(*each);
        }
    }
    if (outer) {
        idScratchInUse = false;
    }
}

void Physics2D::Impl::notifyTrigger(ComponentId self, ComponentId other) {
    Component* c = scene.component(self);
    if (!c || c->gameObject().destroying()) {
        return;
    }
    eachComponentOf(c->gameObject(), [&](Component& each) { each.onTriggerEntered(other); });
}

void Physics2D::Impl::dispatch() {
    if (triggerEvents.empty() && breakEvents.empty()) {
        return;
    }
    // Swapped with kept lists, so both keep their room from step to step.
    std::vector<TriggerEvent> triggers;
    std::vector<BreakEvent> breaks;
    triggers.swap(dispatchTriggers);
    breaks.swap(dispatchBreaks);
    triggers.clear();
    breaks.clear();
    triggers.swap(triggerEvents);
    breaks.swap(breakEvents);
    ++dispatching_;
    for (const TriggerEvent& e : triggers) {
        notifyTrigger(e.a, e.b);
        notifyTrigger(e.b, e.a);
    }
    for (const BreakEvent& e : breaks) {
        GameObject* o = scene.get(e.carrier);
        if (!o) {
            continue;
        }
        eachComponentOf(*o, [&](Component& each) { each.onJointBroken(e.joint); });
    }
    --dispatching_;
    dispatchTriggers.swap(triggers);
    dispatchBreaks.swap(breaks);
}

void Physics2D::Impl::applyPending() {
    while (!pending.empty() && !busy()) {
        std::vector<Pending> list = std::move(pending);
        pending.clear();
        for (const Pending& p : list) {
            switch (p.kind) {
                case Pending::Kind::Body:
                    if (auto* rb = resolve<RigidBody2D>(p.component)) {
                        reconcileBody(*rb);
                    }
                    break;
                case Pending::Kind::Collider:
                    if (auto* c = resolve<Collider2D>(p.component)) {
                        reconcileCollider(*c);
                    }
                    break;
                case Pending::Kind::Joint:
                    if (auto* j = resolve<Joint2D>(p.component)) {
                        reconcileJoint(*j);
                    }
                    break;
                case Pending::Kind::DropBody:
                    destroyBodyNow(p.handle);
                    break;
                case Pending::Kind::DropCollider:
                    dropColliderNow(p.handle);
                    break;
                case Pending::Kind::DropJoint:
                    destroyJointNow(p.handle, false);
                    break;
            }
        }
    }
}

// ---- bodies ----

uint32_t Physics2D::Impl::addBodyRecord(b2Body* body, const Component& maker, bool colliderOwned) {
    const uint32_t h = nextHandle++;
    body->GetUserData().pointer = h;
    Body rec;
    rec.body = body;
    rec.component = maker.id();
    rec.colliderOwned = colliderOwned;
    rec.object = maker.gameObject().id();
    rec.pose = poseOf(maker.gameObject());
    rec.solverPosition = body->GetPosition();
    rec.solverAngle = body->GetAngle();
    Body& made = bodies.emplace(h, rec).first->second;
    if (bodyAt.size() <= h) {
        bodyAt.resize(h + 1, nullptr);
    }
    bodyAt[h] = &made;
    listsStale = true;
    return h;
}

void Physics2D::Impl::reconcileBody(RigidBody2D& rb) {
    if (busy()) {
        pending.push_back({Pending::Kind::Body, rb.id(), 0});
        return;
    }
    if (!rb.live()) {
        dropBody(rb);
        return;
    }
    Body* rec = bodyRec(rb.handle_);
    if (!rec) {
        rb.handle_ = 0;
        createBody(rb);
        return;
    }
    configureBody(rb, *rec);
}

void Physics2D::Impl::dropBody(RigidBody2D& rb) {
    const uint32_t h = rb.handle_;
    rb.handle_ = 0;
    if (!h) {
        return;
    }
    if (busy()) {
        pending.push_back({Pending::Kind::DropBody, rb.id(), h});
        return;
    }
    destroyBodyNow(h);
}

namespace {
std::string bodyProblem(const RigidBody2D& rb) {
    if (!std::isfinite(rb.mass) || rb.mass <= 0) {
        return "mass " + toText(rb.mass) + " refused (must be finite and above 0)";
    }
    if (!std::isfinite(rb.linearDrag) || rb.linearDrag < 0) {
        return "linearDrag " + toText(rb.linearDrag) + " refused (must be finite and >= 0)";
    }
    if (!std::isfinite(rb.angularDrag) || rb.angularDrag < 0) {
        return "angularDrag " + toText(rb.angularDrag) + " refused (must be finite and >= 0)";
    }
    if (!std::isfinite(rb.gravityScale)) {
        return "gravityScale " + toText(rb.gravityScale) + " refused (must be finite)";
    }
    return {};
}
}  // namespace

void Physics2D::Impl::createBody(RigidBody2D& rb) {
    GameObject& obj = rb.gameObject();
    std::string problem = bodyProblem(rb);
    const Pose2 pose = poseOf(obj);
    if (problem.empty() && !pose.finite()) {
        problem = "position " + toText(Vec2{pose.x, pose.y}) + ", angle " + toText(pose.angleDeg) +
                  " refused (must be finite)";
    }
    if (!problem.empty()) {
        refuse(rb, problem + "; no body made");
        return;
    }
    b2BodyDef def;
    def.type = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
    def.position.Set(pose.x, pose.y);
    def.angle = pose.angleDeg * kDegToRad;
    def.linearDamping = rb.linearDrag;
    def.angularDamping = rb.angularDrag;
    def.gravityScale = rb.gravityScale;
    def.fixedRotation = rb.fixedRotation;
    def.enabled = rb.simulated;
    const uint32_t h = addBodyRecord(world.CreateBody(&def), rb, false);
    rb.handle_ = h;
    pickUpColliders(obj);
    applyMass(h);
    retryWaitingJoints();
}

void Physics2D::Impl::configureBody(RigidBody2D& rb, Body& rec) {
    b2Body* b = rec.body;
    if (std::string problem = bodyProblem(rb); !problem.empty()) {
        refuse(rb, problem + "; the body keeps its old values");
    } else {
        b->SetLinearDamping(rb.linearDrag);
        b->SetAngularDamping(rb.angularDrag);
        b->SetGravityScale(rb.gravityScale);
    }
    const b2BodyType type = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
    // Box2D resets the mass on a type or rotation change; otherwise ours stands unless what it
    // is made from changed, so a body switched twice in a row is weighed once.
    const MassInputs inputs{rb.mass, rb.comSet_, rb.com_};
    bool remass = !rec.massApplied || !(rec.massInputs == inputs);
    if (b->GetType() != type) {
        remass = true;
        if (type == b2_kinematicBody) {
            // Box2D keeps the velocity; a kinematic body moves only when told to.
            b->SetLinearVelocity(b2Vec2_zero);
            b->SetAngularVelocity(0);
        }
        b->SetType(type);  // resets the mass data; applyMass below puts ours back
        settleProxies(1);
    }
    if (b->IsEnabled() != rb.simulated) {
        b->SetEnabled(rb.simulated);
        settleProxies(1);
    }
    if (b->IsFixedRotation() != rb.fixedRotation) {
        b->SetFixedRotation(rb.fixedRotation);
        remass = true;
    }
    if (remass) {
        applyMass(rb.handle_);
    }
}

void Physics2D::Impl::destroyBodyNow(uint32_t handle) {
    auto it = bodies.find(handle);
    if (it == bodies.end()) {
        return;
    }
    // The body's own joint list, not a walk of every joint: a vehicle dropped at a switch
    // would walk the bridge's thousands once per body. Handle order, as the map gives.
    std::vector<uint32_t> attachedJoints;
    for (const b2JointEdge* e = it->second.body->GetJointList(); e; e = e->next) {
        const auto jh = uint32_t(e->joint->GetUserData().pointer);
        if (auto j = joints.find(jh);
            j != joints.end() && (j->second.bodyA == handle || j->second.bodyB == handle)) {
            attachedJoints.push_back(jh);
        }
    }
    std::sort(attachedJoints.begin(), attachedJoints.end());
    attachedJoints.erase(std::unique(attachedJoints.begin(), attachedJoints.end()),
                         attachedJoints.end());
    for (uint32_t jh : attachedJoints) {
        destroyJointNow(jh, true);
    }
    // Box2D frees the fixtures with the body; their colliders move on afterwards.
    // By the handle-indexed list: the same records in the same (handle) order as the map,
    // without walking its nodes.
    std::vector<uint32_t> moved;
    for (size_t ch = 0; ch < colliderAt.size(); ++ch) {
        Collider* c = colliderAt[ch];
        if (c && c->body == handle) {
            c->fixtures.clear();
            listsStale = true;
            c->body = 0;
            c->ownBody = false;
            moved.push_back(uint32_t(ch));
        }
    }
    world.DestroyBody(it->second.body);
    forgetBody(it->first);
    bodies.erase(it);
    listsStale = true;
    for (uint32_t ch : moved) {
        auto cit = colliders.find(ch);
        auto* c = resolve<Collider2D>(cit->second.collider);
        if (c && c->live()) {
            const uint32_t target = targetFor(c->gameObject());
            attach(ch, *c, target, placementFor(c->gameObject(), target));
        } else {
            cit->second.target = 0;
        }
    }
}

// Box2D derives mass from fixture densities. We keep the colliders' share of it (their
// centroid and rotational inertia) but scale it to exactly rb.mass, and put a set centre of
// mass back. Needed after every fixture change and every SetType, both of which reset it.
void Physics2D::Impl::applyMass(uint32_t bodyHandle) {
    Body* rec = bodyRec(bodyHandle);
    if (!rec) {
        return;
    }
    rec->massApplied = false;
    if (rec->colliderOwned || rec->body->GetType() != b2_dynamicBody) {
        return;
    }
    auto* rb = resolve<RigidBody2D>(rec->component);
    if (!rb || !std::isfinite(rb->mass) || rb->mass <= 0) {
        return;
    }
    b2Body* b = rec->body;
    b->ResetMassData();
    b2MassData shapes;
    b->GetMassData(&shapes);
    float shapeMass = 0;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData fm;
        f->GetMassData(&fm);
        shapeMass += fm.mass;
    }
    // Box2D's inertia is about the body origin; move it to the centroid before scaling.
    const float centroidInertia =
        shapeMass > 0 ? (shapes.I - shapes.mass * b2Dot(shapes.center, shapes.center)) *
                            (rb->mass / shapes.mass)
                      : 0.0f;
    b2MassData out;
    out.mass = rb->mass;
    out.center = rb->comSet_ ? b2Vec2(rb->com_.x, rb->com_.y) : shapes.center;
    out.I = 0;  // none: the body does not rotate under contacts (no colliders with area)
    if (centroidInertia > 0) {
        const float aboutOrigin = centroidInertia + out.mass * b2Dot(out.center, out.center);
        // Box2D asserts that the inertia left about the centre is positive; check it the way
        // Box2D computes it so float rounding cannot trip that.
        if (aboutOrigin - out.mass * b2Dot(out.center, out.center) > 0.5f * centroidInertia) {
            out.I = aboutOrigin;
        }
    }
    b->SetMassData(&out);
    rec->massApplied = true;
    rec->massInputs = {rb->mass, rb->comSet_, rb->com_};
    updateSuspension(b);
}

void Physics2D::Impl::pickUpColliders(GameObject& bodyObject) {
    if (colliders.empty()) {
        return;  // a rebuild makes every body before any collider: nothing to pick up
    }
    for (Collider2D* c : bodyObject.getComponentsInChildren<Collider2D>()) {
        auto it = colliders.find(c->handle_);
        if (it == colliders.end()) {
            continue;
        }
        const uint32_t target = targetFor(c->gameObject());
        if (target != it->second.target) {
            attach(it->first, *c, target, placementFor(c->gameObject(), target));
        }
    }
}

// ---- colliders ----

uint32_t Physics2D::Impl::targetFor(const GameObject& obj) const {
    for (const GameObject* o = &obj; o; o = o->parent()) {
        if (auto* rb = o->getComponent<RigidBody2D>();
            rb && rb->handle_ && bodies.count(rb->handle_)) {
            return rb->handle_;
        }
    }
    return 0;
}

Placement Physics2D::Impl::placementFor(const GameObject& colliderObj, uint32_t target) const {
    Placement p;
    const Vec3 scale = colliderObj.lossyScale();
    p.scale.Set(scale.x, scale.y);
    auto it = bodies.find(target);
    const GameObject* bodyObj = it == bodies.end() ? nullptr : scene.get(it->second.object);
    if (!bodyObj || bodyObj == &colliderObj) {
        return p;
    }
    // Compose the local transforms up to the body's object: independent of where the body
    // is, so a body moving through the world never reads as its colliders moving on it.
    Vec3 pos;
    Quat rot;
    for (const GameObject* o = &colliderObj; o && o != bodyObj; o = o->parent()) {
        pos = o->localRotation() * Vec3::scale(o->localScale(), pos) + o->localPosition();
        rot = o->localRotation() * rot;
    }
    const Vec3 bodyScale = bodyObj->lossyScale();
    p.position.Set(pos.x * bodyScale.x, pos.y * bodyScale.y);
    p.angle = rot.eulerAngles().z * kDegToRad;
    return p;
}

// Box2D keeps every new or touched proxy in a move buffer that only a step drains, and each
// proxy destroyed meanwhile is searched for in it: a run switch that makes and drops
// thousands of fixtures between two steps turns quadratic. Draining it now and then (pairing
// what overlaps, as the next step would) keeps that linear.
void Physics2D::Impl::settleProxies(int churn) {
    proxyChurn += churn;
    if (proxyChurn >= 64 && !world.IsLocked()) {
        const_cast<b2ContactManager&>(world.GetContactManager()).FindNewContacts();
        proxyChurn = 0;
    }
}

void Physics2D::Impl::destroyFixtures(Collider& rec) {
    if (Body* b = bodyRec(rec.body)) {
        b->massApplied = false;
        for (b2Fixture* f : rec.fixtures) {
            b->body->DestroyFixture(f);
        }
    }
    rec.fixtures.clear();
    listsStale = true;
}

void Physics2D::Impl::attach(uint32_t handle, Collider2D& c, uint32_t target,
                             const Placement& placement) {
    Collider& rec = colliders.at(handle);
    const shapes2d::Built built = shapes2d::build(c, placement);
    const uint32_t oldBody = rec.body;
    destroyFixtures(rec);
    const bool keepOwnBody = rec.ownBody && target == 0 && built.problem.empty();
    if (rec.ownBody && !keepOwnBody) {
        world.DestroyBody(bodies.at(rec.body).body);
        forgetBody(rec.body);
        bodies.erase(rec.body);
        listsStale = true;
        rec.ownBody = false;
        rec.body = 0;
    }
    rec.target = target;
    rec.placement = placement;
    if (!built.problem.empty()) {
        rec.body = 0;
        noteCollider(rec, c, built.problem + "; no shape made");
        applyMass(oldBody);
        return;
    }
    if (target == 0 && !keepOwnBody) {
        const Pose2 pose = poseOf(c.gameObject());
        if (!pose.finite()) {
            noteCollider(rec, c,
                         "position " + toText(Vec2{pose.x, pose.y}) +
                             " refused (must be finite); no shape made");
            return;
        }
        b2BodyDef def;
        def.position.Set(pose.x, pose.y);
        def.angle = pose.angleDeg * kDegToRad;
        rec.body = addBodyRecord(world.CreateBody(&def), c, true);
        rec.ownBody = true;
    } else if (target != 0) {
        rec.body = target;
    }
    rec.refusal.clear();
    b2Body* body = bodies.at(rec.body).body;
    b2FixtureDef def;
    def.friction = c.friction;
    def.restitution = c.bounciness;
    def.density = c.density;
    def.isSensor = c.isTrigger;
    def.userData.pointer = handle;
    for (const b2PolygonShape& s : built.polygons) {
        def.shape = &s;
        rec.fixtures.push_back(body->CreateFixture(&def));
    }
    for (const b2CircleShape& s : built.circles) {
        def.shape = &s;
        rec.fixtures.push_back(body->CreateFixture(&def));
    }
    for (const b2EdgeShape& s : built.edges) {
        def.shape = &s;
        rec.fixtures.push_back(body->CreateFixture(&def));
    }
    if (oldBody != rec.body) {
        applyMass(oldBody);
    }
    applyMass(rec.body);
    listsStale = true;
    settleProxies(int(rec.fixtures.size()));
}

void Physics2D::Impl::reconcileCollider(Collider2D& c) {
    if (busy()) {
        pending.push_back({Pending::Kind::Collider, c.id(), 0});
        return;
    }
    if (!c.live()) {
        dropCollider(c);
        return;
    }
    if (!colliders.count(c.handle_)) {
        c.handle_ = nextHandle++;
        Collider rec;
        rec.collider = c.id();
        rec.object = c.gameObject().id();
        Collider& made = colliders.emplace(c.handle_, rec).first->second;
        if (colliderAt.size() <= c.handle_) {
            colliderAt.resize(c.handle_ + 1, nullptr);
        }
        colliderAt[c.handle_] = &made;
        listsStale = true;
    }
    const uint32_t target = targetFor(c.gameObject());
    attach(c.handle_, c, target, placementFor(c.gameObject(), target));
}

void Physics2D::Impl::dropCollider(Collider2D& c) {
    const uint32_t h = c.handle_;
    c.handle_ = 0;
    if (!h) {
        return;
    }
    if (busy()) {
        pending.push_back({Pending::Kind::DropCollider, c.id(), h});
        return;
    }
    dropColliderNow(h);
}

void Physics2D::Impl::dropColliderNow(uint32_t handle) {
    auto it = colliders.find(handle);
    if (it == colliders.end()) {
        return;
    }
    Collider& rec = it->second;
    const uint32_t body = rec.body;
    const bool own = rec.ownBody;
    destroyFixtures(rec);
    if (own) {
        world.DestroyBody(bodies.at(body).body);
        forgetBody(body);
        bodies.erase(body);
    }
    if (it->first < colliderAt.size()) {
        colliderAt[it->first] = nullptr;
    }
    colliders.erase(it);
    listsStale = true;
    if (!own) {
        applyMass(body);
    }
}

// ---- joints ----

void Physics2D::Impl::reconcileJoint(Joint2D& j) {
    if (busy()) {
        pending.push_back({Pending::Kind::Joint, j.id(), 0});
        return;
    }
    if (j.handle_) {
        destroyJointNow(j.handle_, false);  // rebuilt from the fields below
    }
    const ComponentId id = j.id();
    std::erase_if(waiting, [id](const Waiting& w) { return w.joint == id; });
    if (j.broken_ || !j.live()) {
        return;
    }
    createJoint(j);
}

void Physics2D::Impl::dropJoint(Joint2D& j) {
    const ComponentId id = j.id();
    std::erase_if(waiting, [id](const Waiting& w) { return w.joint == id; });
    const uint32_t h = j.handle_;
    j.handle_ = 0;
    if (!h) {
        return;
    }
    if (busy()) {
        pending.push_back({Pending::Kind::DropJoint, id, h});
        return;
    }
    destroyJointNow(h, false);
}

void Physics2D::Impl::destroyJointNow(uint32_t handle, bool wait) {
    auto it = joints.find(handle);
    if (it == joints.end()) {
        return;
    }
    const ComponentId id = it->second.component;
    world.DestroyJoint(it->second.joint);
    joints.erase(it);
    listsStale = true;
    if (auto* j = resolve<Joint2D>(id)) {
        j->handle_ = 0;
        if (wait && j->live() && !j->broken_) {
            waiting.push_back({id});
        }
    }
}

namespace {

std::string jointProblem(const Joint2D& j) {
    if (!finite(j.anchor) || !finite(j.connectedAnchor)) {
        return "anchor " + toText(j.anchor) + ", connectedAnchor " + toText(j.connectedAnchor) +
               " refused (must be finite)";
    }
    if (std::isnan(j.breakForce) || j.breakForce < 0) {
        return "breakForce " + toText(j.breakForce) + " refused (must be >= 0)";
    }
    if (auto* d = componentAs<const DistanceJoint2D>(&j)) {
        if (!std::isfinite(d->distance) || d->distance <= 0) {
            return "distance " + toText(d->distance) + " refused (must be finite and above 0)";
        }
    }
    if (auto* w = componentAs<const WheelJoint2D>(&j)) {
        if (!std::isfinite(w->motorSpeed) || !std::isfinite(w->maxMotorTorque) ||
            w->maxMotorTorque < 0) {
            return "motor " + toText(w->motorSpeed) + " deg/s, " + toText(w->maxMotorTorque) +
                   " N m refused (must be finite, torque >= 0)";
        }
        if (!std::isfinite(w->suspensionFrequency) || w->suspensionFrequency <= 0 ||
            !std::isfinite(w->suspensionDamping) || w->suspensionDamping < 0 ||
            !std::isfinite(w->suspensionAngle)) {
            return "suspension " + toText(w->suspensionFrequency) + " Hz, damping " +
                   toText(w->suspensionDamping) + ", angle " + toText(w->suspensionAngle) +
                   " refused (frequency must be above 0, damping >= 0, all finite)";
        }
    }
    if (!componentAs<const HingeJoint2D>(&j) && !componentAs<const DistanceJoint2D>(&j) &&
        !componentAs<const WheelJoint2D>(&j)) {
        return "is not a joint type the 2D physics knows";
    }
    return {};
}

b2Vec2 scaled(Vec2 local, const GameObject& o) {
    const Vec3 s = o.lossyScale();
    return b2Vec2(local.x * s.x, local.y * s.y);
}

}  // namespace

void Physics2D::Impl::createJoint(Joint2D& j) {
    if (std::string problem = jointProblem(j); !problem.empty()) {
        refuse(j, problem + "; no joint made");
        return;
    }
    GameObject& obj = j.gameObject();
    RigidBody2D* own = obj.getComponent<RigidBody2D>();
    const bool toWorld = !j.connectedBody.id().valid();
    RigidBody2D* other = toWorld ? nullptr : j.connectedBody.get();
    if (other && (other == own || &other->gameObject() == &obj)) {
        refuse(j, "connectedBody is its own body (a joint needs two bodies); no joint made");
        return;
    }
    Body* a = own ? bodyRec(own->handle_) : nullptr;
    Body* b = other ? bodyRec(other->handle_) : nullptr;
    if (!a || (!toWorld && !b)) {
        waiting.push_back({j.id()});  // made when both bodies exist
        return;
    }
    b2Body* bodyA = a->body;
    b2Body* bodyB = b ? b->body : ground;
    const b2Vec2 localA = scaled(j.anchor, obj);
    const b2Vec2 localB = toWorld ? b2Vec2(j.connectedAnchor.x, j.connectedAnchor.y)
                                  : scaled(j.connectedAnchor, other->gameObject());
    const uint32_t h = nextHandle++;
    b2Joint* joint = nullptr;
    if (componentAs<HingeJoint2D>(&j)) {
        b2RevoluteJointDef def;
        def.bodyA = bodyA;
        def.bodyB = bodyB;
        def.localAnchorA = localA;
        def.localAnchorB = localB;
        def.referenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
        def.collideConnected = j.enableCollision;
        def.userData.pointer = h;
        joint = world.CreateJoint(&def);
    } else if (auto* d = componentAs<DistanceJoint2D>(&j)) {
        b2DistanceJointDef def;
        def.bodyA = bodyA;
        def.bodyB = bodyB;
        def.localAnchorA = localA;
        def.localAnchorB = localB;
        // Both limits set: without them Box2D's distance joint is a rod whatever we ask.
        def.length = d->distance;
        def.minLength = d->maxDistanceOnly ? 0.0f : d->distance;
        def.maxLength = d->distance;
        def.stiffness = 0;  // a rigid limit, not a spring
        def.damping = 0;
        def.collideConnected = j.enableCollision;
        def.userData.pointer = h;
        joint = world.CreateJoint(&def);
    } else if (auto* w = componentAs<WheelJoint2D>(&j)) {
        b2WheelJointDef def;
        def.bodyA = bodyA;
        def.bodyB = bodyB;
        def.localAnchorA = localA;
        def.localAnchorB = localB;
        const float axis = w->suspensionAngle * kDegToRad;
        def.localAxisA = bodyA->GetLocalVector(b2Vec2(std::cos(axis), std::sin(axis)));
        def.enableMotor = w->useMotor;
        def.motorSpeed = w->motorSpeed * kDegToRad;
        def.maxMotorTorque = w->maxMotorTorque;
        def.collideConnected = j.enableCollision;
        def.userData.pointer = h;
        joint = world.CreateJoint(&def);
        setWheelStiffness(*static_cast<b2WheelJoint*>(joint), *w);
    }
    Joint rec;
    rec.joint = joint;
    rec.component = j.id();
    rec.object = obj.id();
    rec.bodyA = own->handle_;
    rec.bodyB = b ? other->handle_ : 0;
    rec.breakForce = j.breakForce;
    joints.emplace(h, rec);
    listsStale = true;
    j.handle_ = h;
}

void Physics2D::Impl::retryWaitingJoints() {
    if (waiting.empty()) {
        return;
    }
    std::vector<Waiting> list = std::move(waiting);
    waiting.clear();
    for (const Waiting& w : list) {
        auto* j = resolve<Joint2D>(w.joint);
        if (!j || !j->live() || j->handle_ || j->broken_) {
            continue;
        }
        const size_t before = waiting.size();
        createJoint(*j);
        if (waiting.size() > before) {
            waiting.back().reported = w.reported;
        }
    }
}

// A joint whose object has no RigidBody2D at all waits for one; by the first step after it
// went live that is a mistake in the scene, not an ordering of calls, so say so once.
void Physics2D::Impl::reportLonelyJoints() {
    for (Waiting& w : waiting) {
        if (w.reported) {
            continue;
        }
        w.reported = true;
        auto* j = resolve<Joint2D>(w.joint);
        if (j && !j->gameObject().getComponent<RigidBody2D>()) {
            refuse(*j, "needs a RigidBody2D on its own object; no joint made");
        }
    }
}

void Physics2D::Impl::setWheelStiffness(b2WheelJoint& joint, const WheelJoint2D& w) {
    float stiffness = 0;
    float damping = 0;
    b2LinearStiffness(stiffness, damping, w.suspensionFrequency, w.suspensionDamping,
                      joint.GetBodyA(), joint.GetBodyB());
    joint.SetStiffness(stiffness);
    joint.SetDamping(damping);
}

// The suspension's stiffness follows from the bodies' masses; keep it in step with them.
void Physics2D::Impl::updateSuspension(b2Body* body) {
    for (b2JointEdge* e = body->GetJointList(); e; e = e->next) {
        if (e->joint->GetType() != e_wheelJoint) {
            continue;
        }
        auto it = joints.find(uint32_t(e->joint->GetUserData().pointer));
        if (it == joints.end()) {
            continue;
        }
        if (auto* w = resolve<WheelJoint2D>(it->second.component)) {
            setWheelStiffness(*static_cast<b2WheelJoint*>(e->joint), *w);
        }
    }
}

void Physics2D::Impl::motorChanged(WheelJoint2D& w) {
    const Joint2D& j = w;
    auto it = joints.find(j.handle_);
    if (it == joints.end()) {
        return;
    }
    auto* joint = static_cast<b2WheelJoint*>(it->second.joint);
    joint->EnableMotor(w.useMotor);
    joint->SetMotorSpeed(w.motorSpeed * kDegToRad);
    joint->SetMaxMotorTorque(w.maxMotorTorque);
}

}  // namespace engine
