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

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handles.h"
#include "platform/core/known_cast.h"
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

// c as a T, or nullptr when it is not one: what dynamic_cast<T*>(c) answers (see knownCast).
template <class T>
T* componentAs(Component* c) {
    return knownCast<T>(c);
}
template <class T>
const T* componentAs(const Component* c) {
    return componentAs<T>(const_cast<Component*>(c));
}

}  // namespace engine
