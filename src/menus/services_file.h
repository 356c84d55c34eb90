#pragma once
// The store names and addresses the menus need, read from assets/Services.json so that a new
// host or a renamed maker is a data change.

#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace engine {
class Resources;
}

inline constexpr const char* kServicesFile = "Services.json";

// The text under a top-level key of Services.json, or an error naming the file and the place.
engine::Result<std::string> readServicesText(const engine::Resources& resources,
                                             std::string_view key);

// Percent-encodes text for a query value (unreserved characters stay as they are).
std::string queryEscape(std::string_view text);
