#pragma once
// Reading JSON data files the same way everywhere: syntax errors with
// file:line:column, other errors with the file and a JSON pointer.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "platform/core/result.h"

namespace engine {

// Parses text; a syntax error names label, the line and the column.
Result<nlohmann::json> parseJson(std::string_view text, const std::string& label);
// A key as it appears in a JSON pointer ("~" → "~0", "/" → "~1").
std::string escapeJsonKey(std::string_view key);
// "label: pointer: problem" ("(top level)" for the empty pointer).
Error dataError(const std::string& label, const std::string& pointer, const std::string& problem);
// A finite number that fits a float; false otherwise.
bool readFloat(const nlohmann::json& j, float& out);
// An [x, y] of such numbers; false otherwise.
bool readVec2(const nlohmann::json& j, Vec2& out);
// A key of a JSON object that its reader does not take.
struct UnknownKey {
    std::string key;      // as written in the file
    std::string problem;  // unknown key "k" [for owner] (expected a, b or c)
    // The key's JSON pointer below the object's.
    std::string pointer(const std::string& objectPointer) const {
        return objectPointer + "/" + escapeJsonKey(key);
    }
};
// The first key of object outside known (and other than implied, a key every such
// object has, left out of the message); owner, when given, names what the keys are for.
// Nothing for a non-object.
std::optional<UnknownKey> unknownKey(const nlohmann::json& object,
                                     std::span<const std::string_view> known,
                                     std::string_view owner = {}, std::string_view implied = {});
inline std::optional<UnknownKey> unknownKey(const nlohmann::json& object,
                                            std::initializer_list<std::string_view> known,
                                            std::string_view owner = {},
                                            std::string_view implied = {}) {
    return unknownKey(object, std::span(known.begin(), known.size()), owner, implied);
}
// "line:column" of a byte offset in text.
std::string textPosition(std::string_view text, size_t byte);

}  // namespace engine
