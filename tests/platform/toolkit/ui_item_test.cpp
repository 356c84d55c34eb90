// Clicks on on-screen controls: a press and a release over the same UIItem, found by the
// menu camera's ray on the layer "GUI".

#include "platform/toolkit/ui_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/scripted_input.h"
#include "support/test_game.h"

using engine::ScriptedInput;
using engine::Vec2;
using testing_support::TestGame;

namespace {

// Records which control's OnClick ran, in order.
class ClickLog : public engine::Component {
  public:
    std::vector<std::string> clicks;
    void heard(const std::string& who) { clicks.push_back(who); }
    static void describe(engine::TypeBuilder<ClickLog>& t) { t.op("heard", &ClickLog::heard); }
};

// The menu camera at (100, 100, -10), pixel scale 100 (orthographicSize 3.6) on 1280×720:
// "A" shows at (940, 560) and "B" at (340, 160); "Icon" is a child of "B" with no UIItem of
// its own; "Panel" is a bare collider with no item; "Hidden" starts inactive.
const char* kMenu = R"({"objects": [
  {"name": "Scripts", "components": [{"type": "ClickLog"}]},
  {"name": "GameMenu", "position": [100, 100, -10], "components": [
    {"type": "Camera"}, {"type": "UIInput"}]},
  {"name": "A", "layer": "GUI", "position": [103, 102, 0], "components": [
    {"type": "BoxCollider3D"},
    {"type": "UIItem", "OnClick": [
      {"target": "Scripts", "component": "ClickLog", "op": "heard", "arg": "A"}]}]},
  {"name": "B", "layer": "GUI", "position": [97, 98, 0], "components": [
    {"type": "BoxCollider3D", "size": [0.5, 0.5, 1]},
    {"type": "UIItem", "OnClick": [
      {"target": "Scripts", "component": "ClickLog", "op": "heard", "arg": "B"}]}],
   "children": [
    {"name": "Icon", "layer": "GUI", "position": [0.5, 0, -1], "components": [
      {"type": "BoxCollider3D", "size": [0.4, 0.4, 0.4]}]}]},
  {"name": "Panel", "layer": "GUI", "position": [100, 100, 0], "components": [
    {"type": "BoxCollider3D"}]},
  {"name": "Hidden", "active": false, "layer": "GUI", "position": [100, 102, 0], "components": [
    {"type": "BoxCollider3D"},
    {"type": "UIItem", "OnClick": [
      {"target": "Scripts", "component": "ClickLog", "op": "heard", "arg": "Hidden"}]}]}
]})";

constexpr Vec2 kA{940, 560};
constexpr Vec2 kB{340, 160};
constexpr Vec2 kIcon{390, 160};  // over B's child, nearer the camera than B
constexpr Vec2 kHidden{640, 560};
constexpr Vec2 kNothing{100, 700};

struct MenuRig {
    MenuRig() {
        game.registry.add<ClickLog>("ClickLog");
        game.engine().addSystem(&input);
        game.load(kMenu);
        game.frame();
    }
    std::vector<std::string> play() {
        for (int guard = 0; !input.done() && guard < 200; ++guard) {
            game.frame();
        }
        return game.component<ClickLog>("Scripts")->clicks;
    }
    ScriptedInput input;  // first, so it outlives the engine
    TestGame game;
};

using Clicks = std::vector<std::string>;

}  // namespace

TEST(UIItemTest, PressAndReleaseOverTheSameItemClicksItOnce) {
    struct Case {
        const char* what;
        Vec2 press, release;
        Clicks expected;
    };
    const Case cases[] = {
        {"press and release on A", kA, kA, {"A"}},
        {"a child's collider belongs to its parent's item", kIcon, kB, {"B"}},
        {"press on A, release on B", kA, kB, {}},
        {"press off any item, release on A", kNothing, kA, {}},
        {"press on A, release off it", kA, kNothing, {}},
        {"a collider without an item is no control", {640, 360}, {640, 360}, {}},
    };
    for (const Case& c : cases) {
        MenuRig rig;
        rig.input.press(c.press).moveTo(c.release, 4).release();
        EXPECT_EQ(rig.play(), c.expected) << c.what;
    }
}

TEST(UIItemTest, ATapInOneFrameClicksAndTheItemItselfIsSilent) {
    MenuRig rig;
    rig.input.tap(kA).wait(2).press(kB).release();
    EXPECT_EQ(rig.play(), (Clicks{"A", "B"}));
    EXPECT_TRUE(rig.game.audio.plays.empty());  // the click sound is SoundManager's
}

TEST(UIItemTest, InactiveObjectsAndDisabledItemsAreNotHit) {
    MenuRig rig;
    rig.input.tap(kHidden);
    EXPECT_EQ(rig.play(), Clicks{});

    engine::GameObject* hidden = nullptr;
    for (engine::GameObject* o : rig.game.world().roots()) {
        hidden = o->name() == "Hidden" ? o : hidden;
    }
    ASSERT_NE(hidden, nullptr);
    hidden->setActive(true);
    rig.game.component<engine::UIItem>("A")->setEnabled(false);
    rig.input.tap(kHidden).wait(1).tap(kA);
    EXPECT_EQ(rig.play(), Clicks{"Hidden"});
}

TEST(UIItemTest, AnItemDestroyedBetweenPressAndReleaseIsNotClicked) {
    MenuRig rig;
    rig.input.press(kA);
    rig.play();
    rig.game.world().destroy(*rig.game.find("A"));
    rig.input.release();
    EXPECT_EQ(rig.play(), Clicks{});
}
