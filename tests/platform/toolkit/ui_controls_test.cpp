// Toggle buttons, camera anchors and GUI colliders that follow their sprite's rectangle.

#include "platform/toolkit/ui_controls.h"

#include <gtest/gtest.h>

#include "platform/input/scripted_input.h"
#include "platform/physics3d/physics3d.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_item.h"
#include "support/test_game.h"

using engine::ScriptedInput;
using engine::Vec2;
using engine::Vec3;
using testing_support::TestGame;

namespace {

// Counts OnToggle calls and what the button said at each.
class ToggleLog : public engine::Component {
  public:
    int toggles = 0;
    void heard() { ++toggles; }
    static void describe(engine::TypeBuilder<ToggleLog>& t) { t.op("heard", &ToggleLog::heard); }
};

// The menu camera at (100, 100, -10) on 1280×720 shows 100 pixels per unit; the switch's
// button is 200×100 sprite pixels (2×1 units) centred at (100, 100): (640, 360) is on it,
// (760, 360) is 1.2 units right, beyond the template's 1-unit collider but on the sprite.
const char* kSwitch = R"({"objects": [
  {"name": "Scripts", "components": [{"type": "ToggleLog"}]},
  {"name": "GameMenu", "position": [100, 100, -10], "components": [
    {"type": "Camera"}, {"type": "UIInput"}]},
  {"name": "Switch", "layer": "GUI", "position": [100, 100, 0], "components": [
    {"type": "BoxCollider3D"},
    {"type": "SlicedSprite", "sprite": "button", "dimensions": [240, 100], "createBoxCollider": true},
    {"type": "UIItem"},
    {"type": "ToggleButton", "isOn": false, "onState": "Switch/On", "offState": "Switch/Off",
     "OnToggle": [{"target": "Scripts", "component": "ToggleLog", "op": "heard"}]}],
   "children": [{"name": "On"}, {"name": "Off"}]},
  {"name": "Level camera", "tag": "MainCamera", "position": [0, 0, -5], "components": [
    {"type": "Camera"}]},
  {"name": "Corner", "components": [
    {"type": "CameraAnchor", "anchor": "UpperRight", "offset": [-100, -50]}]}
]})";

struct SwitchRig {
    SwitchRig() {
        game.registry.add<ToggleLog>("ToggleLog");
        game.engine().addSystem(&input);
        game.load(kSwitch);
        game.frame();
    }
    void play() {
        for (int guard = 0; !input.done() && guard < 100; ++guard) {
            game.frame();
        }
    }
    engine::ToggleButton& button() { return *game.component<engine::ToggleButton>("Switch"); }
    bool shows(const char* state) { return game.find("Switch")->findChild(state)->activeSelf(); }
    ScriptedInput input;  // first, so it outlives the engine
    TestGame game;
};

}  // namespace

TEST(ToggleButtonTest, AClickFlipsTheStateShowsItAndRunsOnToggleButSettingFromCodeDoesNot) {
    SwitchRig rig;
    EXPECT_FALSE(rig.button().isOn());
    EXPECT_FALSE(rig.shows("On"));
    EXPECT_TRUE(rig.shows("Off"));

    rig.input.tap({640, 360});
    rig.play();
    EXPECT_TRUE(rig.button().isOn());
    EXPECT_TRUE(rig.shows("On"));
    EXPECT_FALSE(rig.shows("Off"));
    EXPECT_EQ(rig.game.component<ToggleLog>("Scripts")->toggles, 1);

    rig.button().setOn(false);
    EXPECT_FALSE(rig.shows("On"));
    EXPECT_EQ(rig.game.component<ToggleLog>("Scripts")->toggles, 1);

    // A disabled toggle no longer hears its item's clicks.
    rig.button().setEnabled(false);
    rig.input.wait(1).tap({640, 360});
    rig.play();
    EXPECT_FALSE(rig.button().isOn());
    EXPECT_EQ(rig.game.component<ToggleLog>("Scripts")->toggles, 1);
}

TEST(ToggleButtonTest, TheGuiColliderFollowsTheSpriteRectangle) {
    SwitchRig rig;
    const auto* box = rig.game.component<engine::BoxCollider3D>("Switch");
    EXPECT_FLOAT_EQ(box->size.x, 2.4f);
    EXPECT_FLOAT_EQ(box->size.y, 1.0f);

    // Clicks on the sprite beyond the template's collider count; a resized sprite moves the edge.
    rig.input.tap({750, 360});
    rig.play();
    EXPECT_TRUE(rig.button().isOn());
    rig.game.component<engine::SlicedSprite>("Switch")->setDimensions({100, 100});
    rig.input.wait(1).tap({750, 360});
    rig.play();
    EXPECT_TRUE(rig.button().isOn());
    EXPECT_FLOAT_EQ(box->size.x, 1.0f);
}

TEST(CameraAnchorTest, PinsItsObjectToTheViewCornerShiftedByPixels) {
    SwitchRig rig;
    // The main camera at (0, 0) shows ±6.4 × ±3.6 units; 100 pixels are one unit.
    const Vec3 p = rig.game.find("Corner")->position();
    EXPECT_NEAR(p.x, 6.4f - 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 3.6f - 0.5f, 1e-5f);

    auto* anchor = rig.game.component<engine::CameraAnchor>("Corner");
    anchor->setAnchorOffsetPixels({anchor->anchorOffsetPixels().x, 0});
    rig.game.find("Level camera")->setPosition({2, 1, -5});
    rig.game.frame();
    const Vec3 q = rig.game.find("Corner")->position();
    EXPECT_NEAR(q.x, 2 + 6.4f - 1.0f, 1e-5f);
    EXPECT_NEAR(q.y, 1 + 3.6f, 1e-5f);
}

TEST(SpriteAnchorTest, TheRectangleCentreLiesFromTheAnchorPoint) {
    using engine::Anchor;
    struct Case {
        Anchor anchor;
        Vec2 centre;
    };
    const Case cases[] = {{Anchor::LowerLeft, {1, 0.5f}},    {Anchor::MiddleLeft, {1, 0}},
                          {Anchor::MiddleCenter, {0, 0}},    {Anchor::UpperRight, {-1, -0.5f}},
                          {Anchor::UpperCenter, {0, -0.5f}}, {Anchor::LowerRight, {-1, 0.5f}}};
    for (const Case& c : cases) {
        EXPECT_EQ(engine::centreFromAnchor(c.anchor, {2, 1}), c.centre) << int(c.anchor);
    }
    EXPECT_EQ(engine::anchorFromName("nonsense"), Anchor::MiddleCenter);
}
