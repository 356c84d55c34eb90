#pragma once
// The SDL_mixer backend: one-shot clips and audio sources through the sound device, or SDL's
// dummy driver when no device opens, so the game always runs. For the app layer only.

#include <memory>

#include <filesystem>
#include "platform/audio/audio.h"
#include "platform/core/log.h"

namespace engine {

class MixerAudio : public Audio {
  public:
    // Opens the device (or the dummy driver); never null. Clips are read below resourceRoot
    // ("Sounds/x" → "Sounds/x.wav") when first played, and failures are logged once per clip.
    static std::unique_ptr<MixerAudio> open(const std::filesystem::path& resourceRoot, Log& log);
};

}  // namespace engine
