// The consent window as the player meets it: placed from its template in front of a UI
// camera, over a menu, and clicked through the same scripted input the command line uses.

#include "services/privacy_policy.h"

#include <gtest/gtest.h>

#include <string>

#include "app/play.h"
#include "platform/input/scripted_input.h"
#include "shared/store_keys.h"
#include "support/test_game.h"

using testing_support::TestGame;

namespace {

// A menu with one button and the window over it, both 10 units in front of the UI camera.
const char* kConsentScene = R"({"objects": [
  {"name": "UI camera", "position": [0, 0, -10], "components": [
    {"type": "Camera", "depth": 1}, {"type": "UIInput"}], "children": [
    {"name": "Menu", "position": [0, 0, 10], "children": [
      {"name": "Play button", "layer": "GUI", "position": [0, -0.3, 0], "components": [
        {"type": "BoxCollider3D", "size": [2, 1, 1]}, {"type": "UIItem"}]}]},
    {"template": "Prefabs/UI/Consent", "position": [0, 0, 10],
     "components": [{"type": "PrivacyPolicy", "menuObject": "UI camera/Menu"}]}]}
]})";

class Consent : public ::testing::Test {
  protected:
    // Loads the scene and runs the frame in which everything starts, with input added.
    void start() {
        ASSERT_TRUE(game.load(kConsentScene));
        game.engine().addSystem(&input);
        game.frame();
    }
    void TearDown() override { game.engine().removeSystem(&input); }

    engine::Status click(const std::string& name) {
        return play::clickItem(game.engine(), input, name);
    }
    bool windowShows() {
        engine::GameObject* w = game.world().find("UI camera")->findChild("Consent/Window");
        return w && w->activeInHierarchy();
    }
    bool menuShows() { return game.find("Menu") != nullptr; }

    TestGame game;
    engine::ScriptedInput input;
};

TEST_F(Consent, AFreshStoreAsksFirstAndEachAnswerIsStoredAndLetsThePlayerIn) {
    for (const char* button : {"Agree button", "Disagree button"}) {
        SCOPED_TRACE(button);
        Consent::TearDown();
        game.store.deleteKey(kPrivacyPolicyKey);
        start();
        EXPECT_TRUE(windowShows());
        EXPECT_FALSE(menuShows());
        // The menu behind cannot be reached while the question stands.
        engine::Status blocked = click("Play button");
        ASSERT_FALSE(blocked.ok());
        EXPECT_NE(blocked.error().message.find("Play button"), std::string::npos);

        ASSERT_TRUE(click(button).ok());
        EXPECT_EQ(game.store.getString(kPrivacyPolicyKey),
                  std::string(button) == "Agree button" ? "True" : "False");
        EXPECT_FALSE(windowShows());
        EXPECT_TRUE(menuShows());
        EXPECT_TRUE(click("Play button").ok());
    }
}

TEST_F(Consent, AStoredAnswerKeepsTheWindowAwayAndTheMenuAsTheSceneHasIt) {
    for (const char* stored : {"True", "False", "false", "TRUE"}) {
        SCOPED_TRACE(stored);
        Consent::TearDown();
        game.store.setString(kPrivacyPolicyKey, stored);
        start();
        EXPECT_FALSE(windowShows());
        EXPECT_TRUE(menuShows());
        EXPECT_EQ(game.store.getString(kPrivacyPolicyKey), stored) << "not rewritten";
    }
    EXPECT_FALSE(game.log.contains(engine::LogLevel::Error, "PrivacyPolicy"));
}

// A stored value that is no answer says nothing of the player's choice: asked again.
TEST_F(Consent, ADamagedAnswerIsAskedAgainAndReplaced) {
    game.store.setString(kPrivacyPolicyKey, "yes please");
    start();
    EXPECT_TRUE(windowShows());
    EXPECT_FALSE(menuShows());
    EXPECT_TRUE(game.log.contains(engine::LogLevel::Error, "\"PrivacyPolicy\""));
    ASSERT_TRUE(click("Disagree button").ok());
    EXPECT_EQ(game.store.getString(kPrivacyPolicyKey), "False");

    Consent::TearDown();
    game.store.setInt(kPrivacyPolicyKey, 1);
    start();
    EXPECT_TRUE(windowShows()) << "an int is no answer either";
}

TEST_F(Consent, TheLinksOpenThePoliciesAndTheWindowStays) {
    game.app.links.privacyPolicyUrl = "https://own.example/privacy";
    game.app.links.partnersPolicyUrl = "https://partners.example/privacy";
    start();
    ASSERT_TRUE(click("Privacy policy button").ok());
    ASSERT_TRUE(click("Partners policy button").ok());
    EXPECT_EQ(game.app.opened, (std::vector<std::string>{"https://own.example/privacy",
                                                         "https://partners.example/privacy"}));
    EXPECT_TRUE(windowShows());
    EXPECT_FALSE(game.store.hasKey(kPrivacyPolicyKey));
}

TEST_F(Consent, ShowMenuLeavesExactlyOneOfTheTwo) {
    start();
    auto* policy =
        game.world().find("UI camera")->findChild("Consent")->getComponent<PrivacyPolicy>();
    ASSERT_NE(policy, nullptr);
    for (bool menu : {true, false, true}) {
        policy->ShowMenu(menu);
        EXPECT_EQ(menuShows(), menu);
        EXPECT_EQ(windowShows(), !menu);
    }
}

}  // namespace
