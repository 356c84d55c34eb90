// Skipping a level the way a player does, in the game as it ships: the skip button of Level2
// clicked through the scripted pointer, the house ads serving the video, in each edition and
// with the internet on or off.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/game_app.h"
#include "app/play.h"
#include "level/global_vars.h"
#include "menus/selection_buttons.h"
#include "platform/ads/ads.h"
#include "platform/core/world.h"
#include "platform/input/scripted_input.h"
#include "support/shipped_game.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace {

struct Case {
    const char* name;
    bool pro;
    bool offline;
    const char* endsIn;
};

TEST(SkipFlow, TheVideoPlaysOutToTheNextLevelProSkipsAtOnceAndOfflineNothingHappens) {
    const Case cases[] = {
        {"free, online", false, false, "Level3"},
        {"free, offline", false, true, "Level2"},
        {"pro", true, false, "Level3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        engine::ScriptedInput input;  // outlives the game, which holds it as a system
        GameOptions options = testing_support::shippedGameOptions(dir.path());
        options.proEdition = c.pro;
        options.offline = c.offline;
        auto app = GameApp::create(options);
        ASSERT_TRUE(app.ok());
        engine::Engine& eng = (*app)->engine();
        ASSERT_TRUE(play::startLevel(eng, input, "Level2", 1, false).ok());
        ASSERT_TRUE(play::clickItem(eng, input, "Skip button").ok());
        // Up to 30 s of game time, at no more than ten times the wall clock's pace, so the
        // video's load (a fraction of a second of the wall clock) is not outrun.
        int ran = 0;
        for (int frame = 0; frame < 1800 && eng.sceneName() == "Level2"; ++frame) {
            eng.frame(engine::Engine::kFixedStep);
            ran = frame;
            std::this_thread::sleep_for(std::chrono::microseconds(1667));
        }
        EXPECT_EQ(eng.sceneName(), c.endsIn);
        if (c.pro) {
            EXPECT_LT(ran, 10) << "no video to wait for";
        }
        // No progress is written and the allowance stays.
        EXPECT_FALSE(eng.store().hasKey("Levels"));
        EXPECT_FALSE(eng.store().hasKey("Skip"));
        // Leaving the level skipped to keeps it: the level list opens it, and marks the skipped
        // one as skipped, not completed.
        const bool skipped = std::string(c.endsIn) == "Level3";
        eng.store().setString("PrivacyPolicy", "True");  // answered: the menu's panels are up
        eng.loadScene("Main menu");
        eng.frame(engine::Engine::kFixedStep);
        eng.frame(engine::Engine::kFixedStep);
        ASSERT_EQ(eng.sceneName(), "Main menu");
        const engine::GameObject* two = eng.world().find("Level 2 button");
        const engine::GameObject* three = eng.world().find("Level 3 button");
        ASSERT_TRUE(two && three);
        EXPECT_EQ(three->getComponent<LevelButton>()->unlocked(), skipped);
        EXPECT_EQ(two->findChild("Skipped")->activeSelf(), skipped);
        EXPECT_FALSE(three->findChild("Skipped")->activeSelf());
        EXPECT_EQ(three->findChild("Lock")->activeSelf(), !skipped);
        EXPECT_FALSE(eng.store().hasKey("Levels"));
        eng.removeSystem(&input);
    }
}

}  // namespace

// A click the scripted pointer aims at a control under a shown interstitial is not taken: the
// ad holds the pointer, so the click waits and then fails, naming what covers the control.
TEST(SkipFlow, AClickUnderAnInterstitialIsRefusedNamingTheAd) {
    testing_support::TempDir dir;
    engine::ScriptedInput input;
    GameOptions options = testing_support::shippedGameOptions(dir.path());
    auto app = GameApp::create(options);
    ASSERT_TRUE(app.ok());
    engine::Engine& eng = (*app)->engine();
    ASSERT_TRUE(play::startLevel(eng, input, "Level4", 1, false).ok());
    engine::Ads* ads = eng.system<engine::Ads>();
    ASSERT_NE(ads, nullptr);
    ads->cache(engine::AdType::kInterstitial);
    bool shown = false;
    for (int frame = 0; frame < 600 && !shown; ++frame) {
        if (ads->isLoaded(engine::AdType::kInterstitial)) {
            shown = ads->show(engine::AdType::kInterstitial);
        }
        eng.frame(engine::Engine::kFixedStep);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(shown);
    eng.frame(engine::Engine::kFixedStep);
    const engine::Status click = play::clickItem(eng, input, "Start button");
    ASSERT_FALSE(click.ok()) << "the start button under the ad took the click";
    EXPECT_NE(click.error().message.find("House interstitial"), std::string::npos)
        << click.error().message;
    EXPECT_FALSE(eng.world().find("Scripts")->getComponent<GlobalVars>()->levelStart);
    eng.removeSystem(&input);
}
