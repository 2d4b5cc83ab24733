/*
 * Checks the schema kinds, the builders that combine them and the JSON Schema they write. A table
 * row pairs a schema with JSON text; `check` parses and validates it through `problems_of` and
 * compares the whole list of messages, so wording, order and count all matter. The builder tests
 * also look into `Schema::kind`, and the writer tests compare compact text or single values. The
 * last test builds its values in code, because they are too deep or too long to spell out.
 */
#include "zorl/commands/schema.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace schema_test {

namespace {

namespace json = zorl::core::json;
using namespace zorl::commands::schema;

json::Value parsed(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v.value_or(json::Value());
}

// A result that holds no list becomes an empty one, so a row with `{}` as its problems means that
// the value passes.
std::vector<std::string> problems_of(const Schema& s, std::string_view text) {
  return s.validate(parsed(text)).value_or(std::vector<std::string>{});
}

std::string compact(const Schema& s) { return json::write(s.to_json(), json::Layout::Compact); }

// Edge cases for bounds: no number compares below or above NaN, and none lies above infinity, so
// neither may produce a problem.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct Case {
  const char* what;
  Schema schema;
  std::string_view value;
  std::vector<std::string> problems;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(problems_of(c.schema, c.value), c.problems) << c.what << ": " << c.value;
}

// `params` names the value at the top, and a bare `Schema()` is an object schema without members.
// Whole and broken numbers share one word: 1 and 1.5 are both "a number".
TEST(SchemaWalk, TypeProblemsNameTheKindAndTheValue) {
  check({
      {"object", Schema(), "null", {"params: must be an object, not null"}},
      {"object", Schema(), "1.5", {"params: must be an object, not a number"}},
      {"text", Text{}, "1", {"params: must be text, not a number"}},
      {"number", Number{}, "\"1\"", {"params: must be a number, not text"}},
      {"integer", Integer{}, "true", {"params: must be a whole number, not true or false"}},
      {"boolean", Boolean{}, "[]", {"params: must be true or false, not a list"}},
      {"one of", one_of({"a"}), "{}", {"params: must be one of its choices, not an object"}},
      {"list", array(Text{}), "null", {"params: must be a list, not null"}},
      {"list", array(Text{}), "{\"0\":1}", {"params: must be a list, not an object"}},
      {"boolean", Boolean{}, "false", {}},
      // After a type problem nothing else is checked for that value.
      {"bounded text", Text{.min_len = 5}, "7", {"params: must be text, not a number"}},
  });
}

// Missing names come first, in the order they were required (b before a in the last row); then the
// value's members by name, whatever their order in the text. So `{"zz":1,"apple":2}` gives path,
// apple, zz.
TEST(SchemaWalk, ObjectsReportRequiredThenMembersInNameOrder) {
  const Schema ab = Schema().prop("a", Text{}, "").prop("b", Number{}, "");
  const Schema open = Schema().required_prop("path", Text{}, "The design to open").prop("zoom", Number{});
  const Schema never = Schema().require({"x"});
  check({
      {"empty", Schema(), "{}", {}},
      {"empty", Schema(), "{\"x\":1}", {"x: isn't a parameter (this takes none)"}},
      {"a, b", ab, "{\"c\":1}", {"c: isn't a parameter (it takes a, b)"}},
      {"a, b", ab, "{\"a\":\"x\",\"b\":2}", {}},
      {"required and unknown",
       open,
       "{\"zz\":1,\"apple\":2}",
       {"path: is required", "apple: isn't a parameter (it takes path, zoom)",
        "zz: isn't a parameter (it takes path, zoom)"}},
      // Ascending byte order: capitals before small letters, UTF-8 after ASCII.
      {"byte order",
       Schema(),
       "{\"\xC3\xA9\":1,\"a\":1,\"Z\":1}",
       {"Z: isn't a parameter (this takes none)", "a: isn't a parameter (this takes none)",
        "\xC3\xA9: isn't a parameter (this takes none)"}},
      {"members in name order",
       Schema().prop("b", Integer{}).prop("a", Integer{}),
       "{\"b\":\"x\",\"a\":\"y\"}",
       {"a: must be a whole number, not text", "b: must be a whole number, not text"}},
      // A name required but never added fails every value.
      {"never added", never, "{}", {"x: is required"}},
      {"never added", never, "{\"x\":1}", {"x: isn't a parameter (this takes none)"}},
      {"two required",
       Schema().required_prop("b", Text{}).required_prop("a", Text{}),
       "{}",
       {"b: is required", "a: is required"}},
  });
}

// The first member name replaces `params`, while an index is appended to it: `size.width` but
// `params[0]`. Indexes count from 0, so in `[1,2,-1]` the -1 is `points[2]`, and in
// `[[1],[2,2.5]]` the 2.5 is `params[1][1]`.
TEST(SchemaWalk, PathsNameMembersAndItems) {
  const Schema size = Schema().prop("size", Schema().prop("width", Number{.min = 1}));
  const Schema points = Schema().prop("points", array(Integer{.min = 0}));
  const Schema deep =
      Schema().prop("a", Schema().prop("b", Schema().prop("c", array(Schema().prop("d", Boolean{})))));
  check({
      {"member", size, "{\"size\":{\"width\":0}}", {"size.width: it must be at least 1"}},
      {"member", size, "{\"size\":{\"height\":0}}", {"size.height: isn't a parameter (it takes width)"}},
      {"item", points, "{\"points\":[1,2,-1]}", {"points[2]: it must be at least 0"}},
      {"item at the top", array(Text{}), "[1,\"x\",null]",
       {"params[0]: must be text, not a number", "params[2]: must be text, not null"}},
      {"deep", deep, "{\"a\":{\"b\":{\"c\":[{\"d\":true},{\"d\":0}]}}}", {"a.b.c[1].d: must be true or false, not a number"}},
      {"list of lists", array(array(Integer{})), "[[1],[2,2.5]]", {"params[1][1]: must be a whole number, not 2.5"}},
  });
}

// A whole number is judged by its value, not its spelling: 3.0 passes, and 1e300 only breaks the
// upper bound. Bounds include their own value, so 2 passes for a maximum of 2. Messages write
// bounds in plain digits, 0.0000001 for 1e-7, while a rejected value may keep its exponent.
TEST(SchemaWalk, NumbersIntegersAndTheirBounds) {
  const Schema min1 = Integer{.min = 1};
  // The row with 18446744073709551615, which is 2^64 - 1, guards against a signed 64-bit
  // conversion: wrapped to -1, the value would be reported as below 1 instead of above 2.
  const Schema one_two = Integer{.min = 1, .max = 2};
  check({
      {"integer", min1, "3", {}},
      {"integer", min1, "3.0", {}},
      {"integer", min1, "3.5", {"params: must be a whole number, not 3.5"}},
      {"integer", min1, "0", {"params: it must be at least 1"}},
      {"integer", one_two, "0.5", {"params: must be a whole number, not 0.5"}},  // bounds skipped
      {"integer", one_two, "-7", {"params: it must be at least 1"}},
      {"integer", one_two, "2", {}},
      {"integer", one_two, "1e300", {"params: it must be at most 2"}},
      {"integer", one_two, "18446744073709551615", {"params: it must be at most 2"}},
      {"integer", Integer{}, "1e-7", {"params: must be a whole number, not 1e-7"}},
      {"number", Number{.min = 0.5, .max = 3.0}, "0.25", {"params: it must be at least 0.5"}},
      {"number", Number{.min = 0.5, .max = 3.0}, "4", {"params: it must be at most 3"}},
      {"number", Number{.min = 0.5, .max = 3.0}, "3", {}},
      // The bounds are checked independently.
      {"number", Number{.min = 5, .max = 1}, "3", {"params: it must be at least 5", "params: it must be at most 1"}},
      {"NaN bound", Number{.min = nan, .max = nan}, "-1e300", {}},
      {"infinite bound", Number{.max = inf}, "1e308", {}},
      {"whole to 10^15", Number{.max = 999999999999999.0}, "1e16", {"params: it must be at most 999999999999999"}},
      {"plain beyond", Number{.max = 1e15}, "1e16", {"params: it must be at most 1000000000000000"}},
      {"plain beyond", Number{.max = 1e20}, "1e21", {"params: it must be at most 100000000000000000000"}},
      {"small", Number{.max = 1e-7}, "1", {"params: it must be at most 0.0000001"}},
      {"negative", Number{.min = -2.5}, "-3", {"params: it must be at least -2.5"}},
  });
}

// Lengths count characters, not bytes: three emoji take twelve bytes and still fit a maximum of 3.
// Choices are compared exactly, so a capital or a trailing blank makes a different text. For a
// list, the problem with the count comes before those of the items.
TEST(SchemaWalk, TextsChoicesAndLists) {
  check({
      {"text", Text{.max_len = 3}, "\"\xC3\xA9\xC3\xA8\xC3\xAA\"", {}},  // three accented letters, six bytes
      {"text", Text{.max_len = 3}, "\"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\"", {}},
      {"text", Text{.max_len = 3}, "\"abcd\"", {"params: its length must be at most 3"}},
      {"text", Text{.min_len = 2}, "\"a\"", {"params: its length must be at least 2"}},
      {"text", Text{.min_len = 0.5}, "\"\"", {"params: its length must be at least 0.5"}},
      {"one of", one_of({"left", "right"}), "\"up\"", {"params: \"up\" isn't one of \"left\", \"right\""}},
      {"one of", one_of({"left", "right"}), "\"Left\"", {"params: \"Left\" isn't one of \"left\", \"right\""}},
      {"one of", one_of({"left", "right"}), "\"right\"", {}},
      {"one of", one_of({"left", "right"}), "\"left \"", {"params: \"left \" isn't one of \"left\", \"right\""}},
      // The count and every item are all reported.
      {"list",
       List{.min_items = 2, .max_items = 3, .items = Integer{}},
       "[1.5]",
       {"params: its number of items must be at least 2", "params[0]: must be a whole number, not 1.5"}},
      {"list", List{.min_items = 2, .max_items = 3, .items = Integer{}}, "[1,2,3,4]",
       {"params: its number of items must be at most 3"}},
      {"list", List{.min_items = 2, .max_items = 3, .items = Integer{}}, "[1,2]", {}},
  });
}

// Adding a name again drops the earlier entry instead of keeping both: a, b, a leaves b, a, with
// `a` now an integer. The new order also shows in the message's list of names.
TEST(SchemaBuilders, PropReplacesAndMovesToTheEnd) {
  const Schema s = Schema().prop("a", Text{}).prop("b", Text{}).prop("a", Integer{});
  EXPECT_EQ(problems_of(s, "{\"c\":1}"), std::vector<std::string>{"c: isn't a parameter (it takes b, a)"});
  EXPECT_EQ(problems_of(s, "{\"a\":\"x\"}"), std::vector<std::string>{"a: must be a whole number, not text"});
  const auto& props = std::get<Object>(s.kind).props;
  ASSERT_EQ(props.size(), 2u);
  EXPECT_EQ(props[1].name, "a");
}

// Names keep the place of their first mention, across calls too: a, a, b, then b, c gives a, b, c,
// and an empty call adds nothing.
TEST(SchemaBuilders, RequireKeepsEachNameOnceAndOtherKindsComeBackUnchanged) {
  const Schema s = Schema().require({"a", "a", "b"}).require({"b", "c"}).require({});
  EXPECT_EQ(std::get<Object>(s.kind).required, (std::vector<std::string>{"a", "b", "c"}));
  // A text schema has no members to add to, so all three builder calls must leave it alone; the
  // written schema would otherwise show `properties` or `required`.
  const Schema text = Schema(Text{.max_len = 2}).prop("a", Text{}).required_prop("b", Text{}).require({"c"});
  EXPECT_EQ(compact(text), R"({"maxLength":2,"type":"string"})");
  // The builders also leave a schema that is only read alone.
  const Schema base = Schema().prop("a", Text{});
  const Schema more = base.prop("b", Text{});
  EXPECT_EQ(std::get<Object>(base.kind).props.size(), 1u);
  EXPECT_EQ(std::get<Object>(more.kind).props.size(), 2u);
}

// Changing the source after the copy, then moving the copy, shows that the nested list schema
// belongs to its holder: if `b` shared storage with `a`, assigning to `a` could change or free
// what `moved` reads.
TEST(SchemaBuilders, CopiesOwnTheirNestedSchemas) {
  Schema a = Schema().prop("x", array(Text{}));
  Schema b = a;
  a = Schema();
  Schema moved = std::move(b);
  EXPECT_EQ(problems_of(moved, "{\"x\":[1]}"), std::vector<std::string>{"x[0]: must be text, not a number"});
  // A list made without items checks them against the empty object schema.
  EXPECT_EQ(problems_of(List{}, "[{}, 1]"), std::vector<std::string>{"params[1]: must be an object, not a number"});
}

TEST(SchemaToJson, WritesJsonSchemaWithMembersInNameOrder) {
  EXPECT_EQ(compact(Schema().required_prop("path", Text{}, "The design to open")),
            R"({"additionalProperties":false,"properties":{"path":{"description":"The design to open","type":"string"}},"required":["path"],"type":"object"})");
  EXPECT_EQ(compact(Schema()), R"({"additionalProperties":false,"properties":{},"type":"object"})");

  const Schema s = Schema()
                       .prop("zoom", Number{.min = 0.5, .max = 3.0}, "")
                       .prop("ways", List{.min_items = 1, .items = one_of({"up", "down"})}, "Which ways")
                       .prop("Name", Text{.min_len = 1, .max_len = 40})
                       .prop("count", Integer{.min = -inf, .max = nan})
                       .prop("on", Boolean{})
                       .require({"ways", "count"});
  // Members sort by bytes, so `Name` comes before `count`, but `required` keeps the order of the
  // call. An empty description and a bound that was not set are left out; a bound set to infinity
  // or NaN becomes null, since JSON has no such numbers.
  EXPECT_EQ(compact(s),
            "{\"additionalProperties\":false,\"properties\":{"
            "\"Name\":{\"maxLength\":40,\"minLength\":1,\"type\":\"string\"},"
            "\"count\":{\"maximum\":null,\"minimum\":null,\"type\":\"integer\"},"
            "\"on\":{\"type\":\"boolean\"},"
            "\"ways\":{\"description\":\"Which ways\",\"items\":{\"enum\":[\"up\",\"down\"],\"type\":\"string\"},"
            "\"minItems\":1,\"type\":\"array\"},"
            "\"zoom\":{\"maximum\":3,\"minimum\":0.5,\"type\":\"number\"}},"
            "\"required\":[\"ways\",\"count\"],\"type\":\"object\"}");
}

// The limit lies just below 10^15: 999999999999999 is written as an integer, 1e15 and -1e15 as
// floating-point numbers. Negative zero turns into a plain 0.
TEST(SchemaToJson, BoundsAreIntegersWhenWholeAndSmall) {
  struct BoundCase {
    double bound;
    json::Value expected;
  };
  const BoundCase cases[] = {
      {3.0, json::Value(3)},
      {-0.0, json::Value(0)},
      {0.5, json::Value(0.5)},
      {999999999999999.0, json::Value(999999999999999)},
      {1e15, json::Value(1e15)},
      {-1e15, json::Value(-1e15)},
      {inf, json::Value(nullptr)},
      {nan, json::Value(nullptr)},
  };
  for (const BoundCase& c : cases) {
    const json::Value doc = Schema(Number{.max = c.bound}).to_json();
    EXPECT_EQ(doc["maximum"], c.expected) << c.bound;
    // Equality of JSON values can hold between an integer 3 and a floating-point 3.0, so the type
    // is compared separately.
    EXPECT_EQ(doc["maximum"].type(), c.expected.type()) << c.bound;
  }
}

TEST(SchemaWalk, ReadsOnlyAsDeepAsTheSchemaAndCollectsEveryItem) {
  // A value far deeper than any text would be allowed to nest.
  json::Value deep = json::Value::array();
  for (int i = 0; i < 100000; ++i) {
    json::Value outer = json::Value::array();
    outer.push_back(std::move(deep));
    deep = std::move(outer);
  }
  std::vector<std::string> problems;
  // The schema is two lists deep, so the walk reads `params` and `params[0]`, then finds a list
  // where it wants an integer. It reports one problem there and doesn't enter the remaining
  // levels.
  array(array(Integer{})).walk(deep, "params", problems);
  EXPECT_EQ(problems, std::vector<std::string>{"params[0][0]: must be a whole number, not a list"});

  json::Value many = json::Value::array();
  // No limit cuts the report short: 100000 wrong items give 100000 problems, the last at index
  // 99999.
  for (int i = 0; i < 100000; ++i) many.push_back("x");
  const auto all = array(Integer{}).validate(many);
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 100000u);
  EXPECT_EQ(all->back(), "params[99999]: must be a whole number, not text");
}

}  // namespace

}  // namespace schema_test
