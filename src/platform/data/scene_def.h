#pragma once
// Plain definitions read from scene and template files: everything is parsed
// and checked into these before a single object is created.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"

namespace engine {

struct TypeInfo;
struct FieldInfo;

struct FieldDef {
    const FieldInfo* field = nullptr;
    nlohmann::json value;
    std::string file;     // the file that wrote the value
    std::string pointer;  // JSON pointer of the value in that file
    int scope = 0;        // which file level its object paths are relative to
};

struct ComponentDef {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldDef> fields;
    std::string file;
    std::string pointer;
};

struct ObjectDef {
    std::string name = "Object";
    std::string tag = "Untagged";
    std::string layer = "Default";
    bool active = true;
    bool keepOnLoad = false;
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    std::vector<ComponentDef> components;
    std::vector<ObjectDef> children;
    // The scope whose paths start at this object (a template's root), or -1.
    int scopeRoot = -1;
    std::string file;
    std::string pointer;
};

// A whole scene file: paths at scope 0 start with a root object's name.
struct SceneDef {
    std::string file;
    std::vector<ObjectDef> roots;
};

}  // namespace engine
