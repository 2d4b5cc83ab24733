/*
 * Converts 8-bit sRGB colours to and from OKLCH and searches for an accent that reaches a contrast
 * floor against a background. describe gives chroma as a percentage of 0.9 times the gamut limit
 * at that lightness and hue, and solve applies the same 0.9, so a described colour can be handed
 * back to solve at another lightness. Both depend on max_chroma, which probes the gamut through
 * to_linear. The functions keep no state between calls.
 */
#include "zorl/theme/accent.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "zorl/core/numeric.hpp"
#include "zorl/theme/readability.hpp"

namespace zorl::theme::accent {
namespace {

constexpr float deg_to_rad = 0.017453292f;
constexpr float rad_to_deg = 57.29578f;

struct Lab {
  float l, a, b;
};

float decode(std::uint8_t c) {
  const float s = static_cast<float>(c) / 255.0f;
  return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
}

float encode(float linear) {
  return linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

// Björn Ottosson's published matrices between linear sRGB and OKLab.
Lab to_lab(float r, float g, float b) {
  const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
  const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
  const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// Inverse of to_lab. Channels may fall outside 0..1 for colours sRGB cannot show, which is what
// in_gamut tests.
std::array<float, 3> to_linear(Lab lab) {
  const float l_ = lab.l + 0.3963377774f * lab.a + 0.2158037573f * lab.b;
  const float m_ = lab.l - 0.1055613458f * lab.a - 0.0638541728f * lab.b;
  const float s_ = lab.l - 0.0894841775f * lab.a - 1.2914855480f * lab.b;
  const float l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
  return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
          -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
          -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
}

bool in_gamut(Lab lab) {
  const auto rgb = to_linear(lab);
  // The 0.0005 margin stops rounding in the matrices from rejecting colours on the gamut boundary.
  return std::all_of(rgb.begin(), rgb.end(), [](float c) { return c >= -0.0005f && c <= 1.0005f; });
}

float reduce(float hue) {
  float h = std::fmod(hue, 360.0f);
  // fmod keeps the sign of its dividend, so -30 arrives here as -30 and becomes 330.
  if (h < 0) h += 360.0f;
  return h;
}

float max_chroma(float l, float h) {
  const float rad = h * deg_to_rad;
  const float ca = std::cos(rad), sa = std::sin(rad);
  float low = 0.0f, high = 0.4f;
  // Each pass halves the interval, so 24 passes narrow 0.4 to about 0.00000002.
  for (int i = 0; i < 24; ++i) {
    const float mid = (low + high) / 2.0f;
    if (in_gamut({l, mid * ca, mid * sa})) {
      low = mid;
    } else {
      high = mid;
    }
  }
  // The low end is the last chroma that passed, or 0 if none did.
  return low;
}

Lab lab_of(Color c) { return to_lab(decode(c.r), decode(c.g), decode(c.b)); }

}  // namespace

Color oklch(float l, float c, float h) {
  const float chroma = std::fmax(std::fmin(c, max_chroma(l, h)), 0.0f);
  const float lc = std::fmin(std::fmax(l, 0.0f), 1.0f);
  const float rad = h * deg_to_rad;
  const auto rgb = to_linear({lc, chroma * std::cos(rad), chroma * std::sin(rad)});
  auto channel = [](float linear) {
    // Clamping before encoding absorbs the overshoot in_gamut tolerates, and fmax turns NaN into
    // 0.
    const float v = encode(std::fmin(std::fmax(linear, 0.0f), 1.0f)) * 255.0f;
    return static_cast<std::uint8_t>(std::clamp(core::saturate_round<int>(v), 0, 255));
  };
  return {channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), 255};
}

Lch to_oklch(Color color) {
  const Lab lab = lab_of(color);
  return {lab.l, std::hypot(lab.a, lab.b), reduce(std::atan2(lab.b, lab.a) * rad_to_deg)};
}

Described describe(Color color) {
  const Lch lch = to_oklch(color);
  const float limit = 0.9f * max_chroma(lch.l, lch.h);
  // The negated test also catches NaN, and keeps the division below from meeting zero.
  if (!(limit > 0.0f)) return {lch.h, 0.0f};
  return {lch.h, std::fmin(std::fmax(100.0f * lch.c / limit, 0.0f), 100.0f)};
}

Color solve(float hue, float vividness, float lightness_a, float lightness_b, Color background, double floor) {
  // A NaN second lightness means a single lightness rather than a band.
  const float b = std::isnan(lightness_b) ? lightness_a : lightness_b;
  const float low = std::clamp(std::fmin(lightness_a, b), 0.0f, 1.0f);
  const float high = std::clamp(std::fmax(lightness_a, b), 0.0f, 1.0f);
  const float middle = (low + high) / 2.0f;

  float h = reduce(hue);
  if (vividness > 20.0f) {
    // Signed distance from hue 29, in -180..180. Hue 25 gives 536, reduced to 176, so d is -4 and
    // the hue moves to 19; hue 29 itself gives 0 and moves to 39.
    const float d = reduce(h - 29.0f + 540.0f) - 180.0f;
    if (std::fabs(d) < 10.0f) h = d < 0 ? 19.0f : 39.0f;
  }
  const float v = std::isnan(vividness) ? 0.0f : std::clamp(vividness / 100.0f, 0.0f, 1.0f);
  const Color ground = opaque_plain(background);

  std::array<float, 25> lightness{};
  for (int i = 0; i < 25; ++i) lightness[static_cast<std::size_t>(i)] = static_cast<float>(i) * (high - low) / 24.0f + low;
  std::array<std::size_t, 25> order{};
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Samples are tried from the middle of the band outwards; the stable sort puts the darker one
  // first on an exact tie.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return core::total_less(static_cast<double>(std::fabs(lightness[x] - middle)),
                            static_cast<double>(std::fabs(lightness[y] - middle)));
  });

  Color best{};
  double best_ratio = -1.0;
  for (std::size_t i : order) {
    const float l = lightness[i];
    const Color c = oklch(l, max_chroma(l, h) * v * 0.9f, h);
    const double ratio = contrast_ratio(c, ground);
    // The first sample to reach the floor wins, even if a later one has more contrast.
    if (ratio >= floor) return c;
    if (ratio > best_ratio) best = c, best_ratio = ratio;
  }
  // No sample reached the floor, so the caller gets the one with the highest ratio and no sign of
  // the shortfall.
  return best;
}

}  // namespace zorl::theme::accent
