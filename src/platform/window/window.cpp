#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/devaids/overlay.h"
#include "platform/input/sdl_input_backend.h"

namespace {

// The longest frame the game is told about: after a stall (a dragged window, a debugger) the
// game goes on slowly instead of jumping.
constexpr double kMaxFrame = 0.1;

enum class Lifecycle { None, Pause, Resume };

Lifecycle lifecycleOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            return Lifecycle::Pause;
        case SDL_APP_DIDENTERFOREGROUND:
            return Lifecycle::Resume;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    return Lifecycle::Pause;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    return Lifecycle::Resume;
                default:
                    return Lifecycle::None;
            }
        default:
            return Lifecycle::None;
    }
}

}  // namespace

namespace engine {

void requireWindowSystem() {
    if (std::getenv("SDL_VIDEODRIVER")) {
        return;
    }
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view name = SDL_GetVideoDriver(i);
        if (name != "offscreen" && name != "dummy" && name != "evdev") {
            drivers += drivers.empty() ? "" : ",";
            drivers += name;
        }
    }
    // SDL tries each of a comma-separated list in turn.
    if (!drivers.empty()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
}

WindowSystem::WindowSystem(Engine& engine, Renderer& renderer, Audio& audio)
    : engine_(engine), renderer_(renderer), audio_(audio) {
    // The drawable size stands in for the window's until its first window event.
    const Vec2 size = renderer.screenSize();
    input_ = std::make_unique<SdlInput>(static_cast<int>(size.x), static_cast<int>(size.y));
}

WindowSystem::~WindowSystem() = default;

InputSystem& WindowSystem::input() {
    return *input_;
}

void WindowSystem::hold(bool on) {
    held_ = on;
    applyPause();
}

void WindowSystem::applyPause() {
    const bool pause = background_ || held_;
    if (!pause && engine_.paused()) {
        // The time spent away is not a frame.
        last_ = SDL_GetPerformanceCounter();
    }
    engine_.setPaused(pause);
    audio_.setPaused(pause);
}

bool WindowSystem::pollAndRunFrame() {
    Engine& eng = engine_;
    Renderer& renderer = renderer_;
    SdlInput& input = *input_;
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // SDL turns SIGINT and SIGTERM into SDL_QUIT too, so those end cleanly as well.
        if (e.type == SDL_QUIT || e.type == SDL_APP_TERMINATING) {
            quit = true;
        }
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_F11:
                    renderer.toggleFullscreen();
                    break;
                // Development aids: the performance overlay and the debug view.
                case SDL_SCANCODE_F3:
                    togglePerformanceOverlay(eng);
                    break;
                case SDL_SCANCODE_F4:
                    renderer.setNameTint(!renderer.nameTint());
                    break;
                default:
                    break;
            }
        }
        input.feed(e);
        // Some drivers lose every texture with the device.
        if (e.type == SDL_RENDER_DEVICE_RESET || e.type == SDL_RENDER_TARGETS_RESET) {
            renderer.devicesReset();
        }
        // The input works in window coordinates, which on a high-density screen are not
        // the renderer's pixels; any window event is a moment to catch up with a resize. It may
        // also have uncovered the window, whose picture is then drawn again.
        if (e.type == SDL_WINDOWEVENT) {
            renderer.redrawNext();
            if (SDL_Window* window = SDL_GetWindowFromID(e.window.windowID)) {
                int w = 0, h = 0;
                SDL_GetWindowSize(window, &w, &h);
                input.setWindowSize(w, h);
            }
        }
        const Lifecycle change = lifecycleOf(e);
        if (change != Lifecycle::None) {
            background_ = change == Lifecycle::Pause;
            applyPause();
        }
    }
    if (quit) {
        return false;
    }
    // F11 and some window managers change the size without a size event the input sees
    // in time; asking every frame keeps the cameras, and so the controls, on the window.
    if (const Vec2 size = renderer.windowSize(); size.x > 0 && size.y > 0) {
        input.setWindowSize(static_cast<int>(size.x), static_cast<int>(size.y));
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = std::clamp(static_cast<double>(now - last_) / ticksPerSecond, 0.0, kMaxFrame);
    last_ = now;
    eng.frame(dt);
    // A frame with no window picture to compare (drawing off, a paused game) is no rest.
    sameFrames_ = renderer.drawFrames() && !renderer.lastFrameStats().changed && !eng.paused()
                      ? sameFrames_ + 1
                      : 0;
    paceFrame(now);
    return true;
}

bool WindowSystem::restMore() const {
    if (!resting()) {
        return false;
    }
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        return false;
    }
    const double since = static_cast<double>(SDL_GetPerformanceCounter() - last_) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    return since < kRestFrame;
}

}  // namespace engine
