// The SDL_mixer backend on SDL's dummy driver: shipped clips play, bad clips are logged once
// by file and play nothing, and instances can follow or overlap one another.

#include "platform/audio/mixer_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "support/test_game.h"

using engine::LogLevel;
using engine::MixerAudio;
using engine::RecordingLog;
using testing_support::shippedAssets;

namespace {

class MixerAudioTest : public testing::Test {
  protected:
    // No sound card in the test machines, and none wanted: the dummy driver mixes in silence.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    RecordingLog log;
};

void collectClips(const nlohmann::json& j, std::set<std::string>& clips) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s.starts_with("Sounds/")) {
            clips.insert(s);
        }
    } else if (j.is_structured()) {
        for (const auto& child : j) {
            collectClips(child, clips);
        }
    }
}

}  // namespace

TEST_F(MixerAudioTest, PlaysShippedClipsAndSourcesUntilStopped) {
    auto audio = MixerAudio::open(shippedAssets(), log);
    ASSERT_TRUE(audio->active());
    audio->setListener({0, 0, 0}, 10);
    audio->playOneShot("Sounds/place_rail", {4, 0, 0}, 0.7f);
    audio->playOneShot("Sounds/ui_click", {-40, 0, 0});  // beyond the view's edge
    audio->playOneShot("", {0, 0, 0});

    int hum = audio->startSource("Sounds/engine_loop", true, 0.5f);
    ASSERT_NE(hum, 0);
    EXPECT_TRUE(audio->sourcePlaying(hum));
    audio->setSourceVolume(hum, 0);
    EXPECT_TRUE(audio->sourcePlaying(hum)) << "silent is not stopped";
    audio->stopSource(hum);
    EXPECT_FALSE(audio->sourcePlaying(hum));

    // A stale handle must not reach the sound that took its channel.
    int music = audio->startSource("Sounds/music_meadow", true, 1);
    ASSERT_NE(music, 0);
    EXPECT_NE(music, hum);
    audio->stopSource(hum);
    audio->setSourceVolume(hum, 1);
    EXPECT_TRUE(audio->sourcePlaying(music));
    EXPECT_FALSE(audio->sourcePlaying(0));

    // Held in the background: what plays stays put, what starts waits, and both go on after.
    audio->setPaused(true);
    int held = audio->startSource("Sounds/engine_loop_heavy", true, 1);
    audio->playOneShot("Sounds/remove", {0, 0, 0});
    EXPECT_TRUE(audio->sourcePlaying(held));
    EXPECT_TRUE(audio->sourcePlaying(music));
    audio->setPaused(false);
    EXPECT_TRUE(audio->sourcePlaying(held));
    audio->stopSource(music);
    audio->stopSource(held);

    EXPECT_TRUE(log.texts(LogLevel::Error).empty()) << log.texts(LogLevel::Error).front();
}

TEST_F(MixerAudioTest, ABadClipIsLoggedOnceByFileAndPlaysNothing) {
    testing_support::TempDir root;
    root.write("Sounds/broken.wav", "RIFF but not really a wave file");
    struct Case {
        const char* clip;
        const char* logged;
    };
    for (const Case& c :
         {Case{"Sounds/missing", "Sounds/missing.wav"}, Case{"Sounds/broken", "Sounds/broken.wav"},
          Case{"../outside", "\"../outside.wav\" leaves the resource root"},
          Case{"/etc/passwd", "\"/etc/passwd.wav\" is absolute"}}) {
        SCOPED_TRACE(c.clip);
        RecordingLog caseLog;
        auto audio = MixerAudio::open(root.path(), caseLog);
        audio->playOneShot(c.clip, {0, 0, 0});
        EXPECT_EQ(audio->startSource(c.clip, true, 1), 0);
        audio->playOneShot(c.clip, {0, 0, 0});
        auto errors = caseLog.texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
    }
}

TEST_F(MixerAudioTest, InstancesFollowAndOverlapOneAnother) {
    { MixerAudio::open(shippedAssets(), log)->playOneShot("Sounds/ui_click", {0, 0, 0}); }
    auto first = MixerAudio::open(shippedAssets(), log);
    auto second = MixerAudio::open(shippedAssets(), log);
    ASSERT_TRUE(first->active() && second->active());
    int hum = second->startSource("Sounds/engine_loop", true, 1);
    first.reset();  // the device stays open for the other
    EXPECT_TRUE(second->sourcePlaying(hum));
    int again = second->startSource("Sounds/engine_loop", true, 1);
    EXPECT_TRUE(second->sourcePlaying(again));
    EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

// Every clip the shipped scenes and templates name is there and is a sound the mixer reads.
TEST_F(MixerAudioTest, EveryClipTheShippedFilesNameLoads) {
    std::set<std::string> clips = {"Sounds/ui_click"};  // named by the toolkit's buttons
    for (const char* folder : {"Prefabs", "Scenes"}) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(shippedAssets() / folder)) {
            if (entry.path().extension() != ".json") {
                continue;
            }
            std::ifstream in(entry.path());
            nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << entry.path();
            collectClips(j, clips);
        }
    }
    for (const std::string& name : testing_support::shippedSceneNames()) {
        const nlohmann::json j = testing_support::shippedSceneDoc(name);
        ASSERT_FALSE(j.is_discarded()) << name;
        collectClips(j, clips);
    }
    auto audio = MixerAudio::open(shippedAssets(), log);
    for (const std::string& clip : clips) {
        EXPECT_TRUE(std::filesystem::is_regular_file(shippedAssets() / (clip + ".wav"))) << clip;
        audio->stopSource(audio->startSource(clip, false, 0));
    }
    EXPECT_TRUE(log.texts(LogLevel::Error).empty()) << log.texts(LogLevel::Error).front();
    EXPECT_GT(clips.size(), 1u) << "the scan found the files";
}
