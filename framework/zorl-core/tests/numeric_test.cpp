/*
 * Pins down the exact results of the zorl::core numeric helpers at the inputs where plain C++
 * conversions and comparisons are undefined or ambiguous. The tests share no state, so they can
 * run in any order. Only the generator test depends on call order, because each draw advances the
 * state that the next one reads.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "zorl/core/numeric.hpp"

using zorl::core::saturate_cast;
using zorl::core::saturate_round;
using zorl::core::TotalLess;
using zorl::core::Lcg;
using zorl::core::quantile_index;

namespace {

TEST(Numeric, SaturateCastCoversEveryDouble) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(saturate_cast<std::int32_t>(std::nan("")), 0);
  EXPECT_EQ(saturate_cast<std::int32_t>(inf), INT32_MAX);
  EXPECT_EQ(saturate_cast<std::int32_t>(-inf), INT32_MIN);
  EXPECT_EQ(saturate_cast<std::int32_t>(3e9), INT32_MAX);
  EXPECT_EQ(saturate_cast<std::int32_t>(-2.7), -2);
  // 9.3e18 lies just above 2^63 (about 9.22e18), so it must clamp; a bare static_cast would be
  // undefined here.
  EXPECT_EQ(saturate_cast<std::int64_t>(9.3e18), INT64_MAX);
  EXPECT_EQ(saturate_cast<std::int64_t>(-9.3e18), INT64_MIN);
  EXPECT_EQ(saturate_cast<std::uint8_t>(-1.0), 0);
  EXPECT_EQ(saturate_cast<std::uint8_t>(300.0), 255);
  EXPECT_EQ(saturate_cast<std::uint64_t>(1.9e19), UINT64_MAX);
  EXPECT_EQ(saturate_cast<std::int32_t>(2147483646.5), 2147483646);
  EXPECT_EQ(saturate_round<std::int32_t>(2.5), 3);
  EXPECT_EQ(saturate_round<std::int32_t>(-2.5), -3);
  // This is the largest double below 0.5. Adding 0.5 to it rounds up to 1.0, so a floor(x + 0.5)
  // implementation would return 1.
  EXPECT_EQ(saturate_round<std::int32_t>(0.49999999999999994), 0);
  // Rounding gives 4294967296, one past the maximum, so the range check has to account for
  // rounding.
  EXPECT_EQ(saturate_round<std::uint32_t>(4294967295.6), 4294967295u);
}

TEST(Numeric, TotalOrderSortsNaNsAndZeros) {
  std::vector<double> v{std::nan(""), 1.0, -0.0, 0.0, -INFINITY, -std::nan(""), INFINITY, -1.0};
  // Plain < is not a strict weak ordering once NaNs are present, which std::sort requires.
  std::sort(v.begin(), v.end(), TotalLess{});
  EXPECT_TRUE(std::isnan(v[0]) && std::signbit(v[0]));
  EXPECT_EQ(v[1], -INFINITY);
  EXPECT_EQ(v[2], -1.0);
  // -0.0 == 0.0 is true, so only signbit shows which zero came first.
  EXPECT_TRUE(v[3] == 0.0 && std::signbit(v[3]));
  EXPECT_TRUE(v[4] == 0.0 && !std::signbit(v[4]));
  EXPECT_EQ(v[5], 1.0);
  EXPECT_EQ(v[6], INFINITY);
  EXPECT_TRUE(std::isnan(v[7]) && !std::signbit(v[7]));
}

TEST(Numeric, GeneratorFirstStateAndDraws) {
  Lcg rng;
  EXPECT_EQ(rng.state, 0x9E3779B97F4A7C15ull);
  EXPECT_EQ(rng.next(), 0.17545975040345752);
  EXPECT_EQ(rng.state, 0x2CEAEE21BF46BC00ull);
  // The second draw follows from the recurrence written out by hand.
  const std::uint64_t s2 = 0x2CEAEE21BF46BC00ull * 6364136223846793005ull + 1442695040888963407ull;
  // The draw uses the top 53 bits of the updated state divided by 2^53; both steps are exact in a
  // double, so strict equality holds and the result stays below 1.
  EXPECT_EQ(rng.next(), static_cast<double>(s2 >> 11) / 9007199254740992.0);
  for (int i = 0; i < 1000; ++i) {
    const double u = rng.next();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(Numeric, QuantileIndexRoundsHalfAway) {
  // The position is q * (n - 1), here 0.5 * 9.
  EXPECT_EQ(quantile_index(0.5, 10), 5u);  // 4.5 -> 5
  EXPECT_EQ(quantile_index(0.1, 10), 1u);  // 0.9 -> 1
  EXPECT_EQ(quantile_index(0.9, 10), 8u);  // 8.1 -> 8
  EXPECT_EQ(quantile_index(0.5, 1), 0u);
}

}  // namespace
