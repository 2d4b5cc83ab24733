// The design window in a real window on the X server scripts/with-xvfb.sh starts: the
// largest sample design open in a tab, the app bar with the brand and the tab strip, and
// the panels around the canvas, in Tavelo Denim and Tavelo Chambray.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "window_support.hpp"
#include "lettering/lettering.hpp"
#include "samples/fixtures.hpp"
#include "stitch/stitch.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app::shell {
namespace shell_window_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

// The sample that sews the most stitches, and its title.
std::pair<design::Design, std::string> largest_sample() {
  lettering::FontCache fonts;
  std::optional<design::Design> best;
  std::string title;
  std::size_t most = 0;
  for (const auto& s : samples::catalogue()) {
    auto d = samples::build(s.id, fonts);
    if (!d) continue;
    const std::size_t n = stitch::plan_design(*d, fonts).stitches.size();
    if (n > most) {
      most = n;
      best = std::move(*d);
      title = std::string(s.title);
    }
  }
  return {std::move(*best), title};
}

struct Seen {
  std::optional<gui::ColorImage> shot;
  Rect title, canvas;
  float props_width = 0;
  std::size_t tabs = 0;
};

// The window's application with a script around it: the appearance, the design opened
// in the first frame, a screenshot once the frames have settled.
class Scripted final : public tavelo::app::shell::window_support::AroundWindow {
 public:
  Scripted(gui::Context& ctx, zui::look::Appearance appearance, design::Design design, Seen& seen)
      : AroundWindow(ctx), appearance_(appearance), design_(std::move(design)), seen_(seen) {}
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    if (++frame_ == 1) {
      zui::look::app::set_appearance(ctx, appearance_);
      window.app().show_in_tab(std::move(design_), std::nullopt, window.host());
    }
    window.ui(root);
    if (frame_ == 8) ctx.request_screenshot();
    if (ctx.screenshot() && !seen_.shot) {
      seen_.shot = ctx.screenshot();
      seen_.title = window.app().title_rect;
      seen_.canvas = window.app().canvas_rect;
      seen_.props_width = window.app().props_width;
      seen_.tabs = window.app().tab_count();
      ctx.send_viewport(close_);
    }
    if (frame_ > 60) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  zui::look::Appearance appearance_;
  design::Design design_;
  Seen& seen_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

int distance(const std::uint8_t* px, zorl::theme::Color c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}

class ShellWindow : public ::testing::TestWithParam<zui::look::Appearance> {};

TEST_P(ShellWindow, TheLargestSampleOpenInItsTab) {
  const auto data = window_support::data_dir("shell-window");
  auto [design, title] = largest_sample();
  const bool dark = GetParam() == zui::look::Appearance::Dark;
  const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];

  Seen seen;
  const auto status = window_support::run([&](gui::Context& ctx) {
    return std::make_unique<Scripted>(ctx, GetParam(), std::move(design), seen);
  });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  ASSERT_EQ(shot.width, 1440u);
  ASSERT_EQ(shot.height, 920u);
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) / (dark ? "shell-denim.png" : "shell-chambray.png");
  std::filesystem::create_directories(out.parent_path());
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);
  EXPECT_EQ(seen.tabs, 1u);  // the untouched first document took the design
  EXPECT_FLOAT_EQ(seen.title.height(), 34.0f);

  // The bar's own colour beside the tab strip, the side panels' fill, the canvas.
  const auto at = [&](float x, float y) { return shot.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y)); };
  EXPECT_LE(distance(at(1000, seen.title.min_y + 3), t.app_bar), 12) << "app bar";
  // The properties panel is full of cards: its fill shows in its right margin.
  EXPECT_LE(distance(at(1440 - 10, 600), t.panel), 12) << "props panel";
  EXPECT_LE(distance(at(140, 600), t.panel), 12) << "order panel";
  EXPECT_LE(distance(at((seen.canvas.min_x + seen.canvas.max_x) / 2, seen.canvas.max_y - 20), t.viewport_top), 12)
      << "canvas";
  // Ink in the bar: the brand and the tab's title.
  std::size_t inked = 0;
  for (std::size_t y = static_cast<std::size_t>(seen.title.min_y); y < static_cast<std::size_t>(seen.title.max_y); ++y) {
    for (std::size_t x = 0; x < 700; ++x) inked += distance(shot.pixel(x, y), t.app_bar) > 90 ? 1u : 0u;
  }
  EXPECT_GT(inked, 150u);
  std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Classic, ShellWindow,
                         ::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                         [](const ::testing::TestParamInfo<zui::look::Appearance>& p) {
                           return p.param == zui::look::Appearance::Dark ? "Denim" : "Chambray";
                         });

}  // namespace
}  // namespace shell_window_test
}  // namespace tavelo::app::shell
