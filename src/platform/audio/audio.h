#pragma once
// Sound output as the game sees it. Clips are resource paths without extension
// ("Sounds/rail_place"); an empty path is an empty slot and plays nothing.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class Audio {
  public:
    virtual ~Audio() = default;
    // Plays clip once at a world position (world units), at volume 0..1.
    virtual void playOneShot(std::string_view clip, Vec3 position, float volume = 1.0f) = 0;
    // Holds every sound where it is (true) or lets it go on (false): the app going to the
    // background. Playing while held starts nothing audible until released.
    virtual void setPaused(bool /*paused*/) {}
};

// Plays nothing; stands in where no audio device is wanted.
class SilentAudio : public Audio {
  public:
    void playOneShot(std::string_view, Vec3, float) override {}
};

// Records every one-shot, for tests.
class RecordingAudio : public Audio {
  public:
    struct Play {
        std::string clip;
        Vec3 position;
        float volume;
    };
    void playOneShot(std::string_view clip, Vec3 position, float volume) override {
        if (!clip.empty()) {
            plays.push_back({std::string(clip), position, volume});
        }
    }
    std::vector<Play> plays;
};

}  // namespace engine
