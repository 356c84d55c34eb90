#pragma once
// Reading JSON data files the same way everywhere: syntax errors with
// file:line:column, other errors with the file and a JSON pointer.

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
// "line:column" of a byte offset in text.
std::string textPosition(std::string_view text, size_t byte);

}  // namespace engine
