#pragma once
// Sound output as the game sees it. Clips are resource paths without extension
// ("Sounds/place_rail"); an empty path is an empty slot and plays nothing.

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

    // The sound of an AudioSource: started here, it is then reached by the handle returned,
    // 0 meaning nothing plays (no clip, no device, no free channel). A handle whose sound has
    // ended or been stopped is simply stale: the calls below ignore it.
    virtual int startSource(std::string_view /*clip*/, bool /*loop*/, float /*volume*/) {
        return 0;
    }
    virtual void stopSource(int /*handle*/) {}
    virtual void setSourceVolume(int /*handle*/, float /*volume*/) {}
    // The rate it plays at: 1 as recorded, 2 an octave up (a motor turning faster).
    virtual void setSourcePitch(int /*handle*/, float /*pitch*/) {}
    // True while the handle's sound is still audible or held by setPaused.
    virtual bool sourcePlaying(int /*handle*/) const { return false; }
};

// Plays nothing; stands in where no audio device is wanted.
class SilentAudio : public Audio {
  public:
    void playOneShot(std::string_view, Vec3, float) override {}
};

// Records every one-shot and every source sound, for tests.
class RecordingAudio : public Audio {
  public:
    struct Play {
        std::string clip;
        Vec3 position;
        float volume;
    };
    struct Source {
        std::string clip;
        bool loop;
        float volume;
        bool playing;  // until stopSource; a recorded sound never ends by itself
        float pitch = 1;
    };

    void playOneShot(std::string_view clip, Vec3 position, float volume) override {
        if (!clip.empty()) {
            plays.push_back({std::string(clip), position, volume});
        }
    }
    void setPaused(bool on) override { paused = on; }
    int startSource(std::string_view clip, bool loop, float volume) override {
        if (clip.empty()) {
            return 0;
        }
        sources.push_back({std::string(clip), loop, volume, true});
        return int(sources.size());
    }
    void stopSource(int handle) override {
        if (Source* s = source(handle)) {
            s->playing = false;
        }
    }
    void setSourceVolume(int handle, float volume) override {
        if (Source* s = source(handle); s && s->playing) {
            s->volume = volume;
        }
    }
    void setSourcePitch(int handle, float pitch) override {
        if (Source* s = source(handle); s && s->playing) {
            s->pitch = pitch;
        }
    }
    bool sourcePlaying(int handle) const override {
        return handle > 0 && size_t(handle) <= sources.size() &&
               sources[size_t(handle) - 1].playing;
    }
    // The sound behind a handle, or nullptr for 0 or an unknown handle.
    Source* source(int handle) {
        return handle > 0 && size_t(handle) <= sources.size() ? &sources[size_t(handle) - 1]
                                                              : nullptr;
    }

    std::vector<Play> plays;
    std::vector<Source> sources;  // handle n is sources[n - 1]
    bool paused = false;
};

}  // namespace engine
