/*
 * Builds the text of values, quoted input and component names for messages. Vectors go through one
 * bracket helper that formats each number with the float overload, and quoting first cuts the text
 * at a letter boundary, then escapes what is left.
 */
#include "platform/core/format.h"

#include <cstdio>
#include <initializer_list>

namespace engine {

std::string_view utf8Prefix(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    // Reading text[end] is in range because the text is longer than maxBytes. For "aé" (61 c3 a9)
    // and a limit of 2, end steps back from a9 to c3 and "a" remains.
    size_t end = maxBytes;
    // Back over continuation bytes (10xxxxxx) to the start of the letter that would be cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::string quoted(std::string_view text) {
    constexpr size_t kShown = 200;
    const std::string_view shown = utf8Prefix(text, kShown);
    std::string out = "\"";
    // Unsigned, so UTF-8 bytes from 0x80 up don't turn negative and pass for control characters.
    for (unsigned char c : shown) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += static_cast<char>(c);
        }
    }
    if (shown.size() < text.size()) {
        out += "…";
    }
    out += '"';
    return out;
}

std::string toText(float v) {
    char buf[32];
    // %g keeps six significant digits, so 1234567 reads 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

namespace {
// Appended, as GCC 12 warns falsely on "literal" + string in release builds.
std::string bracketed(char open, std::initializer_list<float> values, char close) {
    std::string out(1, open);
    for (float v : values) {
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
