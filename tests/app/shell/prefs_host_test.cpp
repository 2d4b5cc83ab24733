// The preferences window hosted in the frame on the frame driver: the sheet host shows
// it while it is open and lets the sheet go once it is not, and Tavelo's drawer edits
// the thread chart as plain text, cut to 200 characters, when there are no charts.
#include "app/shell/prefs_host.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/shell/frame.hpp"
#include "product/tavelo.hpp"
#include "production/library.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "published.hpp"

namespace tavelo::app::shell {
namespace prefs_host_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

struct Shell {
  gui::FrameDriver driver;
  std::unique_ptr<WindowApp> window;

  Shell() {
    ui::kit::look::register_hooks();
    zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    window = std::make_unique<WindowApp>(driver.ctx(),
                                         [](Host& host) { return App::with_library(host, production::Library{}); });
  }
  App& app() { return window->app(); }
  void frame() {
    driver.frame([&](gui::Region& root) { window->frame_ui(root); });
  }
};

TEST(PrefsHost, TheSheetHostShowsTheWindowWhileItIsOpen) {
  Shell s;
  s.app().open_preferences(s.window->host(), "canvas");
  s.frame();
  s.frame();
  EXPECT_EQ(s.app().sheet, SheetKind::Preferences);
  EXPECT_TRUE(s.app().prefs.open);
  EXPECT_EQ(s.app().prefs.page, "canvas");
  EXPECT_TRUE(published("prefs:window"));
  EXPECT_TRUE(published("prefs:field:canvas.snap_grid"));

  // A sheet value of Preferences without the window open closes at once.
  s.app().prefs.open = false;
  s.frame();
  EXPECT_EQ(s.app().sheet, SheetKind::None);
}

TEST(PrefsHost, TheChartIsPlainTextWhenThereAreNoCharts) {
  gui::FrameDriver driver;
  ui::kit::look::register_hooks();
  zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
  zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
  prefs::charts().clear();
  const auto& field = *prefs::schema()->field("designs.chart");
  prefs::Values values = prefs::schema()->defaults();
  bool changed = false;
  const auto draw = [&](gui::Region& root) { changed = custom_field(root, field, values) || changed; };
  driver.frame(draw);
  EXPECT_FALSE(changed);  // drawn, not changed
  // Into the text field at the row's right, then 250 characters typed.
  driver.click({400.0f, 12.0f}, draw);
  driver.text(std::string(250, 'm'));
  driver.frame(draw);
  EXPECT_TRUE(changed);
  EXPECT_EQ(values.text("designs.chart"), std::string(200, 'm'));

  // Another field is the window's own: nothing drawn, nothing changed.
  bool other = true;
  driver.frame([&](gui::Region& root) { other = custom_field(root, *prefs::schema()->field("designs.units"), values); });
  EXPECT_FALSE(other);
}

}  // namespace
}  // namespace prefs_host_test
}  // namespace tavelo::app::shell
