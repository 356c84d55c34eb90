#pragma once
// The UI audio manager: plays the click sounds of UI items, while its switch is on. The game
// switches it with the sound-effects setting.

#include <string_view>

#include "platform/audio/audio.h"
#include "platform/core/math.h"

namespace engine {

class UIAudioManager {
  public:
    // audio is not owned and must outlive the manager.
    explicit UIAudioManager(Audio& audio) : audio_(&audio) {}
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Plays clip once at a world position when the switch is on; an empty clip plays nothing.
    void play(std::string_view clip, Vec3 position = {}) {
        if (enabled_ && !clip.empty()) {
            audio_->playOneShot(clip, position);
        }
    }

  private:
    Audio* audio_;
    bool enabled_ = true;
};

}  // namespace engine
