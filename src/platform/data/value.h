#pragma once
// The argument an event-list entry hands to an operation.

#include <string>

namespace engine {

enum class ArgKind { None, Int, Float, Bool, String };

struct Value {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;

    static Value none() { return {}; }
    static Value ofInt(int v) { return {ArgKind::Int, v, float(v), false, {}}; }
    static Value ofFloat(float v) { return {ArgKind::Float, int(v), v, false, {}}; }
    static Value ofBool(bool v) { return {ArgKind::Bool, 0, 0, v, {}}; }
    static Value ofString(std::string v) { return {ArgKind::String, 0, 0, false, std::move(v)}; }
};

// "nothing", "an int", … for messages.
const char* argKindName(ArgKind k);

}  // namespace engine
