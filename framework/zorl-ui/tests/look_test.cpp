#include "zorl/ui/look.hpp"

#include <gtest/gtest.h>

#include "zorl/theme/documents.hpp"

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

TEST(Themes, TaveloCatalogue) {
  const Themes t = Themes::create("tavelo", "tavelo-denim", "tavelo-chambray", same);
  std::vector<std::string> ids;
  for (const auto& f : t.files) ids.push_back(f.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"tavelo-denim", "tavelo-chambray", "light", "dark", "gruvbox-dark",
                                           "gruvbox-light", "classic-95", "1-bit", "1-bit-dark", "platinum-9",
                                           "cupertino", "green-phosphor", "amber-phosphor", "blueprint", "one-dark",
                                           "tokyo-night", "solarized-light", "solarized-dark", "nord", "high-contrast",
                                           "graphite", "nosferatu", "catppuccin-mocha", "clay", "clay-dark", "cga",
                                           "onyx"}));
  ASSERT_EQ(t.choices.size(), t.files.size());
  for (std::size_t i = 0; i < t.files.size(); ++i) EXPECT_EQ(t.choices[i].id, t.files[i].id);
  EXPECT_EQ(t.pair[0], files::resolve(t.files[0]));
  EXPECT_EQ(t.pair[1], files::resolve(t.files[1]));
  EXPECT_EQ(t.pair[0].panel, theme::from_rgb(0x1d2431));
  EXPECT_EQ(t.dark_id, "tavelo-denim");
  EXPECT_EQ(t.tune, &same);
}

TEST(Themes, SwappedIdsAndTuning) {
  tuned = 0;
  const Themes t = Themes::create("tavelo", "tavelo-chambray", "tavelo-denim", counting);
  EXPECT_EQ(tuned, 2);
  EXPECT_EQ(t.pair[0].panel, theme::from_rgb(0xf2f4f7));  // the light theme's tokens come first now
  EXPECT_EQ(t.pair[0].radius_sm, 31);
  EXPECT_EQ(t.files[0].id, "tavelo-denim");  // display order is still by "order"
}

TEST(ThemesDeathTest, ProgrammingErrors) {
  EXPECT_DEATH(Themes::create("Tavelo", "tavelo-denim", "tavelo-chambray", same),
               "Tavelo's Classic themes read: no built-in themes");
  EXPECT_DEATH(Themes::create("tavelo", "tavelo-denim", "vellumor-graphite", same),
               "tavelo has no Classic theme vellumor-graphite");
}

const Themes& catalogue() {
  static const Themes t = Themes::create("tavelo", "tavelo-denim", "tavelo-chambray", same);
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
