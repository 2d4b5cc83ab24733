#include "zorl/ui/fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/expr.hpp"

namespace {

namespace fields = zorl::ui::fields;
using zorl::ui::expr::Language;

constexpr std::optional<double> none = std::nullopt;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The language through its interface, as the fields reach it.
const fields::Expressions& language() {
  static const std::shared_ptr<const fields::Expressions> shared = std::make_shared<const Language>();
  return *shared;
}

// Runs `f` with the root region of a headless frame: the language never looks at it.
template <class F>
void with_region(F f) {
  zorl::gui::FrameDriver driver;
  driver.frame([&](zorl::gui::Region& root) { f(root); });
}
const zorl::ui::WidgetId field_id = zorl::ui::WidgetId::named("field");

TEST(ParseNumber, ReadsPlainNumbersOnly) {
  struct Case {
    std::string_view text;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"1,5", 1.5},           {"1,000", 1},         {"1.000,5", none},   {"1,2,3", none},     {"1 000", 1000},
      {"\u22125", -5},        {"1e3", 1000},        {"+4", 4},           {"3.5mm", none},     {"inf", none},
      {"nan", none},          {"0x10", none},       {"-inf", none},      {"infinity", none},  {"1e400", none},
      {"1e-400", 0},          {"-1e-400", 0},       {"1e", none},        {"1.2.3", none},     {"", none},
      {"   ", none},          {"+", none},          {"-", none},         {"++4", none},       {"+-4", none},
      {"--4", none},          {" 4 ", 4},           {"\t-2.5e-1\n", -0.25}, {".5", 0.5},      {"5.", 5},
      {"1E3", 1000},          {"1e+3", 1000},       {"2,5e1", 25},       {"1/2", none},       {"1 1/2", none},
      {"\u00a01\u2009000", 1000}, {"\u2212\u22125", none}, {"\u2212 5", -5}, {"1_000", none}, {"\xff" "1", none},
  };
  for (const auto& c : cases) {
    const auto got = fields::parse_number(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (c.want) {
      EXPECT_EQ(*got, *c.want) << c.text;
    }
  }
  EXPECT_TRUE(std::signbit(*fields::parse_number("-1e-400")));
  EXPECT_EQ(fields::parse_number(std::string(1024, '1')), std::nullopt) << "1e1023 is not finite";
  EXPECT_EQ(fields::parse_number(std::string(1024, '0')), 0.0);
  EXPECT_EQ(fields::parse_number(std::string(1025, '0')), none) << "past the entry cap";
}

TEST(ScrubStep, StepsGrowWithTheValue) {
  struct Case {
    double value, step;
  };
  const Case cases[] = {
      {0, 0.01},       {9.99, 0.01},  {10, 0.1},  {100, 1},     {12345, 100},  {-50, 0.1},      {1e8, 1e6},
      {1e12, 1e6},     {inf, 1e6},    {-inf, 1e6}, {nan, 0.01}, {-0.0, 0.01},  {1e-300, 0.01},  {99.99, 0.1},
      {1000, 10},      {99999999, 1e5},
  };
  for (const auto& c : cases) EXPECT_EQ(fields::scrub_step(c.value), c.step) << c.value;
  with_region([](zorl::ui::Region& r) { EXPECT_EQ(language().scrub_step(r, field_id, 12345), 100); });
}

TEST(Language, UnitsAndLiterals) {
  const auto& lang = language();
  struct Case {
    std::string_view text;
    bool literal, unit, prefix;
  };
  const Case cases[] = {
      {"", false, true, false},
      {" mm ", false, true, false},
      {"mm", false, true, false},
      {"MM", false, false, false},
      {"%", false, true, false},
      {"\u00b0", false, true, false},
      {"\"", false, true, false},
      {"\u2032\u2032", false, true, false},
      {"\u2032", false, false, true},
      {"m", false, false, true},
      {"c", false, false, true},
      {"i", false, false, true},
      {" m", false, false, false},
      {"inch", false, false, false},
      {"3,5 mm", true, false, false},
      {"-2in", true, false, false},
      {"1/8in", false, false, false},
      {"+", false, false, false},
      {" 5 ", true, false, false},
      {"+.5%", true, false, false},
      {"5 \u00b0", true, false, false},
      {"1.2.3", false, false, false},
      {".", false, false, false},
      {"--5", false, false, false},
      {"5mmm", false, false, false},
      {"5m", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lang.is_literal(c.text), c.literal) << "is_literal " << c.text;
    EXPECT_EQ(lang.is_unit(c.text), c.unit) << "is_unit " << c.text;
    EXPECT_EQ(lang.unit_is_prefix(c.text), c.prefix) << "unit_is_prefix " << c.text;
  }
  EXPECT_FALSE(lang.is_literal(std::string(400, '9'))) << "a literal must be finite";
}

TEST(Language, UnitScaleComparesTrimmedNamesExactly) {
  struct Case {
    std::string_view name;
    double factor;
    std::string_view label;
  };
  const Case cases[] = {
      {"\"", 1 / 25.4, "in"},  {"in", 1 / 25.4, "in"}, {"inch", 1 / 25.4, "in"}, {" inches ", 1 / 25.4, "in"},
      {"Inches", 1, "mm"},     {"IN", 1, "mm"},       {"cm", 0.1, "cm"},       {"\tcm", 0.1, "cm"},
      {"mm", 1, "mm"},         {"", 1, "mm"},         {"\u2032\u2032", 1, "mm"}, {"\xff", 1, "mm"},
  };
  for (const auto& c : cases) {
    const auto scale = language().unit_scale(c.name);
    EXPECT_EQ(scale.factor, c.factor) << c.name;
    EXPECT_EQ(scale.label, c.label) << c.name;
  }
  EXPECT_EQ(Language::scale("in").factor, 0.03937007874015748);
}

TEST(Language, LengthNumberHasExactlyTheDecimalsAsked) {
  const auto& lang = language();
  EXPECT_EQ(lang.length_number(25.4, "in", 3), "1.000");
  EXPECT_EQ(lang.length_number(12.34, "cm", 12), "1.23400000");
  EXPECT_EQ(lang.length_number(12.34, "cm", 255), "1.23400000");
  EXPECT_EQ(lang.length_number(2.5, "mm", 0), "2");
  EXPECT_EQ(lang.length_number(3.5, "mm", 0), "4");
  EXPECT_EQ(lang.length_number(-0.004, "mm", 2), "-0.00");
  EXPECT_EQ(lang.length_number(1e300, "mm", 1).size(), 303u);
  EXPECT_EQ(lang.length_number(inf, "mm", 2), "inf");
}

// Writing agrees with printf's %.*f, which rounds the exact binary value to nearest
// with ties to even, over values near the ties where a naive rounding goes wrong.
TEST(Language, LengthNumberRoundsAsPrintfDoes) {
  const auto& lang = language();
  std::mt19937_64 random(46);
  std::vector<double> values = {0.125, 0.375, 2.675, 1.005, 1.015, 0.5, 1.5, 2.5, -2.5, 1e-9, 5e-9, 123456789.123456789,
                                1e22, 4.35, 0.045, 999999.9999999999, 0.0000000050000000001};
  std::uniform_real_distribution<double> mantissa(0, 1000);
  std::uniform_int_distribution<int> digits(0, 9);
  for (int i = 0; i < 20000; ++i) {
    // Decimal ties (k + 0.5) / 10^d, and plain random values.
    const int d = digits(random);
    const double tie = (std::floor(mantissa(random) * std::pow(10.0, d)) + 0.5) / std::pow(10.0, d + 0);
    values.push_back(i % 2 ? tie / 10 : mantissa(random) * (i % 3 ? 1 : -1));
  }
  char expected[512];
  for (const double v : values) {
    for (const int decimals : {0, 1, 2, 3, 5, 8, 9}) {
      std::snprintf(expected, sizeof expected, "%.*f", decimals < 8 ? decimals : 8, v);
      ASSERT_EQ(lang.length_number(v, "mm", static_cast<std::uint8_t>(decimals)), expected) << v << " " << decimals;
    }
    std::snprintf(expected, sizeof expected, "%.*f", 4, v * 0.1);
    ASSERT_EQ(lang.length_number(v, "cm", 4), expected) << v;
  }
}

TEST(Language, ParseLengthMm) {
  const auto& lang = language();
  const double inch = 1 / 25.4;
  struct Case {
    std::string_view text;
    double factor;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"1", inch, 25.4},   {"+2", inch, 50.8},   {"-2", inch, -50.8},  {"1cm", inch, 10},   {"+10%", 1, 0},
      {"1", 0, none},      {"1", -1, none},      {"1", inf, none},     {"1", nan, none},    {"1", 1e-320, none},
      {"1", 0.1, 10},      {"x", 1, none},       {"3mm", inch, 3},
  };
  for (const auto& c : cases) {
    const auto got = lang.parse_length_mm(c.text, c.factor);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text << " " << c.factor;
    if (c.want) {
      EXPECT_DOUBLE_EQ(*got, *c.want) << c.text;
    }
  }
}

TEST(Language, ToolkitAnswersAreConstant) {
  const auto& lang = language();
  with_region([&](zorl::ui::Region& r) {
    std::string text = "1/8";
    EXPECT_FALSE(lang.complete(r, zorl::ui::Response{}, text));
    EXPECT_EQ(text, "1/8");
    EXPECT_EQ(lang.wheel_steps(r, field_id, true), 0);
  });
}

// One object serves every thread of a window.
TEST(Language, SharedBetweenThreads) {
  const std::shared_ptr<const fields::Expressions> shared = std::make_shared<const Language>();
  std::vector<std::thread> threads;
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([shared, &good, t] {
      for (int i = 0; i < 2000; ++i) {
        good[static_cast<std::size_t>(t)] +=
            shared->parse_length_mm("1 1/2in", 1 / 25.4) == 1.5 * 25.4 && shared->length_number(38.1, "in", 2) == "1.50";
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const int g : good) EXPECT_EQ(g, 2000);
}

// The window's language: none until installed, the same object for every reader, a
// second install replaces and releases the first, and nothing of it is saved.
TEST(Expressions, InstallFindsReplacesAndReleases) {
  zorl::gui::Context ctx;
  EXPECT_EQ(fields::expressions(ctx), nullptr);
  EXPECT_EQ(fields::expressions_id(), zorl::gui::WidgetId::named("zorl_kit_expressions"));

  auto first = std::make_shared<const Language>();
  const std::weak_ptr<const fields::Expressions> first_watch = first;
  fields::install_expressions(ctx, std::move(first));
  const auto found = fields::expressions(ctx);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->parse_length_mm("1in", 1 / 25.4), 25.4);
  EXPECT_EQ(found, fields::expressions(ctx));

  auto second = std::make_shared<const Language>();
  const fields::Expressions* second_raw = second.get();
  fields::install_expressions(ctx, std::move(second));
  EXPECT_EQ(fields::expressions(ctx).get(), second_raw);
  EXPECT_FALSE(first_watch.expired());  // a reader still holds it
  EXPECT_EQ(ctx.memory().persisted_count(), 0u);
  EXPECT_EQ(ctx.memory().to_text().find(fields::expressions_id().hex()), std::string::npos);

  fields::install_expressions(ctx, nullptr);
  EXPECT_EQ(fields::expressions(ctx), nullptr);
}

// Replacing releases the object installed before once its last reader lets go.
TEST(Expressions, ReplacedLanguageIsReleased) {
  zorl::gui::Context ctx;
  std::weak_ptr<const fields::Expressions> watch;
  {
    auto first = std::make_shared<const Language>();
    watch = first;
    fields::install_expressions(ctx, std::move(first));
  }
  EXPECT_FALSE(watch.expired());
  fields::install_expressions(ctx, std::make_shared<const Language>());
  EXPECT_TRUE(watch.expired());
}

}  // namespace
