#pragma once
// Scene objects and the world that owns them.
//
// The world owns every object and component; game code holds ObjectRef and
// Ref<T> handles, never pointers past the call that produced them. Objects
// with a transform hierarchy, a name, a tag, a layer and an active flag;
// lookups by name and tag see active objects only. Destruction is deferred to
// the end of the frame.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_types.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"

namespace engine {

class GameObject {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    ObjectId id() const { return id_; }
    ObjectRef ref() const { return ObjectRef(world_, id_); }
    World& world() const { return *world_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // "Untagged" unless set.
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    // A layer by name; "Default" unless set.
    const std::string& layer() const { return layer_; }
    void setLayer(std::string layer) { layer_ = std::move(layer); }

    bool activeSelf() const { return active_; }
    // Active itself and every ancestor active.
    bool activeInHierarchy() const;
    // Activates or deactivates; components below become live or stop being live.
    void setActive(bool on);
    // True once destruction has been asked for; the object goes at the end of the frame.
    bool destroying() const { return destroying_; }

    // Transform, local to the parent (world units, degrees where angles are exposed).
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        touched();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) {
        localRotation_ = q;
        touched();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        touched();
    }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 d) { setLocalRotation(Quat::euler(d)); }

    // Transform in world space.
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 d) { setRotation(Quat::euler(d)); }
    // The product of the scales up the hierarchy (exact without rotated non-uniform parents).
    Vec3 lossyScale() const;
    // Local point to world point, and back.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    // The matrix taking local points to world points, and its inverse.
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return localToWorldMatrix().inverseAffine(); }
    // Rotates a local direction into world space (scale ignored), and back.
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
    // Moves by delta along world axes, or along the object's own axes when self is true.
    void translate(Vec3 delta, bool self = false);
    Vec3 right() const { return transformDirection({1, 0, 0}); }
    Vec3 up() const { return transformDirection({0, 1, 0}); }
    Vec3 forward() const { return transformDirection({0, 0, 1}); }

    // Hierarchy.
    GameObject* parent() const;
    // Moves under parent (nullptr: to the root). worldStays keeps the world pose.
    void setParent(GameObject* parent, bool worldStays = true);
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const;
    std::vector<GameObject*> children() const;
    // The descendant at a "/"-separated path of child names, active or not.
    GameObject* findChild(std::string_view path) const;
    GameObject* root();
    bool isDescendantOf(const GameObject& other) const;

    // Components.
    std::vector<Component*> components() const;
    // Their ids in the order added, gone ones included until the end of the frame; a view
    // that allocates nothing.
    const std::vector<ComponentId>& componentIds() const { return components_; }
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // Depth first from this object, in hierarchy order; active objects and live
    // components only unless includeInactive.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // This object, then its ancestors.
    template <class T>
    T* getComponentInParent() const;
    // Adds a component built from args; it is created at once when the object is awake.
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    // Adds a default-built T after configure(T&) has set it up, so its first hooks see the
    // final values (a joint is made once, with its real anchors).
    template <class T, class F>
    T& addComponentWith(F&& configure);

  private:
    friend class World;
    GameObject(World* world, ObjectId id, std::string name)
        : world_(world), id_(id), name_(std::move(name)) {}
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;
    void touched();

    World* world_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string layer_ = "Default";
    bool active_ = true;
    bool awake_ = true;
    bool destroying_ = false;
    bool keepOnLoad_ = false;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    ObjectId parent_;
    std::vector<ObjectId> children_;
    std::vector<ComponentId> components_;
    uint64_t touchMark_ = 0;  // the world's touch round in which this was last touched
};

class World {
  public:
    // Neither is owned; types describes components attached from code (may be null).
    explicit World(Engine* engine = nullptr, const ComponentTypes* types = nullptr);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Destroys every object, calling onDestroyed on created components.
    ~World();

    Engine& engine() const { return *engine_; }

    // The live object or component with that id, or nullptr.
    GameObject* get(ObjectId id) const;
    Component* component(ComponentId id) const;

    // Creates an active object. With deferCreation its components wait for awaken().
    GameObject& createObject(std::string name, GameObject* parent = nullptr,
                             bool deferCreation = false);
    // Attaches c to obj; it is created at once only when obj is awake and active.
    Component& attach(GameObject& obj, std::unique_ptr<Component> c, const TypeInfo* type,
                      bool enabled = true);
    // Marks root's subtree awake and creates its components: every onCreated/onEnabled runs
    // here, in hierarchy order, before any of them starts.
    void awaken(GameObject& root);

    // Asks for destruction at the end of the frame (the subtree goes with the object).
    void destroy(GameObject& obj);
    void destroy(Component& c);
    // Removes everything asked for, repeating while destruction asks for more.
    void flushDestroyed();
    // Marks a root object to survive scene loads.
    void keepOnLoad(GameObject& obj);
    // Destroys every object not kept, at once. Used by scene loading.
    void destroyAllExceptKept();
    // Destroys every object at once, kept ones included.
    void destroyAll();

    // The first active object with that name or tag, in creation order.
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // Root objects in creation order, active or not.
    std::vector<GameObject*> roots() const;
    // Every object's id in creation order, gone ones included until the end of the frame; a
    // view that allocates nothing (per-frame walks use it in place of roots()).
    const std::vector<ObjectId>& objectIds() const { return objectOrder_; }
    size_t objectCount() const { return objectOrder_.size(); }
    // Grows whenever any transform in the world changes (or an object changes parent), so a
    // backend can tell cheaply whether it must re-read poses.
    uint64_t transformEpoch() const { return transformEpoch_; }
    // The objects whose transform or parent changed since the last takeTouched(), each once,
    // in the order first touched; when more than kTouchedKept were, touchedOverflowed() says
    // so and the list stops growing, and a reader must assume anything moved. One reader,
    // the 2D physics, so a still bridge is not re-read because the camera moved.
    static constexpr size_t kTouchedKept = 64;
    const std::vector<ObjectId>& touchedObjects() const { return touched_; }
    bool touchedOverflowed() const { return touchedOverflow_; }
    // Touched since the last takeTouched(), counted even past the list's end.
    bool touchedSinceTake(const GameObject& o) const { return o.touchMark_ == touchRound_; }
    // Starts a new round: the list empties and nothing counts as touched.
    void takeTouched() {
        touched_.clear();
        touchedOverflow_ = false;
        ++touchRound_;
    }
    size_t componentCount() const { return componentOrder_.size(); }

    // Frame passes, called by the engine in frame order.
    void startPending();
    void update();
    void fixedUpdate();
    void lateUpdate();
    void resumeRoutines();

    // The frame clock, kept by the engine.
    uint64_t frame() const { return frame_; }
    double time() const { return time_; }
    double deltaTime() const { return deltaTime_; }
    void setClock(uint64_t frame, double time, double deltaTime) {
        frame_ = frame;
        time_ = time;
        deltaTime_ = deltaTime;
    }

    // Re-evaluates liveness below obj after an activation or parent change.
    void refreshLiveness(GameObject& obj);

  private:
    friend class GameObject;
    friend class Component;

    struct ObjectSlot {
        std::unique_ptr<GameObject> object;
        uint32_t generation = 0;
    };
    struct ComponentSlot {
        std::unique_ptr<Component> component;
        uint32_t generation = 0;
    };

    void createComponent(Component& c);
    void updateLive(Component& c);
    void subtree(const GameObject& root, std::vector<ObjectId>& out) const;
    void removeNow(std::vector<ObjectId> objects, std::vector<ComponentId> comps);

    Engine* engine_;
    const ComponentTypes* types_;
    std::vector<ObjectSlot> objects_;
    std::vector<uint32_t> freeObjects_;
    std::vector<ComponentSlot> components_;
    std::vector<uint32_t> freeComponents_;
    std::vector<ObjectId> objectOrder_;
    std::vector<ComponentId> componentOrder_;
    // The components each frame pass may still call, in componentOrder_'s order: appended to as
    // components are added, pruned after a pass of the ones that are gone, started (the start
    // pass) or found idle in it.
    enum Pass { kStartPass, kUpdatePass, kFixedUpdatePass, kLateUpdatePass, kPassCount };
    std::vector<ComponentId> passOrder_[kPassCount];
    template <class Call>
    void runPass(Pass pass, Call&& call);
    // The components that have started a routine, by addition order (their order_), so the
    // routine pass walks only those; routineListChanges_ counts insertions.
    std::vector<std::pair<uint64_t, ComponentId>> routineOrder_;
    uint64_t routineListChanges_ = 0;
    uint64_t nextComponentOrder_ = 1;
    void listForRoutines(Component& c);
    std::vector<ObjectId> pendingObjects_;
    std::vector<ComponentId> pendingComponents_;
    uint64_t transformEpoch_ = 0;
    uint64_t touchRound_ = 1;
    std::vector<ObjectId> touched_;
    bool touchedOverflow_ = false;
    uint64_t frame_ = 0;
    double time_ = 0;
    double deltaTime_ = 0;
};

// ---- templates and inline definitions ----

inline void GameObject::touched() {
    ++world_->transformEpoch_;
    if (touchMark_ != world_->touchRound_) {
        touchMark_ = world_->touchRound_;
        if (world_->touched_.size() < World::kTouchedKept) {
            world_->touched_.push_back(id_);
        } else {
            world_->touchedOverflow_ = true;
        }
    }
}

template <class T>
T* GameObject::getComponent() const {
    for (ComponentId id : components_) {
        if (auto* t = componentAs<T>(world_->component(id))) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (ComponentId id : components_) {
        if (auto* t = componentAs<T>(world_->component(id))) {
            out.push_back(t);
        }
    }
    return out;
}

template <class T>
void GameObject::collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy()) {
        return;
    }
    for (ComponentId id : components_) {
        Component* c = world_->component(id);
        auto* t = componentAs<T>(c);
        if (t && (includeInactive || c->enabled())) {
            out.push_back(t);
            if (firstOnly) {
                return;
            }
        }
    }
    for (ObjectId cid : children_) {
        if (GameObject* ch = world_->get(cid)) {
            ch->collect(out, includeInactive, firstOnly);
            if (firstOnly && !out.empty()) {
                return;
            }
        }
    }
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    // Kept between calls, so a look-up made every frame allocates nothing; the walk calls no
    // look-up of its own that could reuse it.
    thread_local std::vector<T*> out;
    out.clear();
    collect(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collect(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent()) {
        if (T* t = o->getComponent<T>()) {
            return t;
        }
    }
    return nullptr;
}

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    world_->attach(*this, std::move(c), nullptr);
    return ref;
}

template <class T, class F>
T& GameObject::addComponentWith(F&& configure) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>();
    T& ref = *c;
    configure(ref);
    world_->attach(*this, std::move(c), nullptr);
    return ref;
}

template <class T>
Ref<T>::Ref(T* c) {
    if (c) {
        world_ = &c->world();
        id_ = c->id();
    }
}

}  // namespace engine
