// The window system in a browser: the page's animation frames drive the loop, and the page's
// back button reaches the game as the phone's back key.

#include <SDL.h>
#include <emscripten.h>

#include <functional>

#include "platform/window/window.h"

namespace {

struct BrowserLoop {
    std::function<bool()> quit;
    std::function<bool()> frame;
    bool drawn = false;
};

void browserFrame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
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

void WindowSystem::runInBrowser(const std::function<bool()>& quit) {
    // Lives as long as the page: the loop runs until the game ends, and the page then stays.
    auto* loop = new BrowserLoop{quit, [this] { return pollAndRunFrame(); }};
    // 0: at the browser's display rate; true: unwind to the page without returning, so the
    // objects of the callers stay where they are.
    emscripten_set_main_loop_arg(browserFrame, loop, 0, true);
}

}  // namespace engine
