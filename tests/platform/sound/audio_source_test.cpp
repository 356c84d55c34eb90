// Audio sources through the engine's Audio: what they start, change and stop.

#include "platform/sound/audio_source.h"

#include <gtest/gtest.h>

#include "support/test_game.h"

using engine::AudioSource;
using engine::RecordingAudio;
using testing_support::TestGame;

namespace {

// Three cases in one scene: Engine has a clip but waits for play(), Music sets playOnAwake and
// starts by itself, and Empty has no clip, so play() has nothing to start.
const char* kScene = R"({"objects": [
  {"name": "Engine", "components": [
    {"type": "AudioSource", "clip": "Sounds/engine_loop", "loop": true, "volume": 0.8}]},
  {"name": "Music", "components": [
    {"type": "AudioSource", "clip": "Sounds/music", "loop": true, "playOnAwake": true}]},
  {"name": "Empty", "components": [{"type": "AudioSource"}]}
]})";

}  // namespace

TEST(AudioSourceTest, PlayStartsRestartsAndStopsItsSound) {
    TestGame game;
    ASSERT_TRUE(game.load(kScene));
    // A stopped sound keeps its place in this list with playing set to false, so the indices below
    // stay fixed: 0 is the music, 1 the engine's first sound, 2 its second.
    auto& sounds = game.audio.sources;
    game.frame();
    ASSERT_EQ(sounds.size(), 1u) << "only the music starts by itself";
    EXPECT_EQ(sounds[0].clip, "Sounds/music");

    AudioSource& engine = *game.component<AudioSource>("Engine");
    engine.play();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[1].clip, "Sounds/engine_loop");
    EXPECT_TRUE(sounds[1].loop);
    EXPECT_FLOAT_EQ(sounds[1].volume, 0.8f);

    engine.play();  // from the beginning: the old sound goes, a new one starts
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_FALSE(sounds[1].playing);
    EXPECT_TRUE(sounds[2].playing);

    engine.stop();
    EXPECT_FALSE(sounds[2].playing);
    EXPECT_FALSE(engine.isPlaying());
    engine.stop();  // twice is harmless

    AudioSource& empty = *game.component<AudioSource>("Empty");
    empty.play();
    EXPECT_FALSE(empty.isPlaying());
    EXPECT_EQ(sounds.size(), 3u) << "no clip, no sound";
}

TEST(AudioSourceTest, MuteAndVolumeChangeLoudnessWithoutStopping) {
    TestGame game;
    ASSERT_TRUE(game.load(kScene));
    game.frame();  // the music starts first, so the recorded list no longer grows
    AudioSource& engine = *game.component<AudioSource>("Engine");
    engine.setMute(true);
    engine.play();
    // The engine's sound is the last entry because the music was recorded a frame earlier. This
    // reference is used to the end of the test, so nothing below may start another sound.
    RecordingAudio::Source& sound = game.audio.sources.back();
    EXPECT_FLOAT_EQ(sound.volume, 0) << "a muted source starts silent";

    // Unmuting brings back the scene's 0.8, so muting must leave the stored volume alone.
    engine.setMute(false);
    EXPECT_FLOAT_EQ(sound.volume, 0.8f);
    engine.setVolume(0.3f);
    EXPECT_FLOAT_EQ(sound.volume, 0.3f);
    // Written straight to the fields, as a scene or an event list may: heard next frame.
    engine.mute = true;
    game.frame();
    EXPECT_FLOAT_EQ(sound.volume, 0);
    engine.mute = false;
    engine.volume = 0.5f;
    game.frame();
    EXPECT_FLOAT_EQ(sound.volume, 0.5f);
    EXPECT_TRUE(sound.playing);
    EXPECT_TRUE(engine.isPlaying());
}

TEST(AudioSourceTest, DisablingOrDestroyingStopsTheSound) {
    TestGame game;
    ASSERT_TRUE(game.load(kScene));
    game.frame();
    AudioSource& engine = *game.component<AudioSource>("Engine");
    engine.play();
    // The music is entry 0, so with two sounds recorded this is 1.
    const size_t engineSound = game.audio.sources.size() - 1;

    // Checked with no frame in between: switching the object off has to silence it at once.
    game.find("Engine")->setActive(false);
    EXPECT_FALSE(game.audio.sources[engineSound].playing);
    EXPECT_FALSE(engine.isPlaying());

    game.world().destroy(*game.find("Music"));
    // Unlike switching off, destruction is checked only after a frame has run.
    game.frame();
    EXPECT_FALSE(game.audio.sources[0].playing);
}
