/*
 * Tests how C++ values are written as JSON and read back. Small sample types get forms that list
 * their fields or names, and the tests send them along two routes: straight between text and
 * record, and by way of a parsed value. Much of the work is comparing those routes, which must
 * give the same bytes when writing and the same results and error sentences when reading. Fixed
 * cases pin the exact wording, while seeded random values and damaged texts look for places where
 * the routes part.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "zorl/core/json_form.hpp"

namespace json = zorl::core::json;
using json::Layout;
using json::Value;

namespace {

// The order of the enumerators matters, because the form below pairs them with names by position.
enum class Kind { Run, Satin, Fill };

struct Mitre {
  double limit = 4.0;
  friend bool operator==(const Mitre&, const Mitre&) = default;
};
// This alternative carries no data and has no form of its own. It is written as its bare name and
// read from the name or from an object holding null.
struct Round {
  friend bool operator==(const Round&, const Round&) = default;
};
using Join = std::variant<Round, Mitre>;

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The member initialisers are part of what is tested: a key missing from the text leaves them
// standing, so padding reads as 2, ratio as 0.8 and width as 3.5.
struct Sample {
  std::string name;
  Kind kind = Kind::Run;
  std::uint8_t padding = 2;
  float ratio = 0.8f;
  std::optional<Point> anchor;
  std::vector<Point> pts;
  bool locked = false;
  double width = 3.5;
  Join join;
  friend bool operator==(const Sample&, const Sample&) = default;
};

}  // namespace

// The unnamed namespace is closed before the forms and opened again after them, because a
// specialization has to be declared in a namespace that encloses the template's own.
template <>
struct json::Form<Kind> : json::Enum<Kind> {
  // Names stand in enumerator order: "Satin" at index 1 belongs to Kind::Satin. A new enumerator
  // needs its name at the same place.
  static constexpr std::array<std::string_view, 3> names{"Run", "Satin", "Fill"};
};
template <>
struct json::Form<Mitre> : json::Record<Mitre> {
  static constexpr auto fields = std::tuple{field("limit", &Mitre::limit)};
};
template <>
struct json::Form<Join> : json::Variant<Join> {
  // Names follow the alternatives of Join, so index 0 is Round, which is also what a
  // default-constructed Join holds.
  static constexpr std::array<std::string_view, 2> names{"Round", "Mitre"};
};
template <>
struct json::Form<Point> : json::Record<Point> {
  static constexpr auto fields = std::tuple{field("x", &Point::x), field("y", &Point::y)};
};
struct Named {
  double at = 0;
  double width = 0;
};
template <>
struct json::Form<Named> : json::Record<Named> {
  // This name appears in length errors as "struct WidthStop with 2 elements". Point declares none,
  // and its errors say "expected 2 elements" instead.
  static constexpr std::string_view name = "WidthStop";
  static constexpr auto fields = std::tuple{field("at", &Named::at), field("width", &Named::width)};
};
template <>
struct json::Form<Sample> : json::Record<Sample> {
  // The order here is the order in which keys are written and in which an array of bare values is
  // read. A field marked optional may be missing from the text but is still written, while the
  // omit rules also leave it out of the output when their condition holds. The unmarked name and
  // kind have to be present.
  static constexpr auto fields = std::tuple{
      field("name", &Sample::name),
      field("kind", &Sample::kind),
      field("padding", &Sample::padding).optional(),
      field("ratio", &Sample::ratio).optional(),
      field("anchor", &Sample::anchor).omit_none(),
      field("pts", &Sample::pts).omit_empty(),
      field("locked", &Sample::locked).omit_false(),
      field("width", &Sample::width).omit_if([](const double& w) { return w == 3.5; }),
      field("join", &Sample::join).optional(),
  };
};

namespace {

// A whole number keeps its ".0", so that it still reads as a floating-point number, and the text
// is the shortest that gives back the same double. Negative zero keeps its sign.
TEST(JsonWrite, NumbersTakeTheShortestExactForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {100.0, "100.0"},     {0.1, "0.1"},       {-0.0, "-0.0"},
      {1e-7, "1e-7"},       {1e21, "1e21"},     {2.5, "2.5"},
      {-1234.5678, "-1234.5678"}, {std::nan(""), "null"}, {INFINITY, "null"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
  };
  for (const auto& c : cases) {
    std::string out;
    json::write_number(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
    // NaN and infinity are written as null, which std::stod cannot convert, so the way back is
    // tried for finite values alone.
    if (std::isfinite(c.value)) {
      EXPECT_EQ(std::stod(out), c.value);
    }
  }
}

// A float must not be widened before its digits are chosen: 0.8f as a double would print as
// 0.800000011920929.
TEST(JsonWrite, FloatFieldUsesTheFloatsOwnShortestForm) {
  EXPECT_EQ(json::to_text(0.8f, Layout::Compact), "0.8");
  EXPECT_EQ(json::to_text(1.15f, Layout::Compact), "1.15");
  EXPECT_EQ(json::to_text(3.0f, Layout::Compact), "3.0");
  EXPECT_EQ(json::from_text<float>("0.8").value(), 0.8f);
  EXPECT_EQ(json::from_text<float>("1e39").error().message,
            "invalid value: number 1e39, expected a number within the range of a 32-bit float");
  // This is the largest float spelled out with the digits of a double, so it has to be accepted
  // exactly at the edge of the range.
  EXPECT_EQ(json::from_text<float>("-3.4028234663852886e38").value(), -std::numeric_limits<float>::max());
}

TEST(JsonWrite, PrettyAndCompactHoldTheSameContent) {
  Sample s;
  s.name = "a\"b\n";
  s.pts = {{1, 2}};
  s.locked = true;
  s.join = Mitre{2.0};
  // The key "anchor" is missing because it is empty, and "width" because it still holds 3.5.
  // Padding and ratio hold their defaults too but are written, since their fields are marked
  // optional rather than omitted.
  EXPECT_EQ(json::to_text(s, Layout::Compact),
            R"({"name":"a\"b\n","kind":"Run","padding":2,"ratio":0.8,"pts":[{"x":1.0,"y":2.0}],)"
            R"("locked":true,"join":{"Mitre":{"limit":2.0}}})");
  EXPECT_EQ(json::to_text(s, Layout::Pretty),
            "{\n"
            "  \"name\": \"a\\\"b\\n\",\n"
            "  \"kind\": \"Run\",\n"
            "  \"padding\": 2,\n"
            "  \"ratio\": 0.8,\n"
            "  \"pts\": [\n"
            "    {\n"
            "      \"x\": 1.0,\n"
            "      \"y\": 2.0\n"
            "    }\n"
            "  ],\n"
            "  \"locked\": true,\n"
            "  \"join\": {\n"
            "    \"Mitre\": {\n"
            "      \"limit\": 2.0\n"
            "    }\n"
            "  }\n"
            "}");
  // Empty containers close on the same line, with no line break or indent between the brackets.
  EXPECT_EQ(json::write(Value::object()), "{}");
  EXPECT_EQ(json::write(Value::array()), "[]");
}

TEST(JsonWrite, TextThatIsNotUtf8IsRepairedAndControlsEscaped) {
  // The byte FF cannot occur in UTF-8 and becomes U+FFFD, the bytes EF BF BD, while the control
  // byte 01 becomes an escape. The literals are split because a hex escape takes in every hex
  // digit that follows, so the letter b would otherwise join it.
  EXPECT_EQ(json::write(Value(std::string("a\xff" "b\x01"))), "\"a\xEF\xBF\xBD" "b\\u0001\"");
}

TEST(JsonRoundTrip, EveryKindOfValueReadsBackEqual) {
  Sample s;
  // The name mixes characters of one, two, three and four bytes, so each length of UTF-8 sequence
  // passes through the writer and the reader.
  s.name = "Ünïcode ✓ 𝄞";
  s.kind = Kind::Fill;
  s.padding = 255;
  s.ratio = 1.15f;
  s.anchor = Point{-0.5, 1e-9};
  s.pts = {{1, 2}, {3.25, -4}};
  s.locked = true;
  // This double is the neighbour of 0.3 and needs all 17 digits. A writer that rounded sooner
  // would read back as a different value.
  s.width = 0.30000000000000004;
  s.join = Mitre{1.2};
  for (auto layout : {Layout::Pretty, Layout::Compact}) {
    const auto text = json::to_text(s, layout);
    auto back = json::from_text<Sample>(text);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, s);
    // The same text also goes through a parsed value, so both reading routes have to restore the
    // record.
    auto parsed = json::parse(text, json::Duplicates::KeepLast);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(json::from_value<Sample>(*parsed).value(), s);
  }
}

TEST(JsonRead, MissingOptionalKeysTakeTheirDefaults) {
  // The keys come in another order than the fields were declared in, which an object allows.
  auto s = json::from_text<Sample>(R"({"kind":"Satin","name":"x"})");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->kind, Kind::Satin);
  EXPECT_EQ(s->padding, 2);
  EXPECT_EQ(s->width, 3.5);
  EXPECT_FALSE(s->anchor);
  EXPECT_EQ(s->join, Join{Round{}});
}

TEST(JsonRead, RecordAsArrayOfValuesInDeclaredOrder) {
  auto p = json::from_text<Point>("[1, 2.5]");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (Point{1, 2.5}));
  // An array may stop early when the remaining fields can be missing. These three values fill
  // name, kind and padding, and ratio onwards keep their defaults.
  auto s = json::from_text<Sample>(R"(["n", "Fill", 7])");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->padding, 7);
  EXPECT_EQ(s->ratio, 0.8f);
}

TEST(JsonRead, LengthErrorsOfANamedRecordNameIt) {
  // Both fields of this record are required, so one value is too few and three are too many.
  // Either way the message gives the length found.
  EXPECT_EQ(json::from_text<Named>("[1]").error().message, "invalid length 1, expected struct WidthStop with 2 elements");
  EXPECT_EQ(json::from_text<Named>("[1, 2, 3]").error().message,
            "invalid length 3, expected struct WidthStop with 2 elements");
  EXPECT_TRUE(json::from_text<Named>("[1, 2]"));
}

// A name without data may stand alone or as the key of an object holding null. Mitre carries a
// limit, so it takes the object form with its record as the value.
TEST(JsonRead, UnitVariantsReadAsNameOrAsObjectWithNull) {
  EXPECT_EQ(json::from_text<Kind>(R"("Satin")").value(), Kind::Satin);
  EXPECT_EQ(json::from_text<Kind>(R"({"Fill": null})").value(), Kind::Fill);
  EXPECT_EQ(json::from_text<Join>(R"({"Round": null})").value(), Join{Round{}});
  EXPECT_EQ(json::from_text<Join>(R"({"Mitre": {"limit": 3}})").value(), Join{Mitre{3}});
}

TEST(JsonRead, ErrorSentences) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Messages separate a wrong type from a wrong value: 300 is a whole number outside 0 to 255, so
  // its value is invalid, while 1.0 has the wrong type although it equals 1. The array with ten
  // values is refused because Sample has nine fields.
  const Case cases[] = {
      {R"({"kind":"Run"})", "missing field `name`"},
      {R"({"name":"a","name":"b","kind":"Run"})", "duplicate field `name`"},
      {R"({"name":"a","kind":"Foo"})", "unknown variant `Foo`, expected one of `Run`, `Satin`, `Fill`"},
      {R"({"name":"a","kind":{"Run":1}})", "invalid type: number 1, expected null"},
      {R"({"name":"a","kind":"Run","width":"x"})", R"(invalid type: string "x", expected a number)"},
      {R"({"name":"a","kind":"Run","padding":300})", "invalid value: number 300, expected a whole number from 0 to 255"},
      {R"({"name":"a","kind":"Run","padding":1.0})", "invalid type: number 1.0, expected a whole number"},
      {R"({"name":"a","kind":"Run","locked":1})", "invalid type: number 1, expected a boolean"},
      {R"({"name":"a","kind":"Run","pts":{}})", "invalid type: an object, expected a list"},
      {R"({"name":"a","kind":"Run","join":"Mitre"})", R"(invalid type: string "Mitre", expected an object with one key)"},
      {R"(["a","Run",1,1,null,[],false,1,"Round",9])", "invalid length 10, expected 9 elements"},
      {"[1]", "invalid length 1, expected 2 elements"},
      {R"("x")", R"(invalid type: string "x", expected an object)"},
  };
  for (const auto& c : cases) {
    auto r = json::from_text<Sample>(c.text);
    // The text "[1]" is meant for Point, whose two required fields give the expected count in the
    // message, so it leaves the common path here.
    if (std::string_view(c.text) == "[1]") {
      auto p = json::from_text<Point>(c.text);
      ASSERT_FALSE(p);
      EXPECT_EQ(p.error().message, c.message);
      continue;
    }
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message, c.message) << c.text;
  }
}

TEST(JsonRead, DuplicateKeysOnTheTwoPaths) {
  const char* text = R"({"x": 1, "y": 2, "x": 5})";
  // Reading text straight into a record refuses a repeated key even though both values of x are
  // valid numbers.
  auto strict = json::from_text<Point>(text);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().message, "duplicate field `x`");
  // Even inside a value the record skips.
  EXPECT_FALSE(json::from_text<Point>(R"({"x":1,"y":2,"z":{"a":1,"a":2}})"));
  auto parsed = json::parse(text, json::Duplicates::KeepLast);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(json::from_value<Point>(*parsed).value(), (Point{5, 2}));
  // Document reading follows the lenient rule: the last x wins, giving 5, just as parsing with
  // KeepLast and then reading the value does.
  EXPECT_EQ(json::from_document<Point>(text).value(), (Point{5, 2}));
}

TEST(JsonRead, SortedKeyOrderDecidesWhichErrorComesFirst) {
  auto v = json::parse(R"({"y": "bad", "x": "bad"})").value();
  EXPECT_EQ(json::from_value<Point>(v, json::KeyOrder::Sorted).error().message,
            R"(invalid type: string "bad", expected a number)");
  // Here the two bad values differ in type, so the message tells which key was read first: x in
  // sorted order, y in the order given.
  auto w = json::parse(R"({"y": true, "x": "bad"})").value();
  EXPECT_EQ(json::from_value<Point>(w, json::KeyOrder::Sorted).error().message,
            R"(invalid type: string "bad", expected a number)");
  EXPECT_EQ(json::from_value<Point>(w, json::KeyOrder::AsGiven).error().message,
            "invalid type: boolean true, expected a number");
}

TEST(JsonRead, UnknownKeysAreSkipped) {
  // The unknown key sits between the two known ones and holds nested containers, so the reader has
  // to skip a whole value and still find y after it.
  auto p = json::from_text<Point>(R"({"x": 1, "extra": [1, {"deep": true}], "y": 2})");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (Point{1, 2}));
}

TEST(JsonParse, BadInputFailsWithASentence) {
  EXPECT_EQ(json::parse("\"\xff\"").error().message, "the text is not valid UTF-8");
  // The limit itself is allowed: 128 open brackets parse and 129 do not. The brackets are
  // balanced, so depth is the one reason for the refusal.
  EXPECT_EQ(json::parse(std::string(129, '[') + std::string(129, ']')).error().message,
            "the JSON is nested more than 128 levels deep");
  EXPECT_TRUE(json::parse(std::string(128, '[') + std::string(128, ']')));
  // Brackets inside strings are not nesting.
  EXPECT_TRUE(json::parse("\"" + std::string(1000, '[') + "\""));
  // Lines and columns count from 1. On the second line two spaces, the quoted key, the colon and a
  // space take seven columns, which puts the unexpected brace at column 8.
  EXPECT_EQ(json::parse("{\n  \"a\": }").error().message, "the text is not valid JSON (line 2, column 8)");
  EXPECT_FALSE(json::parse(""));
  // A deep document given as a million brackets fails fast and without a crash.
  EXPECT_FALSE(json::parse(std::string(1'000'000, '[')));
}

// Objects past the size where keys get a hash index read the same as small ones: the
// first occurrence keeps its place, the last value wins, and the strict rule names the
// first key given twice, however deep and wherever in the object it repeats.
TEST(JsonParse, RepeatedKeysInLargeObjects) {
  for (const std::size_t keys : {3u, 16u, 17u, 40u, 1000u}) {
    std::string text = "{";
    for (std::size_t i = 0; i < keys; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The key k1 is repeated before k0, so the strict error has to name k1 although k0 stands
    // first in the object. The k0 nested inside the new value of k1 belongs to another object and
    // is no repeat.
    text += "\"k1\":{\"a\":[1,{\"k0\":true}]},\"k0\":\"last\"}";
    const auto lenient = json::parse(text, json::Duplicates::KeepLast);
    ASSERT_TRUE(lenient) << keys;
    // A repeated key replaces the value and adds no entry, so the size stays at the number of
    // distinct keys.
    ASSERT_EQ(lenient->size(), keys) << keys;
    const auto first = lenient->begin();
    EXPECT_EQ(first.key(), "k0");
    EXPECT_EQ(first.value(), "last");
    EXPECT_EQ(std::next(first).key(), "k1");
    EXPECT_EQ(json::write(std::next(first).value(), Layout::Compact), R"({"a":[1,{"k0":true}]})");
    // The last key was given once, and its number shows that lookup still finds entries far from
    // the front.
    EXPECT_EQ((*lenient)["k" + std::to_string(keys - 1)], keys - 1);
    const auto strict = json::parse(text, json::Duplicates::Reject);
    ASSERT_FALSE(strict) << keys;
    EXPECT_EQ(strict.error().message, "duplicate field `k1`") << keys;
  }
  // A repeat inside a nested large object is found too; equal keys in sibling objects are not repeats.
  std::string nested = R"({"outer":{)";
  // Thirty sibling objects each hold a key n0, which also names one of their parents. Repeats must
  // therefore be judged within one object at a time.
  for (int i = 0; i < 30; ++i) nested += "\"n" + std::to_string(i) + "\":{\"n0\":0},";
  // The repeat is n7 inside "outer". The n0 that follows stands at the top level, where that name
  // has not been used.
  nested += R"("n7":null},"n0":1})";
  EXPECT_EQ(json::parse(nested, json::Duplicates::Reject).error().message, "duplicate field `n7`");
  EXPECT_EQ((*json::parse(nested, json::Duplicates::KeepLast))["outer"]["n7"], nullptr);
}

TEST(JsonParse, ByteOrderMarkIsSkipped) {
  // The three bytes in front are the UTF-8 byte order mark, which some programs put at the start
  // of a text.
  auto v = json::parse("\xEF\xBB\xBF{\"x\":1}");
  ASSERT_TRUE(v) << v.error().message;
  EXPECT_EQ((*v)["x"], 1);
}

TEST(JsonRead, IntegerRanges) {
  EXPECT_EQ(json::from_text<std::uint64_t>("18446744073709551615").value(), 18446744073709551615ull);
  EXPECT_FALSE(json::from_text<std::uint64_t>("-1"));
  // One past the largest 64-bit number no longer fits an integer and is held as a double, which is
  // why the message shows it with ".0".
  EXPECT_EQ(json::from_text<std::uint64_t>("18446744073709551616").error().message,
            "invalid value: number 18446744073709551616.0, expected a whole number from 0 to 18446744073709551615");
  EXPECT_EQ(json::from_text<std::uint8_t>("5.0").error().message, "invalid type: number 5.0, expected a whole number");
  EXPECT_EQ(json::from_text<std::int32_t>("-2147483648").value(), -2147483648);
  EXPECT_FALSE(json::from_text<std::int32_t>("2147483648"));
  EXPECT_EQ(json::from_text<double>("7").value(), 7.0);
  // Non-finite numbers are written as null by default, but null does not read back as a number.
  // Tests that need a round trip therefore write them as zero.
  EXPECT_FALSE(json::from_text<double>("null"));
}

// ---- streaming: the same bytes as writing the value ----

// A hand-written form with no `stream`, which the writer streams through its value.
struct Hand {
  int a = 0;
  friend bool operator==(const Hand&, const Hand&) = default;
};

// One field of every kind of value a form can write.
struct Every {
  // This record has no equality operator, so the tests compare the text it writes, or single
  // fields.
  std::string text;
  std::vector<std::vector<Point>> nested;
  std::map<std::string, std::vector<int>> table;
  std::map<std::string, Point> no_points;
  // Both of these are left empty by the tests' fixed sample. The first is dropped from the output,
  // while the second is written as null because its form marks it optional without an omit rule.
  std::optional<Point> omitted;
  std::optional<Point> written_null;
  std::vector<Join> joins;
  std::array<float, 4> floats{};
  std::pair<double, double> pair{};
  std::int64_t low = 0;
  std::uint64_t high = 0;
  Value raw;
  Hand hand;
  std::vector<Kind> kinds;
  Sample sample;
};

}  // namespace

template <>
struct json::Form<Hand> {
  static void write(Value& out, const Hand& v) { out = Value::array({v.a, "hand", Value::object()}); }
  static Status read(const Value& in, Hand& out, const ReadContext&) {
    // The empty check has to come before the first element is looked at. Elements after the first
    // are not examined, so any array that starts with an integer is accepted.
    if (!in.is_array() || in.empty() || !in[0].is_number_integer()) return std::unexpected(invalid_type(in, "a hand"));
    out.a = in[0].get<int>();
    return {};
  }
};
template <>
struct json::Form<Every> : json::Record<Every> {
  static constexpr auto fields = std::tuple{
      field("text", &Every::text),
      field("nested", &Every::nested),
      field("table", &Every::table),
      field("no_points", &Every::no_points),
      field("omitted", &Every::omitted).omit_none(),
      field("written_null", &Every::written_null).optional(),
      field("joins", &Every::joins),
      field("floats", &Every::floats),
      field("pair", &Every::pair),
      field("low", &Every::low),
      field("high", &Every::high),
      field("raw", &Every::raw),
      field("hand", &Every::hand),
      field("kinds", &Every::kinds),
      field("sample", &Every::sample),
  };
};

namespace {

// Fills a record with values that are hard to write: control characters, ill-formed UTF-8 in
// values and in a key, integers at both limits, and non-finite numbers in a float array, a pair, a
// raw value and a nested record. The tests below rely on these positions.
Every every_kind() {
  Every e;
  e.text = "tab\there \"quoted\" back\\slash \x01 and a bad byte \xff\xfe ✓";
  e.nested = {{}, {{1, 2}}, {}};
  e.table = {{"empty", {}}, {"\xc3", {1, -2, 3}}, {"z", {0}}};
  e.joins = {Round{}, Mitre{0.1}, Round{}};
  // Elements 2 and 3 are the non-finite ones. A test below replaces exactly these by zero, so
  // moving them means changing that test too.
  e.floats = {0.8f, std::numeric_limits<float>::max(), std::nanf(""), -INFINITY};
  e.pair = {std::nan(""), INFINITY};
  e.low = std::numeric_limits<std::int64_t>::min();
  e.high = std::numeric_limits<std::uint64_t>::max();
  e.raw = Value::parse(R"({"a":[[],{},[{}]],"b":{"c":null,"d":[1.5,-2,3e100]},"e":{}})");
  e.raw["nan"] = std::nan("");
  e.raw["bad"] = std::string("\x80");
  e.hand.a = 7;
  e.kinds = {Kind::Satin, Kind::Fill};
  e.sample.pts = {{0.1, 0.2}};
  // Minus infinity differs from 3.5, so the omit rule does not apply and the width reaches the
  // writer.
  e.sample.width = -INFINITY;
  return e;
}

TEST(JsonStream, WritesExactlyWhatTheValueWrites) {
  // The default record covers the other extreme, with empty strings, lists and maps and a raw
  // value that is null.
  const Every empty;
  const Every full = every_kind();
  for (const Every* e : {&empty, &full}) {
    for (auto layout : {Layout::Pretty, Layout::Compact}) {
      // One side streams the record directly and the other first builds a value from it.
      // Indentation, escapes, number forms and omitted keys must match byte for byte, including
      // for the hand-written form, which has no stream of its own.
      EXPECT_EQ(json::to_text(*e, layout), json::write(json::to_value(*e), layout));
    }
  }
}

TEST(JsonStream, StorableNumbersWriteNonFiniteAsZero) {
  const Every e = every_kind();
  // The expected text comes from a copy in which each non-finite number has been set to zero by
  // hand. Writing the original with NonFinite::Zero must give the same bytes as writing this copy
  // normally.
  Every finite = e;
  finite.floats[2] = 0;
  finite.floats[3] = 0;
  finite.pair = {0, 0};
  finite.raw["nan"] = 0.0;
  finite.sample.width = 0;
  for (auto layout : {Layout::Pretty, Layout::Compact}) {
    const auto text = json::to_text(e, layout, json::NonFinite::Zero);
    EXPECT_EQ(text, json::to_text(finite, layout));
    std::string from_value;
    // The rule has to hold in the value writer too, since the value built from the record still
    // contains the non-finite numbers.
    json::Writer(from_value, layout, json::NonFinite::Zero).value(json::to_value(e));
    EXPECT_EQ(from_value, text);
    std::size_t nulls = 0;
    for (auto at = text.find("null"); at != std::string::npos; at = text.find("null", at + 1)) {
      if (text[at + 4] != '"') ++nulls;  // not the key "written_null"
    }
    EXPECT_EQ(nulls, 2u) << text;  // only `written_null` and the raw value's own null
    auto back = json::from_text<Every>(text);
    ASSERT_TRUE(back) << back.error().message;
    // The largest float is finite and must survive unchanged, so the zero rule may not catch
    // numbers at the edge of the range.
    EXPECT_EQ(back->floats[1], std::numeric_limits<float>::max());
    EXPECT_EQ(back->pair, std::make_pair(0.0, 0.0));
    EXPECT_EQ(back->hand, e.hand);
  }
}

TEST(JsonStream, RandomValuesWriteTheSameBytes) {
  // A fixed seed gives the same values on each run, so a failing round can be repeated. The round
  // number is printed with the failure.
  std::mt19937_64 rng(20240611);
  // Random bits are copied into a double, so NaN, infinities, subnormals and very large or small
  // numbers can all turn up. Drawing from a numeric range would miss most of these. Copying with
  // memcpy is the well-defined way to reinterpret the bits.
  const auto any_double = [&] {
    const std::uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  };
  // Gives 0 to 11 arbitrary bytes, which are often not valid UTF-8 and may contain quotes,
  // backslashes, controls or NUL.
  const auto any_text = [&] {
    std::string s(rng() % 12, ' ');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
  };
  for (int round = 0; round < 200; ++round) {
    Every e;
    e.text = any_text();
    // Sizes run from 0 to 2, so empty lists, single elements and elements separated by commas
    // occur at both levels of nesting.
    e.nested.resize(rng() % 3);
    for (auto& ring : e.nested) {
      ring.resize(rng() % 3);
      for (auto& p : ring) p = {any_double(), any_double()};
    }
    e.table[any_text()] = {static_cast<int>(rng())};
    if (rng() % 2) e.omitted = Point{any_double(), 0};
    e.joins = {Mitre{any_double()}, Round{}};
    for (auto& f : e.floats) {
      const auto bits = static_cast<std::uint32_t>(rng());
      std::memcpy(&f, &bits, sizeof f);
    }
    e.pair = {any_double(), any_double()};
    e.low = static_cast<std::int64_t>(rng());
    e.high = rng();
    // The raw value uses random text as a key as well as a string, so escaping and repair are
    // compared in both places.
    e.raw = Value::array({any_double(), any_text(), Value::object({{any_text(), Value::array()}})});
    e.sample.name = any_text();
    e.sample.ratio = static_cast<float>(any_double());
    for (auto layout : {Layout::Pretty, Layout::Compact}) {
      ASSERT_EQ(json::to_text(e, layout), json::write(json::to_value(e), layout)) << round;
    }
  }
}

// Drives the writer by hand, without a form. The caller gives the structure in order, with a key
// before each value in an object, and the writer adds commas, line breaks and indentation itself.
TEST(JsonStream, WriterCallsNestAndIndent) {
  std::string out;
  json::Writer w(out);
  w.begin_object();
  w.key("a");
  w.begin_array();
  w.begin_array();
  w.end_array();
  w.begin_object();
  w.end_object();
  w.integer(-3);
  w.end_array();
  w.key("b\n");
  w.null();
  w.key("c");
  w.number(std::nan(""));
  w.end_object();
  EXPECT_EQ(out,
            "{\n"
            "  \"a\": [\n"
            "    [],\n"
            "    {},\n"
            "    -3\n"
            "  ],\n"
            "  \"b\\n\": null,\n"
            "  \"c\": null\n"
            "}");
  // The outer object, the array under "a" and the container inside that array make three levels.
  // The mark keeps the greatest depth reached, although everything has been closed by now.
  EXPECT_EQ(w.deepest(), 3u);
}

// The largest float is written as 3.4028235e38, just above it; that must read back.
TEST(JsonRoundTrip, LargestFloatReadsBack) {
  // The shortest digits that identify this float lie above it when read as a double. The reader
  // has to accept them because they round back to the largest float: halfway to the next step is
  // about 3.40282357e38, and 3.4028236e38 lies beyond that and is refused.
  constexpr float top = std::numeric_limits<float>::max();
  for (const float f : {top, -top}) {
    const auto text = json::to_text(f, Layout::Compact);
    EXPECT_EQ(text, f > 0 ? "3.4028235e38" : "-3.4028235e38");
    EXPECT_EQ(json::from_text<float>(text).value(), f);
  }
  EXPECT_FALSE(json::from_text<float>("3.4028236e38"));
  EXPECT_FALSE(json::from_text<float>("-3.4028236e38"));
}

// ---- reading text straight into records: the same answer as reading the parsed value ----

// What reading the parsed text gives, as one line: the error or the record written back.
template <class T>
std::string through_value(std::string_view text, json::Duplicates rule) {
  auto parsed = json::parse(text, rule);
  if (!parsed) return "error: " + parsed.error().message;
  // The key order has to match the route it is compared with: strict text reading reports errors
  // in the order given, document reading in sorted key order. With the wrong pairing, a text with
  // two bad fields could yield two different messages.
  auto r = json::from_value<T>(*parsed, rule == json::Duplicates::Reject ? json::KeyOrder::AsGiven : json::KeyOrder::Sorted);
  if (!r) return "error: " + r.error().message;
  // The record is written back as text so that types without an equality operator can be compared
  // too. The prefix keeps a result apart from an error.
  return "read: " + json::to_text(*r, Layout::Compact);
}

// The counterpart of through_value: it picks the direct reader that belongs to the duplicate rule
// and describes the outcome in the same format, so the two strings can be compared.
template <class T>
std::string straight(std::string_view text, json::Duplicates rule) {
  auto r = rule == json::Duplicates::Reject ? json::from_text<T>(text) : json::from_document<T>(text);
  if (!r) return "error: " + r.error().message;
  return "read: " + json::to_text(*r, Layout::Compact);
}

// Compares the two routes under both duplicate rules. It states no expected result, so a text that
// both routes refuse passes only if they refuse it with the same sentence.
template <class T>
void expect_same_reading(std::string_view text) {
  for (const auto rule : {json::Duplicates::Reject, json::Duplicates::KeepLast}) {
    EXPECT_EQ(straight<T>(text, rule), through_value<T>(text, rule))
        << (rule == json::Duplicates::Reject ? "text: " : "document: ") << text;
  }
}

// ---- values stored in another type's form ----

struct Id {
  std::uint32_t value = 0;
  friend bool operator==(const Id&, const Id&) = default;
};
struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};
struct Tagged {
  Id id;
  std::optional<Id> link;
  std::vector<Colour> colours;
  friend bool operator==(const Tagged&, const Tagged&) = default;
};

}  // namespace

// The type is stored as a plain number with no object around it: Id{7} becomes 7. The two
// conversions have to undo each other, or a value would change on its way through text.
template <>
struct json::Form<Id> : json::StoredAs<Id, std::uint32_t> {
  static std::uint32_t stored(const Id& v) { return v.value; }
  static Id restored(std::uint32_t v) { return Id{v}; }
};
// The colour becomes a list of three numbers, and its length and range errors come from the array
// and the byte type. The order r, g, b has to be the same in both functions.
template <>
struct json::Form<Colour> : json::StoredAs<Colour, std::array<std::uint8_t, 3>> {
  static std::array<std::uint8_t, 3> stored(const Colour& c) { return {c.r, c.g, c.b}; }
  static Colour restored(std::array<std::uint8_t, 3> a) { return Colour{a[0], a[1], a[2]}; }
};
template <>
struct json::Form<Tagged> : json::Record<Tagged> {
  static constexpr auto fields = std::tuple{field("id", &Tagged::id), field("link", &Tagged::link).omit_none(),
                                            field("colours", &Tagged::colours)};
};

namespace {

// A wrapped value writes the bytes of what it wraps and reads back with the wrapped
// type's own errors, on the text path and the parsed-value path alike.
TEST(JsonStoredAs, WritesAndReadsAsTheStoredType) {
  // The second id is the largest 32-bit number and the second colour reaches both ends of a byte,
  // so the limits themselves must be written and read without error.
  const Tagged t{Id{7}, Id{4294967295u}, {Colour{1, 2, 3}, Colour{255, 0, 128}}};
  const std::string text = R"({"id":7,"link":4294967295,"colours":[[1,2,3],[255,0,128]]})";
  EXPECT_EQ(json::to_text(t, Layout::Compact), text);
  EXPECT_EQ(json::to_value(t).dump(), text);
  EXPECT_EQ(json::from_text<Tagged>(text).value(), t);

  // Each text breaks one rule of the stored type: an id one past its limit, a fraction, a colour
  // with two parts, and a part one past 255.
  const struct {
    const char* text;
    const char* error;
  } refused[] = {
      {R"({"id":4294967296,"colours":[]})",
       "invalid value: number 4294967296, expected a whole number from 0 to 4294967295"},
      {R"({"id":1.5,"colours":[]})", "invalid type: number 1.5, expected a whole number"},
      {R"({"id":1,"colours":[[1,2]]})", "invalid length 2, expected 3 elements"},
      {R"({"id":1,"colours":[[1,2,256]]})", "invalid value: number 256, expected a whole number from 0 to 255"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(straight<Tagged>(c.text, json::Duplicates::Reject), std::string("error: ") + c.error) << c.text;
    // The line above pins the exact sentence for strict reading. This one extends the check to the
    // value route and to the lenient rule.
    expect_same_reading<Tagged>(c.text);
  }
}

TEST(JsonReadText, AgreesWithTheParsedValueOnEdgeCases) {
  const std::string_view points[] = {
      R"({"x": 1, "y": 2})",
      R"({"y": 2, "x": 1})",
      R"({"x": -0, "y": -0.0})",
      R"({"x": 1e-400, "y": -1e-400})",
      R"({"x": 4.9e-324, "y": 2.4e-324})",
      R"({"x": 1.7976931348623157e308, "y": 1.7976931348623158e308})",
      R"({"x": 18446744073709551615, "y": 18446744073709551616})",
      R"({"x": -9223372036854775808, "y": -9223372036854775809})",
      R"({"x": 0.1e1, "y": 1E+2})",
      R"({"x": 1e400, "y": 0})",
      R"({"x": 01, "y": 0})",
      R"({"x": 1., "y": 0})",
      R"({"x": .5, "y": 0})",
      R"({"x": +1, "y": 0})",
      R"({"x": 1e, "y": 0})",
      R"({"x": "1", "y": 0})",
      R"({"x": 1, "x": 2, "y": 3})",
      R"({"x": "bad", "x": 2, "y": 3})",
      R"({"x": 2, "x": "bad", "y": 3})",
      R"({"x": 1, "y": 2, "z": {"a": [1, {"b": tru}]}})",
      R"({"x": 1, "y": 2, "z": {"k": 1, "k": 2}})",
      R"({"x": 1, "y": 2, "z": "\ud800"})",
      R"({"x": 1, "y": 2, "z": "\udc00\ud800"})",
      R"({"x": 1, "y": 2, "\u0078": 5})",
      R"({"x": 1, "y": 2, "z": "\uD83D\uDE00 \u00e9 \/ \b\f\n\r\t"})",
      "{\"x\": 1, \"y\": 2, \"z\": \"\x01\"}",
      "{\"x\": 1, \"y\": 2, \"z\": \"\xff\"}",
      "{\"x\": 1, \"y\": 2, \"z\": \"\xed\xa0\x80\"}",
      "\xEF\xBB\xBF{\"x\": 1, \"y\": 2}",
      "{\"x\": 1, \"y\": 2} x",
      "{\"x\": 1, \"y\": 2}\n\t ",
      R"({"x": 1, "y": 2,})",
      R"({"x": 1 "y": 2})",
      R"({"x" 1, "y": 2})",
      R"([1, 2])",
      R"([1])",
      R"([1, 2, 3])",
      R"([])",
      R"({"y": "no x"})",
      R"({})",
      "",
      "   ",
      "nul",
      R"("x")",
      R"({"x": 1, "y": 2, "deep": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
  };
  for (const auto text : points) expect_same_reading<Point>(text);

  // These probe enums, variants, ranges and missing fields. In the text with a bad width, padding
  // and name, key order matters: reading starts at width in the order given and at name in sorted
  // order, and both routes have to follow the same rule.
  const std::string_view samples[] = {
      R"({"name": "a", "kind": "Run"})",
      R"({"name": "a", "kind": {"Fill": null}})",
      R"({"name": "a", "kind": {"Fill": 1}})",
      R"({"name": "a", "kind": {"Fill": null, "Run": null}})",
      R"({"name": "a", "kind": {"Fill": null, "Fill": null}})",
      R"({"name": "a", "kind": {}})",
      R"({"name": "a", "kind": "Walk"})",
      R"({"name": "a", "kind": "Run", "join": "Round"})",
      R"({"name": "a", "kind": "Run", "join": {"Mitre": {"limit": 2}}})",
      R"({"name": "a", "kind": "Run", "join": {"Mitre": {"limit": 2}, "Round": null}})",
      R"({"name": "a", "kind": "Run", "join": "Mitre"})",
      R"({"name": "a", "kind": "Run", "join": {"Mitre": {}}})",
      R"({"name": "a", "kind": "Run", "padding": 256, "ratio": 3.5e38})",
      R"({"name": "a", "kind": "Run", "padding": -1, "ratio": "x"})",
      R"({"name": "a", "kind": "Run", "padding": 2.0})",
      R"({"name": "a", "kind": "Run", "padding": 1e2})",
      R"({"name": "a", "kind": "Run", "pts": [{"x": 1, "y": 2}, [3, 4], [5]]})",
      R"({"name": "a", "kind": "Run", "pts": [{"x": 1, "y": 2}, [3, 4, 5]]})",
      R"({"name": "a", "kind": "Run", "anchor": null, "locked": true, "width": 1})",
      R"({"width": "w", "padding": "p", "name": 1})",
      R"({"zzz": [1, 2, {"a": null}], "name": "a", "kind": "Satin", "aaa": "x"})",
      R"(["a", "Fill", 3, 0.5, null, [], true, 2.0, "Round"])",
      R"(["a", "Fill", 3, 0.5, null, [], true, 2.0, "Round", 1])",
      R"(["a"])",
      R"({"name": "a", "name": "b", "kind": "Run"})",
  };
  for (const auto text : samples) expect_same_reading<Sample>(text);

  const Every e = every_kind();
  // Non-finite numbers are written as zero here, since a null in their place would stop the
  // reading at the first one and leave the fields after it untested.
  const std::string every = json::to_text(e, Layout::Pretty, json::NonFinite::Zero);
  expect_same_reading<Every>(every);
  expect_same_reading<Every>(json::to_text(e, Layout::Compact, json::NonFinite::Zero));
  // The repeated keys sit inside a hand-written form and a raw value, which have no field list to
  // notice them.
  expect_same_reading<Every>(R"({"text": "", "hand": [1, "x", {"k": 1, "k": 2}], "raw": {"a": 1, "a": [2]}})");
}

// Byte-level damage to texts of every kind of value: reading the text straight and
// reading its parsed value must agree on every result and every message.
TEST(JsonReadText, AgreesWithTheParsedValueOnDamagedText) {
  // Compact and pretty texts take turns as the starting point, so damage also lands in line breaks
  // and indentation.
  const std::string base[] = {
      json::to_text(every_kind(), Layout::Compact, json::NonFinite::Zero),
      json::to_text(every_kind(), Layout::Pretty, json::NonFinite::Zero),
  };
  // The pieces are chosen to break or reshape the text: brackets and separators, a number beyond
  // the range of a double, a byte that is not UTF-8, an unfinished escape, and keys that can
  // create a repeat.
  const std::string_view pieces[] = {"{", "}", "[", "]", ",", ":", "\"", "\\", "0", "1", "-", ".", "e", "9e999",
                                     "null", "true", "\"a\":", "\"text\":", "\"raw\":", "\xff", "\\u", " ", "\n"};
  std::mt19937 rng(7);
  int checked = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text = base[round % 2];
    const int edits = 1 + static_cast<int>(rng() % 3);
    // An edit may have erased the whole text, and the remainder by its size below would then
    // divide by zero.
    for (int k = 0; k < edits && !text.empty(); ++k) {
      const std::size_t at = rng() % text.size();
      switch (rng() % 4) {
        case 0: text.erase(at, 1 + rng() % 4); break;
        case 1: text.insert(at, pieces[rng() % std::size(pieces)]); break;
        case 2: text.replace(at, 1, pieces[rng() % std::size(pieces)]); break;
        // Copies up to 39 characters from one place to another, which can repeat whole keys or
        // open containers in new places. The length is cut where the text ends.
        default: {
          const std::size_t from = rng() % text.size();
          const std::size_t length = std::min<std::size_t>(rng() % 40, text.size() - from);
          text.insert(at, text.substr(from, length));
        }
      }
    }
    for (const auto rule : {json::Duplicates::Reject, json::Duplicates::KeepLast}) {
      // The value route gives the reference result. An assertion that stops at the first
      // difference is used because the damaged text is printed with it, and one such text is
      // enough to work from.
      const auto want = through_value<Every>(text, rule);
      ASSERT_EQ(straight<Every>(text, rule), want) << text;
      // Two texts that both fail would also agree, so successful reads are counted to show that
      // the comparison covers records as well as errors.
      checked += want.starts_with("read") ? 1 : 0;
    }
  }
  EXPECT_GT(checked, 100);  // the damage leaves enough texts that read
}

TEST(JsonReadText, AFailedStringDescribesNothingOfTheStringBefore) {
  // The second string reuses the buffer the first one's escapes were unescaped into, and
  // breaks off; what the reader describes then must not be read from that buffer.
  json::Reader in(R"(["a\tlonger than the short string buffer", "\n and no end)", json::Duplicates::KeepLast,
                  json::Reader::Pass::Quick);
  in.begin_array();
  ASSERT_TRUE(in.next_element());
  ASSERT_EQ(in.kind(), json::ValueKind::String);
  // The backslash and t in the raw literal are a JSON escape, so this string has to be unescaped
  // into the buffer rather than taken straight from the text.
  EXPECT_EQ(in.string(), "a\tlonger than the short string buffer");
  ASSERT_TRUE(in.next_element());
  // The second string has no closing quote, so it is not reported as a string, and the description
  // may not call it one.
  EXPECT_EQ(in.kind(), json::ValueKind::Other);
  EXPECT_FALSE(in.describe().starts_with("string")) << in.describe();
  // The outcome of the whole reading is settled at the end, where the broken text has to show as a
  // failure.
  EXPECT_FALSE(in.finish());
}

TEST(JsonReadText, NumberBeyondTheDoubleRangeIsNamedWithItsPlace) {
  EXPECT_EQ(json::parse("[1,\n  1e400]").error().message, "the number at line 2, column 3 is out of range");
  // The position is that of the number's first character. The brace, the quoted key, the colon and
  // a space take six columns, so the minus sign stands at column 7.
  EXPECT_EQ(json::from_text<Point>(R"({"x": -1e400, "y": 0})").error().message,
            "the number at line 1, column 7 is out of range");
  // A number can leave the range without an exponent. A hundred thousand digits also show that the
  // message gives the place and does not repeat the number.
  const std::string wide = "{\"x\": " + std::string(100000, '7') + ", \"y\": 0}";
  EXPECT_EQ(json::from_document<Point>(wide).error().message, "the number at line 1, column 7 is out of range");
  // Tiny numbers are not out of range: they read as zero, as the parser has them.
  EXPECT_EQ(json::from_text<Point>(R"({"x": 1e-400, "y": -1e-400})").value(), (Point{0.0, -0.0}));
}

TEST(JsonReadText, CheckFindsWhatParsingFinds) {
  struct Case {
    std::string_view text;
    json::Duplicates rule;
    const char* message;  // empty: the text parses
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps the length of literals that contain NUL, where a conversion from a plain
  // pointer would stop at the first one. In the second case the object takes eight columns, so the
  // NUL stands at column 9. In the text with repeats of both b and c, the inner c is completed
  // first and is the one named.
  const Case cases[] = {
      {R"({"a": [1, {"b": 2}]})", json::Duplicates::Reject, ""},
      // A NUL byte ends the parser's input; what follows it must not be taken unread.
      {"{\"a\": 1}\0{"sv, json::Duplicates::Reject, "the text is not valid JSON (line 1, column 9)"},
      {"\0"sv, json::Duplicates::KeepLast, "the text is not valid JSON (line 1, column 1)"},
      {"{\"a\": \"x\0y\"}"sv, json::Duplicates::Reject, "the text is not valid JSON (line 1, column 9)"},
      {R"({"a": 1, "a": 2})", json::Duplicates::KeepLast, ""},
      {R"({"a": 1, "a": 2})", json::Duplicates::Reject, "duplicate field `a`"},
      {R"({"a": 1, "b": {"c": 1, "c": 2}, "b": 3})", json::Duplicates::Reject, "duplicate field `c`"},
      {"{\"a\": \xff}", json::Duplicates::KeepLast, "the text is not valid UTF-8"},
      {R"({"a": tru})", json::Duplicates::KeepLast, "the text is not valid JSON (line 1, column 10)"},
      {R"({"a": 1e999})", json::Duplicates::KeepLast, "the number at line 1, column 7 is out of range"},
  };
  for (const auto& c : cases) {
    // Checking and parsing get the same text and rule and are each held to the listed sentence, so
    // a text accepted by the check is one that the parser accepts too.
    const auto st = json::check_text(c.text, c.rule);
    const auto parsed = json::parse(c.text, c.rule);
    // Success is turned into an empty string to match the table. The text is printed through
    // PrintToString so that NUL and invalid bytes show up in a failure.
    EXPECT_EQ(st ? std::string() : st.error().message, c.message) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(parsed ? std::string() : parsed.error().message, c.message) << testing::PrintToString(std::string(c.text));
  }
}

}  // namespace
