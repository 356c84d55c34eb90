// The shipped levels as the off-screen renderer draws them: soil, sky and big pivots show where
// the scenes put them, and a rail drawn through the editor becomes one batched draw.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "app/validate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/input/scripted_input.h"
#include "platform/physics2d/physics2d.h"
#include "platform/render/renderer.h"
#include "support/png_image.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace {

using testing_support::Rgb;
using testing_support::TempDir;
using Image = testing_support::PngImage;
using testing_support::TestGame;

constexpr int kWidth = 1280, kHeight = 720;
// Linear filtering and tinting blur a texel by a few steps at most.
constexpr int kTolerance = 12;

int distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The colours the atlas gives the regions the checks look for, read from the shipped art so a
// repainted region does not break the test.
struct Palette {
    std::set<Rgb> sky, soil;
    Rgb bigPivot;  // the big pivot's centre texel
};

const Palette& atlas() {
    static const Palette palette = [] {
        Palette p;
        const auto root = testing_support::shippedAssets() / "Sprites";
        std::ifstream in(root / "Game.json");
        const auto regions = nlohmann::json::parse(in).at("sprites");
        const Image image(root / "Game.png");
        EXPECT_TRUE(image.ok()) << IMG_GetError();
        if (!image.ok()) {
            return p;
        }
        auto rect = [&](const char* name) { return regions.at(name).at("rect"); };
        auto colours = [&](const char* name) {
            const auto r = rect(name);
            return image.colours(r[0], r[1], r[2], r[3]);
        };
        // Every backdrop's sky (with its clouds, which drift high in a tall view) and soil:
        // the levels stand in several.
        for (const char* theme : {"", "_dusk", "_winter"}) {
            for (auto [base, into] : {std::pair{"sky", &p.sky}, std::pair{"cloud", &p.sky},
                                      std::pair{"terrain", &p.soil}}) {
                const std::string name = std::string(base) + theme;
                if (regions.contains(name)) {
                    into->merge(colours(name.c_str()));
                }
            }
        }
        const auto r = rect("big_pivot");
        p.bigPivot = image.pixel(r[0].get<int>() + r[2].get<int>() / 2,
                                 r[1].get<int>() + r[3].get<int>() / 2);
        return p;
    }();
    return palette;
}

// Whether c is (within the tolerance) one of the colours.
bool among(Rgb c, const std::set<Rgb>& colours) {
    return std::any_of(colours.begin(), colours.end(),
                       [&](Rgb k) { return distance(c, k) <= kTolerance; });
}

// A shipped level loaded into a game with a 1280×720 headless renderer and scripted input, its
// first frame run.
class LevelView {
  public:
    ~LevelView() {
        if (renderer) {
            game.engine().removeSystem(renderer.get());
        }
        game.engine().removeSystem(&input);
    }

    void start(int level) {
        auto r = engine::Renderer::create(game.engine(),
                                          {.headless = true, .width = kWidth, .height = kHeight});
        ASSERT_TRUE(r.ok()) << r.error().message;
        renderer = std::move(*r);
        ASSERT_EQ(renderer->screenSize().x, kWidth);
        game.engine().addSystem(renderer.get());
        const engine::Status s =
            play::startLevel(game.engine(), input, std::to_string(level), std::nullopt);
        ASSERT_TRUE(s.ok()) << s.error().message;
        camera = engine::mainCamera(game.world());
        ASSERT_NE(camera, nullptr);
    }

    // The world as it stands now, drawn and read back.
    std::unique_ptr<Image> capture() {
        const auto file = dir.path() / "shot.png";
        const engine::Status s = renderer->saveScreenshot(file);
        EXPECT_TRUE(s.ok()) << s.error().message;
        auto image = std::make_unique<Image>(file);
        EXPECT_TRUE(image->ok()) << IMG_GetError();
        if (image->ok()) {
            EXPECT_EQ(image->width(), kWidth);
            EXPECT_EQ(image->height(), kHeight);
        }
        return image;
    }

    // The pixel a world point shows at through the level camera (screen y runs up, rows down).
    Rgb at(const Image& image, engine::Vec3 world) const {
        const engine::Vec2 p = camera->worldToScreenPoint(world);
        const int x = int(std::floor(p.x)), y = kHeight - 1 - int(std::floor(p.y));
        EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight)
            << "(" << world.x << ", " << world.y << ") is off screen";
        return image.pixel(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
    }

    // Centres the view on a point; screenshots draw the world as it stands, so nothing (the
    // camera's follow script included) runs in between to move it back.
    void moveCameraTo(engine::Vec3 world) {
        engine::GameObject& o = camera->gameObject();
        o.setLocalPosition({world.x, world.y, o.position().z});
    }

    TempDir dir;
    TestGame game;
    engine::ScriptedInput input{{float(kWidth), float(kHeight)}};
    std::unique_ptr<engine::Renderer> renderer;
    engine::Camera* camera = nullptr;
};

// A point on the top of the first ground, from its collider, as near its middle as the view
// shows: the soil drawn over it starts there.
engine::Vec3 groundTop(engine::World& world, const engine::Camera& camera) {
    std::vector<engine::GameObject*> grounds = world.findAllWithTag("Ground");
    if (grounds.empty()) {
        ADD_FAILURE() << "no object tagged Ground";
        return {};
    }
    const engine::GameObject* g = grounds.front();
    const auto* box = g->getComponent<engine::BoxCollider2D>();
    const engine::Vec3 p = g->position();
    const float half = box ? box->size.x / 2 : 0;
    const engine::CameraExtents e = camera.visibleExtents();
    const float viewX = camera.gameObject().position().x;
    const float x = std::clamp(p.x, std::max(p.x - half, viewX + e.xMin) + 0.5f,
                               std::min(p.x + half, viewX + e.xMax) - 0.5f);
    return {x, p.y + (box ? box->size.y / 2 : 0), 0};
}

TEST(ShippedRender, EachLevelShowsSoilSkyAndItsBigPivots) {
    const Palette& palette = atlas();
    ASSERT_FALSE(palette.sky.empty());
    ASSERT_FALSE(palette.soil.empty());
    for (int level : play::shippedLevels(testing_support::shippedAssets())) {
        SCOPED_TRACE("Level" + std::to_string(level));
        LevelView v;
        v.start(level);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const std::unique_ptr<Image> shot = v.capture();
        ASSERT_TRUE(shot->ok());

        std::map<Rgb, int> counts;
        for (int y = 0; y < kHeight; y += 4) {
            for (int x = 0; x < kWidth; x += 4) {
                ++counts[shot->pixel(x, y)];
            }
        }
        int commonest = 0;
        for (const auto& [c, n] : counts) {
            commonest = std::max(commonest, n);
        }
        EXPECT_GT(counts.size(), 200u) << "a drawn level has many colours";
        EXPECT_LT(commonest, (kWidth / 4) * (kHeight / 4) / 2) << "no colour fills half the frame";

        // Below the ground's top only soil is drawn, and high above (clear of clouds, hills and
        // controls) only the sky; a layer drawn in the wrong place or not at all shows here.
        const engine::Vec3 top = groundTop(v.game.world(), *v.camera);
        const Rgb soil = v.at(*shot, {top.x, top.y - 1.5f, 0});
        EXPECT_TRUE(among(soil, palette.soil)) << "soil below the ground's top: " << soil;
        EXPECT_FALSE(among(soil, palette.sky)) << soil;
        // The level opens framed, zoomed out as far as it needs: the point is taken on the
        // screen, under the top row of controls and right of the level's number, clear of any
        // big pivot that stands high.
        engine::Vec3 high{};
        for (float sx : {0.77f, 0.62f, 0.9f}) {
            high = v.camera->screenToWorldPoint({kWidth * sx, kHeight * 0.8f});
            bool clear = true;
            for (engine::GameObject* p : v.game.world().findAllWithTag("BigPivot")) {
                const engine::Vec3 d = p->position() - high;
                clear = clear && d.x * d.x + d.y * d.y > 1.0f;
            }
            if (clear) {
                break;
            }
        }
        const Rgb sky = v.at(*shot, high);
        EXPECT_TRUE(among(sky, palette.sky)) << "sky high above: " << sky;
        EXPECT_FALSE(among(sky, palette.soil)) << sky;

        // Each pivot, brought to the middle of the view, is drawn in its own colour over
        // whatever lies behind it.
        std::vector<engine::GameObject*> pivots = v.game.world().findAllWithTag("BigPivot");
        EXPECT_GE(pivots.size(), 2u);
        std::vector<Rgb> shown;
        for (engine::GameObject* p : pivots) {
            v.moveCameraTo(p->position());
            shown.push_back(v.at(*v.capture(), p->position()));
        }
        for (engine::GameObject* p : pivots) {
            p->setActive(false);
        }
        for (size_t i = 0; i < pivots.size(); ++i) {
            const engine::Vec3 p = pivots[i]->position();
            SCOPED_TRACE("big pivot at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
            v.moveCameraTo(p);
            const Rgb behind = v.at(*v.capture(), p);
            EXPECT_LE(distance(shown[i], palette.bigPivot), kTolerance)
                << shown[i] << " is not the pivot's " << palette.bigPivot;
            EXPECT_GT(distance(shown[i], behind), 3 * kTolerance)
                << "the pivot " << shown[i] << " must stand out from " << behind;
        }
    }
}

TEST(ShippedRender, ARailDrawnInTheEditorBecomesOneBatch) {
    LevelView v;
    v.start(1);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    auto solution =
        play::loadSolution(testing_support::shippedAssets() / "Solutions" / "Level1.json");
    ASSERT_TRUE(solution.ok()) << solution.error().message;
    ASSERT_FALSE(solution->strokes.empty());
    const play::Stroke stroke = solution->strokes.front();
    ASSERT_EQ(stroke.kind, "Rail");
    const engine::Vec3 middle{(stroke.from.x + stroke.to.x) / 2, (stroke.from.y + stroke.to.y) / 2,
                              0};
    ASSERT_TRUE(v.game.world().findAllWithTag("Rail").empty());
    const int batchesBefore = v.renderer->lastFrameStats().batches;
    const Rgb before = v.at(*v.capture(), middle);

    play::Solution one;
    one.strokes = {stroke};
    const engine::Status s = play::drawSolution(v.game.engine(), v.input, one);
    ASSERT_TRUE(s.ok()) << s.error().message;

    std::vector<engine::GameObject*> rails = v.game.world().findAllWithTag("Rail");
    ASSERT_EQ(rails.size(), 1u);
    for (const char* part : {"BeginPivot", "EndPivot", "Middle"}) {
        EXPECT_EQ(rails[0]->findChild(part), nullptr) << part << " is baked into the batch";
    }
    EXPECT_EQ(v.renderer->lastFrameStats().batches, batchesBefore + 1);
    const Rgb after = v.at(*v.capture(), middle);
    EXPECT_GT(distance(before, after), 3 * kTolerance)
        << "the rail shows across the gap: " << before << " then " << after;
}

}  // namespace
