#pragma once
// Share codes: a level's description, and optionally its author's bridge, as a short text a
// player can paste or put in a link (#level=CODE).
//
// The text is base64url (no padding) of: one byte of version (kCodeVersion), the CRC-32 of
// what follows (4 bytes, big-endian), then a zlib stream of the JSON
// {"level": DESCRIPTION, "bridge": {"vehicle": N, "strokes": [...]}} ("bridge" optional).
//
// A code is untrusted: decodeLevel checks its length, its version and checksum, stops
// inflating past kMaxPayloadBytes, and checks the description as the loader does and every
// stroke of the bridge. Nothing in a code is run or opened; it only ever becomes a level.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"
#include "platform/engine/engine.h"

namespace leveldata {

inline constexpr int kCodeVersion = 1;
// The longest code read; a shipped level's is 300 to 420 characters.
inline constexpr size_t kMaxCodeChars = 32768;
// The most a code may inflate to: a description and a bridge of kMaxStrokes.
inline constexpr size_t kMaxPayloadBytes = size_t(256) << 10;
inline constexpr size_t kMaxStrokes = 512;
inline constexpr size_t kMaxKindBytes = 32;

struct SharedLevel {
    nlohmann::json level;                  // a checked description
    std::optional<nlohmann::json> bridge;  // {"vehicle": N, "strokes": [...]}, checked
};

// The code of a checked description (and a checked bridge).
std::string encodeLevel(const nlohmann::json& desc,
                        const std::optional<nlohmann::json>& bridge = std::nullopt);
// The level of a code; an error "level code: …" saying what is wrong and where.
engine::Result<SharedLevel> decodeLevel(std::string_view code);
// Checks a bridge ({"vehicle", "strokes"} as a solution file holds it); label names it.
engine::Status checkBridge(const nlohmann::json& bridge, const std::string& label);

// The scene a code's level plays in. It plays as level 0 and the last level (no next level,
// no skip), so it counts for no progress of the campaign.
inline constexpr const char* kSharedScene = "Shared level";
// Keeps the level a code opened, for the scene kSharedScene (a restart builds it again).
void setSharedLevel(nlohmann::json desc);
const std::optional<nlohmann::json>& sharedLevel();
// The description as it plays when shared: level 0, the last level.
nlohmann::json asSharedLevel(nlohmann::json desc);

// Opens the level of a code in place of the scene now shown (at the end of the frame); a bad
// code is refused with the error, logged, and the game stays where it is.
engine::Status openLevelCode(engine::Engine& engine, std::string_view code);

namespace detail {
std::string base64url(std::string_view bytes);
// Empty optional for a character outside the alphabet or a length no encoding has.
std::optional<std::string> fromBase64url(std::string_view text);
}  // namespace detail

}  // namespace leveldata
