// The window system on a desktop: the loop runs here, paced by vsync or by sleeping.

#include <SDL.h>

#include "platform/window/window.h"

namespace {

// How long a paused loop sleeps between frames, so the background costs next to nothing.
constexpr Uint32 kPausedSleepMs = 50;
// The shortest frame: where vsync is not honoured (software rendering) the loop would
// otherwise spin a core.
constexpr double kMinFrame = 1.0 / 120;

}  // namespace

namespace engine {

void WindowSystem::run(const std::function<bool()>& quitRequested) {
    last_ = SDL_GetPerformanceCounter();
    while (!quitRequested() && pollAndRunFrame()) {
    }
}

void WindowSystem::paceFrame(uint64_t started) {
    if (engine_.paused()) {
        SDL_Delay(kPausedSleepMs);
        return;
    }
    const double took = static_cast<double>(SDL_GetPerformanceCounter() - started) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    if (took < kMinFrame) {
        SDL_Delay(static_cast<Uint32>((kMinFrame - took) * 1000));
    }
}

}  // namespace engine
