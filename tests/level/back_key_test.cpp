// The back key in a level: it opens and closes the in-game menu through the same broadcasts as
// the buttons, and stays quiet when there is no menu to open.

#include "level/back_key.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/button_events.h"
#include "platform/engine/engine.h"
#include "platform/input/scripted_input.h"
#include "support/test_game.h"

using engine::GameObject;
using testing_support::TestGame;

namespace {

class BackKeyTest : public ::testing::Test {
  protected:
    void TearDown() override { game.engine().removeSystem(&input); }

    // Adds the input and listens for the menu's two events; call once the scene is loaded.
    void listen() {
        game.engine().addSystem(&input);
        for (const char* name : {"ShowInGame", "HideInGame"}) {
            game.engine().events().addListener(
                name, {nullptr, {}, "test", [this, name] { heard.push_back(name); }});
        }
    }
    // Presses the back key, then lets the panels' tweens settle.
    void back() {
        input.back();
        game.seconds(1.5);
    }

    TestGame game;
    engine::ScriptedInput input;
    std::vector<std::string> heard;
};

// The first shipped level, with a back key on its scripts (the level may already carry one).
class ShippedLevelBackKeyTest : public BackKeyTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(game.loadScene("Level1"));
        GameObject* scripts = game.find("Scripts");
        ASSERT_NE(scripts, nullptr);
        if (!scripts->getComponent<BackKey>()) {
            scripts->addComponent<BackKey>();
        }
        game.frame();  // everything starts and registers its listeners
        listen();
    }
    GameObject* menu() { return game.find("GameMenu")->findChild("In game menu"); }
    GameObject* controls() { return game.find("GameMenu")->findChild("Controls"); }
    void click(const char* path) {
        game.find("GameMenu")->findChild(path)->getComponent<ButtonEvents>()->Broadcast();
        game.seconds(1.5);
    }
    bool menuShown() {
        const float y = menu()->localPosition().y;
        EXPECT_TRUE(std::abs(y) < 1e-3f || std::abs(y - 9) < 1e-3f) << "mid-tween at " << y;
        EXPECT_EQ(controls()->activeSelf(), std::abs(y) > 1e-3f)
            << "the controls hide exactly while the menu is shown";
        return std::abs(y) < 1e-3f;
    }
};

}  // namespace

TEST_F(ShippedLevelBackKeyTest, OpensAndClosesTheMenuAndFollowsItsButtons) {
    ASSERT_FALSE(menuShown());
    back();
    EXPECT_TRUE(menuShown());
    back();
    EXPECT_FALSE(menuShown());
    EXPECT_EQ(heard, (std::vector<std::string>{"ShowInGame", "HideInGame"}))
        << "one broadcast per press";

    // Opened by its button, the key closes it; closed by Resume, the key opens it again.
    heard.clear();
    click("Controls/Upper right/Menu button");
    back();
    EXPECT_FALSE(menuShown());
    click("Controls/Upper right/Menu button");
    click("In game menu/Resume button");
    back();
    EXPECT_TRUE(menuShown());
    EXPECT_EQ(heard, (std::vector<std::string>{"ShowInGame", "HideInGame", "ShowInGame",
                                               "HideInGame", "ShowInGame"}));
}

TEST_F(ShippedLevelBackKeyTest, DoesNothingWhileTheLevelCompletePanelIsUp) {
    // What the finish line broadcasts when the vehicle arrives.
    game.engine().events().broadcast("HideLevelInterface");
    game.engine().events().broadcast("ShowLevelComplete");
    back();
    back();
    EXPECT_TRUE(heard.empty());
    EXPECT_NEAR(menu()->localPosition().y, 9, 1e-3f);
}

TEST_F(BackKeyTest, DoesNothingWithoutALiveInGameMenu) {
    const char* scenes[] = {
        R"({"objects": [{"name": "Scripts", "components": [{"type": "BackKey"}]}]})",
        R"({"objects": [{"name": "Scripts", "components": [{"type": "BackKey"}]},
          {"name": "Asleep", "active": false, "components": [{"type": "InGameMenu"}]}]})",
    };
    for (const char* scene : scenes) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(game.load(scene));
        game.frame();
        game.engine().removeSystem(&input);
        heard.clear();
        listen();
        back();
        EXPECT_TRUE(heard.empty());
    }
    // Without any input system the key is simply never pressed.
    game.engine().removeSystem(&input);
    game.frames(2);
}
