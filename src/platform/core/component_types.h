#pragma once
// What the object model needs of the type tables: the description of a component's type, so a
// component attached from code gets the same fields and operations as one from a scene file.

#include <typeindex>

namespace engine {

struct TypeInfo;

class ComponentTypes {
  public:
    virtual ~ComponentTypes() = default;
    // The registered description of a component type, or nullptr.
    virtual const TypeInfo* describe(std::type_index type) const = 0;
};

}  // namespace engine
