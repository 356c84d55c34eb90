// The game's own mix: sums that would clip are held under the ceiling while a lone sound
// passes untouched, pitch changes the rate, a stop glides out, bursts of one clip merge, and a
// pause holds everything where it is.

#include "platform/audio/mix_bus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using engine::MixBus;
using engine::MixClip;

namespace {

// Renders short synthetic tones through a MixBus and judges the samples that come out, with no
// sound device involved. Each test starts voices with play, pulls frames with render, and compares
// levels, zero crossings or single samples with what the clip should give. Time moves just by
// rendering, so the number of frames asked for decides where a voice stands. Output lags the clip
// by the look-ahead, which the sample positions below allow for.
constexpr int kRate = 44100;
constexpr int kDelay = 64;  // the limiter's look-ahead, in frames

// A sine of amplitude (0..1 of full scale) lasting frames.
std::shared_ptr<const MixClip> tone(float amplitude, int frames, float hz = 441) {
    // One sample per frame, so the clip is mono. At 441 Hz and 44100 frames a second a cycle takes
    // 100 frames. The amplitude must stay within 1, or the product would not fit 16 bits.
    auto c = std::make_shared<MixClip>();
    c->name = "tone";
    for (int i = 0; i < frames; ++i) {
        c->samples.push_back(
            int16_t(std::lround(amplitude * 32767 * std::sin(6.2831853 * hz * i / kRate))));
    }
    return c;
}

std::vector<int16_t> render(MixBus& bus, int frames) {
    // Two interleaved samples per frame: frame i starts at index 2 * i, which is why the tests
    // double their frame numbers.
    std::vector<int16_t> out(size_t(frames) * 2);
    bus.render(out.data(), frames);
    return out;
}

// The bounds are sample indexes, not frames. The end is cut to the buffer, and a start beyond it
// yields 0, so a silence check must render far enough to mean anything.
int peak(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) {
        p = std::max(p, std::abs(int(s[i])));
    }
    return p;
}

const int kCeilingSample = int(std::lround(MixBus::kCeiling * 32767));

}  // namespace

TEST(MixBusTest, ASumThatWouldClipStaysUnderTheCeilingAndALoneSoundPassesUntouched) {
    struct Case {
        const char* what;
        int voices;
        float amplitude;
        bool limited;
    };
    // Unlimited, eight voices at 0.5 would add up to four times full scale and two at 1.0 to
    // twice.
    for (const Case& c : {Case{"one soft tone", 1, 0.5f, false},
                          Case{"eight tones at -6 dBFS, all at once", 8, 0.5f, true},
                          Case{"two full-scale tones", 2, 1.0f, true}}) {
        SCOPED_TRACE(c.what);
        MixBus bus(kRate);
        const auto clip = tone(c.amplitude, kRate / 2);
        for (int v = 0; v < c.voices; ++v) {
            ASSERT_NE(bus.play(clip, false, 1, 0), 0);
        }
        const std::vector<int16_t> out = render(bus, kRate);
        EXPECT_LE(peak(out), kCeilingSample);
        // The peak is a linear factor, so it is turned into decibels first; -1 dB is a factor of
        // about 0.891.
        EXPECT_LE(20 * std::log10(bus.peakOut()), -1.0);
        if (c.limited) {
            EXPECT_LT(bus.deepestGain(), 0.9f);
            EXPECT_GT(peak(out), kCeilingSample * 9 / 10) << "limited, not silenced";
        } else {
            EXPECT_EQ(bus.deepestGain(), 1.0f);
            // Delayed by the look-ahead, sample for sample.
            for (int i = 0; i < 2000; ++i) {
                // The clip's first sample is expected at index 128, 64 frames in. One step of
                // difference is left for rounding.
                ASSERT_NEAR(out[size_t(2 * (i + kDelay))], clip->samples[size_t(i)], 1) << i;
            }
        }
        EXPECT_EQ(peak(out, size_t(2 * (kRate / 2 + kDelay + 8))), 0) << "silent once done";
    }
}

TEST(MixBusTest, PitchIsTheRateOfPlaybackAndAVoiceEndsWithItsClip) {
    const int frames = 4410;
    for (float pitch : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(pitch);
        MixBus bus(kRate);
        const int handle = bus.play(tone(0.5f, frames), false, 1, 0, pitch);
        // Long enough for the slowest case: at pitch 0.5 the 4410 frames last 8820, and 13230 are
        // rendered.
        const std::vector<int16_t> out = render(bus, 3 * frames);
        const int heard = int(std::lround(frames / pitch));
        EXPECT_GT(peak(out, size_t(2 * (kDelay + heard - 200)), size_t(2 * (kDelay + heard))), 0);
        EXPECT_EQ(peak(out, size_t(2 * (kDelay + heard + 2))), 0);
        EXPECT_FALSE(bus.playing(handle));
    }
    // Changed while playing: a loop an octave up crosses twice as many zeros.
    MixBus bus(kRate);
    const int handle = bus.play(tone(0.5f, kRate / 10), true, 1, 0);
    auto crossings = [](const std::vector<int16_t>& s) {
        int n = 0;
        for (size_t i = 2; i < s.size(); i += 2) {
            n += (s[i - 2] < 0) != (s[i] < 0);
        }
        return n;
    };
    // This output is thrown away so that the count starts on a steady tone. After the pitch change
    // the same is done again, as the look-ahead still holds frames at the old rate.
    render(bus, kRate / 10);
    const int before = crossings(render(bus, kRate / 5));
    bus.setPitch(handle, 2);
    render(bus, kRate / 10);
    const int after = crossings(render(bus, kRate / 5));
    // A fifth of a second at 441 Hz has about 176 crossings, and about 353 an octave up. The
    // margin covers the window's edges and the loop's seam.
    EXPECT_NEAR(after, 2 * before, 6);
    EXPECT_TRUE(bus.playing(handle)) << "a loop plays until stopped";
}

TEST(MixBusTest, AStopGlidesOutWithoutAClick) {
    MixBus bus(kRate);
    // A second of 2000 Hz holds whole cycles, so the loop's seam adds no jump of its own to the
    // steps measured below.
    const int handle = bus.play(tone(0.5f, kRate, 2000), true, 1, 0);
    const std::vector<int16_t> before = render(bus, 4096);
    bus.stop(handle);
    // The handle is dead at once, although the sound is still gliding out in the next render.
    EXPECT_FALSE(bus.playing(handle));
    const std::vector<int16_t> after = render(bus, 4096);
    int step = 0;
    for (size_t i = 2; i < after.size(); i += 2) {
        step = std::max(step, std::abs(int(after[i]) - int(after[i - 2])));
    }
    int playingStep = 0;
    for (size_t i = 2; i < before.size(); i += 2) {
        playingStep = std::max(playingStep, std::abs(int(before[i]) - int(before[i - 2])));
    }
    EXPECT_LE(step, playingStep) << "no jump larger than the tone's own";
    EXPECT_EQ(peak(after, 2 * 2048), 0) << "gone within a block";
    // Stale handles are ignored.
    bus.setVolume(handle, 1);
    bus.setPitch(handle, 3);
    bus.stop(handle);
    EXPECT_EQ(peak(render(bus, 1024)), 0);
}

TEST(MixBusTest, OneShotsOfOneClipStartedTogetherMergeAndSoundsStartedApartDoNot) {
    MixBus bus(kRate);
    const auto crack = tone(0.5f, kRate / 4);
    EXPECT_NE(bus.play(crack, false, 0.5f, 0, 1, true), 0);
    EXPECT_EQ(bus.play(crack, false, 1, 0, 1, true), 0) << "merged, at the louder volume";
    // The second tone has the same name and samples but is a separate object, so merging goes by
    // the clip itself and not by its content.
    EXPECT_NE(bus.play(tone(0.5f, kRate / 4), false, 1, 0, 1, true), 0) << "another clip";
    EXPECT_NE(bus.play(crack, true, 1, 0), 0) << "a source is never merged";
    // The extra frame makes up for the fraction the cast cuts off, so the merge window has surely
    // passed.
    render(bus, int(MixBus::kMergeSeconds * kRate) + 1);
    EXPECT_NE(bus.play(crack, false, 1, 0, 1, true), 0) << "later, a crack of its own";
}

TEST(MixBusTest, APauseHoldsEveryVoiceWhereItIs) {
    MixBus bus(kRate);
    const auto clip = tone(0.5f, 2000);
    const int handle = bus.play(clip, false, 1, 0);
    const std::vector<int16_t> first = render(bus, 500);
    bus.setPaused(true);
    // The pause outlasts the 2000-frame clip, so a voice that ran on in silence would have ended
    // and failed the next check.
    EXPECT_EQ(peak(render(bus, 5000)), 0);
    EXPECT_TRUE(bus.playing(handle));
    bus.setPaused(false);
    const std::vector<int16_t> rest = render(bus, 500);
    // Frame 500 of the mix is the clip's frame 500 - kDelay, whatever the pause in between.
    EXPECT_NEAR(rest[0], clip->samples[500 - kDelay], 1);
}
