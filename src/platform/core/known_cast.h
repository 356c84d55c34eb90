#pragma once
// dynamic_cast for the hot lookups of components and systems: the answer is remembered per
// concrete type (which cannot change for an object), since walks over an object's components
// and the physics callbacks would otherwise spend much of their time in the runtime's type
// search.

#include <array>
#include <cstddef>
#include <type_traits>
#include <typeinfo>

namespace engine {

// What dynamic_cast<T*>(p) gives, for a p of a polymorphic Base with T derived from it.
template <class T, class Base>
T* knownCast(Base* p) {
    static_assert(std::is_base_of_v<Base, T> && std::is_polymorphic_v<Base>);
    if (!p) {
        return nullptr;
    }
    const std::type_info* type = &typeid(*p);
    if (type == &typeid(T)) {
        return static_cast<T*>(p);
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
        return seen[last].is ? static_cast<T*>(p) : nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        if (seen[i].type == type) {
            last = i;
            return seen[i].is ? static_cast<T*>(p) : nullptr;
        }
    }
    T* cast = dynamic_cast<T*>(p);
    // The first kSeen types stay; later ones take turns in the last slot.
    seen[count < kSeen ? count++ : kSeen - 1] = {type, cast != nullptr};
    return cast;
}

}  // namespace engine
