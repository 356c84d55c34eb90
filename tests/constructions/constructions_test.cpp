// 3D boxes for rails that hang from one hinge.

#include "constructions/constructions.h"

#include <gtest/gtest.h>

#include "constructions/bridge_kit.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"

using testing_support::BridgeKit;
using testing_support::TestGame;

// The hanging rail is put together by hand with just a tag, a body and one hinge, so it has no 2D
// box; the placed rail still has one and must be passed over.
TEST(Constructions, OnlyRailsWithoutABoxAndWithOneHingeGetA3DBoxEachCall) {
    TestGame game;
    ASSERT_TRUE(game.load(testing_support::levelScene({{0, 0}}), "Level1"));
    BridgeKit kit(game);
    Construction* placed = kit.draw("Rail", {0, 0}, {2, 0});
    engine::GameObject& hanging = game.world().createObject("Hanging rail");
    hanging.setTag("Rail");
    hanging.addComponent<engine::RigidBody2D>();
    hanging.addComponent<engine::HingeJoint2D>();
    auto* cs = game.component<Constructions>("Scripts");
    cs->createColliders();
    EXPECT_TRUE(placed->gameObject().getComponents<engine::BoxCollider3D>().empty())
        << "it still has its 2D box";
    // Both rails are counted here, although just one of them received a box.
    EXPECT_EQ(cs->props.size(), 2u);
    cs->createColliders();
    auto boxes = hanging.getComponents<engine::BoxCollider3D>();
    // Two calls leave two boxes on the same rail: a box from an earlier call does not hold back
    // the next one, so callers decide how many pile up.
    ASSERT_EQ(boxes.size(), 2u);
    for (auto* b : boxes) {
        EXPECT_EQ(b->center, (engine::Vec3{0, 0, 0}));
        EXPECT_EQ(b->size, (engine::Vec3{1, 1, 1}));
        EXPECT_EQ(b->material.name, "Rail material");
    }
}
