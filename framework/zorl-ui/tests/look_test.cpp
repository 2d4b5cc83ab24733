#include "zorl/ui/look.hpp"

#include <gtest/gtest.h>

#include "zorl/theme/documents.hpp"

// Another product's Classic pair, embedded for the tests as an application embeds its own
// ("vellumor-cool-white", "vellumor-graphite").
namespace zorl::ui::look::test_pair {
const std::vector<theme::files::Source>& sources();
}  // namespace zorl::ui::look::test_pair

namespace zorl::ui::look {
namespace {

namespace files = theme::files;

theme::Tokens same(const theme::Tokens& t) { return t; }
int tuned = 0;
theme::Tokens counting(const theme::Tokens& t) {
  ++tuned;
  theme::Tokens out = t;
  out.radius_sm = 31;
  return out;
}

Themes vellumor(std::string_view dark_id, std::string_view light_id, Tune tune) {
  return Themes::create("vellumor", test_pair::sources(), dark_id, light_id, tune);
}

TEST(Themes, CatalogueOfTheProductsPair) {
  const Themes t = vellumor("vellumor-graphite", "vellumor-cool-white", same);
  std::vector<std::string> ids;
  for (const auto& f : t.files) ids.push_back(f.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"vellumor-graphite", "vellumor-cool-white", "light", "dark", "gruvbox-dark",
                                           "gruvbox-light", "classic-95", "1-bit", "1-bit-dark", "platinum-9",
                                           "cupertino", "green-phosphor", "amber-phosphor", "blueprint", "one-dark",
                                           "tokyo-night", "solarized-light", "solarized-dark", "nord", "high-contrast",
                                           "graphite", "nosferatu", "catppuccin-mocha", "clay", "clay-dark", "cga",
                                           "onyx"}));
  ASSERT_EQ(t.choices.size(), t.files.size());
  for (std::size_t i = 0; i < t.files.size(); ++i) EXPECT_EQ(t.choices[i].id, t.files[i].id);
  EXPECT_EQ(t.pair[0], files::resolve(t.files[0]));
  EXPECT_EQ(t.pair[1], files::resolve(t.files[1]));
  EXPECT_EQ(t.pair[0].panel, theme::from_rgb(0x23272e));
  EXPECT_EQ(t.dark_id, "vellumor-graphite");
  EXPECT_EQ(t.tune, &same);
}

TEST(Themes, SwappedIdsAndTuning) {
  tuned = 0;
  const Themes t = vellumor("vellumor-cool-white", "vellumor-graphite", counting);
  EXPECT_EQ(tuned, 2);
  EXPECT_EQ(t.pair[0].panel, theme::from_rgb(0xf7f9fb));  // the light theme's tokens come first now
  EXPECT_EQ(t.pair[0].radius_sm, 31);
  EXPECT_EQ(t.files[0].id, "vellumor-graphite");  // display order is still by "order"
}

TEST(ThemesDeathTest, ProgrammingErrors) {
  EXPECT_DEATH(Themes::create("Vellumor", {}, "vellumor-graphite", "vellumor-cool-white", same),
               "Vellumor's Classic themes read: no built-in themes");
  EXPECT_DEATH(vellumor("vellumor-graphite", "tavelo-chambray", same), "vellumor has no Classic theme tavelo-chambray");
}

const Themes& catalogue() {
  static const Themes t = vellumor("vellumor-graphite", "vellumor-cool-white", same);
  return t;
}
const Themes& other() { return catalogue(); }
// Each hook leaves its own mark on the style.
void style_a(Style& s, const theme::Tokens&) { s.animation_time = 1; }
void style_b(Style& s, const theme::Tokens&) { s.animation_time = 100; }

TEST(AppHooksDeathTest, NothingRegistered) {
  EXPECT_DEATH(app::hooks(), "no app's themes registered");
}

TEST(AppHooks, FirstRegistrationWins) {
  app::register_hooks(catalogue, style_a);
  app::register_hooks(other, style_b);
  EXPECT_EQ(app::hooks().themes, &catalogue);
  Style s;
  app::hooks().style(s, theme::Tokens::dark());
  EXPECT_EQ(s.animation_time, 1.0f);
}

}  // namespace
}  // namespace zorl::ui::look
