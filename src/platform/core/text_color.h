#pragma once
// A colour made from a text, so that objects, joints or log lines can be told apart at a glance:
// the same text always gives the same colour, and different texts land all over the hue circle
// at one lightness and one chroma, so no name stands out or fades next to another.

#include <string_view>

#include "platform/core/math.h"

namespace engine {

// The lightness and chroma every colorFromText colour has (OKLab): light enough to read on a dark
// panel and to tint a sprite without darkening it much, and saturated as far as sRGB allows at
// that lightness for every hue.
inline constexpr float kTextColorLightness = 0.75f;
inline constexpr float kTextColorChroma = 0.12f;

// The hue of text in radians, [0, 2π): a 64-bit hash of its bytes, mixed so that names one
// letter apart ("Rail 1", "Rail 2") land far apart.
float hueFromText(std::string_view text);
// The sRGB colour (opaque) of that hue at kTextColorLightness and kTextColorChroma.
Color colorFromText(std::string_view text);
// The perceptual lightness (OKLab L, 0 to 1) of an sRGB colour, for checking the above.
float oklabLightness(Color c);

}  // namespace engine
