/*
 * Turns scene and template JSON into trees of ObjectDef and builds live objects in a World from
 * those trees. Parsing recurses through parseObject, applyObjectKeys and parseComponents, and
 * comes back through loadTemplateFrom wherever an object places a template. Each field remembers a
 * scope number, which says at which object its paths start, so that a template's paths keep
 * working wherever it is placed. Once a file's tree is complete, checkFields tests its field
 * values without a world. Building then takes three passes in a fixed order: create the objects
 * and components, assign the fields, awaken the roots. A ParseState lives for one file, while the
 * template cache lasts across loads.
 */
#include "platform/data/scene_loader.h"

#include "platform/core/format.h"
#include "platform/data/json_util.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace engine {

using nlohmann::json;

namespace {

constexpr int kMaxDepth = kMaxObjectNesting;

// Levels of objects below def (0 for a leaf), placed templates' children included.
int height(const ObjectDef& def) {
    int h = 0;
    for (const auto& c : def.children) {
        h = std::max(h, 1 + height(c));
    }
    return h;
}

// The empty JSON Pointer means the whole document, which would leave a gap in the message, so it
// gets words instead.
std::string place(const std::string& pointer) {
    return pointer.empty() ? "(top level)" : pointer;
}

Error fail(const std::string& file, const std::string& pointer, const std::string& problem) {
    return Error{file + ": " + place(pointer) + ": " + problem};
}

// Visits a parent before its children. fn may change an object, but must not add to or remove from
// the vector being walked.
void forEachObject(std::vector<ObjectDef>& defs, const std::function<void(ObjectDef&)>& fn) {
    for (auto& d : defs) {
        fn(d);
        forEachObject(d.children, fn);
    }
}

// The result points into defs, so defs must outlive it and must not grow or be moved from
// meanwhile.
std::vector<const ObjectDef*> pointers(const std::vector<ObjectDef>& defs) {
    std::vector<const ObjectDef*> out;
    for (const auto& d : defs) {
        out.push_back(&d);
    }
    return out;
}

// Highest scope number in the tree, taken from scope roots and fields alike. parseObject uses it
// to reserve a block of numbers for a placed template.
int maxScope(const ObjectDef& def) {
    int m = def.scopeRoot;
    for (const auto& c : def.components) {
        for (const auto& f : c.fields) {
            m = std::max(m, f.scope);
        }
    }
    for (const auto& ch : def.children) {
        m = std::max(m, maxScope(ch));
    }
    return m;
}

// Moves a whole tree to a new block of scope numbers. A negative scopeRoot marks an object that
// starts no scope, so it is left alone; adding base could turn it into a real scope.
void shiftScopes(ObjectDef& def, int base) {
    if (def.scopeRoot >= 0) {
        def.scopeRoot += base;
    }
    for (auto& c : def.components) {
        for (auto& f : c.fields) {
            f.scope += base;
        }
    }
    for (auto& ch : def.children) {
        shiftScopes(ch, base);
    }
}

// Resolves object paths inside one tree of definitions.
class DefPaths {
  public:
    // Indexes each object that starts a scope by its number. Only addresses are kept, so the
    // definitions must stay where they are for as long as this object is used.
    DefPaths(std::vector<const ObjectDef*> roots, bool sceneScope)
        : roots_(std::move(roots)), sceneScope_(sceneScope) {
        std::function<void(const ObjectDef&)> visit = [&](const ObjectDef& d) {
            if (d.scopeRoot >= 0) {
                scopes_[d.scopeRoot] = &d;
            }
            for (const auto& c : d.children) {
                visit(c);
            }
        };
        for (const ObjectDef* r : roots_) {
            visit(*r);
        }
    }

    // Finds the object a path names, starting from the given scope. On failure it returns nullptr
    // and sets err; on success err is left as it was.
    const ObjectDef* resolve(int scope, std::string_view path, std::string& err) const {
        const ObjectDef* base = nullptr;
        if (auto it = scopes_.find(scope); it != scopes_.end()) {
            base = it->second;
        } else if (!(scope == 0 && sceneScope_)) {
            // Scope 0 of a scene has no root object: base stays null there and the walk starts
            // from the scene's root objects. Other scopes missing from the index are errors.
            err = "object path \"" + std::string(path) + "\" has no scope to start from";
            return nullptr;
        }
        if (path == ".") {
            if (!base) {
                err = "\".\" names a template's root and cannot be used at a scene's top level";
            }
            return base;
        }
        if (path.empty()) {
            err = "empty object path";
            return nullptr;
        }
        // The candidates for the next name in the path: first the scope root's children or the
        // scene's roots, then the children of each match.
        std::vector<const ObjectDef*> level;
        auto children = [&level](const ObjectDef& d) {
            level.clear();
            for (const auto& c : d.children) {
                level.push_back(&c);
            }
        };
        if (base) {
            children(*base);
        } else {
            level = roots_;
        }
        const ObjectDef* at = nullptr;
        std::string_view rest = path;
        while (true) {
            // For "Arm/Hand" the first round takes "Arm" and leaves "Hand"; the second finds no
            // slash, takes "Hand" and returns it. A leading, doubled or trailing slash yields an
            // empty part and is refused.
            size_t slash = rest.find('/');
            std::string_view part = rest.substr(0, slash);
            if (part.empty()) {
                err = "malformed object path \"" + std::string(path) + "\"";
                return nullptr;
            }
            at = nullptr;
            // Among siblings with the same name the first in order wins.
            for (const ObjectDef* d : level) {
                if (d->name == part) {
                    at = d;
                    break;
                }
            }
            if (!at) {
                err = "dangling reference: no object at path \"" + std::string(path) + "\"";
                return nullptr;
            }
            if (slash == std::string_view::npos) {
                return at;
            }
            rest = rest.substr(slash + 1);
            children(*at);
        }
    }

  private:
    std::vector<const ObjectDef*> roots_;
    bool sceneScope_;
    std::unordered_map<int, const ObjectDef*> scopes_;
};

// Answers field checks from definitions alone, before there are objects. checkFields sets scope
// ahead of each field, since fields in one tree can start from different objects.
class CheckContext : public FieldContext {
  public:
    CheckContext(const DefPaths& paths, const Registry& reg, const Resources& res)
        : paths_(paths), reg_(reg), res_(res) {}
    int scope = 0;

    GameObject* object(std::string_view path, std::string& error) override {
        // Only the error text matters here: nullptr comes back even for a good path, so a caller
        // must judge by error and not by the pointer.
        paths_.resolve(scope, path, error);
        return nullptr;
    }
    bool hasComponent(std::string_view path,
                      const std::function<bool(const Component&)>& isA) override {
        std::string err;
        const ObjectDef* d = paths_.resolve(scope, path, err);
        if (!d) {
            return false;
        }
        // There are no component instances yet, so isA is asked about each type's prototype. Types
        // without one cannot match.
        for (const auto& c : d->components) {
            if (c.type && c.type->prototype && isA(*c.type->prototype)) {
                return true;
            }
        }
        return false;
    }
    const Registry& registry() const override { return reg_; }
    std::string checkResourcePath(std::string_view path) const override { return res_.check(path); }
    bool building() const override { return false; }

  private:
    const DefPaths& paths_;
    const Registry& reg_;
    const Resources& res_;
};

// Answers the same questions while fields are assigned, when the objects exist. assignFields sets
// scope before each field.
class BuildContext : public FieldContext {
  public:
    BuildContext(const DefPaths& paths, const Registry& reg, const Resources& res, World& world,
                 const std::unordered_map<const ObjectDef*, ObjectId>& built)
        : paths_(paths), reg_(reg), res_(res), world_(world), built_(built) {}
    int scope = 0;

    GameObject* object(std::string_view path, std::string& error) override {
        const ObjectDef* d = paths_.resolve(scope, path, error);
        if (!d) {
            return nullptr;
        }
        // The path is resolved among definitions, and built_ leads from the definition to the live
        // object. Names in the world play no part, so objects already there with equal names
        // cannot be picked by mistake.
        auto it = built_.find(d);
        return it == built_.end() ? nullptr : world_.get(it->second);
    }
    bool hasComponent(std::string_view, const std::function<bool(const Component&)>&) override {
        // checkFields has put this question to the prototypes when the definition was loaded, so
        // it is not worked out again.
        return true;
    }
    const Registry& registry() const override { return reg_; }
    std::string checkResourcePath(std::string_view path) const override { return res_.check(path); }
    bool building() const override { return true; }

  private:
    const DefPaths& paths_;
    const Registry& reg_;
    const Resources& res_;
    World& world_;
    const std::unordered_map<const ObjectDef*, ObjectId>& built_;
};

}  // namespace

// What the recursive parse of one file shares. nextScope starts at 1 because 0 is the file's own
// scope; templateStack holds the template files now being read, outermost first.
struct SceneLoader::ParseState {
    std::string file;
    int nextScope = 1;
    std::vector<std::string> templateStack;
    // Objects defined so far in this file, every placed template's counted whole.
    size_t objects = 0;
};

SceneLoader::SceneLoader(const Registry& registry, const Resources& resources, Log* log)
    : registry_(registry), resources_(resources), log_(log) {}

Result<std::shared_ptr<const SceneDef>> SceneLoader::loadScene(std::string_view path) {
    auto text = resources_.readFile(path);
    if (!text) {
        return text.error();
    }
    return parseScene(*text, std::string(path));
}

Result<std::shared_ptr<const SceneDef>> SceneLoader::parseScene(std::string_view text,
                                                                std::string label) {
    auto j = parseJson(text, label);
    if (!j) {
        return j.error();
    }
    ParseState st;
    st.file = label;
    const json& doc = *j;
    if (!doc.is_object()) {
        return fail(label, "", "a scene file must be an object with \"objects\"");
    }
    // Any other top-level key is an error, so a misspelled one is reported rather than ignored.
    if (auto unknown = unknownKey(doc, {"objects"})) {
        return fail(label, unknown->pointer(""), unknown->problem);
    }
    if (!doc.contains("objects") || !doc["objects"].is_array()) {
        return fail(label, "/objects", "expected an array of objects");
    }
    auto scene = std::make_shared<SceneDef>();
    scene->file = label;
    const json& objs = doc["objects"];
    for (size_t i = 0; i < objs.size(); ++i) {
        auto def = parseObject(objs[i], "/objects/" + std::to_string(i), 0, st, 0);
        if (!def) {
            return def.error();
        }
        scene->roots.push_back(std::move(*def));
    }
    // Checked after the last root is parsed, because a field may name an object further down the
    // file, and because the checker keeps pointers into roots, which must no longer grow.
    if (Status s = checkFields(scene->roots, true); !s) {
        return s.error();
    }
    return std::shared_ptr<const SceneDef>(scene);
}

Result<std::shared_ptr<const ObjectDef>> SceneLoader::loadTemplate(std::string_view name) {
    // With no outer file there is no placing chain to search for cycles, and the template's root
    // counts as depth 0.
    auto t = loadTemplateFrom(name, nullptr, 0);
    if (!t) {
        return t.error();
    }
    return t->def;
}

Result<SceneLoader::CachedTemplate> SceneLoader::loadTemplateFrom(std::string_view name,
                                                                  ParseState* outer, int depth) {
    const std::string file = Resources::templatePath(name);
    // A template may have been read at a shallower place; placed here, it may reach too deep.
    auto placedHere = [&](const CachedTemplate& t) -> Result<CachedTemplate> {
        // With the limit at 64, a template of height 4 fits at depth 60, while one of height 5
        // would reach 65 and is refused.
        if (depth + t.height > kMaxDepth) {
            return Error{file + ": its objects nest " + std::to_string(t.height + 1) +
                         " deep, and placed here they would be nested more than " +
                         std::to_string(kMaxDepth) + " deep"};
        }
        return t;
    };
    // A template enters the cache only after it has been fully read and checked. One still being
    // read is therefore not found here and goes on to the cycle test below.
    if (auto it = templates_.find(name); it != templates_.end()) {
        return placedHere(it->second);
    }
    if (std::string err = resources_.check(name); !err.empty()) {
        return Error{err};
    }
    if (outer) {
        // The stack already holds outer's own file if that is a template, so direct self-placement
        // is caught as well as longer loops. Without this test a loop would end only at the depth
        // limit, with a less helpful message.
        if (std::find(outer->templateStack.begin(), outer->templateStack.end(), file) !=
            outer->templateStack.end()) {
            return Error{file + ": template places itself (cycle through " + outer->file + ")"};
        }
    }
    auto text = resources_.readFile(file);
    if (!text) {
        return text.error();
    }
    auto j = parseJson(*text, file);
    if (!j) {
        return j.error();
    }
    // A fresh state gives the template its own scope numbers and object count, so the cached
    // definition does not depend on the file that placed it first.
    ParseState st;
    st.file = file;
    if (outer) {
        st.templateStack = outer->templateStack;
    }
    st.templateStack.push_back(file);
    // The nesting goes on from where the template is placed, so a chain of files each placing
    // the next is held to the same depth as one file.
    auto def = parseObject(*j, "", 0, st, depth);
    if (!def) {
        return def.error();
    }
    // Fields written in this file carry scope 0; marking the root with 0 makes their paths start
    // there.
    def->scopeRoot = 0;
    std::vector<ObjectDef> one;
    one.push_back(std::move(*def));
    if (Status s = checkFields(one, false); !s) {
        return s.error();
    }
    CachedTemplate t;
    // Height is measured before the definition is moved out of the vector on the way into the
    // cache.
    t.height = height(one.front());
    t.objects = st.objects;
    t.def = std::make_shared<const ObjectDef>(std::move(one.front()));
    templates_.emplace(std::string(name), t);
    return placedHere(t);
}

// Follows the same steps as a template file, ending in the same field check, but starts with an
// empty stack at depth 0.
Result<std::shared_ptr<const ObjectDef>> SceneLoader::parseTemplate(std::string_view text,
                                                                    std::string label) {
    auto j = parseJson(text, label);
    if (!j) {
        return j.error();
    }
    ParseState st;
    st.file = label;
    auto def = parseObject(*j, "", 0, st, 0);
    if (!def) {
        return def.error();
    }
    def->scopeRoot = 0;
    std::vector<ObjectDef> one;
    one.push_back(std::move(*def));
    if (Status s = checkFields(one, false); !s) {
        return s.error();
    }
    return std::make_shared<const ObjectDef>(std::move(one.front()));
}

// Makes one definition, either from scratch or as a copy of a template, then lays the keys of j
// over it. scope is that of the file being read; depth is this object's own nesting, 0 for a root.
Result<ObjectDef> SceneLoader::parseObject(const json& j, const std::string& pointer, int scope,
                                           ParseState& st, int depth) {
    if (depth > kMaxDepth) {
        return fail(st.file, pointer,
                    "objects nested more than " + std::to_string(kMaxDepth) + " deep");
    }
    if (!j.is_object()) {
        return fail(st.file, pointer, "expected an object definition");
    }
    ObjectDef def;
    bool placed = false;
    if (j.contains("template")) {
        const json& t = j["template"];
        if (!t.is_string()) {
            return fail(st.file, pointer + "/template", "expected a template path");
        }
        // Passes depth, not depth + 1: the template's root takes the place of this object rather
        // than sitting below it.
        auto tpl = loadTemplateFrom(t.get<std::string>(), &st, depth);
        if (!tpl) {
            return fail(st.file, pointer + "/template", tpl.error().message);
        }
        // Counted before the copy: templates placing each other twice over double at every step.
        if (tpl->objects > kMaxSceneObjects - st.objects) {
            return fail(st.file, pointer + "/template",
                        "more than " + std::to_string(kMaxSceneObjects) +
                            " objects in one file, counting those of its templates");
        }
        // The count never passes kMaxSceneObjects, on this path or the other, which is why the
        // unsigned subtraction above cannot wrap.
        st.objects += tpl->objects;
        // A real copy, since the cached definition is shared and the scope shift and overrides
        // below change this one.
        def = *tpl->def;
        // Gives this placement scope numbers of its own. If the template uses scopes 0 and 1, the
        // first placement in a file gets base 1 and scopes 1 and 2, and nextScope becomes 3; a
        // second placement gets 3 and 4. Without the shift, paths in both copies would start at
        // the same object.
        int base = st.nextScope;
        st.nextScope += maxScope(def) + 1;
        shiftScopes(def, base);
        placed = true;
    } else {
        if (st.objects >= kMaxSceneObjects) {
            return fail(st.file, pointer,
                        "more than " + std::to_string(kMaxSceneObjects) +
                            " objects in one file, counting those of its templates");
        }
        ++st.objects;
        // Only objects defined here take this file as their origin; a placed template's objects
        // keep the file and pointer they were read from.
        def.file = st.file;
        def.pointer = pointer;
    }
    if (Status s = applyObjectKeys(j, pointer, scope, st, depth, def, placed); !s) {
        return s.error();
    }
    return def;
}

// Lays the keys of j over def and leaves absent keys alone, so a placed template keeps whatever is
// not overridden. Plain values replace, components merge by type when placed is set, and children
// are appended.
Status SceneLoader::applyObjectKeys(const json& j, const std::string& pointer, int scope,
                                    ParseState& st, int depth, ObjectDef& def, bool placed) {
    // The last two only on a placed template: its path and the overrides of its children.
    static constexpr std::string_view kObjectKeys[] = {
        "name",     "tag",   "layer",      "active",   "keepOnLoad", "position",
        "rotation", "scale", "components", "children", "template",   "overrides"};
    // Without a template the last two names are cut from the list, so "overrides" on a plain
    // object is reported as unknown.
    const auto unknown =
        unknownKey(j, std::span(kObjectKeys).first(std::size(kObjectKeys) - (placed ? 0 : 2)));
    if (unknown) {
        return fail(st.file, unknown->pointer(pointer), unknown->problem);
    }
    // nlohmann::json walks keys in sorted order, not file order. "children" thus comes before
    // "overrides", and an override path can also reach a child added by the same placement.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        const std::string at = pointer + "/" + escapeJsonKey(key);
        std::string problem;
        if (key == "name" || key == "tag" || key == "layer") {
            if (!v.is_string()) {
                return fail(st.file, at, "expected a string");
            }
            (key == "name" ? def.name : key == "tag" ? def.tag : def.layer) = v.get<std::string>();
        } else if (key == "active" || key == "keepOnLoad") {
            if (!v.is_boolean()) {
                return fail(st.file, at, "expected a boolean");
            }
            (key == "active" ? def.active : def.keepOnLoad) = v.get<bool>();
        } else if (key == "position") {
            if (std::string e = fieldcheck::vec3(v); !e.empty()) {
                return fail(st.file, at, e);
            }
            def.position = fieldcheck::toVec3(v);
        } else if (key == "rotation") {
            if (fieldcheck::number(v).empty()) {
                def.rotation = Quat::euler(0, 0, fieldcheck::toFloat(v));
            } else if (v.is_array() && v.size() == 3 && fieldcheck::vec3(v).empty()) {
                // The size is tested separately because a rotation needs all three angles, whereas
                // positions and scales may be written with two numbers.
                def.rotation = Quat::euler(fieldcheck::toVec3(v));
            } else {
                return fail(st.file, at, "expected a z angle in degrees or [x, y, z] degrees");
            }
        } else if (key == "scale") {
            if (fieldcheck::number(v).empty()) {
                float s = fieldcheck::toFloat(v);
                def.scale = {s, s, s};
            } else if (fieldcheck::vec3(v).empty()) {
                Vec3 s = fieldcheck::toVec3(v);
                // Two numbers leave z unscaled: [2, 3] gives {2, 3, 1}.
                def.scale = {s.x, s.y, v.size() > 2 ? s.z : 1.0f};
            } else {
                return fail(st.file, at, "expected a number, [x, y] or [x, y, z]");
            }
        } else if (key == "components") {
            if (Status s = parseComponents(v, at, scope, st, def, placed); !s) {
                return s;
            }
        } else if (key == "children") {
            if (!v.is_array()) {
                return fail(st.file, at, "expected an array of objects");
            }
            for (size_t i = 0; i < v.size(); ++i) {
                // Children share this object's scope, as they stand in the same file, and sit one
                // level deeper.
                auto child = parseObject(v[i], at + "/" + std::to_string(i), scope, st, depth + 1);
                if (!child) {
                    return child.error();
                }
                def.children.push_back(std::move(*child));
            }
        } else if (key == "overrides") {
            if (!v.is_object()) {
                return fail(st.file, at, "expected an object of child paths");
            }
            for (auto o = v.begin(); o != v.end(); ++o) {
                // Override keys can contain slashes, which separate steps in a JSON Pointer, so
                // the key is escaped to stay a single step.
                const std::string oat = at + "/" + escapeJsonKey(o.key());
                ObjectDef* target = &def;
                std::string_view rest = o.key();
                // Walks from the placed root by child names, first match winning. An empty key
                // skips the loop and applies to the root itself. Each key starts over because an
                // earlier override may have renamed children or added some, which can move them in
                // memory.
                while (!rest.empty()) {
                    size_t slash = rest.find('/');
                    std::string_view part = rest.substr(0, slash);
                    rest = slash == std::string_view::npos ? std::string_view{}
                                                           : rest.substr(slash + 1);
                    ObjectDef* next = nullptr;
                    for (auto& c : target->children) {
                        if (c.name == part) {
                            next = &c;
                            break;
                        }
                    }
                    if (!next) {
                        return fail(st.file, oat, "the template has no child \"" + o.key() + "\"");
                    }
                    target = next;
                }
                // The call below passes placed as true, which lets these two keys through the key
                // list, so they are refused here.
                if (!o.value().is_object() || o.value().contains("template") ||
                    o.value().contains("overrides")) {
                    return fail(st.file, oat, "expected object keys to override");
                }
                if (Status s = applyObjectKeys(o.value(), oat, scope, st, depth + 1, *target, true);
                    !s) {
                    return s;
                }
            }
        }
        // "template" was read by parseObject.
    }
    return {};
}

// Reads component entries into def. With merge set, an entry changes the first component of its
// type if there is one; without it each entry adds a component, even when the type repeats.
Status SceneLoader::parseComponents(const json& j, const std::string& pointer, int scope,
                                    ParseState& st, ObjectDef& def, bool merge) {
    if (!j.is_array()) {
        return fail(st.file, pointer, "expected an array of components");
    }
    for (size_t i = 0; i < j.size(); ++i) {
        const json& c = j[i];
        const std::string at = pointer + "/" + std::to_string(i);
        if (!c.is_object()) {
            return fail(st.file, at, "expected a component object with \"type\"");
        }
        if (!c.contains("type") || !c["type"].is_string()) {
            return fail(st.file, at + "/type", "expected a component type name");
        }
        const std::string typeName = c["type"].get<std::string>();
        const TypeInfo* type = registry_.find(typeName);
        if (!type) {
            return fail(st.file, at + "/type", "unknown component \"" + typeName + "\"");
        }
        ComponentDef fresh;
        // target points either at fresh or into def.components. That vector grows only at the end
        // of the round, and only for fresh, so the pointer holds throughout.
        ComponentDef* target = &fresh;
        if (merge) {
            for (auto& existing : def.components) {
                if (existing.type == type) {
                    target = &existing;
                    break;
                }
            }
        }
        if (target == &fresh) {
            // A merged component keeps its first origin; the fields written over it carry their
            // own file and pointer.
            fresh.type = type;
            fresh.file = st.file;
            fresh.pointer = at;
        }
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& key = it.key();
            const std::string fat = at + "/" + escapeJsonKey(key);
            if (key == "type") {
                continue;
            }
            if (key == "enabled") {
                if (!it.value().is_boolean()) {
                    return fail(st.file, fat, "expected a boolean");
                }
                target->enabled = it.value().get<bool>();
                continue;
            }
            const FieldInfo* field = type->field(key);
            // Retired names are consulted only when no current field matches, so a name taken back
            // into use is read as a normal field.
            if (!field && type->retired(key)) {
                // A file from before the field went: what it says no longer means anything.
                if (log_) {
                    std::string problem = "component ";
                    problem += engine::quoted(typeName);
                    problem += " no longer has field ";
                    problem += engine::quoted(key);
                    problem += "; ignored";
                    log_->debug(fail(st.file, fat, problem).message);
                }
                continue;
            }
            if (!field) {
                return fail(st.file, fat,
                            "component \"" + typeName + "\" has no field \"" + key + "\"");
            }
            // The field takes the scope of the file now being read. A path in an override
            // therefore starts from the placing file's scope, even if the component came from the
            // template.
            FieldDef fd{field, it.value(), st.file, fat, scope};
            // Keeps at most one value per field: an override replaces the template's value in its
            // old position, and a new field goes to the end.
            auto same = std::find_if(target->fields.begin(), target->fields.end(),
                                     [field](const FieldDef& f) { return f.field == field; });
            if (same != target->fields.end()) {
                *same = std::move(fd);
            } else {
                target->fields.push_back(std::move(fd));
            }
        }
        if (target == &fresh) {
            def.components.push_back(std::move(fresh));
        }
    }
    return {};
}

// Checks the field values of a finished tree and reports the first problem. Fields of placed
// templates are checked again here, because overrides may have changed names that their paths rely
// on. roots must not change while paths is in use.
Status SceneLoader::checkFields(std::vector<ObjectDef>& roots, bool sceneScope) const {
    DefPaths paths(pointers(roots), sceneScope);
    CheckContext ctx(paths, registry_, resources_);
    std::optional<Error> first;
    forEachObject(roots, [&](ObjectDef& d) {
        for (const auto& c : d.components) {
            for (const auto& f : c.fields) {
                // The return leaves only the visit to this object; the walk goes on, but later
                // fields are no longer checked.
                if (first) {
                    return;
                }
                ctx.scope = f.scope;
                if (std::string e = f.field->check(f.value, ctx); !e.empty()) {
                    // Uses the field's own file and pointer, so an error in a template's value
                    // names the template and one in an override names the placing file.
                    first = fail(f.file, f.pointer, e);
                }
            }
        }
    });
    if (first) {
        return *first;
    }
    return {};
}

namespace {

// Links definitions to what was built from them. The keys are addresses, so the definitions must
// not be copied or moved between creating objects and assigning fields.
struct Built {
    std::unordered_map<const ObjectDef*, ObjectId> objects;
    std::unordered_map<const ComponentDef*, ComponentId> components;
};

// Creates an object before its children, as each child needs its parent. Fields are not set yet,
// because they may refer to objects created later in the walk.
GameObject& buildTree(World& world, const ObjectDef& def, GameObject* parent, Built& built) {
    GameObject& obj = world.createObject(def.name, parent, true);
    obj.setTag(def.tag);
    obj.setLayer(def.layer);
    obj.setLocalPosition(def.position);
    obj.setLocalRotation(def.rotation);
    obj.setLocalScale(def.scale);
    obj.setActive(def.active);
    built.objects[&def] = obj.id();
    for (const auto& c : def.components) {
        Component& comp = world.attach(obj, c.type->create(), c.type, c.enabled);
        built.components[&c] = comp.id();
    }
    for (const auto& ch : def.children) {
        buildTree(world, ch, &obj, built);
    }
    return obj;
}

// Runs once the objects of all the roots exist, so that a reference can point forwards, backwards
// or into another root's tree.
void assignFields(World& world, const std::vector<const ObjectDef*>& roots, BuildContext& ctx,
                  const Built& built) {
    std::function<void(const ObjectDef&)> visit = [&](const ObjectDef& d) {
        for (const auto& c : d.components) {
            auto it = built.components.find(&c);
            // Looks the component up by id and leaves out its fields if it is no longer there.
            Component* comp = it == built.components.end() ? nullptr : world.component(it->second);
            if (!comp) {
                continue;
            }
            for (const auto& f : c.fields) {
                ctx.scope = f.scope;
                f.field->assign(*comp, f.value, ctx);
            }
        }
        for (const auto& ch : d.children) {
            visit(ch);
        }
    };
    for (const ObjectDef* r : roots) {
        visit(*r);
    }
}

}  // namespace

std::vector<ObjectRef> SceneLoader::build(World& world, const SceneDef& scene) const {
    Built built;
    std::vector<ObjectId> rootIds;
    for (const auto& r : scene.roots) {
        GameObject& obj = buildTree(world, r, nullptr, built);
        // The flag is read on the scene's root objects alone; on nested ones it has no effect
        // here.
        if (r.keepOnLoad) {
            world.keepOnLoad(obj);
        }
        // Ids are kept rather than references, so that each root can be looked up again after the
        // later passes.
        rootIds.push_back(obj.id());
    }
    DefPaths paths(pointers(scene.roots), true);
    BuildContext ctx(paths, registry_, resources_, world, built.objects);
    assignFields(world, pointers(scene.roots), ctx, built);
    std::vector<ObjectRef> out;
    for (ObjectId id : rootIds) {
        // Awakening starts after all fields of the whole scene are set. A root that has gone by
        // its turn is passed over, but its ref is still returned, so the result matches
        // scene.roots in length and order.
        if (GameObject* o = world.get(id)) {
            world.awaken(*o);
        }
        out.emplace_back(&world, id);
    }
    return out;
}

ObjectRef SceneLoader::build(World& world, const ObjectDef& def, GameObject* parent) const {
    Built built;
    GameObject& obj = buildTree(world, def, parent, built);
    ObjectId id = obj.id();
    // With no scene scope, paths start from def itself, which relies on the scopeRoot of 0 set
    // when the template was loaded. Nothing outside this tree can be named, parent included.
    DefPaths paths({&def}, false);
    BuildContext ctx(paths, registry_, resources_, world, built.objects);
    assignFields(world, {&def}, ctx, built);
    // The object is fetched anew by id, and the ref goes back to the caller even if the lookup
    // finds nothing.
    if (GameObject* o = world.get(id)) {
        world.awaken(*o);
    }
    return ObjectRef(&world, id);
}

}  // namespace engine
