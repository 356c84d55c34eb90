#pragma once
// Weak references to scene objects and components. A handle is an index plus a
// generation; it reads as absent once its target has been destroyed (at the end
// of the frame in which destruction was asked for).

#include <cstdint>
#include <functional>

namespace engine {

class World;
class GameObject;
class Component;

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live object
    friend bool operator==(ObjectId, ObjectId) = default;
    bool valid() const { return generation != 0; }
};

struct ComponentId {
    uint32_t index = 0;
    uint32_t generation = 0;
    friend bool operator==(ComponentId, ComponentId) = default;
    bool valid() const { return generation != 0; }
    // One number that names this component for as long as the world lives.
    uint64_t key() const { return (uint64_t(generation) << 32) | index; }
};

// A weak reference to a scene object.
class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(World* world, ObjectId id) : world_(world), id_(id) {}
    // The object, or nullptr when the reference is empty or the object is gone.
    GameObject* get() const;
    GameObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    World* world() const { return world_; }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) {
        return a.world_ == b.world_ && a.id_ == b.id_;
    }

  private:
    World* world_ = nullptr;
    ObjectId id_;
};

// Resolves a component id; defined in world.cpp.
Component* resolveComponent(World* world, ComponentId id);

// A weak reference to a component of type T.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(World* world, ComponentId id) : world_(world), id_(id) {}
    // Refers to c, or is empty when c is null.
    explicit Ref(T* c);
    // The component, or nullptr when empty or destroyed.
    T* get() const { return static_cast<T*>(resolveComponent(world_, id_)); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    ComponentId id() const { return id_; }
    friend bool operator==(const Ref& a, const Ref& b) {
        return a.world_ == b.world_ && a.id_ == b.id_;
    }

  private:
    World* world_ = nullptr;
    ComponentId id_;
};

}  // namespace engine
