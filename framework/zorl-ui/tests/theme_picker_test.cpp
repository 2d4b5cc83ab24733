/*
 * Checks the data behind the theme picker: the labels of accent swatches, the summary of a theme
 * file and the list of accent choices for a theme. The tests build small theme documents as JSON
 * text, read them through the built-in theme reader and compare what comes out. Frames are not
 * drawn here.
 */
#include "zorl/ui/theme_picker.hpp"

#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "zorl/theme/documents.hpp"

namespace zorl::ui::theme_picker {
namespace {

namespace files = theme::files;
using theme::accent_option::AccentSwatch;
using theme::accent_option::HueVividness;

// `members` is spliced in as further JSON members after the fixed ones, with the comma added only
// when there are some. The reader's result is taken with `value()`, so a document it refuses does
// not get past this helper.
files::ThemeFile file_of(const std::string& members, const std::string& base = "dark") {
  const std::string text = R"({"format": "zorl-theme/1", "order": 1, "provenance": "test", "name": "Test", "base": ")" +
                           base + "\"" + (members.empty() ? "" : ", " + members) + "}";
  return files::read_builtin({{"test", text}}).value().front();
}

TEST(SwatchLabel, Names) {
  struct Case {
    AccentSwatch swatch;
    const char* label;
  };
  // The hue's fraction is dropped before the lookup, so 145.9 is still Green while 146 has no
  // name. No vividness means Grey whatever the hue. Hues below 0 or not a number become 0, and
  // 4.3e9 stops at the largest 32-bit value.
  const Case cases[] = {
      {std::string("own"), "The theme's own"},
      {std::string("product"), "The app's own"},
      {std::string("#ffff00"), "#ffff00"},
      {HueVividness{145, 0}, "Grey"},
      {HueVividness{145, 55}, "Green"},
      {HueVividness{145.9f, 55}, "Green"},
      {HueVividness{146, 55}, "Hue 146\u00b0"},
      {HueVividness{190, 1}, "Teal"},
      {HueVividness{250, 55}, "Light blue"},
      {HueVividness{300, 55}, "Lilac"},
      {HueVividness{-5, 55}, "Hue 0\u00b0"},
      {HueVividness{NAN, 55}, "Hue 0\u00b0"},
      {HueVividness{250, NAN}, "Light blue"},
      {HueVividness{4.3e9f, 55}, "Hue 4294967295\u00b0"},
      {theme::accent_option::FullSwatch{"#123456", {}, {}}, "#123456"},
  };
  for (const Case& c : cases) EXPECT_EQ(swatch_label(c.swatch), c.label);
  std::vector<std::string> defaults;
  for (const auto& s : theme::accent_option::default_swatches()) defaults.push_back(swatch_label(s));
  EXPECT_EQ(defaults, (std::vector<std::string>{"The app's own", "Grey", "Light blue", "Teal", "Green", "Lilac"}));
}

TEST(ThemeChoice, FromFile) {
  const files::ThemeFile t = file_of(R"("colors": {"app_bar": "#010101", "form_ink": "#ffffff", "dialog_footer": "#000000",
      "dialog_border": "#0c0c0c", "accent": "#00ff00"}, "options": [{"id": "accent", "type": "accent", "swatches": ["own"]}])");
  const ThemeChoice c = ThemeChoice::from_file(t, true);
  EXPECT_EQ(c.id, "test");
  EXPECT_EQ(c.name, "Test");
  // The array has fixed places: app_bar is at 0, form_ink at 8 and dialog_border at 11.
  EXPECT_EQ(c.colours[0], theme::from_rgb(0x010101));
  EXPECT_EQ(c.colours[8], theme::white);
  EXPECT_EQ(c.colours[11], theme::from_rgb(0x0c0c0c));
  EXPECT_TRUE(c.dark);
  // The document carries no contrast flag, so this answer has to come from its colours. `imported`
  // simply repeats the second argument.
  EXPECT_TRUE(c.high_contrast);
  EXPECT_TRUE(c.imported);
  const ThemeChoice typical = ThemeChoice::from_file(*files::mode_file("dark"), false);
  EXPECT_FALSE(typical.high_contrast);
  EXPECT_FALSE(typical.imported);
  EXPECT_FALSE(ThemeChoice::from_file(*files::mode_file("light"), false).dark);
}

TEST(AccentChoice, OnePerSwatch) {
  const auto own = AccentChoice::for_theme(file_of(R"("colors": {"accent": "#112233"}, "options": [{"id": "accent", "type": "none"}])"));
  EXPECT_EQ(own, (std::vector<AccentChoice>{{"The theme's own", {0x11, 0x22, 0x33}}}));

  const auto defaults = AccentChoice::for_theme(file_of(R"("colors": {"accent": "#112233"})", "light"));
  // A document without an accent option gets the six default swatches, in the order checked above.
  ASSERT_EQ(defaults.size(), 6u);
  EXPECT_EQ(defaults[0].name, "The app's own");
  EXPECT_EQ(defaults[0].rgb, (std::array<std::uint8_t, 3>{0x11, 0x22, 0x33}));  // no product accent on this thread
  EXPECT_EQ(defaults[5].name, "Lilac");
  // Light blue and Teal, two hues that must not come out as the same colour.
  EXPECT_NE(defaults[2].rgb, defaults[3].rgb);

  const auto listed = AccentChoice::for_theme(
      file_of(R"("colors": {"accent": "#112233"}, "options": [{"id": "accent", "type": "accent", "swatches": ["own", "#ffff00"]}])"));
  EXPECT_EQ(listed, (std::vector<AccentChoice>{{"The theme's own", {0x11, 0x22, 0x33}}, {"#ffff00", {0xff, 0xff, 0x00}}}));
  const auto empty = AccentChoice::for_theme(
      file_of(R"("colors": {"accent": "#112233"}, "options": [{"id": "accent", "type": "accent", "swatches": []}])"));
  // An empty swatch list still offers one choice.
  EXPECT_EQ(empty.size(), 1u);
}

}  // namespace
}  // namespace zorl::ui::theme_picker
