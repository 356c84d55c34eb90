/*
 * Plays the game's clips through a MixBus that SDL_mixer's music hook drains. A clip name goes
 * through load, which reads the file once, folds it to mono and caches it; the samples then become
 * a voice on the instance's bus. For a live instance the audio thread calls feedDevice, which
 * renders the registered buses into the device's buffer; an offline one advances only when render
 * is called. When no device opens, SDL's dummy driver takes its place, and if that fails too,
 * clips no longer load and nothing starts.
 */
#include "platform/audio/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/audio/mix_bus.h"
#include "platform/audio/mixer_audio_platform.h"
#include "platform/data/resources.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSamples = 1024;  // about 23 ms: short enough for clicks to feel immediate
// How far a one-shot at the edge of the view leans to its side (0 centred, 1 one ear only).
constexpr float kMaxPan = 0.6f;

// The mixes the device hears: SDL_mixer has one music hook for the process, and instances may
// overlap (SDL and SDL_mixer count nested opens).
std::mutex liveMutex;
// Guarded by liveMutex, as is liveChannels. The pointers are borrowed: each live instance adds its
// bus when built and takes it out before the bus is destroyed.
std::vector<MixBus*> liveBuses;
int liveChannels = 2;

// Runs on SDL's audio thread and takes liveMutex first, then each bus's own mutex inside render. A
// single bus writes straight into the stream; with none the stream is filled with silence, and
// with several each is rendered apart and added.
void SDLCALL feedDevice(void* /*unused*/, Uint8* stream, int len) {
    std::lock_guard lock(liveMutex);
    const int channels = std::max(liveChannels, 1);
    // len is in bytes: 4096 bytes of 16-bit stereo are 1024 frames.
    const int frames = len / int(sizeof(int16_t)) / channels;
    auto* out = reinterpret_cast<int16_t*>(stream);
    if (liveBuses.size() == 1) {
        liveBuses[0]->render(out, frames, channels);
        return;
    }
    std::fill(out, out + size_t(frames) * size_t(channels), int16_t(0));
    std::vector<int16_t> one(size_t(frames) * size_t(channels));
    for (MixBus* bus : liveBuses) {
        bus->render(one.data(), frames, channels);
        for (size_t i = 0; i < one.size(); ++i) {
            // Each bus is limited only by itself, so two at their ceiling (27570 each) would
            // overflow 16 bits without this clamp.
            out[i] = int16_t(std::clamp(int(out[i]) + int(one[i]), -32768, 32767));
        }
    }
}

// Joins the parts of a log line (appends rather than literal + string, which GCC 12 misreads).
std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) {
        out += p;
    }
    return out;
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
        // Undoes the first step, so a failed call leaves no count behind, while a successful one
        // owes one Mix_CloseAudio and one SDL_QuitSubSystem.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Tries the real device, then the dummy driver. True therefore means that the mixer is open and
// can load clips, not that anything is audible.
bool openDevice(Log& log) {
    std::string why;
    if (openOnce(why)) {
        return true;
    }
    log.info(join({"audio: no sound device (", why, "); using SDL's dummy driver"}));
    // Override priority makes the hint win even over a driver named in the environment.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        // Someone else holding the subsystem keeps the failed driver; switch it in place.
        const char* driver = SDL_GetCurrentAudioDriver();
        if (!driver || std::string_view(driver) != "dummy") {
            SDL_AudioInit("dummy");
        }
        // Gives back only the count taken for the driver check; openOnce below takes its own.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (openOnce(why)) {
        return true;
    }
    log.error(join({"audio: not even the dummy driver opens (", why, "); the game stays silent"}));
    return false;
}

// bus_ exists even when opening failed, so the calls that forward to it need no check; open_ alone
// decides whether clips load.
class SdlMixerAudio : public MixerAudio {
  public:
    SdlMixerAudio(const std::filesystem::path& root, Log& log, bool live)
        : resources_(root), log_(log) {
        open_ = openDevice(log);
        // These stand if nothing opened. Otherwise Mix_QuerySpec replaces them with what the
        // device really uses, which may differ from the request, and the bus must run at that
        // rate.
        int frequency = kFrequency, channels = 2;
        Uint16 format = AUDIO_S16SYS;
        if (open_ && (!Mix_QuerySpec(&frequency, &format, &channels) || format != AUDIO_S16SYS)) {
            log.error("audio: the device does not take 16-bit samples; the game stays silent");
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            open_ = false;
        }
        channels_ = std::max(channels, 1);
        bus_ = std::make_unique<MixBus>(frequency);
        if (open_ && live) {
            // Hooked before liveMutex is taken: SDL_mixer locks the audio device here, and
            // feedDevice takes liveMutex with that lock held, so the opposite order could
            // deadlock. A callback in between finds no bus of this instance yet.
            Mix_HookMusic(feedDevice, nullptr);
            std::lock_guard lock(liveMutex);
            liveChannels = channels_;
            liveBuses.push_back(bus_.get());
            live_ = true;
        }
    }

    ~SdlMixerAudio() override {
        if (live_) {
            std::lock_guard lock(liveMutex);
            // Waiting for the lock lets a running feedDevice finish with this bus. The lock is
            // released before the mixer closes, since closing may wait for the audio thread.
            std::erase(liveBuses, bus_.get());
        }
        if (open_) {
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    bool active() const override { return open_; }
    int rate() const override { return bus_->rate(); }

    // Two channels whatever the device has, as the buffer is stereo.
    void render(int16_t* stereo, int frames) override { bus_->render(stereo, frames, 2); }

    void setListener(Vec3 position, float halfWidth) override {
        listener_ = position;
        // Kept above 0 because playOneShot divides by it.
        halfWidth_ = std::max(halfWidth, 1e-3f);
    }

    void playOneShot(std::string_view clip, Vec3 position, float volume) override {
        std::shared_ptr<const MixClip> samples = load(clip);
        if (!samples) {
            return;
        }
        float pan = 0;
        if (listener_) {
            // Only x counts. With a half width of 10, a sound 5 to the right gives 0.5 * 0.6 =
            // 0.3; from the edge outwards it stays at 0.6. Until a listener is set, sounds are
            // centred.
            pan = std::clamp((position.x - listener_->x) / halfWidth_, -1.0f, 1.0f) * kMaxPan;
        }
        // The last argument lets the bus merge quick repeats, which it recognises because load
        // returns the same pointer for the same clip.
        bus_->play(std::move(samples), false, volume, pan, 1.0f, true);
    }

    int startSource(std::string_view clip, bool loop, float volume) override {
        std::shared_ptr<const MixClip> samples = load(clip);
        // Sources sit in the centre and are not merged, so each start of a clip with samples gets
        // its own handle.
        return samples ? bus_->play(std::move(samples), loop, volume, 0) : 0;
    }

    void stopSource(int handle) override { bus_->stop(handle); }
    void setSourceVolume(int handle, float volume) override { bus_->setVolume(handle, volume); }
    void setSourcePitch(int handle, float pitch) override { bus_->setPitch(handle, pitch); }
    bool sourcePlaying(int handle) const override { return bus_->playing(handle); }
    void setPaused(bool on) override { bus_->setPaused(on); }

  private:
    // The clip's samples, read on first use; nullptr (logged once) when it cannot be had.
    std::shared_ptr<const MixClip> load(std::string_view clip) {
        // Returns before the cache is touched, so neither case is logged or remembered as a
        // failure.
        if (!open_ || clip.empty()) {
            return nullptr;
        }
        std::string key(clip);
        if (auto it = clips_.find(key); it != clips_.end()) {
            return it->second;
        }
        // Creates the entry as nullptr before trying the file. If any check below fails it stays
        // so, and later calls return it from the cache without another log line.
        std::shared_ptr<const MixClip>& slot = clips_[key];
        std::string rel = key;
        rel += platform::clipSuffix();
        auto path = resources_.resolve(rel);
        std::error_code ec;
        Mix_Chunk* chunk = nullptr;
        if (!path) {
            log_.error(join({"audio: ", path.error().message, "; the sound is not played"}));
        } else if (!std::filesystem::is_regular_file(*path, ec)) {
            log_.error(join({"audio: ", rel, ": no such sound file"}));
        } else if (!(chunk = Mix_LoadWAV(path->string().c_str()))) {
            log_.error(
                join({"audio: ", rel, ": cannot be read as a sound (", Mix_GetError(), ")"}));
        }
        if (chunk) {
            // SDL_mixer hands the clip over at the device's rate and channels; the game's clips
            // are mono, so the channels are folded back into one.
            auto mono = std::make_shared<MixClip>();
            mono->name = key;
            const auto* pcm = reinterpret_cast<const int16_t*>(chunk->abuf);
            // alen is in bytes across all channels: 4096 bytes in stereo make 1024 frames.
            const size_t frames = chunk->alen / sizeof(int16_t) / size_t(channels_);
            mono->samples.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                int sum = 0;
                for (int c = 0; c < channels_; ++c) {
                    sum += pcm[f * size_t(channels_) + size_t(c)];
                }
                // The mean, summed in int so that loud channels cannot overflow: 100 and 300 give
                // 200.
                mono->samples[f] = int16_t(sum / channels_);
            }
            // The samples have been copied by now, so the chunk is no longer needed.
            Mix_FreeChunk(chunk);
            slot = std::move(mono);
        }
        return slot;
    }

    Resources resources_;
    Log& log_;
    bool open_ = false;
    bool live_ = false;
    int channels_ = 2;
    std::unique_ptr<MixBus> bus_;
    std::optional<Vec3> listener_;
    float halfWidth_ = 1;
    // nullptr: failed, already logged
    std::unordered_map<std::string, std::shared_ptr<const MixClip>> clips_;
};

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(const std::filesystem::path& resourceRoot, Log& log) {
    return std::make_unique<SdlMixerAudio>(resourceRoot, log, true);
}

std::unique_ptr<MixerAudio> MixerAudio::openOffline(const std::filesystem::path& resourceRoot,
                                                    Log& log) {
    // The device is opened here too, because Mix_LoadWAV converts clips to the open mixer's
    // format; the bus is just not registered with feedDevice.
    return std::make_unique<SdlMixerAudio>(resourceRoot, log, false);
}

}  // namespace engine
