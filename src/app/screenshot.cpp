#include "app/screenshot.h"

#include <algorithm>
#include <cmath>

#include "platform/input/scripted_input.h"

namespace play {

engine::Status screenshot(engine::Engine& eng, engine::Renderer& renderer,
                          const ScreenshotOptions& options) {
    engine::ScriptedInput input(renderer.screenSize());
    // Only the last frame is seen: the ones before it need no drawing, unless the overlay shows
    // what they drew and how long that took.
    const bool drewFrames = renderer.drawFrames();
    renderer.setDrawFrames(options.drawEveryFrame);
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
    eng.removeSystem(&input);
    return status;
}

}  // namespace play
