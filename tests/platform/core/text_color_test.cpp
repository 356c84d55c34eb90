// The colour from a text: the same text gives the same colour on every run and build, names spread
// over the hue circle, and every colour has the same lightness.

#include "platform/core/text_color.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

double degrees(std::string_view text) {
    return engine::hueFromText(text) * 180.0 / kPi;
}

// The smaller angle between two hues, in degrees.
double hueGap(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

}  // namespace

TEST(TextColor, SameTextSameColourOnEveryRun) {
    // Hues worked out apart from this code, so a change of hash or of its byte order shows.
    const std::pair<const char*, double> pinned[] = {
        {"physics", 86.0947}, {"update", 333.1974}, {"draw", 207.7793}, {"Rail", 36.9353},
        {"Prop", 255.8741},   {"Rope", 145.8183},   {"", 40.7370},
    };
    for (const auto& [name, hue] : pinned) {
        EXPECT_NEAR(degrees(name), hue, 1e-3) << name;
        const std::string copy(name);
        const engine::Color a = engine::colorFromText(name), b = engine::colorFromText(copy);
        EXPECT_EQ(a, b) << name;
        EXPECT_EQ(a.a, 1.0f);
    }
}

TEST(TextColor, TheGamesOwnGroupsAreFarApart) {
    // Colours drawn side by side: the overlay's bars and the three element kinds.
    const std::vector<std::array<const char*, 3>> groups = {{"physics", "update", "draw"},
                                                            {"Rail", "Prop", "Rope"}};
    for (const auto& g : groups) {
        for (size_t i = 0; i < g.size(); ++i) {
            for (size_t j = i + 1; j < g.size(); ++j) {
                EXPECT_GT(hueGap(degrees(g[i]), degrees(g[j])), 100) << g[i] << " / " << g[j];
                const engine::Color a = engine::colorFromText(g[i]),
                                    b = engine::colorFromText(g[j]);
                // In sRGB terms too: clearly different colours, not two shades of one.
                const double d = std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
                EXPECT_GT(d, 0.25) << g[i] << " / " << g[j];
            }
        }
    }
}

TEST(TextColor, NamesOneLetterApartSpreadEvenlyAtOneLightness) {
    // "Rail 1" … "Rail 3600": every twelfth of the circle gets its share, within a fifth.
    std::array<int, 12> sectors{};
    for (int i = 1; i <= 3600; ++i) {
        const std::string name = "Rail " + std::to_string(i);
        ++sectors[size_t(degrees(name) / 30.0) % 12];
        const engine::Color c = engine::colorFromText(name);
        for (float channel : {c.r, c.g, c.b}) {
            ASSERT_GE(channel, 0.0f) << name;
            ASSERT_LE(channel, 1.0f) << name;
        }
        // Inside the sRGB gamut at this chroma, so nothing is clipped and the lightness holds.
        ASSERT_NEAR(engine::oklabLightness(c), engine::kTextColorLightness, 0.002) << name;
    }
    for (int count : sectors) {
        EXPECT_GT(count, 240);
        EXPECT_LT(count, 360);
    }
}
