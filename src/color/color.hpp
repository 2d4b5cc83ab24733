// Colour spaces and colour distance: sRGB to Oklab (the working space of colour reduction)
// and to CIELAB, and CIEDE2000, the one perceptual distance every thread match uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/rgb.hpp"

namespace tavelo::color {

// CIE L*a*b* relative to D65; l runs from 0 (black) to 100 (white).
struct Lab {
  double l = 0.0;
  double a = 0.0;
  double b = 0.0;
  friend bool operator==(const Lab&, const Lab&) = default;
};

// Oklab; black is (0, 0, 0), white (1, 0, 0) up to rounding. 32-bit on purpose: clustering
// and its tie-breaks are defined on these floats.
struct Oklab {
  float l = 0.0f;
  float a = 0.0f;
  float b = 0.0f;
  friend bool operator==(const Oklab&, const Oklab&) = default;
};

// Squared Euclidean distance in Oklab, in single precision as the digitizer's pixel
// passes compare it against squared thresholds.
constexpr float dist2(Oklab p, Oklab q) noexcept {
  const float dl = p.l - q.l;
  const float da = p.a - q.a;
  const float db = p.b - q.b;
  return dl * dl + da * da + db * db;
}

// A packed colour holds red in the lowest byte, then green, then blue; the top byte is ignored.
constexpr std::uint32_t pack(Rgb rgb) noexcept {
  return std::uint32_t{rgb.r} | std::uint32_t{rgb.g} << 8 | std::uint32_t{rgb.b} << 16;
}
constexpr Rgb unpack(std::uint32_t packed) noexcept {
  return {static_cast<std::uint8_t>(packed & 0xFF), static_cast<std::uint8_t>(packed >> 8 & 0xFF),
          static_cast<std::uint8_t>(packed >> 16 & 0xFF)};
}

Oklab oklab(Rgb rgb) noexcept;

// Out-of-gamut colours clip channel by channel (no gamut mapping); a NaN channel gives 0.
Rgb oklab_to_rgb(Oklab lab) noexcept;

Lab cielab(Rgb rgb) noexcept;
Lab cielab(std::uint32_t packed) noexcept;

// CIEDE2000 with kL = kC = kH = 1. The result does not depend on the argument order, bit
// for bit; callers still keep one fixed order (first = colour 1).
double ciede2000(const Lab& lab1, const Lab& lab2) noexcept;

// ciede2000(cielab(first), cielab(second)).
double delta_e(Rgb first, Rgb second) noexcept;
double delta_e(std::uint32_t first, std::uint32_t second) noexcept;

// Index of the centre closest to `lab` by squared Euclidean distance in 32-bit floats. The
// first of equally close centres wins, a NaN distance never wins, and an empty list gives 0.
std::size_t nearest(std::span<const Oklab> centres, Oklab lab) noexcept;

// One colour found in artwork: its pixel count (0 until the colour list is merged) and the
// Oklab centre of its cluster.
struct Swatch {
  std::uint64_t count = 0;
  Oklab lab;

  Rgb rgb() const noexcept { return oklab_to_rgb(lab); }
  friend bool operator==(const Swatch&, const Swatch&) = default;
};

}  // namespace tavelo::color
