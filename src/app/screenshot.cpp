#include "app/screenshot.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/ads/house_ads.h"
#include "platform/input/scripted_input.h"

namespace play {

namespace {

// The house ads load in wall-clock time, standing in for the network, while a screenshot runs
// its frames far faster than real time: the picture would show an ad or not by how fast the
// machine is. Each frame moves the SDK's clock on to the game time run so far, so the ads stand
// as in a window running in real time, without waiting for them.
class AdsOnGameTime final : public engine::EngineSystem {
  public:
    AdsOnGameTime(engine::HouseAds& ads, double gameStart)
        : ads_(ads), gameStart_(gameStart), wallStart_(Clock::now()) {}

    void beginFrame(engine::Engine& eng) override {
        const Clock::duration game = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(eng.time() - gameStart_));
        const Clock::duration ahead = game - (Clock::now() - wallStart_) - forwarded_;
        if (ahead > Clock::duration::zero()) {
            ads_.fastForward(ahead);
            forwarded_ += ahead;
        }
    }

  private:
    using Clock = std::chrono::steady_clock;
    engine::HouseAds& ads_;
    double gameStart_;
    Clock::time_point wallStart_;
    Clock::duration forwarded_{};
};

}  // namespace

engine::Status screenshot(engine::Engine& eng, engine::Renderer& renderer,
                          const ScreenshotOptions& options) {
    engine::ScriptedInput input(renderer.screenSize());
    // Only the last frame is seen: the ones before it need no drawing, unless the overlay shows
    // what they drew and how long that took.
    const bool drewFrames = renderer.drawFrames();
    renderer.setDrawFrames(options.drawEveryFrame);
    std::optional<AdsOnGameTime> adsClock;
    if (auto* ads = eng.system<engine::HouseAds>()) {
        adsClock.emplace(*ads, eng.time());
        eng.addSystem(&*adsClock);
    }
    const std::optional<int> vehicle =
        options.solution ? options.solution->vehicle : std::optional<int>{};
    engine::Status status = startLevel(eng, input, options.scene, vehicle);
    if (status && options.solution) {
        status = drawSolution(eng, input, *options.solution);
    }
    if (status && options.start) {
        status = clickButton(eng, input, "Start button");
    }
    if (status) {
        status = clickItems(eng, input, options.clicks);
    }
    if (status) {
        const long frames =
            std::lround(std::max(0.0, options.seconds) / engine::Engine::kFixedStep);
        for (long i = 0; i < frames; ++i) {
            eng.frame(engine::Engine::kFixedStep);
        }
        status = renderer.saveScreenshot(options.out);
    }
    renderer.setDrawFrames(drewFrames);
    if (adsClock) {
        eng.removeSystem(&*adsClock);
    }
    eng.removeSystem(&input);
    return status;
}

}  // namespace play
