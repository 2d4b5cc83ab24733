/*
 * Follows a theme's options from parsed definitions to their effect on tokens and tab settings. A
 * theme is built from JSON, usable_options decides which definitions count, ordered_options and
 * options::offered arrange and filter them, and effective_values merges stored values with
 * defaults and reports what it changed. The last tests check the consumers, tab_settings and
 * apply, which must ignore values that are missing, of the wrong type or not declared by the
 * theme.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "zorl/theme/options.hpp"

namespace zorl::theme::files {
namespace {

using core::json::Value;

// The same JSON is read twice because an accent entry of type none leaves no definition behind.
// Only accent_opt_out can tell that theme from one that never mentions an accent. Level 3 is the
// default here, and a test below shows that level 4 disables the options.
ThemeFile theme_with(const std::string& options, std::uint64_t level = 3, bool dark = true) {
  const Value v = core::json::parse(options, core::json::Duplicates::KeepLast).value();
  ThemeFile t;
  t.id = "t";
  t.name = "T";
  t.options = parse_options(&v).value();
  t.accent_opt_out = accent_opt_out(&v);
  t.requires_level = level;
  t.base = dark ? ThemeBase::Dark : ThemeBase::Light;
  return t;
}

// ordered_options returns pointers while usable_options returns values, hence the two overloads.
std::vector<std::string> ids(const std::vector<const OptionDef*>& defs) {
  std::vector<std::string> out;
  for (const auto* d : defs) out.push_back(d->id);
  return out;
}

std::vector<std::string> ids(const std::vector<OptionDef>& defs) {
  std::vector<std::string> out;
  for (const auto& d : defs) out.push_back(d.id);
  return out;
}

// The entries are deliberately out of display order, with custom first and tab_fade_ms ahead of
// the tab_colours it depends on, so a result in document order would fail the ordering tests.
const std::string listing = R"([{"id": "custom", "type": "bool", "default": true},
    {"id": "tab_fade_ms", "type": "range", "default": 100},
    {"id": "tab_colours", "type": "bool", "default": false},
    {"id": "opacity", "type": "range", "default": 90},
    {"id": "blur", "type": "range", "default": 10},
    {"id": "accent", "type": "accent", "swatches": ["own", "#ff0000"]}])";

TEST(UsableOptions, ImplicitAccentAndLevels) {
  const ThemeFile none = theme_with("[]");
  ASSERT_EQ(usable_options(none).size(), 1u);
  EXPECT_EQ(usable_options(none)[0], accent_option::implicit_def());
  EXPECT_EQ(ids(ordered_options(none)), std::vector<std::string>{"accent"});
  EXPECT_EQ(ordered_options(none)[0], &accent_option::implicit_def());
  EXPECT_EQ(accent_spec(none), accent_option::AccentSpec{});

  // Opting out removes the implicit accent as well, so the theme ends up with no options at all.
  const ThemeFile opted = theme_with(R"([{"id": "accent", "type": "none"}])");
  EXPECT_TRUE(usable_options(opted).empty());
  EXPECT_TRUE(ordered_options(opted).empty());
  EXPECT_FALSE(accent_spec(opted));

  // A bool that takes the id accent displaces the implicit accent, and as it is not of the accent
  // kind there is no spec to return.
  const ThemeFile own_accent_id = theme_with(R"([{"id": "accent", "type": "bool", "default": true}])");
  EXPECT_EQ(ids(usable_options(own_accent_id)), std::vector<std::string>{"accent"});
  EXPECT_FALSE(accent_spec(own_accent_id));
  EXPECT_EQ(ids(ordered_options(own_accent_id)), std::vector<std::string>{"accent"});

  ThemeFile newer = theme_with(listing, 4);
  EXPECT_TRUE(usable_options(newer).empty());
  EXPECT_TRUE(ordered_options(newer).empty());
  EXPECT_TRUE(options::offered(newer, options::PROVIDERS).empty());

  // An effect needs level 2; below it nothing is usable, not even the implicit accent.
  const std::string effect = R"([{"id": "b", "type": "range", "min": 60, "max": 120, "default": 100, "step": 1, "unit": "%", "effect": "surface_brightness"}])";
  EXPECT_TRUE(usable_options(theme_with(effect, 1)).empty());
  EXPECT_EQ(ids(usable_options(theme_with(effect, 2))), (std::vector<std::string>{"b", "accent"}));

  // Definitions that no longer read back leave only the implicit accent.
  ThemeFile broken = theme_with("[]");
  // The definition is put in by hand, bypassing parse_options, which refuses an id with a capital
  // letter. usable_options must therefore check again by itself.
  OptionDef bad;
  bad.id = "Bad";
  bad.kind = BoolOption{true};
  broken.options.push_back(bad);
  EXPECT_EQ(ids(usable_options(broken)), std::vector<std::string>{"accent"});
  ThemeFile seventeen = theme_with("[]");
  // Seventeen entries are one over the parser's limit of 16. Here not even the implicit accent
  // survives, unlike with the single bad id above. Index 0 is x because a theme's own options come
  // before the implicit accent.
  seventeen.options.assign(17, usable_options(theme_with(R"([{"id": "x", "type": "bool", "default": true}])"))[0]);
  EXPECT_TRUE(usable_options(seventeen).empty());
}

TEST(OrderedOptions, AccentThenChainsThenTheRest) {
  const ThemeFile t = theme_with(listing);
  EXPECT_EQ(ids(ordered_options(t)),
            (std::vector<std::string>{"accent", "opacity", "blur", "tab_colours", "tab_fade_ms", "custom"}));
  // blur is listed but has no provider.
  EXPECT_EQ(ids(options::offered(t, options::PROVIDERS)),
            (std::vector<std::string>{"accent", "opacity", "tab_colours", "tab_fade_ms", "custom"}));
  // Without a provider for tab_colours its child is not offered either.
  const std::array<options::Provider, 1> only_opacity{options::PROVIDERS[0]};
  // Custom options and the accent need no provider, so they stay although the list holds just one.
  EXPECT_EQ(ids(options::offered(t, only_opacity)), (std::vector<std::string>{"accent", "opacity", "custom"}));

  const ThemeFile chained = theme_with(R"([{"id": "x", "type": "bool", "default": true, "parent": "opacity_on"},
      {"id": "opacity", "type": "range"}, {"id": "opacity_on", "type": "bool", "default": true}])");
  // A custom option's parent does not affect the order: x stays ahead of opacity_on, as in the
  // document.
  EXPECT_EQ(ids(ordered_options(chained)), (std::vector<std::string>{"accent", "opacity", "x", "opacity_on"}));
}

TEST(EffectiveValues, DefaultsAndNotices) {
  const ThemeFile t = theme_with(R"([{"id": "flag", "type": "bool", "default": true},
      {"id": "pick", "type": "choice", "default": "a", "values": [{"id": "a", "label": {}}, {"id": "b", "label": {}}]},
      {"id": "level", "type": "range", "min": 0, "max": 100, "default": 50, "step": 1}])");
  // With nothing stored, each option takes its default, and the implicit accent contributes swatch
  // position 0.
  const EffectiveValues plain = effective_values(t, {});
  EXPECT_EQ(plain.values, (OptionValues{{"accent", 0.0f}, {"flag", true}, {"pick", ChoiceId{"a"}}, {"level", 50.0f}}));
  EXPECT_TRUE(plain.notices.empty());

  struct Case {
    const char* id;
    OptionValue stored;
    OptionValue used;
    std::optional<OptionNoticeKind> notice;
  };
  // Out-of-range numbers are clamped, so 150 becomes 100, but NaN has no nearest bound and falls
  // back to the default of 50. A value of another type is not converted: 1.0 for a bool gives the
  // default and a notice. Hue wraps silently, 370 to 10, while vividness 120 is cut to 100 with a
  // notice. A swatch position of 7 falls back to 0 and is not clamped to the last swatch.
  const Case cases[] = {
      {"flag", false, false, std::nullopt},
      {"flag", 1.0f, true, OptionNoticeKind::WrongType},
      {"pick", ChoiceId{"b"}, ChoiceId{"b"}, std::nullopt},
      {"pick", ChoiceId{"c"}, ChoiceId{"a"}, OptionNoticeKind::UnknownChoice},
      {"pick", true, ChoiceId{"a"}, OptionNoticeKind::WrongType},
      {"level", 100.0f, 100.0f, std::nullopt},
      {"level", 150.0f, 100.0f, OptionNoticeKind::Adjusted},
      {"level", -1.0f, 0.0f, OptionNoticeKind::Adjusted},
      {"level", NAN, 50.0f, OptionNoticeKind::NotFinite},
      {"level", ChoiceId{"x"}, 50.0f, OptionNoticeKind::WrongType},
      {"accent", 3.0f, 3.0f, std::nullopt},
      {"accent", 7.0f, 0.0f, OptionNoticeKind::Adjusted},
      {"accent", accent_option::HueVividness{370, 20}, accent_option::HueVividness{10, 20}, std::nullopt},
      {"accent", accent_option::HueVividness{10, 120}, accent_option::HueVividness{10, 100}, OptionNoticeKind::Adjusted},
      {"accent", true, 0.0f, OptionNoticeKind::WrongType},
  };
  for (const Case& c : cases) {
    const EffectiveValues e = effective_values(t, {{c.id, c.stored}});
    EXPECT_EQ(e.values.at(c.id), c.used) << c.id;
    if (c.notice) {
      EXPECT_EQ(e.notices, (std::vector<OptionNotice>{{c.id, *c.notice}})) << c.id;
    } else {
      EXPECT_TRUE(e.notices.empty()) << c.id;
    }
  }
  // Unknown ids are dropped from the values and reported in sorted order, aaa before zzz. They
  // don't stop flag from being used.
  const EffectiveValues unknown = effective_values(t, {{"zzz", true}, {"aaa", 1.0f}, {"flag", false}});
  EXPECT_EQ(unknown.notices, (std::vector<OptionNotice>{{"aaa", OptionNoticeKind::Unknown}, {"zzz", OptionNoticeKind::Unknown}}));
  EXPECT_FALSE(unknown.values.contains("zzz"));
  EXPECT_EQ(unknown.values.at("flag"), OptionValue(false));
}

TEST(TabSettings, OnlyWithTabColoursOn) {
  const ThemeFile t = theme_with(listing);
  struct Case {
    OptionValues values;
    options::TabSettings want;
  };
  // The fade is limited to 600 ms, and NaN or a missing value means no fade. A stored 1.0 does not
  // count as true, and with tab colours off the fade is 0 whatever is stored.
  const Case cases[] = {
      {{{"tab_colours", true}, {"tab_fade_ms", 900.0f}}, {true, 600}},
      {{{"tab_colours", true}, {"tab_fade_ms", 120.0f}}, {true, 120}},
      {{{"tab_colours", true}, {"tab_fade_ms", NAN}}, {true, 0}},
      {{{"tab_colours", true}}, {true, 0}},
      {{{"tab_colours", false}, {"tab_fade_ms", 120.0f}}, {false, 0}},
      {{{"tab_colours", 1.0f}}, {false, 0}},
      {{}, {false, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(options::tab_settings(t, c.values), c.want);
  // Stored values count only for options the theme declares: here the fade of 120 is ignored, and
  // in the next check tab_colours itself.
  const ThemeFile no_fade = theme_with(R"([{"id": "tab_colours", "type": "bool", "default": true}])");
  EXPECT_EQ(options::tab_settings(no_fade, {{"tab_colours", true}, {"tab_fade_ms", 120.0f}}), (options::TabSettings{true, 0}));
  EXPECT_EQ(options::tab_settings(theme_with("[]"), {{"tab_colours", true}}), (options::TabSettings{false, 0}));
}

TEST(ApplyOptions, OnlyOpacityChangesTokens) {
  const ThemeFile t = theme_with(listing);
  Tokens expected = Tokens::dark();
  expected.apply_panel_opacity(70);
  // If opacity 70 left the tokens as they were, the comparisons below would pass even when apply
  // did nothing.
  ASSERT_NE(expected, Tokens::dark());
  Tokens tokens = Tokens::dark();
  options::apply(t, {{"opacity", 70.0f}, {"tab_colours", true}, {"tab_fade_ms", 100.0f}, {"blur", 30.0f}}, tokens);
  EXPECT_EQ(tokens, expected);

  Tokens untouched = Tokens::dark();
  // Without a stored opacity the tokens stay as they are. The listing's default of 90 is not
  // applied. The same object is reused in the next checks, so each must leave it unchanged.
  options::apply(t, {{"tab_colours", true}}, untouched);
  EXPECT_EQ(untouched, Tokens::dark());
  options::apply(theme_with("[]"), {{"opacity", 70.0f}}, untouched);
  EXPECT_EQ(untouched, Tokens::dark());
  options::apply(t, {{"opacity", true}}, untouched);
  EXPECT_EQ(untouched, Tokens::dark());

  // A document's "parent" on a runtime option is not read, so nothing holds opacity back.
  const ThemeFile parented = theme_with(R"([{"id": "glass", "type": "bool", "default": true},
      {"id": "opacity", "type": "range", "parent": "glass"}])");
  Tokens off = Tokens::dark();
  options::apply(parented, {{"opacity", 70.0f}, {"glass", false}}, off);
  EXPECT_EQ(off, expected);
}

}  // namespace
}  // namespace zorl::theme::files
