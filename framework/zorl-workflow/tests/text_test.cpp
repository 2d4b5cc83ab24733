// The number forms, the quoted form, padding, the number readers and white space of
// workflow messages and scripts.
#include "zorl/workflow/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace zorl::workflow::text {
namespace {

// Both forms write plain digits, so 1e21 is a one and 21 zeros. They differ in the digits kept:
// fixed holds to the given count, 12.0 staying "12.0", while shortest writes 45.0 as "45".
TEST(NumberForms, FixedRoundsExactHalvesToEvenAndShortestNeverUsesAnExponent) {
  struct Case {
    double value;
    int decimals;
    std::string want;
  };
  // A tie needs a value that binary holds exactly. 0.125 lies midway between 0.12 and 0.13 and
  // goes to the even 2; 0.375 goes up to 0.38 because 7 is odd.
  const Case fixed_cases[] = {
      {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {2.5, 0, "2"},    {3.5, 0, "4"},       {-1.25, 1, "-1.2"},
      {0.35, 1, "0.3"},  // 0.35 is stored a little below, so it is no tie
      {12.0, 1, "12.0"},  {1e21, 0, "1000000000000000000000"},
  };
  for (const Case& c : fixed_cases) EXPECT_EQ(fixed(c.value, c.decimals), c.want) << c.value << " " << c.decimals;

  const std::pair<double, std::string> shortest_cases[] = {
      {45.0, "45"},     {0.1, "0.1"},           {12.5, "12.5"}, {-0.5, "-0.5"},
      {1e-7, "0.0000001"}, {1e21, "1000000000000000000000"}, {0.30000000000000004, "0.30000000000000004"},
  };
  for (const auto& [value, want] : shortest_cases) EXPECT_EQ(shortest(value), want) << value;
  // The longest fixed form fits.
  EXPECT_EQ(shortest(-std::numeric_limits<double>::denorm_min()).size(), 327u);
  // The largest double is about 1.8e308, hence 309 digits. The 327 above is the sign, "0." and 324
  // decimals, as the smallest double is written 5e-324.
  EXPECT_EQ(shortest(std::numeric_limits<double>::max()).size(), 309u);
}

TEST(Quoted, EscapesQuotesBackslashesAndControlCharacters) {
  // The row of control bytes states its length, 4, because construction from the bare literal
  // would stop at the leading NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"Save as", "\"Save as\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {std::string("\0\x01\x1b\x7f", 4), "\"\\u{0}\\u{1}\\u{1b}\\u{7f}\""},
      {"\u0085", "\"\\u{85}\""},                 // C1 controls too
      {"r\u00f6se \u2192", "\"r\u00f6se \u2192\""},  // other text as it is
      {"a\xff", "\"a\ufffd\""},
      {"", "\"\""},
  };
  // The qualifier keeps std::quoted out: with a std::string argument, an unqualified call would
  // also look in namespace std.
  for (const auto& [in, want] : cases) EXPECT_EQ(text::quoted(in), want) << in;
}

// U+00E9 takes two bytes in UTF-8, so width 3 needs two blanks where a byte count would give one.
// Text wider than the width comes back whole.
TEST(Rjust, PadsByCharactersNotBytes) {
  EXPECT_EQ(rjust("ab", 4), "  ab");
  EXPECT_EQ(rjust("\u00e9", 3), "  \u00e9");
  EXPECT_EQ(rjust("long", 2), "long");
  EXPECT_EQ(rjust("", 0), "");
}

TEST(Readers, UnsignedTakesOnePlusAndDigitsOnly) {
  // The largest 64-bit value is read and one more is refused, not wrapped or clamped. A minus is
  // refused even before zero.
  const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
      {"7", 7},
      {"+7", 7},
      {"007", 7},
      {"0", 0},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {"++1", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1a", std::nullopt},
      {"1.0", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(read_unsigned(in), want) << "'" << in << "'";
}

TEST(Readers, FloatTakesOneSignSpelledInfinitiesAndNan) {
  const double inf = std::numeric_limits<double>::infinity();
  // Out of range is not a failure: it gives a signed infinity or zero. Digits and exponent count
  // together, so "0.1e310" is 1e309 and overflows, while "100e-326" is 1e-324, less than half the
  // smallest double, and becomes 0.
  const std::pair<std::string, std::optional<double>> cases[] = {
      {"1.5", 1.5},       {"+1.5", 1.5},        {"-2", -2.0},        {".5", 0.5},        {"1.", 1.0},
      {"1e3", 1000.0},    {"1E-3", 0.001},      {"2.5e+1", 25.0},    {"inf", inf},       {"-Infinity", -inf},
      {"+INF", inf},      {"1e400", inf},       {"-1e400", -inf},    {"123456789e305", inf}, {"0.1e310", inf}, {"100e-326", 0.0},
      {"1e-400", 0.0},    {"0.000001e-320", 0.0},
      {"", std::nullopt}, {"+", std::nullopt},  {"-", std::nullopt}, {"+-1", std::nullopt}, {"++1", std::nullopt},
      {"--1", std::nullopt}, {"nan(1)", std::nullopt}, {"0x10", std::nullopt}, {"1e", std::nullopt},
      {" 1", std::nullopt}, {"1 ", std::nullopt}, {"infinit", std::nullopt}, {".", std::nullopt},
      {",5", std::nullopt}, {"1,5", std::nullopt}, {"e5", std::nullopt},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(read_float(in), want) << "'" << in << "'";
  // NaN is unequal to itself, so these spellings cannot be checked by the table's comparison.
  for (const char* nan : {"nan", "NaN", "+nan", "-NAN"}) {
    const auto v = read_float(nan);
    ASSERT_TRUE(v) << nan;
    EXPECT_TRUE(std::isnan(*v)) << nan;
  }
  // Minus zero equals zero, so only the sign bit shows that the sign outlives the underflow.
  EXPECT_TRUE(std::signbit(*read_float("-1e-400")));
}

TEST(WhiteSpace, IsTheTwentyFiveCodePointsAndTrimCutsThemAtBothEnds) {
  int count = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) count += white_space(c) ? 1 : 0;
  // The count rules out extra members; the list below shows that the expected ones are among them.
  EXPECT_EQ(count, 25);
  for (char32_t c : {U'\t', U'\r', U'\v', U' ', U'\u0085', U'\u00a0', U'\u1680', U'\u200a', U'\u2028', U'\u2029',
                     U'\u202f', U'\u205f', U'\u3000'}) {
    EXPECT_TRUE(white_space(c)) << static_cast<std::uint32_t>(c);
  }
  // Zero-width characters look blank but separate nothing.
  for (char32_t c : {U'\u200b', U'\u180e', U'\ufeff', U'\u00ad'}) EXPECT_FALSE(white_space(c)) << static_cast<std::uint32_t>(c);

  EXPECT_TRUE(private_use(U'\ue000'));
  EXPECT_TRUE(private_use(U'\uf8ff'));
  EXPECT_FALSE(private_use(char32_t{0xDFFF}));
  EXPECT_FALSE(private_use(U'\uf900'));

  EXPECT_EQ(trim("\u3000 a b\u00a0\t"), "a b");
  EXPECT_EQ(trim_start("\u2028 a "), "a ");
  EXPECT_EQ(trim("\xff "), "\xff");
  EXPECT_EQ(trim(" \u200b "), "\u200b");
  EXPECT_EQ(trim("  "), "");
}

}  // namespace
}  // namespace zorl::workflow::text
