/*
 * Turns JSON text into a value or a located error, and gives readers of the parsed tree helpers
 * for wording problems and taking numbers. Syntax errors get a line and column worked out from the
 * parser's byte offset; the parsed tree is located by JSON pointer instead. Malformed input is
 * reported through return values, and no state is kept between calls.
 */
#include "platform/data/json_util.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

using nlohmann::json;

// Columns count bytes, so a multi-byte UTF-8 character advances them by more than one. For "a\nbc"
// and byte 3 the result is "2:2"; an offset past the end gives the position at the end.
std::string textPosition(std::string_view text, size_t byte) {
    size_t line = 1;
    size_t col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return std::to_string(line) + ":" + std::to_string(col);
}

Result<json> parseJson(std::string_view text, const std::string& label) {
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // nlohmann prefixes its own position; keep only the explanation.
        if (size_t p = what.find(": "); p != std::string::npos) {
            what = what.substr(p + 2);
        }
        // The parser counts bytes from one and textPosition from zero. The guard keeps a zero from
        // wrapping to the largest size_t.
        const size_t byte = e.byte > 0 ? e.byte - 1 : 0;
        return Error{label + ":" + textPosition(text, byte) + ": malformed JSON: " + what};
    } catch (const json::exception& e) {
        std::string what = e.what();
        if (size_t p = what.find("] "); p != std::string::npos) {
            what = what.substr(p + 2);
        }
        return Error{label + ": malformed JSON: " + what};
    }
}

std::string escapeJsonKey(std::string_view key) {
    std::string out;
    for (char c : key) {
        // One pass over the input keeps the tilde written for a slash from being escaped again:
        // "a/b~" becomes "a~1b~0".
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

Error dataError(const std::string& label, const std::string& pointer, const std::string& problem) {
    return Error{label + ": " + (pointer.empty() ? std::string("(top level)") : pointer) + ": " +
                 problem};
}

std::optional<UnknownKey> unknownKey(const json& object, std::span<const std::string_view> known,
                                     std::string_view owner, std::string_view implied) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    // This json type keeps object keys sorted, so the key reported is the first in sort order, not
    // in the file.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (key == implied || std::find(known.begin(), known.end(), key) != known.end()) {
            continue;
        }
        std::string problem = "unknown key \"" + key + "\"";
        if (!owner.empty()) {
            problem += " for " + std::string(owner);
        }
        if (known.empty()) {
            problem += " (it takes none)";
        } else {
            problem += " (expected ";
            for (size_t i = 0; i < known.size(); ++i) {
                problem += i == 0 ? "" : i + 1 == known.size() ? " or " : ", ";
                problem += known[i];
            }
            problem += ")";
        }
        return UnknownKey{key, std::move(problem)};
    }
    return std::nullopt;
}

bool readFloat(const json& j, float& out) {
    if (!j.is_number()) {
        return false;
    }
    // Out-of-range doubles must not reach the float conversion.
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// The size is tested before indexing. When the second number is refused, out.x has already been
// overwritten.
bool readVec2(const json& j, Vec2& out) {
    return j.is_array() && j.size() == 2 && readFloat(j[0], out.x) && readFloat(j[1], out.y);
}

}  // namespace engine
