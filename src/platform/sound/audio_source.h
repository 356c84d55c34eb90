#pragma once
// A sound source on an object (an engine's hum, the music): a looping or one-off clip that
// is started, stopped and muted by game code and heard through the engine's Audio.

#include <string>

#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {

class AudioSource : public Component {
  public:
    std::string clip;  // resource path without extension; empty plays nothing
    bool loop = false;
    bool mute = false;         // a muted source keeps playing, silently
    float volume = 1.0f;       // 0..1; a change is heard from the next frame (or setVolume)
    float pitch = 1.0f;        // rate of playback, > 0 (2: an octave up); heard as volume is
    bool playOnAwake = false;  // starts playing when the component starts (music)
    // Keeps sounding while the game is paused (music); other sources fall silent then.
    bool playWhilePaused = false;

    // Starts the clip from its beginning (again, if it was playing); does nothing without a clip.
    void play();
    // Stops playing; a stopped source stays stopped until play().
    void stop();
    // True between play() and stop(); muting does not change it. A one-off clip that ends
    // by itself still counts as playing until stop().
    bool isPlaying() const { return playing_; }
    // Silences (true) or restores (false) the source without stopping it.
    void setMute(bool on);
    void setVolume(float v);
    void setPitch(float p);

    static void describe(TypeBuilder<AudioSource>& t);

  protected:
    void onStart() override;
    void onUpdate() override;
    void onDisabled() override;
    void onDestroyed() override;

  private:
    float heardVolume() const;
    // Hands the current loudness to the backend when it differs from what was last sent.
    void pushVolume();
    void release();

    bool playing_ = false;
    int handle_ = 0;         // the backend's sound, 0 when none
    float sentVolume_ = -1;  // last volume handed to the backend
    float sentPitch_ = 1;    // last pitch handed to the backend
};

}  // namespace engine
