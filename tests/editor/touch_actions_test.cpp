// The editor's gesture steps: which presses belong to the editor, the debug lines, pan with
// its dead zone, pinch zoom and its limits, and the bounds the camera stays in.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/editor_scene.h"
#include "platform/camera/camera.h"

using editor_testing::Allowances;
using editor_testing::Bounds;
using editor_testing::EditorRig;
using engine::Vec2;
using engine::Vec3;

namespace {

using Lines = std::vector<std::string>;

constexpr Vec2 kCentre{640, 360};
// Over the one on-screen control, which sits where the level shows (3, 2).
constexpr Vec2 kOnControl{940, 560};

void expectNear(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

}  // namespace

TEST(TouchActionsTest, EachEditorGestureLogsMDownAndMUp) {
    EditorRig rig;
    rig.input.press(kCentre).moveTo({700, 300}, 3).release().tap({100, 100});
    rig.play();
    EXPECT_EQ(rig.debugLines(), (Lines{"mDown", "mUp", "mDown", "mUp"}))
        << "a tap that lands and lifts within one frame is released too";
    EXPECT_FALSE(rig.editor().mDowm);
}

TEST(TouchActionsTest, APressOnAControlStartsNoGesture) {
    // A big pivot lies under the control, so an editor press there would draw.
    EditorRig rig({{3, 2}});
    rig.input.press(kOnControl);
    rig.game.frame();
    EXPECT_FALSE(rig.editor().mDowm);
    rig.input.moveTo({400, 200}, 4).release();
    rig.play();
    EXPECT_EQ(rig.debugLines(), (Lines{"mDown"})) << "no release step follows";
    EXPECT_EQ(rig.camera().position(), (Vec3{0, 0, -10})) << "no move step either";
    EXPECT_EQ(rig.countTagged("Rail"), 0);
    EXPECT_EQ(rig.level().rails, 3);
    EXPECT_TRUE(rig.editor().touchPivotPos == TouchActions::kNoPivot);
}

TEST(TouchActionsTest, OneFingerPansOnlyBeyondTheDeadZone) {
    // Find the pixel whose world point lies exactly the single-precision 0.1 from the centre:
    // that distance already counts as beyond the dead zone (0.1f > 0.1 in double).
    float exactTenth = 0;
    {
        EditorRig probe;
        const engine::Camera& cam = *probe.camera().getComponent<engine::Camera>();
        for (float x = 649.5f; x < 650.5f; x = std::nextafter(x, 1000.0f)) {
            if (cam.screenToWorldPoint({x, 360}).x == 0.1f) {
                exactTenth = x;
                break;
            }
        }
        ASSERT_NE(exactTenth, 0) << "no pixel maps onto 0.1f";
    }
    struct Case {
        const char* what;
        Vec2 to;
        bool run;
        bool pans;
    };
    const Case cases[] = {
        {"9 px, 0.09 units", {649, 360}, false, false},
        {"exactly 0.1f", {exactTenth, 360}, false, true},
        {"11 px", {651, 360}, false, true},
        {"a long drag", {900, 160}, false, true},
        {"a long drag in run mode", {900, 160}, true, true},
        {"vertical, within the dead zone", {640, 351}, false, false},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        rig.vars().levelStart = c.run;
        rig.input.press(kCentre).moveTo(c.to, 5);
        rig.play();
        TouchActions& ed = rig.editor();
        EXPECT_EQ(ed.moveCamera, c.pans) << c.what;
        if (c.pans) {
            // The world point pressed is under the finger again.
            const Vec3 under =
                rig.camera().getComponent<engine::Camera>()->screenToWorldPoint(c.to);
            expectNear(under, ed.beginPos, c.what);
        } else {
            EXPECT_EQ(rig.camera().position(), (Vec3{0, 0, -10})) << c.what;
        }
        // A finger that stops leaves the camera still.
        const Vec3 before = rig.camera().position();
        rig.input.wait(3).release();
        rig.play();
        EXPECT_EQ(rig.camera().position(), before) << c.what;
        EXPECT_FALSE(ed.moveCamera) << c.what << ": the release resets it";
    }
}

TEST(TouchActionsTest, APressOnAPivotNeverPans) {
    struct Case {
        const char* what;
        int rails;
        bool run;
    };
    const Case cases[] = {{"no rail left", 0, false}, {"run mode", 3, true}};
    for (const Case& c : cases) {
        EditorRig rig({{0, 0}}, {}, Allowances{.rails = c.rails});
        rig.vars().levelStart = c.run;
        rig.input.press(rig.px({0.3f, 0})).moveTo(rig.px({-3, 2}), 4);
        rig.play();
        TouchActions& ed = rig.editor();
        EXPECT_EQ(ed.touchPivotPos, (Vec3{0, 0, 0})) << c.what;
        EXPECT_FALSE(ed.construction) << c.what;
        EXPECT_EQ(rig.camera().position(), (Vec3{0, 0, -10})) << c.what;
        rig.input.release();
        rig.play();
        EXPECT_EQ(rig.countTagged("Rail"), 0) << c.what;
        EXPECT_EQ(rig.level().rails, c.rails) << c.what;
        EXPECT_TRUE(ed.touchPivotPos == TouchActions::kNoPivot) << c.what;
    }
}

TEST(TouchActionsTest, PinchZoomStaysWithinItsLimitsAndTheBounds) {
    struct Case {
        const char* what;
        float from, to;
        int steps;
        float zoom;
    };
    // stepPerSecond 60 at 1/60 s: every 50 px of spread adds 1 to the zoom factor.
    const Case cases[] = {
        {"spread a little", 100, 130, 1, 1.6f},
        {"pinch a little", 130, 110, 1, 0.6f},
        {"spread far: maxScale", 100, 400, 6, 2},
        {"pinch far: minScale", 400, 100, 6, 0.5f},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        // Against the right bound: at zoom 1 the camera may reach x = 20 − 6.4.
        rig.camera().setPosition({13.6f, 0, -10});
        rig.input.pinch(kCentre, c.from, c.to, c.steps);
        rig.play();
        EXPECT_FLOAT_EQ(rig.zoomFactor(), c.zoom) << c.what;
        const float hx = 6.4f / c.zoom;
        EXPECT_NEAR(rig.camera().position().x, std::min(13.6f, 20 - hx), 1e-4f) << c.what;
        EXPECT_EQ(rig.debugLines(), (Lines{"mDown", "mUp"}))
            << c.what << ": a press with two fingers is still a gesture";
        EXPECT_FALSE(rig.editor().zoom) << c.what;
    }
}

TEST(TouchActionsTest, TheMouseWheelZoomsAboutThePointerWithinTheLimits) {
    EditorRig rig;
    // (940, 560) shows the world point (3, 2) at zoom 1 with the camera at the origin.
    rig.input.wheel({940, 560}, 2);
    rig.play();
    EXPECT_FLOAT_EQ(rig.zoomFactor(), 1.21f);
    const Vec3 under = rig.camera().getComponent<engine::Camera>()->screenToWorldPoint({940, 560});
    EXPECT_NEAR(under.x, 3, 1e-4f);
    EXPECT_NEAR(under.y, 2, 1e-4f);
    EXPECT_TRUE(rig.debugLines().empty()) << "turning the wheel is no press";

    rig.input.wheel(kCentre, -40);
    rig.play();
    EXPECT_FLOAT_EQ(rig.zoomFactor(), 0.5f) << "minScale";
}

TEST(TouchActionsTest, APinchOnAPivotZoomsButNeitherDrawsNorPans) {
    EditorRig rig({{0, 0}});
    // The first finger, which drives the pointer, lands on the pivot.
    rig.input.pinch(kCentre, 40, 70, 2);
    rig.game.frame();
    EXPECT_TRUE(rig.editor().mDowm);
    EXPECT_FALSE(rig.editor().construction);
    rig.play();
    EXPECT_FLOAT_EQ(rig.zoomFactor(), 1.6f) << "an element would have refused the zoom";
    EXPECT_EQ(rig.countTagged("Rail"), 0);
    EXPECT_EQ(rig.camera().position(), (Vec3{0, 0, -10}));
    EXPECT_EQ(rig.level().rails, 3);
}

TEST(TouchActionsTest, APanStopsAtTheBoundsAndBoundsNarrowerThanTheViewZoomItIn) {
    // The view is 12.8 × 7.2. Bounds of 10 × 4 are smaller: the camera zooms in (by 1.8, the
    // height deciding) until the view fits, so a pan can never show beyond them.
    struct Case {
        const char* what;
        Bounds bounds;
        Vec2 pan;  // world units the finger moves the level by
        Vec2 camera;
        float zoom;
    };
    const float narrowX = 5 - 6.4f / 1.8f;
    const Case cases[] = {
        {"narrow bounds, panned down and left", {-5, 5, -2, 2}, {3, 1}, {-narrowX, 0}, 1.8f},
        {"narrow bounds, panned up and right", {-5, 5, -2, 2}, {-2, -2}, {narrowX, 0}, 1.8f},
        {"wide bounds stop at the edge", {-20, 20, -10, 10}, {-30, 0}, {13.6f, 0}, 1},
        {"inside wide bounds", {-20, 20, -10, 10}, {-1, 2}, {1, -2}, 1},
    };
    for (const Case& c : cases) {
        EditorRig rig({}, c.bounds);
        rig.input.press(kCentre).moveTo(rig.px(c.pan), 1);
        rig.play();
        const Vec3 p = rig.camera().position();
        EXPECT_NEAR(p.x, c.camera.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.y, c.camera.y, 1e-4f) << c.what;
        EXPECT_EQ(p.z, -10) << c.what;
        EXPECT_NEAR(rig.camera().getComponent<engine::ToolkitCamera>()->zoomFactor, c.zoom, 1e-4f)
            << c.what;
    }
}

TEST(TouchActionsTest, TheAllowanceIsTakenAtEachPressOfADrawingKind) {
    EditorRig rig;
    struct Step {
        const char* kind;
        int limit;
    };
    const Step steps[] = {{"Prop", 2}, {"Rail", 3}, {"Remove", 3}, {"Rope", 1}, {"Remove", 1}};
    for (const Step& s : steps) {
        rig.vars().buildType = s.kind;
        rig.input.press({100, 100}).release();
        rig.play();
        EXPECT_EQ(rig.editor().constrsLimit, s.limit) << s.kind;
    }
}
