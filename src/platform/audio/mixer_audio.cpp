#include "platform/audio/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "platform/audio/mixer_audio_platform.h"
#include "platform/data/resources.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSamples = 1024;  // about 23 ms: short enough for clicks to feel immediate
constexpr int kChannels = 32;
constexpr int kChannelBits = 6;  // a handle keeps its channel in the low bits
static_assert(kChannels <= (1 << kChannelBits));
// How far a one-shot at the edge of the view leans to its side (0 centred, 1 one ear only).
constexpr float kMaxPan = 0.6f;
// Channels belong to the process, not to one MixerAudio: what source sound each holds now
// (0 for a one-shot or nothing), so a stale handle never touches a later sound.
std::array<int, kChannels> channelOwner{};
int handleSerial = 0;

int newHandle(int channel) {
    handleSerial = handleSerial % (1 << 20) + 1;
    return (handleSerial << kChannelBits) | channel;
}

// Joins the parts of a log line (appends rather than literal + string, which GCC 12 misreads).
std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) {
        out += p;
    }
    return out;
}

int toMixVolume(float v) {
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// One open of the audio subsystem and the mixer; SDL and SDL_mixer count nested opens, so
// each instance opens and closes its own.
bool openOnce(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkSamples) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool openDevice(Log& log) {
    std::string why;
    if (openOnce(why)) {
        return true;
    }
    log.info(join({"audio: no sound device (", why, "); using SDL's dummy driver"}));
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        // Someone else holding the subsystem keeps the failed driver; switch it in place.
        const char* driver = SDL_GetCurrentAudioDriver();
        if (!driver || std::string_view(driver) != "dummy") {
            SDL_AudioInit("dummy");
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (openOnce(why)) {
        return true;
    }
    log.error(join({"audio: not even the dummy driver opens (", why, "); the game stays silent"}));
    return false;
}

class SdlMixerAudio : public MixerAudio {
  public:
    SdlMixerAudio(const std::filesystem::path& root, Log& log) : resources_(root), log_(log) {
        open_ = openDevice(log);
        if (open_) {
            Mix_AllocateChannels(kChannels);
        }
    }

    ~SdlMixerAudio() override {
        if (!open_) {
            return;
        }
        // Freeing a chunk halts every channel still playing it.
        for (auto& [clip, chunk] : chunks_) {
            if (chunk) {
                Mix_FreeChunk(chunk);
            }
        }
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool active() const override { return open_; }

    void setListener(Vec3 position, float halfWidth) override {
        listener_ = position;
        halfWidth_ = std::max(halfWidth, 1e-3f);
    }

    void playOneShot(std::string_view clip, Vec3 position, float volume) override {
        Mix_Chunk* chunk = load(clip);
        if (!chunk) {
            return;
        }
        // Busy channels mean a burst of sounds; one more is not missed.
        int channel = Mix_GroupAvailable(-1);
        if (channel < 0) {
            return;
        }
        uint8_t left = 255, right = 255;
        if (listener_) {
            float pan = std::clamp((position.x - listener_->x) / halfWidth_, -1.0f, 1.0f) * kMaxPan;
            left = uint8_t(std::lround(255 * std::min(1.0f, 1 - pan)));
            right = uint8_t(std::lround(255 * std::min(1.0f, 1 + pan)));
        }
        start(channel, chunk, false, volume, left, right);
        channelOwner[size_t(channel)] = 0;
    }

    int startSource(std::string_view clip, bool loop, float volume) override {
        Mix_Chunk* chunk = load(clip);
        if (!chunk) {
            return 0;
        }
        int channel = Mix_GroupAvailable(-1);
        if (channel < 0) {
            log_.debug(join({"audio: every channel is busy; ", clip, " does not play"}));
            return 0;
        }
        if (!start(channel, chunk, loop, volume, 255, 255)) {
            return 0;
        }
        int handle = newHandle(channel);
        channelOwner[size_t(channel)] = handle;
        return handle;
    }

    void stopSource(int handle) override {
        if (int channel = channelOf(handle); channel >= 0) {
            Mix_HaltChannel(channel);
            channelOwner[size_t(channel)] = 0;
        }
    }

    void setSourceVolume(int handle, float volume) override {
        if (int channel = channelOf(handle); channel >= 0) {
            Mix_Volume(channel, toMixVolume(volume));
        }
    }

    bool sourcePlaying(int handle) const override {
        int channel = channelOf(handle);
        return channel >= 0 && Mix_Playing(channel) != 0;
    }

    void setPaused(bool on) override {
        paused_ = on;
        if (!open_) {
            return;
        }
        if (on) {
            Mix_Pause(-1);
            Mix_PauseMusic();
        } else {
            Mix_Resume(-1);
            Mix_ResumeMusic();
        }
    }

  private:
    // The channel a handle's sound is on, or -1 when the handle is stale or none.
    int channelOf(int handle) const {
        if (!open_ || handle <= 0) {
            return -1;
        }
        int channel = handle & ((1 << kChannelBits) - 1);
        if (channel >= kChannels || channelOwner[size_t(channel)] != handle) {
            return -1;
        }
        return channel;
    }

    bool start(int channel, Mix_Chunk* chunk, bool loop, float volume, uint8_t left,
               uint8_t right) {
        // Panning is an effect left on the channel by its last sound; set it every time.
        Mix_SetPanning(channel, left, right);
        Mix_Volume(channel, toMixVolume(volume));
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
            log_.warning(join({"audio: a clip does not start: ", Mix_GetError()}));
            return false;
        }
        // Playing clears a channel's pause; a held mixer must stay quiet until released.
        if (paused_) {
            Mix_Pause(channel);
        }
        return true;
    }

    // The clip's samples, read on first use; nullptr (logged once) when it cannot be had.
    Mix_Chunk* load(std::string_view clip) {
        if (!open_ || clip.empty()) {
            return nullptr;
        }
        std::string key(clip);
        if (auto it = chunks_.find(key); it != chunks_.end()) {
            return it->second;
        }
        Mix_Chunk*& chunk = chunks_[key];
        std::string rel = key;
        rel += platform::clipSuffix();
        auto path = resources_.resolve(rel);
        std::error_code ec;
        if (!path) {
            log_.error(join({"audio: ", path.error().message, "; the sound is not played"}));
        } else if (!std::filesystem::is_regular_file(*path, ec)) {
            log_.error(join({"audio: ", rel, ": no such sound file"}));
        } else if (!(chunk = Mix_LoadWAV(path->string().c_str()))) {
            log_.error(
                join({"audio: ", rel, ": cannot be read as a sound (", Mix_GetError(), ")"}));
        }
        return chunk;
    }

    Resources resources_;
    Log& log_;
    bool open_ = false;
    bool paused_ = false;
    std::optional<Vec3> listener_;
    float halfWidth_ = 1;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: failed, already logged
};

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(const std::filesystem::path& resourceRoot, Log& log) {
    return std::make_unique<SdlMixerAudio>(resourceRoot, log);
}

}  // namespace engine
