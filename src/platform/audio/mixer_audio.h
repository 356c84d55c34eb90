#pragma once
// The SDL_mixer backend: one-shot clips and audio sources through the sound device, or SDL's
// dummy driver when no device opens, so the game always runs. SDL_mixer opens the device and
// decodes the clips; the mix itself is the game's own (MixBus: pitch, gliding volumes and a
// limiter that keeps every sample under -1 dBFS), fed to the device through SDL_mixer's music
// hook. For the app layer only.

#include <cstdint>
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
    // The same mixer, heard by no device: render() is the only way its sound comes out, as fast
    // as the caller asks and in step with the game's frames (the tests' recordings of a run).
    static std::unique_ptr<MixerAudio> openOffline(const std::filesystem::path& resourceRoot,
                                                   Log& log);

    // False when no output opened at all and the backend is silent.
    virtual bool active() const = 0;
    // The centre of the player's view and the distance to its side edge (world units):
    // one-shots away from the centre lean gently towards their side. Until this is called,
    // every sound plays centred.
    virtual void setListener(Vec3 position, float halfWidth) = 0;

    // Frames a second of the mix (the device's rate).
    virtual int rate() const = 0;
    // The next frames of the mix as interleaved 16-bit stereo; for an offline mixer (a live
    // one's device would miss what this takes).
    virtual void render(int16_t* stereo, int frames) = 0;
};

}  // namespace engine
