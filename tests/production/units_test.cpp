#include "production/units.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace tavelo::production {
namespace {

std::string printf_fixed(double v, int decimals, const char* unit) {
  std::array<char, 512> buf{};
  std::snprintf(buf.data(), buf.size(), "%.*f %s", decimals, v, unit);
  return buf.data();
}

TEST(Units, FormatsWithTheUnitAndRoundsFromTheBinaryValue) {
  struct Case {
    Units units;
    double mm;
    const char* shown;
  };
  const Case cases[] = {
      {Units::Millimetres, 12.34, "12.3 mm"},
      {Units::Millimetres, 10.0, "10.0 mm"},
      {Units::Inches, 25.4, "1.00 in"},
      {Units::Inches, 10.0, "0.39 in"},
      {Units::Inches, 12.7, "0.50 in"},
      // 0.15 is stored just below 0.15, 0.25 exactly (a tie, to even): a naive
      // floor(x * 10 + 0.5) gives 0.2 for the first and 0.3 for the second.
      {Units::Millimetres, 0.15, "0.1 mm"},
      {Units::Millimetres, 0.25, "0.2 mm"},
      {Units::Millimetres, 0.35, "0.3 mm"},
      {Units::Millimetres, -12.34, "-12.3 mm"},
      // A length that rounds to nothing shows as 0, whatever its sign.
      {Units::Millimetres, -0.04, "0.0 mm"},
      {Units::Millimetres, -0.0, "0.0 mm"},
      {Units::Inches, -0.1, "0.00 in"},
      {Units::Millimetres, -0.05, "-0.1 mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mm);
    EXPECT_EQ(fmt(c.units, c.mm), c.shown);
  }
}

TEST(Units, AgreesWithPrintfAcrossTiesAndHugeValues) {
  // Every hundredth of a millimetre up to 300 mm: every tie of both units is met.
  for (int i = -30000; i <= 30000; ++i) {
    const double mm = i / 100.0;
    const std::string mm_text = printf_fixed(mm, 1, "mm");
    const std::string in_text = printf_fixed(mm / 25.4, 2, "in");
    if (mm_text.starts_with("-0.0 ") || in_text.starts_with("-0.00 ")) continue;  // shown unsigned, checked above
    ASSERT_EQ(fmt(Units::Millimetres, mm), mm_text);
    ASSERT_EQ(fmt(Units::Inches, mm), in_text);
  }
  EXPECT_EQ(fmt(Units::Millimetres, 1e300), printf_fixed(1e300, 1, "mm"));
  EXPECT_EQ(fmt(Units::Inches, -1.7e308), printf_fixed(-1.7e308 / 25.4, 2, "in"));
}

TEST(Anchor, NamesAndFractionsOfEveryValue) {
  struct Case {
    std::uint8_t value;
    const char* name;
    double x;
    double y;
  };
  const Case cases[] = {
      {0, "top left", 0, 0},        {1, "top", 0.5, 0},       {2, "top right", 1, 0},
      {3, "left", 0, 0.5},          {4, "centre", 0.5, 0.5},  {5, "right", 1, 0.5},
      {6, "bottom left", 0, 1},     {7, "bottom", 0.5, 1},    {8, "bottom right", 1, 1},
      {9, "bottom right", 1, 1},    {12, "bottom right", 1, 1}, {255, "bottom right", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.value});
    const Anchor a{c.value};
    EXPECT_EQ(a.name(), c.name);
    EXPECT_EQ(a.fractions(), std::make_pair(c.x, c.y));
    EXPECT_EQ(a.value, c.value);  // kept as stored
  }
  EXPECT_EQ(Anchor{}.name(), "centre");
  EXPECT_EQ(Anchor{}.fractions(), std::make_pair(0.5, 0.5));
}

TEST(On, IsAPlainBooleanThatStartsOn) {
  On on;
  EXPECT_TRUE(on);
  on = false;
  EXPECT_FALSE(on);
  EXPECT_EQ(on, On{false});
}

}  // namespace
}  // namespace tavelo::production
