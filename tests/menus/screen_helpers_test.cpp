// The store buttons' addresses, from the scene and from Services.json, and the anchor shift.

#include "menus/screen_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/toolkit/ui_controls.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using testing_support::TestGame;

namespace {

TEST(ScreenHelpersTest, StoreButtonsOpenTheGamesPageAndTheMakersPage) {
    TestGame game;
    ASSERT_TRUE(game.load(R"({"objects": [
      {"name": "Game", "components": [{"type": "GameUrlButton", "androidBundleId": "com.a.b"}]},
      {"name": "Empty", "components": [{"type": "GameUrlButton"}]},
      {"name": "All", "components": [{"type": "OurGames"}]}]})"));
    game.component<GameUrlButton>("Game")->Click();
    game.component<GameUrlButton>("Empty")->Click();
    game.component<OurGames>("All")->Click();
    EXPECT_EQ(game.app.opened, (std::vector<std::string>{
                                   "market://details?id=com.a.b", "market://details?id=",
                                   "https://play.google.com/store/apps/developer?id=Tarrowby"}));
}

TEST(ScreenHelpersTest, TheShippedGamesPanelOpensEachListedGame) {
    TestGame game;
    game.store.setString("PrivacyPolicy", "True");  // consent answered: the panels are up
    ASSERT_TRUE(game.loadScene("Main menu"));
    game.frame();
    game.find("UI")->findChild("Games/Game 1 button")->getComponent<GameUrlButton>()->Click();
    ASSERT_EQ(game.app.opened.size(), 1u);
    EXPECT_EQ(game.app.opened[0], "market://details?id=com.Tarrowby.Quillmarshs.Pro");
}

TEST(ScreenHelpersTest, ABrokenServicesFileIsNamedOnceAndOpensNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"storeHost": "https://s.example"})", "/makerStoreName"},
        {R"({"storeHost": 4, "makerStoreName": "X"})", "/storeHost"},
        {"{\"storeHost\": ", "Services.json:1:"}};
    for (const auto& [text, place] : cases) {
        SCOPED_TRACE(text);
        testing_support::TempDir assets;
        assets.write("Services.json", text);
        assets.write("Scenes/S.json", R"({"objects": [{"name": "All", "components": [
          {"type": "OurGames"}]}]})");
        TestGame game{assets.path()};
        ASSERT_TRUE(game.loadScene("S"));
        game.component<OurGames>("All")->Click();
        game.component<OurGames>("All")->Click();
        EXPECT_TRUE(game.app.opened.empty());
        const auto errors = game.log.texts(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("Services.json"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(place), std::string::npos) << errors[0];
    }
}

TEST(ScreenHelpersTest, AMakerNameIsEscapedInTheAddress) {
    testing_support::TempDir assets;
    assets.write("Services.json",
                 R"({"storeHost": "https://s.example", "makerStoreName": "A&B Games"})");
    TestGame game{assets.path()};
    ASSERT_TRUE(
        game.load(R"({"objects": [{"name": "All", "components": [{"type": "OurGames"}]}]})"));
    game.component<OurGames>("All")->Click();
    ASSERT_EQ(game.app.opened.size(), 1u);
    EXPECT_EQ(game.app.opened[0], "https://s.example/store/apps/developer?id=A%26B%20Games");
}

TEST(ScreenHelpersTest, ChangeOffsetMovesOnlyVerticallyAndTheOldOffsetPutsItBack) {
    TestGame game;
    ASSERT_TRUE(game.load(R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Corner", "components": [
        {"type": "CameraAnchor", "anchor": "LowerLeft", "offset": [30, 40]},
        {"type": "TKOffsetChange"}]}]})"));
    game.frame();
    engine::GameObject* corner = game.find("Corner");
    const engine::Vec3 before = corner->position();
    auto* change = game.component<TKOffsetChange>("Corner");
    change->ChangeOffset(140);
    game.frame();
    EXPECT_EQ(game.component<engine::CameraAnchor>("Corner")->offset, (engine::Vec2{30, 140}));
    EXPECT_EQ(corner->position().x, before.x);
    EXPECT_GT(corner->position().y, before.y);
    change->ChangeOffset(40);
    game.frame();
    EXPECT_EQ(corner->position().y, before.y);
}

}  // namespace
