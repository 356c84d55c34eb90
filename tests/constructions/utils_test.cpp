// Grid rounding and segment crossing, to the bit.

#include "constructions/utils.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Vec3;
using Quillmarsh::Utils;

// Halves are counted in grid steps: 1.25 on a grid of 0.5 is 2.5 steps, which goes to the even 2
// and gives 1. The value 0.49999997 goes up to 1, since adding 0.5 to it in single precision
// already gives 1.
TEST(Utils, RoundToGridRoundsHalvesToEvenInSinglePrecision) {
    struct Case {
        float i, grid, expected;
    };
    const Case cases[] = {
        {2.5f, 1, 2},           {3.5f, 1, 4},          {-2.5f, 1, -2},     {-3.5f, 1, -4},
        {0.5f, 1, 0},           {1.5f, 1, 2},          {0.7f, 1, 1},       {-0.7f, 1, -1},
        {0.75f, 0.5f, 1},       {1.25f, 0.5f, 1},      {0.3f, 0.5f, 0.5f}, {0.25f, 0.5f, 0},
        {0.49999997f, 1, 1},    {-0.49999997f, 1, -1}, {7, 1, 7},          {-1e-8f, 1, -0.0f},
        {123456.5f, 1, 123456}, {-4.5f, 1, -4},
    };
    for (const Case& c : cases) {
        float r = Utils::roundToGrid(c.i, c.grid);
        // This comparison treats 0 and -0 as equal, so the sign of zero needs the signbit checks
        // below.
        EXPECT_EQ(r, c.expected) << c.i << " on " << c.grid;
    }
    const float negZero = Utils::roundToGrid(-0.5f, 1);
    EXPECT_EQ(negZero, 0.0f);
    EXPECT_TRUE(std::signbit(negZero)) << "-0.5 rounds to negative zero";
    EXPECT_FALSE(std::signbit(Utils::roundToGrid(0.5f, 1)));
    // x and y are rounded and z is set to 0, whatever it was.
    EXPECT_EQ(Utils::roundToGrid(Vec3{1.4f, -2.6f, 7}, 1), (Vec3{1, -3, 0}));
}

TEST(Utils, VectorIntersectionHitsMissesAndTheParallelCase) {
    struct Case {
        const char* what;
        Vec3 p1, p2, p3, p4, expected;
    };
    // A miss comes back as this special value, so callers must compare with it before using the
    // point.
    const Vec3 miss = Utils::kMiss;
    // The first segment here mostly lies on y = x / 2, so a side at x = 3 is hit at y = 1.5. If
    // that side starts at y = 2, the lines still cross at 1.5 but outside it, which is a miss.
    const Case cases[] = {
        {"vertical side", {0, 0}, {4, 2}, {3, -5}, {3, 5}, {3, 1.5f, 0}},
        {"horizontal side", {0, 0}, {4, 2}, {-1, 1}, {5, 1}, {2, 1, 0}},
        {"crossing beyond the side", {0, 0}, {4, 2}, {3, 2}, {3, 5}, miss},
        {"parallel and off the line", {0, 0}, {4, 0}, {-1, 1}, {5, 1}, miss},
        {"crossing beyond the segment", {0, 0}, {1, 1}, {3, -5}, {3, 5}, miss},
        {"touching an end counts", {0, 0}, {4, 2}, {4, 2}, {4, 9}, {4, 2, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::vectorIntersection(c.p1, c.p2, c.p3, c.p4), c.expected) << c.what;
    }
}

TEST(Utils, PointConstrDistanceIsTheHeightOverTheBase) {
    EXPECT_FLOAT_EQ(Utils::pointConstrDistance({0, 0}, {3, 0}, {0, 4}), 4);
    // The base lies on y = x, and (0, 2) is 2 / √2 = √2 away from it.
    EXPECT_NEAR(Utils::pointConstrDistance({0, 0}, {2, 2}, {0, 2}), std::sqrt(2.0f), 1e-5);
}

TEST(PointEquality, UsesTheSinglePrecisionThreshold) {
    // The gaps are about 1e-6 and 1e-4, so the limit lies between them.
    EXPECT_TRUE(samePoint(engine::Vec2{1, 1}, engine::Vec2{1.000001f, 1}));
    EXPECT_FALSE(samePoint(engine::Vec2{1, 1}, engine::Vec2{1.0001f, 1}));
}
