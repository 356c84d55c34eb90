/*
 * Turns a level description, with an optional bridge, into a short text code and back, and keeps
 * the level last opened from a code. Encoding dumps the JSON, compresses it, puts a version byte
 * and a checksum in front and writes the whole as base64url. Decoding undoes these steps in
 * reverse, with cheap checks ahead of costlier work, so a bad code ends early with an error.
 * openLevelCode ties both halves of the state together: it decodes, stores the level through
 * setSharedLevel, then asks the engine for the scene.
 */
#include "level/level_code.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>

#include <zlib.h>

#include "level/level_builder.h"
#include "platform/core/format.h"

namespace leveldata {

using nlohmann::json;

namespace {

constexpr const char* kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr size_t kHeader = 5;  // version, CRC-32

engine::Error bad(const std::string& what) {
    return engine::Error{"level code: " + what};
}

uint32_t crc(std::string_view bytes) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Inflates a zlib stream, refusing output past limit as soon as it reaches it.
engine::Result<std::string> inflateCapped(std::string_view in, size_t limit) {
    // Zeroed fields leave the allocator pointers null, which makes zlib use its own.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return bad("cannot be unpacked here");
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    std::string out;
    std::array<char, 16384> chunk{};
    int rc = Z_OK;
    // One pass yields at most 16384 bytes. When the input stops early, inflate first hands over
    // what it has with Z_OK, then returns Z_BUF_ERROR because it can make no progress, and the
    // loop ends.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk.data());
        z.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&z, Z_NO_FLUSH);
        const size_t got = chunk.size() - z.avail_out;
        // Tested before the append, so out never grows past limit; a result of exactly limit bytes
        // still passes.
        if (out.size() + got > limit) {
            inflateEnd(&z);
            return bad("unpacks to more than " + std::to_string(limit >> 10) +
                       " KB, more than any level holds");
        }
        out.append(chunk.data(), got);
        if (rc == Z_BUF_ERROR && z.avail_in == 0) {
            break;  // the stream ends before its end: cut short
        }
    }
    // Z_STREAM_END alone is not enough: input still unread means that something follows the
    // stream.
    const bool complete = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!complete) {
        return bad(rc == Z_STREAM_END ? "has bytes after its end" : "is damaged or cut short");
    }
    return out;
}

// The type tests come first because get<double>() throws on a value that is not a number.
bool point(const json& j) {
    return j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number() &&
           std::isfinite(j[0].get<double>()) && std::isfinite(j[1].get<double>()) &&
           std::abs(j[0].get<double>()) <= kMaxCoordinate &&
           std::abs(j[1].get<double>()) <= kMaxCoordinate;
}

// The static is made on the first call and is the single store that setSharedLevel fills and
// sharedLevel reads.
std::optional<json>& shared() {
    static std::optional<json> level;
    return level;
}

}  // namespace

namespace detail {

// Three bytes make four characters; a tail of one or two bytes makes two or three, unpadded. The
// single byte 0xFF gives index 63, then its last two bits shifted up to 48, so "_w".
std::string base64url(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        // Older bits fall off the top of acc without effect: at most 12 are pending at a time.
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(kAlphabet[(acc >> bits) & 63]);
        }
    }
    if (bits > 0) {
        out.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
    }
    return out;
}

std::optional<std::string> fromBase64url(std::string_view text) {
    // One character beyond a group of four carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z') {
            v = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            v = c - '0' + 52;
        } else if (c == '-') {
            v = 62;
        } else if (c == '_') {
            v = 63;
        } else {
            return std::nullopt;
        }
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        // After the last character 2 or 4 bits may remain; they are the encoder's fill, not data,
        // and are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xff));
        }
    }
    return out;
}

}  // namespace detail

// Stops at the first fault and names its place as a JSON pointer after label. The vehicle may be
// absent but strokes may not, though an empty list passes. Keep contains ahead of each lookup: []
// on a const object with a missing key is undefined behaviour.
engine::Status checkBridge(const json& bridge, const std::string& label) {
    auto fail = [&](const std::string& place, const std::string& what) {
        return engine::Status(engine::Error{label + ": " + place + ": " + what});
    };
    if (!bridge.is_object()) {
        return fail("/bridge", "not an object");
    }
    for (const auto& [k, v] : bridge.items()) {
        if (k != "vehicle" && k != "strokes") {
            return fail("/bridge/" + k, "unknown key");
        }
    }
    if (bridge.contains("vehicle") &&
        (!bridge["vehicle"].is_number_integer() || bridge["vehicle"].get<int64_t>() < 0 ||
         bridge["vehicle"].get<int64_t>() > 999)) {
        return fail("/bridge/vehicle", "not a vehicle number from 0 to 999");
    }
    if (!bridge.contains("strokes") || !bridge["strokes"].is_array() ||
        bridge["strokes"].size() > kMaxStrokes) {
        return fail("/bridge/strokes",
                    "a list of at most " + std::to_string(kMaxStrokes) + " strokes");
    }
    for (size_t i = 0; i < bridge["strokes"].size(); ++i) {
        const json& s = bridge["strokes"][i];
        const std::string p = "/bridge/strokes/" + std::to_string(i);
        // Exactly three keys, with kind, from and to each required, leaves no room for an unknown
        // one.
        if (!s.is_object() || s.size() != 3 || !s.contains("kind") || !s["kind"].is_string() ||
            s["kind"].get_ref<const std::string&>().empty() ||
            s["kind"].get_ref<const std::string&>().size() > kMaxKindBytes) {
            return fail(p, "a stroke is {\"kind\", \"from\", \"to\"} with a kind's name");
        }
        if (!s.contains("from") || !point(s["from"]) || !s.contains("to") || !point(s["to"])) {
            return fail(p, "a stroke's ends are points within " +
                               std::to_string(int(kMaxCoordinate)) + " units");
        }
    }
    return {};
}

std::string encodeLevel(const json& desc, const std::optional<json>& bridge) {
    // The inner pair led by a string makes this an object with one key, not an array.
    json payload = {{"level", desc}};
    if (bridge) {
        payload["bridge"] = *bridge;
    }
    const std::string text = payload.dump();
    // compressBound gives the worst case, so the buffer starts large enough; compress2 then sets
    // size to the bytes written, and the resize cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
              Z_BEST_COMPRESSION);
    packed.resize(size);
    // Taken over the compressed bytes, not the JSON, so decodeLevel can compare it before
    // inflating anything.
    const uint32_t sum = crc(packed);
    std::string bytes;
    bytes.push_back(static_cast<char>(kCodeVersion));
    // High byte first: 0x12345678 goes out as 12 34 56 78, the order in which decodeLevel shifts
    // it back in.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((sum >> shift) & 0xff));
    }
    return detail::base64url(bytes + packed);
}

engine::Result<SharedLevel> decodeLevel(std::string_view code) {
    // Whatever a paste brings around it: spaces, line ends, the link's "#level=".
    while (!code.empty() && std::isspace(static_cast<unsigned char>(code.front()))) {
        code.remove_prefix(1);
    }
    while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back()))) {
        code.remove_suffix(1);
    }
    // Cut only at the very front; a whole link with its address still fails later on characters
    // such as ":".
    if (code.starts_with("#level=")) {
        code.remove_prefix(7);
    }
    if (code.empty()) {
        return bad("empty");
    }
    // Bounds the work below: 32768 characters decode to at most 24576 bytes.
    if (code.size() > kMaxCodeChars) {
        return bad("longer than " + std::to_string(kMaxCodeChars) +
                   " characters, more than any level needs");
    }
    std::optional<std::string> bytes = detail::fromBase64url(code);
    if (!bytes) {
        return bad(
            "holds characters other than letters, digits, \"-\" and \"_\", or is cut "
            "short");
    }
    if (bytes->size() <= kHeader) {
        return bad("too short to hold a level");
    }
    // Through unsigned char, so that a byte of 200 is reported as 200 and not as a negative
    // number.
    const int version = static_cast<unsigned char>((*bytes)[0]);
    if (version != kCodeVersion) {
        return bad("version " + std::to_string(version) + ", which this game does not read (" +
                   std::to_string(kCodeVersion) + ")");
    }
    uint32_t sum = 0;
    for (size_t i = 1; i < kHeader; ++i) {
        sum = (sum << 8) | static_cast<unsigned char>((*bytes)[i]);
    }
    const std::string_view packed = std::string_view(*bytes).substr(kHeader);
    if (crc(packed) != sum) {
        return bad("its checksum does not match: it was mistyped or cut short");
    }
    auto text = inflateCapped(packed, kMaxPayloadBytes);
    if (!text) {
        return text.error();
    }
    // The wrapping object counts too. A bridge's points lie five deep: payload, bridge, strokes,
    // stroke, point.
    if (jsonNesting(*text) > kMaxNesting) {
        return bad("nests lists and objects more than " + std::to_string(kMaxNesting) + " deep");
    }
    json payload;
    try {
        payload = json::parse(*text);
    } catch (const json::parse_error& e) {
        return bad("not a level (not JSON at byte " + std::to_string(e.byte) + ")");
    }
    if (!payload.is_object() || !payload.contains("level")) {
        return bad("holds no level");
    }
    for (const auto& [k, v] : payload.items()) {
        if (k != "level" && k != "bridge") {
            return bad("/" + k + ": unknown key");
        }
    }
    SharedLevel out;
    // The payload limit covers level and bridge together, so the level is measured again alone, in
    // compact form without the spaces the code may have held.
    const std::string levelText = payload["level"].dump();
    if (levelText.size() > kMaxDescriptionBytes) {
        return bad("/level: holds more than " + std::to_string(kMaxDescriptionBytes) + " bytes");
    }
    if (engine::Status s = checkDescription(payload["level"], "level code"); !s) {
        return s.error();
    }
    out.level = std::move(payload["level"]);
    if (payload.contains("bridge")) {
        if (engine::Status s = checkBridge(payload["bridge"], "level code"); !s) {
            return s.error();
        }
        out.bridge = std::move(payload["bridge"]);
    }
    return out;
}

void setSharedLevel(json desc) {
    shared() = std::move(desc);
}

const std::optional<json>& sharedLevel() {
    return shared();
}

engine::Status openLevelCode(engine::Engine& engine, std::string_view code) {
    auto shared = decodeLevel(code);
    if (!shared) {
        engine.log().error(shared.error().message);
        return shared.error();
    }
    // Stored before the scene is asked for, because that scene is made from the stored level. A
    // bridge in the code must pass its checks too, but only the level goes on from here.
    setSharedLevel(asSharedLevel(std::move(shared->level)));
    engine.loadScene(kSharedScene);
    return {};
}

// Replaces or adds these two keys and keeps the others; desc is a copy, so the caller's own value
// stays as it was unless moved in.
json asSharedLevel(json desc) {
    desc["level"] = 0;
    desc["end"] = true;
    return desc;
}

}  // namespace leveldata
