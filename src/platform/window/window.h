#pragma once
// The window system: SDL's event loop for a game in a window. It owns the window's input
// (mouse, touch and keys from SDL's events), hands window and device events to the renderer,
// pauses the game and its sound in the background, toggles fullscreen on F11, the performance
// overlay on F3 and the renderer's debug view on F4, and runs frames of real time until the
// window closes. Headless runs have no window system.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"

namespace engine {

class SdlInput;

// Before the window opens: keeps SDL from settling for a driver that shows nothing (offscreen,
// dummy) when no window system is reachable, so a missing display is an error the user sees.
// A driver chosen by the user through SDL_VIDEODRIVER is left alone.
void requireWindowSystem();

class WindowSystem {
  public:
    // Makes the window's input; the caller adds input() to the engine before the renderer, so
    // the frame draws what input made of it, and removes it before this goes. Nothing is owned
    // but the input; engine, renderer and audio must outlive this.
    WindowSystem(Engine& engine, Renderer& renderer, Audio& audio);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // The window's input, as game code sees it.
    InputSystem& input();

    // Runs frames until the window is closed (or SIGINT/SIGTERM) or quit() says so after a
    // frame. A scene must have been loaded. In a browser the page's animation frames run them
    // (window_web.cpp), and this returns only by unwinding to the page, leaving the caller's
    // objects alive for the frames to come.
    void run(const std::function<bool()>& quit);

    // Holds the game paused, with its sound, until hold(false), whatever focus and background
    // events say meanwhile (the web page holds it while a phone stands upright). Released, the
    // game goes on where it was unless the window is in the background.
    void hold(bool on);

    // A screen at rest: this many frames in a row drew what the one before did (nothing
    // touched, no tween, nothing moving). The loop then sleeps on events and runs a frame only
    // every kRestFrame seconds (or at once on an event), so an idle window costs next to
    // nothing; the first frame that changes brings the full rate back.
    static constexpr int kRestAfter = 2;
    static constexpr double kRestFrame = 0.1;
    bool resting() const { return sameFrames_ >= kRestAfter; }

  private:
    // Takes the pending events and runs one frame; false once the window was closed.
    bool pollAndRunFrame();
    // Pauses the engine and the sound while in the background or held; resumes otherwise.
    void applyPause();
    // After a frame that began at started (SDL's performance counter): a desktop sleeps, so
    // a paused game or a renderer without vsync does not spin a core; in a browser the page's
    // animation frames pace the loop (and a sleep there would spin).
    void paceFrame(uint64_t started);
    // While resting: whether the next frame may wait (no event is pending and less than
    // kRestFrame has passed since the last one).
    bool restMore() const;

    Engine& engine_;
    Renderer& renderer_;
    Audio& audio_;
    std::unique_ptr<SdlInput> input_;
    uint64_t last_ = 0;        // SDL's performance counter at the previous frame
    int sameFrames_ = 0;       // frames in a row that drew what the one before did
    bool background_ = false;  // by the last lifecycle event
    bool held_ = false;
};

}  // namespace engine
