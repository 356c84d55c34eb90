// The store buttons' addresses, from the scene and from the app services' settings, and the
// anchor shift.

#include "menus/screen_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/toolkit/ui_controls.h"
#include "support/test_game.h"

using testing_support::TestGame;

namespace {

// Click is called on the components themselves, so the scene needs no clickable items. The whole
// list of opened addresses is compared, so an extra one or a changed order fails too. A button
// without a bundle id still opens the address, with nothing after "id=".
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
    // Stops the test before the list is indexed, in case the click opened nothing.
    ASSERT_EQ(game.app.opened.size(), 1u);
    EXPECT_EQ(game.app.opened[0], "market://details?id=com.Tarrowby.Quillmarshs.Pro");
}

TEST(ScreenHelpersTest, TheMakersPageAndNameComeFromTheSettingsAndTheNameIsEscaped) {
    TestGame game;
    // Both settings are in place before the scene loads, so the result does not depend on whether
    // the button reads them at its start or at the click.
    game.app.links.storeDeveloperPage = "https://s.example/dev";
    game.app.links.makerStoreName = "Reed & Fen Games";
    ASSERT_TRUE(
        game.load(R"({"objects": [{"name": "All", "components": [{"type": "OurGames"}]}]})"));
    game.component<OurGames>("All")->Click();
    ASSERT_EQ(game.app.opened.size(), 1u);
    // Each space becomes %20 and the ampersand %26. Left as it is, the ampersand would end the id
    // value after "Reed " and begin another parameter.
    EXPECT_EQ(game.app.opened[0], "https://s.example/dev?id=Reed%20%26%20Fen%20Games");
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
    // Taken after the first frame, once the anchor has had a chance to place the object, so that
    // later positions are compared with an anchored one.
    const engine::Vec3 before = corner->position();
    auto* change = game.component<TKOffsetChange>("Corner");
    // The value replaces the vertical offset and is not added to it: 40 becomes 140, not 180,
    // while the horizontal 30 stays. The frame that follows lets the anchor place the object by
    // the new offset.
    change->ChangeOffset(140);
    game.frame();
    EXPECT_EQ(game.component<engine::CameraAnchor>("Corner")->offset, (engine::Vec2{30, 140}));
    EXPECT_EQ(corner->position().x, before.x);
    EXPECT_GT(corner->position().y, before.y);
    // Passing the old 40 has to restore the very same height, as the comparison is exact.
    change->ChangeOffset(40);
    game.frame();
    EXPECT_EQ(corner->position().y, before.y);
}

}  // namespace
