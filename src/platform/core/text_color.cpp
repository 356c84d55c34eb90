#include "platform/core/text_color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The starting value of the hash. Any value spreads names evenly; this one also puts the three
// bars of the performance overlay ("physics", "update", "draw") and the three element kinds
// ("Rail", "Prop", "Rope") more than 100 degrees apart from each other, where the usual FNV
// basis leaves "Rail" and "Prop" 15 degrees apart.
constexpr uint64_t kHashBasis = 0x590c8627dc23772eull;

// FNV-1a spreads the bytes; the finaliser makes every input bit reach every output bit, which
// FNV alone does poorly for texts that differ only in their last letter.
uint64_t hashText(std::string_view text) {
    uint64_t h = kHashBasis;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

double toSrgb(double linear) {
    linear = std::clamp(linear, 0.0, 1.0);
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

double toLinear(double srgb) {
    return srgb <= 0.04045 ? srgb / 12.92 : std::pow((srgb + 0.055) / 1.055, 2.4);
}

}  // namespace

float hueFromText(std::string_view text) {
    // The top 53 bits as a fraction of the circle.
    const double turn = double(hashText(text) >> 11) * (1.0 / 9007199254740992.0);
    return float(turn * kTwoPi);
}

Color colorFromText(std::string_view text) {
    // OKLab to linear sRGB (Björn Ottosson's matrices).
    const double hue = hueFromText(text);
    const double L = kTextColorLightness, a = kTextColorChroma * std::cos(hue),
                 b = kTextColorChroma * std::sin(hue);
    const double l = std::pow(L + 0.3963377774 * a + 0.2158037573 * b, 3);
    const double m = std::pow(L - 0.1055613458 * a - 0.0638541728 * b, 3);
    const double s = std::pow(L - 0.0894841775 * a - 1.2914855480 * b, 3);
    const double r = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    const double g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    const double bl = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    return {float(toSrgb(r)), float(toSrgb(g)), float(toSrgb(bl)), 1};
}

float oklabLightness(Color c) {
    const double r = toLinear(c.r), g = toLinear(c.g), b = toLinear(c.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return float(0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s);
}

}  // namespace engine
