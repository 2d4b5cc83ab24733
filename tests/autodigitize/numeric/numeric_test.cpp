/*
 * Pins the numeric helpers to exact results: the seeded generator's draws, saturating conversions,
 * a total order for floats and quantile positions. Doubles are compared exactly rather than within
 * a tolerance, so a change in even the last bit of a draw fails.
 */
#include "autodigitize/numeric/numeric.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tavelo::autodigitize::numeric {
namespace {

TEST(Numeric, GeneratorFirstStateAndDraws) {
  Lcg rng;
  EXPECT_EQ(rng.state, 0x9E3779B97F4A7C15ull);
  EXPECT_EQ(rng.next(), 0.17545975040345752);
  EXPECT_EQ(rng.state, 0x2CEAEE21BF46BC00ull);
  // The second draw follows from the recurrence written out by hand.
  const std::uint64_t s2 = 0x2CEAEE21BF46BC00ull * 6364136223846793005ull + 1442695040888963407ull;
  // Dropping 11 of the 64 bits leaves 53, which a double holds exactly, so dividing by 2^53 stays
  // below 1.
  EXPECT_EQ(rng.next(), static_cast<double>(s2 >> 11) / 9007199254740992.0);
  for (int i = 0; i < 1000; ++i) {
    const double u = rng.next();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(Numeric, ConversionsSaturateAndRoundHalfAway) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(to_int<std::uint32_t>(nan), 0u);
  EXPECT_EQ(to_int<std::uint32_t>(-5.0), 0u);
  EXPECT_EQ(to_int<std::uint32_t>(1e12), 4294967295u);
  EXPECT_EQ(to_int<std::uint64_t>(inf), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(to_int<int>(-2.7), -2);
  EXPECT_EQ(round_to<int>(2.5), 3);
  EXPECT_EQ(round_to<int>(-2.5), -3);
  // The largest double below 0.5: adding 0.5 and flooring would give 1, because the sum itself
  // rounds up.
  EXPECT_EQ(round_to<int>(0.49999999999999994), 0);
  // Rounds to 4294967296, one past the type's maximum, so it saturates instead of wrapping to 0.
  EXPECT_EQ(round_to<std::uint32_t>(4294967295.6), 4294967295u);
}

TEST(Numeric, TotalOrderSortsNaNLast) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> v{1.0f, nan, -0.0f, 0.0f, -1.0f, std::numeric_limits<float>::infinity()};
  // Plain < isn't a strict weak ordering once NaN is present, which std::sort requires.
  std::sort(v.begin(), v.end(), TotalLess{});
  EXPECT_EQ(v[0], -1.0f);
  EXPECT_TRUE(std::signbit(v[1]));
  EXPECT_FALSE(std::signbit(v[2]));
  EXPECT_EQ(v[3], 1.0f);
  EXPECT_TRUE(std::isinf(v[4]));
  EXPECT_TRUE(std::isnan(v[5]));
}

TEST(Numeric, QuantileIndexRoundsHalfAway) {
  EXPECT_EQ(quantile_index(0.5, 10), 5u);  // 4.5 -> 5
  EXPECT_EQ(quantile_index(0.1, 10), 1u);  // 0.9 -> 1
  EXPECT_EQ(quantile_index(0.9, 10), 8u);  // 8.1 -> 8
  // A single element leaves only position 0: 0.5 * (1 - 1) = 0.
  EXPECT_EQ(quantile_index(0.5, 1), 0u);
}

}  // namespace
}  // namespace tavelo::autodigitize::numeric
