#pragma once
// The base of every game component. The world calls the lifecycle hooks:
//   onCreated   inside scene load or instantiate, for every new component
//               before any of them starts (deferred while the object is inactive);
//   onEnabled / onDisabled  when the component becomes live or stops being live
//               (live: created, enabled and its object active in the hierarchy);
//   onStart     once, before its first update;
//   onUpdate, onLateUpdate  every frame while live;
//   onTriggerEntered, onJointBroken  physics notifications, after the step;
//   onDestroyed when it goes, at the end of the frame.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/handles.h"
#include "platform/core/routine.h"

namespace engine {

class Engine;
struct TypeInfo;

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // The object that carries this component; valid for the component's whole life.
    GameObject& gameObject() const;
    ObjectRef objectRef() const { return ObjectRef(world_, owner_); }
    World& world() const { return *world_; }
    Engine& engine() const;
    ComponentId id() const { return id_; }
    // The registered type, or nullptr for a type added from code without registration.
    const TypeInfo* typeInfo() const { return type_; }

    bool enabled() const { return enabled_; }
    // Enables or disables; fires onEnabled / onDisabled when liveness changes.
    void setEnabled(bool on);
    // Created, enabled and on an object active in the hierarchy.
    bool live() const;
    bool started() const { return started_; }
    // True once destruction of this component (or its object) has been asked for.
    bool destroying() const;

    // Starts a routine under a name: it runs at once up to its first wait, then on later frames.
    void startRoutine(std::string name, Routine routine);
    // Stops every running routine started under name.
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    // True while a routine of that name has not finished.
    bool routineRunning(std::string_view name) const;

    // Physics notifications; the caller of these arrives with the physics engine.
    virtual void onTriggerEntered(ComponentId /*otherCollider*/) {}
    virtual void onJointBroken(ComponentId /*joint*/) {}

  protected:
    virtual void onCreated() {}
    virtual void onEnabled() {}
    virtual void onDisabled() {}
    virtual void onStart() {}
    // Only these defaults mark a pass as idle, so a type that does not override one is left
    // out of that pass from then on: the frame walks only components with work to do.
    virtual void onUpdate() { idle_ |= kIdleUpdate; }
    // After every fixed physics step, with the step's results in place: what must move with
    // game time at step granularity, whatever the frame times.
    virtual void onFixedUpdate() { idle_ |= kIdleFixedUpdate; }
    virtual void onLateUpdate() { idle_ |= kIdleLateUpdate; }
    virtual void onDestroyed() {}

  private:
    friend class World;
    friend class GameObject;

    struct RoutineSlot {
        std::string name;
        Routine routine;
        Routine::Wait wait;
        double wakeTime = 0;
        uint64_t wakeFrame = 0;
        bool stopped = false;
    };
    void resumeRoutines(uint64_t frame, double time);
    void scheduleAfterResume(RoutineSlot& slot, uint64_t frame, double time);
    void sweepRoutines();

    World* world_ = nullptr;
    ObjectId owner_;
    ComponentId id_;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool wasLive_ = false;
    bool destroying_ = false;
    bool pendingDestroy_ = false;
    int resumeDepth_ = 0;
    static constexpr uint8_t kIdleUpdate = 1, kIdleFixedUpdate = 2, kIdleLateUpdate = 4;
    uint8_t idle_ = 0;
    bool routineListed_ = false;  // in the world's list of components with routines
    uint64_t order_ = 0;          // its place among the world's components, by addition
    std::vector<std::unique_ptr<RoutineSlot>> routines_;
};

// c as a T, or nullptr when it is not one: what dynamic_cast<T*>(c) answers, remembered per
// concrete type (which cannot change for an object), since the lookups of every component walk
// and physics callback would otherwise spend much of their time in the runtime's type search.
template <class T>
T* componentAs(Component* c) {
    static_assert(std::is_base_of_v<Component, T>);
    if (!c) {
        return nullptr;
    }
    const std::type_info* type = &typeid(*c);
    if (type == &typeid(T)) {
        return static_cast<T*>(c);
    }
    struct Seen {
        const std::type_info* type;
        bool is;
    };
    constexpr size_t kSeen = 16;
    thread_local std::array<Seen, kSeen> seen{};
    thread_local size_t count = 0;
    thread_local size_t last = 0;  // walks ask about the same few types over and over
    if (seen[last].type == type) {
        return seen[last].is ? static_cast<T*>(c) : nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        if (seen[i].type == type) {
            last = i;
            return seen[i].is ? static_cast<T*>(c) : nullptr;
        }
    }
    T* cast = dynamic_cast<T*>(c);
    // The first kSeen types stay; later ones take turns in the last slot.
    seen[count < kSeen ? count++ : kSeen - 1] = {type, cast != nullptr};
    return cast;
}
template <class T>
const T* componentAs(const Component* c) {
    return componentAs<T>(const_cast<Component*>(c));
}

}  // namespace engine
