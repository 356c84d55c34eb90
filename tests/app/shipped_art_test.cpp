// The shipped atlas: every region a shipped scene or template names exists, and every region
// (with the edge pixels repeated around it) lies inside the image without touching another.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/png_image.h"
#include "support/test_game.h"

namespace {

// Checks the sprite names in the asset files, and the rectangles in the atlases, against what is
// on disk. The first test gathers (collection, region) pairs from the JSON under two folders and
// from the level documents, then loads each collection's atlas and looks the names up. The second
// test runs once per atlas, widens each rectangle by kPad and compares it with the image and with
// the rectangles before it. Both read files through readJson and must rule out a discarded result
// before calling regions.
constexpr int kPad = 2;  // edge pixels repeated around each region

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

nlohmann::json readJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    // With exceptions turned off, malformed text or a file that cannot be opened comes back as a
    // discarded value.
    return nlohmann::json::parse(in, nullptr, false);
}

std::map<std::string, Rect> regions(const nlohmann::json& atlas) {
    std::map<std::string, Rect> out;
    // at() throws on a missing key, so an atlas without "sprites" or "rect" fails the test instead
    // of giving an empty map.
    for (const auto& [name, entry] : atlas.at("sprites").items()) {
        const auto& r = entry.at("rect");
        out[name] = {r.at(0).get<int>(), r.at(1).get<int>(), r.at(2).get<int>(),
                     r.at(3).get<int>()};
    }
    return out;
}

// Every (collection, region) a file's sprite components name, wherever they are nested.
void collectSprites(const nlohmann::json& j, const std::filesystem::path& file,
                    std::set<std::pair<std::string, std::string>>& out,
                    std::map<std::string, std::string>& where) {
    if (j.is_object()) {
        if (j.contains("sprite") && j["sprite"].is_string() && j.contains("type")) {
            const std::string collection = j.value("collection", "Sprites/Game");
            const std::string name = j["sprite"].get<std::string>();
            // The set drops repeats, while try_emplace keeps the first file that named the pair,
            // which the failure message then quotes.
            out.insert({collection, name});
            where.try_emplace(collection + ":" + name, file.filename().string());
        }
        // The descent goes on even below an object that matched, so nested components are found
        // too.
        for (const auto& [key, value] : j.items()) {
            collectSprites(value, file, out, where);
        }
    } else if (j.is_array()) {
        for (const auto& value : j) {
            collectSprites(value, file, out, where);
        }
    }
}

}  // namespace

TEST(ShippedArt, EverySpriteTheShippedFilesNameIsInItsAtlas) {
    const std::filesystem::path root = testing_support::shippedAssets();
    std::set<std::pair<std::string, std::string>> used;
    std::map<std::string, std::string> where;
    for (const char* folder : {"Prefabs", "Scenes"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (entry.path().extension() != ".json") {
                continue;
            }
            const nlohmann::json j = readJson(entry.path());
            // A discarded value is neither object nor array, so without this stop the scan would
            // silently collect nothing from the file.
            ASSERT_FALSE(j.is_discarded()) << entry.path();
            collectSprites(j, entry.path(), used, where);
        }
    }
    // The levels' scenes, built from their descriptions: the scenery names regions too.
    for (const std::string& name : testing_support::shippedSceneNames()) {
        const nlohmann::json j = testing_support::shippedSceneDoc(name);
        ASSERT_FALSE(j.is_discarded()) << name;
        // Only the last part of this path is used, as the label for failure messages.
        collectSprites(j, root / ("Levels/" + name + ".json"), used, where);
    }
    std::map<std::string, std::map<std::string, Rect>> atlases;
    for (const auto& [collection, name] : used) {
        // Each atlas is parsed once, however many of its regions are used.
        if (!atlases.count(collection)) {
            const nlohmann::json atlas = readJson(root / (collection + ".json"));
            ASSERT_FALSE(atlas.is_discarded()) << collection;
            atlases[collection] = regions(atlas);
        }
        EXPECT_TRUE(atlases[collection].count(name))
            << "\"" << name << "\" (named in " << where[collection + ":" + name]
            << ") is not a region of " << collection;
    }
    // The regions the game's own code and the building editor ask for by name.
    for (const char* name :
         {"rail", "prop", "pivot_small", "big_pivot", "grid_dot", "white", "spark", "flash"}) {
        EXPECT_TRUE(atlases["Sprites/Game"].count(name)) << name;
    }
    // With nothing collected, the lookup loop above would pass without checking a single name.
    EXPECT_GT(used.size(), 10u) << "the scan found the shipped sprites";
}

// Both atlases: the first, and the second that took the regions added once it was full.
class ShippedAtlas : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedAtlas, RegionsAndTheirPaddingLieInsideTheImageApart) {
    const std::filesystem::path root = testing_support::shippedAssets();
    const std::string stem = std::string("Sprites/") + GetParam();
    const nlohmann::json atlas = readJson(root / (stem + ".json"));
    ASSERT_FALSE(atlas.is_discarded());
    ASSERT_EQ(atlas.value("image", ""), stem + ".png");
    const testing_support::PngImage image(root / (stem + ".png"));
    // An unreadable image counts as zero wide, which ends the test before any rectangle is
    // measured against it.
    const uint32_t width = image.ok() ? uint32_t(image.width()) : 0;
    const uint32_t height = image.ok() ? uint32_t(image.height()) : 0;
    ASSERT_GT(width, 0u) << stem << ".png is not a PNG";
    EXPECT_LE(width, 2048u);
    EXPECT_LE(height, 2048u);

    const std::map<std::string, Rect> all = regions(atlas);
    std::vector<std::pair<std::string, Rect>> padded;
    for (const auto& [name, r] : all) {
        EXPECT_TRUE(r.w > 0 && r.h > 0) << name << " is empty";
        // A 10x6 region at (2, 2) becomes 14x10 at (0, 0), so neighbours side by side need at
        // least 4 pixels between them.
        const Rect p{r.x - kPad, r.y - kPad, r.w + 2 * kPad, r.h + 2 * kPad};
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.w <= int(width) && p.y + p.h <= int(height))
            << name << " [" << r.x << ", " << r.y << ", " << r.w << ", " << r.h
            << "] with its padding leaves the " << width << "x" << height << " image";
        for (const auto& [other, q] : padded) {
            // Right and bottom edges are exclusive: a padded span of 0 to 14 and one starting at
            // 14 touch but count as apart.
            const bool apart =
                p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
            EXPECT_TRUE(apart) << name << " and " << other << " overlap";
        }
        // Added only after the comparisons, so a region never meets itself and each pair is tested
        // once.
        padded.push_back({name, p});
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedAtlas, ::testing::Values("Game", "Game2"));
