// Runs: joints found by real queries, bridges that hold or break, and the exact return.

#include <gtest/gtest.h>

#include <map>

#include "constructions/bridge_kit.h"
#include "constructions/construction.h"
#include "platform/physics2d/physics2d.h"

using engine::DistanceJoint2D;
using engine::GameObject;
using engine::HingeJoint2D;
using engine::RigidBody2D;
using engine::Vec2;
using engine::Vec3;
using testing_support::BridgeKit;
using testing_support::TestGame;

namespace {

// Follows the pivot's name to its "Anchor" child, whose body is what an element's hinge at that
// pivot should connect to. The name must belong to a pivot of the loaded level, because each
// lookup is used at once; the pivots are numbered from 0 in the order of the points given to
// levelScene.
RigidBody2D* anchorOf(TestGame& game, const char* pivot) {
    return game.find(pivot)->findChild("Anchor")->getComponent<RigidBody2D>();
}

// Walks down from the scene roots, so it counts hinges on a rope's end pieces as well as those on
// a rail's own object. The tests compare two counts to learn how many joints broke, which relies
// on a broken hinge leaving its object.
size_t hingesIn(TestGame& game) {
    size_t n = 0;
    for (GameObject* root : game.world().roots()) {
        n += root->getComponentsInChildren<HingeJoint2D>(true).size();
    }
    return n;
}

// Drops a box of mass kg at a point, to load a bridge.
GameObject& dropLoad(TestGame& game, Vec2 at, float kg, Vec2 size = {0.8f, 0.4f}) {
    GameObject& load = game.world().createObject("Load");
    load.setPosition({at.x, at.y, 0});
    load.addComponentWith<RigidBody2D>([&](RigidBody2D& b) { b.mass = kg; });
    load.addComponentWith<engine::BoxCollider2D>([&](engine::BoxCollider2D& b) { b.size = size; });
    return load;
}

}  // namespace

TEST(Joints, ARailBetweenTwoBigPivotsHingesToBothWithTheRightBreakForces) {
    TestGame game;
    ASSERT_TRUE(game.load(testing_support::levelScene({{0, 0}, {3, 0}}, 20), "Level1"));
    BridgeKit kit(game);
    Construction* rail = kit.draw("Rail", {0, 0}, {3, 0});
    // Set between drawing and startRun, since the hinges are made when the run starts and get
    // their limits then.
    rail->breakForce = 30.5f;
    kit.startRun();
    HingeJoint2D* begin = rail->beginHinge.get();
    HingeJoint2D* end = rail->endHinge.get();
    ASSERT_TRUE(begin && end);
    EXPECT_EQ(begin->connectedBody.get(), anchorOf(game, "Big pivot 0"));
    EXPECT_EQ(end->connectedBody.get(), anchorOf(game, "Big pivot 1"));
    EXPECT_EQ(begin->breakForce, 30.5f);
    // The ends differ on purpose: from 30.5 the begin hinge has the exact value, while the end
    // hinge has 30 with no fraction. Giving both the same value would fail here.
    EXPECT_EQ(end->breakForce, 30.0f);
    EXPECT_EQ(begin->anchor, (Vec2{0, 0}));
    // The hinge is on the rail's own object, whose origin is the begin point, so the end anchor
    // lies one length along it: 3 for a rail from (0, 0) to (3, 0).
    EXPECT_NEAR(end->anchor.x, 3, 1e-6);
    EXPECT_EQ(&begin->gameObject(), &rail->gameObject());
    EXPECT_EQ(rail->gameObject().getComponents<HingeJoint2D>().size(), 2u);
    EXPECT_FALSE(rail->thisRigidBody2D->isKinematic);
    EXPECT_EQ(hingesIn(game), 2u) << "big pivots make no joints of their own";
}

TEST(Joints, TwoRailsMeetingAtAFreePointAreJoinedOnceFromEachSide) {
    TestGame game;
    ASSERT_TRUE(game.load(testing_support::levelScene({{0, 0}, {4, 0}}), "Level1"));
    BridgeKit kit(game);
    Construction* a = kit.draw("Rail", {0, 0}, {2, 2});
    Construction* b = kit.draw("Rail", {2, 2}, {4, 0});
    kit.startRun();
    ASSERT_TRUE(a->endHinge && b->beginHinge);
    EXPECT_EQ(a->endHinge->connectedBody.get(), b->thisRigidBody2D.get());
    EXPECT_EQ(b->beginHinge->connectedBody.get(), a->thisRigidBody2D.get());
    // The order of the circle colliders matters: index 1 is the circle at the rail's end.
    EXPECT_EQ(b->beginHinge->connectedAnchor.x,
              a->gameObject().getComponents<engine::CircleCollider2D>()[1]->offset.x)
        << "the connected anchor is the found circle's offset: a's end";
    // Two hinges at the shared point (2, 2), one from each rail, and one at each big pivot: 2 + 1
    // + 1 = 4.
    EXPECT_EQ(hingesIn(game), 4u);
}

TEST(Joints, AnEndOnNoPivotGetsNoHingeAndARailAndARopeJoinEachOtherFromBothSides) {
    TestGame game;
    ASSERT_TRUE(game.load(testing_support::levelScene({{0, 0}, {4, 0}}), "Level1"));
    BridgeKit kit(game);
    Construction* dangling = kit.draw("Rail", {0, 0}, {1, 2});
    Construction* rail = kit.draw("Rail", {0, 0}, {2, 0});
    Construction* rope = kit.draw("Rope", {2, 0}, {4, 0});
    kit.startRun();
    EXPECT_TRUE(dangling->beginHinge);
    EXPECT_FALSE(dangling->endHinge);
    // The rope was drawn after the rail, yet the rail sees it: every element is in the world
    // before any looks for its neighbours.
    ASSERT_TRUE(rail->endHinge);
    // A rope is joined through its end pieces, so the rail connects to the body on the BeginPivot
    // child. In the other direction the rope connects to the single body of the rail.
    EXPECT_EQ(rail->endHinge->connectedBody.get(),
              rope->gameObject().findChild("BeginPivot")->getComponent<RigidBody2D>());
    ASSERT_TRUE(rope->beginHinge);
    EXPECT_EQ(&rope->beginHinge->gameObject(), rope->gameObject().findChild("BeginPivot"));
    EXPECT_EQ(rope->beginHinge->connectedBody.get(), rail->thisRigidBody2D.get());
    ASSERT_TRUE(rope->endHinge);
    // Zero, unlike a rail's end anchor, because this hinge sits on the EndPivot piece, whose
    // origin is already the end point.
    EXPECT_EQ(rope->endHinge->anchor, (Vec2{0, 0}));
    EXPECT_EQ(rope->endHinge->connectedBody.get(), anchorOf(game, "Big pivot 1"));
}

TEST(Joints, ARopeHoldsItsMiddleWithinHalfItsLengthButLetsItCloser) {
    TestGame game;
    ASSERT_TRUE(game.load(testing_support::levelScene({{0, 0}, {4, 0}}), "Level1"));
    BridgeKit kit(game);
    Construction* taut = kit.draw("Rope", {0, 0}, {4, 0});
    Construction* loose = kit.draw("Rope", {0, 0}, {-3, 3});  // its far end is on no pivot
    kit.startRun();
    for (Construction* rope : {taut, loose}) {
        GameObject* middle = rope->gameObject().findChild("Middle");
        auto ties = middle->getComponents<DistanceJoint2D>();
        ASSERT_EQ(ties.size(), 2u);
        for (DistanceJoint2D* d : ties) {
            // Exact equality works because the expected value is the same product: 2 for the taut
            // rope of length 4, about 2.12 for the loose one from (0, 0) to (-3, 3).
            EXPECT_EQ(d->distance, rope->length * 0.5f);
            EXPECT_TRUE(d->maxDistanceOnly);
        }
        EXPECT_EQ(middle->getComponent<RigidBody2D>()->linearDrag, 1.0f);
    }
    ASSERT_TRUE(taut->beginHinge && taut->endHinge);
    EXPECT_EQ(taut->beginHinge->anchor, (Vec2{0, 0}));
    EXPECT_EQ(&taut->endHinge->gameObject(), taut->gameObject().findChild("EndPivot"));
    EXPECT_FALSE(loose->endHinge);
    // Throw the loose end back towards the middle: the ties give way to that, never to a pull.
    GameObject& o = loose->gameObject();
    // (4, -4) points from (-3, 3) straight at the rope's begin. This end can move that way because
    // no hinge holds it.
    o.findChild("EndPivot")->getComponent<RigidBody2D>()->setVelocity({4, -4});
    const float half = loose->length * 0.5f;
    float closest = half;
    for (int i = 0; i < 180; ++i) {
        game.frame();
        for (Construction* rope : {taut, loose}) {
            GameObject& r = rope->gameObject();
            const Vec3 m = r.findChild("Middle")->position();
            for (const char* end : {"BeginPivot", "EndPivot"}) {
                const float d = (m - r.findChild(end)->position()).length();
                // Checked on each frame, since a tie could stretch for a moment and recover before
                // the end. The 0.02 leaves room for the solver's error.
                EXPECT_LE(d, rope->length * 0.5f + 0.02f) << "frame " << i;
                // Only the loose rope can show slack. The taut one has its ends held 4 apart with
                // at most 2 to the middle from each, so its middle has no room to come closer.
                if (rope == loose) {
                    closest = std::min(closest, d);
                }
            }
        }
    }
    EXPECT_LT(closest, half - 0.1f) << "the ties are slack, not rods";
}

namespace {

// A truss between big pivots at (0, 0) and (6, 0): a rail deck and a row of props above it.
void drawTruss(BridgeKit& kit) {
    // Three rails and six props make nine elements, and the count of placing sounds in the first
    // truss test depends on that number. Each stroke starts at a big pivot or at a point an
    // earlier stroke reached.
    kit.draw("Rail", {0, 0}, {2, 0});
    kit.draw("Rail", {2, 0}, {4, 0});
    kit.draw("Rail", {4, 0}, {6, 0});
    kit.draw("Prop", {0, 0}, {2, 1});
    kit.draw("Prop", {2, 1}, {2, 0});
    kit.draw("Prop", {2, 1}, {4, 1});
    kit.draw("Prop", {4, 1}, {4, 0});
    kit.draw("Prop", {4, 1}, {6, 0});
    // The diagonal splits the middle panel into two triangles. Without it, four bars hinged at
    // their corners could fold sideways.
    kit.draw("Prop", {2, 1}, {4, 0});
}

struct Pose {
    Vec3 position;
    engine::Quat rotation;
    float length;
};

// Keyed by the element itself, so a pose can be compared after a run only because endRun puts the
// same objects back instead of making new ones.
std::map<Construction*, Pose> poses(BridgeKit& kit) {
    std::map<Construction*, Pose> out;
    for (Construction* c : kit.placed()) {
        out[c] = {c->gameObject().position(), c->gameObject().rotation(), c->length};
    }
    return out;
}

}  // namespace

TEST(Bridges, ATrussHoldsItsOwnWeightAndAModerateLoadForTenSeconds) {
    TestGame game;
    ASSERT_TRUE(game.load(testing_support::levelScene({{0, 0}, {6, 0}}), "Level1"));
    BridgeKit kit(game);
    drawTruss(kit);
    kit.startRun();
    // Counted after startRun, when the hinges exist, and before the load can break one.
    const size_t hinges = hingesIn(game);
    GameObject& load = dropLoad(game, {3, 0.5f}, 30);
    game.seconds(10);
    EXPECT_EQ(hingesIn(game), hinges) << "no joint broke";
    EXPECT_TRUE(game.audio.plays.size() == 9u) << "only the nine placing sounds";
    // The deck lies at y = 0, so a load that fell through it would end below that.
    EXPECT_GT(load.position().y, 0.0f) << "the load rests on the deck";
}

TEST(Bridges, AnOverloadedTrussBreaksWithOneSoundPerBreakAndSilenceWithSoundsOff) {
    for (bool sounds : {true, false}) {
        TestGame game;
        ASSERT_TRUE(game.load(testing_support::levelScene({{0, 0}, {6, 0}}), "Level1"));
        BridgeKit kit(game);
        drawTruss(kit);
        // Taken before the run, because physics moves the elements once it starts.
        const auto drawn = poses(kit);
        kit.vars().sounds = sounds;
        game.audio.plays.clear();
        kit.startRun();
        const size_t hinges = hingesIn(game);
        // The box is 2.5 wide and centred on x = 3, so it spans 1.75 to 4.25 and covers the deck
        // joints at 2 and 4, bearing on all three rails.
        dropLoad(game, {3, 0.6f}, 5000, {2.5f, 0.4f});
        game.seconds(4);
        const size_t broken = hinges - hingesIn(game);
        EXPECT_GT(broken, 0u) << "sounds " << sounds;
        size_t breakSounds = 0;
        for (const auto& p : game.audio.plays) {
            breakSounds += p.clip == "Sounds/joint_break";
        }
        // With sounds off the bridge must still break, as checked above, but no break clip may
        // play.
        EXPECT_EQ(breakSounds, sounds ? broken : 0u);

        // The run ends: every element is back where it was drawn, to the bit, at rest.
        kit.endRun();
        game.frame();
        EXPECT_EQ(hingesIn(game), 0u);
        for (const auto& [c, pose] : drawn) {
            GameObject& o = c->gameObject();
            // Compared exactly, without a tolerance, also for elements that broke loose and fell.
            EXPECT_EQ(o.position(), pose.position);
            EXPECT_EQ(o.rotation(), pose.rotation);
            EXPECT_EQ(c->length, pose.length);
            // Elements are kinematic while building and dynamic only during a run, so a restored
            // one must not fall.
            EXPECT_TRUE(c->thisRigidBody2D->isKinematic);
            EXPECT_EQ(c->thisRigidBody2D->velocity(), (Vec2{0, 0}));
            EXPECT_EQ(o.getComponents<engine::BoxCollider2D>().size(), 1u);
            EXPECT_EQ(o.getComponents<engine::CircleCollider2D>().size(), 2u);
        }
    }
}

TEST(Bridges, RunAndRestoreCyclesLeaveNothingBehind) {
    TestGame game;
    ASSERT_TRUE(game.load(testing_support::levelScene({{0, 0}, {6, 0}}), "Level1"));
    BridgeKit kit(game);
    kit.draw("Rail", {0, 0}, {2, 0});
    Construction* rope = kit.draw("Rope", {2, 0}, {6, 0});
    kit.draw("Prop", {0, 0}, {2, 1});
    auto* physics = game.engine().system<engine::Physics2D>();
    GameObject* middle = rope->gameObject().findChild("Middle");
    const Vec3 ropeEnd = rope->gameObject().findChild("EndPivot")->position();
    size_t bodies = 0, fixtures = 0, joints = 0;
    for (int cycle = 0; cycle < 100; ++cycle) {
        kit.startRun();
        game.frames(3);
        ASSERT_EQ(middle->getComponents<DistanceJoint2D>().size(), 2u) << cycle;
        kit.endRun();
        game.frame();
        ASSERT_EQ(middle->getComponents<DistanceJoint2D>().size(), 0u) << cycle;
        ASSERT_EQ(hingesIn(game), 0u) << cycle;
        // Asked of the physics world as well as of the components, since a component could go
        // while its joint stayed behind.
        ASSERT_EQ(physics->jointCount(), 0u) << cycle;
        // The baseline is taken after the first restore, not before the first run, so the later
        // cycles are compared with a state that has already been through one. A single body or
        // fixture left per cycle fails at the next one.
        if (cycle == 0) {
            bodies = physics->bodyCount();
            fixtures = physics->fixtureCount();
        }
        ASSERT_EQ(physics->bodyCount(), bodies) << cycle;
        ASSERT_EQ(physics->fixtureCount(), fixtures) << cycle;
        joints += physics->jointCount();
    }
    // Exact after 100 cycles, so even a tiny drift on each restore would show.
    EXPECT_EQ(rope->gameObject().findChild("EndPivot")->position(), ropeEnd);
}

TEST(Bridges, AZeroLengthElementIsRefusedByPhysicsWithItsNameAndTheGameGoesOn) {
    TestGame game;
    ASSERT_TRUE(game.load(testing_support::levelScene({{0, 0}}), "Level1"));
    BridgeKit kit(game);
    // stretch leaves the element unfinished until build(), which gives the test time to name it,
    // so that the error can be searched for by that name.
    Construction* c = kit.stretch("Rail", {0, 0}, {0, 0});
    c->gameObject().setName("Flat rail");
    c->build();
    game.frames(3);
    EXPECT_TRUE(game.log.contains(engine::LogLevel::Error, "Flat rail"))
        << "the log names the object";
    EXPECT_NE(kit.draw("Rail", {0, 0}, {2, 0}), nullptr) << "and building goes on";
}
