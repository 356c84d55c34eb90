#pragma once
// A sound source on an object (an engine's hum): a looping or one-off clip that
// is started, stopped and muted by game code. Until the mixer backend arrives it
// only keeps its state, so tests and tools can see what would be heard.

#include <string>

#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {

class AudioSource : public Component {
  public:
    std::string clip;  // resource path without extension; empty plays nothing
    bool loop = false;
    bool mute = false;         // a muted source keeps playing, silently
    float volume = 1.0f;       // 0..1
    bool playOnAwake = false;  // starts playing when the component starts (music)

    // Starts the clip from its beginning; does nothing without a clip.
    void play();
    // Stops playing; a stopped source stays stopped until play().
    void stop();
    // True between play() and stop(); muting does not change it.
    bool isPlaying() const { return playing_; }
    // Silences (true) or restores (false) the source without stopping it.
    void setMute(bool on) { mute = on; }

    static void describe(TypeBuilder<AudioSource>& t);

  protected:
    void onStart() override {
        if (playOnAwake) {
            play();
        }
    }
    void onDisabled() override { playing_ = false; }

  private:
    bool playing_ = false;
};

}  // namespace engine
