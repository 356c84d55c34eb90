#pragma once
// Backend-private: SDL video, SDL_image and SDL_ttf held for as long as a renderer lives. The
// holds are counted, so tests can make and drop many renderers in one process.

#include <memory>

#include "platform/core/result.h"

namespace engine {

class SdlLibraries {
  public:
    // Starts what is not running yet; headless picks SDL's dummy video driver when video was
    // not started before.
    static Result<std::unique_ptr<SdlLibraries>> acquire(bool headless);
    ~SdlLibraries();
    SdlLibraries(const SdlLibraries&) = delete;
    SdlLibraries& operator=(const SdlLibraries&) = delete;

  private:
    SdlLibraries() = default;
    bool video_ = false;
    bool image_ = false;
    bool ttf_ = false;
};

}  // namespace engine
