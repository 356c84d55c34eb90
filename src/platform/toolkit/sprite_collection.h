#pragma once
// Sprite collections: named regions of one atlas image, read from a description file
//   {"image": "Sprites/Game.png", "sprites": {"rail": {"rect": [x, y, w, h]}, ...}}
// with rects in pixels of the image, origin at its top-left. A collection is named by its
// resource path without extension ("Sprites/Game" is Sprites/Game.json).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace engine {

class Log;
class Resources;

// A region's rectangle in pixels of the atlas image, y down from the image's top edge.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

struct SpriteCollection {
    std::string file;   // the description file, for messages ("Sprites/Game.json")
    std::string image;  // resource path of the atlas image
    std::map<std::string, PixelRect, std::less<>> regions;

    // The region of that name, or nullptr.
    const PixelRect* find(std::string_view name) const {
        auto it = regions.find(name);
        return it == regions.end() ? nullptr : &it->second;
    }
};

// The description file of a collection: path + ".json".
std::string collectionFile(std::string_view collection);

// Reads and checks a whole description; errors name label and a JSON pointer.
Result<SpriteCollection> parseSpriteCollection(std::string_view text, const std::string& label);

// Collections by path, each read once. A collection that cannot be read or is malformed is
// logged once and stays absent, so a broken file costs one message, not one per frame.
class SpriteCollectionCache {
  public:
    SpriteCollectionCache(const Resources& resources, Log& log)
        : resources_(resources), log_(log) {}

    // The collection, or nullptr when it is missing or malformed.
    const SpriteCollection* get(std::string_view collection);
    void clear() { cache_.clear(); }

  private:
    const Resources& resources_;
    Log& log_;
    std::map<std::string, std::unique_ptr<SpriteCollection>, std::less<>> cache_;
};

}  // namespace engine
