#pragma once
// Reads scene and template files into definitions, checks all of them, and
// builds objects from them.
//
// Scene file:     {"objects": [OBJECT, …]}
// Template file:  OBJECT
// OBJECT:         {"name", "tag", "layer", "active", "keepOnLoad", "position": [x, y(, z)],
//                  "rotation": zDegrees | [x, y, z], "scale": s | [x, y(, z)],
//                  "components": [{"type": "Name", "enabled": bool, FIELD: value, …}],
//                  "children": [OBJECT, …]}
//                 or a placed template: {"template": "Prefabs/…", any OBJECT key as an
//                  override, "components" merged by type, "children" appended,
//                  "overrides": {"Child/Path": {OBJECT keys}}}
// Object paths in fields are "/"-separated names: from a scene's root objects in a scene
// file, from the template's root in a template ("." is the root itself).

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/result.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/data/resources.h"
#include "platform/data/scene_def.h"

namespace engine {

// Limits on what one scene or template file may define; a file beyond them is refused with its
// name and the place. Nesting counts across files: a template placed 10 deep adds its own depth.
inline constexpr int kMaxObjectNesting = 64;
// Objects in one file, each placed template's counted whole (templates placing each other
// several times over grow exponentially).
inline constexpr size_t kMaxSceneObjects = 100000;

class SceneLoader {
  public:
    // log, when given, gets one debug line for each retired field a file still carries.
    SceneLoader(const Registry& registry, const Resources& resources, Log* log = nullptr);

    // Reads and checks a scene file by resource path.
    Result<std::shared_ptr<const SceneDef>> loadScene(std::string_view path);
    // Reads and checks a scene from text; label names it in messages.
    Result<std::shared_ptr<const SceneDef>> parseScene(std::string_view text, std::string label);
    // Reads and checks a template by resource path without ".json"; cached after the first read.
    Result<std::shared_ptr<const ObjectDef>> loadTemplate(std::string_view name);
    // Reads and checks a template from text (not cached).
    Result<std::shared_ptr<const ObjectDef>> parseTemplate(std::string_view text,
                                                           std::string label);
    // Forgets cached templates (after files changed on disk).
    void clearCache() { templates_.clear(); }

    // Builds a checked scene: creates every object, sets fields, then runs every onCreated.
    std::vector<ObjectRef> build(World& world, const SceneDef& scene) const;
    // Builds one object tree under parent (nullptr: a root) and creates its components.
    ObjectRef build(World& world, const ObjectDef& def, GameObject* parent) const;

  private:
    struct ParseState;
    struct CachedTemplate {
        std::shared_ptr<const ObjectDef> def;
        int height = 0;      // levels of objects below its root
        size_t objects = 0;  // its root and everything below it
    };
    Result<ObjectDef> parseObject(const nlohmann::json& j, const std::string& pointer, int scope,
                                  ParseState& st, int depth);
    Status applyObjectKeys(const nlohmann::json& j, const std::string& pointer, int scope,
                           ParseState& st, int depth, ObjectDef& def, bool placed);
    Status parseComponents(const nlohmann::json& j, const std::string& pointer, int scope,
                           ParseState& st, ObjectDef& def, bool merge);
    Status checkFields(std::vector<ObjectDef>& roots, bool sceneScope) const;
    // The template name as placed at depth (the nesting of its root) from outer's file.
    Result<CachedTemplate> loadTemplateFrom(std::string_view name, ParseState* outer, int depth);

    const Registry& registry_;
    const Resources& resources_;
    Log* log_;
    std::map<std::string, CachedTemplate, std::less<>> templates_;
};

}  // namespace engine
