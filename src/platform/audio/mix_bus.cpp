/*
 * Mixes the playing voices into 16-bit output, one block of up to 512 frames at a time. Calls such
 * as play, stop and setVolume only add or alter a voice's record under the mutex; render then
 * moves each voice along its clip, adds it to mix_, drops voices that have ended and sends the sum
 * through the limiter. The limiter hands each frame back 64 frames late, so its gain can fall
 * before a loud one comes out. Time is clock_, which counts rendered frames and so stands still
 * while the bus is paused.
 */
#include "platform/audio/mix_bus.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr int kBlockFrames = 512;
constexpr float kReleaseSeconds = 0.15f;
}  // namespace

// In 64 frames the attack leaves e^-5 of the gap to its target, under 1%; the release closes about
// 63% of it in 0.15 s, which is 6615 frames at 44100.
MixBus::Limiter::Limiter(int rate)
    : attack(1 - std::exp(-5.0f / float(kLookAhead))),
      release(1 - std::exp(-1.0f / (kReleaseSeconds * float(rate)))) {}

void MixBus::Limiter::process(float& l, float& r) {
    const float p = std::max(std::abs(l), std::abs(r));
    // A peak of 1.6828 needs a gain of 0.5; both channels share it, so limiting does not shift the
    // stereo balance.
    const float need = p > kCeiling ? kCeiling / p : 1.0f;
    // One slot more than the delay, since the frame now leaving and the one now entering both
    // count.
    constexpr int kRing = kLookAhead + 1;
    // Newer needs as small as this one make the older, larger ones irrelevant.
    while (count > 0 && needs[(front + count - 1) % kRing].gain >= need) {
        --count;
    }
    needs[(front + count) % kRing] = {frame, need};
    ++count;
    // What left the delay no longer counts.
    while (needs[front].frame + kLookAhead < frame) {
        // The entry just added carries the current frame, so this loop stops before the ring runs
        // empty.
        front = (front + 1) % kRing;
        --count;
    }
    const float target = needs[front].gain;
    gain += (target - gain) * (target < gain ? attack : release);
    deepest = std::min(deepest, gain);
    // Read before the slot is overwritten below: it still holds the frame from 64 calls ago.
    float outL = delayL[at] * gain;
    float outR = delayR[at] * gain;
    delayL[at] = l;
    delayR[at] = r;
    at = (at + 1) % kLookAhead;
    ++frame;
    // What the glide has not yet caught is held at the ceiling.
    outL = std::clamp(outL, -kCeiling, kCeiling);
    outR = std::clamp(outR, -kCeiling, kCeiling);
    peak = std::max({peak, std::abs(outL), std::abs(outR)});
    l = outL;
    r = outR;
}

// rate_ is declared before limiter_ and so is set first; at least 1, because the release divides
// by it.
MixBus::MixBus(int rate) : rate_(std::max(rate, 1)), limiter_(rate_) {
    mix_.resize(size_t(kBlockFrames) * 2);
}

MixBus::Voice* MixBus::find(int handle) {
    for (Voice& v : voices_) {
        // A voice that is fading out is already out of reach, so no later setVolume can lift its
        // target from 0 again.
        if (v.handle == handle && !v.ending) {
            return &v;
        }
    }
    return nullptr;
}

const MixBus::Voice* MixBus::find(int handle) const {
    return const_cast<MixBus*>(this)->find(handle);
}

int MixBus::play(std::shared_ptr<const MixClip> clip, bool loop, float volume, float pan,
                 float pitch, bool oneShot) {
    if (!clip || clip->samples.empty()) {
        return 0;
    }
    volume = std::clamp(volume, 0.0f, 1.0f);
    pan = std::clamp(pan, -1.0f, 1.0f);
    std::lock_guard lock(mutex_);
    if (oneShot) {
        const auto merge = uint64_t(kMergeSeconds * rate_);
        for (Voice& v : voices_) {
            // Clips are compared by pointer, so merging needs callers to share one MixClip per
            // sound. At 44100 the window is 2205 frames; the running voice keeps its pan and pitch
            // and takes the louder volume.
            if (v.clip == clip && !v.ending && clock_ - v.startedAt < merge) {
                v.target = std::max(v.target, volume);
                return 0;
            }
        }
    }
    Voice v;
    // Runs from 1 to 2^30 and then starts over at 1, so 0 stays free to mean nothing started.
    serial_ = serial_ % (1 << 30) + 1;
    v.handle = serial_;
    v.clip = std::move(clip);
    v.loop = loop;
    v.pitch = pitch > 0 && std::isfinite(pitch) ? pitch : 1.0f;
    // Gain starts at the target, without a glide, so the clip's first samples are heard at full
    // strength.
    v.gain = v.target = volume;
    // Only the far side is turned down: pan 0.5 gives left 0.5 and right 1, pan 0 leaves both at
    // 1.
    v.left = std::min(1.0f, 1 - pan);
    v.right = std::min(1.0f, 1 + pan);
    v.startedAt = clock_;
    voices_.push_back(std::move(v));
    return voices_.back().handle;
}

void MixBus::stop(int handle) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(handle)) {
        v->ending = true;
        v->target = 0;
    }
}

void MixBus::setVolume(int handle, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(handle)) {
        v->target = std::clamp(volume, 0.0f, 1.0f);
    }
}

void MixBus::setPitch(int handle, float pitch) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(handle); v && pitch > 0 && std::isfinite(pitch)) {
        v->pitch = pitch;
    }
}

bool MixBus::playing(int handle) const {
    std::lock_guard lock(mutex_);
    return handle > 0 && find(handle) != nullptr;
}

void MixBus::setPaused(bool on) {
    std::lock_guard lock(mutex_);
    paused_ = on;
}

float MixBus::peakOut() const {
    std::lock_guard lock(mutex_);
    return limiter_.peak;
}

float MixBus::deepestGain() const {
    std::lock_guard lock(mutex_);
    return limiter_.deepest;
}

void MixBus::render(int16_t* out, int frames, int channels) {
    std::lock_guard lock(mutex_);
    channels = std::max(channels, 1);
    if (paused_) {
        std::fill(out, out + size_t(frames) * size_t(channels), int16_t(0));
        return;
    }
    while (frames > 0) {
        const int n = std::min(frames, kBlockFrames);
        std::fill(mix_.begin(), mix_.begin() + 2 * n, 0.0f);
        for (Voice& v : voices_) {
            const std::vector<int16_t>& s = v.clip->samples;
            const double length = double(s.size());
            // Spread over the frames of this block, so a short last block (600 frames make 512 and
            // 88) still completes the glide.
            const float step = (v.target - v.gain) / float(n);
            float gain = v.gain;
            for (int i = 0; i < n; ++i) {
                if (v.position >= length) {
                    if (!v.loop) {
                        v.ending = true;
                        // With gain and target both 0, the voice is removed right after this
                        // block.
                        v.target = gain = 0;
                        break;
                    }
                    // Subtracting the length instead of restarting at 0 keeps the fraction, so the
                    // loop does not drift in pitch.
                    v.position -= length;
                }
                const auto k = size_t(v.position);
                const float frac = float(v.position - double(k));
                const size_t next = k + 1 < s.size() ? k + 1 : 0;
                const float a = float(s[k]);
                // Past the last sample a loop blends into its first one, while a one-off blends
                // into silence. Position 2.25 takes three quarters of sample 2 and one quarter of
                // sample 3.
                const float b = next != 0 || v.loop ? float(s[next]) : 0.0f;
                const float x = (a + (b - a) * frac) * (1.0f / 32768.0f) * gain;
                mix_[size_t(2 * i)] += x * v.left;
                mix_[size_t(2 * i + 1)] += x * v.right;
                gain += step;
                v.position += double(v.pitch);
            }
            // Set exactly, so rounding in the steps cannot leave an ending voice slightly above 0
            // and keep it alive.
            v.gain = v.target;
        }
        std::erase_if(voices_, [](const Voice& v) { return v.ending && v.gain <= 0; });
        for (int i = 0; i < n; ++i) {
            float l = mix_[size_t(2 * i)];
            float r = mix_[size_t(2 * i + 1)];
            limiter_.process(l, r);
            // The limiter's clamp bounds this at 27570, well inside 16 bits.
            const auto L = int16_t(std::lround(l * 32767.0f));
            const auto R = int16_t(std::lround(r * 32767.0f));
            if (channels == 1) {
                out[0] = int16_t((int(L) + int(R)) / 2);
            } else {
                out[0] = L;
                out[1] = R;
                std::fill(out + 2, out + channels, int16_t(0));
            }
            out += channels;
        }
        clock_ += uint64_t(n);
        frames -= n;
    }
}

}  // namespace engine
