// The camera's follow during a run: the smoothing, the distance rule and the bounds.

#include "level/smooth_follow.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/camera/toolkit_camera.h"
#include "platform/engine/engine.h"
#include "platform/toolkit/sprites.h"
#include "support/test_game.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using testing_support::TestGame;

namespace {

// A camera over a level from x = left to x = right and y = -10 to 10, and a stand-in for
// the vehicle's torso. The view is 12.8 × 7.2 units (pixel scale 100, 1280×720).
std::string followScene(Vec3 camera, Vec3 torso, float left = -20, float right = 20) {
    // Formats a position as a JSON array for the scene text. The markers further down carry 99 in
    // the coordinate that is not their bound, so a bound read from the wrong axis lands far from
    // the 13.6 and 6.4 the tests expect.
    auto v = [](Vec3 p) {
        return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
               "]";
    };
    return R"({"objects": [
      {"name": "Camera", "position": )" +
           v(camera) + R"(, "components": [
        {"type": "ToolkitCamera", "pixelsPerMeter": 100},
        {"type": "SmoothFollow", "start": true, "vehicle": "Torso", "left": "Left",
         "right": "Right", "top": "Top", "bottom": "Bottom"}]},
      {"name": "Torso", "position": )" +
           v(torso) + R"(},
      {"name": "Left", "position": [)" +
           std::to_string(left) + R"(, 99]},
      {"name": "Right", "position": [)" +
           std::to_string(right) + R"(, 99]},
      {"name": "Top", "position": [99, 10]},
      {"name": "Bottom", "position": [99, -10]}]})";
}

}  // namespace

// The first row by hand: omega = 2 / 0.3 = 6.667, x = omega / 60 = 0.1111 and the decay 1 / (1 + x
// + 0.48x² + 0.235x³) = 0.89497. That gives 10 - (10 + 1.1111) * 0.89497 = 0.05592. The overshoot
// row would reach about 1.497 by the same steps, past its target 1, so it must land on 1 with
// speed 0.
TEST(SmoothDampTest, MatchesHandComputedSteps) {
    struct Case {
        float current, target, speed, smoothTime, dt;
        float result, speedAfter;
    };
    const float f = 1.0f / 60;
    const Case cases[] = {
        {0, 10, 0, 0.3f, f, 0.0559201f, 6.629387f},      // from rest
        {0, 10, 5, 0.3f, f, 0.1305007f, 10.60702f},      // already moving towards the target
        {10, 0, 0, 0.3f, f, 9.94408f, -6.629387f},       // the other way
        {0, -4, -20, 0.3f, f, -0.3206904f, -18.56228f},  // braking on the way
        {0, 1, 0, 0.3f, 0.5f, 0.7641129f, 1.209677f},    // a long frame
        {0, 1, 0, 0, f, 0.9999618f, 0.7612634f},         // smoothing time held at 0.0001
        {2, 2, 0, 0.3f, f, 2, 0},                        // at the target
        {1, 1, -3, 0.3f, f, 1, 0},                       // at the target, moving away: stops
        {0, 1, 100, 0.3f, f, 1, 0},                      // would overshoot: lands, stops
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " -> " + std::to_string(c.target) + " at " +
                     std::to_string(c.speed));
        // The speed goes in and comes out through the same variable, so each case needs its own
        // copy.
        float speed = c.speed;
        EXPECT_NEAR(smoothDamp(c.current, c.target, speed, c.smoothTime, c.dt), c.result, 2e-5);
        EXPECT_NEAR(speed, c.speedAfter, 2e-4);
    }
}

TEST(SmoothFollowTest, ViewHalfExtentsFitTheDesignHeight) {
    struct Case {
        float pixels, zoom;
        Vec2 screen;
        Vec2 half;
    };
    // The half height is 720 / 2 / 100 = 3.6 whatever the window, and the half width is that times
    // the aspect ratio: 3.6 * 1280 / 720 = 6.4 and 3.6 * 2400 / 1080 = 8.
    const Case cases[] = {
        {100, 1, {1280, 720}, {6.4f, 3.6f}},
        {100, 1, {2400, 1080}, {8, 3.6f}},    // a wider screen sees more, not taller
        {50, 2, {1280, 720}, {6.4f, 3.6f}},   // zoom divides what pixel scale gives
        {100, 1, {0, 0}, {6.4f, 3.6f}},       // no window: 1280×720
        {100, 0, {1280, 720}, {6.4f, 3.6f}},  // an unusable zoom counts as 1
    };
    for (const Case& c : cases) {
        engine::ToolkitCamera camera;
        camera.pixelsPerMeter = c.pixels;
        camera.zoomFactor = c.zoom;
        const Vec2 half = camera.viewHalfExtents(c.screen);
        EXPECT_NEAR(half.x, c.half.x, 1e-5) << c.pixels << " " << c.zoom << " " << c.screen.x;
        EXPECT_NEAR(half.y, c.half.y, 1e-5) << c.pixels << " " << c.zoom << " " << c.screen.x;
    }
}

TEST(SmoothFollowTest, FollowsWithinTenUnitsDepthIncludedAndWaitsBeyond) {
    struct Case {
        const char* what;
        Vec3 camera, torso;
        bool follows;
    };
    // Distances in three dimensions: √(4 + 1 + 25) = 5.5 follows, √(100 + 0.25 + 0.25) = 10.02
    // waits, and √(64 + 36) is exactly 10 and waits too, so the limit itself is out of reach.
    const Case cases[] = {
        {"near, depth 5", {0, 0, -5}, {2, 1, 0}, true},
        {"depth 10 alone", {0, 0, -10}, {0.5f, 0.5f, 0}, false},
        {"depth 8 and 6 across", {0, 0, -8}, {6, 0, 0}, false},
        {"12 across", {0, 0, 0}, {12, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame game;
        ASSERT_TRUE(game.load(followScene(c.camera, c.torso)));
        game.frames(30);
        const Vec3 at = game.find("Camera")->position();
        EXPECT_EQ(at.z, c.camera.z);
        // Each torso differs from its camera in x, so a camera that follows has to move in x, and
        // one that waits must keep the very same value.
        EXPECT_EQ(at.x != c.camera.x, c.follows) << at.x;
    }
}

TEST(SmoothFollowTest, ACameraLeftBehindStaysAndKeepsItsSpeed) {
    TestGame game;
    ASSERT_TRUE(game.load(followScene({0, 0, -5}, {3, 0, 0})));
    game.frames(5);
    SmoothFollow& follow = *game.component<SmoothFollow>("Camera");
    const Vec3 stopped = game.find("Camera")->position();
    const Vec2 speed = follow.velocity;
    // Without a speed above zero here, the check that the speed is kept would prove nothing.
    ASSERT_GT(speed.x, 0);
    game.find("Torso")->setPosition({3, -30, 0});  // the vehicle falls away
    game.frames(10);
    EXPECT_EQ(game.find("Camera")->position(), stopped);
    // Exact equality: out of reach, the speed is neither cleared nor damped.
    EXPECT_EQ(follow.velocity, speed);
    follow.start = false;
    // The torso is back within √(9 + 25) = 5.8 units at most, so only the cleared start flag can
    // hold the camera now.
    game.find("Torso")->setPosition({3, 0, 0});
    game.frames(10);
    EXPECT_EQ(game.find("Camera")->position(), stopped) << "not following while start is false";
}

TEST(SmoothFollowTest, StopsAtTheBoundsAndInANarrowLevelTheUpperBoundWins) {
    struct Case {
        const char* what;
        float left, right;
        Vec3 camera, torso;
        float x;
    };
    // The camera is limited to left + 6.4 and right - 6.4. In a narrow level these cross, and the
    // camera's place decides: below 8.4 it is lifted to 8.4 and not then cut to -3.4. From 9 it is
    // cut to -3.4, where the torso at 9.5 is 13.8 units away, beyond the follow distance, so it
    // stays there for the remaining frames.
    const Case cases[] = {
        // The view's right edge meets the marker at x = 20 - 6.4.
        {"right bound", -20, 20, {11, 0, -5}, {19, 0, 0}, 13.6f},
        {"left bound", -20, 20, {-11, 0, -5}, {-19, 0, 0}, -13.6f},
        // Lower bound 2 + 6.4 = 8.4, upper 3 - 6.4 = -3.4.
        {"narrow, below the lower bound", 2, 3, {0, 0, -5}, {1, 0, 0}, 8.4f},
        {"narrow, at or above the lower bound", 2, 3, {9, 0, -5}, {9.5f, 0, 0}, -3.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame game;
        ASSERT_TRUE(game.load(followScene(c.camera, c.torso, c.left, c.right)));
        game.frames(60);
        EXPECT_NEAR(game.find("Camera")->position().x, c.x, 1e-5);
    }
    TestGame game;
    // The torso starts √(25 + 25) = 7.1 units away, within reach, and sits above the limit 6.4, so
    // the camera is pulled against the top bound.
    ASSERT_TRUE(game.load(followScene({0, 4, -5}, {0, 9, 0})));
    game.frames(120);
    EXPECT_NEAR(game.find("Camera")->position().y, 10 - 3.6f, 1e-5) << "top bound";
}
