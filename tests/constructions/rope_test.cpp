// The rope's curve through its control objects and the line drawn along it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "constructions/bridge_kit.h"
#include "constructions/cr_spline.h"
#include "platform/toolkit/lines.h"

using engine::Vec3;
using testing_support::TestGame;

namespace {

// A scene of control objects "P0", "P1", … at the given points and a "Spline" through them.
CRSpline* splineThrough(TestGame& game, const std::vector<Vec3>& points, int numSections = 10) {
    std::string s = R"({"objects": [)";
    std::string refs;
    for (size_t i = 0; i < points.size(); ++i) {
        const std::string name = "P" + std::to_string(i);
        // The comma after each object is valid because the Spline object follows last.
        // std::to_string writes six decimals, so finer coordinates would be rounded on the way
        // into the scene.
        s += R"({"name": ")" + name + R"(", "position": [)" + std::to_string(points[i].x) + ", " +
             std::to_string(points[i].y) + ", " + std::to_string(points[i].z) + "]},";
        refs += (i ? ", \"" : "\"") + name + "\"";
    }
    s += R"({"name": "Spline", "components": [{"type": "CRSpline", "numSections": )" +
         std::to_string(numSections) + R"(, "orderedPoints": [)" + refs + "]}]}]}";
    // A scene that fails to load gives a null pointer, which callers must check before using the
    // spline.
    if (!game.load(s)) {
        return nullptr;
    }
    return game.component<CRSpline>("Spline");
}

void expectNear(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

}  // namespace

TEST(CRSplineTest, TwoPointsGiveTheCubicAlongTheLine) {
    TestGame game;
    CRSpline* spline = splineThrough(game, {{0, 0, 0}, {4, 0, 0}});
    ASSERT_NE(spline, nullptr);
    const std::vector<Vec3> points = spline->getSpline();
    // With the ends doubled, the control values for x are 0, 0, 4, 4, and the Catmull-Rom cubic
    // becomes x = 2t + 6t² - 4t³. At t = 0.1 that is 0.2 + 0.06 - 0.004 = 0.256. The steps are
    // short near the ends and long in the middle, not even.
    const float xs[] = {0, 0.256f, 0.608f, 1.032f, 1.504f, 2, 2.496f, 2.968f, 3.392f, 3.744f, 4};
    // Ten sections need eleven points, as both ends are included.
    ASSERT_EQ(points.size(), 11u);
    for (size_t i = 0; i < points.size(); ++i) {
        expectNear(points[i], {xs[i], 0, 0}, "point " + std::to_string(i));
    }
    EXPECT_EQ(spline->pts.size(), 4u) << "both ends doubled";
}

TEST(CRSplineTest, ThreePointsPassThroughTheMiddleOneAndEndOnTheLast) {
    TestGame game;
    CRSpline* spline = splineThrough(game, {{0, 0, 0}, {2, -1, 0}, {4, 0, 0}});
    ASSERT_NE(spline, nullptr);
    const std::vector<Vec3> points = spline->getSpline();
    ASSERT_EQ(points.size(), 11u);
    // Three points make two segments, so t = 0.5 is exactly where they meet, and index 5 of 0 to
    // 10 is that t.
    expectNear(points[5], {2, -1, 0}, "t = 0.5");
    expectNear(spline->Interp(0.5f), {2, -1, 0}, "exact t = 0.5");
    // Compared exactly, unlike the others: the drawn curve has to finish on the last control point
    // without rounding error.
    EXPECT_EQ(points.back(), (Vec3{4, 0, 0}));
    expectNear(spline->Interp(1), {4, 0, 0}, "t = 1 falls into the last segment");
}

TEST(CRSplineTest, CachedSamplesBlendBetweenTenExactOnes) {
    TestGame game;
    // Twenty sections step t by 0.05, twice as fine as the cache, so every second point falls
    // between two cached samples.
    CRSpline* spline = splineThrough(game, {{0, 0, 0}, {2, -1, 0}, {4, 0, 0}}, 20);
    ASSERT_NE(spline, nullptr);
    const std::vector<Vec3> points = spline->getSpline();
    ASSERT_EQ(points.size(), 21u);
    ASSERT_EQ(spline->cacheVal.size(), 10u) << "the cache keeps 10 samples whatever is drawn";
    EXPECT_EQ(spline->cacheIx.back(), 0.9f) << "and never holds t = 1";

    const Vec3 last = spline->cacheVal[9];
    // The last cached sample is at 0.9, so 0.95 has no later one to blend with and gets that
    // sample unchanged. Points 18 and 19 therefore coincide.
    EXPECT_EQ(spline->InterpCached(0.95f), last);
    EXPECT_EQ(points[18], last) << "t = 0.9";
    EXPECT_EQ(points[19], last) << "t = 0.95";
    // Halfway between the cached samples for 0.1 and 0.2, not on the exact curve.
    const Vec3 blend = (spline->cacheVal[1] + spline->cacheVal[2]) * 0.5f;
    expectNear(points[3], blend, "t = 0.15");
    // Shows that the check above can tell the blend from the exact curve: the two differ by more
    // than 1e-4, well over the 1e-5 that expectNear allows.
    EXPECT_GT((spline->Interp(0.15f) - blend).length(), 1e-4f);
}

TEST(CRSplineTest, TooFewPointsMakeNoCurveAndNoCrash) {
    TestGame game;
    CRSpline* one = splineThrough(game, {{1, 2, 0}});
    ASSERT_NE(one, nullptr);
    // With a single control point the whole curve collapses onto it.
    for (Vec3 p : one->getSpline()) {
        EXPECT_EQ(p, (Vec3{1, 2, 0}));
    }
    one->orderedPoints.clear();
    // Without any control points the call still returns the full number of points; their values
    // are not checked.
    EXPECT_EQ(one->getSpline().size(), 11u);
}

TEST(RopeTest, TheLineFollowsThePivotsAsTheRopeIsDrawnAndRuns) {
    TestGame game;
    ASSERT_TRUE(game.load(testing_support::levelScene({{0, 0}, {4, 0}}), "Level1"));
    testing_support::BridgeKit kit(game);
    Construction* rope = kit.stretch("Rope", {0, 0}, {2, 0});
    ASSERT_NE(rope, nullptr);
    engine::GameObject& o = rope->gameObject();
    auto* line = o.getComponent<engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    game.frame();
    ASSERT_EQ(line->positionCount(), 11);
    EXPECT_EQ(line->getPosition(0), (Vec3{0, 0, 0}));
    // Point 5 is t = 0.5, the middle control object, so it shows whether the line passes through
    // the rope's middle body.
    expectNear(line->getPosition(5), {1, 0, 0}, "through the middle body");
    EXPECT_EQ(line->getPosition(10), (Vec3{2, 0, 0}));

    // The editor stretches it on: the line follows in the same frame.
    rope->updateConstruction(4, 400);
    // The new end is set apart from the new length, and both are in place before the frame that
    // redraws the line.
    rope->endPivotPos = {4, 0};
    game.frame();
    expectNear(line->getPosition(5), {2, 0, 0}, "stretched middle");
    EXPECT_EQ(line->getPosition(10), (Vec3{4, 0, 0}));

    // Placed between the two big pivots and run, the middle sags and the line bends with it.
    rope->build();
    // stretch leaves the rope unplaced, so the test builds it and adds it to the pool itself
    // before the run.
    kit.pool().addConstruction(o);
    kit.startRun();
    game.seconds(1);
    const Vec3 middle = o.findChild("Middle")->position();
    EXPECT_LT(middle.y, -0.01f);
    expectNear(line->getPosition(5), middle, "sagging middle");
    expectNear(line->getPosition(10), o.findChild("EndPivot")->position(), "end");
    EXPECT_EQ(line->positionCount(), 11) << "the count stays the template's";
}
