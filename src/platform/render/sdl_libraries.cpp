#include "platform/render/sdl_libraries.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <mutex>
#include <string>

namespace engine {

namespace {
// IMG_Init is not counted by SDL_image itself: one IMG_Quit would end it for everyone.
std::mutex gMutex;
int gImageUsers = 0;

std::string sdlError(const char* what) {
    std::string out(what);
    out += ": ";
    out += SDL_GetError();
    return out;
}
}  // namespace

Result<std::unique_ptr<SdlLibraries>> SdlLibraries::acquire(bool headless) {
    // Made before the lock: on a failure it is released after the lock, and its destructor
    // takes the lock itself.
    std::unique_ptr<SdlLibraries> libs(new SdlLibraries());
    std::lock_guard lock(gMutex);
    if (headless && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    }
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string why = started ? std::string() : sdlError("cannot start SDL video");
    // The hint only chooses the driver at start-up; a later windowed start must not inherit it.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) {
        return Error{why};
    }
    libs->video_ = true;
    if (gImageUsers == 0 && (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        return Error{sdlError("cannot start SDL_image")};
    }
    ++gImageUsers;
    libs->image_ = true;
    // TTF_Init and TTF_Quit are counted by SDL_ttf.
    if (TTF_Init() != 0) {
        return Error{sdlError("cannot start SDL_ttf")};
    }
    libs->ttf_ = true;
    return libs;
}

SdlLibraries::~SdlLibraries() {
    std::lock_guard lock(gMutex);
    if (ttf_) {
        TTF_Quit();
    }
    if (image_ && --gImageUsers == 0) {
        IMG_Quit();
    }
    if (video_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

}  // namespace engine
