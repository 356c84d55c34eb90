#pragma once
// The per-type table of fields and operations that scene files and event lists
// use. Each component type declares its table once, explicitly:
//
//   void GlobalVars::describe(engine::TypeBuilder<GlobalVars>& t) {
//       t.field("level", &GlobalVars::level);
//       t.op("load", &GlobalVars::load);
//   }
//   registry.add<GlobalVars>("GlobalVars");
//
// There is no general reflection: a field is a name, a JSON check and an assignment.
//
// A field the type no longer has is declared retired, so scene and template files written
// before it went still load: the loader skips it with one debug line naming the file and the
// place.
//
//   t.retired("mass");

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component_types.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/data/event_list.h"
#include "platform/data/value.h"

namespace engine {

// What a field check and a field assignment can ask of the file being loaded.
class FieldContext {
  public:
    virtual ~FieldContext() = default;
    // The object at path in the field's scope, or an error text. With no world (while
    // validating) the returned pointer is null on success.
    virtual GameObject* object(std::string_view path, std::string& error) = 0;
    // Whether the object at path has a component for which isA holds.
    virtual bool hasComponent(std::string_view path,
                              const std::function<bool(const Component&)>& isA) = 0;
    virtual const class Registry& registry() const = 0;
    // Checks a resource path; empty when it stays inside the resource root.
    virtual std::string checkResourcePath(std::string_view path) const = 0;
    // True during the build pass (object() returns built objects then).
    virtual bool building() const = 0;
};

struct FieldInfo {
    std::string name;
    // Checks the JSON value; returns an error text, empty when it is acceptable.
    std::function<std::string(const nlohmann::json&, FieldContext&)> check;
    // Stores an already checked value into the component.
    std::function<void(Component&, const nlohmann::json&, FieldContext&)> assign;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    // One instance made at registration, used to answer "is this type a T".
    std::unique_ptr<Component> prototype;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<std::string> retiredFields;  // names old files may still carry

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    bool retired(std::string_view n) const;
};

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    void field(std::string name, int T::*m);
    void field(std::string name, float T::*m);
    void field(std::string name, bool T::*m);
    void field(std::string name, std::string T::*m);
    void field(std::string name, std::vector<std::string> T::*m);
    void field(std::string name, std::vector<int> T::*m);
    void field(std::string name, Vec2 T::*m);
    // A list of points, written in data as an array of [x, y] arrays.
    void field(std::string name, std::vector<Vec2> T::*m);
    void field(std::string name, Vec3 T::*m);
    void field(std::string name, Color T::*m);
    void field(std::string name, ObjectRef T::*m);
    void field(std::string name, std::vector<ObjectRef> T::*m);
    void field(std::string name, EventList T::*m);
    template <class C>
    void field(std::string name, Ref<C> T::*m);
    // An enumeration written in data by its member names, listed in value order.
    template <class E>
    void enumField(std::string name, E T::*m, std::vector<std::string> names);
    // A resource path (a template, a text) that must stay inside the resource root.
    void resourceField(std::string name, std::string T::*m);
    // A field the type had once: files that still carry it load, the value ignored.
    void retired(std::string name) { info_.retiredFields.push_back(std::move(name)); }

    void op(std::string name, void (T::*fn)());
    void op(std::string name, void (T::*fn)(int));
    void op(std::string name, void (T::*fn)(float));
    void op(std::string name, void (T::*fn)(bool));
    void op(std::string name, void (T::*fn)(const std::string&));

  private:
    void add(FieldInfo f) { info_.fields.push_back(std::move(f)); }
    TypeInfo& info_;
};

class Registry : public ComponentTypes {
  public:
    // Registers T under name; T must have `static void describe(TypeBuilder<T>&)`.
    template <class T>
    void add(std::string name);
    // Registers T with no fields and no operations.
    template <class T>
    void addPlain(std::string name);

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    const TypeInfo* describe(std::type_index type) const override { return find(type); }
    std::vector<std::string> names() const;

  private:
    template <class T>
    TypeInfo& insert(std::string name);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    // What find(type) answered, so a component added from code (a hinge at every switch)
    // costs one lookup, not a name compare per registered type. Emptied by every insert.
    mutable std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

// ---- shared checks, defined in registry.cpp ----
namespace fieldcheck {
std::string integer(const nlohmann::json& j);
std::string number(const nlohmann::json& j);
std::string boolean(const nlohmann::json& j);
std::string string(const nlohmann::json& j);
std::string stringList(const nlohmann::json& j);
std::string intList(const nlohmann::json& j);
std::string vec2(const nlohmann::json& j);
std::string vec2List(const nlohmann::json& j);
std::string vec3(const nlohmann::json& j);
std::string color(const nlohmann::json& j);
int toInt(const nlohmann::json& j);
float toFloat(const nlohmann::json& j);
bool toBool(const nlohmann::json& j);
std::string toString(const nlohmann::json& j);
std::vector<std::string> toStringList(const nlohmann::json& j);
std::vector<int> toIntList(const nlohmann::json& j);
Vec2 toVec2(const nlohmann::json& j);
std::vector<Vec2> toVec2List(const nlohmann::json& j);
Vec3 toVec3(const nlohmann::json& j);
Color toColor(const nlohmann::json& j);
std::string objectPath(const nlohmann::json& j, FieldContext& ctx);
std::string objectPathList(const nlohmann::json& j, FieldContext& ctx);
ObjectRef toObject(const nlohmann::json& j, FieldContext& ctx);
std::vector<ObjectRef> toObjectList(const nlohmann::json& j, FieldContext& ctx);
std::string componentPath(const nlohmann::json& j, FieldContext& ctx,
                          const std::function<bool(const Component&)>& isA);
Component* toComponent(const nlohmann::json& j, FieldContext& ctx,
                       const std::function<bool(const Component&)>& isA);
std::string eventList(const nlohmann::json& j, FieldContext& ctx);
EventList toEventList(const nlohmann::json& j, FieldContext& ctx);
std::string enumName(const nlohmann::json& j, const std::vector<std::string>& names);
int toEnum(const nlohmann::json& j, const std::vector<std::string>& names);
std::string resourcePath(const nlohmann::json& j, FieldContext& ctx);
}  // namespace fieldcheck

// ---- templates ----

#define QM_SIMPLE_FIELD(Type, checkFn, convFn)                                              \
    template <class T>                                                                      \
    void TypeBuilder<T>::field(std::string name, Type T::*m) {                              \
        add({std::move(name),                                                               \
             [](const nlohmann::json& j, FieldContext&) { return fieldcheck::checkFn(j); }, \
             [m](Component& c, const nlohmann::json& j, FieldContext&) {                    \
                 static_cast<T&>(c).*m = fieldcheck::convFn(j);                             \
             }});                                                                           \
    }

QM_SIMPLE_FIELD(int, integer, toInt)
QM_SIMPLE_FIELD(float, number, toFloat)
QM_SIMPLE_FIELD(bool, boolean, toBool)
QM_SIMPLE_FIELD(std::string, string, toString)
QM_SIMPLE_FIELD(std::vector<std::string>, stringList, toStringList)
QM_SIMPLE_FIELD(std::vector<int>, intList, toIntList)
QM_SIMPLE_FIELD(Vec2, vec2, toVec2)
QM_SIMPLE_FIELD(std::vector<Vec2>, vec2List, toVec2List)
QM_SIMPLE_FIELD(Vec3, vec3, toVec3)
QM_SIMPLE_FIELD(Color, color, toColor)
#undef QM_SIMPLE_FIELD

template <class T>
void TypeBuilder<T>::field(std::string name, ObjectRef T::*m) {
    add({std::move(name),
         [](const nlohmann::json& j, FieldContext& ctx) { return fieldcheck::objectPath(j, ctx); },
         [m](Component& c, const nlohmann::json& j, FieldContext& ctx) {
             static_cast<T&>(c).*m = fieldcheck::toObject(j, ctx);
         }});
}

template <class T>
void TypeBuilder<T>::field(std::string name, std::vector<ObjectRef> T::*m) {
    add({std::move(name),
         [](const nlohmann::json& j, FieldContext& ctx) {
             return fieldcheck::objectPathList(j, ctx);
         },
         [m](Component& c, const nlohmann::json& j, FieldContext& ctx) {
             static_cast<T&>(c).*m = fieldcheck::toObjectList(j, ctx);
         }});
}

template <class T>
void TypeBuilder<T>::field(std::string name, EventList T::*m) {
    add({std::move(name),
         [](const nlohmann::json& j, FieldContext& ctx) { return fieldcheck::eventList(j, ctx); },
         [m](Component& c, const nlohmann::json& j, FieldContext& ctx) {
             static_cast<T&>(c).*m = fieldcheck::toEventList(j, ctx);
         }});
}

template <class T>
template <class C>
void TypeBuilder<T>::field(std::string name, Ref<C> T::*m) {
    auto isA = [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
    add({std::move(name),
         [isA](const nlohmann::json& j, FieldContext& ctx) {
             return fieldcheck::componentPath(j, ctx, isA);
         },
         [m, isA](Component& c, const nlohmann::json& j, FieldContext& ctx) {
             static_cast<T&>(c).*m = Ref<C>(static_cast<C*>(fieldcheck::toComponent(j, ctx, isA)));
         }});
}

template <class T>
template <class E>
void TypeBuilder<T>::enumField(std::string name, E T::*m, std::vector<std::string> names) {
    add({std::move(name),
         [names](const nlohmann::json& j, FieldContext&) { return fieldcheck::enumName(j, names); },
         [m, names](Component& c, const nlohmann::json& j, FieldContext&) {
             static_cast<T&>(c).*m = static_cast<E>(fieldcheck::toEnum(j, names));
         }});
}

template <class T>
void TypeBuilder<T>::resourceField(std::string name, std::string T::*m) {
    add({std::move(name),
         [](const nlohmann::json& j, FieldContext& ctx) {
             return fieldcheck::resourcePath(j, ctx);
         },
         [m](Component& c, const nlohmann::json& j, FieldContext&) {
             static_cast<T&>(c).*m = fieldcheck::toString(j);
         }});
}

template <class T>
void TypeBuilder<T>::op(std::string name, void (T::*fn)()) {
    info_.ops.push_back({std::move(name), ArgKind::None,
                         [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
}
template <class T>
void TypeBuilder<T>::op(std::string name, void (T::*fn)(int)) {
    info_.ops.push_back({std::move(name), ArgKind::Int,
                         [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.i); }});
}
template <class T>
void TypeBuilder<T>::op(std::string name, void (T::*fn)(float)) {
    info_.ops.push_back({std::move(name), ArgKind::Float,
                         [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.f); }});
}
template <class T>
void TypeBuilder<T>::op(std::string name, void (T::*fn)(bool)) {
    info_.ops.push_back({std::move(name), ArgKind::Bool,
                         [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.b); }});
}
template <class T>
void TypeBuilder<T>::op(std::string name, void (T::*fn)(const std::string&)) {
    info_.ops.push_back({std::move(name), ArgKind::String,
                         [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.s); }});
}

template <class T>
TypeInfo& Registry::insert(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->create = [] { return std::make_unique<T>(); };
    info->prototype = std::make_unique<T>();
    types_.push_back(std::move(info));
    byType_.clear();
    return *types_.back();
}

template <class T>
void Registry::add(std::string name) {
    TypeInfo& info = insert<T>(std::move(name));
    TypeBuilder<T> b(info);
    T::describe(b);
}

template <class T>
void Registry::addPlain(std::string name) {
    insert<T>(std::move(name));
}

}  // namespace engine
