/*
 * Checks rotations, the random generator and affine matrices by reaching one result in two ways:
 * angles out and back, two generators stepped together, and a matrix against the object's own
 * transform. Geometry is compared within a tolerance, while the random sequences must match
 * exactly.
 */
#include <gtest/gtest.h>

#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/world.h"

using engine::Quat;
using engine::Vec3;

TEST(Math, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0},  {0, 0, 90},   {0, 0, 271.5f},
                          {30, 0, 0}, {10, 20, 30}, {350, 45, 120}};
    for (Vec3 e : cases) {
        Vec3 back = Quat::euler(e).eulerAngles();
        Quat again = Quat::euler(back);
        Quat q = Quat::euler(e);
        // Compare rotations, not angles: different triples can name one rotation.
        Vec3 v{0.3f, -0.7f, 0.2f};
        Vec3 a = q * v;
        Vec3 b = again * v;
        EXPECT_NEAR(a.x, b.x, 1e-4) << e.x << "," << e.y << "," << e.z;
        EXPECT_NEAR(a.y, b.y, 1e-4);
        EXPECT_NEAR(a.z, b.z, 1e-4);
    }
    // The loop would accept 405 for 45, as both name one rotation; this pins the angle itself.
    EXPECT_NEAR(Quat::euler(0, 0, 45).eulerAngles().z, 45, 1e-4);
    // Fixes the direction of turning: a quarter turn about z takes +x to +y.
    Vec3 r = Quat::euler(0, 0, 90) * Vec3{1, 0, 0};
    EXPECT_NEAR(r.y, 1, 1e-6);
}

TEST(Random, SameSeedSameSequenceAndValuesInRange) {
    engine::Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        float va = a.value();
        EXPECT_EQ(va, b.value());
        EXPECT_GE(va, 0.0f);
        EXPECT_LE(va, 1.0f);
        int n = a.range(-3, 4);
        EXPECT_EQ(n, b.range(-3, 4));
        EXPECT_GE(n, -3);
        // The integer range leaves out its upper end, so the values run from -3 to 3.
        EXPECT_LT(n, 4);
        Vec3 p = a.insideUnitSphere();
        // The result is dropped, but b must make the same calls as a or the two sequences fall out
        // of step.
        b.insideUnitSphere();
        EXPECT_LE(p.sqrLength(), 1.0f);
    }
    // An empty range gives its first argument, and so does a reversed one: 2 for (2, 1).
    EXPECT_EQ(a.range(5, 5), 5);
    EXPECT_EQ(a.range(2.0f, 1.0f), 2.0f);
}

TEST(Mat4, MatricesAgreeWithTheTransformAndInvertBack) {
    engine::World world;
    engine::GameObject& parent = world.createObject("Parent");
    parent.setLocalPosition({3, -1, 2});
    parent.setLocalRotation(engine::Quat::euler(0, 0, 30));
    // The uneven scale above a rotated child shears the child's axes, so its inverse cannot be had
    // by just inverting one position, rotation and scale.
    parent.setLocalScale({2, 0.5f, 1});
    engine::GameObject& child = world.createObject("Child", &parent);
    child.setLocalPosition({1, 2, -0.5f});
    child.setLocalRotation(engine::Quat::euler(0, 0, -75));

    const engine::Mat4 m = child.localToWorldMatrix();
    const engine::Mat4 inv = child.worldToLocalMatrix();
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{-2.5f, 4, 1}}) {
        const Vec3 w = m.transformPoint(p);
        const Vec3 expected = child.transformPoint(p);
        EXPECT_NEAR(w.x, expected.x, 1e-5f);
        EXPECT_NEAR(w.y, expected.y, 1e-5f);
        EXPECT_NEAR(w.z, expected.z, 1e-5f);
        const Vec3 back = inv.transformPoint(w);
        EXPECT_NEAR(back.x, p.x, 1e-5f);
        EXPECT_NEAR(back.y, p.y, 1e-5f);
        EXPECT_NEAR(back.z, p.z, 1e-5f);
    }
    // A singular matrix has no inverse; the identity stands in rather than NaNs.
    EXPECT_EQ(engine::Mat4::trs({1, 2, 3}, {}, {0, 1, 1}).inverseAffine(),
              engine::Mat4::identity());
}
