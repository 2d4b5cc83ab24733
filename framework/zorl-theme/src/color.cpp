/*
 * Converts premultiplied 8-bit colours to unmultiplied or opaque ones, and blends and scales them.
 * The arithmetic is done in double and clamped to 0 to 255 before narrowing, because casting an
 * out-of-range double to an integer is undefined.
 */
#include "zorl/theme/color.hpp"

#include <algorithm>
#include <cmath>

namespace zorl::theme {
namespace {

std::uint8_t clamp_truncate(double v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

std::uint8_t clamp_round(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

double to_linear(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }

double from_linear(double l) { return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055; }

std::uint8_t srgb_round_trip(double channel) {
  const double s = std::clamp(channel / 255.0, 0.0, 1.0);
  return clamp_round(from_linear(to_linear(s)) * 255.0);
}

}  // namespace

// Alpha 0 would divide by zero, so the channel comes back as it is. The result may pass 255 (200
// at alpha 100 gives 510), so callers must clamp it.
double unmultiplied_channel(std::uint8_t c, std::uint8_t a) {
  if (a == 0 || a == 255) return c;
  return c * 255.0 / a;
}

Color unmultiplied(Color c) {
  return {clamp_round(unmultiplied_channel(c.r, c.a)), clamp_round(unmultiplied_channel(c.g, c.a)),
          clamp_round(unmultiplied_channel(c.b, c.a)), c.a};
}

Color opaque_srgb(Color c) {
  if (c.a == 0) return {c.r, c.g, c.b, 255};
  return {srgb_round_trip(unmultiplied_channel(c.r, c.a)), srgb_round_trip(unmultiplied_channel(c.g, c.a)),
          srgb_round_trip(unmultiplied_channel(c.b, c.a)), 255};
}

Color opaque_plain(Color c) {
  // For the rest, 64 at alpha 128 gives 127.5 and rounds to 128.
  if (c.a == 0 || c.a == 255) return {c.r, c.g, c.b, 255};
  return {clamp_round(unmultiplied_channel(c.r, c.a)), clamp_round(unmultiplied_channel(c.g, c.a)),
          clamp_round(unmultiplied_channel(c.b, c.a)), 255};
}

Color mix(Color from, Color to, double t) {
  // Adding 0.5 makes the truncation round to nearest. A t outside 0 to 1 extrapolates until the
  // clamp stops it.
  auto ch = [t](std::uint8_t a, std::uint8_t b) { return clamp_truncate(a * (1.0 - t) + b * t + 0.5); };
  return {ch(from.r, to.r), ch(from.g, to.g), ch(from.b, to.b), ch(from.a, to.a)};
}

Color scale_channels(Color c, double f) {
  auto ch = [f](std::uint8_t v) { return clamp_truncate(v * f + 0.5); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

}  // namespace zorl::theme
