/*
 * Pins the token record's defaults and the rules that decide which record is in force. The first
 * half compares each colour and measure with values written out here, reaching the colour members
 * through a name-and-pointer list made from the library's own colour macro. The second half drives
 * the setters for darkness, colour vision, custom tokens and panel tokens, then reads the result
 * through `Tokens::get`, `get_in` and `themed`. Those setters change state kept per thread, so
 * tests that use them must put the defaults back or run on a new thread. The identifier and
 * tab-name lookups at the end need no such state.
 */
#include "zorl/theme/tokens.hpp"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace zorl::theme {
namespace {

// The colour defaults as the record is documented, written out once here in declared
// order, independently of the table the library is built from.
struct Pin {
  // The member's identifier, compared with the name the macro yields. The two colours beside it
  // are straight hex text, with alpha last when there are eight digits.
  const char* name;
  const char* light;
  const char* dark;
};

// Row order matters: row i is checked against the i-th member the macro declares. A new colour
// needs a row at the same position here, and the count in the test below has to grow with it.
const Pin colour_pins[] = {
    {"nav_hover", "#e9edf2", "#3a4150"},
    {"nav_press", "#dce2ea", "#464e60"},
    {"nav_dim", "#8895a7", "#7c879a"},
    {"nav_viewport", "#eef1f5", "#262b35"},
    {"nav_tip", "#1b2430", "#eef1f5"},
    {"nav_tip_ink", "#ffffff", "#1b2430"},
    {"nav_tip_key_border", "#808ca099", "#808ca099"},
    {"nav_field", "#ffffff", "#2f343e"},
    {"form_ink", "#1b2430", "#dee2e8"},
    {"form_dim", "#4a5868", "#b4bbc8"},
    {"form_primary", "#236ead", "#3a88ee"},
    {"form_primary_fill", "#236ead", "#3a88ee"},
    {"form_error", "#a1342c", "#f06460"},
    {"form_error_fill", "#fcefed", "#6e3236"},
    {"form_success", "#276b2c", "#8fdb9a"},
    {"form_success_fill", "#e5f2e6", "#2c4a33"},
    {"app_bar", "#343840", "#1c1f26"},
    {"app_bar_separator", "#8891a0", "#8891a0"},
    {"toolbar", "#f6f7f9", "#272b34"},
    {"panel", "#fafbfc", "#272b34"},
    {"panel_header", "#eceef2", "#2f343e"},
    {"border", "#d0d4dc", "#3f4552"},
    {"text", "#262a32", "#dee2e8"},
    {"text_dim", "#6e7480", "#949ba8"},
    {"accent", "#2678da", "#3a88ee"},
    {"accent_soft", "#d6e6fa", "#2a466e"},
    {"sketch_accent", "#057f45", "#128d45"},
    {"sketch_ink", "#057f45", "#46be78"},
    {"sketch_soft", "#edf7f1", "#1f3b2b"},
    {"surface_fill", "#a45000", "#b26a14"},
    {"surface_ink", "#a45000", "#e0914a"},
    {"surface_soft", "#fbebd8", "#45331e"},
    {"mesh_fill", "#e0b200", "#c6a800"},
    {"mesh_ink", "#8a6d00", "#d4b726"},
    {"mesh_soft", "#fff8dc", "#41391a"},
    {"form_fill", "#7349cd", "#8a6fcc"},
    {"form_tab_ink", "#7349cd", "#b39bee"},
    {"form_soft", "#eee8fa", "#372f4f"},
    {"sheet_fill", "#1e6f96", "#2a7fa8"},
    {"sheet_ink", "#1e6f96", "#4fb3d9"},
    {"sheet_soft", "#e1f0f7", "#1f3a47"},
    {"render_fill", "#a8326e", "#c8588f"},
    {"render_ink", "#a8326e", "#e074ae"},
    {"render_soft", "#f8e6ef", "#402336"},
    {"tab_on_fill_dark", "#000000", "#000000"},
    {"on_accent", "#ffffff", "#ffffff"},
    {"agent_ok", "#4cc27a", "#4cc27a"},
    {"agent_busy", "#6cb4f0", "#6cb4f0"},
    {"error", "#d63636", "#f06460"},
    {"warning", "#de961e", "#ecaa46"},
    {"icon", "#464e5c", "#d0d6e2"},
    {"timeline", "#e8ebf0", "#21252d"},
    {"hover", "#e2eaf6", "#363d4a"},
    {"viewport_top", "#f0f3f7", "#2e3440"},
    {"viewport_bottom", "#cbd2dd", "#2e3440"},
    {"dialog_bg", "#fafbfc", "#272b34"},
    {"dialog_border", "#d5dbe3", "#3f4552"},
    {"chip", "#2678da", "#3b65a8"},
    {"overlay", "#ffffffeb", "#22262ef0"},
    {"app_bar_text", "#e6eaf2", "#e6eaf2"},
    {"app_bar_hover", "#ffffff1c", "#ffffff1c"},
    {"app_bar_hover_subtle", "#ffffff12", "#ffffff12"},
    {"app_bar_hover_button", "#ffffff1e", "#ffffff1e"},
    {"app_bar_hover_strong", "#ffffff28", "#ffffff28"},
    {"app_bar_tab_active", "#353b47", "#353b47"},
    {"dialog_body", "#ffffff", "#272b34"},
    {"dialog_footer", "#f4f6f9", "#2f343e"},
    {"dialog_rule", "#e6eaf0", "#353b47"},
    {"control_fill", "#ffffff", "#1c1f26"},
    {"control_border", "#c3cbd6", "#4a5262"},
    {"dialog_label", "#3a4656", "#dee2e8"},
    {"selected_ink", "#1a507f", "#9cc7f5"},
    {"selected_bg", "#e8f1fa", "#2a466e"},
    {"card_fill", "#ffffff99", "#ffffff0e"},
    {"fixed_01", "#f7f8fa", "#1c1f26"},
    {"fixed_02", "#6f7c8f", "#a3aec2"},
    {"fixed_03", "#ffffff", "#ffffff"},
    {"fixed_04", "#000000", "#000000"},
    {"fixed_05", "#ffffff", "#6b7790"},
    {"fixed_06", "#e4e9f0", "#515b72"},
    {"fixed_07", "#c9d2de", "#394256"},
    {"fixed_08", "#ffffff", "#2f343e"},
    {"fixed_09", "#ffffff", "#ffffff"},
    {"fixed_10", "#000000", "#000000"},
    {"fixed_11", "#236ead", "#8cbef5"},
    {"fixed_12", "#8a5300", "#e8c24a"},
    {"fixed_13", "#d64545", "#f27a7a"},
    {"fixed_14", "#2e9e5b", "#62d48e"},
    {"fixed_15", "#2f6fd0", "#6ca8f7"},
    {"fixed_16", "#2f7d5b", "#7fd1ae"},
    {"fixed_17", "#c98a00", "#e8c24a"},
    {"fixed_18", "#b84a00", "#f0a27a"},
    {"fixed_19", "#eef1f5", "#2f343e"},
    {"fixed_20", "#b74a00", "#f0a27a"},
    {"fixed_21", "#fbebdd", "#4a3326"},
    {"fixed_22", "#ffffff", "#0f1620"},
    {"fixed_23", "#276b2c", "#7fd1ae"},
    {"fixed_24", "#e5f2e6", "#1f3a31"},
    {"fixed_25", "#8a94a3", "#8a94a3"},
    {"timeline_item", "#ffffff", "#343a46"},
    {"timeline_item_error", "#fadcdc", "#6e3236"},
    {"timeline_marker", "#464c58", "#aab2c0"},
    {"field", "#ffffff", "#1e2229"},
};

// "#rrggbb" or "#rrggbbaa" as stored: each channel times alpha / 255, to nearest.
Color stored(const std::string& text) {
  // Skips the '#'. std::stoul throws on text that does not start with a hex digit, so a badly
  // mistyped row fails the test loudly.
  const unsigned long v = std::stoul(text.substr(1), nullptr, 16);
  // Seven characters mean no alpha was written, so 0xff is appended as the lowest byte and both
  // forms continue as RRGGBBAA.
  const unsigned long rgba = text.size() == 7 ? (v << 8) | 0xff : v;
  const unsigned a = rgba & 0xff;
  // Integer form of c * a / 255 rounded to nearest. For 0x80 at alpha 0x99 it is (2 * 128 * 153 +
  // 255) / 510 = 39423 / 510, which truncates to 77. The mask lets callers pass a shifted value
  // with higher bytes still in it.
  auto ch = [a](unsigned long c) { return static_cast<std::uint8_t>((2 * (c & 0xff) * a + 255) / 510); };
  return {ch(rgba >> 24), ch(rgba >> 16), ch(rgba >> 8), static_cast<std::uint8_t>(a)};
}

using Member = Color Tokens::*;

// Every colour member by name, in declared order.
std::vector<std::pair<std::string, Member>> colour_members() {
  // The macro is expanded once per colour with this local row format, which turns the name into a
  // string and a member pointer. The light and dark arguments are dropped on purpose: expected
  // values must come from the pins, not from the table under test.
  return {
#define ZORL_TEST_MEMBER_(name, light, dark) {#name, &Tokens::name},
      ZORL_THEME_ALL_COLORS(ZORL_TEST_MEMBER_)
#undef ZORL_TEST_MEMBER_
  };
}

// Names of the colour members that differ between two records.
std::set<std::string> changed(const Tokens& a, const Tokens& b) {
  // Only colour members are looked at, so records that differ in a measure, a border or the chosen
  // look give an empty set. Being a set, the result does not depend on declared order.
  std::set<std::string> out;
  for (const auto& [name, m] : colour_members()) {
    if (a.*m != b.*m) out.insert(name);
  }
  return out;
}

// Runs on a thread that has never touched the look state.
template <class F>
void on_fresh_thread(F f) {
  // Joining before returning keeps anything `f` refers to alive while it runs, and it means
  // failures inside are reported before the calling test goes on.
  std::thread t(f);
  t.join();
}

// Fixture for tests that change the look state of the thread they run on. GoogleTest runs the
// tests one after another on the same thread, so without a reset one test's settings would become
// the next one's starting point.
class TokensInForce : public ::testing::Test {
 protected:
  // Restores what a new thread starts with: dark, no colour-vision adjustment, no custom record
  // and no panel record. TearDown also runs when an assertion in the test body has failed.
  void TearDown() override {
    set_dark(true);
    set_vision(ColorVision::Off);
    set_custom(std::nullopt);
    set_panel_tokens(std::nullopt);
  }
};

TEST(Tokens, EveryColourDefaultInDeclaredOrder) {
  const auto members = colour_members();
  // This has to be an ASSERT: the loop indexes `colour_pins` with the member's position and would
  // read past the end if there were more members than pins.
  ASSERT_EQ(members.size(), std::size(colour_pins));
  ASSERT_EQ(members.size(), 103u);
  const Tokens light = Tokens::light();
  const Tokens dark = Tokens::dark();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Pin& pin = colour_pins[i];
    // The name is compared as well as the colours, since two swapped neighbours with equal colours
    // would otherwise go unnoticed.
    EXPECT_EQ(members[i].first, pin.name) << "declared order at " << i;
    EXPECT_EQ(light.*members[i].second, stored(pin.light)) << pin.name;
    EXPECT_EQ(dark.*members[i].second, stored(pin.dark)) << pin.name;
  }
}

// The expected bytes are literals that do not pass through `stored`, so this also guards that
// helper's arithmetic. For the dark overlay #22262ef0, 38 * 240 / 255 = 35.76 is stored as 36 and
// the alpha stays 240.
TEST(Tokens, TranslucentDefaultsAreStoredPremultiplied) {
  const Tokens l = Tokens::light();
  const Tokens d = Tokens::dark();
  struct Case {
    Color actual, expected;
  };
  const Case cases[] = {
      {l.nav_tip_key_border, {77, 84, 96, 153}},     {d.nav_tip_key_border, {77, 84, 96, 153}},
      {l.overlay, {235, 235, 235, 235}},             {d.overlay, {32, 36, 43, 240}},
      {l.app_bar_hover, {28, 28, 28, 28}},           {d.app_bar_hover, {28, 28, 28, 28}},
      {l.app_bar_hover_subtle, {18, 18, 18, 18}},    {l.app_bar_hover_button, {30, 30, 30, 30}},
      {l.app_bar_hover_strong, {40, 40, 40, 40}},    {l.card_fill, {153, 153, 153, 153}},
      {d.card_fill, {14, 14, 14, 14}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Tokens, EveryNonColourDefault) {
  // Both records are walked with one set of expectations, because measures, borders and the chosen
  // look do not depend on darkness.
  for (const Tokens& t : {Tokens::light(), Tokens::dark()}) {
    const std::vector<float> spaces{t.space_01, t.space_02, t.space_03, t.space_04, t.space_05,
                                    t.space_06, t.space_07, t.space_08, t.space_09, t.space_10};
    EXPECT_EQ(spaces, (std::vector<float>{2, 3, 4, 6, 8, 10, 12, 14, 16, 24}));
    EXPECT_EQ(std::vector<int>({t.radius_sm, t.radius_md, t.radius_lg, t.radius_xl, t.control_radius}),
              (std::vector<int>{4, 6, 8, 10, 6}));
    const std::vector<float> sizes{t.size_01, t.size_02, t.size_03, t.size_04, t.size_05, t.size_06,
                                   t.size_07, t.size_08, t.size_09, t.size_10, t.size_11, t.size_12,
                                   t.size_13, t.size_14, t.size_15, t.size_16};
    // 20 before 17: the sizes are not ascending.
    EXPECT_EQ(sizes, (std::vector<float>{9.5f, 10, 10.5f, 11, 11.5f, 12, 12.5f, 13, 14, 15, 16, 20, 17, 22, 26, 28}));
    const std::vector<float> metrics{t.metric_01, t.metric_02, t.metric_03, t.metric_04, t.metric_05,
                                     t.metric_06, t.metric_07, t.metric_08, t.metric_09, t.metric_10,
                                     t.metric_11, t.metric_12, t.metric_13};
    EXPECT_EQ(metrics, (std::vector<float>{70, 5, 48, 40, 264, 19, 26, 9, 4.5f, 11, 22, 28, 0.04f}));
    EXPECT_EQ(t.borders, Borders{});
    // Comparing with `Borders{}` would still pass if that type's own defaults gained a line, so
    // each optional is also checked for being empty. The `||` chain asks whether a value is
    // present, not what colour it has.
    EXPECT_FALSE(t.borders.primary || t.borders.secondary || t.borders.tertiary || t.borders.container ||
                 t.borders.control || t.borders.primary_inset || t.borders.bevel);
    EXPECT_EQ(t.borders.secondary_pattern, LinePattern::Solid);
    EXPECT_EQ(t.chosen, Chosen{});
    // As with the borders, an absent colour is the default here. It leaves the choice to the
    // fallbacks instead of naming a colour.
    EXPECT_FALSE(t.chosen.fill || t.chosen.ink || t.chosen.border || t.chosen.mark_fill || t.chosen.mark_ink ||
                 t.chosen.dim_ink);
    // The fill starts out equal to the primary colour in both records, though it is a separate
    // member that can be set on its own.
    EXPECT_EQ(t.form_primary_fill, t.form_primary);
  }
}

TEST(Tokens, LightAndDarkDifferOnlyInColours) {
  EXPECT_EQ(Tokens::light(), Tokens::light());
  EXPECT_NE(Tokens::light(), Tokens::dark());
  Tokens d = Tokens::dark();
  // Once all colours are copied from the light record, any difference that remains must lie in a
  // member that is not a colour.
  for (const auto& [name, m] : colour_members()) d.*m = Tokens::light().*m;
  EXPECT_EQ(d, Tokens::light());

  // `changed` returns the names that differ, so a name missing from this set has the same colour
  // in both records. The list below is not complete: `nav_tip_key_border`, for one, also matches.
  const std::set<std::string> same = changed(Tokens::light(), Tokens::dark());
  for (const char* name : {"agent_ok", "agent_busy", "on_accent", "tab_on_fill_dark", "app_bar_separator",
                           "app_bar_text", "app_bar_tab_active", "app_bar_hover", "app_bar_hover_subtle",
                           "app_bar_hover_button", "app_bar_hover_strong"}) {
    EXPECT_FALSE(same.contains(name)) << name;
  }
}

TEST(Tokens, EqualityIsMemberwise) {
  Tokens dotted = Tokens::light();
  dotted.borders.secondary_pattern = LinePattern::Dotted;
  EXPECT_NE(dotted, Tokens::light());

  Tokens nan = Tokens::light();
  nan.metric_13 = std::nanf("");
  // It follows that a record holding a NaN looks changed each time it is compared with its own
  // copy.
  EXPECT_NE(nan, nan);  // a NaN member never compares equal, not even to itself

  Tokens bevel = Tokens::light();
  bevel.borders.bevel = Bevel{1, {}, {}, {}, {}};
  Tokens bevel2 = bevel;
  EXPECT_EQ(bevel, bevel2);
  // Equality reaches into the optional and down to a single alpha byte of one bevel colour.
  bevel2.borders.bevel->dark_shadow.a = 1;
  EXPECT_NE(bevel, bevel2);

  Tokens chosen = Tokens::light();
  // A present but fully transparent colour is not the same as an absent one.
  chosen.chosen.dim_ink = Color{};
  EXPECT_NE(chosen, Tokens::light());

  Tokens negative_zero = Tokens::light();
  negative_zero.space_01 = 0.0f;
  Tokens positive_zero = negative_zero;
  // The two zeros have different bit patterns, so a bytewise comparison of records would fail
  // here.
  negative_zero.space_01 = -0.0f;
  EXPECT_EQ(negative_zero, positive_zero);  // floats compare by value
}

// Ties each named measure to the default number it must yield. Several names share a number, such
// as the row, control and list row heights at 28, and each is pinned separately so that one can be
// changed without silently moving the others.
TEST(Tokens, MeasuresByMeaning) {
  const Tokens t = Tokens::light();
  struct Case {
    float actual, expected;
  };
  // 5 is not a step of the `space_` scale, which goes from 4 to 6. In the default record that
  // number is found among the metrics.
  const Case cases[] = {
      {measure::space_2(t), 2},           {measure::space_3(t), 3},         {measure::space_4(t), 4},
      {measure::space_5(t), 5},           {measure::space_6(t), 6},         {measure::space_8(t), 8},
      {measure::space_10(t), 10},         {measure::space_12(t), 12},       {measure::space_14(t), 14},
      {measure::space_16(t), 16},         {measure::space_24(t), 24},       {measure::row_gap(t), 5},
      {measure::body_size(t), 12.5f},     {measure::control_text_size(t), 12.5f},
      {measure::mono_size(t), 12},        {measure::number_text_size(t), 12},
      {measure::caption_size(t), 11},     {measure::small_text_size(t), 11},
      {measure::row_height(t), 28},       {measure::control_height(t), 28},
      {measure::list_row_height(t), 28},  {measure::label_min(t), 70},     {measure::header_height(t), 40},
      {measure::panel_width(t), 264},     {measure::popover_width(t), 264}, {measure::caption_height(t), 19},
      {measure::icon_size(t), 19},        {measure::tracking(t), 0.04f},
  };
  // The rows carry no names, so the index is what identifies a failing measure.
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << i;
}

// The suite has its own name because GoogleTest does not allow TEST and TEST_F to share one suite.
// Without the fixture, the test has to restore the state by hand at its end.
TEST(TokensInForceTest, AThreadThatNeverSetAnythingSeesTheDarkSet) {
  // The calling thread is first moved away from the defaults. If the state were shared between
  // threads, the new thread would see light and Tritan and the checks would fail.
  set_dark(false);
  set_vision(ColorVision::Tritan);
  on_fresh_thread([] {
    EXPECT_TRUE(is_dark());
    EXPECT_EQ(vision(), ColorVision::Off);
    EXPECT_EQ(Tokens::get(), Tokens::dark());
    // The answer is false when nothing changes, which shows that the new thread had no custom
    // record to clear.
    EXPECT_FALSE(set_custom(std::nullopt));  // nothing was stored on this thread
  });
  set_dark(true);
  set_vision(ColorVision::Off);
}

TEST_F(TokensInForce, CustomTokensApplyOnlyToTheirDarkness) {
  Tokens made_light = Tokens::light();
  made_light.accent = from_rgb(0x112233);
  // The second field says which darkness the record was made for. The thread is still dark at this
  // point, so the light record is stored but not yet in force.
  EXPECT_TRUE(set_custom(Custom{made_light, false}));
  EXPECT_EQ(Tokens::themed(true, ColorVision::Off), Tokens::dark());  // ignored, not converted
  EXPECT_EQ(Tokens::get(), Tokens::dark());
  EXPECT_EQ(Tokens::themed(false, ColorVision::Off), made_light);
  set_dark(false);
  EXPECT_FALSE(is_dark());
  EXPECT_EQ(Tokens::get(), made_light);

  // Colour vision adjusts the custom record; the error copy comes from it.
  made_light.error = from_rgb(0xabcdef);
  set_custom(Custom{made_light, false});
  set_vision(ColorVision::Deutan);
  // `fixed_18` is filled from the `error` colour of the record being adjusted, here the custom
  // one, and not from the built-in light record.
  EXPECT_EQ(Tokens::get().fixed_18, from_rgb(0xabcdef));
  // `get_in` uses the vision passed to it, so the stored Deutan setting has no effect on this call
  // and the custom record comes back unadjusted.
  EXPECT_EQ(Tokens::get_in(ColorVision::Off), made_light);
}

// Each line depends on what the line before it stored, so the order cannot be changed. The
// comparison is by value and covers the tokens as well as the darkness flag.
TEST_F(TokensInForce, SetCustomAnswersWhetherTheValueChanged) {
  const Custom a{Tokens::light(), false};
  Custom b = a;
  b.tokens.panel = from_rgb(0x010203);
  EXPECT_FALSE(set_custom(std::nullopt));  // absent -> absent
  EXPECT_TRUE(set_custom(a));              // absent -> present
  EXPECT_FALSE(set_custom(a));             // equal
  EXPECT_TRUE(set_custom(b));              // different tokens
  // The tokens are the same as in the step before, so only the darkness flag can make this count
  // as a change.
  EXPECT_TRUE(set_custom(Custom{b.tokens, true}));  // different darkness
  EXPECT_TRUE(set_custom(std::nullopt));   // present -> absent
}

// A panel record takes precedence over the other settings in `get` and `get_in`, and colour vision
// is not applied to it. `themed` does not look at it.
TEST_F(TokensInForce, PanelTokensAreReturnedAsStored) {
  Tokens panel = Tokens::light();
  // `fixed_15` is a member that colour vision overwrites, so this odd value would be lost if an
  // adjustment were applied to the panel record.
  panel.fixed_15 = from_rgb(0x010101);
  set_panel_tokens(panel);
  set_vision(ColorVision::Protan);
  EXPECT_EQ(Tokens::get(), panel);
  EXPECT_EQ(Tokens::get_in(ColorVision::Tritan), panel);
  EXPECT_NE(Tokens::themed(true, ColorVision::Protan), panel);
  set_panel_tokens(std::nullopt);
  // Clearing the panel record brings the ordinary rules back at once, including the Protan setting
  // made while it was in place.
  EXPECT_EQ(Tokens::get(), Tokens::themed(true, ColorVision::Protan));
}

// Each case compares the exact set of changed names, so both a missed member and an extra one
// fail. The exact colours are then checked for the names a case lists.
TEST_F(TokensInForce, ColourVisionChangesExactlyItsMembers) {
  struct Case {
    bool dark;
    ColorVision vision;
    std::set<std::string> members;
    std::map<std::string, Color> values;
  };
  // The dark set is smaller than the light one: `form_success` and `timeline_item_error` are
  // adjusted in the light record only.
  const std::set<std::string> red_green_dark{"sketch_accent", "form_success_fill", "fixed_13", "fixed_14",
                                             "fixed_15",      "fixed_16",          "fixed_17", "fixed_18"};
  const std::set<std::string> red_green_light{"form_success", "timeline_item_error", "sketch_accent",
                                              "form_success_fill", "fixed_13", "fixed_14", "fixed_15",
                                              "fixed_16", "fixed_17", "fixed_18"};
  // For Tritan the same names change in both records, and `agent_busy` takes the place of the
  // success and sketch colours.
  const std::set<std::string> blue_yellow{"agent_busy", "fixed_13", "fixed_14", "fixed_15",
                                          "fixed_16",   "fixed_17", "fixed_18"};
  // The `error` colours are read from the plain records because `fixed_18` becomes a copy of them
  // under each adjustment. In these cases `fixed_16` and `fixed_17` depend on the darkness, not on
  // the kind of vision.
  const Color dark_error = Tokens::dark().error;
  const Color light_error = Tokens::light().error;
  // The Off rows expect an empty set, meaning no adjustment at all. The last Tritan row leaves out
  // the colours of `fixed_13` to `fixed_15`, which are then checked only for having changed.
  const Case cases[] = {
      {true, ColorVision::Off, {}, {}},
      {false, ColorVision::Off, {}, {}},
      {true, ColorVision::Protan, red_green_dark,
       {{"sketch_accent", from_rgb(0x1d7f89)}, {"form_success_fill", from_rgb(0x2c3943)},
        {"fixed_13", from_rgb(0xc82828)}, {"fixed_14", from_rgb(0x78d250)}, {"fixed_15", from_rgb(0x3c64e6)},
        {"fixed_16", from_rgb(0xe8eaee)}, {"fixed_17", from_rgb(0x5c96ff)}, {"fixed_18", dark_error}}},
      {false, ColorVision::Deutan, red_green_light,
       {{"form_success", from_rgb(0x27584e)}, {"timeline_item_error", from_rgb(0xe8c4aa)},
        {"sketch_accent", from_rgb(0x1d7d52)}, {"form_success_fill", from_rgb(0xe3e3f6)},
        {"fixed_13", from_rgb(0xc82828)}, {"fixed_14", from_rgb(0x78d250)}, {"fixed_15", from_rgb(0x3c64e6)},
        {"fixed_16", from_rgb(0x141414)}, {"fixed_17", from_rgb(0x1e5ac8)}, {"fixed_18", light_error}}},
      {true, ColorVision::Tritan, blue_yellow,
       {{"agent_busy", from_rgb(0xe896be)}, {"fixed_13", from_rgb(0xdc3c3c)}, {"fixed_14", from_rgb(0x3caa3c)},
        {"fixed_15", from_rgb(0x3c64e6)}, {"fixed_16", from_rgb(0xe8eaee)}, {"fixed_17", from_rgb(0x5c96ff)},
        {"fixed_18", dark_error}}},
      {false, ColorVision::Tritan, blue_yellow,
       {{"agent_busy", from_rgb(0xe896be)}, {"fixed_16", from_rgb(0x141414)}, {"fixed_17", from_rgb(0x1e5ac8)},
        {"fixed_18", light_error}}},
  };
  for (const auto& c : cases) {
    const Tokens base = c.dark ? Tokens::dark() : Tokens::light();
    const Tokens t = Tokens::themed(c.dark, c.vision);
    EXPECT_EQ(changed(base, t), c.members) << c.dark << " " << int(c.vision);
    for (const auto& [name, colour] : c.values) {
      // The members come as an ordered list and not as a map, so the name is looked up by walking
      // through it.
      for (const auto& [n, m] : colour_members()) {
        if (n == name) {
          EXPECT_EQ(t.*m, colour) << name;
        }
      }
    }
    // The same change in place, for the toolkit layer.
    Tokens copy = base;
    // `apply_vision` edits the record it is given, while `themed` builds a new one. Both must end
    // with the same record for each darkness and vision.
    apply_vision(copy, c.dark, c.vision);
    EXPECT_EQ(copy, t);
  }
  // Protan and Deutan share one set of adjustments, which is why the table above needs only one of
  // them for each darkness.
  EXPECT_EQ(Tokens::themed(false, ColorVision::Protan), Tokens::themed(false, ColorVision::Deutan));
  EXPECT_EQ(Tokens::themed(true, ColorVision::Protan), Tokens::themed(true, ColorVision::Deutan));
}

// Matching is exact: case, a leading space or extra letters after a valid identifier all make it
// unknown. An unknown text gives an empty optional and not Off, so a caller can tell a bad
// identifier from the mode being switched off.
TEST(ColourVision, IdentifiersMatchExactly) {
  struct Case {
    const char* id;
    std::optional<ColorVision> mode;
  };
  const Case cases[] = {
      {"off", ColorVision::Off},       {"protan", ColorVision::Protan}, {"deutan", ColorVision::Deutan},
      {"tritan", ColorVision::Tritan}, {"Off", std::nullopt},           {"PROTAN", std::nullopt},
      {"protanx", std::nullopt},       {"tritanopia", std::nullopt},    {"", std::nullopt},
      {" off", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(color_vision_from_id(c.id), c.mode) << c.id;
}

TEST(Tabs, NoTableIsInstalledAndNamesMatchByteForByte) {
  // Without an installed table the list is empty, and looking up an empty name answers false.
  EXPECT_TRUE(installed_tabs().entries.empty());
  EXPECT_FALSE(installed_tabs().contains(""));
  // The mixed case of the two entries is deliberate: "Form" is found but "form" is not, and the
  // trailing space in "sketch " is not trimmed away.
  const TabTable table{{{"sketch"}, {"Form"}}};
  EXPECT_TRUE(table.contains("sketch"));
  EXPECT_TRUE(table.contains("Form"));
  EXPECT_FALSE(table.contains("form"));
  EXPECT_FALSE(table.contains("sketch "));
  EXPECT_FALSE(TabTable{}.contains("sketch"));
}

}  // namespace
}  // namespace zorl::theme
