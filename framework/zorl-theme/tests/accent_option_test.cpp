/*
 * Tests how an accent entry of a theme's options is read, checked, written back and turned into a
 * colour and a token set. The helpers wrap a list of JSON members in an entry and send it through
 * `files::parse_option`, so most tests see reading and checking together, while a few call
 * `read_spec` to get a spec that the checks would refuse. The resulting `AccentSpec` is then asked
 * for its swatches, limits, recipe and normalized values, or handed to `choose` and `colour_of`
 * with the light or dark tokens. The product accent is state of the current thread, so tests that
 * set it use a fixture that clears it afterwards.
 */
#include "zorl/theme/accent_option.hpp"

#include <cmath>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "zorl/theme/accent.hpp"
#include "zorl/theme/options.hpp"
#include "zorl/theme/readability.hpp"

namespace zorl::theme::accent_option {
namespace {

using core::json::Value;
using files::OptionValue;

// The text must be valid JSON, since the result is unwrapped without a look at the error. Parsing
// is asked to keep the last of duplicate keys.
Value json(const std::string& text) { return core::json::parse(text, core::json::Duplicates::KeepLast).value(); }

// The entry with "id" and "type" "accent" and the given members.
std::string entry(const std::string& members) {
  // The comma is added only when there are members, so an empty argument still gives valid JSON:
  // the bare entry with just its id and type.
  return R"({"id": "accent", "type": "accent")" + (members.empty() ? "" : ", " + members) + "}";
}

// Takes the whole path, reading the forms and then running the checks, so an error can come from
// either stage.
core::Result<files::OptionDef> read(const std::string& members) { return files::parse_option(json(entry(members))); }

// Turns success into an empty string, so a table row that expects "" states that the entry is
// accepted.
std::string message(const std::string& members) {
  const auto r = read(members);
  return r ? "" : r.error().message;
}

// Uses EXPECT and a default spec on failure because the ASSERT macros return without a value and
// cannot stand in a function that returns one. The caller therefore goes on with an empty spec
// after a failed read.
AccentSpec spec(const std::string& members) {
  const auto r = read(members);
  EXPECT_TRUE(r.has_value()) << members << ": " << (r ? "" : r.error().message);
  return r ? std::get<AccentSpec>(r->kind) : AccentSpec{};
}

TEST(AccentEntry, ReadsTheFormsOfEachRecord) {
  // An entry without members means the same as having no settings at all, so it must equal the
  // implicit definition.
  EXPECT_EQ(*read(""), implicit_def());
  // Both calls must give the same address: the function hands out a reference to one lasting
  // object, not a new one for each call.
  EXPECT_EQ(&implicit_def(), &implicit_def());

  // Each nested record carries a key it does not know (`extra`, `zzz`, `what`, `other`) and still
  // reads. Unknown keys are refused only directly in the entry, as the first rows of the message
  // table show.
  const AccentSpec s = spec(R"("swatches": ["own", "#ffff00", {"hue": 250, "vividness": 55, "colour": "#000000"},
      {"colour": "#112233", "colors": {"hover": "#445566"}, "icon_palette": {"ink": "#000000"}, "extra": 1}],
      "custom": {"hue": [300, 60], "lightness": [0.3, 0.4], "default": {"hue": 10, "vividness": 20}, "zzz": 1},
      "default": 3, "reach": ["controls", "logo"], "recipe": {"soft": 0.2, "on_accent": "dark", "what": 1},
      "pin": ["accent", "accent"], "floors": {"text": 7, "mark": 4.5, "other": "x"})");
  ASSERT_TRUE(s.swatches);
  // Fatal on a wrong size, because the lines below index the list up to position 3.
  ASSERT_EQ(s.swatches->size(), 4u);
  EXPECT_EQ((*s.swatches)[0], AccentSwatch(std::string("own")));
  EXPECT_EQ((*s.swatches)[2], AccentSwatch(HueVividness{250, 55}));  // tried before the full form
  const auto& full = std::get<FullSwatch>((*s.swatches)[3]);
  EXPECT_EQ(full.colour, "#112233");
  EXPECT_EQ(full.colors.size(), 1u);
  EXPECT_EQ(full.icon_palette.size(), 1u);
  const auto& custom = std::get<AccentCustom>(*s.custom);
  // The low end may be above the high end for a hue: 300 to 60 runs through 0, and the pair is
  // stored in the order given.
  EXPECT_EQ(custom.hue, (std::array<float, 2>{300, 60}));
  // A member left out stays empty in the spec instead of being filled with a default. The defaults
  // come in later, when `custom_limits` is asked.
  EXPECT_FALSE(custom.vividness);
  EXPECT_EQ(custom.default_, (HueVividness{10, 20}));
  EXPECT_EQ(s.default_, AccentDefault(std::uint32_t{3}));
  EXPECT_EQ(s.recipe->soft, 0.2f);
  EXPECT_FALSE(s.recipe->edge_lift);
  // A repeated pin is kept as written, which the round trip in `WritesWhatItReads` relies on to
  // compare equal.
  EXPECT_EQ(s.pin, (std::vector<std::string>{"accent", "accent"}));
  EXPECT_EQ(s.floors->text, 7.0);

  EXPECT_EQ(spec(R"("default": 2)").default_, AccentDefault(std::uint32_t{2}));
  EXPECT_EQ(spec(R"("default": "custom")").default_, AccentDefault(std::string("custom")));
  // The largest position reads; the checks then refuse it.
  EXPECT_EQ(read_spec(json(entry(R"("default": 4294967295)")))->default_, AccentDefault(std::uint32_t{4294967295u}));
  // The same number through the whole path: it fits 32 bits and so has a valid form, but names no
  // swatch, and the error now comes from the checks.
  EXPECT_EQ(message(R"("default": 4294967295)"), "`default` must name a swatch position");
}

// Pins the exact wording of each error and, where an entry has several faults, which one is
// reported. Changing the order of the checks changes the results here.
TEST(AccentEntry, Messages) {
  struct Case {
    const char* members;
    // The expected error text, or "" when the entry must be accepted.
    const char* message;
  };
  // Messages count swatches from 1, while `default` counts from 0: with the six default swatches 5
  // passes and 6 is refused. Form errors come before the checks, so nine swatches whose last two
  // are the number 5 report `swatches[8]` and not the limit of 8. The section limit counts
  // characters, not bytes, so 24 two-byte letters fit. A position must be written as an integer,
  // which is why 2.0 and 1e0 match no form.
  const Case cases[] = {
      {R"("colour": "#ffffff")", "`accent` has an unknown field colour"},
      {R"("zeta": 1, "alpha": 2)", "`accent` has an unknown field alpha"},
      {R"("zeta": 1, "section": "123456789012345678901234567890")", "`accent` has an unknown field zeta"},
      {R"("section": "")", ""},
      {R"("section": "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ")", ""},
      {R"("section": "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ")", "`section` must be a string of at most 24 characters"},
      {R"("section": 5)", "`section` must be a string of at most 24 characters"},
      {R"("advanced": "yes")", "`advanced` must be bool"},
      {R"("advanced": true, "label": {"en": "Accent"}, "help": {"en": "The colour"})", ""},
      {R"("label": "Accent")", "`label` must be a map of language codes to strings"},
      {R"("help": {"en": 5})", "`help.en` must be a string of at most 160 characters"},
      {R"("default": 1.5)", "`accent`: `default` matches no form of AccentDefault"},
      {R"("default": -1)", "`accent`: `default` matches no form of AccentDefault"},
      {R"("default": 4294967296)", "`accent`: `default` matches no form of AccentDefault"},
      {R"("default": 2.0)", "`accent`: `default` matches no form of AccentDefault"},
      {R"("default": 1e0)", "`accent`: `default` matches no form of AccentDefault"},
      {R"("custom": "yes")", "`accent`: `custom` matches no form of CustomSetting"},
      {R"("custom": {"hue": [1, 2, 3]})", "`accent`: `custom` matches no form of CustomSetting"},
      {R"("custom": {"default": {"hue": 1}})", "`accent`: `custom` matches no form of CustomSetting"},
      {R"("swatches": [{"hue": 10}])", "`accent`: `swatches[1]` matches no form of AccentSwatch"},
      {R"("swatches": ["own", 5])", "`accent`: `swatches[2]` matches no form of AccentSwatch"},
      {R"("swatches": [{"colour": "#000000", "colors": []}])", "`accent`: `swatches[1]` matches no form of AccentSwatch"},
      {R"("swatches": "own")", "`accent`: `swatches` must be an array"},
      {R"("reach": "controls")", "`accent`: `reach` must be an array of strings"},
      {R"("pin": [1])", "`accent`: `pin` must be an array of strings"},
      {R"("recipe": {"soft": "x"})", "`accent`: `recipe.soft` must be a number"},
      {R"("recipe": {"on_accent": 1})", "`accent`: `recipe.on_accent` must be a string"},
      {R"("recipe": [])", "`accent`: `recipe` must be an object"},
      {R"("floors": {"mark": null})", "`accent`: `floors.mark` must be a number"},
      // the checks, in their order
      {R"("swatches": ["own","own","own","own","own","own","own","own","own"])", "`swatches` has at most 8 entries"},
      {R"("swatches": ["own","own","own","own","own","own","own",5,5])", "`accent`: `swatches[8]` matches no form of AccentSwatch"},
      {R"("swatches": [])", ""},
      {R"("swatches": ["own", "#11223380"])", R"(`swatches[2]` must be "own", "product" or an opaque #rrggbb)"},
      {R"("swatches": ["own", "#112233ff", "product", " #abcdef "])", ""},
      {R"("swatches": ["Own"])", R"(`swatches[1]` must be "own", "product" or an opaque #rrggbb)"},
      {R"("swatches": [{"hue": 361, "vividness": 5}])", "`swatches[1]` needs a hue in 0..360 and a vividness in 0..100"},
      {R"("swatches": [{"hue": 360, "vividness": 100}, {"hue": 0, "vividness": -1}])",
       "`swatches[2]` needs a hue in 0..360 and a vividness in 0..100"},
      {R"("swatches": [{"hue": 1e39, "vividness": 5}])", "`swatches[1]` needs a hue in 0..360 and a vividness in 0..100"},
      {R"("swatches": [{"colour": "#00000080"}])", "`swatches[1]` `colour` must be an opaque #rrggbb"},
      {R"("swatches": [{"colour": "#000000", "colors": {"nope": "#000000"}}])", "`swatches[1]` `colors` names an unknown key nope"},
      {R"("swatches": [{"colour": "#000000", "colors": {"text": "#00"}}])",
       "`swatches[1]` `colors.text`: `\"#00\"` is not a colour such as \"#282828\""},
      {R"("swatches": [{"colour": "#000000", "icon_palette": {"ink": "#00000080"}}])",
       "`swatches[1]` `icon_palette`: `icon_palette.ink` must use opaque colours"},
      {R"("default": 6)", "`default` must name a swatch position"},
      {R"("default": 5)", ""},
      {R"("default": "Custom")", R"(`default` must be a swatch position or "custom")"},
      {R"("default": "custom", "custom": false)", R"(`default` is "custom" but the theme offers no Custom)"},
      {R"("default": "custom", "custom": {})", ""},
      {R"("custom": {"vividness": [50, 40]})", "`custom.vividness` must be two ascending numbers in 0..100"},
      {R"("custom": {"vividness": [0, 101]})", "`custom.vividness` must be two ascending numbers in 0..100"},
      {R"("custom": {"lightness": [0.1, 0.5]})", "`custom.lightness` must be two ascending numbers in 0.2..0.95"},
      {R"("custom": {"lightness": [0.2, 0.95]})", ""},
      {R"("custom": {"lightness": [0.5, 0.5]})", "`custom.lightness` needs low below high"},
      {R"("custom": {"lightness": [0.5, 0.5], "hue": [10, 400]})", "`custom.hue` must be two hues in 0..360"},
      {R"("custom": {"hue": [300, 60]})", ""},
      {R"("custom": {"default": {"hue": 10, "vividness": 101}})",
       "`custom.default` needs a hue in 0..360 and a vividness in 0..100"},
      {R"("reach": ["Controls"])", "`reach` names an unknown family Controls"},
      {R"("reach": ["file", "x", "y"])", "`reach` names an unknown family x"},
      {R"("reach": [])", ""},
      {R"("recipe": {"soft": 0.04})", "`recipe.soft` must be in 0.05..0.5"},
      {R"("recipe": {"soft": 0.05, "edge_lift": 0.2, "on_accent": "light"})", ""},
      {R"("recipe": {"edge_lift": 0.21})", "`recipe.edge_lift` must be in 0..0.2"},
      {R"("recipe": {"on_accent": "Auto"})", "`recipe.on_accent` must be auto, dark or light"},
      {R"("pin": ["text"])", "`pin` names at most 16 tokens of the accent family"},
      {R"("pin": ["chip", "chip"])", ""},
      {R"("pin": ["chip","chip","chip","chip","chip","chip","chip","chip","chip","chip","chip","chip","chip","chip","chip","chip","chip"])",
       "`pin` names at most 16 tokens of the accent family"},
      {R"("floors": {"text": 0.5})", "`floors` must be contrast ratios in 1..21"},
      {R"("floors": {"mark": 22})", "`floors` must be contrast ratios in 1..21"},
      {R"("floors": {"text": 1, "mark": 21})", ""},
  };
  // The members are printed with a failure because the rows have no names, and EXPECT lets the
  // remaining rows run.
  for (const Case& c : cases) EXPECT_EQ(message(c.members), c.message) << c.members;
}

// Reads an entry, writes it, reads the written form and compares the two definitions, so a member
// that is lost, added or rounded on the way shows up as a difference.
TEST(AccentEntry, WritesWhatItReads) {
  // The second entry has empty lists and an empty `recipe`, which must not come back as absent: an
  // empty `reach` means no family, a missing one means all of them. Values such as 0.1 and 0.33
  // have no exact binary form and must still return as the same float.
  const char* members[] = {
      "",
      R"("swatches": ["own", "#ffff00", {"hue": 12.5, "vividness": 0.1}, {"colour": "#112233"},
          {"colour": "#112233", "colors": {"hover": "#445566", "text": "#ffffff"}, "icon_palette": {"solid": ["#000000", "#111111", "#222222"]}}],
          "default": 4, "custom": false, "pin": [], "reach": [], "floors": {"mark": 4.5}, "recipe": {}, "label": {"en": "A", "fr": "B"}, "advanced": true, "section": "Colour")",
      R"("custom": {"hue": [300, 60], "vividness": [10, 35], "lightness": [0.3, 0.4], "default": {"hue": 0.3, "vividness": 10}},
          "default": "custom", "recipe": {"soft": 0.33, "edge_lift": 0.01, "on_accent": "auto"}, "pin": ["chip"], "floors": {"text": 7})",
      R"("custom": true, "reach": ["controls", "selection", "viewport", "logo", "icons", "file"], "help": {"en-GB": "Help"})",
  };
  for (const char* m : members) {
    const auto def = read(m);
    // Fatal, since `def` is dereferenced below.
    ASSERT_TRUE(def) << m << ": " << def.error().message;
    const Value written = files::write_option(*def);
    // The written value must pass the checks as well, not only the reading of its forms.
    const auto again = files::parse_option(written);
    ASSERT_TRUE(again) << core::json::write(written) << ": " << again.error().message;
    EXPECT_EQ(*again, *def) << core::json::write(written);
    // Written keys come out in byte order.
    std::string last;
    for (const auto& [k, v] : written.items()) {
      // Strictly less, so a repeated key would fail too. Strings compare byte by byte, which is
      // the order wanted. Only the keys of the entry itself are visited, not those of nested
      // records.
      EXPECT_LT(last, k);
      last = k;
    }
  }
}

// An opt-out is an object with this id and the exact type "none". Further members do not matter,
// another letter case does, and an array holding the same words is no opt-out.
TEST(AccentEntry, OptOut) {
  EXPECT_TRUE(files::is_accent_none(json(R"({"id": "accent", "type": "none"})")));
  EXPECT_TRUE(files::is_accent_none(json(R"({"id": "accent", "type": "none", "x": 1})")));
  EXPECT_FALSE(files::is_accent_none(json(R"({"id": "accent", "type": "None"})")));
  EXPECT_FALSE(files::is_accent_none(json(R"(["accent", "none"])")));
  const Value list = json(R"([{"id": "x", "type": "bool", "default": true}, {"id": "accent", "type": "none"}])");
  // The opt-out stands second here, so the whole list has to be searched and not just its first
  // entry.
  EXPECT_TRUE(files::accent_opt_out(&list));
  // A null pointer stands for a missing option list and means no opt-out.
  EXPECT_FALSE(files::accent_opt_out(nullptr));
  const Value object = json(R"({"id": "accent", "type": "none"})");
  // The object would be an opt-out as an entry, but the function expects a list of entries and
  // does not accept a single one in its place.
  EXPECT_FALSE(files::accent_opt_out(&object));
}

TEST(AccentSpec, SwatchesReachAndRecipe) {
  // The order matters, because saved values and `default` refer to swatches by position.
  const auto d = default_swatches();
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d[0], AccentSwatch(std::string("product")));
  EXPECT_EQ(d[1], AccentSwatch(HueVividness{0, 0}));
  EXPECT_EQ(d[5], AccentSwatch(HueVividness{300, 55}));
  // A missing list means the default swatches, while an empty list stays empty and offers none.
  EXPECT_EQ(AccentSpec{}.swatch_list(), d);
  EXPECT_TRUE(spec(R"("swatches": [])").swatch_list().empty());
  // Even with no swatches the default is position 0. Choosing it then yields no colour, as
  // `OwnAndProduct` shows.
  EXPECT_EQ(spec(R"("swatches": [])").default_value(true), OptionValue(0.0f));

  // One bit for each of the six families: 1 + 2 + 4 + 8 + 16 + 32 = 63. A missing `reach` means
  // all of them.
  EXPECT_EQ(AccentSpec{}.reach_bits().bits, 63);
  EXPECT_EQ(spec(R"("reach": [])").reach_bits().bits, 0);
  // 34 is 2 + 32. The bits are combined with or, so naming a family twice adds nothing.
  EXPECT_EQ(spec(R"("reach": ["selection", "file", "file"])").reach_bits().bits, 34);

  const AccentRecipe plain = AccentSpec{}.recipe_in_force();
  // Stays unset instead of taking a number, so the code that applies the recipe can tell that the
  // theme gave no value.
  EXPECT_FALSE(plain.soft);
  EXPECT_EQ(plain.text_floor, 4.5);
  EXPECT_EQ(plain.edge_lift, 0.1f);
  EXPECT_EQ(plain.on_accent, OnAccentInk::Auto);
  EXPECT_EQ(plain.reach.bits, 63);
  // The text floor can only be raised: 3 is held at 4.5, while 7 in the next line is taken.
  EXPECT_EQ(spec(R"("floors": {"text": 3})").recipe_in_force().text_floor, 4.5);
  EXPECT_EQ(spec(R"("floors": {"text": 7})").recipe_in_force().text_floor, 7.0);
  const AccentRecipe r = spec(R"("recipe": {"soft": 0.3, "edge_lift": 0, "on_accent": "light"}, "reach": ["logo"])").recipe_in_force();
  EXPECT_EQ(r.soft, 0.3f);
  // A given 0 must win over the default of 0.1, so presence decides and not whether the number is
  // zero.
  EXPECT_EQ(r.edge_lift, 0.0f);
  EXPECT_EQ(r.on_accent, OnAccentInk::Light);
  EXPECT_EQ(r.reach.bits, 8);
}

// Covers the ranges a custom pick may use and the pick that Custom starts from. Missing ranges
// fall back to the full hue circle, vividness 0 to 100 and the lightness band of the light or dark
// tokens.
TEST(AccentSpec, CustomLimits) {
  // Only an explicit false turns Custom off. A spec that says nothing about it has limits, as the
  // next line shows.
  EXPECT_FALSE(spec(R"("custom": false)").custom_limits(true));
  const CustomLimits dark = *AccentSpec{}.custom_limits(true);
  // In order: the hue range, the vividness range, the lightness band, then the default hue and
  // vividness, which are the middles of their ranges. The argument true selects the dark band 0.66
  // to 0.84; false gives 0.42 to 0.6.
  EXPECT_EQ(dark, (CustomLimits{0, 360, 0, 100, 0.66f, 0.84f, 180, 50}));
  EXPECT_EQ(*spec(R"("custom": true)").custom_limits(false), (CustomLimits{0, 360, 0, 100, 0.42f, 0.6f, 180, 50}));

  struct Case {
    const char* custom;
    // The default pick expected after the given one, or the middle of the ranges, has been brought
    // inside the limits.
    float default_hue, default_vividness;
  };
  // Without a default the middle of the arc is used: 300 to 60 spans 120 degrees, so 300 + 60 =
  // 360, which wraps to 0. A default outside the arc moves to the nearer end: 200 is 100 degrees
  // from 300 and 140 from 60, so it becomes 300. Vividness is clamped, so 90 in 20 to 35 becomes
  // 35.
  const Case cases[] = {
      {R"({"hue": [300, 60]})", 0, 50},
      {R"({"hue": [300, 60], "default": {"hue": 200, "vividness": 40}})", 300, 40},
      {R"({"hue": [300, 60], "default": {"hue": 120, "vividness": 40}})", 60, 40},  // 60 from 60, 180 from 300
      {R"({"hue": [300, 60], "default": {"hue": 180, "vividness": 40}})", 300, 40},  // a tie: the low end
      {R"({"hue": [90, 90]})", 90, 50},
      {R"({"hue": [360, 0]})", 180, 50},  // span 0 with different ends: the whole circle, middle 540
      {R"({"hue": [0, 360], "default": {"hue": 360, "vividness": 1}})", 0, 1},
      {R"({"vividness": [0, 35]})", 180, 17.5f},
      {R"({"vividness": [20, 35], "default": {"hue": 5, "vividness": 90}})", 5, 35},
  };
  for (const Case& c : cases) {
    const auto limits = spec(std::string(R"("custom": )") + c.custom).custom_limits(false);
    ASSERT_TRUE(limits) << c.custom;
    EXPECT_EQ(limits->default_hue, c.default_hue) << c.custom;
    EXPECT_EQ(limits->default_vividness, c.default_vividness) << c.custom;
  }
  EXPECT_EQ(spec(R"("custom": {"hue": [300, 60]})").custom_limits(false)->hue_low, 300.0f);  // kept as given
}

// Covers the value an option starts with and the repair of a stored value that no longer fits the
// spec.
TEST(AccentSpec, DefaultValueAndNormalize) {
  EXPECT_EQ(AccentSpec{}.default_value(false), OptionValue(0.0f));
  EXPECT_EQ(spec(R"("default": 3)").default_value(false), OptionValue(3.0f));
  // With no ranges given, "custom" starts at the middle of the full ranges, 180 and 50.
  EXPECT_EQ(spec(R"("default": "custom")").default_value(true), OptionValue(HueVividness{180, 50}));
  // Built by hand, so no check has run. The fallback to position 0 has to hold for a position past
  // the list and for a word other than "custom".
  AccentSpec unchecked;
  unchecked.default_ = std::uint32_t{9};
  EXPECT_EQ(unchecked.default_value(false), OptionValue(0.0f));
  unchecked.default_ = std::string("other");
  EXPECT_EQ(unchecked.default_value(false), OptionValue(0.0f));

  struct Case {
    const char* members;
    OptionValue in;
    OptionValue out;
    // Tells whether the value was really altered. Rewriting a hue as the same angle within the
    // circle does not count.
    bool changed;
  };
  // A position must be a whole number inside the list, or the default replaces it. A hue is first
  // wrapped, so 370 becomes 10 and counts as unchanged, and then moved to the nearer end of the
  // arc: 100 is 40 degrees from 60 and 160 from 300, so it becomes 60. A NaN hue cannot be
  // repaired and gives way to the default, as does any custom pick when Custom is off.
  const Case cases[] = {
      {"", 2.0f, 2.0f, false},
      {"", 5.0f, 5.0f, false},
      {"", 2.5f, 0.0f, true},
      {"", 6.0f, 0.0f, true},
      {"", -1.0f, 0.0f, true},
      {"", NAN, 0.0f, true},
      {"", INFINITY, 0.0f, true},
      {R"("default": 3)", 9.0f, 3.0f, true},
      {"", true, 0.0f, true},
      {"", files::ChoiceId{"x"}, 0.0f, true},
      {"", HueVividness{370, 20}, HueVividness{10, 20}, false},
      {"", HueVividness{-10, 20}, HueVividness{350, 20}, false},
      {"", HueVividness{20, 150}, HueVividness{20, 100}, true},
      {"", HueVividness{NAN, 20}, 0.0f, true},
      {R"("custom": false)", HueVividness{20, 20}, 0.0f, true},
      {R"("custom": {"hue": [90, 90]})", HueVividness{200, 20}, HueVividness{90, 20}, true},
      {R"("custom": {"hue": [90, 90]})", HueVividness{450, 20}, HueVividness{90, 20}, false},
      {R"("custom": {"hue": [300, 60]})", HueVividness{100, 20}, HueVividness{60, 20}, true},
      {R"("custom": {"hue": [300, 60]})", HueVividness{250, 20}, HueVividness{300, 20}, true},
      {R"("custom": {"vividness": [10, 35]})", HueVividness{1, 5}, HueVividness{1, 10}, true},
  };
  for (const Case& c : cases) {
    const auto [out, changed] = spec(c.members).normalize(c.in, true);
    // The index names the kind of value that went in, which tells apart rows with the same
    // members.
    EXPECT_EQ(out, c.out) << c.members << " " << c.in.index();
    EXPECT_EQ(changed, c.changed) << c.members << " " << c.in.index();
  }
}

// ---- choosing the colour ----

class Choose : public testing::Test {
 protected:
  // The product accent outlives a test, and a test that follows on the same thread would pick it
  // up through the default swatch "product". GoogleTest runs this after a fatal failure as well.
  void TearDown() override { set_product_accent(std::nullopt); }
  const Tokens light = Tokens::light();
  const Tokens dark = Tokens::dark();
};

TEST_F(Choose, OwnAndProduct) {
  const AccentSpec plain;
  // Holds only while each earlier test has cleared the product accent, which the fixture does.
  EXPECT_FALSE(product_accent());
  // "product" with no product accent acts as "own".
  const AccentedTokens none = choose(plain, 0.0f, light, false);
  EXPECT_EQ(none.tokens, light);
  EXPECT_FALSE(none.colour);
  EXPECT_TRUE(none.icon_palette.empty());
  // The reach is reported even when no colour is applied.
  EXPECT_EQ(none.reach.bits, 63);
  EXPECT_EQ(choose(spec(R"("swatches": ["own"])"), 0.0f, light, false).tokens, light);
  // With no swatches and Custom off there is nothing to fall back to, so neither a custom pick nor
  // position 0 gives a colour.
  EXPECT_FALSE(colour_of(spec(R"("swatches": [], "custom": false)"), HueVividness{20, 20}, light, false));
  EXPECT_FALSE(colour_of(spec(R"("swatches": [], "custom": false)"), 0.0f, light, false));

  // A colour inside the light band that reaches 3:1 on the light panel is used as it is.
  const Color fits = accent::solve(250, 55, 0.42f, 0.6f, light.panel, 3.0);
  // The first member is for dark tokens, the second for light ones.
  set_product_accent(ProductAccent{from_rgb(0x800080), fits});
  EXPECT_EQ(product_accent()->on_light, fits);
  EXPECT_EQ(colour_of(plain, 0.0f, light, false), fits);
  const AccentedTokens picked = choose(plain, 0.0f, light, false);
  EXPECT_EQ(picked.colour, fits);
  // The tokens must be the plain light ones with the recipe applied to the chosen colour, so
  // `choose` adds nothing of its own for a swatch without colours or pins.
  EXPECT_EQ(picked.tokens, light.with_accent_recipe(fits, false, plain.recipe_in_force()));
  // The dark member lies below the dark band: re-solved from its hue and vividness.
  const Color purple = *colour_of(plain, 0.0f, dark, true);
  // 0.75 is the middle of the dark band 0.66 to 0.84, from which the solver starts.
  EXPECT_NEAR(accent::to_oklch(purple).l, 0.75f, 0.01f);
  EXPECT_LT(std::fabs(accent::describe(purple).hue - accent::describe(from_rgb(0x800080)).hue), 3.0f);
  // Magenta lies inside it and reads on the dark panel: used as it is.
  set_product_accent(ProductAccent{from_rgb(0xff00ff), fits});
  EXPECT_EQ(colour_of(plain, 0.0f, dark, true), from_rgb(0xff00ff));

  // Another thread never sees this thread's product accent.
  bool seen = true;
  // Joined at once, so the write to `seen` is finished before it is read. It starts as true, so
  // the check passes only if the thread has really stored false.
  std::thread([&] { seen = product_accent().has_value(); }).join();
  EXPECT_FALSE(seen);
}

TEST_F(Choose, SwatchForms) {
  // Read without the checks, which would refuse the entry that does not read and the pins.
  const AccentSpec s = *read_spec(json(entry(R"("swatches": ["#800080", {"hue": 250, "vividness": 55},
      {"colour": "#123456", "colors": {"hover": "#010203", "text": 5}, "icon_palette": {"ink": "#000000"}}],
      "pin": ["accent", "text_dim", "nope"])")));
  // A text swatch is taken as written, even below the floor.
  EXPECT_EQ(colour_of(s, 0.0f, dark, true), from_rgb(0x800080));
  // Shows that the colour above truly misses 3:1 on this panel. If it did not, the test could not
  // tell a colour taken as written from a solved one.
  EXPECT_LT(contrast_ratio(from_rgb(0x800080), dark.panel), 3.0);
  // A hue and vividness pair is solved in the dark band against the panel, unlike the two written
  // colours around it.
  EXPECT_EQ(colour_of(s, 1.0f, dark, true), accent::solve(250, 55, 0.66f, 0.84f, dark.panel, 3.0));
  EXPECT_EQ(colour_of(s, 2.0f, dark, true), from_rgb(0x123456));

  const AccentedTokens full = choose(s, 2.0f, dark, true);
  EXPECT_EQ(full.tokens.hover, from_rgb(0x010203));  // outside the family, still laid on
  EXPECT_EQ(full.tokens.text, dark.text);             // an entry that does not read is passed over
  EXPECT_EQ(full.tokens.accent, dark.accent);         // pinned
  // Neither pinned nor set by the swatch, so this change comes from the recipe.
  EXPECT_NE(full.tokens.selected_bg, dark.selected_bg);
  EXPECT_EQ(full.icon_palette.size(), 1u);
  // Only the full form carries an icon palette. The palette of another swatch must not leak into
  // this one.
  EXPECT_TRUE(choose(s, 1.0f, dark, true).icon_palette.empty());

  // Out of range: the default swatch (the first) is applied.
  EXPECT_EQ(choose(s, 9.0f, dark, true).colour, from_rgb(0x800080));
  // A value of another kind is treated like a position out of range.
  EXPECT_EQ(choose(s, true, dark, true).colour, from_rgb(0x800080));
}

TEST_F(Choose, ReachFloorsAndBand) {
  // The swatch sets `chip` and the spec also pins it, so the test shows which of the two wins.
  const AccentSpec unreached = spec(R"("reach": ["logo"], "pin": ["chip"], "swatches": [{"colour": "#123456", "colors": {"accent": "#010203", "chip": "#010203"}}])");
  const AccentedTokens t = choose(unreached, 0.0f, light, false);
  EXPECT_EQ(t.colour, from_rgb(0x123456));
  EXPECT_EQ(t.reach.bits, 8);
  EXPECT_EQ(t.tokens.accent, from_rgb(0x010203));  // the swatch's own colours still apply
  EXPECT_EQ(t.tokens.chip, light.chip);            // and so do the pins
  // The recipe does not touch this token when `reach` names only the logo. With the default reach
  // in `SwatchForms` it does change.
  EXPECT_EQ(t.tokens.selected_bg, light.selected_bg);

  auto floor_of = [&](const char* floors) {
    // The floor shows in which candidate is taken on white: compare with solve itself.
    return colour_of(spec(std::string(R"("swatches": [{"hue": 250, "vividness": 55}], "floors": )") + floors), 0.0f,
                     light, false);
  };
  // The mark floor is held at 3 or more: 2 acts as 3, while 4.5 in the next line is used as given.
  EXPECT_EQ(floor_of(R"({"mark": 2})"), accent::solve(250, 55, 0.42f, 0.6f, light.panel, 3.0));
  EXPECT_EQ(floor_of(R"({"mark": 4.5, "text": 21})"), accent::solve(250, 55, 0.42f, 0.6f, light.panel, 4.5));
  // The text floor has no part in solving the accent itself, so even 21 leaves the colour as it
  // was.
  EXPECT_EQ(floor_of(R"({"text": 21})"), accent::solve(250, 55, 0.42f, 0.6f, light.panel, 3.0));

  // The custom lightness moves every solved pick, the product accent included.
  const AccentSpec band = spec(R"("custom": {"lightness": [0.3, 0.4]})");
  // Positions 1 to 5 are the default swatches given by hue and vividness. The bounds leave 0.01
  // around the band because the colour is rounded to 8-bit channels.
  for (float i : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) {
    const float l = accent::to_oklch(*colour_of(band, i, light, false)).l;
    EXPECT_GE(l, 0.29f) << i;
    EXPECT_LE(l, 0.41f) << i;
  }
  // Yellow is far lighter than the band 0.3 to 0.4, so it cannot be used as it is and has to be
  // solved again.
  set_product_accent(ProductAccent{from_rgb(0xffff00), from_rgb(0xffff00)});
  const float l = accent::to_oklch(*colour_of(band, 0.0f, light, false)).l;
  EXPECT_GE(l, 0.29f);
  EXPECT_LE(l, 0.41f);
  // A custom pick, and a custom pick when Custom is off.
  EXPECT_EQ(colour_of(AccentSpec{}, HueVividness{145, 55}, light, false),
            accent::solve(145, 55, 0.42f, 0.6f, light.panel, 3.0));
  // With Custom off, the pick is replaced by the default swatch, here position 0.
  EXPECT_EQ(colour_of(spec(R"("custom": false)"), HueVividness{145, 55}, light, false),
            colour_of(spec(R"("custom": false)"), 0.0f, light, false));
}

// Calls the solver directly to separate the choice of member from the test whether that member can
// be used unchanged.
TEST(SolveProduct, UsesTheMemberForTheDarkness) {
  const Color bg = Tokens::light().panel;
  const Color in_band = accent::solve(145, 55, 0.42f, 0.6f, bg, 3.0);
  // The two members differ widely, so taking the wrong one for the darkness would show.
  const ProductAccent pair{from_rgb(0x000000), in_band};
  EXPECT_EQ(solve_product(pair, false, bg, 0.42f, 0.6f, 3.0), in_band);
  // The ends of the band may come in either order.
  EXPECT_EQ(solve_product(pair, false, bg, 0.6f, 0.42f, 3.0), in_band);
  // An end that is NaN counts as the other end, so 0.6 and NaN act as the band 0.6 to 0.6.
  EXPECT_EQ(solve_product(pair, false, bg, 0.6f, NAN, 3.0), accent::solve(145, 55, 0.6f, 0.6f, bg, 3.0).a == 255
                                                                 ? solve_product(pair, false, bg, 0.6f, 0.6f, 3.0)
                                                                 : Color{});
  // Black is far outside the dark band: re-solved as a grey of the band.
  const Color grey = solve_product(pair, true, Tokens::dark().panel, 0.66f, 0.84f, 3.0);
  // Black has no chroma, so the new colour must be a grey. Its hue has no effect.
  EXPECT_EQ(grey.r, grey.g);
  EXPECT_NEAR(accent::to_oklch(grey).l, 0.75f, 0.01f);
  // In the band but below the floor: re-solved too.
  EXPECT_NE(solve_product(pair, false, bg, 0.42f, 0.6f, 21.0), in_band);
}

}  // namespace
}  // namespace zorl::theme::accent_option
