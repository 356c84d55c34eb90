#pragma once
// The UI audio manager: whether UI items make their click sounds. The game
// switches it with the sound-effects setting; UI items ask it before playing.

namespace engine {

class UIAudioManager {
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

  private:
    bool enabled_ = true;
};

}  // namespace engine
