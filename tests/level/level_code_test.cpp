// Levels as data: a description builds the level scene from the shared template (and an old
// scene file still loads), share codes carry a description there and back, and a hostile or
// broken code or description is refused with what is wrong and where, building nothing.

#include <gtest/gtest.h>
#include <zlib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/level_builder.h"
#include "level/level_code.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using nlohmann::json;
using testing_support::shippedAssets;
using testing_support::TempDir;
using testing_support::TestGame;

namespace {

json readJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return json::parse(in);
}

json shipped(int n) {
    return readJson(shippedAssets() / ("Levels/Level" + std::to_string(n) + ".json"));
}

// A code around any payload bytes: version, CRC-32 of the stream (or a wrong one), the
// stream deflated from payload.
std::string codeOf(const std::string& payload, int version = 1, bool wrongSum = false) {
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(payload.data()), static_cast<uLong>(payload.size()),
              9);
    packed.resize(size);
    uint32_t sum = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(packed.data()), static_cast<uInt>(size)));
    if (wrongSum) {
        sum ^= 1;
    }
    std::string bytes(1, static_cast<char>(version));
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((sum >> shift) & 0xff));
    }
    return leveldata::detail::base64url(bytes + packed);
}

std::string codeOfLevel(const json& desc) {
    return codeOf(json{{"level", desc}}.dump());
}

}  // namespace

// Every shipped level: description → code → the same description, and with the author's
// bridge the bridge comes back too. The codes are short enough for a chat message.
TEST(LevelCode, EveryShippedLevelRoundTripsThroughItsCode) {
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        const json desc = shipped(n);
        ASSERT_TRUE(leveldata::checkDescription(desc, "shipped").ok());
        const std::string code = leveldata::encodeLevel(desc);
        EXPECT_LT(code.size(), 800u);
        auto back = leveldata::decodeLevel(code);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(back->level, desc);
        EXPECT_FALSE(back->bridge);
    }
    const json bridge = readJson(shippedAssets() / "Solutions/Level13.json");
    auto back = leveldata::decodeLevel(leveldata::encodeLevel(shipped(13), bridge));
    ASSERT_TRUE(back) << back.error().message;
    ASSERT_TRUE(back->bridge);
    EXPECT_EQ(*back->bridge, bridge);
    // What a paste or a link brings around a code is no part of it.
    EXPECT_TRUE(leveldata::decodeLevel("  #level=" + leveldata::encodeLevel(shipped(2)) + "\n"));
}

TEST(LevelCode, Base64urlRoundTripsEveryByteAndLength) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<char>(i));
        auto back = leveldata::detail::fromBase64url(leveldata::detail::base64url(bytes));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, bytes);
    }
}

// Hostile and broken codes: each refused with a message saying why, nothing built.
TEST(LevelCode, BadAndHostileCodesAreRefusedWithWhatIsWrong) {
    const std::string good = leveldata::encodeLevel(shipped(5));
    json many = shipped(5);
    many["pivots"] = json::array();
    for (int i = 0; i < 100000; ++i) {
        many["pivots"].push_back({i % 7, 0});
    }
    std::string deep = "{\"level\": ";
    for (int i = 0; i < 5000; ++i) {
        deep += "[";
    }
    json crowded = shipped(5);
    crowded["pivots"] = json::array();
    for (size_t i = 0; i <= leveldata::kMaxPivots; ++i) {
        crowded["pivots"].push_back({0, 0});
    }
    json outside = shipped(5);
    outside["pivots"][0] = {1e9, 0};
    json wide = shipped(5);
    wide["bounds"] = {-300, 300, -8, 8};
    json away = shipped(5);
    away["pieces"][0]["from"] = 400;
    away["pieces"][0]["to"] = 450;
    json named = shipped(5);
    named["pieces"][0]["name"] = "Scripts";
    json future = shipped(5);
    future["format"] = 2;
    json strokes = {{"level", shipped(5)},
                    {"bridge", {{"strokes", json::array({{{"kind", "Rail"}, {"from", {0, 0}}}})}}}};
    struct Case {
        const char* name;
        std::string code;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"empty", "  ", "empty"},
        {"not base64url", good.substr(0, 20) + "+/=" + good.substr(23), "characters"},
        {"truncated", good.substr(0, good.size() / 8 * 4), "checksum"},
        {"cut mid-character", good.substr(0, (good.size() - 4) / 4 * 4 + 1), "cut short"},
        {"one letter changed", good.substr(0, 30) + (good[30] == 'A' ? "B" : "A") + good.substr(31),
         "checksum"},
        {"header only", leveldata::detail::base64url(std::string("\x01\0\0\0", 4)), "too short"},
        {"another version", codeOf(json{{"level", shipped(5)}}.dump(), 7), "version 7"},
        {"wrong checksum", codeOf(json{{"level", shipped(5)}}.dump(), 1, true), "checksum"},
        {"not JSON", codeOf("level: five"), "not JSON"},
        {"no level", codeOf("{\"bridge\": {}}"), "holds no level"},
        {"deep nesting", codeOf(deep), "nests"},
        {"huge counts", codeOfLevel(many), "unpacks to more than"},
        {"too many pivots", codeOfLevel(crowded), "/pivots: a list of at most 64"},
        {"outside the limits", codeOfLevel(outside), "/pivots/0/0: outside"},
        {"too wide a level", codeOfLevel(wide), "/bounds: wider than 200"},
        {"a piece away from the level", codeOfLevel(away), "/pieces/0: a ground piece lies"},
        {"future format", codeOfLevel(future), "/format: format 2"},
        {"a bad stroke", codeOf(strokes.dump()), "/bridge/strokes/0"},
        {"too long", std::string(leveldata::kMaxCodeChars + 1, 'A'), "longer than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = leveldata::decodeLevel(c.code);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().message.find("level code"), std::string::npos) << r.error().message;
        EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
    }
    // A piece named after an object of the level passes the code's checks but not the build.
    auto r = leveldata::decodeLevel(codeOfLevel(named));
    ASSERT_TRUE(r);
    auto scene = leveldata::buildScene(r->level, engine::Resources(shippedAssets()), "level code");
    ASSERT_FALSE(scene);
    EXPECT_NE(scene.error().message.find("/pieces/0/name: the name \"Scripts\" is taken"),
              std::string::npos)
        << scene.error().message;
}

// A code that unpacks to 100 MB is refused by its length, one that fits the length but unpacks
// to megabytes stops being unpacked at the cap.
TEST(LevelCode, ExpansionIsRefusedEarly) {
    const std::string big = codeOf(std::string(size_t(100) << 20, ' '));
    auto r = leveldata::decodeLevel(big);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("longer than"), std::string::npos) << r.error().message;
    const std::string bomb = codeOf(std::string(size_t(20) << 20, ' '));
    ASSERT_LE(bomb.size(), leveldata::kMaxCodeChars);
    r = leveldata::decodeLevel(bomb);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("unpacks to more than 256 KB"), std::string::npos)
        << r.error().message;
}

// The level of a code plays as level 0 and the last level: it raises no progress and has no
// way on to a campaign level; a restart builds it again.
TEST(SharedLevel, PlaysAsTheLastLevelZeroAndRestarts) {
    TestGame game;
    ASSERT_TRUE(leveldata::openLevelCode(game.engine(), leveldata::encodeLevel(shipped(7))));
    game.frames(2);
    ASSERT_EQ(game.engine().sceneName(), leveldata::kSharedScene);
    Level* level = game.component<Level>("Scripts");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->levelNumber, 0);
    EXPECT_TRUE(level->endLevel);
    EXPECT_EQ(level->rails, shipped(7)["allowances"]["rails"].get<int>());
    EXPECT_EQ(game.find("Next button"), nullptr);
    EXPECT_EQ(game.find("Skip button"), nullptr);
    game.engine().loadScene(game.engine().sceneName());
    game.frames(2);
    EXPECT_NE(game.component<Level>("Scripts"), nullptr);

    // A bad code leaves the level where it was and says why in the log.
    EXPECT_FALSE(leveldata::openLevelCode(game.engine(), "nonsense!"));
    game.frames(1);
    EXPECT_EQ(game.engine().sceneName(), leveldata::kSharedScene);
    EXPECT_FALSE(game.log.texts(engine::LogLevel::Error).empty());
}

// A description wins over a scene file of the same name; without one the old scene file
// loads; a broken description is refused naming its file and place, and the scene shown stays.
TEST(LevelBuilder, DescriptionsThenSceneFilesAndBrokenOnesAreNamed) {
    TempDir assets;
    std::filesystem::copy(shippedAssets(), assets.path(), std::filesystem::copy_options::recursive);
    assets.write("Scenes/Level3.json",
                 R"({"objects": [{"name": "Old scene", "components": [{"type": "GlobalVars"}]}]})");
    assets.write("Scenes/Level40.json",
                 R"({"objects": [{"name": "Old scene", "components": [{"type": "GlobalVars"}]}]})");
    json broken = shipped(4);
    broken["pieces"][2]["size"] = {-1, 0.2};
    assets.write("Levels/Level4.json", broken.dump());
    assets.write("Levels/Level5.json", "{\"format\": 1, ");
    TestGame game(assets.path());
    ASSERT_TRUE(game.loadScene("Level3"));
    EXPECT_EQ(game.find("Old scene"), nullptr);
    EXPECT_NE(game.component<Level>("Scripts"), nullptr);
    ASSERT_TRUE(game.loadScene("Level40"));
    EXPECT_NE(game.find("Old scene"), nullptr);
    const std::vector<std::pair<const char*, const char*>> bad = {
        {"Level4", "Levels/Level4.json: /pieces/2/size/0: outside"},
        {"Level5", "Levels/Level5.json: not JSON"},
    };
    for (const auto& [name, says] : bad) {
        engine::Status s = game.engine().loadSceneNow(name);
        ASSERT_FALSE(s);
        EXPECT_NE(s.error().message.find(says), std::string::npos) << s.error().message;
        EXPECT_EQ(game.engine().sceneName(), "Level40");
    }
}

// What the description sets reaches the scene: the allowances (others too), the backdrop's
// sky and music, a ground piece's collider and its scenery, a ledge's foot, the par.
TEST(LevelBuilder, TheDescriptionsValuesReachTheScene) {
    json desc = shipped(4);
    desc["backdrop"] = "winter";
    desc["allowances"]["others"] = {{"cables", 2}};
    desc["par"] = 9;
    desc["pieces"][0]["bottom"] = -6;
    auto scene = leveldata::buildScene(desc, engine::Resources(shippedAssets()), "test");
    ASSERT_TRUE(scene) << scene.error().message;
    auto object = [&](const std::string& name) -> const json& {
        for (const json& o : (*scene)["objects"]) {
            if (o["name"] == name) {
                return o;
            }
        }
        ADD_FAILURE() << name;
        static const json none;
        return none;
    };
    const json& scripts = object("Scripts");
    EXPECT_EQ(scripts["components"][1]["otherAllowances"], json::array({"cables 2"}));
    const json& left = object(desc["pieces"][0]["name"].get<std::string>());
    EXPECT_EQ(left["components"][0]["size"][1].get<double>(), 6.0);
    EXPECT_EQ(left["tag"], "Ground");
    const json& music = object("Music");
    EXPECT_EQ(music["components"][0]["clip"], "Sounds/music_winter");
    bool soil = false;
    for (const json& kid : object("Scenery")["children"]) {
        soil = soil || kid["name"] == desc["pieces"][0]["name"].get<std::string>() + " soil";
    }
    EXPECT_TRUE(soil);
    TestGame game;
    leveldata::setSharedLevel(desc);
    ASSERT_TRUE(game.loadScene(leveldata::kSharedScene));
    EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty())
        << game.log.texts(engine::LogLevel::Error)[0];
}
