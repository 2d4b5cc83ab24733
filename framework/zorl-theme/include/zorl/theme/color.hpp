// The colour of the look: four 8-bit channels with premultiplied alpha, and the few
// conversions the theme rules use. Each rule keeps its own rounding on purpose (an
// exact integer premultiply, a plain unmultiply, an sRGB round trip), so there is one
// named helper per rule and no shared "close enough" conversion.
#pragma once

#include <cstdint>

namespace zorl::theme {

// Red, green and blue already multiplied by alpha / 255.
struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color black{0, 0, 0, 255};
inline constexpr Color white{255, 255, 255, 255};

// c * a / 255 rounded to nearest, computed exactly in integers.
constexpr std::uint8_t premultiply_channel(std::uint8_t c, std::uint8_t a) {
  const unsigned t = unsigned{c} * a;
  return static_cast<std::uint8_t>((t + 128 + ((t + 128) >> 8)) >> 8);
}

// Unmultiplied channels to the stored form by the exact integer rule (alpha 0 gives
// all four channels 0).
constexpr Color premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return {premultiply_channel(r, a), premultiply_channel(g, a), premultiply_channel(b, a), a};
}

// 0xRRGGBBAA, unmultiplied, as theme text writes it.
constexpr Color from_rgba(std::uint32_t rgba) {
  return premultiplied(static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                       static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba));
}

// 0xRRGGBB, opaque.
constexpr Color from_rgb(std::uint32_t rgb) { return from_rgba((rgb << 8) | 0xffu); }

// One stored channel unmultiplied, unrounded: c * 255 / a, or c itself when alpha is 0
// or 255.
double unmultiplied_channel(std::uint8_t c, std::uint8_t a);

// The unmultiplied channels rounded to nearest and held to 0..255, with the colour's
// own alpha kept (alpha 0 keeps the stored channels).
Color unmultiplied(Color c);

// The surface a colour shows with nothing behind it, as the readability rules see it:
// stored channels with alpha 255 when alpha is 0, otherwise the unmultiplied channels
// through the sRGB transfer function to linear light and back, opaque.
Color opaque_srgb(Color c);

// The plain opaque form of accent solving: the same channels when alpha is 0 or 255,
// otherwise min(255, round(255 * c / a)); opaque.
Color opaque_plain(Color c);

// Mixes toward another colour by t on all four stored channels:
// a * (1 - t) + b * t + 0.5, held to 0..255, truncated.
Color mix(Color from, Color to, double t);

// Every stored channel times f, plus 0.5, held to 0..255, truncated.
Color scale_channels(Color c, double f);

}  // namespace zorl::theme
