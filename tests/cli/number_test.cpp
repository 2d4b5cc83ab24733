/*
 * Pins down two helpers for numeric options: parse_decimal takes a whole string or nothing, and
 * to_whole_u32 brings a double, NaN and infinity included, into the 32-bit range.
 */
#include "cli/number.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace tavelo {
namespace {

TEST(ParseDecimal, ReadsOnlyPlainDecimalNumbers) {
  const struct {
    std::string text;
    // Absent means refused. Blanks, a trailing unit, a decimal comma and a value too large for a
    // double, such as 1e999, all end here.
    std::optional<double> want;
  } cases[] = {
      {"4", 4.0},       {"-2.5e1", -25.0}, {"+3", 3.0},       {"0.5", 0.5},      {".5", 0.5},
      {"5.", 5.0},      {"1E3", 1000.0},   {"7.5e-1", 0.75},  {"-0", -0.0},      {"", std::nullopt},
      {" 4", std::nullopt}, {"4 ", std::nullopt}, {"x", std::nullopt}, {"+", std::nullopt}, {".", std::nullopt},
      {"1e", std::nullopt}, {"1e+", std::nullopt}, {"0x10", std::nullopt}, {"inf", std::nullopt},
      {"-infinity", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt}, {"--4", std::nullopt},
      {"4mm", std::nullopt}, {"1,5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_decimal(c.text), c.want) << '"' << c.text << '"';
}

TEST(ToWholeU32, SaturatesAndTruncates) {
  EXPECT_EQ(to_whole_u32(4.9), 4u);
  // Casting a negative whole number, NaN or a too large double straight to an unsigned integer is
  // undefined in C++, so these have to be caught before the cast.
  EXPECT_EQ(to_whole_u32(-3.0), 0u);
  EXPECT_EQ(to_whole_u32(std::numeric_limits<double>::quiet_NaN()), 0u);
  EXPECT_EQ(to_whole_u32(1e20), std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(to_whole_u32(std::numeric_limits<double>::infinity()), std::numeric_limits<std::uint32_t>::max());
}

}  // namespace
}  // namespace tavelo
