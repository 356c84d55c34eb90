// The buttons that depend on the device: the fullscreen button of the main menu and of a
// level's in-game menu shows only where the application can toggle fullscreen and toggles it,
// and the quit button hides where the game cannot quit (a web page), the back key on the main
// panel then leaving the player on the menu (elsewhere it asks "Quit?" first).

#include <gtest/gtest.h>

#include <string>

#include "platform/core/world.h"
#include "platform/input/scripted_input.h"
#include "platform/toolkit/ui_item.h"
#include "support/test_game.h"

using engine::GameObject;
using testing_support::TestGame;

namespace {

struct Place {
    const char* scene;
    const char* root;  // the button's path is root/parent
    const char* parent;
};

// Where the shipped scenes put their fullscreen buttons.
const Place kFullscreenButtons[] = {
    {"Main menu", "UI", "Main menu/Fullscreen button"},
    {"Level1", "GameMenu", "In game menu/Fullscreen button"},
};

GameObject* at(TestGame& game, const Place& p) {
    GameObject* root = game.find(p.root);
    return root ? root->findChild(p.parent) : nullptr;
}

TEST(FullscreenButtonTest, ShowsWhereTheDeviceCanToggleFullscreenAndEachClickTogglesOnce) {
    for (const Place& p : kFullscreenButtons) {
        for (const bool available : {false, true}) {
            TestGame game;
            game.store.setString("PrivacyPolicy", "True");
            game.app.fullscreenAvailable = available;
            ASSERT_TRUE(game.loadScene(p.scene)) << p.scene;
            game.frame();
            GameObject* button = at(game, p);
            ASSERT_NE(button, nullptr) << p.scene << ": " << p.parent;
            EXPECT_EQ(button->activeInHierarchy(), available) << p.scene;
            if (!available) {
                continue;
            }
            auto* item = button->getComponent<engine::UIItem>();
            ASSERT_NE(item, nullptr);
            item->click();
            game.frame();
            EXPECT_EQ(game.app.fullscreenToggles, 1) << p.scene;
            item->click();
            game.frame();
            EXPECT_EQ(game.app.fullscreenToggles, 2) << p.scene;
        }
    }
}

TEST(QuitButtonTest, WhereTheGameCannotQuitTheButtonHidesAndTheBackKeyStaysOnTheMenu) {
    for (const bool canQuit : {true, false}) {
        TestGame game;
        game.store.setString("PrivacyPolicy", "True");
        game.app.quitAvailable = canQuit;
        ASSERT_TRUE(game.loadScene("Main menu"));
        game.frame();
        GameObject* ui = game.find("UI");
        GameObject* quit = ui->findChild("Main menu/Quit button");
        ASSERT_NE(quit, nullptr);
        EXPECT_EQ(quit->activeInHierarchy(), canQuit);

        engine::ScriptedInput input;
        game.engine().addSystem(&input);
        input.back();
        game.seconds(1.2);  // time for any slide the key would start
        EXPECT_EQ(ui->findChild("Quit question")->activeSelf(), canQuit) << "asks where it can";
        input.back();  // the answer, where there is a question
        game.seconds(1.2);
        game.engine().removeSystem(&input);
        EXPECT_EQ(game.app.quitRequests, canQuit ? 1 : 0) << (canQuit ? "quits" : "stays");
        EXPECT_EQ(ui->findChild("Main menu")->localPosition().x, 0) << "the main panel stays";
        EXPECT_EQ(game.engine().sceneName(), "Main menu");
    }
}

}  // namespace
