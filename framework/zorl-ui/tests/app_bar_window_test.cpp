// The app bar in the real window, on the X server that scripts/with-xvfb.sh starts for
// this test, in the product's two Classic themes: the brand, the menu button, two start
// items, a tab strip with an edited, a working and more tabs than fit, a search field
// collapsed to its icon, an accent pill, help, settings and the caption buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/ui/app_bar.hpp"

namespace zorl::ui::app_bar {
namespace {

using theme::Tokens;

std::vector<tabs::DocTab> documents() {
  std::vector<tabs::DocTab> docs = {
      {"Rose garden", true, std::nullopt, std::nullopt},
      {"Tulip border", false, 0.43f, std::nullopt},
  };
  for (int i = 1; i <= 8; ++i) docs.push_back({"Patch " + std::to_string(i), false, std::nullopt, std::nullopt});
  return docs;
}

class AppBarWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(AppBarWindow, BrandMenuTabsCollapsedSearchAndPill) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::theme_tokens(id);
  const std::vector<tabs::DocTab> docs = documents();
  const std::vector<menu::Item> rows = {menu::Item::action("file.open", "Open", "folder")};
  const std::vector<BarItem> start = {{BarItem::Icon{"open", "folder", "Open", "Ctrl+O", true, false}},
                                      {BarItem::Icon{"save", "save", "Save", "Ctrl+S", true, true}}};
  const std::vector<BarItem> end = {{BarItem::Search{"find", "Search commands", "Ctrl+K"}},
                                    {BarItem::Pill{"update", "bell", "Update", "", PillTone::Accent, false}},
                                    BarItem::help(), BarItem::settings()};
  std::optional<BarResponse> drawn;
  forms_test::WindowRun run{.title = "app bar", .size = {760, 120}, .tokens = tokens, .frame_limit = 400};
  run.frame = [&](Region& root, int frame) {
    root.painter().rect_filled(root.max_rect(), {}, Tokens::get().dialog_body);
    BarSpec spec;
    spec.brand_name = "Atelier";
    spec.brand_icon = "needle";
    spec.start = start;
    spec.end = end;
    spec.menu = rows;
    spec.tabs = tabs::TabStrip{docs, 1, std::nullopt, true};
    spec.title_bar = TitleBar::Custom;
    drawn = show_in(root, {{0, 0}, {760, 40}}, spec);
    return frame == 8;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images[0];
  EXPECT_TRUE(forms_test::save_png(shot, "app-bar-" + id + ".png"));
  using forms_test::near;
  const forms_test::Pixels at{shot};
  const auto& rects = caught->rects;

  // The field gave way to its icon; nothing went behind a more button.
  ASSERT_TRUE(rects.contains("app_bar:find"));
  EXPECT_FLOAT_EQ(rects.at("app_bar:find").width(), 26);
  EXPECT_FALSE(rects.contains("app_bar:more"));
  EXPECT_TRUE(rects.contains("window:close"));
  EXPECT_TRUE(rects.contains("app_bar:brand"));
  // The strip got its room and overflowed into its own more button.
  ASSERT_TRUE(drawn);
  EXPECT_GE(drawn->tabs_rect.width(), 56);
  EXPECT_LT(drawn->tabs_rect.max.x, rects.at("app_bar:find").min.x);
  EXPECT_TRUE(rects.contains("tab:more"));

  // The bar's ground at its top edge, the body below it.
  const gui::Rect brand = rects.at("app_bar:brand");
  EXPECT_TRUE(near(at(brand.min.x + 2, 2), tokens.app_bar, 4)) << id;
  EXPECT_TRUE(near(at(brand.min.x + 2, 80), tokens.dialog_body, 4)) << id;
  // The accent pill's fill above its icon.
  const gui::Rect pill = rects.at("app_bar:update");
  EXPECT_TRUE(near(at(pill.min.x + 15, pill.min.y + 1.5f), tokens.form_primary_fill, 8)) << id;
  // The separating ground between the collapsed search and the pill is the bar's.
  EXPECT_TRUE(near(at(pill.min.x - 2, 20), tokens.app_bar, 4)) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, AppBarWindow, ::testing::Values("tavelo-denim", "tavelo-chambray"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui::app_bar
