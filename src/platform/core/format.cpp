#include "platform/core/format.h"

#include <cstdio>

namespace engine {

std::string toText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

std::string toText(Vec2 v) {
    return "[" + toText(v.x) + ", " + toText(v.y) + "]";
}

std::string toText(Vec3 v) {
    return "(" + toText(v.x) + ", " + toText(v.y) + ", " + toText(v.z) + ")";
}

std::string componentPlace(std::string_view type, std::string_view objectName) {
    std::string out(type);
    out += " on \"";
    out += objectName;
    out += '"';
    return out;
}

}  // namespace engine
