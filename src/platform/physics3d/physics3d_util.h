#pragma once
// Private to src/platform/physics3d/: the wording of our log lines and the value checks
// shared by the components and the backend.

#include <cmath>
#include <string>

#include "platform/core/format.h"
#include "platform/core/math.h"
#include "platform/core/world.h"

namespace engine::physics3d {

// "RigidBody3D on "Level/Platform"": the type and the object's path from its root.
inline std::string who(const char* type, const GameObject& obj) {
    std::string path = obj.name();
    for (const GameObject* p = obj.parent(); p; p = p->parent()) {
        path = p->name() + "/" + path;
    }
    return componentPlace(type, path);
}

inline bool positive(float v) {
    return std::isfinite(v) && v > 0;
}

inline bool nonNegative(float v) {
    return std::isfinite(v) && v >= 0;
}

}  // namespace engine::physics3d
