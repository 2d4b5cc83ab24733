// The update, tutorials and import sheets in a real window on the X server
// scripts/with-xvfb.sh starts, through the real sheet host, in Tavelo Denim and
// Chambray: each opens at its width under the title panel with its title inked, and a
// screenshot of each is written for a person to look at.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "app/state/core/sheets.hpp"
#include "ui/ui.hpp"
#include "window_support.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/update/updater.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/documents/sheet_forms.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace u = zorl::update::updater;

// Carries what the window showed out to the test. Scripted fills it through a reference in the
// frame the screenshot arrives; if none arrives, shot stays empty and the test stops there.
struct Seen {
  std::optional<gui::ColorImage> shot;
  std::pair<std::uint8_t, Rect> sheet_rect{255, Rect::empty()};
  SheetKind still_open = SheetKind::None;
};

// The sheet is staged in frame 1, so it has been drawn for ten frames when the screenshot is
// requested.
constexpr int shot_frame = 10;

// What each sheet shows in its picture: a state worth looking at.
void stage(App& app, SheetKind kind) {
  // Each case fills its form before open_sheet below, so the sheet's first frame already has the
  // content that decides its height.
  switch (kind) {
    case SheetKind::Updates: {
      zorl::update::manifest::Manifest m;
      m.version = "9.1.0";
      m.notes = "Fills tuck under their neighbours.\nThe sequence list drags whole colour blocks.";
      app.updater().state = u::Available{m};
      break;
    }
    // Counted from zero, so this is the sixth tutorial.
    case SheetKind::Tutorials: sheet_forms(app).tutorial = 5; break;
    case SheetKind::ImportSvg:
      document_forms(app).import_svg.file =
          std::filesystem::path("/home/someone/embroidery/customers/2026/december/a-rather-long-folder/logo.svg");
      // Scaling is chosen so that the width row is in the picture too.
      document_forms(app).import_svg.keep_size = false;
      break;
    case SheetKind::ImportFiles:
      document_forms(app).import_files.files = {"/home/someone/patches/placement.dst", "/home/someone/patches/sew.dst",
                                      "/home/someone/patches/border.dst"};
      break;
    default:
      break;
  }
  app.open_sheet(kind);
}

// Wraps the real window and plays a fixed script by frame number: stage the sheet in frame 1,
// request the screenshot in frame 10, then record the result and close in the frame that delivers
// it.
class Scripted final : public tavelo::app::shell::window_support::AroundWindow {
 public:
  Scripted(gui::Context& ctx, zui::look::Appearance appearance, SheetKind kind, Seen& seen)
      : AroundWindow(ctx), appearance_(appearance), kind_(kind), seen_(seen) {}

  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    // The cast is unchecked: it relies on the wrapped window being a WindowApp.
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    // Done before window.ui below, so even the first frame is drawn in the right appearance with
    // the sheet open.
    if (++frame_ == 1) {
      zui::look::app::set_appearance(ctx, appearance_);
      app.library.setup_done = true;
      app.sheet = SheetKind::None;
      stage(app, kind_);
    }
    window.ui(root);
    if (frame_ == shot_frame) ctx.request_screenshot();
    // The picture arrives some frame after the request. The second condition keeps the first one,
    // should frames still run after the close is sent.
    if (ctx.screenshot() && !seen_.shot) {
      seen_.shot = ctx.screenshot();
      // Read after window.ui has drawn, so the rectangle and the open sheet are those of the
      // current frame.
      seen_.sheet_rect = app.dialog_rect;
      seen_.still_open = app.sheet;
      ctx.send_viewport(close_);
    }
    // A limit for a screenshot that never comes: frame 91 closes the window, and the test fails on
    // the empty shot instead of waiting forever.
    if (frame_ > 90) ctx.send_viewport(close_);
    // Without input nothing else need cause a redraw, and the script advances only by frames.
    ctx.request_repaint();
  }

 private:
  zui::look::Appearance appearance_;
  SheetKind kind_;
  Seen& seen_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// Sums the differences of red, green and blue and ignores alpha: (10, 20, 30) against (13, 18, 30)
// gives 3 + 2 + 0 = 5.
int distance(const std::uint8_t* px, zorl::theme::Color c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}

// Names the picture, the data directory and the test case. A further kind needs its own case here,
// or it would share the name "import-files".
std::string name_of(SheetKind kind) {
  switch (kind) {
    case SheetKind::Updates: return "updates";
    case SheetKind::Tutorials: return "tutorials";
    case SheetKind::ImportSvg: return "import-svg";
    default: return "import-files";
  }
}

using Param = std::tuple<zui::look::Appearance, SheetKind>;
class AppSheetWindow : public ::testing::TestWithParam<Param> {};

TEST_P(AppSheetWindow, OpensAtItsWidthWithItsTitle) {
  const auto [appearance, kind] = GetParam();
  const auto data = window_support::data_dir("app-sheet-window-" + name_of(kind));
  const bool dark = appearance == zui::look::Appearance::Dark;
  // The pair holds the dark theme first and the light one second.
  const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];

  Seen seen;
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scripted>(ctx, appearance, kind, seen); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) /
                   (name_of(kind) + (dark ? "-denim.png" : "-chambray.png"));
  std::filesystem::create_directories(out.parent_path());
  // Written before the layout checks, so there is a picture to look at when they fail. Four bytes
  // a pixel make a row width * 4 bytes long, and a return of 0 means the write failed.
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);

  EXPECT_EQ(seen.still_open, kind) << "the sheet stays open: it is built";
  // The rectangle is tagged with the kind it belongs to, so one left by another dialog isn't
  // measured by mistake.
  ASSERT_EQ(seen.sheet_rect.first, static_cast<std::uint8_t>(kind));
  const Rect r = seen.sheet_rect.second;
  EXPECT_NEAR(r.width(), 264.0f * sheets::width_factor(kind, false), 1.0f);
  EXPECT_NEAR(r.min_y, 40.0f, 1.0f);
  // Sized to its content: a row laid out without a height would stretch it to the screen.
  EXPECT_LT(r.max_y, 0.75f * static_cast<float>(shot.height));

  // Sheet coordinates index the picture directly, which relies on one unit being one pixel.
  const auto at = [&](float x, float y) { return shot.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y)); };
  // This point lies near the left edge and below the title band scanned next, where only the
  // sheet's ground is expected.
  EXPECT_LE(distance(at(r.min_x + 6, r.min_y + 60), t.dialog_body), 24) << "sheet ground";
  std::size_t inked = 0;
  for (float y = r.min_y + 4; y < r.min_y + 40; y += 1) {
    // A pixel counts as ink at a distance over 120, far beyond the 24 allowed for the ground, so
    // slight shading isn't taken for text.
    for (float x = r.min_x + 20; x < r.min_x + 300; x += 1) inked += distance(at(x, y), t.dialog_body) > 120 ? 1u : 0u;
  }
  EXPECT_GT(inked, 40u) << "the title";
  // The footer holds a primary button: a run of the accent fill near the bottom right.
  std::size_t footer_ink = 0;
  // Scans a band about 46 rows high and 196 columns wide at the bottom right. The lower threshold
  // of 60 also counts fills closer to the ground colour than text is.
  for (float y = r.max_y - 50; y < r.max_y - 4; y += 1) {
    for (float x = r.max_x - 200; x < r.max_x - 4; x += 1) footer_ink += distance(at(x, y), t.dialog_body) > 60 ? 1u : 0u;
  }
  EXPECT_GT(footer_ink, 200u) << "the footer's buttons";
  std::filesystem::remove_all(data);
}

// Two appearances by four sheets make eight tests. GoogleTest allows only letters, digits and
// underscores in these names, so the hyphen goes: "import-svg" in dark becomes "Denim_importsvg".
INSTANTIATE_TEST_SUITE_P(
    Classic, AppSheetWindow,
    ::testing::Combine(::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                       ::testing::Values(SheetKind::Updates, SheetKind::Tutorials, SheetKind::ImportSvg,
                                         SheetKind::ImportFiles)),
    [](const ::testing::TestParamInfo<Param>& p) {
      std::string kind = name_of(std::get<1>(p.param));
      std::erase(kind, '-');
      return std::string(std::get<0>(p.param) == zui::look::Appearance::Dark ? "Denim_" : "Chambray_") + kind;
    });

}  // namespace
}  // namespace tavelo::app::shell
