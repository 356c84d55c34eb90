/*
 * Turns a JSON description of an atlas into named pixel rectangles and keeps the outcome per
 * collection path. On a cache miss the file is read and its text goes through
 * parseSpriteCollection, which stops at the first problem and returns an error with the file's
 * label and a JSON pointer to the spot. Parsing itself logs nothing; the cache logs the error and
 * stores null for that path.
 */
#include "platform/toolkit/sprite_collection.h"

#include "platform/core/log.h"
#include "platform/data/json_util.h"
#include "platform/data/resources.h"

namespace engine {

using nlohmann::json;

std::string collectionFile(std::string_view collection) {
    std::string file(collection);
    file += ".json";
    return file;
}

namespace {

// A JSON pointer one step below parent. Appended, as GCC 12 warns falsely on "literal" + string.
std::string below(const std::string& parent, std::string_view key) {
    std::string out = parent;
    out += '/';
    out += escapeJsonKey(key);
    return out;
}

// A bad element is reported by its index: if the third value of "rail" is no number, the error
// points at /sprites/rail/rect/2.
Result<PixelRect> readRect(const json& j, const std::string& label, const std::string& at) {
    if (!j.is_array() || j.size() != 4) {
        return dataError(label, at, "expected [x, y, width, height]");
    }
    float v[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!readFloat(j[i], v[i])) {
            return dataError(label, below(at, std::to_string(i)), "expected a number");
        }
    }
    if (v[0] < 0 || v[1] < 0) {
        return dataError(label, at, "the corner lies outside the image");
    }
    // Negated comparisons also refuse NaN, which would pass a plain "<= 0" test.
    if (!(v[2] > 0) || !(v[3] > 0)) {
        return dataError(label, at, "width and height must be above 0");
    }
    return PixelRect{v[0], v[1], v[2], v[3]};
}

}  // namespace

Result<SpriteCollection> parseSpriteCollection(std::string_view text, const std::string& label) {
    auto parsed = parseJson(text, label);
    if (!parsed) {
        return parsed.error();
    }
    const json& root = *parsed;
    if (!root.is_object()) {
        return dataError(label, "", "expected an object");
    }
    SpriteCollection out;
    out.file = label;
    // Runs before the required keys are looked up, so a misspelt "sprite" is reported as unknown
    // rather than as a missing "sprites".
    if (auto unknown = unknownKey(root, {"image", "sprites"})) {
        return dataError(label, unknown->pointer(""), unknown->problem);
    }
    const auto image = root.find("image");
    // The order matters: get<std::string>() throws on a value of another type, so the type is
    // tested first.
    if (image == root.end() || !image->is_string() || image->get<std::string>().empty()) {
        return dataError(label, "/image", "expected the atlas image's resource path");
    }
    out.image = image->get<std::string>();
    const auto sprites = root.find("sprites");
    if (sprites == root.end() || !sprites->is_object()) {
        return dataError(label, "/sprites", "expected an object of named regions");
    }
    // One bad entry fails the whole collection; an empty object passes and gives no regions.
    for (const auto& [name, entry] : sprites->items()) {
        const std::string at = below("/sprites", name);
        if (!entry.is_object()) {
            return dataError(label, at, "expected an object with \"rect\"");
        }
        if (auto unknown = unknownKey(entry, {"rect"})) {
            return dataError(label, unknown->pointer(at), unknown->problem);
        }
        const auto rect = entry.find("rect");
        if (rect == entry.end()) {
            return dataError(label, at + "/rect", "missing");
        }
        auto r = readRect(*rect, label, at + "/rect");
        if (!r) {
            return r.error();
        }
        out.regions.emplace(name, *r);
    }
    return out;
}

const SpriteCollection* SpriteCollectionCache::get(std::string_view collection) {
    // A hit may hold null from an earlier failure, which is returned without reading or logging
    // again.
    if (auto it = cache_.find(collection); it != cache_.end()) {
        return it->second.get();
    }
    const std::string file = collectionFile(collection);
    std::unique_ptr<SpriteCollection> loaded;
    if (auto text = resources_.readFile(file); !text) {
        log_.error(text.error().message);
    } else if (auto parsed = parseSpriteCollection(*text, file); !parsed) {
        log_.error(parsed.error().message);
    } else {
        loaded = std::make_unique<SpriteCollection>(std::move(*parsed));
    }
    // Stored even when loading failed. The collection lives on the heap, so returned pointers
    // survive later insertions, until clear().
    auto& slot = cache_[std::string(collection)];
    slot = std::move(loaded);
    return slot.get();
}

}  // namespace engine
