/*
 * Looks up registered component types with their fields and operations, checks JSON values against
 * what a field or operation accepts, and runs the operations stored in an event list. The value
 * code comes in pairs: a check returns an error text, empty when the value is fine, and a matching
 * to... function converts the value afterwards. The conversions report no errors of their own, so
 * the check must have passed first. List checks call the single-value check per element and prefix
 * its text with the element's index from 0. An event entry is resolved by name to a type, an
 * operation and a target here, so that invoking it later needs no name lookup.
 */
#include "platform/data/registry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/format.h"
#include "platform/data/json_util.h"

namespace engine {

using nlohmann::json;

// The texts complete the sentence "operation ... takes ..." that checkEntry builds, hence the
// articles. The final return only serves a value outside the enumeration.
const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "an integer";
        case ArgKind::Float:
            return "a number";
        case ArgKind::Bool:
            return "a boolean";
        case ArgKind::String:
            return "a string";
    }
    return "?";
}

// Exact, case-sensitive match. The pointer refers into the fields vector, so it holds only while
// no further field is added to the type.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields) {
        if (f.name == n) {
            return &f;
        }
    }
    return nullptr;
}

bool TypeInfo::retired(std::string_view n) const {
    return std::find(retiredFields.begin(), retiredFields.end(), n) != retiredFields.end();
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const auto& o : ops) {
        if (o.name == n) {
            return &o;
        }
    }
    return nullptr;
}

// Scans in registration order, so the first type wins if a name was registered twice. The TypeInfo
// sits behind a unique_ptr, so the returned pointer stays valid when later registrations make
// types_ grow.
const TypeInfo* Registry::find(std::string_view name) const {
    for (const auto& t : types_) {
        if (t->name == name) {
            return t.get();
        }
    }
    return nullptr;
}

const TypeInfo* Registry::find(std::type_index type) const {
    // A hit may hold null: an unregistered type is remembered too, so asking again costs no scan.
    // That is why insert must clear the map, or a type registered after such a question would stay
    // unknown.
    if (auto it = byType_.find(type); it != byType_.end()) {
        return it->second;
    }
    const TypeInfo* found = nullptr;
    for (const auto& t : types_) {
        if (t->type == type) {
            found = t.get();
            break;
        }
    }
    byType_.emplace(type, found);
    return found;
}

std::vector<std::string> Registry::names() const {
    std::vector<std::string> out;
    for (const auto& t : types_) {
        out.push_back(t->name);
    }
    return out;
}

// Runs the entries in order. An entry whose target no longer resolves, or that has no operation,
// is skipped without stopping the rest.
void EventList::invoke() const {
    // Copy: an entry may replace the list that holds it (a scene reload, a reassignment).
    std::vector<Entry> entries = entries_;
    for (const Entry& e : entries) {
        GameObject* target = e.target.get();
        if (!target || !e.op) {
            continue;
        }
        for (Component* c : target->components()) {
            // Only the first component of the entry's type is called. Leaving the loop straight
            // after the call also means the component list is not walked on after an operation
            // that may have changed it.
            if (c->typeInfo() == e.type) {
                e.op->call(*c, e.arg);
                break;
            }
        }
    }
}

namespace fieldcheck {

namespace {
// Names the JSON kind for the "got ..." half of an error. Both integer kinds read the same, since
// the library's split into signed and unsigned means nothing to whoever wrote the file.
std::string describe(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "an array";
        case json::value_t::string:
            return "a string";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        default:
            return "an unusable value";
    }
}

std::string expected(const char* what, const json& j) {
    return std::string("expected ") + what + ", got " + describe(j);
}

// The value must fit a float as well as a double: 1e39 is finite as a double but lies beyond the
// largest float, about 3.4e38, so toFloat could not represent it.
bool finiteNumber(const json& j) {
    return j.is_number() && std::isfinite(j.get<double>()) &&
           std::fabs(j.get<double>()) <= std::numeric_limits<float>::max();
}

// Both bounds are inclusive. A wrong kind or length is reported with the expected shape, so [1, 2,
// 3] given to vec2 yields "expected [x, y], got an array".
std::string numberArray(const json& j, size_t minN, size_t maxN, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) {
        return expected(what, j);
    }
    for (const auto& e : j) {
        if (!finiteNumber(e)) {
            return std::string("expected ") + what + ", with finite numbers";
        }
    }
    return {};
}

// A text a component may show or pass on: past kMaxTextBytes it is refused, as drawn it would
// overflow the font library's stack.
std::string textLength(const std::string& text) {
    if (text.size() <= kMaxTextBytes) {
        return {};
    }
    return "a text of " + std::to_string(text.size()) + " bytes, more than the " +
           std::to_string(kMaxTextBytes) + " a text may hold";
}
}  // namespace

std::string integer(const json& j) {
    // True for signed and unsigned integers alike, but not for a number written as 2.0, which is
    // parsed as floating point.
    if (!j.is_number_integer()) {
        return expected("an integer", j);
    }
    // Each kind is compared in its own 64-bit type. Read as signed, 18446744073709551615 would
    // turn into -1 and pass; compared unsigned, it is refused, as is 3000000000, which exceeds
    // 2147483647.
    if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())
                               : (j.get<int64_t>() < std::numeric_limits<int>::min() ||
                                  j.get<int64_t>() > std::numeric_limits<int>::max())) {
        return "integer out of range";
    }
    return {};
}
std::string number(const json& j) {
    return finiteNumber(j) ? std::string() : expected("a finite number", j);
}
std::string boolean(const json& j) {
    return j.is_boolean() ? std::string() : expected("a boolean", j);
}
std::string string(const json& j) {
    if (!j.is_string()) {
        return expected("a string", j);
    }
    return textLength(j.get_ref<const std::string&>());
}
std::string stringList(const json& j) {
    if (!j.is_array()) {
        return expected("an array of strings", j);
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) {
            return expected("an array of strings", j);
        }
        if (std::string e = textLength(j[i].get_ref<const std::string&>()); !e.empty()) {
            return "entry " + std::to_string(i) + ": " + e;
        }
    }
    return {};
}
std::string intList(const json& j) {
    if (!j.is_array()) {
        return expected("an array of integers", j);
    }
    for (size_t i = 0; i < j.size(); ++i) {
        // For [1, 2.5] this gives "entry 1: expected an integer, got a number"; the first bad
        // entry ends the check.
        if (std::string e = integer(j[i]); !e.empty()) {
            return "entry " + std::to_string(i) + ": " + e;
        }
    }
    return {};
}
std::string vec2(const json& j) {
    return numberArray(j, 2, 2, "[x, y]");
}
std::string vec2List(const json& j) {
    if (!j.is_array()) {
        return expected("an array of [x, y] points", j);
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (std::string e = vec2(j[i]); !e.empty()) {
            return "entry " + std::to_string(i) + ": " + e;
        }
    }
    return {};
}
std::string vec3(const json& j) {
    return numberArray(j, 2, 3, "[x, y] or [x, y, z]");
}
std::string color(const json& j) {
    return numberArray(j, 3, 4, "[r, g, b] or [r, g, b, a]");
}

// The narrowing loses nothing for a value integer() accepted, since that check keeps it within the
// range of int.
int toInt(const json& j) {
    return int(j.get<int64_t>());
}
float toFloat(const json& j) {
    return float(j.get<double>());
}
bool toBool(const json& j) {
    return j.get<bool>();
}
std::string toString(const json& j) {
    return j.get<std::string>();
}
std::vector<std::string> toStringList(const json& j) {
    return j.get<std::vector<std::string>>();
}
std::vector<int> toIntList(const json& j) {
    std::vector<int> out;
    out.reserve(j.size());
    for (const auto& e : j) {
        out.push_back(toInt(e));
    }
    return out;
}
// Reads by index without looking at the size, so the array must already have passed vec2.
Vec2 toVec2(const json& j) {
    return {float(j[0].get<double>()), float(j[1].get<double>())};
}
std::vector<Vec2> toVec2List(const json& j) {
    std::vector<Vec2> out;
    out.reserve(j.size());
    for (const auto& e : j) {
        out.push_back(toVec2(e));
    }
    return out;
}
Vec3 toVec3(const json& j) {
    return {float(j[0].get<double>()), float(j[1].get<double>()),
            j.size() > 2 ? float(j[2].get<double>()) : 0.0f};
}
Color toColor(const json& j) {
    // A missing alpha means fully opaque: [1, 0, 0] becomes (1, 0, 0, 1).
    return {float(j[0].get<double>()), float(j[1].get<double>()), float(j[2].get<double>()),
            j.size() > 3 ? float(j[3].get<double>()) : 1.0f};
}

// Null is accepted and means "no object".
std::string objectPath(const json& j, FieldContext& ctx) {
    if (j.is_null()) {
        return {};
    }
    if (!j.is_string()) {
        return expected("an object path or null", j);
    }
    std::string err;
    // The returned pointer is ignored on purpose: without a world it is null even on success, so
    // only the error text tells whether the path is good.
    ctx.object(j.get<std::string>(), err);
    return err;
}

std::string objectPathList(const json& j, FieldContext& ctx) {
    if (!j.is_array()) {
        return expected("an array of object paths", j);
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (std::string e = objectPath(j[i], ctx); !e.empty()) {
            return "entry " + std::to_string(i) + ": " + e;
        }
    }
    return {};
}

// Null and a path that does not resolve both give an empty reference; the error text is dropped,
// as objectPath is where it gets reported.
ObjectRef toObject(const json& j, FieldContext& ctx) {
    if (j.is_null()) {
        return {};
    }
    std::string err;
    GameObject* o = ctx.object(j.get<std::string>(), err);
    return o ? o->ref() : ObjectRef{};
}

std::vector<ObjectRef> toObjectList(const json& j, FieldContext& ctx) {
    std::vector<ObjectRef> out;
    for (const auto& e : j) {
        // A null entry still adds an empty reference, so positions in the result match those in
        // the JSON array.
        out.push_back(toObject(e, ctx));
    }
    return out;
}

std::string componentPath(const json& j, FieldContext& ctx,
                          const std::function<bool(const Component&)>& isA) {
    // Null has to return here, with e empty and so accepted, because reading it as a string below
    // would throw.
    if (std::string e = objectPath(j, ctx); !e.empty() || j.is_null()) {
        return e;
    }
    if (!ctx.hasComponent(j.get<std::string>(), isA)) {
        return "object \"" + j.get<std::string>() + "\" has no component of the field's type";
    }
    return {};
}

// Picks the first component on the object for which isA holds. The Ref field casts the result to
// its own class without a further test, so isA must hold only for components of that class.
Component* toComponent(const json& j, FieldContext& ctx,
                       const std::function<bool(const Component&)>& isA) {
    if (j.is_null()) {
        return nullptr;
    }
    std::string err;
    GameObject* o = ctx.object(j.get<std::string>(), err);
    if (!o) {
        return nullptr;
    }
    for (Component* c : o->components()) {
        if (isA(*c)) {
            return c;
        }
    }
    return nullptr;
}

namespace {
// Checks one event entry from the outside in: shape, target, type, operation, then argument, as
// each step relies on the one before. The argument can only be judged once the operation is known.
// type and op are set on the way.
std::string checkEntry(const json& e, FieldContext& ctx, const TypeInfo*& type, const OpInfo*& op) {
    if (!e.is_object()) {
        return expected("an entry object", e);
    }
    // A misspelt key is refused rather than ignored, so writing "args" does not pass as an entry
    // without an argument.
    if (auto unknown = unknownKey(e, {"target", "component", "op", "arg"})) {
        return unknown->problem;
    }
    // contains must come first: indexing a const JSON object with an absent key is undefined in
    // this library.
    if (!e.contains("target") || !e["target"].is_string()) {
        return "\"target\" must be an object path";
    }
    if (!e.contains("component") || !e["component"].is_string()) {
        return "\"component\" must be a component type name";
    }
    if (!e.contains("op") || !e["op"].is_string()) {
        return "\"op\" must be an operation name";
    }
    std::string err;
    ctx.object(e["target"].get<std::string>(), err);
    if (!err.empty()) {
        return "target: " + err;
    }
    const std::string typeName = e["component"].get<std::string>();
    type = ctx.registry().find(typeName);
    if (!type) {
        return "unknown component type \"" + typeName + "\"";
    }
    const std::string opName = e["op"].get<std::string>();
    op = type->op(opName);
    if (!op) {
        return "component \"" + typeName + "\" has no operation \"" + opName + "\"";
    }
    const TypeInfo* t = type;
    // The target must carry the named type itself. The typeid half matches the exact dynamic
    // class, so a component that merely derives from it does not count there.
    if (!ctx.hasComponent(e["target"].get<std::string>(), [t](const Component& c) {
            return c.typeInfo() == t || typeid(c) == t->type;
        })) {
        return "target \"" + e["target"].get<std::string>() + "\" has no " + typeName;
    }
    const json* arg = e.contains("arg") ? &e["arg"] : nullptr;
    bool fits = false;
    switch (op->arg) {
        case ArgKind::None:
            // Presence of the key is what counts, so "arg": null is refused for an operation
            // without an argument, with "takes no argument, got null".
            fits = arg == nullptr;
            break;
        case ArgKind::Int:
            fits = arg && integer(*arg).empty();
            break;
        case ArgKind::Float:
            fits = arg && number(*arg).empty();
            break;
        case ArgKind::Bool:
            fits = arg && arg->is_boolean();
            break;
        case ArgKind::String:
            fits = arg && arg->is_string();
            if (fits) {
                // Returns at once with the length error; falling through to the general message
                // would wrongly blame the kind of the argument.
                if (std::string too = textLength(arg->get_ref<const std::string&>());
                    !too.empty()) {
                    return "operation \"" + opName + "\": " + too;
                }
            }
            break;
    }
    if (!fits) {
        return "operation \"" + opName + "\" takes " + argKindName(op->arg) +
               (arg ? ", got " + describe(*arg) : std::string(", got no \"arg\""));
    }
    return {};
}
}  // namespace

std::string eventList(const json& j, FieldContext& ctx) {
    if (!j.is_array()) {
        return expected("an array of event entries", j);
    }
    for (size_t i = 0; i < j.size(); ++i) {
        const TypeInfo* type = nullptr;
        const OpInfo* op = nullptr;
        if (std::string e = checkEntry(j[i], ctx, type, op); !e.empty()) {
            return "entry " + std::to_string(i) + ": " + e;
        }
    }
    return {};
}

// Looks the names up again, since eventList keeps nothing from its check. The order of the array
// becomes the order in which invoke runs the entries.
EventList toEventList(const json& j, FieldContext& ctx) {
    EventList list;
    for (const auto& e : j) {
        EventList::Entry entry;
        entry.type = ctx.registry().find(e["component"].get<std::string>());
        entry.op = entry.type ? entry.type->op(e["op"].get<std::string>()) : nullptr;
        entry.target = toObject(e["target"], ctx);
        // The stored Value is filled according to the operation's declared kind, not the JSON
        // kind, because the operation's wrapper reads just that member. An integer 2 for a Float
        // operation is thus stored as 2.0.
        if (entry.op && e.contains("arg")) {
            const json& a = e["arg"];
            switch (entry.op->arg) {
                case ArgKind::Int:
                    entry.arg = Value::ofInt(toInt(a));
                    break;
                case ArgKind::Float:
                    entry.arg = Value::ofFloat(toFloat(a));
                    break;
                case ArgKind::Bool:
                    entry.arg = Value::ofBool(a.get<bool>());
                    break;
                case ArgKind::String:
                    entry.arg = Value::ofString(a.get<std::string>());
                    break;
                case ArgKind::None:
                    break;
            }
        }
        list.add(std::move(entry));
    }
    return list;
}

// With the names Left and Right, the value "Up" gives: expected one of Left, Right, got "Up". A
// string is quoted as written, while another kind is only described.
std::string enumName(const json& j, const std::vector<std::string>& names) {
    if (j.is_string()) {
        for (const auto& n : names) {
            if (n == j.get<std::string>()) {
                return {};
            }
        }
    }
    std::string all;
    for (const auto& n : names) {
        all += (all.empty() ? "" : ", ") + n;
    }
    std::string got = describe(j);
    if (j.is_string()) {
        got = '"';
        got += j.get<std::string>();
        got += '"';
    }
    return "expected one of " + all + ", got " + got;
}

// The position in names becomes the enumeration's value, so names must follow the value order from
// 0 without gaps: with Left and Right, "Right" gives 1. An unlisted name would give 0, but
// enumName refuses it beforehand.
int toEnum(const json& j, const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == j.get<std::string>()) {
            return int(i);
        }
    }
    return 0;
}

// Only the kind is judged here; the rule about staying inside the resource root is left to the
// context.
std::string resourcePath(const json& j, FieldContext& ctx) {
    if (!j.is_string()) {
        return expected("a resource path", j);
    }
    return ctx.checkResourcePath(j.get<std::string>());
}

}  // namespace fieldcheck
}  // namespace engine
