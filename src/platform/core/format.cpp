#include "platform/core/format.h"

#include <cstdio>

namespace engine {

std::string toText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

// Appended, as GCC 12 warns falsely on "literal" + string in release builds.
std::string toText(Vec2 v) {
    std::string out(1, '[');
    out += toText(v.x);
    out += ", ";
    out += toText(v.y);
    out += ']';
    return out;
}

std::string toText(Vec3 v) {
    std::string out(1, '(');
    out += toText(v.x);
    out += ", ";
    out += toText(v.y);
    out += ", ";
    out += toText(v.z);
    out += ')';
    return out;
}

std::string componentPlace(std::string_view type, std::string_view objectName) {
    std::string out(type);
    out += " on \"";
    out += objectName;
    out += '"';
    return out;
}

}  // namespace engine
