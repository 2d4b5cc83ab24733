/*
 * Tests numeric entry from plain functions up to drawn fields: parse_number, scrub_step and
 * store_number on their own, then the Language object through the Expressions interface, and last
 * the bounded number and length fields in a headless frame driver. For the fields, a Frame object
 * draws the field with a second one below it, type_into sends Tab, text and Enter through it, and
 * the tests read the bound variable, the access tree, the painted texts and the registry. The
 * language is kept in the gui Context and has to be installed before a length field can use units
 * or arithmetic; without one the field works in plain millimetres.
 */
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

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/expr.hpp"

namespace {

namespace fields = zorl::ui::fields;
using zorl::ui::expr::Language;

constexpr std::optional<double> no_number = std::nullopt;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The language through its interface, as the fields reach it.
const fields::Expressions& language() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // in every test.
  static const std::shared_ptr<const fields::Expressions> shared = std::make_shared<const Language>();
  return *shared;
}

// Runs `f` with the root region of a headless frame: the language never looks at it.
template <class F>
void with_region(F f) {
  // The root region exists only during the frame, so the callback has to do all its work, checks
  // included, inside this call.
  zorl::gui::FrameDriver driver;
  driver.frame([&](zorl::gui::Region& root) { f(root); });
}
// Stands in wherever the interface asks for a widget; no widget with this id is drawn.
const zorl::ui::WidgetId field_id = zorl::ui::WidgetId::named("field");

TEST(ParseNumber, ReadsPlainNumbersOnly) {
  struct Case {
    std::string_view text;
    std::optional<double> want;
  };
  // A single comma is a decimal point, so "1,000" is 1, and an entry mixing comma and point is
  // refused. White space is dropped wherever it stands, which makes "1 000" a thousand. Exponents
  // are accepted here, unlike in the expression language, while units, fractions and names such as
  // "inf" are not. A value too large for a double is refused, but one too small becomes zero.
  const Case cases[] = {
      {"1,5", 1.5},           {"1,000", 1},         {"1.000,5", no_number},   {"1,2,3", no_number},     {"1 000", 1000},
      {"\u22125", -5},        {"1e3", 1000},        {"+4", 4},           {"3.5mm", no_number},     {"inf", no_number},
      {"nan", no_number},          {"0x10", no_number},       {"-inf", no_number},      {"infinity", no_number},  {"1e400", no_number},
      {"1e-400", 0},          {"-1e-400", 0},       {"1e", no_number},        {"1.2.3", no_number},     {"", no_number},
      {"   ", no_number},          {"+", no_number},          {"-", no_number},         {"++4", no_number},       {"+-4", no_number},
      {"--4", no_number},          {" 4 ", 4},           {"\t-2.5e-1\n", -0.25}, {".5", 0.5},      {"5.", 5},
      {"1E3", 1000},          {"1e+3", 1000},       {"2,5e1", 25},       {"1/2", no_number},       {"1 1/2", no_number},
      {"\u00a01\u2009000", 1000}, {"\u2212\u22125", no_number}, {"\u2212 5", -5}, {"1_000", no_number}, {"\xff" "1", no_number},
  };
  for (const auto& c : cases) {
    const auto got = fields::parse_number(c.text);
    // Ends the test at the first mismatch in presence, which keeps the dereference below from
    // touching an empty optional.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (c.want) {
      EXPECT_EQ(*got, *c.want) << c.text;
    }
  }
  // The underflow keeps its sign as -0.0. The table cannot show this, because -0.0 == 0.0.
  EXPECT_TRUE(std::signbit(*fields::parse_number("-1e-400")));
  EXPECT_EQ(fields::parse_number(std::string(1024, '1')), std::nullopt) << "1e1023 is not finite";
  // 1024 characters are exactly at the cap and still read; the row of ones above has the same
  // length and fails because of its size as a number.
  EXPECT_EQ(fields::parse_number(std::string(1024, '0')), 0.0);
  EXPECT_EQ(fields::parse_number(std::string(1025, '0')), no_number) << "past the entry cap";
}

TEST(ScrubStep, StepsGrowWithTheValue) {
  struct Case {
    double value, step;
  };
  // The step is the power of ten two places below the leading digit of the magnitude: 12345 gives
  // 100, 100 gives 1 and -50 gives 0.1. It does not go below 0.01, which also serves zero and NaN,
  // nor above 1e6, which also serves the infinities. 99.99 and 99999999 sit just under a power of
  // ten and must not be rounded up to the next step.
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
    // A literal is one number with an optional sign and unit and no arithmetic; a prefix is the
    // beginning of a unit that is not complete yet.
    bool literal, unit, prefix;
  };
  // Several rows show where the three tests differ. Blanks around a unit are ignored, so " mm " is
  // one, but " m" is not a prefix. Capitals are not matched here, although read_kind accepts
  // "3MM". A single prime is only a prefix, because the unit consists of two. The empty text
  // counts as a unit, the case of a number with nothing after it.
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
    // Units per millimetre, so 25.4 mm * (1 / 25.4) = 1 in. This is the reciprocal of the factor
    // in expr::Scale, which is millimetres per unit; mixing the two up puts inches off by about
    // 645 times.
    double factor;
    std::string_view label;
  };
  // Only the exact lower-case names are known once blanks are trimmed. Anything else, "IN", an
  // empty name or a malformed byte included, falls back to millimetres with factor 1 instead of
  // failing.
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
  // Requests above 8 decimals are held to 8, up to the largest value the argument's type can
  // carry.
  EXPECT_EQ(lang.length_number(12.34, "cm", 255), "1.23400000");
  EXPECT_EQ(lang.length_number(2.5, "mm", 0), "2");
  // With the line before this shows ties going to the even digit: 2.5 becomes "2" and 3.5 becomes
  // "4".
  EXPECT_EQ(lang.length_number(3.5, "mm", 0), "4");
  // The sign survives when rounding leaves only zeros, as it does with printf.
  EXPECT_EQ(lang.length_number(-0.004, "mm", 2), "-0.00");
  // 1e300 takes 301 digits before the point, then the point and one decimal: 303 characters. A
  // small fixed buffer would not hold it.
  EXPECT_EQ(lang.length_number(1e300, "mm", 1).size(), 303u);
  EXPECT_EQ(lang.length_number(inf, "mm", 2), "inf");
}

// Writing agrees with printf's %.*f, which rounds the exact binary value to nearest
// with ties to even, over values near the ties where a naive rounding goes wrong.
TEST(Language, LengthNumberRoundsAsPrintfDoes) {
  const auto& lang = language();
  // The fixed seed gives the same sequence on each run, so a failing value can be met again.
  std::mt19937_64 random(46);
  std::vector<double> values = {0.125, 0.375, 2.675, 1.005, 1.015, 0.5, 1.5, 2.5, -2.5, 1e-9, 5e-9, 123456789.123456789,
                                1e22, 4.35, 0.045, 999999.9999999999, 0.0000000050000000001};
  std::uniform_real_distribution<double> mantissa(0, 1000);
  std::uniform_int_distribution<int> digits(0, 9);
  for (int i = 0; i < 20000; ++i) {
    // Decimal ties (k + 0.5) / 10^d, and plain random values.
    const int d = digits(random);
    // Places a value halfway between two decimals of d digits: k = 12 and d = 1 give 1.25. Most
    // such values have no exact binary form and lie slightly to one side, and that side has to
    // decide the rounding.
    const double tie = (std::floor(mantissa(random) * std::pow(10.0, d)) + 0.5) / std::pow(10.0, d + 0);
    // Odd rounds take the tie moved one decimal further, 1.25 to 0.125. Even rounds take a plain
    // random value, negative when the index is also a multiple of 3.
    values.push_back(i % 2 ? tie / 10 : mantissa(random) * (i % 3 ? 1 : -1));
  }
  char expected[512];
  for (const double v : values) {
    for (const int decimals : {0, 1, 2, 3, 5, 8, 9}) {
      // The 9 in the list of decimals has to give the text for 8, the most the language writes.
      std::snprintf(expected, sizeof expected, "%.*f", decimals < 8 ? decimals : 8, v);
      ASSERT_EQ(lang.length_number(v, "mm", static_cast<std::uint8_t>(decimals)), expected) << v << " " << decimals;
    }
    // The expected text multiplies by 0.1, as the centimetre scale does. Dividing by 10 could give
    // a neighbouring double and a different last digit.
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
  // Signs are plain signs here, so "-2" is -50.8, and a percentage is taken of zero and gives 0. A
  // typed unit wins over the factor: "3mm" stays 3 in an inch field. The factor has to be positive
  // and finite, and so does its reciprocal, which is why 1e-320 is refused: 1 / 1e-320 overflows.
  const Case cases[] = {
      {"1", inch, 25.4},   {"+2", inch, 50.8},   {"-2", inch, -50.8},  {"1cm", inch, 10},   {"+10%", 1, 0},
      {"1", 0, no_number},      {"1", -1, no_number},      {"1", inf, no_number},     {"1", nan, no_number},    {"1", 1e-320, no_number},
      {"1", 0.1, 10},      {"x", 1, no_number},       {"3mm", inch, 3},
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
    // complete receives the text by reference, so besides answering false it must leave the entry
    // as typed.
    EXPECT_EQ(text, "1/8");
    EXPECT_EQ(lang.wheel_steps(r, field_id, true), 0);
  });
}

// One object serves every thread of a window.
TEST(Language, SharedBetweenThreads) {
  const std::shared_ptr<const fields::Expressions> shared = std::make_shared<const Language>();
  std::vector<std::thread> threads;
  // Sized before the threads start and written by each thread at its own index, so the counters
  // need no lock.
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([shared, &good, t] {
      for (int i = 0; i < 2000; ++i) {
        // Adds 1 only when both answers are right. The checks themselves run after the join, on
        // the main thread.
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
  // Holds a shared reference of its own, which matters below: it keeps the first language alive
  // after the second has replaced it.
  const auto found = fields::expressions(ctx);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->parse_length_mm("1in", 1 / 25.4), 25.4);
  EXPECT_EQ(found, fields::expressions(ctx));

  auto second = std::make_shared<const Language>();
  const fields::Expressions* second_raw = second.get();
  fields::install_expressions(ctx, std::move(second));
  EXPECT_EQ(fields::expressions(ctx).get(), second_raw);
  EXPECT_FALSE(first_watch.expired());  // a reader still holds it
  // The language sits in the temporary part of the memory. Neither the count of persisted entries
  // nor the saved text knows its id, so it cannot come back from a saved state and has to be
  // installed anew.
  EXPECT_EQ(ctx.memory().persisted_count(), 0u);
  EXPECT_EQ(ctx.memory().to_text().find(fields::expressions_id().hex()), std::string::npos);

  // Installing null removes the language, and readers are then back to a null answer.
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
    // The pointer is moved in and the block ends, so from here on the context is the sole owner
    // and the weak pointer shows exactly when it lets go.
    fields::install_expressions(ctx, std::move(first));
  }
  EXPECT_FALSE(watch.expired());
  fields::install_expressions(ctx, std::make_shared<const Language>());
  EXPECT_TRUE(watch.expired());
}

}  // namespace

// ---- bounded number and length fields, on the headless host ----

#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/settings_search.hpp"
#include "zorl/ui/value_focus.hpp"

namespace zorl::ui::fields {
namespace fields_test {
namespace {

using gui::FrameDriver;
using gui::Key;
using gui::Rect;
using gui::Vec2;

using test_support::TokensInForce;

theme::Tokens bevelled() { return test_support::with_bevel(theme::Tokens::light()); }

// A frame's field in a column at the top left, the tables emptied first as the look's
// per-frame step does; a second field below takes the focus away.
struct Frame {
  // Takes whatever draws the field under test; its response is returned so that the tests can find
  // the widget afterwards.
  explicit Frame(std::function<Response(Region&)> f) : field(std::move(f)) {}
  std::function<Response(Region&)> field;
  std::optional<std::string> name;  // drawn in a named control
  // The response of the latest pass. Tests take the id and rectangle from here, so at least one
  // frame has to be drawn before it is read.
  Response response;
  double other = 0;
  void operator()(Region& root) {
    // Published entries outlive a frame. Without emptying them, tests that compare the whole list
    // of rectangles or take its first entry would see those of earlier frames.
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {300, 400}}, gui::Layout::down());
    if (name) {
      // The field is drawn into the region handed over by named_control and not into the column,
      // since that is where it picks up its name.
      response = layout::named_control(*column, *name, [&](Region& n) { return field(n); });
    } else {
      response = field(*column);
    }
    (void)value_focus::add_plain_number(*column, other, {}, parse_number);
  }
};

// Tab to the field (the first focusable widget), type, then Enter.
void type_into(FrameDriver& d, Frame& f, const std::string& text) {
  // std::ref makes the driver call this very object; a copy would keep the new response to itself.
  // The first frame brings the field into existence before Tab is sent.
  d.frame(std::ref(f));
  d.tap(Key::Tab, std::ref(f));
  d.frame(std::ref(f));
  // Makes sure the text below goes to the field under test. A failure returns from this helper
  // only, and the caller then fails on its own value check.
  ASSERT_TRUE(d.ctx().has_focus(f.response.id));
  d.text(text).frame(std::ref(f));
  d.tap(Key::Enter, std::ref(f));
}

const gui::AccessNode& node_of(FrameDriver& d, const Response& r) {
  // The node belongs to the tree of the last frame, so the reference should be used before the
  // next one is drawn.
  const gui::AccessNode* node = d.ctx().last_access_tree().find(r.id);
  EXPECT_NE(node, nullptr);
  // Returned when the node is missing, so that a test reports the failure and carries on with an
  // empty node instead of a null reference.
  static const gui::AccessNode missing;
  return node != nullptr ? *node : missing;
}

TEST(StoreNumber, EveryValueTypeTruncatesSaturatesOrRounds) {
  const double not_a_number = std::numeric_limits<double>::quiet_NaN();
  // 2 to the power of 64, one more than the largest uint64. That largest value has no exact
  // double, so a comparison against it in double arithmetic really compares with this number.
  constexpr double two64 = 18446744073709551616.0;
  // Converting a double outside the target's range is undefined in C++, so the range has to be
  // tested before the cast: 300 saturates at 255. Values in range lose their fraction towards
  // zero, and NaN becomes 0 for integer types.
  EXPECT_EQ(store_number<std::uint8_t>(300), 255);
  EXPECT_EQ(store_number<std::uint8_t>(3.7), 3);
  EXPECT_EQ(store_number<std::uint8_t>(255.9), 255);
  EXPECT_EQ(store_number<std::uint8_t>(-0.9), 0);
  EXPECT_EQ(store_number<std::uint8_t>(-1e300), 0);
  EXPECT_EQ(store_number<std::uint8_t>(not_a_number), 0);
  EXPECT_EQ(store_number<std::uint32_t>(4294967296.0), 4294967295u);
  EXPECT_EQ(store_number<std::uint32_t>(4294967295.5), 4294967295u);
  EXPECT_EQ(store_number<std::uint32_t>(inf), 4294967295u);
  EXPECT_EQ(store_number<std::uint64_t>(two64), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(store_number<std::uint64_t>(1e30), std::numeric_limits<std::uint64_t>::max());
  // The literal is 2^53 + 1, which a double cannot hold; it is already ...992 before store_number
  // sees it.
  EXPECT_EQ(store_number<std::uint64_t>(9007199254740993.0), 9007199254740992u);
  EXPECT_EQ(store_number<std::uint64_t>(not_a_number), 0u);
  EXPECT_EQ(store_number<std::size_t>(-5), 0u);
  EXPECT_EQ(store_number<std::int64_t>(-3.7), -3);
  // 9.3e18 lies just past the largest int64, about 9.22e18.
  EXPECT_EQ(store_number<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(store_number<std::int64_t>(-9.3e18), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(store_number<std::int64_t>(-inf), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(store_number<std::int64_t>(not_a_number), 0);
  EXPECT_EQ(store_number<float>(0.1), 0.1f);
  // A finite number too large for float stops at the largest float, while a true infinity stays
  // infinite and NaN stays NaN.
  EXPECT_EQ(store_number<float>(1e300), std::numeric_limits<float>::max());
  EXPECT_EQ(store_number<float>(-1e300), -std::numeric_limits<float>::max());
  EXPECT_EQ(store_number<float>(inf), std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(store_number<float>(not_a_number)));
  EXPECT_EQ(store_number<double>(0.1), 0.1);
}

// Typed numbers are clamped, then stored as the type stores them, never rounded to the
// shown decimals.
TEST(NumberField, TypedNumbersAreClampedThenStored) {
  {
    std::uint8_t v = 10;
    Frame f([&](Region& ui) { return bounded_number_field<std::uint8_t>(ui, v, {0, 255}, {}, true); });
    FrameDriver d;
    type_into(d, f, "300");
    EXPECT_EQ(v, 255);
  }
  {
    std::uint8_t v = 10;
    Frame f([&](Region& ui) { return bounded_number_field<std::uint8_t>(ui, v, {0, 255}, {}, true); });
    FrameDriver d;
    type_into(d, f, "3.7");
    // 3.7 is within the range, so clamping leaves it alone and storing cuts it to 3; it is not
    // rounded to 4.
    EXPECT_EQ(v, 3);
  }
  {
    std::int64_t v = 5;
    Frame f([&](Region& ui) { return bounded_number_field<std::int64_t>(ui, v, {-10, 10}, {}, true); });
    FrameDriver d;
    // The exponent form is read as -1000000000 and then held to the lower end of the range.
    type_into(d, f, "-1e9");
    EXPECT_EQ(v, -10);
  }
  {
    double v = 1;
    NumberFormat format;
    // Limits what is shown, not what is kept: the field would display one decimal, yet 2.345 is
    // stored in full.
    format.max_decimals = 1;
    Frame f([&](Region& ui) { return bounded_number_field<double>(ui, v, {0, 100}, format, true); });
    FrameDriver d;
    type_into(d, f, "2.345");
    EXPECT_EQ(v, 2.345);
  }
}

TEST(NumberField, AValueOutsideTheRangeIsPulledInWhenDrawn) {
  double v = 0;
  std::vector<bool> changed;
  Frame f([&](Region& ui) {
    const Response r = bounded_number_field<double>(ui, v, {1, 10}, {}, true);
    // One entry for each pass. The first pulls 0 up to 1 and reports a change; the second finds
    // the value in range and must report none, or a caller would see an edit on every frame.
    changed.push_back(r.changed);
    return r;
  });
  FrameDriver d;
  d.frame(std::ref(f));
  EXPECT_EQ(v, 1);
  d.frame(std::ref(f));
  EXPECT_EQ(changed, (std::vector<bool>{true, false}));
  EXPECT_EQ(node_of(d, f.response).numeric_value, 1.0);
  // Without clamping an outside value is kept.
  double kept = 0;
  Frame g([&](Region& ui) { return bounded_number_field<double>(ui, kept, {1, 10}, {}, false); });
  d.frame(std::ref(g));
  EXPECT_EQ(kept, 0);
  EXPECT_FALSE(g.response.changed);
}

// Shapes of text in a frame, in painting order.
std::vector<std::string> texts(const gui::FrameResult& r) {
  std::vector<std::string> out;
  for (const gui::ClippedShape& s : r.shapes) {
    // Copies the string out of the shape, so the list does not depend on the frame result.
    if (const auto* t = std::get_if<gui::shape::Text>(&s.shape)) out.push_back(t->galley->text);
  }
  return out;
}

TEST(NumberField, AnIntegerFieldDragsInWholeNumbers) {
  std::int64_t v = 5;
  NumberFormat format;
  format.speed = 0.3;
  format.max_decimals = 3;  // integer types show none whatever is asked
  Frame f([&](Region& ui) { return bounded_number_field<std::int64_t>(ui, v, {-100, 100}, format, true); });
  FrameDriver d;
  // Draws once before aiming, because the centre is taken from the response's rectangle.
  d.frame(std::ref(f));
  const Vec2 start = gui::centre_of(f.response.rect);
  d.move_to(start).frame(std::ref(f));
  // The press gets a frame of its own before the pointer moves, so that the movement counts as a
  // drag from the start point.
  d.press().frame(std::ref(f));
  std::vector<std::int64_t> seen;
  std::vector<std::string> shown;
  for (int i = 1; i <= 6; ++i) {
    // Each step moves 7 points further, which at 0.3 per point is 2.1. Whole numbers cannot show
    // the fraction, so the sequence is only required not to go backwards.
    const gui::FrameResult r = d.move_to({start.x + 7.0f * static_cast<float>(i), start.y}).frame(std::ref(f));
    seen.push_back(v);
    // Gathers the texts of both fields on every step; none of them may show a decimal point while
    // dragging.
    for (const std::string& t : texts(r)) shown.push_back(t);
  }
  d.release().frame(std::ref(f));
  EXPECT_GT(v, 5);
  EXPECT_LE(v, 5 + 13);  // 42 points at 0.3
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  for (const std::string& t : shown) EXPECT_EQ(t.find('.'), std::string::npos) << t;
}

TEST(NumberField, DecimalsSuffixAndName) {
  double v = 1.23456;
  NumberFormat format;
  format.max_decimals = 1;
  format.suffix = " mm";
  format.speed = 0.001;
  Frame f([&](Region& ui) { return bounded_number_field<double>(ui, v, {0, 10}, format, true); });
  FrameDriver d;
  d.frame(std::ref(f));
  const gui::FrameResult r = d.frame(std::ref(f));
  // The field is painted before the plain number below it, so its text is the first. 1.23456 is
  // cut to one decimal and the suffix follows.
  EXPECT_EQ(texts(r).front(), "1.2 mm");
  const gui::AccessNode& node = node_of(d, f.response);
  EXPECT_EQ(node.role, gui::Role::SpinButton);
  EXPECT_EQ(node.value, "1.2 mm");
  // The access tree gives the exact number beside the rounded text.
  EXPECT_EQ(node.numeric_value, 1.23456);
  EXPECT_FALSE(node.disabled);
  // Outside a form: no label, and the names end at the colon.
  EXPECT_EQ(node.label, "");
  std::vector<std::string> rects;
  registry::visit_rects([&](std::string_view n, const Rect&) { rects.emplace_back(n); });
  EXPECT_EQ(rects.front(), "dialog:widget:");
  EXPECT_EQ(registry::handle_at("dialog:"), gui::centre_of(f.response.rect));
  // Without a maximum the decimals come from the drag speed: 0.001 reaches 3.
  format.max_decimals.reset();
  d.frame(std::ref(f));
  // A speed of 0.001 calls for three decimals, so 1.23456 shows as 1.235.
  EXPECT_EQ(texts(d.frame(std::ref(f))).front(), "1.235 mm");
  // In a disabled named control the name and state follow the region.
  Frame g([&](Region& ui) {
    ui.disable();
    return bounded_number_field<double>(ui, v, {0, 10}, format, true);
  });
  g.name = "Density";
  d.frame(std::ref(g));
  EXPECT_EQ(node_of(d, g.response).label, "Density");
  EXPECT_TRUE(node_of(d, g.response).disabled);
  // A disabled field still publishes its handle, now under the control's name.
  EXPECT_TRUE(registry::handle_at("dialog:Density"));
}

TEST(NumberField, TheKeySinkIsNotedInEveryFocusedPassOnly) {
  double v = 3;
  Frame f([&](Region& ui) { return bounded_number_field<double>(ui, v, {0, 10}, {}, true); });
  FrameDriver d;
  // Reads the number of the pass in which a focused field last left its note, or nothing if none
  // has done so. The value is copied out, since the next frame may change what the pointer refers
  // to.
  const auto sink = [&]() -> std::optional<std::uint64_t> {
    const auto* p = d.ctx().memory().find_temp<std::uint64_t>(settings_search::key_sink_id());
    return p != nullptr ? std::optional<std::uint64_t>(*p) : std::nullopt;
  };
  d.frames(3, std::ref(f));
  EXPECT_EQ(sink(), std::nullopt);
  d.tap(Key::Tab, std::ref(f));
  for (int i = 0; i < 4; ++i) {
    d.frame(std::ref(f));
    ASSERT_TRUE(d.ctx().has_focus(f.response.id));
    // The note carries the current pass number and must be renewed in each one; an older number
    // means the keys are no longer taken.
    EXPECT_EQ(sink(), d.ctx().pass());
    EXPECT_TRUE(settings_search::keys_taken_by_field(d.ctx()));
  }
  d.tap(Key::Tab, std::ref(f));  // to the other field, which notes nothing
  const std::optional<std::uint64_t> last = sink();
  d.frames(3, std::ref(f));
  // The note is not erased when the focus leaves. It merely falls behind the current pass, and
  // that is enough for keys_taken_by_field to answer false.
  EXPECT_EQ(sink(), last);
  EXPECT_FALSE(settings_search::keys_taken_by_field(d.ctx()));
}

// The bevel is the theme's: nothing around the field in a flat theme, the sunken bevel
// inside its rectangle in a bevelled one.
TEST(NumberField, TheBevelOnlyInABevelledTheme) {
  const auto shapes = [](const theme::Tokens& t, bool with_field) {
    // Set inside the lambda, so every count is made with its own tokens in force.
    TokensInForce in_force(t);
    double v = 3;
    FrameDriver d;
    const auto ui = [&](Region& root) {
      auto column = root.child_at({{0, 0}, {300, 400}}, gui::Layout::down());
      if (with_field) {
        (void)bounded_number_field<double>(*column, v, {0, 10}, {}, true);
      } else {
        // The plain counterpart with the same range and value. Any shapes the bounded field paints
        // beyond these belong to its frame.
        gui::DragValue drag;
        drag.min = 0;
        drag.max = 10;
        (void)value_focus::add_plain_number(*column, v, drag, parse_number);
      }
    };
    d.frame(ui);
    // Counts the shapes of the second frame in both variants, so the two numbers compare like with
    // like.
    return d.frame(ui).shapes.size();
  };
  EXPECT_EQ(shapes(theme::Tokens::light(), true), shapes(theme::Tokens::light(), false));
  EXPECT_GT(shapes(bevelled(), true), shapes(bevelled(), false));
  // The length field paints no bevel in either.
  const auto length_shapes = [](const theme::Tokens& t) {
    TokensInForce in_force(t);
    double mm = 3;
    FrameDriver d;
    const auto ui = [&](Region& root) { (void)bounded_length_field(root, mm, "mm", 2, {0, 10}, 0.1); };
    d.frame(ui);
    return d.frame(ui).shapes.size();
  };
  // Equal counts in both themes show that the length field leaves the bevel to whoever draws
  // around it.
  EXPECT_EQ(length_shapes(bevelled()), length_shapes(theme::Tokens::light()));
}

// ---- length fields ----

TEST(LengthField, UnitsDecimalsAndSuffix) {
  struct Case {
    const char* name;
    bool language;
    const char* unit;
    std::uint8_t decimals;
    double mm;
    const char* shown;
  };
  // The value is in millimetres throughout: 25.4 shows as "1.000 in" and 12.34 as "1.23 cm".
  // "inches" is shown with the short label "in". Without a language the unit asked for is ignored,
  // so 25.4 in an inch field reads "25.400 mm".
  const Case cases[] = {
      {"inches", true, "in", 3, 25.4, "1.000 in"},
      {"centimetres", true, "cm", 2, 12.34, "1.23 cm"},
      {"inches by name", true, "inches", 1, 50.8, "2.0 in"},
      {"an unknown unit is millimetres", true, "furlong", 2, 12.34, "12.34 mm"},
      {"at most 8 decimals", true, "mm", 12, 1.0 / 3, "0.33333333 mm"},
      {"no language: millimetres", false, "in", 3, 25.4, "25.400 mm"},
      {"no language: at most 8 decimals", false, "mm", 12, 2, "2.00000000 mm"},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    // The language belongs to this driver's context, and a new driver for each case keeps one
    // case's language out of the next. It has to be there before the first frame is drawn.
    if (c.language) install_expressions(d.ctx(), std::make_shared<const Language>());
    double mm = c.mm;
    Frame f([&](Region& ui) { return bounded_length_field(ui, mm, c.unit, c.decimals, {0, 1000}, 0.1); });
    d.frame(std::ref(f));
    EXPECT_EQ(texts(d.frame(std::ref(f))).front(), c.shown) << c.name;
    const gui::AccessNode& node = node_of(d, f.response);
    EXPECT_EQ(node.role, gui::Role::SpinButton) << c.name;
    // The number in the access tree stays in millimetres, whatever unit the text shows.
    EXPECT_EQ(node.numeric_value, c.mm) << c.name;
    // Drawing with rounded decimals must not write the rounded value back.
    EXPECT_EQ(mm, c.mm) << c.name;
  }
}

TEST(LengthField, TypedLengthsInTheUnitStoredInMillimetres) {
  struct Case {
    const char* name;
    bool language;
    const char* unit;
    double mm;
    const char* typed;
    double want;
  };
  // Typed lengths are turned into millimetres and then held to the range, which is itself in
  // millimetres: "-3" in an inch field is -76.2 and becomes 0. An entry that cannot be read leaves
  // the value alone. With no new text, Enter keeps 10.123456 although the field shows only two
  // decimals. Without a language "2*3" is not a number and is ignored.
  const Case cases[] = {
      {"a bare number is in the unit", true, "cm", 12.34, "2", 20},
      {"another unit may be typed", true, "cm", 12.34, "1in", 25.4},
      {"arithmetic", true, "mm", 1, "2*3", 6},
      {"past the range: its end", true, "mm", 1, "5000", 1000},
      {"below the range: its end", true, "in", 1, "-3", 0},
      {"not a length: unchanged", true, "mm", 7, "abc", 7},
      {"committed unchanged stays exact", true, "mm", 10.123456, "", 10.123456},
      {"no language: plain millimetres", false, "in", 1, "2", 2},
      {"no language: no arithmetic", false, "mm", 1, "2*3", 1},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    if (c.language) install_expressions(d.ctx(), std::make_shared<const Language>());
    double mm = c.mm;
    Frame f([&](Region& ui) { return bounded_length_field(ui, mm, c.unit, 2, {0, 1000}, 0.1); });
    type_into(d, f, c.typed);
    EXPECT_EQ(mm, c.want) << c.name;
  }
}

// Published under its own name from the form label, its centre whether or not it is
// seen; no geometry under the fields' common names, no bevel, no key sink.
TEST(LengthField, PublishesItsOwnNameAndNothingElse) {
  TokensInForce in_force(bevelled());
  for (const bool named : {false, true}) {
    FrameDriver d;
    double mm = 5;
    Frame f([&](Region& ui) {
      // An empty clip puts the field entirely out of sight; its rectangle and centre have to be
      // published all the same.
      ui.narrow_clip({{0, 0}, {0, 0}});
      return bounded_length_field(ui, mm, "mm", 2, {0, 100}, 0.1);
    });
    if (named) f.name = "Width";
    // Focuses and commits the field without changing it, so that a key-sink note would have had
    // its chance to appear before the test looks for one.
    type_into(d, f, "");
    d.tap(Key::Tab, std::ref(f));
    d.frame(std::ref(f));
    const std::string name = named ? "dialog:length:Width" : "dialog:length:";
    std::vector<std::pair<std::string, Rect>> rects;
    registry::visit_rects([&](std::string_view n, const Rect& r) { rects.emplace_back(std::string(n), r); });
    // The whole list is compared and not just searched, so an extra rectangle under any other name
    // fails the test.
    EXPECT_EQ(rects, (std::vector<std::pair<std::string, Rect>>{{name, f.response.rect}}));
    EXPECT_EQ(registry::handle_at(name), gui::centre_of(f.response.rect));
    // The name an ordinary number field would have used must stay free.
    EXPECT_EQ(registry::handle_at(named ? "dialog:Width" : "dialog:"), std::nullopt);
    EXPECT_EQ(node_of(d, f.response).label, named ? "Width" : "");
    EXPECT_EQ(d.ctx().memory().find_temp<std::uint64_t>(settings_search::key_sink_id()), nullptr);
  }
}

// While a unit is partly typed after a number the field keeps the numeric edit's note,
// with the time the text last changed; Enter removes it.
TEST(LengthField, NotesAPartlyTypedUnit) {
  FrameDriver d;
  install_expressions(d.ctx(), std::make_shared<const Language>());
  double mm = 5;
  Frame f([&](Region& ui) { return bounded_length_field(ui, mm, "mm", 2, {0, 100}, 0.1); });
  // Looked up afresh on each call, because a frame may renew or remove the note; null means there
  // is none.
  const auto note = [&]() { return d.ctx().memory().find_temp<value_focus::NumericEdit>(value_focus::numeric_edit_id()); };
  d.frame(std::ref(f));
  d.tap(Key::Tab, std::ref(f));
  d.frame(std::ref(f));
  // The "c" after the number could become "cm", so the entry is incomplete rather than wrong and
  // the note is kept.
  d.text("12 c").frame(std::ref(f));
  ASSERT_NE(note(), nullptr);
  EXPECT_EQ(note()->text, "12 c");
  EXPECT_EQ(note()->id, f.response.id);
  const double typed_at = note()->time;
  EXPECT_EQ(typed_at, d.ctx().time());
  d.wait(1).frame(std::ref(f));
  ASSERT_NE(note(), nullptr);
  // A second passes without typing. The time stays at the last change of the text while the pass
  // number below moves on, so a reader can tell how long the entry has been left unfinished.
  EXPECT_EQ(note()->time, typed_at);
  EXPECT_EQ(note()->pass, d.ctx().pass());
  d.text("m").frame(std::ref(f));
  // "cm" completes the unit and the note goes at once. The value is applied while typing, before
  // Enter.
  EXPECT_EQ(note(), nullptr);
  EXPECT_EQ(mm, 100);  // 12 cm, held to the range
  // Deleting the "m" makes the entry partial again, which brings the note back for the Enter below
  // to remove.
  d.key(Key::Backspace, true).frame(std::ref(f));
  d.key(Key::Backspace, false).frame(std::ref(f));
  ASSERT_NE(note(), nullptr);
  d.key(Key::Enter, true).frame(std::ref(f));
  EXPECT_EQ(note(), nullptr);
}

}  // namespace
}  // namespace fields_test
}  // namespace zorl::ui::fields
