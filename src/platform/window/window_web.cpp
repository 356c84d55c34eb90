// The window system in a browser: the page's animation frames drive the loop, the drawing
// buffer's pixel ratio follows what the frames keep up with, and the page's back button reaches
// the game as the phone's back key.

#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <functional>

#include "platform/window/drawing_ratio.h"
#include "platform/window/window.h"

namespace {

struct BrowserLoop {
    std::function<bool()> quit;
    std::function<bool()> frame;
    std::function<bool()> running;  // the game's time runs (not paused)
    std::function<bool()> rest;     // the screen rests and the next frame may wait
    std::function<void(double)> ratioChanged;
    engine::DrawingRatio ratio;
    double last = 0;  // when the previous frame began, in milliseconds of the page's clock
    bool drawn = false;
};

// SDL sizes the drawing buffer from emscripten_get_device_pixel_ratio, which the page's
// library (web/drawing_ratio.js) answers with Module.qmDrawingRatio; a resize event has SDL
// read it again, resize the buffer and tell the renderer. Touches stay in CSS pixels.
void applyDrawingRatio(double ratio) {
    EM_ASM(
        {
            Module.qmDrawingRatio = $0;
            window.dispatchEvent(new Event('resize'));
        },
        ratio);
}

void browserFrame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    const double now = emscripten_get_now();
    // A screen at rest skips animation frames (no game frame, no WebGL draw) until an event
    // comes or its rest frame is due; the skipped time is no frame the drawing ratio judges.
    if (loop->rest()) {
        loop->ratio.interrupted();
        loop->last = now;
        return;
    }
    if (loop->last > 0) {
        if (!loop->running()) {
            loop->ratio.interrupted();
        } else if (loop->ratio.frame((now - loop->last) / 1000)) {
            applyDrawingRatio(loop->ratio.ratio());
            loop->ratioChanged(loop->ratio.ratio());
        }
    }
    loop->last = now;
    const bool more = !loop->quit() && loop->frame();
    if (more && !loop->drawn) {
        loop->drawn = true;
        // The page takes its loading screen away.
        EM_ASM({
            if (Module.qmFirstFrame)
                Module.qmFirstFrame();
        });
    }
    if (!more) {
        emscripten_cancel_main_loop();
        // The page says the game has ended and offers to start it again.
        EM_ASM({
            if (Module.qmEnded)
                Module.qmEnded();
        });
    }
}

void pushKey(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&e);
}

}  // namespace

// The page calls this when the browser's back button is pressed (a history entry of its own
// stands between the game and the page before it).
extern "C" EMSCRIPTEN_KEEPALIVE void qm_back_key() {
    pushKey(SDL_KEYDOWN);
    pushKey(SDL_KEYUP);
}

namespace engine {

void WindowSystem::run(const std::function<bool()>& quit) {
    last_ = SDL_GetPerformanceCounter();
    // Lives as long as the page: the loop runs until the game ends, and the page then stays.
    const double device = EM_ASM_DOUBLE({ return window.devicePixelRatio || 1; });
    auto* loop = new BrowserLoop{quit,
                                 [this] { return pollAndRunFrame(); },
                                 [this] { return !engine_.paused(); },
                                 [this] { return restMore(); },
                                 [this](double ratio) {
                                     char line[96];
                                     std::snprintf(line, sizeof line,
                                                   "window: the frames ran slow; drawing at %g "
                                                   "pixels per CSS pixel",
                                                   ratio);
                                     engine_.log().info(line);
                                 },
                                 DrawingRatio(device)};
    // The capped ratio from the first frame on (SDL made the window at the device's).
    applyDrawingRatio(loop->ratio.ratio());
    // 0: at the browser's display rate; true: unwind to the page without returning, so the
    // objects of the callers stay where they are.
    emscripten_set_main_loop_arg(browserFrame, loop, 0, true);
}

// The page's animation frames pace the loop; a sleep would only hold the page's one thread.
void WindowSystem::paceFrame(uint64_t) {}

}  // namespace engine
