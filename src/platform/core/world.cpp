/*
 * Implements the object hierarchy and component lifecycle on top of generation-checked ids.
 * Objects and components sit in slot vectors, and an id resolves only while its generation matches
 * the slot's, so code that runs callbacks keeps ids and looks them up again afterwards.
 * Activation, enabling and parenting change the inputs of Component::live(), and updateLive()
 * turns a change in that answer into onEnabled or onDisabled. Destruction requests queue up until
 * flushDestroyed() hands them to removeNow(), which runs the hooks before it frees any slot. Frame
 * passes walk lists of component ids in the order of attachment, while routines have a sorted list
 * of their own.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <cassert>
#include <typeinfo>

namespace engine {

GameObject* ObjectRef::get() const {
    return world_ ? world_->get(id_) : nullptr;
}

Component* resolveComponent(World* world, ComponentId id) {
    return world ? world->component(id) : nullptr;
}

// ---- GameObject ----

bool GameObject::activeInHierarchy() const {
    // Each step resolves the parent's id through the world, so the cost grows with depth; nothing
    // is cached that a reparent would have to invalidate.
    for (const GameObject* o = this; o; o = o->parent()) {
        if (!o->active_) {
            return false;
        }
    }
    return true;
}

void GameObject::setActive(bool on) {
    if (active_ == on) {
        return;
    }
    active_ = on;
    // Must follow the store above, because live() reads active_ through activeInHierarchy().
    world_->refreshLiveness(*this);
}

GameObject* GameObject::parent() const {
    return world_->get(parent_);
}

GameObject* GameObject::child(size_t i) const {
    return i < children_.size() ? world_->get(children_[i]) : nullptr;
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    for (ObjectId id : children_) {
        if (GameObject* c = world_->get(id)) {
            out.push_back(c);
        }
    }
    return out;
}

// Consumes one name per round: "a/b" looks for "a" here, then for "b" below it. Among siblings
// with the same name the first one is taken and the others are not tried, even if the rest of the
// path then fails. An empty path returns this object, and a trailing slash changes nothing.
GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (ObjectId id : at->children_) {
            GameObject* c = world_->get(id);
            if (c && c->name_ == part) {
                next = c;
                break;
            }
        }
        at = next;
    }
    return const_cast<GameObject*>(at);
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (GameObject* p = o->parent()) {
        o = p;
    }
    return o;
}

// The walk begins at the parent, so an object is not its own descendant; setParent() therefore
// tests for itself separately.
bool GameObject::isDescendantOf(const GameObject& other) const {
    for (const GameObject* o = parent(); o; o = o->parent()) {
        if (o == &other) {
            return true;
        }
    }
    return false;
}

Vec3 GameObject::position() const {
    const GameObject* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

void GameObject::setPosition(Vec3 pos) {
    const GameObject* p = parent();
    // Stored positions are in the parent's space. With an unrotated root parent at x = 10 and
    // scale 2, world x = 14 is stored as (14 - 10) / 2 = 2.
    localPosition_ = p ? p->inverseTransformPoint(pos) : pos;
    touched();
}

Quat GameObject::rotation() const {
    const GameObject* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

void GameObject::setRotation(Quat q) {
    const GameObject* p = parent();
    // Undoes the composition in rotation(), where the parent's rotation is the left factor;
    // swapping the factors gives a different result.
    localRotation_ = p ? p->rotation().inverse() * q : q;
    touched();
}

Vec3 GameObject::lossyScale() const {
    const GameObject* p = parent();
    return p ? Vec3::scale(p->lossyScale(), localScale_) : localScale_;
}

Vec3 GameObject::transformPoint(Vec3 local) const {
    // Scale, then rotate, then move; inverseTransformPoint() relies on this order. Without
    // rotation, local x = 1 at scale 2 and position 5 becomes 7 in the parent's space, and the
    // parent carries it on from there.
    Vec3 inParent = localRotation_ * Vec3::scale(localScale_, local) + localPosition_;
    const GameObject* p = parent();
    return p ? p->transformPoint(inParent) : inParent;
}

Mat4 GameObject::localToWorldMatrix() const {
    const Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    const GameObject* p = parent();
    return p ? p->localToWorldMatrix() * local : local;
}

// Runs transformPoint() backwards: the ancestors are undone first, from the root down, then this
// object's position, rotation and scale.
Vec3 GameObject::inverseTransformPoint(Vec3 world) const {
    const GameObject* p = parent();
    Vec3 inParent = p ? p->inverseTransformPoint(world) : world;
    return Vec3::divide(localRotation_.inverse() * (inParent - localPosition_), localScale_);
}

void GameObject::translate(Vec3 delta, bool self) {
    // Only the rotation is applied to a delta along the object's own axes, so its length does not
    // depend on the object's scale.
    Vec3 worldDelta = self ? rotation() * delta : delta;
    setPosition(position() + worldDelta);
}

void GameObject::setParent(GameObject* newParent, bool worldStays) {
    // Moving an object under itself or its own descendant would close a loop, and walks such as
    // root() and activeInHierarchy() would never end.
    if (newParent == parent() || newParent == this ||
        (newParent && newParent->isDescendantOf(*this))) {
        return;
    }
    // The world pose is computed through the parent chain, so it has to be read before parent_
    // changes.
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scale = lossyScale();
    if (GameObject* old = parent()) {
        auto& v = old->children_;
        v.erase(std::remove(v.begin(), v.end(), id_), v.end());
    }
    parent_ = newParent ? newParent->id_ : ObjectId{};
    if (newParent) {
        newParent->children_.push_back(id_);
    }
    if (worldStays) {
        // The setters work against the new parent, which is already in place, and derive the local
        // values that reproduce the saved pose.
        setPosition(pos);
        setRotation(rot);
        // A world scale of 6 under a parent whose lossy scale is 2 is stored as 3.
        localScale_ = newParent ? Vec3::divide(scale, newParent->lossyScale()) : scale;
    }
    // Needed when worldStays is false, since no setter has recorded the move then.
    touched();
    // The new ancestors may differ in active state, which can switch every component below on or
    // off.
    world_->refreshLiveness(*this);
}

std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    for (ComponentId id : components_) {
        if (Component* c = world_->component(id)) {
            out.push_back(c);
        }
    }
    return out;
}

// ---- Component ----

GameObject& Component::gameObject() const {
    // Holds even inside onDestroyed, because removeNow() frees components before the objects that
    // own them.
    GameObject* o = world_->get(owner_);
    assert(o && "component outlived its object");
    return *o;
}

Engine& Component::engine() const {
    return world_->engine();
}

bool Component::destroying() const {
    return destroying_ || pendingDestroy_ || gameObject().destroying();
}

// Being started is not part of this; the frame passes test started_ themselves.
bool Component::live() const {
    const GameObject& o = gameObject();
    return created_ && enabled_ && !destroying_ && !pendingDestroy_ && !o.destroying() &&
           o.activeInHierarchy();
}

// Before creation live() is false whatever the flag says, so this then only records the choice for
// createComponent() to act on.
void Component::setEnabled(bool on) {
    if (enabled_ == on) {
        return;
    }
    enabled_ = on;
    world_->updateLive(*this);
}

// Runs the routine at once up to its first wait, and drops it silently if it is already done or
// the object is inactive or the component is being removed. A disabled component may still start
// one.
void Component::startRoutine(std::string name, Routine routine) {
    if (routine.done() || destroying_ || !gameObject().activeInHierarchy()) {
        return;
    }
    // Each slot has its own allocation, so the reference s survives when the routine starts
    // another one and routines_ grows.
    auto slot = std::make_unique<RoutineSlot>();
    slot->name = std::move(name);
    slot->routine = std::move(routine);
    RoutineSlot& s = *slot;
    routines_.push_back(std::move(slot));
    world_->listForRoutines(*this);
    // While the depth is above zero, stop calls only mark slots. Sweeping then could delete the
    // routine that is executing.
    ++resumeDepth_;
    s.wait = s.routine.resume();
    --resumeDepth_;
    scheduleAfterResume(s, world_->frame(), world_->time());
    if (resumeDepth_ == 0) {
        sweepRoutines();
    }
}

// Fills in both deadlines; the kind of wait decides which one resumeRoutines() reads. At frame 10
// and time 2.0, a wait of 0.5 s gives wakeFrame 11 and wakeTime 2.5.
void Component::scheduleAfterResume(RoutineSlot& s, uint64_t frame, double time) {
    s.wakeFrame = frame + 1;
    s.wakeTime = time + s.wait.seconds;
}

void Component::stopRoutine(std::string_view name) {
    // Names need not be unique: every routine with this name is stopped.
    for (auto& s : routines_) {
        if (s->name == name) {
            s->stopped = true;
        }
    }
    if (resumeDepth_ == 0) {
        sweepRoutines();
    }
}

void Component::stopAllRoutines() {
    for (auto& s : routines_) {
        s->stopped = true;
    }
    if (resumeDepth_ == 0) {
        sweepRoutines();
    }
}

// A stopped slot may still be in the list until the next sweep, so its flag is checked as well.
bool Component::routineRunning(std::string_view name) const {
    for (const auto& s : routines_) {
        if (s->name == name && !s->stopped && !s->routine.done()) {
            return true;
        }
    }
    return false;
}

void Component::resumeRoutines(uint64_t frame, double time) {
    ++resumeDepth_;
    // Routines started during this pass have already run this frame; index walk keeps them
    // waiting for the next one.
    size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        RoutineSlot& s = *routines_[i];
        if (s.stopped || s.routine.done()) {
            continue;
        }
        // The tolerance absorbs the rounding of summed frame times: a wait of 0.5 s started at
        // 1/60 s is due at the frame whose clock reads 31/60 s.
        bool due = s.wait.kind == Routine::Wait::Kind::Seconds ? time + 1e-9 >= s.wakeTime
                                                               : frame >= s.wakeFrame;
        if (!due) {
            continue;
        }
        // The next wait counts from this pass's clock, not from the old deadline: due at 2.5 but
        // resumed at 2.51, another 0.5 s ends at 3.01.
        s.wait = s.routine.resume();
        scheduleAfterResume(s, frame, time);
    }
    --resumeDepth_;
    sweepRoutines();
}

void Component::sweepRoutines() {
    std::erase_if(routines_, [](const auto& s) { return s->stopped || s->routine.done(); });
}

// ---- World ----

World::World(Engine* engine, const ComponentTypes* types) : engine_(engine), types_(types) {}

// Runs the hooks here, while the members they reach through the world still exist.
World::~World() {
    destroyAll();
}

void World::destroyAll() {
    // A copy is needed because removeNow() edits objectOrder_. Children are listed beside their
    // ancestors, so subtrees overlap, which removeNow() tolerates.
    std::vector<ObjectId> all(objectOrder_.begin(), objectOrder_.end());
    removeNow(all, {});
}

// Freeing a slot raises its generation, so an old id {3, 1} fails once slot 3 is at generation 2,
// even if a new object lives there. An object awaiting destruction still resolves.
GameObject* World::get(ObjectId id) const {
    if (!id.valid() || id.index >= objects_.size()) {
        return nullptr;
    }
    const ObjectSlot& s = objects_[id.index];
    return s.generation == id.generation ? s.object.get() : nullptr;
}

Component* World::component(ComponentId id) const {
    if (!id.valid() || id.index >= components_.size()) {
        return nullptr;
    }
    const ComponentSlot& s = components_[id.index];
    return s.generation == id.generation ? s.component.get() : nullptr;
}

GameObject& World::createObject(std::string name, GameObject* parent, bool deferCreation) {
    uint32_t index;
    if (!freeObjects_.empty()) {
        index = freeObjects_.back();
        freeObjects_.pop_back();
    } else {
        index = uint32_t(objects_.size());
        objects_.emplace_back();
        // Generations start at 1 and skip 0 on wrapping, so no id is issued with generation 0.
        objects_.back().generation = 1;
    }
    // Taken only after any growth of objects_, which would move the slots. The objects themselves
    // are allocated separately and stay put.
    ObjectSlot& slot = objects_[index];
    ObjectId id{index, slot.generation};
    slot.object.reset(new GameObject(this, id, std::move(name)));
    GameObject& obj = *slot.object;
    obj.awake_ = !deferCreation;
    objectOrder_.push_back(id);
    // No liveness refresh is needed for this link, as the new object has no components yet.
    if (parent) {
        obj.parent_ = parent->id_;
        parent->children_.push_back(id);
    }
    return obj;
}

Component& World::attach(GameObject& obj, std::unique_ptr<Component> c, const TypeInfo* type,
                         bool enabled) {
    uint32_t index;
    if (!freeComponents_.empty()) {
        index = freeComponents_.back();
        freeComponents_.pop_back();
    } else {
        index = uint32_t(components_.size());
        components_.emplace_back();
        components_.back().generation = 1;
    }
    ComponentSlot& slot = components_[index];
    ComponentId id{index, slot.generation};
    c->world_ = this;
    c->owner_ = obj.id_;
    c->id_ = id;
    // With no type given, as from addComponent(), the description is looked up by the component's
    // dynamic type.
    if (!type && types_) {
        const Component& probe = *c;
        type = types_->describe(std::type_index(typeid(probe)));
    }
    c->type_ = type;
    c->enabled_ = enabled;
    // Stored and listed before any hook runs, so onCreated can already resolve its own id.
    slot.component = std::move(c);
    Component& ref = *slot.component;
    obj.components_.push_back(id);
    componentOrder_.push_back(id);
    // Strictly increasing, which lets routineOrder_ be kept sorted by addition order and searched
    // by halves.
    ref.order_ = nextComponentOrder_++;
    for (auto& order : passOrder_) {
        order.push_back(id);
    }
    // Otherwise creation waits for refreshLiveness(), reached through awaken(), an activation or a
    // parent change.
    if (obj.awake_ && obj.activeInHierarchy()) {
        createComponent(ref);
    }
    return ref;
}

void World::createComponent(Component& c) {
    if (c.created_ || c.destroying_) {
        return;
    }
    // Set before the hook, so a liveness refresh caused by onCreated cannot create the component
    // twice. A disabled component is created too; only its onEnabled waits.
    c.created_ = true;
    ComponentId id = c.id_;
    c.onCreated();
    if (Component* again = component(id)) {
        updateLive(*again);
    }
}

void World::updateLive(Component& c) {
    bool liveNow = c.live();
    if (liveNow == c.wasLive_) {
        return;
    }
    // Recorded before the hook, so a nested call made from it compares against the new state and
    // does not repeat the hook.
    c.wasLive_ = liveNow;
    if (liveNow) {
        c.onEnabled();
    } else {
        c.onDisabled();
    }
}

// Parents come before their children and siblings keep their order in children_, which gives the
// order in which awaken() creates components.
void World::subtree(const GameObject& root, std::vector<ObjectId>& out) const {
    out.push_back(root.id_);
    for (ObjectId id : root.children_) {
        if (GameObject* c = get(id)) {
            subtree(*c, out);
        }
    }
}

void World::awaken(GameObject& root) {
    std::vector<ObjectId> ids;
    subtree(root, ids);
    for (ObjectId id : ids) {
        if (GameObject* o = get(id)) {
            // The whole subtree is marked before any hook runs, so a component that a hook
            // attaches to a deeper active object is created at once.
            o->awake_ = true;
        }
    }
    refreshLiveness(root);
}

void World::refreshLiveness(GameObject& obj) {
    std::vector<ObjectId> ids;
    subtree(obj, ids);
    std::vector<ComponentId> comps;
    for (ObjectId id : ids) {
        if (GameObject* o = get(id)) {
            comps.insert(comps.end(), o->components_.begin(), o->components_.end());
        }
    }
    // Callbacks may change the hierarchy; re-resolve every id before use.
    for (ComponentId cid : comps) {
        Component* c = component(cid);
        if (!c) {
            continue;
        }
        GameObject& o = c->gameObject();
        bool active = o.activeInHierarchy();
        // createComponent() ends with its own updateLive(), so one branch is enough.
        if (!c->created_ && o.awake_ && active) {
            createComponent(*c);
        } else {
            updateLive(*c);
        }
        // Routines end when the object becomes inactive in the hierarchy; disabling only the
        // component leaves them running.
        if (Component* again = component(cid); again && !again->gameObject().activeInHierarchy()) {
            again->stopAllRoutines();
        }
    }
}

void World::destroy(GameObject& obj) {
    if (obj.destroying_) {
        return;
    }
    std::vector<ObjectId> ids;
    subtree(obj, ids);
    for (ObjectId id : ids) {
        if (GameObject* o = get(id)) {
            // From here live() is false for the whole subtree, so the frame passes skip it
            // although it still resolves.
            o->destroying_ = true;
        }
    }
    // Only the top is queued, since removeNow() gathers the subtree afresh and so includes
    // children added in the meantime.
    pendingObjects_.push_back(obj.id_);
}

void World::destroy(Component& c) {
    if (c.destroying_ || c.pendingDestroy_) {
        return;
    }
    // Kept apart from destroying_, which removeNow() takes to mean that the hooks have already
    // run; setting that one here would suppress them.
    c.pendingDestroy_ = true;
    pendingComponents_.push_back(c.id_);
}

// Requests left after 64 rounds stay queued for the next call.
void World::flushDestroyed() {
    // Each round's callbacks may ask for more; bounded so a cycle cannot hang a frame.
    for (int round = 0; round < 64 && (!pendingObjects_.empty() || !pendingComponents_.empty());
         ++round) {
        // The queues are taken over before the hooks run, so new requests land in the emptied
        // members and form the next round.
        auto objs = std::move(pendingObjects_);
        auto comps = std::move(pendingComponents_);
        pendingObjects_.clear();
        pendingComponents_.clear();
        removeNow(std::move(objs), std::move(comps));
    }
}

void World::keepOnLoad(GameObject& obj) {
    // The mark goes on the root whichever object is passed, because destroyAllExceptKept() looks
    // at roots only; the whole tree is kept.
    obj.root()->keepOnLoad_ = true;
}

void World::destroyAllExceptKept() {
    std::vector<ObjectId> doomed;
    for (ObjectId id : objectOrder_) {
        GameObject* o = get(id);
        if (o && !o->parent() && !o->keepOnLoad_) {
            doomed.push_back(id);
        }
    }
    removeNow(std::move(doomed), {});
}

// Works in phases: gather, run hooks, free components, free objects, prune the order lists.
// Repeated ids are harmless, as destroying_ stops a second round of hooks and a freed id no longer
// resolves.
void World::removeNow(std::vector<ObjectId> objects, std::vector<ComponentId> comps) {
    std::vector<ObjectId> all;
    for (ObjectId id : objects) {
        if (GameObject* o = get(id)) {
            subtree(*o, all);
        }
    }
    for (ObjectId id : all) {
        if (GameObject* o = get(id)) {
            // Not all callers come through destroy(), so the mark is set here as well; the parent
            // check further down depends on it.
            o->destroying_ = true;
            comps.insert(comps.end(), o->components_.begin(), o->components_.end());
        }
    }
    // Hooks first, while every object and component being removed still resolves.
    for (ComponentId cid : comps) {
        Component* c = component(cid);
        if (!c || c->destroying_) {
            continue;
        }
        // wasLive_ tells whether an onDisabled is still owed. live() cannot, as it is false once
        // the object is marked.
        bool wasLive = c->wasLive_;
        c->destroying_ = true;
        c->stopAllRoutines();
        if (wasLive) {
            c->wasLive_ = false;
            c->onDisabled();
        }
        // A component that was never created, such as one on an object still waiting for awaken(),
        // gets no onDestroyed.
        if (c->created_) {
            c->onDestroyed();
        }
    }
    for (ComponentId cid : comps) {
        Component* c = component(cid);
        if (!c) {
            continue;
        }
        if (GameObject* o = get(c->owner_)) {
            std::erase(o->components_, cid);
        }
        ComponentSlot& slot = components_[cid.index];
        slot.component.reset();
        // Makes every outstanding id for this slot stale. After 4294967295 the counter wraps to 0
        // and is moved on to 1.
        if (++slot.generation == 0) {
            slot.generation = 1;
        }
        freeComponents_.push_back(cid.index);
    }
    for (ObjectId id : all) {
        GameObject* o = get(id);
        if (!o) {
            continue;
        }
        // Only a parent that stays needs its list corrected. One that is going too may hold stale
        // child ids, which lookups skip.
        if (GameObject* p = o->parent(); p && !p->destroying_) {
            std::erase(p->children_, id);
        }
        ObjectSlot& slot = objects_[id.index];
        slot.object.reset();
        if (++slot.generation == 0) {
            slot.generation = 1;
        }
        freeObjects_.push_back(id.index);
    }
    // The pass lists and routineOrder_ are left alone here; runPass() and resumeRoutines() drop
    // ids that no longer resolve.
    std::erase_if(objectOrder_, [this](ObjectId id) { return get(id) == nullptr; });
    std::erase_if(componentOrder_, [this](ComponentId id) { return component(id) == nullptr; });
}

// A linear scan over all objects. One awaiting destruction is still found until it is removed, if
// it is active.
GameObject* World::find(std::string_view name) const {
    for (ObjectId id : objectOrder_) {
        GameObject* o = get(id);
        if (o && o->name_ == name && o->activeInHierarchy()) {
            return o;
        }
    }
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (ObjectId id : objectOrder_) {
        GameObject* o = get(id);
        if (o && o->tag_ == tag && o->activeInHierarchy()) {
            return o;
        }
    }
    return nullptr;
}

// The pointers are good only until the objects are removed; keep an ObjectRef for longer use.
std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (ObjectId id : objectOrder_) {
        GameObject* o = get(id);
        if (o && o->tag_ == tag && o->activeInHierarchy()) {
            out.push_back(o);
        }
    }
    return out;
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (ObjectId id : objectOrder_) {
        GameObject* o = get(id);
        if (o && !o->parent()) {
            out.push_back(o);
        }
    }
    return out;
}

// Components added during a pass wait for the next one, as they always have: the walk stops at
// the count it began with.
// Components added during a pass wait for the next one, as they always have: the walk stops at
// the count it began with. A component is looked up again after its call, which may have
// removed it.
template <class Call>
void World::runPass(Pass pass, Call&& call) {
    std::vector<ComponentId>& order = passOrder_[pass];
    // Tells whether this pass has no further call for the component. After a start pass over A, B
    // and C in which B was disabled, A and C are dropped and B stays listed.
    auto done = [pass](const Component& c) {
        switch (pass) {
            case kStartPass:
                return c.started_;
            case kUpdatePass:
                return (c.idle_ & Component::kIdleUpdate) != 0;
            case kFixedUpdatePass:
                return (c.idle_ & Component::kIdleFixedUpdate) != 0;
            case kLateUpdatePass:
                return (c.idle_ & Component::kIdleLateUpdate) != 0;
            case kPassCount:
                break;
        }
        return false;
    };
    const size_t count = order.size();
    bool prune = false;
    for (size_t i = 0; i < count; ++i) {
        // Copied, because the call may attach components and so reallocate the list.
        const ComponentId id = order[i];
        if (Component* c = component(id)) {
            call(*c);
        }
        const Component* after = component(id);
        prune |= !after || done(*after);
    }
    if (prune) {
        // Erasing waits until the walk is over, as it would shift the indexes still to be visited.
        std::erase_if(order, [&](ComponentId id) {
            const Component* c = component(id);
            return !c || done(*c);
        });
    }
}

void World::startPending() {
    runPass(kStartPass, [](Component& c) {
        if (!c.started_ && c.live()) {
            // Set before the hook, so a nested start pass would not call onStart again.
            c.started_ = true;
            c.onStart();
        }
    });
}

void World::update() {
    runPass(kUpdatePass, [](Component& c) {
        // Liveness is tested at the moment of the call, so a component disabled by an earlier one
        // in the same pass is skipped. One not yet started waits for startPending().
        if (c.started_ && c.live()) {
            c.onUpdate();
        }
    });
}

// Has its own list and idle bit, so a component dropped from update() can still be called here.
void World::fixedUpdate() {
    runPass(kFixedUpdatePass, [](Component& c) {
        if (c.started_ && c.live()) {
            c.onFixedUpdate();
        }
    });
}

void World::lateUpdate() {
    runPass(kLateUpdatePass, [](Component& c) {
        if (c.started_ && c.live()) {
            c.onLateUpdate();
        }
    });
}

void World::listForRoutines(Component& c) {
    if (c.routineListed_) {
        return;
    }
    c.routineListed_ = true;
    const std::pair<uint64_t, ComponentId> entry{c.order_, c.id_};
    // Inserts by addition order, not by when the routine began: order 3 goes between 2 and 5.
    auto at = std::lower_bound(routineOrder_.begin(), routineOrder_.end(), entry,
                               [](const auto& a, const auto& b) { return a.first < b.first; });
    routineOrder_.insert(at, entry);
    // Warns a running resumeRoutines() that its index may have shifted.
    ++routineListChanges_;
}

// In addition order, as a walk of every component would go: a component that starts its first
// routine during the pass is still reached if it comes later, and one added during the pass
// waits for the next.
void World::resumeRoutines() {
    // Components attached during the pass get this number or higher, which ends the walk before
    // them.
    const uint64_t end = nextComponentOrder_;
    bool prune = false;
    size_t i = 0;
    while (i < routineOrder_.size() && routineOrder_[i].first < end) {
        const auto [order, id] = routineOrder_[i];
        const uint64_t changes = routineListChanges_;
        Component* c = component(id);
        if (c && !c->routines_.empty()) {
            c->resumeRoutines(frame_, time_);
        }
        // Looked up again, since the routines just run may have removed the component.
        c = component(id);
        prune |= !c || c->routines_.empty();
        if (routineListChanges_ == changes) {
            ++i;
        } else {
            // Finds the first entry after the one just handled. If order 5 at index 1 of [2, 5, 9]
            // causes 3 to be listed, the list is [2, 3, 5, 9] and the walk goes on at index 3; a
            // plain increment would resume 5 twice.
            i = size_t(std::upper_bound(routineOrder_.begin(), routineOrder_.end(), order,
                                        [](uint64_t o, const auto& e) { return o < e.first; }) -
                       routineOrder_.begin());
        }
    }
    if (prune) {
        std::erase_if(routineOrder_, [this](const auto& e) {
            Component* c = component(e.second);
            if (c && !c->routines_.empty()) {
                return false;
            }
            if (c) {
                // Without clearing this, listForRoutines() would return early and the component's
                // later routines would never be resumed.
                c->routineListed_ = false;
            }
            return true;
        });
    }
}

}  // namespace engine
