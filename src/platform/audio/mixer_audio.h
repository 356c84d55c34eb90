#pragma once
// The SDL_mixer backend: one-shot clips and audio sources through the sound device, or SDL's
// dummy driver when no device opens, so the game always runs. For the app layer only.

#include <filesystem>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/core/log.h"

namespace engine {

class MixerAudio : public Audio {
  public:
    // Opens the device (or the dummy driver); never null. Clips are read below resourceRoot
    // ("Sounds/x" → "Sounds/x.wav", "Sounds/x.ogg" in the web build) when first played, and
    // failures are logged once per clip.
    // When not even the dummy driver opens, that is logged and every call plays nothing.
    static std::unique_ptr<MixerAudio> open(const std::filesystem::path& resourceRoot, Log& log);

    // False when no output opened at all and the backend is silent.
    virtual bool active() const = 0;
    // The centre of the player's view and the distance to its side edge (world units):
    // one-shots away from the centre lean gently towards their side. Until this is called,
    // every sound plays centred.
    virtual void setListener(Vec3 position, float halfWidth) = 0;
};

}  // namespace engine
