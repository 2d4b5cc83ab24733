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

namespace {

TEST(Numeric, SaturateCastCoversEveryDouble) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(saturate_cast<std::int32_t>(std::nan("")), 0);
  EXPECT_EQ(saturate_cast<std::int32_t>(inf), INT32_MAX);
  EXPECT_EQ(saturate_cast<std::int32_t>(-inf), INT32_MIN);
  EXPECT_EQ(saturate_cast<std::int32_t>(3e9), INT32_MAX);
  EXPECT_EQ(saturate_cast<std::int32_t>(-2.7), -2);
  EXPECT_EQ(saturate_cast<std::int64_t>(9.3e18), INT64_MAX);
  EXPECT_EQ(saturate_cast<std::int64_t>(-9.3e18), INT64_MIN);
  EXPECT_EQ(saturate_cast<std::uint8_t>(-1.0), 0);
  EXPECT_EQ(saturate_cast<std::uint8_t>(300.0), 255);
  EXPECT_EQ(saturate_cast<std::uint64_t>(1.9e19), UINT64_MAX);
  EXPECT_EQ(saturate_cast<std::int32_t>(2147483646.5), 2147483646);
  EXPECT_EQ(saturate_round<std::int32_t>(2.5), 3);
  EXPECT_EQ(saturate_round<std::int32_t>(-2.5), -3);
}

TEST(Numeric, TotalOrderSortsNaNsAndZeros) {
  std::vector<double> v{std::nan(""), 1.0, -0.0, 0.0, -INFINITY, -std::nan(""), INFINITY, -1.0};
  std::sort(v.begin(), v.end(), TotalLess{});
  EXPECT_TRUE(std::isnan(v[0]) && std::signbit(v[0]));
  EXPECT_EQ(v[1], -INFINITY);
  EXPECT_EQ(v[2], -1.0);
  EXPECT_TRUE(v[3] == 0.0 && std::signbit(v[3]));
  EXPECT_TRUE(v[4] == 0.0 && !std::signbit(v[4]));
  EXPECT_EQ(v[5], 1.0);
  EXPECT_EQ(v[6], INFINITY);
  EXPECT_TRUE(std::isnan(v[7]) && !std::signbit(v[7]));
}

}  // namespace
