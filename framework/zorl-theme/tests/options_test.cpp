/*
 * Checks the reading and writing of a theme's options and of the overlays that depend on them. It
 * starts with the small readers for texts and numbers, goes on to whole option lists with their
 * exact error messages, and ends with conditions: how they are parsed against a list of
 * definitions and when they hold for given values. Accepted input is also written and read again,
 * and the two results must be equal. In the message tables an empty message means that the input
 * is accepted. Several tests share accepted_lists and sample_options, so a change to either
 * affects more than one test.
 */
#include "zorl/theme/options.hpp"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorl::theme::files {
namespace options_test {
namespace {

using core::json::Value;

// Fixtures must be valid JSON because the result is unwrapped unchecked. KeepLast matters to the
// test that repeats a language code.
Value json(const std::string& text) { return core::json::parse(text, core::json::Duplicates::KeepLast).value(); }

// The string is repeated n times, whatever its length in bytes. Repeating a two-byte UTF-8 letter
// 40 times gives 80 bytes but 40 characters, which lets the tests tell a character limit from a
// byte limit.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(OptionText, LanguagesAndLimits) {
  // One growing string serves both sides of the limit. When i is 64 it holds l0 to l63, so closing
  // a copy of it gives exactly 64 languages. The same pass then appends l64, and the map closed
  // after the loop has 65.
  std::string map64 = "{";
  for (int i = 0; i < 65; ++i) {
    if (i == 64) {
      const Value v64 = json(map64 + "}");
      EXPECT_EQ(option_text(&v64, "label", 40)->size(), 64u);
    }
    // The separator goes before each entry except the first, so the text can be closed at any
    // point without a trailing comma.
    map64 += (i ? ", " : "") + ("\"l" + std::to_string(i) + "\": \"x\"");
  }
  const Value v65 = json(map64 + "}");
  EXPECT_EQ(option_text(&v65, "label", 40).error().message, "`label` has more than 64 languages");

  struct Case {
    const char* json;
    const char* message;
  };
  const std::string code33 = R"({")" + repeat("a", 33) + R"(": "x"})";
  const std::string text40 = R"({"en": ")" + repeat("é", 40) + R"("})";
  const std::string text41 = R"({"en": ")" + repeat("é", 41) + R"("})";
  // An empty map and an empty text are both valid, and a code may mix letters, digits, hyphens and
  // underscores. A code of 33 letters is too long. The limit on text counts characters: 40
  // accented letters pass and 41 fail. Where a text is at fault the message names its language, as
  // in `label.b`, while a bad code is not repeated.
  const Case cases[] = {
      {R"({})", ""},
      {R"({"en-GB_x9": "Hi", "de": ""})", ""},
      {R"("Label")", "`label` must be a map of language codes to strings"},
      {R"(["en"])", "`label` must be a map of language codes to strings"},
      {R"({"e n": "x"})", "`label` has an invalid language code"},
      {R"({"": "x"})", "`label` has an invalid language code"},
      {code33.c_str(), "`label` has an invalid language code"},
      {R"({"en": 5})", "`label.en` must be a string of at most 40 characters"},
      {text40.c_str(), ""},
      {text41.c_str(), "`label.en` must be a string of at most 40 characters"},
      {R"({"b": 5, "a": "é"})", "`label.b` must be a string of at most 40 characters"},
  };
  for (const Case& c : cases) {
    const Value v = json(c.json);
    const auto r = option_text(&v, "label", 40);
    // Messages are compared as whole strings, so success is mapped to an empty string to let one
    // check cover both outcomes.
    EXPECT_EQ(r ? "" : r.error().message, c.message) << c.json;
  }
  // A null pointer stands for an absent field, which is valid and gives an empty map.
  EXPECT_TRUE(option_text(nullptr, "label", 40)->empty());
  const Value dup = json(R"({"en": "first", "en": "last"})");
  EXPECT_EQ(option_text(&dup, "label", 40)->at("en"), "last");
}

TEST(OptionNumber, FiniteF32Only) {
  // The largest finite float is about 3.4e38. So 1e39 is a valid JSON number that must be refused,
  // while -3e38 still fits.
  const Value v = json(R"({"a": 1, "b": 1.5, "c": 1e39, "d": "1", "e": -3e38, "f": null})");
  EXPECT_EQ(*option_number(v, "a"), 1.0f);
  EXPECT_EQ(*option_number(v, "b"), 1.5f);
  EXPECT_EQ(*option_number(v, "e"), -3e38f);
  // An overflowing number, a string, null and a missing key share one message, so callers need no
  // separate check for presence.
  for (const char* key : {"c", "d", "f", "missing"}) {
    EXPECT_EQ(option_number(v, key).error().message, std::string("`") + key + "` must be a finite number representable as f32");
  }
  // A container that is not an object gives the same error as a missing key.
  EXPECT_EQ(option_number(json("[1]"), "a").error().message, "`a` must be a finite number representable as f32");
}

// The "options" value of one entry, read, with the message or a summary of the definition.
core::Result<std::vector<OptionDef>> read_list(const std::string& text) {
  const Value v = json(text);
  return parse_options(&v);
}

// Turns a result into its message, with an empty string for success, so that accepted and refused
// lists fit in one table.
std::string list_message(const std::string& text) {
  const auto r = read_list(text);
  return r ? "" : r.error().message;
}

// The tests below pick entries from this array by index, so new ones belong at the end. Inserting
// one earlier would shift the indices without a compile error. The list covers the edges of what
// is allowed: the id in the third entry has the full 32 characters, one range has equal bounds,
// and one option carries an unknown field, which is ignored. Entries for opacity show fields that
// are clamped or disregarded on a runtime option.
const char* const accepted_lists[] = {
    R"([])",
    R"([{"id": "flag", "type": "bool", "default": true}])",
    R"([{"id": "a2345678901234567890123456789012", "type": "bool", "default": false}])",
    R"([{"id": "contrast", "type": "choice", "default": "soft", "values": [{"id": "soft", "label": {}},
        {"id": "defined", "label": {"en": "Defined", "de": "Klar"}}], "label": {"en": "Contrast"},
        "help": {"en": "How strong lines are"}, "section": "Look", "advanced": true}])",
    R"([{"id": "brightness", "type": "range", "min": 60, "max": 120, "default": 100, "step": 1, "unit": "%",
        "effect": "surface_brightness"}])",
    R"([{"id": "brightness", "type": "range", "min": 80, "max": 110, "default": 100, "step": 1, "unit": "%",
        "effect": "surface_brightness"}])",
    R"([{"id": "warmth", "type": "range", "min": -5.5, "max": 5, "default": 5, "step": 0.25, "unit": "°C"}])",
    R"([{"id": "warmth", "type": "range", "min": 1, "max": 1, "default": 1, "step": 1e-3}])",
    R"([{"id": "opacity", "type": "range", "default": 250}])",
    R"([{"id": "opacity", "type": "range"}])",
    R"([{"id": "opacity", "type": "range", "min": 50, "max": 90, "default": 10, "step": 7, "unit": "x",
        "label": 5, "parent": "X", "section": 5, "advanced": 5}])",
    R"([{"id": "blur", "type": "range", "default": 12}, {"id": "tab_colours", "type": "bool", "default": false},
        {"id": "tab_fade_ms", "type": "range", "default": 900, "max": 300}])",
    R"([{"id": "lines", "type": "bool", "default": true}, {"id": "grid", "type": "bool", "default": true, "parent": "lines"},
        {"id": "dots", "type": "choice", "default": "a", "parent": "grid", "values": [{"id": "a", "label": {}}, {"id": "b", "label": {}}]}])",
    R"([{"id": "accent", "type": "none"}, {"id": "accent", "type": "bool", "default": true}])",
    R"([{"id": "accent", "type": "accent", "swatches": ["own", {"hue": 250, "vividness": 55}], "default": 1}])",
    R"([{"id": "x", "type": "bool", "default": true, "unknown": [1, 2]}])",
};

TEST(Options, MessagesInRuleOrder) {
  struct Case {
    std::string json;
    std::string message;
  };
  // Opt-out entries may be repeated without counting as duplicate ids, so these two lists test
  // nothing but the limit: 16 + 1 entries are refused and 15 + 1 are accepted.
  const std::string seventeen = "[" + repeat(R"({"id": "accent", "type": "none"}, )", 16) + R"({"id": "accent", "type": "none"}])";
  const std::string sixteen = "[" + repeat(R"({"id": "accent", "type": "none"}, )", 15) + R"({"id": "accent", "type": "none"}])";
  // The id pattern allows one letter and up to 31 further characters, so 33 is one too many.
  const std::string id33 = R"([{"id": ")" + repeat("a", 33) + R"(", "type": "bool", "default": true}])";
  // Builds the longest cycle a list can hold: o0 has parent o1, and so on up to o15, whose parent
  // is o0 again because (15 + 1) % 16 is 0.
  const std::string chain = [] {
    std::string s = "[";
    for (int i = 0; i < 16; ++i) {
      s += R"({"id": "o)" + std::to_string(i) + R"(", "type": "bool", "default": true, "parent": "o)" +
           std::to_string((i + 1) % 16) + R"("},)";
    }
    // Overwrites the comma after the last entry with the closing bracket.
    s.back() = ']';
    return s;
  }();
  // Where an entry breaks several rules, the row fixes which is reported. A strange type with the
  // effect glow is refused for its effect, so that check comes before the type. Positions in
  // messages count from one: a bad second entry is `options[2]`. The rows after the list-wide mark
  // concern relations between entries, and their messages name an option or field instead of a
  // position. They cover duplicates, a parent that is not a bool, a parent with two children, and
  // cycles. A lone tab_fade_ms fails there because its implied parent, tab_colours, is absent.
  const Case cases[] = {
      {"{}", "`options` must be an array of at most 16 entries"},
      {seventeen, "`options` must be an array of at most 16 entries"},
      {sixteen, ""},
      {R"([{"id": "accent", "type": "none", "label": {}}])", "`options[1]`: an accent of type none has no other fields"},
      {R"([{"id": "x", "type": "bool", "default": true}, 5])", "`options[2]`: `id` must match [a-z][a-z0-9_]{0,31}"},
      {R"([{}])", "`options[1]`: `id` must match [a-z][a-z0-9_]{0,31}"},
      {R"([{"id": "Flag", "type": "bool", "default": true}])", "`options[1]`: `id` must match [a-z][a-z0-9_]{0,31}"},
      {R"([{"id": "1flag", "type": "bool", "default": true}])", "`options[1]`: `id` must match [a-z][a-z0-9_]{0,31}"},
      {R"([{"id": "_flag", "type": "bool", "default": true}])", "`options[1]`: `id` must match [a-z][a-z0-9_]{0,31}"},
      {R"([{"id": "fl-ag", "type": "bool", "default": true}])", "`options[1]`: `id` must match [a-z][a-z0-9_]{0,31}"},
      {id33, "`options[1]`: `id` must match [a-z][a-z0-9_]{0,31}"},
      {R"([{"id": "x"}])", "`options[1]`: `type` must be bool, choice or range"},
      {R"([{"id": "x", "type": 1}])", "`options[1]`: `type` must be bool, choice or range"},
      {R"([{"id": "x", "type": "accent", "default": true}])", "`options[1]`: `type` must be bool, choice or range"},
      {R"([{"id": "accent", "type": "bool", "default": 1}])", "`options[1]`: `default` must be bool"},
      {R"([{"id": "accent", "type": "accent", "x": 1}])", "`options[1]`: `accent` has an unknown field x"},
      {R"([{"id": "x", "type": "strange", "effect": "glow"}])",
       "`options[1]`: `effect` must be surface_brightness on a custom range option"},
      {R"([{"id": "opacity", "type": "range", "effect": "surface_brightness"}])",
       "`options[1]`: `effect` must be surface_brightness on a custom range option"},
      {R"([{"id": "tab_colours", "type": "choice"}])", "`options[1]`: `tab_colours.type` must be bool"},
      {R"([{"id": "blur", "type": "bool", "default": true}])", "`options[1]`: `blur.type` must be range"},
      {R"([{"id": "x", "type": "Bool"}])", "`options[1]`: `type` must be bool, choice or range"},
      {R"([{"id": "x", "type": "bool", "default": "true"}])", "`options[1]`: `default` must be bool"},
      {R"([{"id": "x", "type": "choice", "default": "a", "values": [{"id": "a", "label": {}}]}])",
       "`options[1]`: `values` must have 2 to 12 choices"},
      {R"([{"id": "x", "type": "choice", "default": "a", "values": [{"id": "a", "label": {}}, {"id": "B", "label": {}}]}])",
       "`options[1]`: `values.id` must match [a-z][a-z0-9_]{0,31}"},
      {R"([{"id": "x", "type": "choice", "default": "a", "values": [{"id": "a", "label": {}}, {"label": {}}]}])",
       "`options[1]`: `values.id` must match [a-z][a-z0-9_]{0,31}"},
      {R"([{"id": "x", "type": "choice", "default": "a", "values": [{"id": "a", "label": {}}, {"id": "a", "label": {}}]}])",
       "`options[1]`: `values.id` duplicates a"},
      {R"([{"id": "x", "type": "choice", "default": "a", "values": [{"id": "a", "label": {}}, {"id": "b"}]}])",
       "`options[1]`: `values.label` is required"},
      {R"([{"id": "x", "type": "choice", "default": "a", "values": [{"id": "a", "label": {}}, {"id": "b", "label": "B"}]}])",
       "`options[1]`: `values.label` must be a map of language codes to strings"},
      {R"([{"id": "x", "type": "choice", "default": "c", "values": [{"id": "a", "label": {}}, {"id": "b", "label": {}}]}])",
       "`options[1]`: `default` must name an id in `values`"},
      {R"([{"id": "x", "type": "range", "max": 1, "default": 1, "step": 1}])",
       "`options[1]`: `min` must be a finite number representable as f32"},
      {R"([{"id": "x", "type": "range", "min": 2, "max": 1, "default": 1, "step": 1}])",
       "`options[1]`: `min` must not exceed `max`"},
      {R"([{"id": "x", "type": "range", "min": 0, "max": 1, "default": 1, "step": 0}])",
       "`options[1]`: `step` must be greater than zero"},
      {R"([{"id": "x", "type": "range", "min": 0, "max": 1, "default": 1.5, "step": 1}])",
       "`options[1]`: `default` must be inside `min` / `max`"},
      {R"([{"id": "x", "type": "range", "min": 0, "max": 1, "step": 1}])",
       "`options[1]`: `default` must be a finite number representable as f32"},
      {R"([{"id": "x", "type": "range", "min": 0, "max": 1, "default": 0, "step": 1, "unit": "units"}])",
       "`options[1]`: `unit` must be a string of at most 4 characters"},
      {R"([{"id": "opacity", "type": "range", "min": 20}])", "`options[1]`: `min` / `max` for opacity must stay inside 40 to 100"},
      {R"([{"id": "blur", "type": "range", "max": 61, "default": 1}])", "`options[1]`: `min` / `max` for blur must stay inside 0 to 60"},
      {R"([{"id": "tab_fade_ms", "type": "range", "min": -1, "default": 1}])",
       "`options[1]`: `min` / `max` for tab_fade_ms must stay inside 0 to 600"},
      {R"([{"id": "opacity", "type": "range", "min": 90, "max": 80}])", "`options[1]`: `min` must not exceed `max`"},
      {R"([{"id": "blur", "type": "range"}])", "`options[1]`: `default` must be a finite number representable as f32"},
      {R"([{"id": "opacity", "type": "range", "min": "x"}])", "`options[1]`: `min` must be a finite number representable as f32"},
      {R"([{"id": "b", "type": "range", "min": 50, "max": 120, "default": 100, "step": 1, "unit": "%", "effect": "surface_brightness"}])",
       "`options[1]`: surface_brightness requires a percent range inside 60 to 120, default 100 and step 1"},
      {R"([{"id": "b", "type": "range", "min": 80, "max": 110, "default": 90, "step": 1, "unit": "%", "effect": "surface_brightness"}])",
       "`options[1]`: surface_brightness requires a percent range inside 60 to 120, default 100 and step 1"},
      {R"([{"id": "b", "type": "range", "min": 80, "max": 110, "default": 100, "step": 1, "effect": "surface_brightness"}])",
       "`options[1]`: surface_brightness requires a percent range inside 60 to 120, default 100 and step 1"},
      {R"([{"id": "b", "type": "range", "min": 80, "max": 99, "default": 90, "step": 1, "unit": "%", "effect": "surface_brightness"}])",
       "`options[1]`: surface_brightness requires a percent range inside 60 to 120, default 100 and step 1"},
      {R"([{"id": "b", "type": "bool", "default": true, "effect": "surface_brightness"}])",
       "`options[1]`: surface_brightness requires a percent range inside 60 to 120, default 100 and step 1"},
      {R"([{"id": "x", "type": "bool", "default": true, "parent": "Up"}])", "`options[1]`: `parent` must be an option id"},
      {R"([{"id": "x", "type": "bool", "default": true, "advanced": "no"}])", "`options[1]`: `advanced` must be bool"},
      {R"([{"id": "x", "type": "bool", "default": true, "section": ")" + repeat("ü", 24) + R"("}])", ""},
      {R"([{"id": "x", "type": "bool", "default": true, "section": ")" + repeat("ü", 25) + R"("}])",
       "`options[1]`: `section` must be a string of at most 24 characters"},
      {R"([{"id": "x", "type": "bool", "default": true, "label": "X"}])",
       "`options[1]`: `label` must be a map of language codes to strings"},
      {R"([{"id": "x", "type": "bool", "default": true, "label": {"e n": "X"}}])", "`options[1]`: `label` has an invalid language code"},
      {R"([{"id": "x", "type": "bool", "default": true, "label": {"en": ")" + repeat("x", 41) + R"("}}])",
       "`options[1]`: `label.en` must be a string of at most 40 characters"},
      {R"([{"id": "x", "type": "bool", "default": true, "help": {"en": ")" + repeat("x", 161) + R"("}}])",
       "`options[1]`: `help.en` must be a string of at most 160 characters"},
      // list-wide
      {R"([{"id": "x", "type": "bool", "default": true}, {"id": "x", "type": "bool", "default": false}])", "`options.id` duplicates x"},
      {R"([{"id": "accent", "type": "accent"}, {"id": "accent", "type": "bool", "default": false}])", "`options.id` duplicates accent"},
      {R"([{"id": "a", "type": "range", "min": 60, "max": 120, "default": 100, "step": 1, "unit": "%", "effect": "surface_brightness"},
           {"id": "b", "type": "range", "min": 60, "max": 120, "default": 100, "step": 1, "unit": "%", "effect": "surface_brightness"}])",
       "`options.effect` may declare surface_brightness only once"},
      {R"([{"id": "tab_fade_ms", "type": "range", "default": 100}])", "`options.tab_fade_ms.parent` must name a bool option"},
      {R"([{"id": "x", "type": "bool", "default": true, "parent": "r"}, {"id": "r", "type": "range", "min": 0, "max": 1, "default": 0, "step": 1}])",
       "`options.x.parent` must name a bool option"},
      {R"([{"id": "p", "type": "bool", "default": true}, {"id": "x", "type": "bool", "default": true, "parent": "p"},
           {"id": "y", "type": "bool", "default": true, "parent": "p"}])",
       "`options.parent` p has more than one child"},
      {R"([{"id": "x", "type": "bool", "default": true, "parent": "x"}])", "`options.x.parent` forms a cycle"},
      {R"([{"id": "x", "type": "bool", "default": true, "parent": "y"}, {"id": "y", "type": "bool", "default": true, "parent": "x"}])",
       "`options.x.parent` forms a cycle"},
      {chain, "`options.o0.parent` forms a cycle"},
  };
  for (const Case& c : cases) EXPECT_EQ(list_message(c.json), c.message) << c.json;
  // These lists must pass as a whole before their contents are examined in the next test, which
  // dereferences the results without checking them.
  for (const char* text : accepted_lists) EXPECT_EQ(list_message(text), "") << text;
  // A theme without an options field is passed as a null pointer and has an empty list, which is
  // no error.
  EXPECT_TRUE(parse_options(nullptr)->empty());
}

TEST(Options, RuntimeOptionsTakeTheirFixedShape) {
  // Definitions and lists are copied out here because read_list returns a temporary. A reference
  // into it would dangle after the statement.
  const auto opacity = read_list(accepted_lists[8])->front();
  // RangeOption lists the default first, then min, max, step and unit. The document's default of
  // 250 is clamped to the upper bound of 100.
  EXPECT_EQ(std::get<RangeOption>(opacity.kind), (RangeOption{100, 40, 100, 1, "%"}));
  EXPECT_EQ(opacity.default_value(), OptionValue(100.0f));
  // Opacity has a built-in default of 100. Blur has none, and the message table above refuses it
  // when its default is missing.
  EXPECT_EQ(std::get<RangeOption>(read_list(accepted_lists[9])->front().kind), (RangeOption{100, 40, 100, 1, "%"}));
  // The document's bounds of 50 and 90 are kept because they lie inside 40 to 100, and its default
  // of 10 is raised to 50. Its step of 7, its unit and the badly typed label, section and advanced
  // fields are disregarded, where a custom option would be refused.
  const auto ignored = read_list(accepted_lists[10])->front();
  EXPECT_EQ(std::get<RangeOption>(ignored.kind), (RangeOption{50, 50, 90, 1, "%"}));  // clamped, never refused
  EXPECT_TRUE(ignored.label.empty());
  EXPECT_FALSE(ignored.parent);
  EXPECT_FALSE(ignored.section);
  EXPECT_FALSE(ignored.advanced);
  const auto tabs = *read_list(accepted_lists[11]);
  EXPECT_EQ(std::get<RangeOption>(tabs[0].kind), (RangeOption{12, 0, 60, 1, "px"}));
  // The document narrows the maximum to 300, so its default of 900 is cut to that and not to the
  // general limit of 600. The step of 20 and the unit are fixed by the option's id.
  EXPECT_EQ(std::get<RangeOption>(tabs[2].kind), (RangeOption{300, 0, 300, 20, "ms"}));
  // The document names no parent. It follows from the id tab_fade_ms.
  EXPECT_EQ(tabs[2].parent, "tab_colours");
  EXPECT_EQ(tabs[1].default_value(), OptionValue(false));

  // A custom range keeps the numbers and unit from the document as they are, here with fractions,
  // a negative minimum and a unit outside ASCII.
  const auto custom = read_list(accepted_lists[6])->front();
  EXPECT_EQ(std::get<RangeOption>(custom.kind), (RangeOption{5, -5.5f, 5, 0.25f, "°C"}));
  const auto choice = read_list(accepted_lists[3])->front();
  EXPECT_EQ(choice.default_value(), OptionValue(ChoiceId{"soft"}));
  EXPECT_EQ(std::get<ChoiceOption>(choice.kind).values[1].label.at("de"), "Klar");
  EXPECT_TRUE(choice.advanced);
  EXPECT_EQ(choice.section, "Look");
  const auto accent = read_list(accepted_lists[14])->front();
  EXPECT_TRUE(accent.is_accent());
  // For an accent the default is a position in the swatches, held as a float, so 1 selects the
  // second swatch.
  EXPECT_EQ(accent.default_value(), OptionValue(1.0f));
  // The opt-out entry adds nothing; an "accent" of another kind is an ordinary option.
  const auto opted = *read_list(accepted_lists[13]);
  ASSERT_EQ(opted.size(), 1u);
  EXPECT_EQ(opted[0].kind, OptionKind(BoolOption{true}));
}

TEST(Options, WrittenListsReadBackEqual) {
  for (const char* text : accepted_lists) {
    const auto list = read_list(text);
    ASSERT_TRUE(list) << text;
    // Equality is asked of the definitions, not of the JSON text. What was clamped or ignored on
    // the first read is gone from the written form: opacity 250 comes back as 100. The opt-out
    // entry is lost as well, since write_options sees only the list, so it has to be stored
    // separately.
    const Value written = write_options(*list);
    const auto again = parse_options(&written);
    ASSERT_TRUE(again) << core::json::write(written) << ": " << again.error().message;
    EXPECT_EQ(*again, *list) << core::json::write(written);
  }
}

// ---- conditions and overlays ----

const std::vector<OptionDef>& sample_options() {
  // Parsed once and kept for the whole run, so the returned reference stays valid. There is one
  // option of each kind, plus child, which depends on flag. The tests below rely on level running
  // from 0 to 10 with default 5 and on the accent having its default swatches.
  static const std::vector<OptionDef> defs = *read_list(R"([
      {"id": "flag", "type": "bool", "default": true},
      {"id": "contrast", "type": "choice", "default": "soft", "values": [{"id": "soft", "label": {}}, {"id": "hard", "label": {}}]},
      {"id": "level", "type": "range", "min": 0, "max": 10, "default": 5, "step": 1},
      {"id": "accent", "type": "accent"},
      {"id": "child", "type": "range", "min": 0, "max": 10, "default": 5, "step": 1, "parent": "flag"}])");
  return defs;
}

TEST(Conditions, Messages) {
  struct Case {
    const char* when;
    const char* message;
  };
  // The kind of the named option decides what may follow. With eq, any further field is refused,
  // even an unknown one. The value must fit the option's type but need not be reachable: level 11
  // is accepted although the range ends at 10. An accent takes a whole swatch position, here 0 to
  // 5. Comparisons by bound are for ranges, so a bool without eq is told that before it is told
  // that a comparison is missing. Equal bounds are allowed, reversed ones are not.
  const Case cases[] = {
      {R"(5)", "`when` must be an object"},
      {R"({})", "`when.opt` must be an option id"},
      {R"({"opt": 5})", "`when.opt` must be an option id"},
      {R"({"opt": "nope", "eq": 1})", "`when.opt` names unknown option nope"},
      {R"({"opt": "flag", "eq": true, "gte": 1})", "`when.eq` cannot be combined with other comparisons"},
      {R"({"opt": "level", "eq": 1, "x": 1})", "`when.eq` cannot be combined with other comparisons"},
      {R"({"opt": "flag", "eq": "true"})", "`when.eq` must be bool"},
      {R"({"opt": "flag", "eq": true})", ""},
      {R"({"opt": "contrast", "eq": "Hard"})", "`when.eq` must name a choice in `values`"},
      {R"({"opt": "contrast", "eq": "hard"})", ""},
      {R"({"opt": "level", "eq": "x"})", "`when`: `eq` must be a finite number representable as f32"},
      {R"({"opt": "level", "eq": 11})", ""},
      {R"({"opt": "accent", "eq": 5})", ""},
      {R"({"opt": "accent", "eq": 6})", "`when.eq` on an accent must be a swatch position"},
      {R"({"opt": "accent", "eq": -1})", "`when.eq` on an accent must be a swatch position"},
      {R"({"opt": "accent", "eq": 1.5})", "`when.eq` on an accent must be a swatch position"},
      {R"({"opt": "accent", "eq": "x"})", "`when.eq` on an accent must be a swatch position"},
      {R"({"opt": "flag"})", "`when.gte` / `when.lte` require a range option"},
      {R"({"opt": "flag", "gte": 1})", "`when.gte` / `when.lte` require a range option"},
      {R"({"opt": "level"})", "`when` needs eq, gte or lte"},
      {R"({"opt": "level", "gte": 1, "lt": 2})", "`when` has an unknown comparison"},
      {R"({"opt": "level", "gte": "1"})", "`when`: `gte` must be a finite number representable as f32"},
      {R"({"opt": "level", "lte": 1e40})", "`when`: `lte` must be a finite number representable as f32"},
      {R"({"opt": "level", "gte": 2, "lte": 1})", "`when.gte` must not exceed `when.lte`"},
      {R"({"opt": "level", "gte": 1, "lte": 1})", ""},
      {R"({"opt": "level", "lte": 1})", ""},
  };
  for (const Case& c : cases) {
    const auto r = parse_condition(json(c.when), sample_options());
    EXPECT_EQ(r ? "" : r.error().message, c.message) << c.when;
    if (r) {
      // Each accepted condition must survive writing and reading against the same definitions. The
      // definitions are needed again because they settle how the eq value is typed.
      const auto again = parse_condition(write_condition(*r), sample_options());
      ASSERT_TRUE(again) << c.when;
      EXPECT_EQ(*again, *r) << c.when;
    }
  }
  // A bound that is not given stays unset and is not filled in from the option's own range, so
  // this condition has no upper limit.
  EXPECT_EQ(*parse_condition(json(R"({"opt": "level", "gte": 1})"), sample_options()),
            Condition(Bounds{"level", 1.0f, std::nullopt}));
  EXPECT_EQ(*parse_condition(json(R"({"opt": "contrast", "eq": "hard"})"), sample_options()),
            Condition(Equals{"contrast", ChoiceId{"hard"}}));
}

TEST(Overlays, ListRulesAndRoundTrip) {
  struct Case {
    std::string json;
    std::string message;
  };
  // Builds 33 valid overlays, one over the limit, so the count is the only thing that can be
  // refused.
  std::string many = "[";
  for (int i = 0; i < 33; ++i) many += std::string(i ? "," : "") + R"({"when": {"opt": "flag", "eq": true}})";
  many += "]";
  // An entry that is not an object is reported as lacking `when`, just like an empty one. Errors
  // from the condition or the colours keep their own text behind the position of the overlay,
  // counted from one. The last row is accepted and spreads colours, radii, borders and an icon
  // palette over two overlays, so the round trip below covers these sections as well as both forms
  // of condition.
  const Case cases[] = {
      {"{}", "`overlays` must be an array of at most 32 entries"},
      {many, "`overlays` must be an array of at most 32 entries"},
      {R"([{}])", "`overlays[1]`: `when` is required"},
      {R"([{"when": {"opt": "flag", "eq": true}}, {"colors": {}}])", "`overlays[2]`: `when` is required"},
      {R"([5])", "`overlays[1]`: `when` is required"},
      {R"([{"when": {"opt": "flag", "eq": 1}}])", "`overlays[1]`: `when.eq` must be bool"},
      {R"([{"when": {"opt": "flag", "eq": true}, "colors": {"nope": "#000000"}}])", "`overlays[1]`: `nope` is not a theme colour"},
      {R"([{"when": {"opt": "flag", "eq": true}, "colors": {"text": "#000000"}, "radii": {"radius_sm": 3}},
           {"when": {"opt": "level", "gte": 2.5}, "borders": {"primary": {"width": 1, "color": "#101010"}}, "icon_palette": {"ink": "#000000"}}])", ""},
  };
  for (const Case& c : cases) {
    // The value needs a name because parse_overlays takes its address, and null is reserved for an
    // absent field.
    const Value v = json(c.json);
    const auto r = parse_overlays(&v, sample_options());
    EXPECT_EQ(r ? "" : r.error().message, c.message) << c.json;
    if (r) {
      const Value written = write_overlays(*r);
      const auto again = parse_overlays(&written, sample_options());
      ASSERT_TRUE(again) << core::json::write(written);
      EXPECT_EQ(*again, *r);
    }
  }
  EXPECT_TRUE(parse_overlays(nullptr, sample_options())->empty());
  // Overlays are checked against just the definitions passed in. With an empty list even accent is
  // unknown, so a caller that wants conditions on the implicit accent has to include it.
  const Value accent_only = json(R"([{"when": {"opt": "accent", "eq": 1}}])");
  EXPECT_EQ(parse_overlays(&accent_only, {}).error().message, "`overlays[1]`: `when.opt` names unknown option accent");
}

TEST(Conditions, Holds) {
  const auto& usable = sample_options();
  // Every option has a value here, and flag is on so that child is live. The cases below change
  // one value at a time from this state.
  const OptionValues base{{"flag", true}, {"contrast", ChoiceId{"hard"}}, {"level", 5.0f}, {"accent", 2.0f}, {"child", 7.0f}};
  struct Case {
    Condition when;
    OptionValues values;
    bool holds;
  };
  // Works on a copy, so the cases cannot affect each other. insert_or_assign is needed because
  // insert would keep the value already in the map.
  auto with = [&](const std::string& id, OptionValue v) {
    OptionValues out = base;
    out.insert_or_assign(id, v);
    return out;
  };
  // Level is removed altogether to test a missing value, as opposed to one of the wrong type.
  OptionValues without_level = base;
  without_level.erase("level");
  // A missing value makes a condition false and is not replaced by the default: level would hold
  // with its default of 5, since 5 is at least 0. Callers therefore have to fill in defaults
  // first. NaN does not equal itself, and infinity fails a lower bound of 0 although it is
  // greater, because bounds need a finite value. With flag off, child fails even though its 7
  // exceeds the bound of 6. A parent counts as on only when it holds the bool true, so a choice
  // with the text true is not enough.
  const Case cases[] = {
      {Equals{"flag", true}, base, true},
      {Equals{"flag", false}, base, false},
      {Equals{"flag", true}, with("flag", 1.0f), false},  // another variant never equals
      {Equals{"contrast", ChoiceId{"hard"}}, base, true},
      {Equals{"contrast", ChoiceId{"Hard"}}, base, false},
      {Equals{"level", 5.0f}, base, true},
      {Equals{"level", NAN}, with("level", NAN), false},
      {Equals{"accent", 2.0f}, base, true},
      {Equals{"accent", accent_option::HueVividness{1, 2}}, with("accent", accent_option::HueVividness{1, 2}), true},
      {Equals{"accent", accent_option::HueVividness{1, 2}}, with("accent", accent_option::HueVividness{1, 3}), false},
      {Bounds{"level", 5.0f, 5.0f}, base, true},  // bounds are inclusive
      {Bounds{"level", 5.5f, std::nullopt}, base, false},
      {Bounds{"level", std::nullopt, 4.0f}, base, false},
      {Bounds{"level", 0.0f, std::nullopt}, with("level", INFINITY), false},
      {Bounds{"level", 0.0f, std::nullopt}, with("level", true), false},
      {Bounds{"level", 0.0f, std::nullopt}, without_level, false},
      {Equals{"nope", true}, with("nope", true), false},  // not a usable option
      {Bounds{"child", 6.0f, std::nullopt}, base, true},
      {Bounds{"child", 6.0f, std::nullopt}, with("flag", false), false},  // its parent is off
      {Bounds{"child", 6.0f, std::nullopt}, with("flag", ChoiceId{"true"}), false},
  };
  // The condition is written out as JSON on failure, since the table rows have no names of their
  // own.
  for (const Case& c : cases) EXPECT_EQ(holds(c.when, usable, c.values), c.holds) << write_condition(c.when).dump();
}

TEST(Conditions, LiveChainsEndAfterSixteenParents) {
  // o0's chain has `parents` parents; every one is on.
  for (int parents : {15, 16, 17}) {
    // The definitions are made by hand because a parsed list has at most 16 entries, which allows
    // 15 parents without a cycle. The extra element is o0 itself, the start of the chain.
    std::vector<OptionDef> defs(static_cast<std::size_t>(parents) + 1);
    OptionValues values;
    for (int i = 0; i <= parents; ++i) {
      auto& d = defs[static_cast<std::size_t>(i)];
      d.id = "o" + std::to_string(i);
      d.kind = BoolOption{true};
      // The last option gets no parent, which ends the chain. With 16 parents the options run from
      // o0 to o16.
      if (i < parents) d.parent = "o" + std::to_string(i + 1);
      values[d.id] = true;
    }
    // Exactly 16 parents are still followed, while 17 make the option not live although every
    // value is on. The limit thus lies just above what a parsed list can reach.
    EXPECT_EQ(is_live(defs[0], defs, values), parents <= 16) << parents;
  }
  // parse_options refuses cycles, so this one is also built directly. The walk has to end by
  // itself and give false, even though both options are on and no parent in the loop would switch
  // the other off.
  std::vector<OptionDef> cycle(2);
  cycle[0].id = "a", cycle[0].parent = "b", cycle[0].kind = BoolOption{true};
  cycle[1].id = "b", cycle[1].parent = "a", cycle[1].kind = BoolOption{true};
  EXPECT_FALSE(is_live(cycle[0], cycle, {{"a", true}, {"b", true}}));
}

}  // namespace
}  // namespace options_test
}  // namespace zorl::theme::files
