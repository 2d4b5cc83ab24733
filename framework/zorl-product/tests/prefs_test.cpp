/*
 * Checks how a preference value travels from raw input to disk: a Field accepts, clamps or rejects
 * it, Values keeps the accepted result under the field's id, and Schema supplies the fields, their
 * pages, the defaults and the search. Many tests lean on the same six field constants, often
 * through small_schema(), so a change to one id, range, label or position shifts expectations in
 * several tests at once. Schemas and values are built anew inside the tests, which therefore share
 * no mutable state and need no particular order.
 */
#include "zorl/product/prefs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/scratch.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::product::prefs {
namespace prefs_test {
namespace {

using test_support::read_file;
using test_support::Scratch;
using Strings = std::vector<std::string>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::int64_t i64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t i64_max = std::numeric_limits<std::int64_t>::max();

// The page is the part of the id before the first dot, so "appearance.ui_scale" lands on page
// "appearance". An id without a dot would become its own page, because find() then returns npos
// and substr() takes the whole string.
Field make(std::string id, FieldKind kind, Def def, std::string section = "Main") {
  Field f;
  // Has to come before the next line moves id away; the label reads f.id for the same reason.
  f.page = id.substr(0, id.find('.'));
  f.id = std::move(id);
  f.label = "Label of " + f.id;
  f.section = std::move(section);
  f.kind = std::move(kind);
  f.default_value = std::move(def);
  return f;
}

const Field flag = make("x.flag", kind::Bool{}, Def::boolean(false));
// The narrow range makes both clamps visible: -5 is stored as 0 and 100 as 7.
const Field accent = make("appearance.accent", kind::Whole{.min = 0, .max = 7, .step = 1, .unit = {}}, Def::whole(0));
// Spans all of int64, so no tighter bound hides the conversion from double, which has to saturate
// by itself.
const Field wide = make("x.wide", kind::Whole{.min = i64_min, .max = i64_max, .step = 1, .unit = {}}, Def::whole(0));
const Field scale =
    make("appearance.ui_scale", kind::Number{.decimals = 0, .min = 50, .max = 250, .step = 5, .unit = " %"},
         Def::number(100.0));
const Field vision = make("x.vision", kind::Choice{{{"off", "Off"}, {"protan", "Protan"}}}, Def::choice("off"));
const Field name = make("x.name", kind::Text{120}, Def::text(""));

// A rejection reads as the field id, the value in JSON form and the reason, which is why a quote
// appears escaped, 2.0 keeps its decimal, and NaN and the infinities show as null. Numbers out of
// range are clamped, not refused. A double passes as whole when it has no fraction: 3.0 is stored
// as the integer 3, while 3.5 is rejected.
TEST(FieldAccept, EveryKindAgainstEveryValue) {
  struct Case {
    const Field* field;
    Value given;
    std::optional<Value> stored;  // nullopt: rejected with `message`
    const char* message = "";
  };
  // For the wide field, 9.3e18 lies above the int64 maximum of about 9.22e18 and must be capped
  // before the cast, which would otherwise be undefined. The double -9223372036854775808.0 is
  // exactly the minimum and 4503599627370496.0 is 2^52, so both convert without loss.
  const Case cases[] = {
      {&flag, true, true},
      {&flag, false, false},
      {&flag, std::int64_t{1}, {}, "x.flag: 1 isn't a true or false"},
      {&flag, 1.5, {}, "x.flag: 1.5 isn't a true or false"},
      {&flag, std::string("a\"b"), {}, "x.flag: \"a\\\"b\" isn't a true or false"},

      {&accent, std::int64_t{3}, std::int64_t{3}},
      {&accent, std::int64_t{-5}, std::int64_t{0}},
      {&accent, std::int64_t{100}, std::int64_t{7}},
      {&accent, 3.0, std::int64_t{3}},
      {&accent, -0.0, std::int64_t{0}},
      {&accent, 1e300, std::int64_t{7}},  // saturated, then clamped
      {&accent, 3.5, {}, "appearance.accent: 3.5 isn't a whole number"},
      {&accent, nan, {}, "appearance.accent: null isn't a whole number"},
      {&accent, inf, {}, "appearance.accent: null isn't a whole number"},
      {&accent, std::string("blue"), {}, "appearance.accent: \"blue\" isn't a whole number"},
      {&accent, true, {}, "appearance.accent: true isn't a whole number"},
      {&wide, 1e300, i64_max},
      {&wide, -1e300, i64_min},
      {&wide, 9.3e18, i64_max},
      {&wide, -9223372036854775808.0, i64_min},
      {&wide, 4503599627370496.0, std::int64_t{4503599627370496}},

      {&scale, std::int64_t{300}, 250.0},
      {&scale, std::int64_t{10}, 50.0},
      {&scale, std::int64_t{120}, 120.0},
      {&scale, 100.5, 100.5},
      {&scale, -1e308, 50.0},
      {&scale, nan, {}, "appearance.ui_scale: null isn't a number"},
      {&scale, -inf, {}, "appearance.ui_scale: null isn't a number"},
      {&scale, false, {}, "appearance.ui_scale: false isn't a number"},
      {&scale, std::string("big"), {}, "appearance.ui_scale: \"big\" isn't a number"},

      {&vision, std::string("protan"), std::string("protan")},
      {&vision, std::string("Protan"), {}, "x.vision: \"Protan\" isn't one of its choices"},
      {&vision, std::string(""), {}, "x.vision: \"\" isn't one of its choices"},
      {&vision, std::int64_t{1}, {}, "x.vision: 1 isn't a choice"},
      {&vision, 0.5, {}, "x.vision: 0.5 isn't a choice"},

      {&name, std::string("short"), std::string("short")},
      {&name, true, {}, "x.name: true isn't a text"},
      {&name, 2.0, {}, "x.name: 2.0 isn't a text"},
  };
  for (const auto& c : cases) {
    const auto got = c.field->accept(c.given);
    if (c.stored) {
      // The message is streamed only when the assertion fails, so error() is not called on a
      // result that holds a value.
      ASSERT_TRUE(got) << c.field->id << ": " << got.error();
      // Variants that hold different alternatives are unequal anyway; comparing the index first
      // makes a wrong stored type, such as 3.0 instead of 3, plain in the failure output.
      EXPECT_EQ(got->index(), c.stored->index()) << c.field->id;
      EXPECT_EQ(*got, *c.stored) << c.field->id;
    } else {
      ASSERT_FALSE(got) << c.field->id;
      EXPECT_EQ(got.error(), c.message);
    }
  }
}

// The limit of 120 counts Unicode scalar values, not bytes, so a multi-byte character is never
// split.
TEST(FieldAccept, TextIsCutByScalarValues) {
  std::string text;
  for (int i = 0; i < 130; ++i) text += (i % 2 == 0) ? "\xF0\x9F\xA7\xB5" : "a";  // U+1F9F5 and a
  const auto got = name.accept(text);
  ASSERT_TRUE(got);
  const auto& stored = std::get<std::string>(*got);
  EXPECT_EQ(core::utf8::count(stored), 120u);
  // The input alternates 4-byte and 1-byte characters, so 120 of them are 60 pairs: 60 * 4 + 60 =
  // 300 bytes out of the 325 built above.
  EXPECT_EQ(stored, text.substr(0, 60 * 4 + 60));
  // Bytes that are not UTF-8 are repaired before the cut, so what is stored can be saved.
  const auto repaired = name.accept(std::string("ok\xff"));
  ASSERT_TRUE(repaired);
  EXPECT_EQ(std::get<std::string>(*repaired), "ok\xEF\xBF\xBD");
}

// Page x is added first but has the higher group, and the fields of the two pages are interleaved.
// That lets the tests tell insertion order from group order, and filtering by page from plain
// copying.
Schema small_schema() {
  Schema s;
  s.add_page({.id = "x", .title = "Extras", .icon = "prefs_x", .summary = "Odds and ends.", .keywords = {}, .group = 5});
  s.add_page({.id = "appearance", .title = "Appearance", .icon = "prefs_appearance", .summary = "Looks.",
              .keywords = {"dark mode"}, .group = 1});
  s.add_fields({flag, accent, wide, scale, vision, name});
  return s;
}

TEST(ValuesSet, StoresTheAcceptedValueAndReportsAChange) {
  const Schema schema = small_schema();
  Values v;
  // The result carries two facts: an error when the value is refused, otherwise whether the stored
  // value changed. Here 300 is clamped to 250.0 and stored for the first time.
  EXPECT_EQ(v.set(schema, "appearance.ui_scale", std::int64_t{300}), true);
  EXPECT_EQ(v.get("appearance.ui_scale"), Value(250.0));
  // Equal to what the clamp above stored, so the call succeeds but reports no change.
  EXPECT_EQ(v.set(schema, "appearance.ui_scale", 250.0), false);
  EXPECT_EQ(v.set(schema, "appearance.ui_scale", 120.0), true);

  EXPECT_EQ(v.set(schema, "nope", true), std::unexpected(std::string("nope isn't a setting")));
  EXPECT_EQ(v.set(schema, "appearance.ui_scale", std::string("big")),
            std::unexpected(std::string("appearance.ui_scale: \"big\" isn't a number")));
  EXPECT_EQ(v.get("appearance.ui_scale"), Value(120.0));  // a rejection changes nothing
  EXPECT_EQ(v.get("nope"), std::nullopt);
  // Neither the unknown id nor the refused text left an entry behind.
  EXPECT_EQ(v.values.size(), 1u);
}

// A getter does not fail: a missing key or a value of an unsuitable type gives false, an empty
// text or zero. The two number types convert into each other, with whole() truncating, saturating
// at the int64 limits and turning NaN into 0.
TEST(ValuesRead, TypedGettersWithFallbacks) {
  Values v;
  // Filled directly instead of through set(), because accept() would refuse the NaN and no schema
  // is involved.
  v.values = {{"b", true},        {"t", std::string("hi")}, {"w", std::int64_t{-4}}, {"n", -2.7},
              {"big", 1e300},     {"small", -1e300},        {"nan", nan}};
  EXPECT_TRUE(v.boolean("b"));
  EXPECT_FALSE(v.boolean("t"));
  EXPECT_FALSE(v.boolean("missing"));
  EXPECT_EQ(v.text("t"), "hi");
  EXPECT_EQ(v.text("b"), "");
  EXPECT_EQ(v.whole("w"), -4);
  EXPECT_EQ(v.whole("n"), -2);  // toward zero
  EXPECT_EQ(v.whole("big"), i64_max);
  EXPECT_EQ(v.whole("small"), i64_min);
  EXPECT_EQ(v.whole("nan"), 0);
  EXPECT_EQ(v.whole("t"), 0);
  EXPECT_EQ(v.number("n"), -2.7);
  EXPECT_EQ(v.number("w"), -4.0);
  EXPECT_EQ(v.number("b"), 0.0);
  EXPECT_EQ(v.number("missing"), 0.0);
}

// A key counts as changed when its values differ or when just one side has it, so the answer is
// the same from either side.
TEST(ValuesChangedFrom, KeysWhoseValuesDiffer) {
  const auto set = [](std::initializer_list<std::pair<const std::string, Value>> list) {
    Values v;
    v.values = list;
    return v;
  };
  const Values a1 = set({{"a", std::int64_t{1}}});
  const Values a1b = set({{"a", std::int64_t{1}}, {"b", true}});
  EXPECT_EQ(a1.changed_from(a1b), Strings{"b"});
  EXPECT_EQ(a1b.changed_from(a1), Strings{"b"});
  EXPECT_EQ(a1.changed_from(a1), Strings{});
  EXPECT_EQ(set({{"a", std::int64_t{1}}}).changed_from(set({{"a", 1.0}})), Strings{"a"});  // another variant
  EXPECT_EQ(set({{"n", nan}}).changed_from(set({{"n", nan}})), Strings{"n"});               // NaN equals nothing
  // Key a is equal on both sides, b differs, c exists only on the left and d only on the right.
  // The result is in key order, not in the order written here.
  EXPECT_EQ(set({{"c", true}, {"a", std::string("x")}, {"b", 2.0}})
                .changed_from(set({{"b", 3.0}, {"d", false}, {"a", std::string("x")}})),
            (Strings{"b", "c", "d"}));
}

// Saving merges two sources into one object: typed entries from `values` and raw JSON text from
// `extra`.
TEST(ValuesSave, SortedPrettyWithoutAFinalLineFeed) {
  Values v;
  // Keys are sorted by byte, so "Zeta" precedes "a.w" because capitals have smaller codes. Doubles
  // keep a decimal part, 100.0 and not 100, which keeps them distinct from whole numbers in the
  // file; NaN has no JSON form and is written as null.
  v.values = {{"b", true},
              {"a.w", std::int64_t{3}},
              {"n", 100.0},
              {"step", 0.05},
              {"t", std::string("x \"y\"")},
              {"z", nan},
              {"Zeta", std::int64_t{-1}}};
  // The text is parsed and laid out again, so the list gets one element per line while the empty
  // object stays "{}". Key b exists in both maps, and the typed value wins.
  v.extra = {{"app.list", "[1, 2.0]"}, {"b", "\"replaced by the value\""}, {"app.empty", "{}"}};
  Scratch s;
  // Nothing in this test creates the settings folder beforehand; save() has to make the parent
  // itself.
  ASSERT_TRUE(v.save(s / "settings" / "prefs.json"));
  EXPECT_EQ(read_file(s / "settings" / "prefs.json"),
            "{\n"
            "  \"Zeta\": -1,\n"
            "  \"a.w\": 3,\n"
            "  \"app.empty\": {},\n"
            "  \"app.list\": [\n"
            "    1,\n"
            "    2.0\n"
            "  ],\n"
            "  \"b\": true,\n"
            "  \"n\": 100.0,\n"
            "  \"step\": 0.05,\n"
            "  \"t\": \"x \\\"y\\\"\",\n"
            "  \"z\": null\n"
            "}");

  // An object kept in `extra` is stored with its keys in byte order as well, in arrays too.
  Values nested;
  // Sorting goes through every level: A, b, width outside, then a, z, and finally x before y
  // inside the array's object. Array elements themselves keep their order.
  nested.extra = {{"app.window", R"({"width": 3, "b": {"z": null, "a": [{"y": 1, "x": 2}]}, "A": "x"})"}};
  ASSERT_TRUE(nested.save(s / "nested.json"));
  EXPECT_EQ(read_file(s / "nested.json"),
            "{\n"
            "  \"app.window\": {\n"
            "    \"A\": \"x\",\n"
            "    \"b\": {\n"
            "      \"a\": [\n"
            "        {\n"
            "          \"x\": 2,\n"
            "          \"y\": 1\n"
            "        }\n"
            "      ],\n"
            "      \"z\": null\n"
            "    },\n"
            "    \"width\": 3\n"
            "  }\n"
            "}");

  ASSERT_TRUE(Values{}.save(s / "empty.json"));
  EXPECT_EQ(read_file(s / "empty.json"), "{}");

  test_support::write_file(s / "blocker", "file");
  // A regular file stands where the parent folder would have to be, so save() must report failure.
  EXPECT_FALSE(v.save(s / "blocker" / "prefs.json"));
}

// Adding a known id overwrites that entry where it stands, and a new id goes to the end; this
// holds for fields and pages alike.
TEST(SchemaBuild, ReplacesInPlaceByIdAndKeepsOrder) {
  Schema s = small_schema();
  Field renamed = accent;
  renamed.label = "Accent";
  s.add_fields({renamed, make("x.extra", kind::Bool{}, Def::boolean(true), "Other")});
  std::vector<std::string> ids;
  for (const auto& f : s.fields) ids.push_back(f.id);
  EXPECT_EQ(ids, (Strings{"x.flag", "appearance.accent", "x.wide", "appearance.ui_scale", "x.vision", "x.name",
                          "x.extra"}));
  EXPECT_EQ(s.field("appearance.accent")->label, "Accent");
  EXPECT_EQ(s.field("missing"), nullptr);

  // The whole page is replaced, group included, yet it keeps index 0 in page_list.
  s.add_page({.id = "x", .title = "Extras 2", .icon = "prefs_x", .summary = "", .keywords = {}, .group = 0});
  ASSERT_EQ(s.page_list.size(), 2u);
  EXPECT_EQ(s.page_list[0].title, "Extras 2");
  EXPECT_EQ(s.page("x")->group, 0);
  EXPECT_EQ(s.page("y"), nullptr);

  s.set_help("x.name", "Your name.");
  // An unknown id is skipped silently and creates no field.
  s.set_help("missing", "ignored");
  EXPECT_EQ(s.field("x.name")->help, "Your name.");

  s.fields.push_back(flag);  // a duplicate id, put there by hand
  s.remove_field("x.flag");
  EXPECT_EQ(s.field("x.flag"), nullptr);
  // Seven fields plus the duplicate make eight, and removal takes out both entries with that id,
  // leaving six.
  EXPECT_EQ(s.fields.size(), 6u);
  EXPECT_EQ(s.fields.front().id, "appearance.accent");
}

TEST(SchemaQuery, PagesFieldsSectionsDefaults) {
  Schema s = small_schema();
  // Shares group 1 with appearance, so only the order of adding decides which of the two comes
  // first.
  s.add_page({.id = "y", .title = "Y", .icon = "prefs_y", .summary = "", .keywords = {}, .group = 1});
  std::vector<std::string> order;
  for (const auto& p : s.pages()) order.push_back(p.id);
  EXPECT_EQ(order, (Strings{"appearance", "y", "x"}));  // by group, stable within one

  // x.again returns to section Main after Other has begun. Sections are listed once, by first
  // appearance, while fields stay in schema order and are not regrouped by section.
  s.add_fields({make("x.later", kind::Bool{}, Def::boolean(true), "Other"),
                make("x.again", kind::Bool{}, Def::boolean(true), "Main")});
  std::vector<std::string> on_x;
  for (const auto& f : s.fields_on("x")) on_x.push_back(f.id);
  EXPECT_EQ(on_x, (Strings{"x.flag", "x.wide", "x.vision", "x.name", "x.later", "x.again"}));
  EXPECT_EQ(s.sections_on("x"), (Strings{"Main", "Other"}));
  EXPECT_TRUE(s.fields_on("nothing").empty());

  s.fields.push_back(make("x.flag", kind::Bool{}, Def::boolean(true)));  // the later one wins
  const Values d = s.defaults();
  EXPECT_EQ(d.get("x.flag"), Value(true));
  EXPECT_EQ(d.get("appearance.ui_scale"), Value(100.0));
  EXPECT_EQ(d.get("x.vision"), Value(std::string("off")));
  EXPECT_EQ(d.get("appearance.accent"), Value(std::int64_t{0}));
  EXPECT_TRUE(d.extra.empty());
}

// restore_page() puts one page's defaults back and returns the ids it had to change, so a page
// already at its defaults gives an empty list.
TEST(SchemaQuery, RestorePage) {
  const Schema s = small_schema();
  Values v = s.defaults();
  EXPECT_EQ(s.restore_page("appearance", v), Strings{});
  EXPECT_EQ(v.values, s.defaults().values);

  // Tests only that set() accepted the value; the bool inside the result is not looked at.
  ASSERT_TRUE(v.set(s, "appearance.ui_scale", 150.0));
  // An absent entry counts as different from its default, so it is filled in again and reported.
  v.values.erase("appearance.accent");
  ASSERT_TRUE(v.set(s, "x.flag", true));
  EXPECT_EQ(s.restore_page("appearance", v), (Strings{"appearance.accent", "appearance.ui_scale"}));
  EXPECT_EQ(v.get("appearance.ui_scale"), Value(100.0));
  EXPECT_EQ(v.get("x.flag"), Value(true));  // another page: untouched
}

// The query is split at white space, and a field is a hit when every word occurs somewhere in its
// text, in any order and regardless of case. When the page's own text matches, all its fields are
// listed.
TEST(SchemaSearch, WordsMustAllOccur) {
  Schema s = small_schema();
  Field vision_words = vision;
  vision_words.words = {"colour blind"};
  vision_words.help = "Écran colours.";
  // Same id as the original vision field, so it takes that place and the expected field order is
  // unaffected.
  s.add_fields({vision_words});
  // Flattens the hits into one list: the page id, with "!" if the page itself matched, followed by
  // its field ids.
  const auto ids = [](const std::vector<PageHits>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) {
      out.push_back(h.page + (h.page_matched ? "!" : ""));
      for (const auto& f : h.fields) out.push_back(f);
    }
    return out;
  };
  EXPECT_EQ(ids(s.search("DARK  mode")), (Strings{"appearance!", "appearance.accent", "appearance.ui_scale"}));
  EXPECT_EQ(ids(s.search("protan")), (Strings{"x", "x.vision"}));              // a choice label
  EXPECT_EQ(ids(s.search("BLIND\u3000colour")), (Strings{"x", "x.vision"}));  // ideographic space
  EXPECT_EQ(ids(s.search("\u00a0écran")), (Strings{"x", "x.vision"}));
  EXPECT_EQ(ids(s.search("ÉCRAN")), (Strings{"x", "x.vision"}));              // non-ASCII lower-casing
  // Every field's text holds its page's title, but the page's own text has no "label".
  EXPECT_EQ(ids(s.search("label extras")), (Strings{"x", "x.flag", "x.wide", "x.vision", "x.name"}));
  EXPECT_EQ(ids(s.search("odds EXTRAS")), (Strings{"x!", "x.flag", "x.wide", "x.vision", "x.name"}));
  EXPECT_EQ(ids(s.search("label of x.name")), (Strings{"x", "x.name"}));
  // Both words exist in the schema, but no single field or page holds the two together.
  EXPECT_EQ(ids(s.search("protan dark")), Strings{});
  // A query without words finds nothing, although "all words occur" would hold trivially for every
  // field.
  EXPECT_TRUE(s.search("   \t\n").empty());
  EXPECT_TRUE(s.search("").empty());
}

TEST(Defaults, ValueAndChoiceLabels) {
  EXPECT_EQ(Def::boolean(true).value(), Value(true));
  EXPECT_EQ(Def::whole(-3).value(), Value(std::int64_t{-3}));
  EXPECT_EQ(Def::number(0.5).value(), Value(0.5));
  EXPECT_EQ(Def::choice("up_in").value(), Value(std::string("up_in")));
  EXPECT_EQ(Def::text("t").value(), Value(std::string("t")));
  // These are the display labels, not the stored ids "off" and "protan"; a field that is not a
  // choice has none.
  EXPECT_EQ(vision.choice_labels(), (Strings{"Off", "Protan"}));
  EXPECT_TRUE(flag.choice_labels().empty());
}

// The outer optional says whether to update at all, the inner one what to store. If the first flag
// is false there is no update, whatever the second says.
TEST(Chosen, PickerResultAsAnUpdate) {
  EXPECT_EQ(chosen(false, false, 5), std::nullopt);
  EXPECT_EQ(chosen(false, true, 5), std::nullopt);
  // The type is spelled out because a bare std::nullopt would mean "no update" instead of "update
  // to nothing".
  EXPECT_EQ(chosen(true, true, 5), std::optional<std::optional<int>>(std::optional<int>()));
  EXPECT_EQ(chosen(true, false, 5), std::optional<std::optional<int>>(5));
}

}  // namespace
}  // namespace prefs_test
}  // namespace zorl::product::prefs
