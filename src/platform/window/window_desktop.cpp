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
    if (resting()) {
        // Asleep until an event comes or the rest frame is due: the game's timers still run,
        // ten times a second, and any change wakes the full rate.
        const double since = static_cast<double>(SDL_GetPerformanceCounter() - started) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
        const int wait = static_cast<int>((kRestFrame - since) * 1000);
        if (wait > 0) {
            SDL_WaitEventTimeout(nullptr, wait);
            // The wait leaves SDL's end-of-poll marker queued, before the events it saw: the
            // next frame's poll would stop there and see them a frame late.
            SDL_FlushEvent(SDL_POLLSENTINEL);
        }
        return;
    }
    const double took = static_cast<double>(SDL_GetPerformanceCounter() - started) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    if (took < kMinFrame) {
        SDL_Delay(static_cast<Uint32>((kMinFrame - took) * 1000));
    }
}

}  // namespace engine
