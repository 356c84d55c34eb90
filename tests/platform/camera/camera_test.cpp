// The orthographic camera: visible extents from the pixel scale, the zoom factor and the
// screen's aspect, and the conversions of screen pixels (bottom-left origin) to world points.

#include "platform/camera/camera.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/input/scripted_input.h"
#include "support/test_game.h"

using engine::Camera;
using engine::CameraExtents;
using engine::ScriptedInput;
using engine::Vec2;
using engine::Vec3;
using testing_support::TestGame;

namespace {

// A camera at (3, -2, -10) with a toolkit camera of the given scale and zoom, and one
// without a toolkit camera.
std::string cameraScene(float pixelsPerMeter, float zoomFactor) {
    return R"({"objects": [
      {"name": "Level camera", "tag": "MainCamera", "position": [3, -2, -10], "components": [
        {"type": "Camera"},
        {"type": "ToolkitCamera", "pixelsPerMeter": )" +
           std::to_string(pixelsPerMeter) + R"(, "zoomFactor": )" + std::to_string(zoomFactor) +
           R"(}]},
      {"name": "Plain camera", "position": [0, 0, -5],
       "components": [{"type": "Camera", "orthographicSize": 5}]}]})";
}

// A scene on its own engine, optionally with a ScriptedInput of a given screen size.
struct CameraRig {
    CameraRig(float pixelsPerMeter, float zoomFactor, std::optional<Vec2> screen) {
        if (screen) {
            input.emplace(*screen);
            game.engine().addSystem(&*input);
        }
        game.load(cameraScene(pixelsPerMeter, zoomFactor));
        game.frame();  // the input system publishes its screen size at the frame's start
    }
    Camera& level() { return *game.component<Camera>("Level camera"); }
    Camera& plain() { return *game.component<Camera>("Plain camera"); }

    std::optional<ScriptedInput> input;  // first, so it outlives the engine
    TestGame game{testing_support::shippedAssets(), false};
};

void expectExtents(const CameraExtents& e, float xMax, float yMax, const char* what) {
    EXPECT_FLOAT_EQ(e.xMax, xMax) << what;
    EXPECT_FLOAT_EQ(e.xMin, -xMax) << what;
    EXPECT_FLOAT_EQ(e.yMax, yMax) << what;
    EXPECT_FLOAT_EQ(e.yMin, -yMax) << what;
}

}  // namespace

TEST(CameraTest, ExtentsFollowPixelScaleZoomAndAspect) {
    struct Case {
        const char* what;
        float p, zoom;
        std::optional<Vec2> screen;
        float xMax, yMax;
    };
    const Case cases[] = {
        {"design screen", 100, 1, Vec2{1280, 720}, 6.4f, 3.6f},
        {"zoomed in shows less", 100, 2, Vec2{1280, 720}, 3.2f, 1.8f},
        {"a wider screen sees more, not taller", 100, 1, Vec2{1600, 720}, 8, 3.6f},
        {"a taller window keeps the design width", 100, 1, Vec2{1280, 1440}, 6.4f, 7.2f},
        {"4:3 keeps the design width", 100, 1, Vec2{800, 600}, 6.4f, 4.8f},
        {"4:3 zoomed in", 100, 2, Vec2{800, 600}, 3.2f, 2.4f},
        {"pixel scale", 50, 1, Vec2{1280, 720}, 12.8f, 7.2f},
        {"no input system: 1280x720", 100, 1, std::nullopt, 6.4f, 3.6f},
        {"a screen of no size: 1280x720", 100, 1, Vec2{0, 0}, 6.4f, 3.6f},
        {"a zoom factor of 0 counts as 1", 100, 0, Vec2{1280, 720}, 6.4f, 3.6f},
    };
    for (const Case& c : cases) {
        CameraRig rig(c.p, c.zoom, c.screen);
        expectExtents(rig.level().visibleExtents(), c.xMax, c.yMax, c.what);
    }
}

TEST(CameraTest, WithoutToolkitCameraOrthographicSizeIsTheHalfHeight) {
    CameraRig rig(100, 1, Vec2{1600, 800});
    expectExtents(rig.plain().visibleExtents(), 10, 5, "orthographicSize 5 at 2:1");
}

// The controls' camera keeps at least fitWidth across: wider screens see more width, narrower
// ones (4:3, portrait) more height, never less than orthographicSize.
TEST(CameraTest, FitWidthKeepsTheWidthOnNarrowScreens) {
    CameraRig rig(100, 1, Vec2{1280, 720});
    Camera& camera = rig.plain();
    camera.orthographicSize = 3.6f;
    camera.fitWidth = 12.8f;
    struct Case {
        Vec2 screen;
        float xMax, yMax;
    };
    const Case cases[] = {
        {{1280, 720}, 6.4f, 3.6f}, {{2560, 1080}, 3.6f * 2560 / 1080, 3.6f},
        {{800, 600}, 6.4f, 4.8f},  {{1080, 1920}, 6.4f, 6.4f * 1920 / 1080},
        {{0, 0}, 6.4f, 3.6f},  // no size yet: the design screen
    };
    for (const Case& c : cases) {
        expectExtents(camera.visibleExtents(c.screen), c.xMax, c.yMax, "fitWidth 12.8");
    }
}

TEST(CameraTest, ScreenPointsMapFromTheBottomLeftCorner) {
    CameraRig rig(100, 2, Vec2{1280, 720});  // visible: x 3 ± 3.2, y −2 ± 1.8
    struct Case {
        Vec2 pixels;
        Vec3 world;
    };
    const Case cases[] = {
        {{0, 0}, {-0.2f, -3.8f, -10}},     {{640, 360}, {3, -2, -10}},
        {{1280, 720}, {6.2f, -0.2f, -10}}, {{960, 540}, {4.6f, -1.1f, -10}},
        {{-640, 0}, {-3.4f, -3.8f, -10}},  // off the screen keeps the same scale
    };
    for (const Case& c : cases) {
        const Vec3 w = rig.level().screenToWorldPoint(c.pixels);
        EXPECT_NEAR(w.x, c.world.x, 1e-5f) << c.pixels.x << ", " << c.pixels.y;
        EXPECT_NEAR(w.y, c.world.y, 1e-5f) << c.pixels.x << ", " << c.pixels.y;
        EXPECT_EQ(w.z, c.world.z);
    }
    // Moving the camera moves the mapping with it at once.
    rig.game.find("Level camera")->setPosition({0, 0, 4});
    const Vec3 centre = rig.level().screenToWorldPoint({640, 360});
    EXPECT_EQ(centre, (Vec3{0, 0, 4}));
}

TEST(CameraTest, RaysStartOnTheCameraPlaneAndLookAlongZ) {
    CameraRig rig(100, 1, Vec2{1280, 720});
    const engine::Ray r = rig.level().screenPointToRay({1280, 0});
    EXPECT_FLOAT_EQ(r.origin.x, 9.4f);
    EXPECT_FLOAT_EQ(r.origin.y, -5.6f);
    EXPECT_EQ(r.origin.z, -10);
    EXPECT_EQ(r.direction, (Vec3{0, 0, 1}));
}

TEST(CameraTest, MainCameraIsTheOneTaggedMainCamera) {
    CameraRig rig(100, 1, std::nullopt);
    EXPECT_EQ(engine::mainCamera(rig.game.world()), &rig.level());
    rig.game.find("Level camera")->setActive(false);
    EXPECT_EQ(engine::mainCamera(rig.game.world()), nullptr);
}

TEST(CameraTest, WorldToScreenUndoesScreenToWorld) {
    struct Case {
        const char* what;
        float p, zoom;
        Vec2 screen;
    };
    const Case cases[] = {
        {"design screen", 100, 1, {1280, 720}},
        {"zoomed in on a wide screen", 100, 2, {1600, 720}},
        {"small pixel scale on a tall screen", 40, 0.5f, {720, 1280}},
    };
    const Vec2 pixels[] = {{0, 0}, {640, 360}, {1280, 720}, {17.5f, 703}, {-300, 2000}};
    for (const Case& c : cases) {
        CameraRig rig(c.p, c.zoom, c.screen);
        for (Vec2 px : pixels) {
            const Vec2 back = rig.level().worldToScreenPoint(rig.level().screenToWorldPoint(px));
            EXPECT_NEAR(back.x, px.x, 1e-2f) << c.what << " at " << px.x << ", " << px.y;
            EXPECT_NEAR(back.y, px.y, 1e-2f) << c.what << " at " << px.x << ", " << px.y;
        }
    }
    // A known point: the camera's own position shows at the screen's centre, whatever its z.
    CameraRig rig(100, 1, Vec2{1280, 720});
    const Vec2 centre = rig.level().worldToScreenPoint({3, -2, 42});
    EXPECT_FLOAT_EQ(centre.x, 640);
    EXPECT_FLOAT_EQ(centre.y, 360);
}
