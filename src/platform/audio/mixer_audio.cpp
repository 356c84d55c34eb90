#include "platform/audio/mixer_audio.h"

namespace engine {

namespace {
// Silent until the mixer is wired in.
class PendingMixer : public MixerAudio {
  public:
    void playOneShot(std::string_view, Vec3, float) override {}
};
}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(const std::filesystem::path&, Log&) {
    return std::make_unique<PendingMixer>();
}

}  // namespace engine
