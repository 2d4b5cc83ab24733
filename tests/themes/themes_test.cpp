/*
 * Reads the built-in Classic themes through the theme file reader and tests them in two ways. One
 * test pins the stored ids, the reading order, the entry counts and a few exact colours; the other
 * resolves each theme under every accent pick and measures text contrast.
 */
#include "themes/themes.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zorl/theme/readability.hpp"

namespace tavelo {
namespace {

namespace files = zorl::theme::files;
using zorl::theme::Tokens;

// A failed read records the failure and returns no files, so callers must check the size before
// indexing.
std::vector<files::ThemeFile> classic_files() {
  auto r = files::read_builtin(classic_themes());
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
  return r ? *r : std::vector<files::ThemeFile>{};
}

TEST(TaveloThemes, TheClassicPair) {
  std::vector<std::string> stored;
  for (const auto& [id, text] : classic_themes()) stored.push_back(id);
  // Stored order is the reverse of the order the reader returns below.
  EXPECT_EQ(stored, (std::vector<std::string>{"tavelo-chambray", "tavelo-denim"}));
  const auto pair = classic_files();
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0].id, classic_dark_theme);  // by "order": Denim 300, Chambray 301
  EXPECT_EQ(pair[1].id, classic_light_theme);
  for (const auto& f : pair) {
    EXPECT_EQ(files::slug(f.name), f.id);
    EXPECT_EQ(f.requires_level, 3u) << f.id;
    EXPECT_EQ(f.layer.colors.size(), 48u) << f.id;
    EXPECT_EQ(f.options.size(), 1u) << f.id;
  }
  // The written JSON value includes its own quotes.
  EXPECT_EQ(zorl::core::json::write(pair[1].layer.colors.at("overlay").get()), "\"#ffffffeb\"");
  EXPECT_EQ(files::resolve(pair[0]).panel, zorl::theme::from_rgb(0x1d2431));
  EXPECT_EQ(files::resolve(pair[1]).panel, zorl::theme::from_rgb(0xf2f4f7));
}

// For every accent pick, the inks read on the opaque grounds of both Classic themes.
TEST(TaveloThemes, InksReadForEveryAccent) {
  for (const auto& f : classic_files()) {
    const auto accent = files::accent_spec(f);
    ASSERT_TRUE(accent) << f.id;
    for (std::size_t i = 0; i < accent->swatch_list().size(); ++i) {
      // The accent option is passed as the swatch's index, so pick 2 goes in as 2.0.
      const Tokens t = files::resolve_with(f, {{"accent", static_cast<float>(i)}});
      for (const auto ground : {t.panel, t.dialog_body, t.control_fill}) {
        for (const auto ink : {t.text, t.text_dim, t.form_ink, t.form_dim, t.dialog_label}) {
          // 4.5 is the WCAG AA minimum for normal text, checked here for 15 ink and ground pairs
          // per pick.
          EXPECT_GE(zorl::theme::contrast_ratio(ink, zorl::theme::opaque_srgb(ground)), 4.5) << f.id << " accent " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavelo
