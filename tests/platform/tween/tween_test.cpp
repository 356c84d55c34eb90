// Tweens: the easing curves, exact landings, move-bys that undo exactly, delays, stopping, and
// objects that go away mid-tween.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/tween/tween.h"

using engine::Ease;
using engine::GameObject;
using engine::Quat;
using engine::Space;
using engine::TweenId;
using engine::TweenParams;
using engine::Tweens;
using engine::Vec3;
using engine::World;

namespace {

// One frame at 60 frames a second. It is not exact in binary, so sums of it can fall just to
// either side of a round time.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The loops below cover only the curves listed here, so a new Ease value needs an entry here as
// well as in name().
const Ease kEases[] = {Ease::Linear, Ease::EaseInOutExpo, Ease::EaseOutBack, Ease::EaseInBack};

// Labels a curve in trace messages. The switch has no default, so a compiler that warns about
// unhandled enumerators can point out a new one. The "?" is for a value that is none of them.
const char* name(Ease e) {
    switch (e) {
        case Ease::Linear:
            return "linear";
        case Ease::EaseInOutExpo:
            return "easeInOutExpo";
        case Ease::EaseOutBack:
            return "easeOutBack";
        case Ease::EaseInBack:
            return "easeInBack";
    }
    return "?";
}

// Nine significant digits tell any two different floats apart, so a failed exact comparison never
// prints two equal-looking vectors.
std::string show(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.9g, %.9g, %.9g)", v.x, v.y, v.z);
    return buf;
}

// Exactly equal, component by component.
testing::AssertionResult Same(Vec3 got, Vec3 want) {
    if (got == want) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << show(got) << " is not exactly " << show(want);
}

// Compares each axis separately against an inclusive limit. A NaN component makes its comparison
// false, so it counts as a failure.
testing::AssertionResult Near(Vec3 got, Vec3 want, float tolerance) {
    Vec3 d = got - want;
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << show(got) << " is not within " << tolerance << " of " << show(want);
}

// Advances in single 1/60 s steps rather than one long one, so tweens pass through their
// intermediate states.
void frames(Tweens& tweens, int n) {
    for (int i = 0; i < n; ++i) {
        tweens.advance(kFrame);
    }
}

// Runs a tween of `seconds` to its end, with a few spare frames.
void finish(Tweens& tweens, double seconds = 1.0) {
    // For 0.5 s this is 30 frames plus 5 spare. The spare frames absorb rounding in the summed
    // frame times, and they also show that a landed tween leaves its object alone.
    frames(tweens, int(std::ceil(seconds / kFrame)) + 5);
}

// Sets only these three fields. Any other field of TweenParams keeps its default.
TweenParams over(float duration, Ease ease = Ease::Linear, float delay = 0) {
    TweenParams p;
    p.duration = duration;
    p.ease = ease;
    p.delay = delay;
    return p;
}

// ---- easing curves ----

TEST(Ease, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (Ease e : kEases) {
        SCOPED_TRACE(name(e));
        // The comparison is exact on purpose. The bare exponential formula gives 2^-10 / 2, about
        // 0.0005, at t = 0, which would leave an object slightly off its start.
        EXPECT_EQ(engine::ease(e, 0.0f), 0.0f);
        EXPECT_EQ(engine::ease(e, 1.0f), 1.0f);
    }
}

TEST(Ease, InteriorValuesFollowTheClassicCurves) {
    struct Case {
        Ease e;
        float t;
        double want;
    };
    // The first half of the exponential curve is 2^(20t - 10) / 2, so t = 0.25 gives 2^-5 / 2 =
    // 0.015625. The second half mirrors it, and t = 0.75 gives 0.984375. EaseOutBack is 1 -
    // EaseInBack(1 - t), which is why 0.2 and 0.8 share their digits.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3},
        {Ease::EaseInOutExpo, 0.1f, std::exp2(-8.0) / 2},
        {Ease::EaseInOutExpo, 0.25f, std::exp2(-5.0) / 2},
        {Ease::EaseInOutExpo, 0.5f, 0.5},
        {Ease::EaseInOutExpo, 0.75f, (2 - std::exp2(-5.0)) / 2},
        // Back curves with s = 1.70158: t^2((s+1)t - s), and its mirror.
        {Ease::EaseInBack, 0.2f, -0.04645056},
        {Ease::EaseInBack, 0.5f, -0.0876975},
        {Ease::EaseOutBack, 0.5f, 1.0876975},
        {Ease::EaseOutBack, 0.8f, 1.04645056},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.e)) + " at " + std::to_string(c.t));
        // The curve returns a float and the wanted value is a double. Near 1 a float is good to
        // about 1e-7, so 1e-6 leaves room for a few roundings only.
        EXPECT_NEAR(engine::ease(c.e, c.t), c.want, 1e-6);
    }
}

TEST(Ease, BackCurvesDipAndOvershootByAboutTenPercent) {
    // s = 1.70158 is chosen so the excursion is 10% of the range.
    float inMin = 1;
    float outMax = 0;
    // Sampling finds the extremes without solving for them. The dip lies near t = 0.42 and the
    // overshoot near t = 0.58. The curves are flat there, so a step of 0.001 misses the true value
    // by far less than the 1e-3 tolerance.
    for (int i = 1; i < 1000; ++i) {
        float t = float(i) / 1000;
        inMin = std::min(inMin, engine::ease(Ease::EaseInBack, t));
        outMax = std::max(outMax, engine::ease(Ease::EaseOutBack, t));
    }
    EXPECT_NEAR(inMin, -0.1f, 1e-3f);
    EXPECT_NEAR(outMax, 1.1f, 1e-3f);
}

TEST(Ease, TimesOutsideTheUnitRangeAreClamped) {
    struct Case {
        float t;
        float want;
    };
    // NaN has to give 0. A clamp written as two plain comparisons would let it through, because
    // both are false for NaN, and the result would then fail here since NaN equals nothing.
    const Case cases[] = {{-0.5f, 0}, {-kInf, 0}, {1.5f, 1}, {kInf, 1}, {kNaN, 0}};
    for (Ease e : kEases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name(e)) + " at " + std::to_string(c.t));
            EXPECT_EQ(engine::ease(e, c.t), c.want);
        }
    }
}

TEST(Ease, DataNamesParse) {
    struct Case {
        const char* text;
        bool ok;
        Ease e;
    };
    // Names must match in full. Different case, a trailing space and an empty string are all
    // refused.
    const Case cases[] = {
        {"linear", true, Ease::Linear},
        {"easeInOutExpo", true, Ease::EaseInOutExpo},
        {"easeOutBack", true, Ease::EaseOutBack},
        {"easeInBack", true, Ease::EaseInBack},
        {"Linear", false, {}},
        {"easeinback", false, {}},
        {"easeInBack ", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        Ease out = Ease::Linear;
        // An assertion rather than an expectation, because out means nothing when parsing did not
        // go as planned. What a refused name leaves in out is not checked.
        ASSERT_EQ(engine::parseEase(c.text, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.e);
        }
    }
    // Loop names follow the same strict rule: "none" is accepted, while another word, different
    // case or an empty string is not.
    engine::LoopType loop{};
    EXPECT_TRUE(engine::parseLoopType("none", loop));
    EXPECT_EQ(loop, engine::LoopType::None);
    EXPECT_FALSE(engine::parseLoopType("loop", loop));
    EXPECT_FALSE(engine::parseLoopType("None", loop));
    EXPECT_FALSE(engine::parseLoopType("", loop));
}

// ---- landing ----

// A rotated, scaled, offset parent with a rotated child: the awkward case for every space change.
struct Rig {
    // The world owns the objects, and the two pointers below only refer to them, so they must not
    // be used after the objects are destroyed.
    World world;
    GameObject* parent;
    GameObject* obj;

    // The scale of 2 means that a world move of 9 units is 4.5 units in the child's local
    // position, and the rotation sends it along a different axis. Code that mixes up the two
    // spaces therefore cannot land correctly by luck.
    Rig() {
        parent = &world.createObject("Parent");
        parent->setLocalPosition({5, -2, 0});
        parent->setLocalRotation(Quat::euler(0, 0, 90));
        parent->setLocalScale({2, 2, 1});
        obj = addChild("Panel");
    }
    // Every child gets the same local pose. The landing test relies on this when it compares a
    // second child with the first.
    GameObject* addChild(const char* label) {
        GameObject* o = &world.createObject(label, parent);
        o->setLocalPosition({0.1f, 0.7f, 0});
        o->setLocalRotation(Quat::euler(0, 0, 30));
        return o;
    }
};

TEST(Tween, EveryKindWithEveryEaseLandsExactlyOnItsTarget) {
    struct Case {
        const char* label;
        // Starts the tween under test with whatever parameters it is given, so the same function
        // serves both the timed run and the instant one.
        std::function<void(Tweens&, GameObject&, TweenParams)> start;
        // Checks the landed object; twin ran the same tween with no duration.
        std::function<void(Rig&, GameObject& twin, Vec3 startWorld)> check;
    };
    const Vec3 target{3.25f, -1.5f, 0.5f};
    const Vec3 scale{0.5f, 3, 1};
    const Vec3 ownAxes{2, 0, 0};
    const Vec3 worldAxes{0, 9, 0};
    const Case cases[] = {
        {"moveTo", [&](Tweens& t, GameObject& o, TweenParams p) { t.moveTo(o.ref(), target, p); },
         [&](Rig& r, GameObject&, Vec3) {
             // Exactly what setPosition(target) gives under this parent.
             EXPECT_TRUE(Same(r.obj->localPosition(), r.parent->inverseTransformPoint(target)));
             // Only near, because reading the world position takes the stored local one back
             // through the parent's transform, which rounds again.
             EXPECT_TRUE(Near(r.obj->position(), target, 1e-5f));
         }},
        {"scaleTo", [&](Tweens& t, GameObject& o, TweenParams p) { t.scaleTo(o.ref(), scale, p); },
         [&](Rig& r, GameObject&, Vec3) { EXPECT_TRUE(Same(r.obj->localScale(), scale)); }},
        {"moveBy self",
         [&](Tweens& t, GameObject& o, TweenParams p) {
             t.moveBy(o.ref(), ownAxes, p, Space::Self);
         },
         [&](Rig& r, GameObject& twin, Vec3 startWorld) {
             // The offset is turned by the object's own rotation but not scaled by the parent: 2
             // along its own x is 2 world units even though the parent's scale is 2. The move
             // leaves the rotation alone, so reading it after landing is fine.
             EXPECT_TRUE(Near(r.obj->position(), startWorld + r.obj->rotation() * ownAxes, 1e-5f));
             EXPECT_TRUE(Same(r.obj->localPosition(), twin.localPosition()));
         }},
        {"moveBy world",
         [&](Tweens& t, GameObject& o, TweenParams p) {
             t.moveBy(o.ref(), worldAxes, p, Space::World);
         },
         [&](Rig& r, GameObject& twin, Vec3 startWorld) {
             // The same offset in world axes ignores both rotations, so it is added to the start
             // as it is.
             EXPECT_TRUE(Near(r.obj->position(), startWorld + worldAxes, 1e-5f));
             EXPECT_TRUE(Same(r.obj->localPosition(), twin.localPosition()));
         }},
    };
    for (const Case& c : cases) {
        for (Ease e : kEases) {
            SCOPED_TRACE(std::string(c.label) + " " + name(e));
            Rig rig;
            GameObject* twin = rig.addChild("Twin");
            // Taken before any tween runs. It holds for the twin too, as both children start in
            // the same place.
            Vec3 startWorld = rig.obj->position();
            Tweens tweens;
            c.start(tweens, *rig.obj, over(0.5f, e));
            // The twin lands on the first advance with no intermediate steps. If the timed run
            // lands on exactly the same local position, its many small steps have left no rounding
            // behind.
            c.start(tweens, *twin, over(0));
            finish(tweens, 0.5);
            // Both tweens must be over before the checks read the objects, or they would compare a
            // position still in motion.
            EXPECT_EQ(tweens.count(), 0u);
            c.check(rig, *twin, startWorld);
        }
    }
}

TEST(Tween, LinearIsHalfwayAtHalfTime) {
    World world;
    Tweens tweens;
    GameObject& a = world.createObject("A");
    GameObject& b = world.createObject("B");
    GameObject& c = world.createObject("C");
    // No parameters are passed here, so this also pins the defaults: 30 frames are 0.5 s, which is
    // the midpoint only for a linear tween of one second with no delay.
    tweens.moveTo(a.ref(), {10, 0, 0});
    tweens.scaleTo(b.ref(), {3, 3, 3});
    tweens.moveBy(c.ref(), {0, 8, 0});
    frames(tweens, 30);
    EXPECT_TRUE(Near(a.position(), {5, 0, 0}, 1e-3f));
    // Scale starts at 1, not 0, so halfway to 3 is 2.
    EXPECT_TRUE(Near(b.localScale(), {2, 2, 2}, 1e-3f));
    EXPECT_TRUE(Near(c.localPosition(), {0, 4, 0}, 1e-3f));
    EXPECT_EQ(tweens.count(), 3u);
}

// ---- move-by exactness ----

TEST(Tween, MoveByThenItsInverseReturnsExactly) {
    // The fixture is only meaningful if plain float arithmetic does not come back.
    ASSERT_NE((0.7f + 9.0f) - 9.0f, 0.7f);
    // A y of 0.7 loses low bits when 9 is added. The rounded position alone does not hold enough
    // to get back to 0.7 by subtracting 9.
    const Vec3 home{0.1f, 0.7f, 0};
    struct Case {
        const char* label;
        bool parented;
        float ownAngle;
        Space space;
    };
    // The cases differ in how the offset becomes a local one: unchanged, turned by the object
    // itself, or also converted through a rotated and scaled parent. The last two must undo
    // exactly despite the extra arithmetic.
    const Case cases[] = {
        {"root, world axes", false, 0, Space::World},
        {"rotated root, own axes", false, 37, Space::Self},
        {"rotated child of a rotated, scaled parent, own axes", true, 30, Space::Self},
        {"rotated child of a rotated, scaled parent, world axes", true, 30, Space::World},
    };
    for (const Case& c : cases) {
        for (Ease e : kEases) {
            SCOPED_TRACE(std::string(c.label) + " " + name(e));
            Rig rig;
            // The root cases use an object of their own in the same world, and the rig's parent
            // and child simply stand idle.
            GameObject& o = c.parented ? *rig.obj : rig.world.createObject("Root");
            o.setLocalPosition(home);
            o.setLocalRotation(Quat::euler(0, 0, c.ownAngle));
            Tweens tweens;
            // A panel sliding away and back several times must not creep.
            for (int trip = 0; trip < 3; ++trip) {
                tweens.moveBy(o.ref(), {0, 9, 0}, over(0.2f, e), c.space);
                finish(tweens, 0.2);
                // Without this check, a move that did nothing at all would pass the test for
                // returning home.
                EXPECT_FALSE(Same(o.localPosition(), home));
                // Started only after the outward move has finished, so this covers undoing a
                // landed move. Overlapping moves are covered by the next test.
                tweens.moveBy(o.ref(), {0, -9, 0}, over(0.2f, e), c.space);
                finish(tweens, 0.2);
                EXPECT_TRUE(Same(o.localPosition(), home)) << "trip " << trip;
            }
        }
    }
}

TEST(Tween, ConcurrentMoveBysAddUpAndUndoExactly) {
    World world;
    Tweens tweens;
    GameObject& o = world.createObject("Panel");
    const Vec3 home{0.1f, 0.7f, 0};
    o.setLocalPosition(home);
    tweens.moveBy(o.ref(), {0, 9, 0}, over(0.3f, Ease::EaseOutBack), Space::World);
    tweens.moveBy(o.ref(), {3, 0, 0}, over(0.5f, Ease::EaseInOutExpo), Space::World);
    finish(tweens, 0.5);
    // Each axis must equal one rounded float addition, as if the whole offset had been added at
    // once. The steps of the two overlapping tweens may not add rounding of their own.
    EXPECT_TRUE(Same(o.localPosition(), {0.1f + 3.0f, 0.7f + 9.0f, 0}));
    tweens.moveBy(o.ref(), {0, -9, 0}, over(0.5f), Space::World);
    // The way out lands y first, at 0.3 s, then x at 0.5 s. On the way back x lands first, at 0.2
    // s, and y last, so the undo must not depend on matching durations, curves or landing order.
    tweens.moveBy(o.ref(), {-3, 0, 0}, over(0.2f, Ease::EaseInBack), Space::World);
    finish(tweens, 0.5);
    EXPECT_TRUE(Same(o.localPosition(), home));
}

TEST(Tween, MoveByWorksInTheParentSpaceOfAMovingParent) {
    // A menu panel under a camera that keeps moving while the panel slides.
    World world;
    Tweens tweens;
    GameObject& camera = world.createObject("Camera");
    GameObject& panel = world.createObject("Panel", &camera);
    const Vec3 home{0.1f, 0.7f, 0};
    panel.setLocalPosition(home);
    // The camera moves before each advance, so every tween step sees a parent that has changed
    // since the last one.
    auto framesWithCameraMoving = [&](int n) {
        for (int i = 0; i < n; ++i) {
            camera.setPosition(camera.position() + Vec3{0.37f, 0.05f, 0});
            tweens.advance(kFrame);
        }
    };
    tweens.moveBy(panel.ref(), {0, -9, 0}, over(0.25f, Ease::EaseInOutExpo));
    // The slide takes 15 frames, and the camera keeps moving for about 5 more, so the panel must
    // also stay put in its parent after landing.
    framesWithCameraMoving(20);
    EXPECT_TRUE(Same(panel.localPosition(), {0.1f, 0.7f - 9.0f, 0}));
    // World positions get only a tolerance: after 20 steps the camera is at about x = 7.4, and
    // adding and subtracting that rounds. The local position above is the exact check.
    EXPECT_TRUE(Near(panel.position() - camera.position(), {0.1f, 0.7f - 9.0f, 0}, 1e-4f));
    tweens.moveBy(panel.ref(), {0, 9, 0}, over(0.25f, Ease::EaseInOutExpo));
    framesWithCameraMoving(20);
    EXPECT_TRUE(Same(panel.localPosition(), home));
}

TEST(Tween, SomethingElseMovingTheObjectMidMoveByIsKept) {
    World world;
    Tweens tweens;
    GameObject& o = world.createObject("Block");
    tweens.moveBy(o.ref(), {4, 0, 0}, over(1), Space::World);
    frames(tweens, 30);
    Vec3 mid = o.localPosition();
    // Halfway, x is about 2, and this puts it at 12. The next frame adds 4/60, giving about 12.07.
    // Writing start plus progress would snap it back to about 2.07.
    o.setLocalPosition(mid + Vec3{10, 0, 0});
    tweens.advance(kFrame);
    // Carries on from where it was put, rather than snapping back or jumping twice as far.
    EXPECT_NEAR(o.localPosition().x, mid.x + 10 + 4 * kFrame, 1e-3);
    finish(tweens);
    // The full 4 units still arrive on top of the outside push of 10. The tolerance allows for
    // rounding caused by the push.
    EXPECT_TRUE(Near(o.localPosition(), {14, 0, 0}, 1e-4f));
}

// ---- delays and odd times ----

TEST(Tween, NothingMovesBeforeTheDelayAndTheDurationCountsFromTheStart) {
    struct Case {
        const char* label;
        // Returns the id so that the tween can be followed by id as well as by object.
        std::function<TweenId(Tweens&, GameObject&, TweenParams)> start;
        std::function<Vec3(const GameObject&)> read;
        Vec3 target;
    };
    const Case cases[] = {
        {"moveTo",
         [](Tweens& t, GameObject& o, TweenParams p) {
             return t.moveTo(o.ref(), {6, 0, 0}, p);
         },
         [](const GameObject& o) { return o.position(); }, Vec3{6, 0, 0}},
        {"scaleTo",
         [](Tweens& t, GameObject& o, TweenParams p) {
             return t.scaleTo(o.ref(), {2, 2, 2}, p);
         },
         [](const GameObject& o) { return o.localScale(); }, Vec3{2, 2, 2}},
        {"moveBy",
         [](Tweens& t, GameObject& o, TweenParams p) {
             return t.moveBy(o.ref(), {0, 9, 0}, p);
         },
         [](const GameObject& o) { return o.localPosition(); }, Vec3{0, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World world;
        Tweens tweens;
        GameObject& o = world.createObject("Panel");
        Vec3 before = c.read(o);
        // Lands at 0.5 + 0.25 = 0.75 s. If the duration counted from creation, the tween would
        // already be over when the delay ends.
        TweenId id = c.start(tweens, o, over(0.25f, Ease::Linear, 0.5f));
        frames(tweens, 29);  // 0.483 s
        EXPECT_TRUE(Same(c.read(o), before));
        EXPECT_TRUE(tweens.running(id));
        // A waiting tween counts as running, both by id and by object, and is included in count().
        EXPECT_TRUE(tweens.running(o.ref()));
        EXPECT_EQ(tweens.count(), 1u);
        frames(tweens, 15);  // 0.733 s: begun but not done
        EXPECT_FALSE(Same(c.read(o), before));
        // At 0.733 s the tween is about 0.233 s into its 0.25 s, so it is close to the target but
        // must not have reached it.
        EXPECT_FALSE(Same(c.read(o), c.target));
        EXPECT_TRUE(tweens.running(id));
        frames(tweens, 3);  // 0.783 s
        EXPECT_TRUE(Same(c.read(o), c.target));
        EXPECT_FALSE(tweens.running(id));
        EXPECT_EQ(tweens.count(), 0u);
    }
}

TEST(Tween, StartIsTakenWhenTheTweenBeginsNotWhenItIsCreated) {
    struct Case {
        const char* label;
        std::function<void(Tweens&, GameObject&, TweenParams)> start;
        // Changes the property being tweened during the delay, so that a start value read too
        // early shows up in the result.
        std::function<void(GameObject&)> disturb;
        std::function<Vec3(const GameObject&)> read;
        Vec3 halfway;
        Vec3 end;
    };
    // For moveTo the start must be the disturbed x of 4, and (4 + 10) / 2 = 7. A start read at
    // creation would give 5. In the same way scaleTo gives 4 rather than 3, and moveBy gives 5
    // rather than 1.
    const Case cases[] = {
        {"moveTo",
         [](Tweens& t, GameObject& o, TweenParams p) {
             t.moveTo(o.ref(), {10, 0, 0}, p);
         },
         [](GameObject& o) {
             o.setPosition({4, 0, 0});
         },
         [](const GameObject& o) { return o.position(); }, Vec3{7, 0, 0}, Vec3{10, 0, 0}},
        {"scaleTo",
         [](Tweens& t, GameObject& o, TweenParams p) {
             t.scaleTo(o.ref(), {5, 5, 5}, p);
         },
         [](GameObject& o) {
             o.setLocalScale({3, 3, 3});
         },
         [](const GameObject& o) { return o.localScale(); }, Vec3{4, 4, 4}, Vec3{5, 5, 5}},
        {"moveBy",
         [](Tweens& t, GameObject& o, TweenParams p) {
             t.moveBy(o.ref(), {2, 0, 0}, p);
         },
         [](GameObject& o) {
             o.setPosition({4, 0, 0});
         },
         [](const GameObject& o) { return o.position(); }, Vec3{5, 0, 0}, Vec3{6, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World world;
        Tweens tweens;
        GameObject& o = world.createObject("Panel");
        c.start(tweens, o, over(1, Ease::Linear, 0.5f));
        frames(tweens, 10);
        c.disturb(o);  // another effect moves it during the delay
        // Twenty frames finish the 0.5 s delay and thirty more cover half of the one-second
        // duration.
        frames(tweens, 20 + 30);
        // The delay may end a frame early or late through rounding. One frame of the longest move
        // is 6/60 = 0.1, which the tolerance of 0.15 covers without accepting a wrong start.
        EXPECT_TRUE(Near(c.read(o), c.halfway, 0.15f));
        finish(tweens, 0.5);
        EXPECT_TRUE(Same(c.read(o), c.end));
    }
}

TEST(Tween, BadOrZeroTimesLandAtOnceAndNeverMakeNaN) {
    struct Case {
        float delay;
        float duration;
    };
    // Negative, NaN and infinite times all behave like zero. An infinite delay or duration
    // therefore lands at once instead of waiting for ever.
    const Case cases[] = {{0, 0}, {-1, -1}, {kNaN, kNaN}, {kInf, kInf}, {-kInf, 0}, {0, kNaN}};
    for (const Case& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay) + " duration " +
                     std::to_string(c.duration));
        World world;
        Tweens tweens;
        GameObject& a = world.createObject("A");
        GameObject& b = world.createObject("B");
        GameObject& d = world.createObject("D");
        TweenParams p;
        p.delay = c.delay;
        p.duration = c.duration;
        tweens.moveTo(a.ref(), {1, 2, 3}, p);
        tweens.scaleTo(b.ref(), {2, 2, 2}, p);
        tweens.moveBy(d.ref(), {0, 9, 0}, p);
        // A single frame has to be enough for all three kinds.
        tweens.advance(kFrame);
        EXPECT_EQ(tweens.count(), 0u);
        // An exact comparison also catches NaN, which is never equal to the target.
        EXPECT_TRUE(Same(a.position(), {1, 2, 3}));
        EXPECT_TRUE(Same(b.localScale(), {2, 2, 2}));
        EXPECT_TRUE(Same(d.localPosition(), {0, 9, 0}));
    }
}

TEST(Tween, ZeroDurationLandsAtTheFirstFrameAfterItsDelay) {
    World world;
    Tweens tweens;
    GameObject& o = world.createObject("Panel");
    tweens.moveTo(o.ref(), {3, 0, 0}, over(0, Ease::Linear, 0.5f));
    frames(tweens, 29);
    EXPECT_TRUE(Same(o.position(), {0, 0, 0}));
    // The checks fall at 0.483 s and 0.517 s and skip frame 30, where the summed time may come out
    // just under or just over 0.5.
    frames(tweens, 2);
    EXPECT_TRUE(Same(o.position(), {3, 0, 0}));
    EXPECT_EQ(tweens.count(), 0u);
}

// ---- ending early ----

TEST(Tween, TweensOfADestroyedObjectEndQuietly) {
    World world;
    Tweens tweens;
    GameObject& parent = world.createObject("Parent");
    GameObject& child = world.createObject("Child", &parent);
    // Handles are taken while the objects exist. The C++ references cannot be used after the
    // destruction, but the handles can still be asked whether their object is there.
    engine::ObjectRef parentRef = parent.ref();
    engine::ObjectRef childRef = child.ref();
    tweens.moveTo(childRef, {5, 0, 0});
    tweens.moveBy(childRef, {0, 9, 0});
    tweens.scaleTo(parentRef, {2, 2, 2});
    tweens.moveBy(parentRef, {1, 0, 0}, over(1, Ease::Linear, 2.0f));  // still waiting
    frames(tweens, 10);
    ASSERT_EQ(tweens.count(), 4u);

    world.destroy(parent);  // the child goes with it
    // Destruction is completed here, and the next line makes sure of it before the tweens are
    // advanced again.
    world.flushDestroyed();
    ASSERT_EQ(childRef.get(), nullptr);
    // New objects may reuse the freed slots; they must not inherit the old tweens.
    GameObject& fresh1 = world.createObject("Fresh1");
    GameObject& fresh2 = world.createObject("Fresh2");

    tweens.advance(kFrame);
    // One frame drops all four tweens, including the one whose two-second delay is far from over.
    EXPECT_EQ(tweens.count(), 0u);
    EXPECT_FALSE(tweens.running(childRef));
    EXPECT_FALSE(tweens.running(parentRef));
    // Runs past the waiting tween's 2 s delay and 1 s duration, so a tween that had survived would
    // have moved or scaled something by now.
    finish(tweens, 3);
    for (GameObject* o : {&fresh1, &fresh2}) {
        EXPECT_TRUE(Same(o->localPosition(), {0, 0, 0}));
        EXPECT_TRUE(Same(o->localScale(), {1, 1, 1}));
    }
}

TEST(Tween, StopEndsOneTweenWhereItStands) {
    World world;
    Tweens tweens;
    GameObject& o = world.createObject("Panel");
    TweenId move = tweens.moveTo(o.ref(), {10, 0, 0});
    TweenId grow = tweens.scaleTo(o.ref(), {3, 3, 3});
    frames(tweens, 30);
    tweens.stop(move);
    Vec3 stoppedAt = o.position();
    // Stopping takes effect at once, without waiting for the next advance.
    EXPECT_FALSE(tweens.running(move));
    EXPECT_TRUE(tweens.running(grow));
    EXPECT_EQ(tweens.count(), 1u);
    tweens.stop(move);  // again, and an id that never existed: harmless
    tweens.stop(TweenId{9999});
    finish(tweens);
    // Stopping neither returns the object to its start nor jumps it to the target: it stays at
    // about x = 5, while the scale tween on the same object finishes normally.
    EXPECT_TRUE(Same(o.position(), stoppedAt));
    EXPECT_TRUE(Same(o.localScale(), {3, 3, 3}));
    EXPECT_EQ(tweens.count(), 0u);
}

TEST(Tween, AStoppedMoveByKeepsWhatItMoved) {
    World world;
    Tweens tweens;
    GameObject& o = world.createObject("Panel");
    TweenId slide = tweens.moveBy(o.ref(), {0, 9, 0});
    frames(tweens, 30);
    tweens.stop(slide);
    Vec3 stoppedAt = o.localPosition();
    ASSERT_TRUE(Near(stoppedAt, {0, 4.5f, 0}, 0.01f));
    // The next relative move starts from where the first one stopped.
    tweens.moveBy(o.ref(), {1, 0, 0}, over(0.2f));
    finish(tweens, 0.2);
    // The y of about 4.5 must survive the new move. Bookkeeping left over from the stopped tween
    // could otherwise finish its offset or take it back.
    EXPECT_TRUE(Near(o.localPosition(), stoppedAt + Vec3{1, 0, 0}, 1e-5f));
}

TEST(Tween, StopAllAndClearEndOnlyWhatTheyName) {
    World world;
    Tweens tweens;
    GameObject& a = world.createObject("A");
    GameObject& b = world.createObject("B");
    tweens.moveTo(a.ref(), {10, 0, 0});
    tweens.moveBy(a.ref(), {0, 1, 0}, over(1, Ease::Linear, 0.5f));  // waiting
    tweens.moveTo(b.ref(), {10, 0, 0});
    // At 0.25 s the moveTo on a is under way and its moveBy still waits, so stopAll has to end one
    // of each. The count then drops from 3 to 1.
    frames(tweens, 15);
    tweens.stopAll(a.ref());
    Vec3 aStopped = a.position();
    EXPECT_FALSE(tweens.running(a.ref()));
    EXPECT_TRUE(tweens.running(b.ref()));
    EXPECT_EQ(tweens.count(), 1u);
    finish(tweens);
    // The extra frames go well past the moveBy's delay, so a waiting tween left behind would have
    // changed y.
    EXPECT_TRUE(Same(a.position(), aStopped));
    EXPECT_TRUE(Same(b.position(), {10, 0, 0}));

    tweens.moveTo(a.ref(), {0, 0, 0});
    tweens.scaleTo(b.ref(), {2, 2, 2}, over(1, Ease::Linear, 0.5f));
    // Ten frames leave a in motion and b still waiting, so clear() meets both states.
    frames(tweens, 10);
    tweens.clear();
    Vec3 aCleared = a.position();
    EXPECT_EQ(tweens.count(), 0u);
    finish(tweens);
    EXPECT_TRUE(Same(a.position(), aCleared));
    // Exactly the starting scale, because b's tween was removed before its delay ran out.
    EXPECT_TRUE(Same(b.localScale(), {1, 1, 1}));
}

}  // namespace
