// The sound and music switches of the shipped menu: what they show and save, the click sound
// reading the store at each click, and the music following the stored choice into a level.

#include "menus/sound_controls.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/sound/audio_source.h"
#include "platform/toolkit/ui_controls.h"
#include "platform/toolkit/ui_item.h"
#include "support/test_game.h"

using engine::GameObject;
using testing_support::TestGame;

namespace {

class SwitchesTest : public ::testing::Test {
  protected:
    void open() {
        game.store.setString("PrivacyPolicy", "True");  // consent answered: the panels are up
        game.store.clearWrites();
        ASSERT_TRUE(game.loadScene("Main menu"));
        game.frame();
    }
    void click(const char* name) { game.find(name)->getComponent<engine::UIItem>()->click(); }
    bool shownOn(const char* name) {
        return game.find(name)->getComponent<engine::ToggleButton>()->isOn();
    }
    bool musicMuted() { return game.component<engine::AudioSource>("Music")->mute; }
    size_t clicksHeard() {
        size_t n = 0;
        for (const auto& p : game.audio.plays) {
            n += p.clip == "Sounds/ui_click";
        }
        return n;
    }

    TestGame game;
};

TEST_F(SwitchesTest, AFreshInstallShowsBothOnPlaysTheMusicAndSoundsEveryClick) {
    open();
    EXPECT_TRUE(shownOn("Sounds button"));
    EXPECT_TRUE(shownOn("Music button"));
    EXPECT_FALSE(musicMuted());
    EXPECT_TRUE(game.store.writes().empty());  // setting the switches from the store saves nothing
    click("Options button");
    EXPECT_EQ(clicksHeard(), 1u);
}

TEST_F(SwitchesTest, SoundOffSavesTheSwitchesOnlyAndTheVeryNextClickIsSilent) {
    open();
    click("Sounds button");
    EXPECT_EQ(game.store.getString("sounds"), "False");
    EXPECT_EQ(game.store.getString("music"), "True");
    // A switch is no progress: a fresh store gets no "Levels" (Level 2 stays locked), after
    // either switch.
    EXPECT_FALSE(game.store.hasKey("Levels"));
    EXPECT_FALSE(game.store.hasKey("Skip"));
    click("Music button");
    click("Music button");
    EXPECT_FALSE(game.store.hasKey("Levels"));
    const size_t before = clicksHeard();
    click("Options button");
    EXPECT_EQ(clicksHeard(), before);
    // The rule reads the store at every click: with the UI audio back on, "False" still holds.
    game.engine().uiAudio().setEnabled(true);
    click("Options button");
    EXPECT_EQ(clicksHeard(), before);
}

TEST_F(SwitchesTest, MusicOffMutesAtOnceAndCarriesIntoTheNextSceneUntilSwitchedOnAgain) {
    open();
    click("Music button");
    EXPECT_EQ(game.store.getString("music"), "False");
    EXPECT_TRUE(musicMuted());
    game.store.seedInt("Vehicle", 1);
    game.engine().loadScene("Level1");
    game.frames(2);
    ASSERT_EQ(game.engine().sceneName(), "Level1");
    EXPECT_TRUE(musicMuted());
    game.engine().loadScene("Main menu");
    game.frames(2);
    EXPECT_FALSE(shownOn("Music button"));
    EXPECT_TRUE(musicMuted());
    click("Music button");
    EXPECT_FALSE(musicMuted());
    EXPECT_EQ(game.store.getString("music"), "True");
}

TEST_F(SwitchesTest, MusicWithoutASoundsKeyFollowsMusicAndClicksStillSound) {
    game.store.seedString("music", "false");
    open();
    EXPECT_TRUE(musicMuted());
    EXPECT_TRUE(shownOn("Sounds button"));
    // The switch shows what the music does: off.
    EXPECT_FALSE(shownOn("Music button"));
    click("Options button");
    EXPECT_EQ(clicksHeard(), 1u);
}

// The pause menu's switches, in a level reached by a skip (level 3 with level 1 completed):
// they save the switches only, so the level played is not counted as completed.
TEST_F(SwitchesTest, ThePauseMenuSwitchesSaveTheSwitchesOnlyAndTheMusicFollows) {
    game.store.seedInt("Levels", 1);
    game.store.seedInt("Skipped2", 1);
    game.store.seedString("music", "False");
    game.store.seedString("sounds", "True");
    game.store.seedInt("Vehicle", 1);
    ASSERT_TRUE(game.loadScene("Level3"));
    game.frames(2);
    EXPECT_TRUE(shownOn("Sounds button"));
    EXPECT_FALSE(shownOn("Music button"));
    EXPECT_TRUE(musicMuted());
    game.store.clearWrites();

    click("Sounds button");
    click("Music button");
    EXPECT_EQ(game.store.getString("sounds"), "False");
    EXPECT_EQ(game.store.getString("music"), "True");
    EXPECT_FALSE(musicMuted());
    EXPECT_EQ(game.store.getInt("Levels", 0), 1);
    for (const auto& w : game.store.writes()) {
        EXPECT_TRUE(w.key == "sounds" || w.key == "music") << w.key;
    }
}

TEST(SoundManagerTest, ADisabledControlOrOneWithoutAClipPlaysNothing) {
    TestGame game;
    ASSERT_TRUE(game.load(R"({"objects": [
      {"name": "A", "components": [{"type": "UIItem"},
        {"type": "SoundManager", "clickButtonSound": "Sounds/ui_click"}]},
      {"name": "B", "components": [{"type": "UIItem"}, {"type": "SoundManager"}]}]})"));
    game.frame();
    auto* a = game.component<engine::UIItem>("A");
    a->click();
    EXPECT_EQ(game.audio.plays.size(), 1u);
    game.component<SoundManager>("A")->setEnabled(false);
    a->click();
    game.component<engine::UIItem>("B")->click();
    EXPECT_EQ(game.audio.plays.size(), 1u);
    game.component<SoundManager>("A")->setEnabled(true);
    game.engine().uiAudio().setEnabled(false);  // the UI audio switch silences it too
    a->click();
    EXPECT_EQ(game.audio.plays.size(), 1u);
}

TEST(SoundManagerTest, ABadStoredSwitchIsToldOnceAndClicksKeepSounding) {
    TestGame game;
    game.store.seedString("sounds", "maybe");
    ASSERT_TRUE(game.load(R"({"objects": [{"name": "A", "components": [{"type": "UIItem"},
        {"type": "SoundManager", "clickButtonSound": "Sounds/ui_click"}]}]})"));
    game.frame();
    game.component<engine::UIItem>("A")->click();
    game.component<engine::UIItem>("A")->click();
    EXPECT_EQ(game.audio.plays.size(), 2u);
    const auto errors = game.log.texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("maybe"), std::string::npos) << errors[0];
}

TEST(AudioManagerTest, PlaysOnceAtThePointWhateverTheSwitch) {
    TestGame game;
    game.store.seedString("sounds", "False");
    AudioManager::play(game.engine(), "Sounds/remove", {1, 2, 3});
    ASSERT_EQ(game.audio.plays.size(), 1u);
    EXPECT_EQ(game.audio.plays[0].clip, "Sounds/remove");
    EXPECT_EQ(game.audio.plays[0].position, (engine::Vec3{1, 2, 3}));
}

}  // namespace

// The music manager reads a missing "music" key as on, whatever the music did before.
TEST_F(SwitchesTest, MuteWithNoMusicKeyUnmutesTheMusic) {
    game.store.seedString("music", "False");
    open();
    ASSERT_TRUE(musicMuted());
    game.store.deleteKey("music");
    game.find("Music")->getComponent<MusicManager>()->mute();
    EXPECT_FALSE(musicMuted());
    // A stored word that is neither True nor False keeps what the music does, and is logged.
    game.store.setString("music", "maybe");
    game.find("Music")->getComponent<MusicManager>()->mute();
    EXPECT_FALSE(musicMuted());
}
