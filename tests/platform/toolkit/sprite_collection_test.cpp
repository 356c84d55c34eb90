/*
 * Checks how sprite collection JSON becomes named pixel rectangles and how bad input is reported.
 * Two tests hand text straight to the parser, which returns either a collection or an error whose
 * message names the file and the place. The last test goes through the cache, which maps an id
 * without extension to a JSON file under a temporary root and answers with a pointer, null on
 * failure; there the errors are read back from the recording log.
 */
#include "platform/toolkit/sprite_collection.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "support/temp_dir.h"

namespace {

using engine::parseSpriteCollection;

TEST(SpriteCollection, ReadsImageAndRegions) {
    auto c = parseSpriteCollection(
        R"({"image": "Sprites/Game.png", "sprites": {"rail": {"rect": [2, 4, 60, 16.5]},
            "a/b": {"rect": [0, 0, 1, 1]}}})",
        "Sprites/Game.json");
    ASSERT_TRUE(c.ok()) << c.error().message;
    EXPECT_EQ(c->image, "Sprites/Game.png");
    EXPECT_EQ(c->file, "Sprites/Game.json");
    const engine::PixelRect* rail = c->find("rail");
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->x, 2);
    EXPECT_EQ(rail->y, 4);
    EXPECT_EQ(rail->w, 60);
    // 16.5 is exact in binary floating point, so plain equality needs no tolerance.
    EXPECT_EQ(rail->h, 16.5f);
    EXPECT_NE(c->find("a/b"), nullptr);
    EXPECT_EQ(c->find("missing"), nullptr);
}

TEST(SpriteCollection, ErrorsNameTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Places are written as JSON Pointers, where a slash inside a key becomes ~1: the key "r/1"
    // shows up as "r~11".
    const Case cases[] = {
        {R"({"image": "a.png", "sprites": {)", "G.json:1:"},
        {R"([])", "G.json: (top level): expected an object"},
        {R"({"sprites": {}})", "G.json: /image: "},
        {R"({"image": "a.png"})", "G.json: /sprites: "},
        {R"({"image": "a.png", "sprites": {}, "scale": 2})", "G.json: /scale: unknown key"},
        {R"({"image": "a.png", "sprites": {"rail": 3}})", "G.json: /sprites/rail: "},
        {R"({"image": "a.png", "sprites": {"rail": {}}})", "G.json: /sprites/rail/rect: missing"},
        {R"({"image": "a.png", "sprites": {"rail": {"rect": [1, 2, 3]}}})",
         "G.json: /sprites/rail/rect: expected [x, y, width, height]"},
        {R"({"image": "a.png", "sprites": {"rail": {"rect": [1, "2", 3, 4]}}})",
         "G.json: /sprites/rail/rect/1: expected a number"},
        {R"({"image": "a.png", "sprites": {"r/1": {"rect": [0, 0, 0, 4]}}})",
         "G.json: /sprites/r~11/rect: width and height must be above 0"},
        {R"({"image": "a.png", "sprites": {"rail": {"rect": [-1, 0, 2, 4]}}})",
         "G.json: /sprites/rail/rect: the corner lies outside the image"},
    };
    for (const Case& c : cases) {
        auto r = parseSpriteCollection(c.text, "G.json");
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error().message.find(c.message), std::string::npos)
            << c.text << " gave " << r.error().message;
    }
}

TEST(SpriteCollection, CacheReadsOnceAndLogsABrokenFileOnce) {
    testing_support::TempDir dir;
    dir.write("Sprites/Good.json", R"({"image": "Sprites/Good.png", "sprites": {}})");
    dir.write("Sprites/Bad.json", R"({"image": 5, "sprites": {}})");
    engine::Resources resources(dir.path());
    engine::RecordingLog log;
    engine::SpriteCollectionCache cache(resources, log);

    const engine::SpriteCollection* good = cache.get("Sprites/Good");
    ASSERT_NE(good, nullptr);
    // Changing the file does not matter once it is read.
    dir.write("Sprites/Good.json", "broken");
    // The same address, not just equal content, shows that pointers handed out earlier stay valid
    // across calls.
    EXPECT_EQ(cache.get("Sprites/Good"), good);

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cache.get("Sprites/Bad"), nullptr);
        EXPECT_EQ(cache.get("Sprites/Missing"), nullptr);
        EXPECT_EQ(cache.get("../Outside"), nullptr);
    }
    const auto errors = log.texts(engine::LogLevel::Error);
    // Nine failing lookups leave three errors, in first-round order: Bad, Missing, Outside. The
    // assert stops the test before the indexing below could run past the end.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("Sprites/Bad.json: /image: "), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Sprites/Missing.json"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("leaves the resource root"), std::string::npos) << errors[2];
}

}  // namespace
