// The load each element carries in a run: its share of the break force and its sign.

#include <gtest/gtest.h>

#include "constructions/bridge_kit.h"
#include "constructions/construction.h"
#include "constructions/stress.h"
#include "editor/run_view.h"
#include "platform/physics2d/physics2d.h"

using engine::GameObject;
using engine::Vec2;
using testing_support::BridgeKit;
using testing_support::TestGame;

namespace {

// Finds the entry by the element's object address. The result points into loads, so the vector
// must outlive it. If nothing matches, the test is marked as failed and a shared empty entry is
// returned, which keeps the reference valid while the test goes on.
const ElementLoad& loadOf(const std::vector<ElementLoad>& loads, const Construction* c) {
    for (const ElementLoad& l : loads) {
        if (l.element.get() == &c->gameObject()) {
            return l;
        }
    }
    static const ElementLoad none;
    ADD_FAILURE() << "no load entry for an element";
    return none;
}

}  // namespace

// Two decks of two rails: one on a prop from below and loaded with a box, one hung from a rope
// and left alone.
TEST(Stress, LoadedElementsReadMoreAndTheSignTellsARopeFromAPropUnderTheDeck) {
    TestGame game;
    ASSERT_TRUE(game.load(
        testing_support::levelScene({{0, 2}, {4, 2}, {2, 0}, {6, 2}, {10, 2}, {8, 5}}, 1e6f),
        "Level1"));
    BridgeKit kit(game);
    // The left deck meets at (2, 2), where the prop stands under it. The right deck meets at (8,
    // 2), where the rope from (8, 5) holds it. Both have the same spans, so the difference in load
    // comes from the box and the kind of support.
    Construction* loaded = kit.draw("Rail", {0, 2}, {2, 2});
    kit.draw("Rail", {2, 2}, {4, 2});
    Construction* prop = kit.draw("Prop", {2, 0}, {2, 2});
    Construction* idle = kit.draw("Rail", {6, 2}, {8, 2});
    kit.draw("Rail", {8, 2}, {10, 2});
    Construction* rope = kit.draw("Rope", {8, 5}, {8, 2});
    ASSERT_TRUE(loaded && prop && idle && rope);

    // Six elements give six entries even before a run; they are listed with a share of zero, not
    // left out.
    EXPECT_EQ(elementLoads(kit.pool()).size(), 6u);
    for (const ElementLoad& l : elementLoads(kit.pool())) {
        EXPECT_EQ(l.share, 0.0f) << "nothing is loaded in build mode";
    }

    kit.startRun();
    GameObject& box = game.world().createObject("Load");
    // Over the middle of the first left rail. The box is 0.4 high, so its underside starts at 2.2,
    // just above the deck line at 2.
    box.setPosition({1, 2.4f, 0});
    box.addComponentWith<engine::RigidBody2D>([](engine::RigidBody2D& b) { b.mass = 60; });
    box.addComponentWith<engine::BoxCollider2D>([](engine::BoxCollider2D& b) {
        b.size = {0.8f, 0.4f};
    });
    // Gives the box time to land and the decks time to settle before the loads are read.
    game.seconds(1.5);

    const std::vector<ElementLoad> loads = elementLoads(kit.pool());
    const ElementLoad& deck = loadOf(loads, loaded);
    const ElementLoad& still = loadOf(loads, idle);
    EXPECT_GT(deck.share, 4 * still.share) << deck.share << " vs " << still.share;
    EXPECT_GT(still.share, 0.0f) << "an idle rail still carries its own weight";
    // The sign of axial carries the direction: negative for an element under compression, positive
    // for one under tension.
    EXPECT_LT(loadOf(loads, prop).axial, 0.0f) << "the prop is pushed together";
    EXPECT_GT(loadOf(loads, rope).axial, 0.0f) << "the rope is pulled apart";
    for (const ElementLoad& l : loads) {
        // The share covers the whole force and axial only the part along the element, so its size
        // cannot exceed the share. The 1e-6 allows for rounding.
        EXPECT_LE(std::abs(l.axial), l.share + 1e-6f) << "the axial part is part of the whole";
    }

    kit.endRun();
    for (const ElementLoad& l : elementLoads(kit.pool())) {
        EXPECT_EQ(l.share, 0.0f) << "a stopped run leaves no load behind";
    }
}

TEST(Stress, TheTintIsBlueForTensionOrangeForCompressionStrongerNearerTheBreak) {
    EXPECT_FALSE(stressTint(0.0f, 0.0f).visible);
    // Half the floor is still too little to show, although the load is not zero.
    EXPECT_FALSE(stressTint(RunView::kStressFloor * 0.5f, 0.01f).visible);
    const StressTint pull = stressTint(0.8f, 0.5f);
    const StressTint push = stressTint(0.8f, -0.5f);
    ASSERT_TRUE(pull.visible && push.visible);
    EXPECT_GT(pull.color.b, pull.color.r);
    EXPECT_GT(push.color.r, push.color.b);
    // Compared with the pull at 0.8, a small share is both more transparent and less saturated,
    // which is why its red is higher.
    const StressTint light = stressTint(0.2f, 0.2f);
    EXPECT_LT(light.color.a, pull.color.a);
    EXPECT_GT(light.color.r, pull.color.r) << "paler at a small share";
    EXPECT_EQ(stressTint(3.0f, 1.0f).color, stressTint(1.0f, 1.0f).color) << "capped at 1";
}

TEST(Stress, BreaksAreLoggedWithTheirPointAndTheHighestShareSinceTheRunStarted) {
    TestGame game;
    ASSERT_TRUE(game.load(testing_support::levelScene({{0, 2}, {4, 2}}, 1e6f), "Level1"));
    BridgeKit kit(game);
    Construction* a = kit.draw("Rail", {0, 2}, {2, 2});
    Construction* b = kit.draw("Rail", {2, 2}, {4, 2});
    // Both rails get the same limit because each has its own hinge at (2, 2), and either one may
    // go first.
    a->breakForce = b->breakForce = 150;  // the middle joint gives way under the box
    auto* physics = game.engine().system<engine::Physics2D>();
    physics->rebuildWorld();  // as the level does at every start
    kit.startRun();
    EXPECT_TRUE(physics->breakLog().empty());
    GameObject& box = game.world().createObject("Load");
    // Straight above the joint where the rails meet, so the load goes mainly into the hinges
    // there.
    box.setPosition({2, 2.4f, 0});
    box.addComponentWith<engine::RigidBody2D>([](engine::RigidBody2D& r) { r.mass = 80; });
    box.addComponentWith<engine::BoxCollider2D>([](engine::BoxCollider2D& r) {
        r.size = {0.8f, 0.4f};
    });
    game.seconds(2);
    ASSERT_FALSE(physics->breakLog().empty());
    const engine::JointBreak& first = physics->breakLog().front();
    // A share is a fraction of the break force, so a joint that broke must have gone past 1.
    EXPECT_GT(first.share, 1.0f);
    EXPECT_GE(physics->peakShare(), first.share);
    EXPECT_GT(first.step, 0u);
    EXPECT_LT(std::abs(first.point.x - 2), 1.0f) << first.point.x;
    // The record names its carrier by a handle that has to be looked up, so the result is checked
    // for null before use.
    const GameObject* carrier = game.world().get(first.carrier);
    ASSERT_NE(carrier, nullptr);
    const GameObject* element = placedElementOf(kit.pool(), *carrier);
    ASSERT_TRUE(element == &a->gameObject() || element == &b->gameObject());
    // Labels count from one: the rail at key 0 is "Rail 1", the next "Rail 2". The expected text
    // depends on which rail broke first, as the test does not fix that.
    EXPECT_EQ(elementLabel(kit.pool(), *element),
              element == &a->gameObject() ? "Rail 1" : "Rail 2");

    kit.endRun();
    // Rebuilding between the runs matches the order at the top of the test; the log and the peak
    // are then expected to be empty again.
    physics->rebuildWorld();
    kit.startRun();
    EXPECT_TRUE(physics->breakLog().empty()) << "a fresh run starts a fresh record";
    EXPECT_EQ(physics->peakShare(), 0.0f);
}
