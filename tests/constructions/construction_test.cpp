// An element's shape, colliders and sounds, in build mode.

#include "constructions/construction.h"

#include <gtest/gtest.h>

#include "constructions/bridge_kit.h"
#include "platform/physics2d/physics2d.h"
#include "platform/toolkit/sprites.h"

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Vec2;
using engine::Vec3;
using testing_support::BridgeKit;
using testing_support::TestGame;

namespace {

// Gives each test a fresh level with big pivots at (0, 0) and (6, 0). The game must stay declared
// above the kit, which keeps a reference to it.
class ConstructionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(game.load(testing_support::levelScene({{0, 0}, {6, 0}}), "Level1"));
    }
    BoxCollider2D* box(Construction& c) { return c.gameObject().getComponent<BoxCollider2D>(); }
    TestGame game;
    BridgeKit kit{game};
};

}  // namespace

// The stored length has a different unit by kind: rails and props keep pixels, so 3 units become
// 300, while a rope keeps the 3 world units. The colliders are in world units for all three.
TEST_F(ConstructionTest, StretchedElementsGetTheirLengthAndColliders) {
    struct Case {
        const char* kind;
        float expectedLength;
        float y;
    };
    for (Case k : {Case{"Rail", 300, 2}, Case{"Prop", 300, 3}, Case{"Rope", 3, 4}}) {
        Construction* c = kit.draw(k.kind, {0, k.y}, {3, k.y});
        ASSERT_NE(c, nullptr) << k.kind;
        EXPECT_EQ(c->length, k.expectedLength) << k.kind;
        engine::GameObject& o = c->gameObject();
        EXPECT_EQ(o.findChild("EndPivot")->localPosition(), (Vec3{3, 0, 0})) << k.kind;
        BoxCollider2D* b = box(*c);
        ASSERT_NE(b, nullptr) << k.kind;
        // The object's origin is its begin pivot, so the box has to be shifted by half the length,
        // 3 / 2 = 1.5, to cover the element.
        EXPECT_EQ(b->offset, (Vec2{1.5f, 0})) << k.kind;
        if (std::string(k.kind) == "Rope") {
            // The rope's box is 32 pixels thick, 0.32 units at scale 100, and the pivot circles
            // below have half of that as their radius, 0.16.
            EXPECT_EQ(b->size, (Vec2{3, 32.0f / 100})) << k.kind;
            EXPECT_EQ(o.findChild("Middle")->localPosition(), (Vec3{1.5f, 0, 0}));
            // Pivot circles sit on the rope's two pivot children, which take its tag.
            for (const char* end : {"BeginPivot", "EndPivot"}) {
                engine::GameObject* pivot = o.findChild(end);
                auto circles = pivot->getComponents<CircleCollider2D>();
                ASSERT_EQ(circles.size(), 1u) << end;
                EXPECT_EQ(circles[0]->radius, 0.16f);
                EXPECT_EQ(pivot->tag(), "Rope");
            }
        } else {
            // This has to be read before a frame runs: the middle child is baked into the batch
            // and gone after the first one. For a rail it is 20 pixels, giving a box 0.2 high and
            // circles of radius 0.1.
            const float h = c->middle->dimensions.y;
            EXPECT_EQ(c->middle->dimensions.x, 300.0f);
            EXPECT_EQ(b->size, (Vec2{3, h / 100})) << k.kind;
            // Unlike the rope's, these circles sit on the element's own object, so their offsets
            // tell the two ends apart.
            auto circles = o.getComponents<CircleCollider2D>();
            ASSERT_EQ(circles.size(), 2u) << k.kind;
            EXPECT_EQ(circles[0]->offset, (Vec2{0, 0}));
            EXPECT_EQ(circles[1]->offset, (Vec2{3, 0}));
            EXPECT_EQ(circles[0]->radius, h / 100 * 0.5f);
        }
        c->createCollider();
        EXPECT_EQ(o.getComponents<BoxCollider2D>().size(), 1u)
            << "a second createCollider adds nothing";
    }
}

TEST_F(ConstructionTest, RotatedElementsReachAlongTheirAngle) {
    // Both points are the same, so stretch leaves the angle at 0 and the length at 0, and the two
    // calls below alone decide the shape.
    Construction* c = kit.stretch("Rail", {1, 1}, {1, 1});
    c->Rotate(90);
    c->updateConstruction(2, 200);
    // Two units at 90 degrees from (1, 1) end at (1, 3). The tolerance is there because the
    // rotation leaves tiny rounding errors in x and y.
    Vec3 end = c->gameObject().findChild("EndPivot")->position();
    EXPECT_NEAR(end.x, 1, 1e-6);
    EXPECT_NEAR(end.y, 3, 1e-6);
    EXPECT_EQ(c->rotation, c->gameObject().rotation());
}

// The kind table decides the outcome: the rail's row keeps the box in a run, and the prop's row
// moves the centre of mass to the middle as the box goes.
TEST_F(ConstructionTest, RemoveColliderDependsOnTheKindAndHappensOnce) {
    Construction* rail = kit.draw("Rail", {0, 2}, {3, 2});
    Construction* prop = kit.draw("Prop", {0, 3}, {3, 3});
    Construction* rope = kit.draw("Rope", {0, 4}, {3, 4});
    auto* propBody = prop->thisRigidBody2D.get();
    const Vec2 comBefore = propBody->centerOfMass();

    rail->removeCollider();
    prop->removeCollider();
    rope->removeCollider();
    // Removed components leave at the end of the frame, so the checks for null would be too early
    // without this.
    game.frame();
    EXPECT_NE(box(*rail), nullptr) << "rails keep their box";
    EXPECT_EQ(box(*prop), nullptr);
    EXPECT_EQ(box(*rope), nullptr);
    // Asks the element and not its middle child, which that frame has taken away. With the prop's
    // 16 pixels the centre of mass is expected at (1.5, 0.08).
    const float h = prop->middleDimensions().y;
    EXPECT_NEAR(propBody->centerOfMass().x, 1.5f, 1e-6);
    EXPECT_NEAR(propBody->centerOfMass().y, h / 100 * 0.5f, 1e-6);
    EXPECT_NE(propBody->centerOfMass(), comBefore);

    // A second call finds no box and changes nothing, not even the centre of mass.
    propBody->setCenterOfMass({0.25f, 0});
    prop->removeCollider();
    rope->removeCollider();
    EXPECT_EQ(propBody->centerOfMass(), (Vec2{0.25f, 0}));
}

// Colliders made after a run must come from the size the element remembers, since the middle
// sprite that first supplied it no longer exists.
TEST_F(ConstructionTest, BakedElementsKeepTheirSizeThroughRunsAfterTheChildrenAreGone) {
    struct Case {
        const char* kind;
        float thickness;  // the template's middle sprite height, pixels
        float y;
    };
    for (Case k : {Case{"Rail", 20, 2}, Case{"Prop", 16, 3}}) {
        Construction* c = kit.draw(k.kind, {0, k.y}, {3, k.y});
        ASSERT_NE(c, nullptr) << k.kind;
        engine::GameObject& o = c->gameObject();
        game.frame();
        // Guards the premise of the test: with the child still there, the sizes checked below
        // could have been read from it.
        ASSERT_EQ(o.findChild("Middle"), nullptr) << k.kind << ": baked";

        kit.startRun();
        // The elements lie at y = 2 and 3, away from the big pivots at y = 0, so the run is free
        // to move them and the position check at the end has something to prove. On the second
        // pass the rail is still in the pool and runs along with the prop.
        game.frames(30);
        kit.endRun();
        const float h = k.thickness / 100;
        // Fetched again after the run, because the prop's earlier box was removed when the run
        // began.
        BoxCollider2D* b = box(*c);
        ASSERT_NE(b, nullptr) << k.kind;
        EXPECT_EQ(b->size, (Vec2{3, h})) << k.kind;
        EXPECT_EQ(b->offset, (Vec2{1.5f, 0})) << k.kind;
        auto circles = o.getComponents<CircleCollider2D>();
        ASSERT_EQ(circles.size(), 2u) << k.kind;
        EXPECT_EQ(circles[0]->radius, h * 0.5f) << k.kind;
        EXPECT_EQ(circles[1]->offset, (Vec2{3, 0})) << k.kind;
        EXPECT_EQ(o.position(), (Vec3{0, k.y, 0})) << k.kind << ": back where it was drawn";
    }
}

// A big pivot has no length and no child parts: both ends are its own position, and code that
// handles every Construction has to expect empty references here.
TEST_F(ConstructionTest, BigPivotsRecordTheirOwnPositionAsBothPivots) {
    Construction* pivot = game.find("Big pivot 1")->getComponent<Construction>();
    EXPECT_EQ(pivot->beginPivotPos, (Vec2{6, 0}));
    EXPECT_EQ(pivot->endPivotPos, (Vec2{6, 0}));
    EXPECT_FALSE(pivot->beginPivot);
    EXPECT_FALSE(pivot->middle);
    EXPECT_EQ(pivot->beginBreakForce, 1000);
}

TEST_F(ConstructionTest, BuildPlaysTheCreateSoundOnlyWithSoundsOn) {
    kit.draw("Rail", {0, 2}, {2, 2});
    ASSERT_EQ(game.audio.plays.size(), 1u);
    EXPECT_EQ(game.audio.plays[0].clip, "Sounds/place_rail");
    // The sound comes from the begin pivot at (0, 2), not from the middle of the rail.
    EXPECT_EQ(game.audio.plays[0].position, (Vec3{0, 2, 0}));

    kit.vars().sounds = false;
    // Drawn at a slant so that local and world positions differ: (2, 1) apart is sqrt(4 + 1),
    // about 2.236, along the element's own x axis, with y = 0.
    Construction* quiet = kit.draw("Prop", {0, 3}, {2, 4});
    EXPECT_EQ(game.audio.plays.size(), 1u);
    EXPECT_NEAR(quiet->endPivotLocalPos.x, std::sqrt(5.0f), 1e-5)
        << "still computes its local pivots";
    EXPECT_NEAR(quiet->endPivotLocalPos.y, 0, 1e-5);
    EXPECT_EQ(quiet->gameObject().getComponents<CircleCollider2D>().size(), 2u);
}
