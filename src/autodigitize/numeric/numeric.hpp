// The number rules the digitizer's decisions rest on, in one place so every stage breaks
// ties and converts the same way: saturating float-to-integer (NaN gives 0), rounding half
// away from zero, a total order over floats, and the fixed-seed generator of clustering.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize::numeric {

// Truncates toward zero; NaN gives 0, values beyond the range give the nearest bound.
template <std::integral I, std::floating_point F>
constexpr I to_int(F value) noexcept {
  return zorl::core::saturate_cast<I>(value);
}

// Rounds half away from zero, then saturates as to_int does.
template <std::integral I, std::floating_point F>
I round_to(F value) noexcept {
  return zorl::core::saturate_round<I>(value);
}

// The IEEE total order (-NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN); safe for sorts.
// A float widens to a double exactly, so one key serves both widths.
inline bool total_less(double a, double b) noexcept { return zorl::core::total_less(a, b); }
struct TotalLess {
  bool operator()(double a, double b) const noexcept { return total_less(a, b); }
};

// Position round(q * (n - 1)) of a sorted list of n values, halves away from zero; n > 0.
inline std::size_t quantile_index(double q, std::size_t n) noexcept {
  const auto i = round_to<std::size_t>(q * static_cast<double>(n - 1));
  return i < n ? i : n - 1;
}

// 64-bit linear congruential generator; every clustering makes a fresh one, so the same
// points always give the same centres.
struct Lcg {
  static constexpr std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  static constexpr std::uint64_t multiplier = 6364136223846793005ull;
  static constexpr std::uint64_t increment = 1442695040888963407ull;

  std::uint64_t state = seed;

  // Advances first, then returns the top 53 bits as a double in [0, 1).
  double next() noexcept {
    state = state * multiplier + increment;
    return static_cast<double>(state >> 11) * 0x1.0p-53;
  }
};

}  // namespace tavelo::autodigitize::numeric
