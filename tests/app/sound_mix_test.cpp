// The mix as a player hears it: a shipped level's failing run rendered by the real mixer in
// step with the game's frames. No sample comes near full scale, the engine is heard all the way
// to the water and not after, and a level that opens on a stored design makes no burst.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/play.h"
#include "level/vehicle.h"
#include "platform/audio/mixer_audio.h"
#include "platform/core/world.h"
#include "support/test_game.h"

using testing_support::TestGame;

namespace {

// Pulls one fixed step's worth of the mix after every step, and notes the step the vehicle
// went under water.
class MixRecorder : public engine::EngineSystem {
  public:
    explicit MixRecorder(engine::MixerAudio& audio) : audio_(audio) {}

    void fixedStep(engine::Engine& e, double /*dt*/) override {
        const int frames = audio_.rate() / 60;
        const size_t at = samples.size();
        samples.resize(at + size_t(frames) * 2);
        audio_.render(samples.data() + at, frames);
        ++steps;
        if (drownedAtStep) {
            return;
        }
        for (engine::GameObject* o : e.world().findAllWithTag("Vehicle")) {
            if (const Vehicle* v = o->getComponent<Vehicle>(); v && v->drowned()) {
                drownedAtStep = steps;
            }
        }
    }

    std::vector<int16_t> samples;  // interleaved stereo
    int steps = 0;
    std::optional<int> drownedAtStep;

  private:
    engine::MixerAudio& audio_;
};

play::Solution level5WithoutItsLastStroke() {
    auto s = play::loadSolution(testing_support::shippedAssets() / "Solutions/Level5.json");
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().message);
    play::Solution out = s.ok() ? *s : play::Solution{};
    play::Stroke undo;
    undo.kind = "Undo";
    out.strokes.push_back(undo);
    return out;
}

}  // namespace

TEST(SoundMixTest, AFailingRunStaysUnderMinusOneDbfsAndTheEngineFallsSilentInTheWater) {
    for (const bool music : {true, false}) {
        SCOPED_TRACE(music ? "with the music" : "without the music");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::RecordingLog mixerLog;
        auto mixer = engine::MixerAudio::openOffline(testing_support::shippedAssets(), mixerLog);
        ASSERT_TRUE(mixer->active());
        TestGame game(testing_support::shippedAssets(), true, mixer.get());
        game.store.seedString("music", music ? "True" : "False");
        MixRecorder recorder(*mixer);
        game.engine().addSystem(&recorder);
        play::PlayOptions options;
        options.level = "5";
        options.vehicle = 1;
        options.solution = level5WithoutItsLastStroke();
        options.seconds = 8;
        auto out = play::play(game.engine(), options);
        game.engine().removeSystem(&recorder);
        ASSERT_TRUE(out.ok()) << out.error().message;
        ASSERT_FALSE(out->completed);
        ASSERT_TRUE(recorder.drownedAtStep) << "the car ends in the water";

        const std::vector<int16_t>& s = recorder.samples;
        int peak = 0;
        for (int16_t v : s) {
            peak = std::max(peak, std::abs(int(v)));
        }
        ASSERT_GT(peak, 0) << "something was heard";
        EXPECT_LE(20 * std::log10(peak / 32767.0), -1.0);
        EXPECT_TRUE(mixerLog.texts(engine::LogLevel::Error).empty());
        if (music) {
            continue;
        }
        // In windows of 0.1 s: the engine hums through every one of the last second before the
        // water, and once the splash has rung out only a falling piece's crack is left.
        const size_t window = size_t(mixer->rate() / 10) * 2;
        const size_t perStep = size_t(mixer->rate() / 60) * 2;
        const size_t drowned = size_t(*recorder.drownedAtStep) * perStep;
        auto silent = [&](size_t from) {
            return std::all_of(s.begin() + long(from), s.begin() + long(from + window),
                               [](int16_t v) { return v == 0; });
        };
        ASSERT_GT(drowned, 12 * window);
        for (size_t w = drowned - 10 * window; w + window <= drowned; w += window) {
            EXPECT_FALSE(silent(w))
                << "the engine is heard " << double(drowned - w) / 2 / mixer->rate()
                << " s before the water";
        }
        const size_t quiet = drowned + 15 * window;  // the splash lasts 1.3 s
        ASSERT_LT(quiet + 10 * window, s.size());
        int silentWindows = 0, windows = 0;
        for (size_t w = quiet; w + window <= s.size(); w += window, ++windows) {
            silentWindows += silent(w);
        }
        EXPECT_GE(silentWindows * 5, windows * 4) << "no hum under the water";
    }
}

// The stored design is drawn again as the level opens: that is no placing, and makes no sound.
TEST(SoundMixTest, ALevelOpeningOnItsStoredDesignMakesNoPlacingSound) {
    TestGame game;
    std::ifstream file(testing_support::shippedAssets() / "Solutions/Level5.json");
    std::stringstream solution;
    solution << file.rdbuf();
    game.store.seedString("Design5", solution.str());  // a solution is a design as it is
    ASSERT_TRUE(game.loadScene("Level5"));
    game.frames(5);
    size_t drawn = 0;
    for (const char* kind : {"Rail", "Prop", "Rope"}) {
        drawn += game.world().findAllWithTag(kind).size();
    }
    EXPECT_GE(drawn, 5u) << "the design was drawn";
    for (const auto& p : game.audio.plays) {
        EXPECT_EQ(p.clip.rfind("Sounds/place_", 0), std::string::npos) << p.clip;
    }
}
