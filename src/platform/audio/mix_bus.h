#pragma once
// The game's own mix, free of SDL: every sound is a voice on this bus, summed in floating
// point and brought under the ceiling by a look-ahead limiter before it becomes 16-bit samples,
// so no sum of sounds ever clips. A voice plays its clip at a pitch (a rate of playback,
// resampled linearly), a volume and a pan; volume changes glide over one block, so a hum that
// follows the wheels or stops does not click. The SDL backend feeds the device from render();
// tests render it themselves.
//
// Thread safety: render() runs on the audio thread, everything else on the game's; one mutex
// keeps them apart, held for a block at most.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// One clip as the bus plays it: mono 16-bit samples at the bus's rate.
struct MixClip {
    std::string name;
    std::vector<int16_t> samples;
};

class MixBus {
  public:
    // −1.5 dBFS: under the −1 dBFS the game promises, with room for rounding.
    static constexpr float kCeiling = 0.8414f;
    // A one-shot of a clip that already started this recently is merged into that one: a
    // collapse that breaks five joints in a step cracks once, not five times over.
    static constexpr double kMergeSeconds = 0.05;

    explicit MixBus(int rate);

    int rate() const { return rate_; }

    // Starts clip. pan is −1 (left) to 1 (right); pitch a rate of playback (> 0). Returns the
    // voice's handle (> 0), or 0 when nothing was started (no clip, or merged one-shot).
    int play(std::shared_ptr<const MixClip> clip, bool loop, float volume, float pan,
             float pitch = 1.0f, bool oneShot = false);
    // Fades the voice out over a block and drops it; a stale handle is ignored.
    void stop(int handle);
    void setVolume(int handle, float volume);
    void setPitch(int handle, float pitch);
    // True while the voice is still sounding (a one-off ends by itself) or held by pause.
    bool playing(int handle) const;
    // Holds every voice where it is; render() then writes silence and advances nothing.
    void setPaused(bool on);

    // Writes frames of interleaved stereo (channels 1 or 2; more get the first two and
    // silence). Every sample stays within kCeiling of full scale.
    void render(int16_t* out, int frames, int channels = 2);

    // The highest sample the limiter has let through so far, 0..1 of full scale, and how much
    // it had to take off at most (1: nothing). For tests and the log.
    float peakOut() const;
    float deepestGain() const;

  private:
    struct Voice {
        int handle = 0;
        std::shared_ptr<const MixClip> clip;
        double position = 0;
        float pitch = 1;
        float gain = 0;    // heard now
        float target = 0;  // heard at the end of the next block
        float left = 1, right = 1;
        bool loop = false;
        bool ending = false;
        uint64_t startedAt = 0;  // in frames of the bus's clock
    };
    struct Limiter {
        explicit Limiter(int rate);
        // One stereo frame in, the frame from kLookAhead frames ago out, under the ceiling.
        void process(float& l, float& r);
        static constexpr int kLookAhead = 64;  // about 1.5 ms at 44.1 kHz
        float gain = 1;
        float attack, release;
        float delayL[kLookAhead] = {}, delayR[kLookAhead] = {};
        int at = 0;
        // The smallest gain any frame still in the delay needs: a ring of (frame, gain) whose
        // gains rise from front to back.
        struct Need {
            uint64_t frame;
            float gain;
        };
        Need needs[kLookAhead + 1] = {};
        int front = 0, count = 0;
        uint64_t frame = 0;
        float peak = 0;
        float deepest = 1;
    };

    Voice* find(int handle);
    const Voice* find(int handle) const;

    mutable std::mutex mutex_;
    int rate_;
    int serial_ = 0;
    bool paused_ = false;
    uint64_t clock_ = 0;
    std::vector<Voice> voices_;
    std::vector<float> mix_;  // one block, stereo
    Limiter limiter_;
};

}  // namespace engine
