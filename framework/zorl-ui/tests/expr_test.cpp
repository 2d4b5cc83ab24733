/*
 * Covers the arithmetic of numeric entries at each of its levels: tokens splits text, Parser
 * evaluates the tokens by precedence, expr evaluates a plain expression, and read_kind and read
 * add units, suffixes, mixed numbers and changes relative to a current value. A refused entry is
 * an empty optional at these levels, so the tables pair an entry with a number or with none and
 * hand both to expect_value. Larger checks compare 3000 expressions from a data file bit for bit,
 * and probe the limits on nesting depth and entry length.
 */
#include "zorl/ui/expr.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace expr = zorl::ui::expr;
using expr::Kind;
using expr::Scale;
using expr::Suffix;

constexpr std::optional<double> none = std::nullopt;
constexpr std::string_view inch_mark = "\"";
// One prime alone is not a unit; two in a row mean inches. So 3 with two primes reads as 76.2 and
// 3 with one prime is refused.
constexpr std::string_view prime = "\u2032";

std::string s(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
  return std::string(a) + std::string(b) + std::string(c);
}

// The ASSERT leaves this helper only, so a caller's loop goes on with its next case, and it also
// guards the dereference below. Values are compared within a few units in the last place, because
// products such as 3 * 25.4 need not equal the decimal literal exactly.
void expect_value(const std::optional<double>& got, const std::optional<double>& want, const std::string& what) {
  ASSERT_EQ(got.has_value(), want.has_value()) << what << (got ? " gave " + std::to_string(*got) : " gave none");
  if (want) {
    EXPECT_DOUBLE_EQ(*got, *want) << what;
  }
}

TEST(Expr, ReadKindAsFieldsRead) {
  struct Case {
    std::string entry;
    Kind kind;
    double current;
    // Decides what a leading minus means. With a current value of 20, "-5" reads as -5 when this
    // is true and as a change to 15 when it is false. A leading plus is a change in both cases.
    bool minus_is_sign;
    std::optional<double> want;
  };
  const Kind mm = Scale{1};
  // The factor is millimetres for a bare number: "3" gives 3 * 25.4 = 76.2 here, while "1cm" still
  // gives 10.
  const Kind inch = Scale{25.4};
  const Kind percent = Suffix{"%"};
  // A unit at the end scales the whole expression, so "2*3in" is 6 * 25.4 = 152.4. Elsewhere each
  // number is scaled by itself: "2in*3" in an inch field is 50.8 * 76.2 = 3870.96. A change
  // evaluates the rest first: "-2-3" from 10 is 10 - (2 - 3) = 11. "+10%" from 20 is a tenth more,
  // 22, but in a percent field "+5%" adds five points and gives 25.
  const Case cases[] = {
      {"3.5", mm, 0, true, 3.5},
      {"1/8in", mm, 0, true, 3.175},
      {"2*1.6", mm, 0, true, 3.2},
      {"1,5", mm, 0, true, 1.5},
      {".5", mm, 0, true, 0.5},
      {"5.", mm, 0, true, 5},
      {"1 1/2", mm, 0, true, 1.5},
      {"1-1/2in", mm, 0, true, 38.1},
      {"3-1/2", mm, 10, false, 3.5},
      {"2in+5mm", mm, 0, true, 55.8},
      {"5 mm", mm, 0, true, 5},
      {"3MM", mm, 0, true, 3},
      {s("3", inch_mark), mm, 0, true, 76.2},
      {s("3", prime, prime), mm, 0, true, 76.2},
      {s("3", prime), mm, 0, true, none},
      {"mm", mm, 0, true, none},
      {"1,000", mm, 0, true, 1},
      {"1 000", mm, 0, true, 1000},
      {"1.2.3", mm, 0, true, none},
      {"1e3", mm, 0, true, none},
      {"1/0", mm, 0, true, none},
      {"(2", mm, 0, true, none},
      {"2(3)", mm, 0, true, none},
      {"", mm, 0, true, none},
      {"   ", mm, 0, true, none},
      {"2\u00d73", mm, 0, true, 6},
      {"9\u00f72", mm, 0, true, 4.5},
      {"3", inch, 0, true, 76.2},
      {"2*3in", inch, 0, true, 152.4},
      {"2in*3", inch, 0, true, 3870.96},
      {"1cm", inch, 0, true, 10},
      {"+2", inch, 10, true, 60.8},
      {"+10%", mm, 20, true, 22},
      {"+10%", mm, 20, false, 22},
      {"-10%", mm, 20, true, 18},
      {"-10%", mm, 20, false, 18},
      {"-5", mm, 20, false, 15},
      {"-5", mm, 20, true, -5},
      {"+0.2", mm, 10, true, 10.2},
      {"+-2", mm, 10, true, 8},
      {"-2-3", mm, 10, false, 11},
      {"+", mm, 5, true, none},
      {"+5%", percent, 20, true, 25},
      {"-5%", percent, 20, true, 15},
      {"50%", percent, 20, true, 50},
      {"50%", mm, 0, true, none},
      {"45\u00b0", Suffix{"\u00b0"}, 0, true, 45},
  };
  for (const auto& c : cases) {
    expect_value(expr::read_kind(c.entry, c.kind, c.current, c.minus_is_sign), c.want, "entry " + c.entry);
  }
}

TEST(Expr, ReadKindFinerRules) {
  struct Case {
    std::string entry;
    Kind kind;
    double current;
    bool minus_is_sign;
    std::optional<double> want;
  };
  const Kind mm = Scale{1};
  // Examples for the less obvious results: "1in+1" is 25.4 + 1 = 26.4 in a millimetre field and
  // 25.4 + 25.4 = 50.8 in an inch field. "--2" from 10 without minus_is_sign is 10 - (-2) = 12.
  // "+50%" in a degree field is relative, 20 to 30, since only a percent suffix turns it into
  // points.
  const Case cases[] = {
      // Mixed numbers: one dash or any number of blanks; the fraction must end there.
      {"1  1/2", mm, 0, true, 1.5},
      {"1--1/2", mm, 0, true, 1.5},       // two dashes join nothing: 1 - -1/2
      {"2 1/2.5", mm, 0, true, 8.4},      // not mixed, the blank goes: 21/2.5
      {"1 1/2/2", mm, 0, true, 2.75},     // not mixed: 11/2/2
      {"1.5 1/2", mm, 0, true, 0.755},    // a run after a point starts no whole number: 1.51/2
      {"2*1 1/2", mm, 0, true, 3},        // (1+1/2) inside an expression
      {"-1 1/2", mm, 0, true, -1.5},
      {"3\t1/2", mm, 0, true, 15.5},      // only U+0020 joins; the tab is dropped later: 31/2
      // Units: at the end they scale the whole expression, inside they scale each number.
      {"1+1in", mm, 0, true, 50.8},
      {"1in+1", mm, 0, true, 26.4},
      {"1in+1", Scale{25.4}, 0, true, 50.8},
      {"2cm*2", mm, 0, true, 40},
      {"1mmmm", mm, 0, true, none},
      {"1 in", mm, 0, true, 25.4},
      {"1IN", mm, 0, true, 25.4},
      {"1in mm", mm, 0, true, none},      // "1inmm": the end unit's part holds a unit, the tokens fail
      {"2\u00a0000", mm, 0, true, 2000},  // a no-break space is white space too
      {"\u20032", mm, 0, true, 2},
      {"1\u00d7\u00f7", mm, 0, true, none},
      // Capitals without a one-letter lower case never become a unit.
      {"3\u0130n", mm, 0, true, none},
      // Suffixes: repetitions at the end go, nothing else.
      {"45\u00b0\u00b0", Suffix{"\u00b0"}, 0, true, 45},
      {"45\u00b0 ", Suffix{"\u00b0"}, 0, true, 45},
      {"4\u00b05", Suffix{"\u00b0"}, 0, true, none},
      {"5mm", Suffix{"%"}, 0, true, none},
      {"5X", Suffix{"x"}, 0, true, 5},
      {"5x", Suffix{"X"}, 0, true, none},   // a capital suffix never matches the lower-cased entry
      {"5 x", Suffix{" x"}, 0, true, none},  // nor one holding a blank
      {"5", Suffix{""}, 0, true, 5},
      {"+5", Suffix{"\u00b0"}, 40, true, 45},
      {"-5\u00b0", Suffix{"\u00b0"}, 40, false, 35},
      // Percent changes read no units and the body is plain arithmetic.
      {"+1in%", mm, 20, true, none},
      {"+(5+5)%", mm, 20, true, 22},
      {"+%", mm, 20, true, none},
      {"-%", mm, 20, true, none},
      {"+50%", Suffix{"\u00b0"}, 20, true, 30},
      {"-50%", mm, 20, true, 10},
      {"5%", mm, 20, false, none},
      // A leading minus with minus_is_sign is an ordinary sign.
      {"-2-3", mm, 10, true, -5},
      {"--2", mm, 10, false, 12},
  };
  for (const auto& c : cases) {
    expect_value(expr::read_kind(c.entry, c.kind, c.current, c.minus_is_sign), c.want, "entry " + c.entry);
  }
}

TEST(Expr, ReadMapsFieldUnits) {
  // The flag in Length says what a bare number means, inches or millimetres. A unit typed with the
  // number overrides it, as "1in" shows two lines on.
  expect_value(expr::read("2", expr::Length{true}, 0, true), 50.8, "inch field");
  expect_value(expr::read("2", expr::Length{false}, 0, true), 2, "mm field");
  expect_value(expr::read("1in", expr::Length{false}, 0, true), 25.4, "mm field with a unit");
  expect_value(expr::read("+5%", Suffix{"%"}, 20, true), 25, "percent field");
  expect_value(expr::read("5in", Suffix{"%"}, 20, true), none, "no units in a suffix field");
}

TEST(Expr, TokensReadNumbersUnitsAndOperators) {
  using expr::Num;
  using expr::Op;
  using expr::Tok;
  // The flag allows units, and the last argument is the factor for numbers that carry none.
  EXPECT_EQ(expr::tokens("1,5+(2)", false, 1), (std::vector<Tok>{Num{1.5}, Op{'+'}, Op{'('}, Num{2}, Op{')'}}));
  EXPECT_EQ(expr::tokens("2\u00d73\u00f74", false, 1), (std::vector<Tok>{Num{2}, Op{'*'}, Num{3}, Op{'/'}, Num{4}}));
  // The factor 10 applies to the bare 2, giving 20, and not to 1in, which is 25.4 millimetres
  // whatever the field's unit.
  EXPECT_EQ(expr::tokens("1in-2", true, 10), (std::vector<Tok>{Num{25.4}, Op{'-'}, Num{20}}));
  EXPECT_EQ(expr::tokens("3\u2032\u2032", true, 1), (std::vector<Tok>{Num{3 * 25.4}}));
  EXPECT_EQ(expr::tokens("2mm", false, 1), std::nullopt) << "units are letters without the flag";
  // Empty text is an empty list and not a refusal at this level; it is expr that refuses it,
  // having nothing to evaluate.
  EXPECT_EQ(expr::tokens("", false, 1), std::vector<Tok>{});
  // Blanks, percent signs and the typographic minus U+2212 fail here even with units allowed, so
  // whatever a caller wants to accept has to be removed or replaced before the text is split.
  const std::string_view fails[] = {".", "1..2", ",.", "1 2", "1%", "\u2032", "\u2033", "x", "1\u2212" "2", "\xff"};
  for (const auto text : fails) EXPECT_EQ(expr::tokens(text, true, 1), std::nullopt) << text;
}

TEST(Expr, ParserStopsWhereTheGrammarEnds) {
  // "2(3)": the sum ends after 2 and leaves tokens unread, which expr refuses.
  expr::Parser parser(*expr::tokens("2(3)", false, 1));
  EXPECT_EQ(parser.sum(), 2.0);
  // Only the 2 has been consumed out of four tokens. A caller that ignored done() would take
  // "2(3)" for 2.
  EXPECT_EQ(parser.position(), 1u);
  EXPECT_FALSE(parser.done());

  expr::Parser unary(*expr::tokens("-2*3", false, 1));
  // A sign binds to the operand next to it and not to the product: unary reads the minus and the
  // 2, then stops in front of the asterisk at position 2.
  EXPECT_EQ(unary.unary(), -2.0);
  EXPECT_EQ(unary.position(), 2u);
}

TEST(Expr, ExprOperatorsAndFailures) {
  struct Case {
    std::string_view text;
    std::optional<double> want;
  };
  // Signs stack, so "+-+2" is -2, and a zero divisor of either sign is refused. Blanks are refused
  // too, because expr does not strip them the way read_kind does. The last entry divides by a
  // literal too large for a double: the divisor becomes infinite and the quotient 0 is accepted,
  // so finiteness is judged on the result, not on each step.
  const Case cases[] = {
      {"2*-3", -6},   {"2--3", 5},     {"-2*3", -6},     {"8/2/2", 2},  {"8-2-2", 4},   {"2+3*4", 14},
      {"(2+3)*4", 20}, {"-(2+3)", -5},  {"+-+2", -2},     {"1/-0", none}, {"0/0", none},  {"1/(1-1)", none},
      {"2*", none},   {"*2", none},    {"()", none},     {"(2))", none}, {")", none},    {"2 +3", none},
      {"1mm", none},  {"", none},      {"1/" "0.0", none},
      {"1/(9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
       "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
       "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
       "99999999999999999999)",
       0},
  };
  for (const auto& c : cases) expect_value(expr::expr(c.text), c.want, std::string(c.text));
  // Not finite: a literal past the largest double, and a product that overflows.
  expect_value(expr::expr(std::string(400, '9')), none, "400 nines");
  // Each factor is 1e200 and finite, but the product would be 1e400, beyond the largest double of
  // about 1.8e308.
  expect_value(expr::expr("1" + std::string(200, '0') + "*1" + std::string(200, '0')), none, "1e200*1e200");
}

// Reference values of generated expressions, made once by make_expr_cases.py from
// expression trees evaluated in double arithmetic.
TEST(Expr, ExprMatchesReferenceValues) {
  // The macro has to be a string literal, as it is joined to the path at compile time. Binary mode
  // delivers the bytes without line-end translation.
  std::ifstream in(TAVELO_SOURCE_DIR "/framework/zorl-ui/tests/expr_cases.txt", std::ios::binary);
  ASSERT_TRUE(in) << "expr_cases.txt is missing";
  std::string line;
  int cases = 0, without_value = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // A case is the expression, a tab, and then its value or the word none.
    const auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string text = line.substr(0, tab);
    const std::string want = line.substr(tab + 1);
    const auto got = expr::expr(text);
    ++cases;
    if (want == "none") {
      ++without_value;
      // The streamed message is evaluated only when the check fails, that is when there is a
      // value, so the dereference is not reached for an empty result.
      EXPECT_FALSE(got.has_value()) << text << " gave " << *got;
      continue;
    }
    double value = 0;
    ASSERT_EQ(std::from_chars(want.data(), want.data() + want.size(), value).ec, std::errc{}) << want;
    ASSERT_TRUE(got.has_value()) << text;
    // Compared exactly, with no tolerance: the same order of operations in double arithmetic has
    // to give the same bits.
    EXPECT_EQ(*got, value) << text;
    // Needed in addition because 0.0 and -0.0 compare equal.
    EXPECT_EQ(std::signbit(*got), std::signbit(value)) << text;
  }
  // Guards against a shortened data file, which would otherwise pass with fewer cases.
  EXPECT_EQ(cases, 3000);
  EXPECT_GT(without_value, 100) << "the cases must exercise the refusals too";
}

TEST(Expr, LongAndDeepEntriesReadAsNothing) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '(') + "2" + std::string(depth, ')'); };
  expect_value(expr::expr(nested(64)), 2, "64 parentheses");
  // 64 levels are the limit. A recursive parser needs a bound, since each level takes stack space.
  expect_value(expr::expr(nested(65)), none, "65 parentheses");
  expect_value(expr::expr(std::string(64, '-') + "2"), 2, "64 signs");
  expect_value(expr::expr(std::string(65, '-') + "2"), none, "65 signs");
  // Parentheses and signs count together.
  const auto mixed_nesting = [](std::size_t parens, std::size_t signs) {
    return std::string(parens, '(') + std::string(signs, '+') + "2" + std::string(parens, ')');
  };
  expect_value(expr::expr(mixed_nesting(33, 31)), 2, "33 parentheses and 31 signs");
  // 33 + 32 = 65 levels, although each kind alone is well below the limit.
  expect_value(expr::expr(mixed_nesting(33, 32)), none, "33 parentheses and 32 signs");

  for (const std::size_t n : {std::size_t{100'000}, std::size_t{1'000'000}}) {
    const std::string opens(n, '(');
    EXPECT_FALSE(expr::expr(opens).has_value());
    EXPECT_FALSE(expr::read_kind(opens, Scale{1}, 0, true).has_value());
    // A row of opening parentheses could be split into operators without trouble, so this refusal
    // comes from the size of the text and not from its grammar.
    EXPECT_FALSE(expr::tokens(opens, true, 1).has_value());
    const std::string signs = std::string(n, '-') + "1";
    EXPECT_FALSE(expr::read_kind(signs, Scale{1}, 0, false).has_value());
  }

  // The length cap counts the entry as typed, in bytes.
  EXPECT_EQ(expr::read_kind("1" + std::string(1021, ' ') + "+1", Scale{1}, 0, true), 2.0);
  EXPECT_EQ(expr::read_kind("1" + std::string(1022, ' ') + "+1", Scale{1}, 0, true), none);
  std::string at_cap = "1";
  while (at_cap.size() + 2 <= 1024) at_cap += "+1";
  EXPECT_EQ(at_cap.size(), 1023u);
  // 1023 bytes hold a 1 and 511 times "+1", so the sum is 512. Appending a 0 turns the last term
  // into 10, giving 511 + 10 = 521 at exactly 1024 bytes.
  EXPECT_EQ(expr::expr(at_cap), 512.0);
  EXPECT_EQ(expr::expr(at_cap + "0"), 521.0);
  EXPECT_EQ(expr::expr(at_cap + "00"), none);
  EXPECT_EQ(expr::read_kind(std::string(1025, ' '), Scale{1}, 0, true), none);
  // Mixed numbers grow an entry at the cap past it, which still reads.
  std::string mixed = "1 1/2";
  while (mixed.size() + 6 <= 1024) mixed += "+1 1/2";
  // The text ends at 1019 bytes, which is (1019 + 1) / 6 = 170 mixed numbers and a sum of 255. The
  // cap must therefore be applied to the typed text, before mixed numbers are rewritten into a
  // longer form.
  EXPECT_EQ(expr::read_kind(mixed, Scale{1}, 0, true), 1.5 * static_cast<double>((mixed.size() + 1) / 6));
}

TEST(Expr, TextThatIsNotUtf8ReadsAsNothing) {
  // An impossible byte, sequences that break off early, a wrong continuation byte, and an encoded
  // surrogate, which UTF-8 does not permit.
  const std::string_view bad[] = {"1\xff", "\xc3", "1\xe2\x80", "2\xc3\x28", "\xed\xa0\x80"};
  for (const auto text : bad) {
    EXPECT_EQ(expr::expr(text), none);
    EXPECT_EQ(expr::read_kind(text, Scale{1}, 0, true), none);
    // A suffix holding the same bad byte must not strip it from "1\xff" and leave a readable 1;
    // the encoding is judged on the whole entry.
    EXPECT_EQ(expr::read_kind(text, Suffix{"\xff"}, 0, true), none);
  }
}

}  // namespace
