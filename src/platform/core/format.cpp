/*
 * Builds the text from the smallest piece up: the single-float toText formats each number, and
 * bracketed joins those for both vector overloads, so a component reads the same alone or in a
 * vector.
 */
#include "platform/core/format.h"

#include <cstdio>
#include <initializer_list>

namespace engine {

std::string toText(float v) {
    char buf[32];
    // Six significant digits, trailing zeros dropped: 0.5 gives "0.5", 1234567 gives
    // "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

namespace {
// Appended, as GCC 12 warns falsely on "literal" + string in release builds.
std::string bracketed(char open, std::initializer_list<float> values, char close) {
    std::string out(1, open);
    for (float v : values) {
        // Longer than the opening bracket means a value is already in.
        if (out.size() > 1) {
            out += ", ";
        }
        out += toText(v);
    }
    out += close;
    return out;
}
}  // namespace

std::string toText(Vec2 v) {
    return bracketed('[', {v.x, v.y}, ']');
}

std::string toText(Vec3 v) {
    return bracketed('(', {v.x, v.y, v.z}, ')');
}

std::string componentPlace(std::string_view type, std::string_view objectName) {
    std::string out(type);
    out += " on \"";
    out += objectName;
    out += '"';
    return out;
}

}  // namespace engine
