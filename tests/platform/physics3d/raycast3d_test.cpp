// 3D ray casts: layers as collision groups, order and reach, transforms moved just before a
// cast, several boxes on one object, scaled, rotated and hidden boxes.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/physics3d/physics3d.h"
#include "support/test_game.h"

using engine::BoxCollider3D;
using engine::GameObject;
using engine::RaycastHit3D;
using engine::Vec3;
using testing_support::TestGame;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Along the z axis: three GUI buttons with a level box between the first two, and one GUI
// button off to the side. The ray starts at z = -10 and looks along +z.
constexpr const char* kPanel = R"({"objects": [
    {"name": "Near", "layer": "GUI", "components": [{"type": "BoxCollider3D"}]},
    {"name": "Level box", "position": [0, 0, 1.5], "components": [{"type": "BoxCollider3D"}]},
    {"name": "Middle", "layer": "GUI", "position": [0, 0, 3],
     "components": [{"type": "BoxCollider3D", "isTrigger": true}]},
    {"name": "Far", "layer": "GUI", "position": [0, 0, 6], "components": [{"type": "BoxCollider3D"}]},
    {"name": "Side", "layer": "GUI", "position": [5, 0, 0], "components": [{"type": "BoxCollider3D"}]},
    {"name": "Menu", "position": [0, 8, 0], "children": [
        {"name": "Button", "layer": "GUI", "position": [0, 0, 9],
         "components": [{"type": "BoxCollider3D"}]}]}
]})";

const Vec3 kOrigin{0, 0, -10};
// Not unit length on purpose.
const Vec3 kAlongZ{0, 0, 0.5f};

class RaycastTest : public ::testing::Test {
  protected:
    RaycastTest() {
        game.engine().addSystem(&physics);
        engine::registerPhysics3D(game.registry);
    }

    std::vector<std::string> names(const std::vector<RaycastHit3D>& hits) {
        std::vector<std::string> out;
        for (const RaycastHit3D& h : hits) {
            out.push_back(h.object ? h.object->name() : "<gone>");
        }
        return out;
    }
    std::vector<std::string> cast(float maxDistance = kInf, const char* layer = "GUI") {
        return names(physics.raycastAll(kOrigin, kAlongZ, maxDistance, layer));
    }

    // The fixture's own worlds stay out: these tests hold the system they check.
    TestGame game{testing_support::shippedAssets(), false};
    engine::Physics3D physics{game.engine()};
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(RaycastTest, ReturnsOnlyTheLayersHitsNearestFirstWithinReach) {
    ASSERT_TRUE(game.load(kPanel));
    struct Case {
        float maxDistance;
        Names expected;
    };
    // Near faces at 9.5, Middle at 12.5, Far at 15.5 m from the origin.
    const Case cases[] = {{kInf, {"Near", "Middle", "Far"}},
                          {100, {"Near", "Middle", "Far"}},
                          {15.4f, {"Near", "Middle"}},
                          {9.6f, {"Near"}},
                          {9.4f, {}},
                          {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxDistance);
        EXPECT_EQ(cast(c.maxDistance), c.expected);
    }
    EXPECT_EQ(cast(kInf, "Default"), Names{"Level box"});
    EXPECT_EQ(cast(kInf, "Never used"), Names{});

    auto hits = physics.raycastAll(kOrigin, kAlongZ, kInf, "GUI");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, game.component<BoxCollider3D>("Near")->id());
    EXPECT_NEAR(hits[0].distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.z, -0.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, 0, 1e-5f);
    EXPECT_NEAR(hits[0].normal.z, -1, 1e-4f);
    EXPECT_NEAR(hits[2].distance, 15.5f, 1e-3f);

    // A ray starting inside a button does not hit that button.
    EXPECT_EQ(names(physics.raycastAll({0, 0, 0}, kAlongZ, kInf, "GUI")), (Names{"Middle", "Far"}));
}

TEST_F(RaycastTest, SeesTransformsMovedRightBeforeTheCast) {
    ASSERT_TRUE(game.load(kPanel));
    game.frame();
    game.find("Side")->setPosition({0, 0, 4.5f});
    game.find("Middle")->setPosition({0, 3, 3});
    EXPECT_EQ(cast(), (Names{"Near", "Side", "Far"}));

    // A child goes with its parent.
    game.find("Menu")->setPosition({0, 0, 0});
    EXPECT_EQ(cast(), (Names{"Near", "Side", "Far", "Button"}));

    // A zero scale hides a panel's button; growing back shows it.
    GameObject* button = game.find("Menu")->findChild("Button");
    button->setLocalScale({0, 0, 1});
    EXPECT_EQ(cast(), (Names{"Near", "Side", "Far"}));
    button->setLocalScale({1, 1, 1});
    EXPECT_EQ(cast(), (Names{"Near", "Side", "Far", "Button"}));
}

TEST_F(RaycastTest, FollowsLayerChangesAtRuntime) {
    ASSERT_TRUE(game.load(kPanel));
    game.frame();
    game.find("Level box")->setLayer("GUI");
    game.find("Near")->setLayer("Default");
    EXPECT_EQ(cast(), (Names{"Level box", "Middle", "Far"}));
    EXPECT_EQ(cast(kInf, "Default"), Names{"Near"});

    // A layer name seen for the first time gets a group of its own.
    game.find("Far")->setLayer("Buttons");
    EXPECT_EQ(cast(kInf, "Buttons"), Names{"Far"});
    EXPECT_EQ(cast(), (Names{"Level box", "Middle"}));
}

TEST_F(RaycastTest, EveryBoxOnOneObjectIsHit) {
    struct Case {
        const char* name;
        const char* body;
    };
    const Case cases[] = {{"static", ""},
                          {"dynamic", R"({"type": "RigidBody3D", "useGravity": false},)"},
                          {"kinematic", R"({"type": "RigidBody3D", "isKinematic": true},)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(game.load(std::string(R"({"objects": [{"name": "Tall", "layer": "GUI",
            "position": [0, 0, 2], "components": [)") +
                              c.body + R"(
            {"type": "BoxCollider3D"}, {"type": "BoxCollider3D", "center": [0, 0, 3]}]}]})"));
        game.frame();
        auto boxes = game.find("Tall")->getComponents<BoxCollider3D>();
        auto hits = physics.raycastAll(kOrigin, kAlongZ, kInf, "GUI");
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_EQ(hits[0].collider, boxes[0]->id());
        EXPECT_EQ(hits[1].collider, boxes[1]->id());
        EXPECT_NEAR(hits[0].distance, 11.5f, 1e-3f);
        EXPECT_NEAR(hits[1].distance, 14.5f, 1e-3f);
    }
}

TEST_F(RaycastTest, BoxesTakeTheirObjectsScaleAndRotation) {
    ASSERT_TRUE(game.load(R"({"objects": [
        {"name": "Big", "layer": "GUI", "scale": [3, 3, 2], "components": [{"type": "BoxCollider3D"}]},
        {"name": "Turned", "layer": "GUI", "position": [0, 0, 10], "rotation": [0, 45, 0],
         "components": [{"type": "BoxCollider3D", "center": [0, 0, 0]}]},
        {"name": "Offset", "layer": "GUI", "position": [0, 0, 20], "scale": 2,
         "components": [{"type": "BoxCollider3D", "center": [0, 0, 1], "size": [1, 1, 0.1]}]}
    ]})"));
    auto hits = physics.raycastAll(kOrigin, kAlongZ, kInf, "GUI");
    ASSERT_EQ(names(hits), (Names{"Big", "Turned", "Offset"}));
    // Half of 2 m deep; a unit box turned 45 degrees shows its edge at 0.707 m; the thin
    // plate sits 2 m in front of its scaled object and is 0.2 m thick.
    EXPECT_NEAR(hits[0].distance, 10 - 1, 1e-3f);
    EXPECT_NEAR(hits[1].distance, 20 - 0.70711f, 1e-3f);
    EXPECT_NEAR(hits[2].distance, 30 + 2 - 0.1f, 1e-3f);
}

// The platform's own box is on "Default" and its handle on "GUI": one backend body, two
// layers, and each cast sees only its own.
TEST_F(RaycastTest, HitsABoxOnAChildOfAMovingBodyByItsOwnLayer) {
    ASSERT_TRUE(game.load(R"({"objects": [
        {"name": "Platform", "position": [2, 0, 20], "components": [
            {"type": "RigidBody3D", "useGravity": false}, {"type": "BoxCollider3D"}], "children": [
            {"name": "Handle", "layer": "GUI", "position": [0, 0, -2],
             "components": [{"type": "BoxCollider3D"}]}]}
    ]})"));
    EXPECT_EQ(physics.bodyCount(), 1u);
    auto* platform = game.component<engine::RigidBody3D>("Platform");
    platform->setVelocity({-2, 0, 0});
    EXPECT_EQ(cast(), Names{});
    game.seconds(1);
    auto hits = physics.raycastAll(kOrigin, kAlongZ, kInf, "GUI");
    ASSERT_EQ(names(hits), Names{"Handle"});
    EXPECT_EQ(hits[0].object, game.find("Platform")->findChild("Handle")->ref());
    EXPECT_NEAR(hits[0].point.z, 17.5f, 1e-3f);
    EXPECT_EQ(cast(kInf, "Default"), Names{"Platform"});
}
