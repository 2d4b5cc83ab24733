// Number helpers that keep conversions and orderings defined for every input, NaN included.
#pragma once

#include <bit>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace zorl::core {

// Float to integer without undefined behaviour: NaN gives 0, values beyond the
// integer's range give its nearest bound, everything else is truncated toward zero.
template <std::integral I, std::floating_point F>
constexpr I saturate_cast(F value) noexcept {
  if (std::isnan(value)) return 0;
  // The bounds as floats: the upper bound is rounded up to a power of two, so the
  // comparison is exact and anything at or above it saturates.
  constexpr F lo = static_cast<F>(std::numeric_limits<I>::min());
  constexpr F hi = static_cast<F>(std::numeric_limits<I>::max());
  if (value <= lo) return std::numeric_limits<I>::min();
  if (value >= hi) return std::numeric_limits<I>::max();
  return static_cast<I>(value);
}

// Rounds half away from zero, then saturates.
template <std::integral I, std::floating_point F>
I saturate_round(F value) noexcept {
  return saturate_cast<I>(std::round(value));
}

// Key of the IEEE total order: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
inline std::int64_t total_order_key(double v) noexcept {
  auto bits = std::bit_cast<std::int64_t>(v);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

// A strict weak ordering over every double, safe for std::sort.
struct TotalLess {
  bool operator()(double a, double b) const noexcept { return total_order_key(a) < total_order_key(b); }
};

inline bool total_less(double a, double b) noexcept { return TotalLess{}(a, b); }

// Position round(q * (n - 1)) of a sorted list of n values, halves away from zero; n > 0.
inline std::size_t quantile_index(double q, std::size_t n) noexcept {
  const auto i = saturate_round<std::size_t>(q * static_cast<double>(n - 1));
  return i < n ? i : n - 1;
}

// 64-bit linear congruential generator with a fixed seed: a caller that makes a fresh
// one for every run gets the same draws for the same input, so results repeat.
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

}  // namespace zorl::core
