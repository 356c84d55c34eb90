#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "platform/camera/camera.h"
#include "platform/core/text_color.h"
#include "platform/toolkit/lines.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"
#include "support/png_image.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace {

using engine::Renderer;
using testing_support::Rgb;
using testing_support::TempDir;
using testing_support::TestGame;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
constexpr Rgb kSky{0, 0, 51};  // the test cameras' background [0, 0, 0.2]
constexpr int kScreen = 200;

// A 64×32 atlas: "quad" (32×32) has red, green, blue and white quarters (upper-left, upper-right,
// lower-left, lower-right); "red", "green", "blue" and "white" are solid 16×16 squares.
void writeAtlas(const TempDir& dir) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    auto fill = [&](int x, int y, int w, int h, Rgb c) {
        SDL_Rect r{x, y, w, h};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, Uint8(c.r), Uint8(c.g), Uint8(c.b), 255));
    };
    fill(0, 0, 16, 16, kRed);
    fill(16, 0, 16, 16, kGreen);
    fill(0, 16, 16, 16, kBlue);
    fill(16, 16, 16, 16, kWhite);
    fill(32, 0, 16, 16, kRed);
    fill(48, 0, 16, 16, kGreen);
    fill(32, 16, 16, 16, kBlue);
    fill(48, 16, 16, 16, kWhite);
    std::filesystem::create_directories(dir.path() / "Sprites");
    ASSERT_EQ(IMG_SavePNG(s, (dir.path() / "Sprites/Game.png").string().c_str()), 0);
    SDL_FreeSurface(s);
    dir.write("Sprites/Game.json", R"({"image": "Sprites/Game.png", "sprites": {
        "quad": {"rect": [0, 0, 32, 32]}, "red": {"rect": [32, 0, 16, 16]},
        "green": {"rect": [48, 0, 16, 16]}, "blue": {"rect": [32, 16, 16, 16]},
        "white": {"rect": [48, 16, 16, 16]}}})");
}

// A camera at (x, y, -10) seeing 2 × 2 units: 100 screen pixels per unit, and with no toolkit
// camera one sprite pixel is 1/100 unit, so sprite pixels are screen pixels.
std::string camera(const std::string& name, float x, float y, float depth, bool clear) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(, -10], "components": [{"type": "Camera", "orthographicSize": 1,
           "background": [0, 0, 0.2, 1], "depth": )" +
           std::to_string(depth) + R"(, "clearBackground": )" + (clear ? "true" : "false") + "}]}";
}

std::string sprite(const std::string& name, const std::string& region, float x, float y,
                   float z = 0, int order = 0, const std::string& type = "Sprite",
                   const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + ", " + std::to_string(z) + R"(], "components": [{"type": ")" + type +
           R"(", "sprite": ")" + region + R"(", "sortingOrder": )" + std::to_string(order) + extra +
           "}]}";
}

std::string scene(std::initializer_list<std::string> objects) {
    std::string out = R"({"objects": [)";
    bool first = true;
    for (const std::string& o : objects) {
        out += first ? "" : ",";
        out += o;
        first = false;
    }
    out += "]}";
    return out;
}

class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeAtlas(dir);
        std::filesystem::create_directories(dir.path() / "Fonts");
        std::filesystem::copy_file(testing_support::shippedAssets() / "Fonts/DejaVuSans.ttf",
                                   dir.path() / "Fonts/DejaVuSans.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        game = std::make_unique<TestGame>(dir.path(), false);
    }
    void TearDown() override {
        if (renderer) {
            game->engine().removeSystem(renderer.get());
        }
        renderer.reset();
        game.reset();
        shot.reset();
    }

    // Loads the scene and runs one frame with a headless renderer in the engine.
    bool start(const std::string& json) {
        if (!game->load(json)) {
            return false;
        }
        auto r = Renderer::create(game->engine(),
                                  {.headless = true, .width = kScreen, .height = kScreen});
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().message);
        if (!r) {
            return false;
        }
        renderer = std::move(*r);
        game->engine().addSystem(renderer.get());
        game->frame();
        return true;
    }

    // A batch turned by 20 degrees: a quad, and over it a half-clear white square lying half
    // over the red quarter and half over the sky beside it.
    bool startQuadAndGhost() {
        if (!start(scene({camera("Camera", 0, 0, 0, true),
                          R"({"name": "Batch", "rotation": 20,
                              "components": [{"type": "StaticSpriteBatcher"}]})"}))) {
            return false;
        }
        auto* batcher = game->component<engine::StaticSpriteBatcher>("Batch");
        engine::BatchedSprite quad;
        quad.type = engine::BatchedSprite::Type::Sprite;
        quad.spriteId = "quad";
        quad.baseScale = {2, 2, 1};
        engine::BatchedSprite ghost = quad;
        ghost.spriteId = "white";
        ghost.color = {1, 1, 1, 0.5f};
        ghost.renderLayer = 1;
        ghost.baseScale = {1, 1, 1};
        ghost.relativeMatrix = engine::Mat4::trs({-0.32f, 0.16f, 0}, {}, {1, 1, 1});
        batcher->batchedSprites = {quad, ghost};
        batcher->build();
        return true;
    }

    // Writes a screenshot and reads it back: what the frame drew.
    void capture() {
        const auto file = dir.path() / "shot.png";
        engine::Status s = renderer->saveScreenshot(file);
        ASSERT_TRUE(s.ok()) << s.error().message;
        shot = std::make_unique<testing_support::PngImage>(file);
        ASSERT_TRUE(shot->ok()) << IMG_GetError();
        ASSERT_EQ(shot->width(), kScreen);
        ASSERT_EQ(shot->height(), kScreen);
    }

    Rgb pixel(int x, int y) const { return shot->pixel(x, y); }
    // The pixel showing a world point through a camera at (cx, cy).
    Rgb at(float x, float y, float cx = 0, float cy = 0) const {
        return pixel(int((x - cx + 1) * 100), int((cy + 1 - y) * 100));
    }

    TempDir dir;
    std::unique_ptr<TestGame> game;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<testing_support::PngImage> shot;
};

TEST_F(RendererTest, SpritesTilesAndLinesLandOnTheirWorldPlaces) {
    ASSERT_TRUE(
        start(scene({camera("Camera", 0, 0, 0, true), sprite("Quad", "quad", 0.5f, -0.3f),
                     // 64 × 16 pixels of red tiles from their left-middle point at (-0.9, 0.5).
                     sprite("Tiles", "red", -0.9f, 0.5f, 0, 0, "TiledSprite",
                            R"(, "dimensions": [64, 16], "anchor": "MiddleLeft")"),
                     R"({"name": "Line", "components": [{"type": "LineRenderer", "width": 0.1,
             "color": [0, 1, 0, 1]}]})"})));
    auto* line = game->component<engine::LineRenderer>("Line");
    line->setPosition(0, {-0.8f, -0.8f, 0});
    line->setPosition(1, {0, -0.8f, 0});
    game->frame();
    const engine::RenderStats stats = renderer->lastFrameStats();
    EXPECT_EQ(stats.sprites, 2);
    EXPECT_EQ(stats.lines, 1);
    // The clear, the two sprites of one atlas in one draw, the line (untextured) in another.
    EXPECT_EQ(stats.drawCalls, 3);

    capture();
    // The quad's quarters the right way up around (0.5, -0.3).
    EXPECT_EQ(at(0.42f, -0.22f), kRed);
    EXPECT_EQ(at(0.58f, -0.22f), kGreen);
    EXPECT_EQ(at(0.42f, -0.38f), kBlue);
    EXPECT_EQ(at(0.58f, -0.38f), kWhite);
    EXPECT_EQ(at(0.5f, -0.1f), kSky);
    EXPECT_EQ(at(0.7f, -0.3f), kSky);
    // The tiles run from x -0.9 to -0.26 at y 0.42 to 0.58.
    EXPECT_EQ(at(-0.88f, 0.5f), kRed);
    EXPECT_EQ(at(-0.3f, 0.55f), kRed);
    EXPECT_EQ(at(-0.2f, 0.5f), kSky);
    EXPECT_EQ(at(-0.92f, 0.5f), kSky);
    EXPECT_EQ(at(-0.6f, 0.62f), kSky);
    EXPECT_EQ(at(-0.4f, -0.8f), kGreen);
    EXPECT_EQ(at(-0.4f, -0.9f), kSky);
}

TEST_F(RendererTest, NearerDrawsOverFartherThenHigherSortingOrder) {
    struct Case {
        const char* what;
        float redZ;
        int redOrder;
        float greenZ;
        int greenOrder;
        Rgb seen;
    };
    const Case cases[] = {
        {"nearer green", 1, 0, 0, 0, kGreen},
        {"nearer red", -1, 0, 0, 0, kRed},
        {"higher order red", 0, 2, 0, 1, kRed},
        {"higher order green, though listed first", 0, 0, 0, 1, kGreen},
        {"same place: scene order", 0, 0, 0, 0, kRed},
        {"green behind the camera", 0, 0, -20, 5, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_TRUE(start(scene({camera("Camera", 0, 0, 0, true),
                                 sprite("Green", "green", 0, 0, c.greenZ, c.greenOrder),
                                 sprite("Red", "red", 0, 0, c.redZ, c.redOrder)})));
        capture();
        EXPECT_EQ(at(0, 0), c.seen);
    }
}

TEST_F(RendererTest, CamerasDrawInDepthOrderAndTheUiCameraKeepsTheLevel) {
    // The UI camera comes first in the scene but has the higher depth.
    ASSERT_TRUE(start(
        scene({camera("UI", 100, 100, 1, false), camera("Level", 0, 0, 0, true),
               sprite("Level sprite", "red", 0, 0), sprite("Button", "green", 100.5f, 100.5f)})));
    capture();
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(0.5f, 0.5f), kGreen);
    EXPECT_EQ(at(-0.5f, 0.5f), kSky);
    // The clear, and both sprites in one draw: one atlas, one after the other.
    EXPECT_EQ(renderer->lastFrameStats().drawCalls, 2);

    // Without input, cameras measure the screen the renderer draws.
    const auto* cam = game->component<engine::Camera>("Level");
    EXPECT_EQ(cam->screenSize(), (engine::Vec2{kScreen, kScreen}));
}

TEST_F(RendererTest, BatcherDrawsItsEntriesInOneCallAndRebuildsOnBuild) {
    ASSERT_TRUE(start(scene({camera("Camera", 0, 0, 0, true),
                             R"({"name": "Batch", "position": [0.2, 0, 0],
                                 "components": [{"type": "StaticSpriteBatcher"}]})"})));
    auto* batcher = game->component<engine::StaticSpriteBatcher>("Batch");
    // Unbuilt, it shows nothing.
    EXPECT_EQ(renderer->lastFrameStats().batches, 0);

    auto entry = [](engine::BatchedSprite::Type type, const char* region, engine::Vec3 at) {
        engine::BatchedSprite e;
        e.type = type;
        e.spriteId = region;
        e.relativeMatrix = engine::Mat4::trs(at, {}, {1, 1, 1});
        e.dimensions = {48, 16};
        e.anchor = "MiddleLeft";
        return e;
    };
    using T = engine::BatchedSprite::Type;
    batcher->batchedSprites = {entry(T::Sprite, "red", {-0.5f, 0.5f, 0}),
                               entry(T::TiledSprite, "blue", {-0.4f, -0.5f, 0}),
                               entry(T::Sprite, "white", {0.5f, 0.5f, 0}),
                               {}};
    batcher->build();
    game->frame();
    engine::RenderStats stats = renderer->lastFrameStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.sprites, 0);
    EXPECT_EQ(stats.drawCalls, 2);  // the clear and the batch
    capture();
    // Each entry under the batcher's own placement, 0.2 to the right.
    EXPECT_EQ(at(-0.3f, 0.5f), kRed);
    EXPECT_EQ(at(0.7f, 0.5f), kWhite);
    EXPECT_EQ(at(-0.15f, -0.5f), kBlue);
    EXPECT_EQ(at(0.25f, -0.5f), kBlue);
    EXPECT_EQ(at(0.35f, -0.5f), kSky);

    // The mesh stays until the next build().
    batcher->batchedSprites[0].spriteId = "green";
    capture();
    EXPECT_EQ(at(-0.3f, 0.5f), kRed);
    batcher->build();
    capture();
    EXPECT_EQ(at(-0.3f, 0.5f), kGreen);
}

TEST_F(RendererTest, ThreeHundredBatchesOfOneAtlasCostOneCall) {
    ASSERT_TRUE(start(scene({R"({"name": "Camera", "position": [0, 0, -10], "components": [
                                 {"type": "Camera", "orthographicSize": 20}]})"})));
    for (int i = 0; i < 300; ++i) {
        auto& o = game->world().createObject("Rail");
        o.setLocalPosition({float(i % 20) - 10, float(i / 20) - 7, 0});
        auto& b = o.addComponent<engine::StaticSpriteBatcher>();
        for (const char* region : {"red", "green", "blue"}) {
            engine::BatchedSprite e;
            e.type = engine::BatchedSprite::Type::Sprite;
            e.spriteId = region;
            b.batchedSprites.push_back(e);
        }
        b.build();
    }
    game->frame();
    const engine::RenderStats stats = renderer->lastFrameStats();
    EXPECT_EQ(stats.batches, 300);
    // The clear and one draw of all their triangles.
    EXPECT_EQ(stats.drawCalls, 2);
}

// Draws join while the texture stays the same, in drawing order: a line (untextured) or a text
// between two sprites of the atlas keeps them apart, so what lies over what is unchanged.
TEST_F(RendererTest, OnlyNeighboursOfOneTextureShareADraw) {
    ASSERT_TRUE(
        start(scene({camera("Camera", 0, 0, 0, true), sprite("Far", "red", 0, 0, 2),
                     R"({"name": "Line", "position": [0, 0, 1], "components": [
                                 {"type": "LineRenderer", "width": 0.2, "color": [0, 1, 0, 1]}]})",
                     sprite("Near", "blue", 0, 0, 0), sprite("Nearer", "white", 0.5f, 0.5f, -1)})));
    auto* line = game->component<engine::LineRenderer>("Line");
    line->setPosition(0, {-0.5f, 0, 1});
    line->setPosition(1, {0.5f, 0, 1});
    capture();
    const engine::DrawList& list = renderer->lastDrawList();
    ASSERT_EQ(list.commands.size(), 4u);  // the clear, red, the line, blue and white
    EXPECT_TRUE(list.commands[0].clear);
    EXPECT_EQ(list.commands[1].indexCount, 6u);
    EXPECT_EQ(list.commands[2].texture, nullptr);
    EXPECT_EQ(list.commands[3].indexCount, 12u);
    EXPECT_EQ(list.commands[1].texture, list.commands[3].texture);
    EXPECT_EQ(at(0, 0), kBlue);  // over the line, which is over red
    EXPECT_EQ(at(0.5f, 0.5f), kWhite);
}

// A frame is "changed" when what it sends differs from the frame before: anything moved,
// recoloured, retexted or seen from elsewhere; a frame of the same world is not.
TEST_F(RendererTest, AFrameChangesOnlyWhenWhatItDrawsChanges) {
    ASSERT_TRUE(start(scene({camera("Camera", 0, 0, 0, true), sprite("Red", "red", 0, 0),
                             R"({"name": "Label", "components": [
                                 {"type": "TextMesh", "text": "1", "size": 20}]})"})));
    EXPECT_TRUE(renderer->lastFrameStats().changed);  // the first frame
    game->frame();
    EXPECT_FALSE(renderer->lastFrameStats().changed);
    engine::GameObject* red = game->find("Red");
    auto* sprite = game->component<engine::Sprite>("Red");
    auto* label = game->component<engine::TextMesh>("Label");
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"moved",
         [&] {
             red->setLocalPosition({0.1f, 0, 0});
         }},
        {"recoloured",
         [&] {
             sprite->color = {1, 1, 1, 0.5f};
         }},
        {"retexted", [&] { label->text = "2"; }},
        {"hidden", [&] { red->setActive(false); }},
        {"shown again", [&] { red->setActive(true); }},
        {"the view moved",
         [&] {
             game->find("Camera")->setLocalPosition({0.2f, 0, -10});
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        game->frame();
        EXPECT_TRUE(renderer->lastFrameStats().changed);
        game->frame();
        EXPECT_FALSE(renderer->lastFrameStats().changed);
    }
    // What the window shows may have been lost: drawn again though the same.
    game->frame();
    renderer->redrawNext();
    game->frame();
    EXPECT_TRUE(renderer->lastFrameStats().changed);
}

// A turned batch is one call, its half-clear entry blended over the rest and over the sky, and
// a pan moves it with the world.
TEST_F(RendererTest, TurnedBatchesBlendTheirHalfClearEntriesAndMoveWithTheView) {
    ASSERT_TRUE(startQuadAndGhost());
    engine::GameObject* batch = game->find("Batch");
    for (float degrees : {20.0f, -35.0f, 0.0f}) {
        SCOPED_TRACE(degrees);
        batch->setLocalEulerAngles({0, 0, degrees});
        capture();
        EXPECT_EQ(renderer->lastFrameStats().batches, 1);
        EXPECT_EQ(renderer->lastFrameStats().drawCalls, 2);
        // Half white over red is pink, and over the sky pale blue, neither darker.
        const float c = std::cos(degrees * 3.14159f / 180), s = std::sin(degrees * 3.14159f / 180);
        auto turned = [&](float x, float y) { return at(x * c - y * s, x * s + y * c); };
        const Rgb pink = turned(-0.28f, 0.16f), pale = turned(-0.36f, 0.16f);
        EXPECT_NEAR(pink.r, 255, 2);
        EXPECT_NEAR(pink.g, 128, 3);
        EXPECT_NEAR(pink.b, 128, 3);
        EXPECT_NEAR(pale.r, 128, 3);
        EXPECT_NEAR(pale.g, 128, 3);
        EXPECT_NEAR(pale.b, 153, 3);
    }
    game->find("Camera")->setLocalPosition({0.25f, 0.1f, -10});
    capture();
    EXPECT_EQ(renderer->lastFrameStats().drawCalls, 2);
    EXPECT_EQ(at(-0.2f, 0.28f, 0.25f, 0.1f), kRed);
    EXPECT_EQ(at(0.16f, -0.16f, 0.25f, 0.1f), kWhite);
}

TEST_F(RendererTest, TextMeshesAndCanvasLabelsDraw) {
    ASSERT_TRUE(start(scene({camera("Camera", 0, 0, 0, true),
                             R"({"name": "Title", "position": [0, 0.5, 0], "components": [
                                 {"type": "TextMesh", "text": "Hi", "size": 40,
                                  "color": [1, 1, 0, 1]}]})",
                             R"({"name": "Label", "position": [-0.9, -0.5, 0], "components": [
                                 {"type": "CanvasText", "text": "Play", "fontSize": 30,
                                  "alignment": "MiddleLeft"}]})"})));
    EXPECT_EQ(renderer->lastFrameStats().texts, 2);
    capture();
    // Yellow ink only within the title's line (0.4 units high around y 0.5).
    int title = 0, label = 0, stray = 0;
    for (int y = 0; y < kScreen; ++y) {
        for (int x = 0; x < kScreen; ++x) {
            const Rgb c = pixel(x, y);
            if (c == kSky) {
                continue;
            }
            const bool inTitle = y >= 30 && y <= 70 && x > 60 && x < 140;
            const bool inLabel = y >= 135 && y <= 165 && x >= 10 && x < 110;
            title += inTitle && c.r > 200 && c.g > 200 && c.b < 100;
            label += inLabel;
            stray += !inTitle && !inLabel;
        }
    }
    EXPECT_GT(title, 50);
    EXPECT_GT(label, 50);
    EXPECT_EQ(stray, 0);
}

// Megabytes of letters given to SDL_ttf overflow its stack: the renderer draws the first
// kMaxTextBytes of a text (the tables and scenes refuse longer ones; code may still set one),
// and says so once.
TEST_F(RendererTest, AHugeTextIsDrawnCutAndSaidOnce) {
    ASSERT_TRUE(start(scene({camera("Camera", 0, 0, 0, true),
                             R"({"name": "Title", "components": [
                                 {"type": "TextMesh", "text": "Hi", "size": 10}]})",
                             R"({"name": "Label", "components": [
                                 {"type": "CanvasText", "text": "Play", "fontSize": 30}]})"})));
    std::string huge;
    for (int i = 0; i < 1 << 20; ++i) {
        huge += "Мосты мост ";
    }
    game->find("Title")->getComponent<engine::TextMesh>()->setText(huge);
    game->find("Label")->getComponent<engine::CanvasText>()->setText(huge);
    game->frames(2);
    const std::vector<std::string> warnings = game->log.texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("drawn cut to 4096"), std::string::npos) << warnings[0];
    EXPECT_LT(warnings[0].size(), 400u) << "the message shows the text's start only";
}

TEST_F(RendererTest, BrokenArtIsLoggedOnceWithFileAndPlaceAndTheRestDraws) {
    dir.write("Sprites/Bad.json", R"({"image": "Sprites/Game.png", "sprites": {
        "rail": {"rect": [0, 0, "wide", 4]}}})");
    dir.write("Sprites/NoImage.json", R"({"image": "Sprites/None.png", "sprites": {
        "rail": {"rect": [0, 0, 4, 4]}}})");
    dir.write("Sprites/Big.json", R"({"image": "Sprites/Game.png", "sprites": {
        "rail": {"rect": [40, 0, 40, 4]}}})");
    dir.write("Sprites/Text.json", "{\n  \"image\": ,\n}");
    const std::string bad = R"(, "collection": "Sprites/Bad")";
    ASSERT_TRUE(start(
        scene({camera("Camera", 0, 0, 0, true), sprite("A", "rail", 0, 0, 0, 0, "Sprite", bad),
               sprite("B", "rail", 0, 0, 0, 0, "SlicedSprite", bad),
               sprite("C", "rail", 0, 0, 0, 0, "Sprite", R"(, "collection": "Sprites/NoImage")"),
               sprite("D", "rail", 0, 0, 0, 0, "Sprite", R"(, "collection": "Sprites/Big")"),
               sprite("E", "rail", 0, 0, 0, 0, "Sprite", R"(, "collection": "Sprites/Text")"),
               sprite("F", "rail", 0, 0, 0, 0, "Sprite", R"(, "collection": "Sprites/Missing")"),
               sprite("G", "nope", 0, 0), sprite("Good", "red", 0.5f, 0.5f)})));
    game->frames(3);
    capture();
    EXPECT_EQ(at(0.5f, 0.5f), kRed);
    EXPECT_EQ(at(0, 0), kSky);

    const char* expected[] = {
        "Sprites/Bad.json: /sprites/rail/rect/2: expected a number",
        "Sprites/NoImage.json: /image: ",
        "Sprites/Big.json: /sprites/rail/rect: lies outside Sprites/Game.png (64x32)",
        "Sprites/Text.json:2:",
        "Sprites/Missing.json",
        "Sprites/Game.json: /sprites/nope: no such sprite (drawn by \"G\")",
    };
    const auto errors = game->log.texts(engine::LogLevel::Error);
    EXPECT_EQ(errors.size(), std::size(expected));
    for (const char* e : expected) {
        int times = 0;
        for (const std::string& line : errors) {
            times += line.find(e) != std::string::npos;
        }
        EXPECT_EQ(times, 1) << e;
    }
}

// A small region stretched far past the screen (the white region sits at the atlas corner, where
// sampling has no slack) must draw what is in view and never take SDL out of bounds.
TEST_F(RendererTest, HugeAndBrokenSpritesDrawWhatIsInViewAndNothingElse) {
    struct Case {
        const char* what;
        std::string object;
        Rgb centre;  // what the middle of the view shows
    };
    const std::string sliced = R"(, "dimensions": [1000000, 1000000], "borderLeft": 4,
                                  "borderRight": 4, "borderTop": 4, "borderBottom": 4)";
    const Case cases[] = {
        {"18 x 10 units", R"({"name": "Big", "scale": [112, 62], "components": [
             {"type": "Sprite", "sprite": "white"}]})",
         kWhite},
        {"18 x 10 units, turned", R"({"name": "Big", "scale": [112, 62], "rotation": 30,
             "components": [{"type": "Sprite", "sprite": "white"}]})",
         kWhite},
        {"scale 1000", R"({"name": "Big", "scale": 1000, "components": [
             {"type": "Sprite", "sprite": "blue"}]})",
         kBlue},
        {"scale 1000, turned", R"({"name": "Big", "scale": 1000, "rotation": 10, "components": [
             {"type": "Sprite", "sprite": "white"}]})",
         kWhite},
        {"scale 1e30", R"({"name": "Big", "scale": 1e30, "rotation": 10, "components": [
             {"type": "Sprite", "sprite": "white"}]})",
         kWhite},
        {"four quarters, off centre", R"({"name": "Big", "scale": 400, "position": [30, -30],
             "components": [{"type": "Sprite", "sprite": "quad"}]})",
         kRed},
        {"sliced, a million pixels", sprite("Big", "white", 0, 0, 0, 0, "SlicedSprite", sliced),
         kWhite},
        {"sliced, turned", R"({"name": "Big", "rotation": 45, "components": [
             {"type": "SlicedSprite", "sprite": "white", "dimensions": [1000000, 1000000],
              "borderLeft": 4, "borderRight": 4, "borderTop": 4, "borderBottom": 4}]})",
         kWhite},
        {"scale 1e30, upright", R"({"name": "Big", "scale": 1e30, "components": [
             {"type": "Sprite", "sprite": "white"}]})",
         kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // A small sprite in front shows the rest of the frame still draws.
        ASSERT_TRUE(start(scene({camera("Camera", 0, 0, 0, true), c.object,
                                 sprite("Front", "green", 0.7f, 0.7f, -1)})));
        capture();
        EXPECT_EQ(at(0, 0), c.centre);
        EXPECT_EQ(at(-0.9f, -0.9f), c.centre);
        EXPECT_EQ(at(0.7f, 0.7f), kGreen);
        EXPECT_TRUE(game->log.texts(engine::LogLevel::Error).empty());
    }

    // Scene files refuse non-finite numbers, but code can still produce them.
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (engine::Vec3 scale : {engine::Vec3{inf, 1, 1}, engine::Vec3{NAN, NAN, 1}}) {
        SCOPED_TRACE(scale.x);
        game->find("Big")->setLocalScale(scale);
        capture();
        EXPECT_EQ(at(0, 0), kSky);
        EXPECT_EQ(at(0.7f, 0.7f), kGreen);
    }
}

// Cutting a stretched sprite at the screen must not move its picture. Each atlas texel here is
// 50 pixels and the quarters meet at (0.3, -0.2). SDL copies an upright quad from whole texels,
// so its cut has to fall on texel edges: the samples sit at the texel centres next to the meeting
// point, where filtering leaves the texel's own colour. SDL's turned triangles place texels to
// within about one, so those samples keep a texel away.
TEST_F(RendererTest, SpritesCutAtTheScreenKeepTheirPicture) {
    struct Case {
        const char* what;
        int rotation;
        float left, right, bottom, top;  // where to sample
        Rgb upperLeft, upperRight, lowerLeft, lowerRight;
    };
    const Case cases[] = {
        {"upright", 0, 0.05f, 0.55f, -0.45f, 0.05f, kRed, kGreen, kBlue, kWhite},
        {"a quarter turn", 90, -0.5f, 0.85f, -0.85f, 0.4f, kGreen, kWhite, kRed, kBlue},
    };
    auto near = [](Rgb a, Rgb b) {
        return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_TRUE(
            start(scene({camera("Camera", 0, 0, 0, true),
                         R"({"name": "Big", "scale": 50, "position": [0.3, -0.2],
                                     "rotation": )" +
                             std::to_string(c.rotation) +
                             R"(, "components": [{"type": "Sprite", "sprite": "quad"}]})"})));
        capture();
        EXPECT_PRED2(near, at(c.left, c.top), c.upperLeft);
        EXPECT_PRED2(near, at(c.right, c.top), c.upperRight);
        EXPECT_PRED2(near, at(c.left, c.bottom), c.lowerLeft);
        EXPECT_PRED2(near, at(c.right, c.bottom), c.lowerRight);
    }
}

TEST_F(RendererTest, ScreenshotErrorsNameTheFile) {
    ASSERT_TRUE(start(scene({camera("Camera", 0, 0, 0, true)})));
    capture();
    EXPECT_EQ(at(0, 0), kSky);
    const auto file = dir.path() / "no such folder" / "shot.png";
    engine::Status s = renderer->saveScreenshot(file);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().message.find(file.string()), std::string::npos) << s.error().message;
    // A full disk: the file opens and the write fails; this used to pass for success.
    s = renderer->saveScreenshot("/dev/full");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message, "/dev/full: cannot write the screenshot: No space left on device");
}

}  // namespace

TEST_F(RendererTest, DebugViewTintsTheLevelCamerasDrawingByRootNameOnly) {
    // A white sprite on a child of "Rail", a white batch on "Prop", and a white button under
    // a UI camera; the level camera is the one tagged "MainCamera".
    std::string level = camera("Level", 0, 0, 0, true);
    level.insert(level.find("\"position\""), R"("tag": "MainCamera", )");
    ASSERT_TRUE(start(
        scene({level, camera("UI", 100, 100, 1, false),
               R"({"name": "Rail", "children": [)" + sprite("Middle", "white", -0.5f, 0) + "]}",
               R"({"name": "Prop", "position": [0.5, 0, 0],
             "components": [{"type": "StaticSpriteBatcher"}]})",
               sprite("Button", "white", 100, 100)})));
    auto* batcher = game->component<engine::StaticSpriteBatcher>("Prop");
    engine::BatchedSprite e;
    e.type = engine::BatchedSprite::Type::Sprite;
    e.spriteId = "white";
    batcher->batchedSprites = {e};
    batcher->build();
    auto tinted = [](const char* name) {
        const engine::Color c = engine::colorFromText(name);
        return Rgb{int(std::lround(255 * c.r)), int(std::lround(255 * c.g)),
                   int(std::lround(255 * c.b))};
    };
    ASSERT_NE(tinted("Rail"), tinted("Prop"));

    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        renderer->setNameTint(on);
        EXPECT_EQ(renderer->nameTint(), on);
        game->frame();
        capture();
        EXPECT_EQ(at(-0.5f, 0), on ? tinted("Rail") : kWhite);
        EXPECT_EQ(at(0.5f, 0), on ? tinted("Prop") : kWhite);
        EXPECT_EQ(at(100, 100, 100, 100), kWhite);  // the UI keeps its colours
        EXPECT_EQ(at(0, 0.6f), kSky);
    }
}
