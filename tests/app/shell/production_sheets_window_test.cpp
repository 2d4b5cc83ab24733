// The production sheets and the move, spacing and guide sheets in a real window on the X server scripts/with-xvfb.sh
// starts, in Tavelo Denim and Chambray: each sheet drawn through the real frame over a sample design, its screenshot
// written, the sheet's window at its kind's width and ink on its ground.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "app/state/production/library_form.hpp"
#include "lettering/lettering.hpp"
#include "samples/fixtures.hpp"
#include "ui/ui.hpp"
#include "window_support.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

// Runs each sheet in a table of scenes through the real window, once per appearance, and checks
// the picture it leaves. A scripted application wraps the window's own, counts frames, and uses
// that count to load a design, open the sheet, ask for a screenshot and close. What it captures
// goes into a record owned by the test body, which reads it only after the window's run has
// returned. The checks then compare the sheet's recorded rectangle and the screenshot's pixels
// with the scene's expected width and the theme's body colour.
struct Scene {
  const char* name;
  SheetKind kind;
  std::uint8_t section = 0;  // the library's section
  // Multiplied by 264 in the width check: 3.25 expects 858 points, give or take 2.
  float cards = 0.0f;        // the window's width in card widths
};

constexpr Scene scenes[] = {
    {"Export", SheetKind::Export, 0, 3.25f},
    {"Limits", SheetKind::Limits, 0, 2.75f},
    {"Threads", SheetKind::Threads, 0, 3.25f},
    {"Personalize", SheetKind::Personalize, 0, 2.25f},
    {"LibraryFabrics", SheetKind::Library, 0, 2.75f},
    {"LibraryCharts", SheetKind::Library, 1, 2.75f},
    {"Patch", SheetKind::Patch, 0, 2.75f},
    {"MoveBy", SheetKind::MoveBy, 0, 1.75f},
    {"Spacing", SheetKind::Spacing, 0, 1.75f},
    {"Guide", SheetKind::Guide, 0, 1.75f},
};

struct Seen {
  std::optional<gui::ColorImage> shot;
  // The open sheet's kind as a number and its rectangle; 255 and the empty rectangle stand until a
  // screenshot arrives.
  std::pair<std::uint8_t, Rect> sheet_rect{255, Rect::empty()};
};

class Scripted final : public tavelo::app::shell::window_support::AroundWindow {
 public:
  Scripted(gui::Context& ctx, zui::look::Appearance appearance, const Scene& scene, Seen& seen)
      : AroundWindow(ctx), appearance_(appearance), scene_(scene), seen_(seen) {}

  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    // Setup runs before the window's first draw, so that frame already has the appearance, design
    // and library section.
    if (++frame_ == 1) {
      zui::look::app::set_appearance(ctx, appearance_);
      lettering::FontCache fonts;
      if (auto design = samples::build("routed-logo", fonts)) app.front.design = std::move(*design);
      app.front.replan = true;
      app.front.fit_view = true;
      library_sheet(app).section = scene_.section;
    }
    // The plan is made on the first frames; the sheet opens over it.
    if (frame_ == 3) app.open_sheet(scene_.kind);
    window.ui(root);
    // From frame 60 the sheet has had dozens of frames to settle; the flag keeps this to a single
    // request.
    if (frame_ >= 60 && !shot_asked_) {
      ctx.request_screenshot();
      shot_asked_ = true;
    }
    // The picture arrives on a later frame than the request, so this is polled; the first one is
    // kept and ends the run.
    if (ctx.screenshot() && !seen_.shot) {
      seen_.shot = ctx.screenshot();
      seen_.sheet_rect = app.dialog_rect;
      ctx.send_viewport(close_);
    }
    // Gives up if no picture came, so the run ends and the test fails on the empty shot instead of
    // hanging.
    if (frame_ > 600) ctx.send_viewport(close_);
    // The script advances by counting frames, so it asks for another even when nothing on screen
    // changes.
    ctx.request_repaint();
  }

 private:
  zui::look::Appearance appearance_;
  Scene scene_;
  Seen& seen_;
  int frame_ = 0;
  bool shot_asked_ = false;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// Sum of the red, green and blue differences, alpha ignored: (10, 20, 30) against (14, 18, 30)
// gives 4 + 2 + 0 = 6.
int distance(const std::uint8_t* px, zorl::theme::Color c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}

using Param = std::tuple<zui::look::Appearance, std::size_t>;
class ProductionSheetsWindow : public ::testing::TestWithParam<Param> {};

TEST_P(ProductionSheetsWindow, DrawsInTheRealWindow) {
  const auto [appearance, index] = GetParam();
  const Scene& scene = scenes[index];
  const bool dark = appearance == zui::look::Appearance::Dark;
  const auto data = window_support::data_dir("production-sheets-window", true);
  const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];

  Seen seen;
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scripted>(ctx, appearance, scene, seen); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) / "production-sheets" /
                   (std::string(scene.name) + (dark ? "-denim.png" : "-chambray.png"));
  std::filesystem::create_directories(out.parent_path());
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);
  // Sheet coordinates index pixels directly, fractions cut off, so this relies on one pixel per
  // point.
  const auto at = [&](float x, float y) { return shot.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y)); };

  ASSERT_EQ(seen.sheet_rect.first, static_cast<std::uint8_t>(scene.kind)) << "the sheet stayed open";
  const Rect r = seen.sheet_rect.second;
  // The Classic look's card is 264 points wide.
  EXPECT_NEAR(r.width(), scene.cards * 264.0f, 2.0f);
  EXPECT_LE(distance(at(r.min_x + 4, (r.min_y + r.max_y) / 2), t.dialog_body), 30) << "ground";
  // Samples every second point, 4 in from each edge; only colours more than 120 from the body
  // colour count, so slight shading doesn't pass as ink.
  std::size_t inked = 0;
  for (float y = r.min_y + 4; y < r.max_y - 4; y += 2) {
    for (float x = r.min_x + 4; x < r.max_x - 4; x += 2) inked += distance(at(x, y), t.dialog_body) > 120 ? 1u : 0u;
  }
  EXPECT_GT(inked, 200u) << "the sheet's body is drawn";
  std::filesystem::remove_all(data);
}

// Joins appearance and scene, as in "DenimExport"; test names must be unique, so the two library
// rows need different names.
std::string scene_name(const ::testing::TestParamInfo<Param>& info) {
  const bool dark = std::get<0>(info.param) == zui::look::Appearance::Dark;
  return std::string(dark ? "Denim" : "Chambray") + scenes[std::get<1>(info.param)].name;
}

// Two appearances by ten scenes make 20 tests; a row added to the table is picked up through its
// size.
INSTANTIATE_TEST_SUITE_P(Classic, ProductionSheetsWindow,
                         ::testing::Combine(::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                                            ::testing::Range<std::size_t>(0, std::size(scenes))),
                         scene_name);

}  // namespace
}  // namespace tavelo::app::shell
