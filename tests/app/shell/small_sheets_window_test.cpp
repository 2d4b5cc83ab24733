// The first-run setup, the restore sheet with its preview, the discard question and the
// busy card in a real window on the X server scripts/with-xvfb.sh starts, in Tavelo Denim
// and Chambray: each drawn through the real frame, its screenshot written and a few
// pixels checked (the sheet's ground, ink in it, the preview's stitches on the fabric).
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "lettering/lettering.hpp"
#include "samples/fixtures.hpp"
#include "ui/ui.hpp"
#include "window_support.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

// The values index three arrays further down (names, kinds and scenes), so their order has to
// match. Busy stays last because kinds has three entries and none for it.
enum class Scene { Setup, Restore, Question, Busy };

// Filled in by Scripted during the frames and read by the test after the window has closed.
// Scripted holds it by reference, so it has to outlive the run.
struct Seen {
  std::optional<gui::ColorImage> shot;
  std::pair<std::uint8_t, Rect> sheet_rect{255, Rect::empty()};
  std::optional<gui::Rect> card;
  bool preview_loaded = false;
};

class Scripted final : public tavelo::app::shell::window_support::AroundWindow {
 public:
  Scripted(gui::Context& ctx, zui::look::Appearance appearance, Scene scene, Seen& seen)
      : AroundWindow(ctx), appearance_(appearance), scene_(scene), seen_(seen) {}

  // Frame 1 sets the look and the state before the window draws, so no frame shows an unstaged
  // window. Later frames wait, ask for one screenshot, keep it and close.
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    if (++frame_ == 1) {
      zui::look::app::set_appearance(ctx, appearance_);
      stage(app);
    }
    // The pause spreads the wait over time: 400 frames at 5 ms or more give the preview at least
    // two seconds to load. Once the shot is asked for, preview_loaded no longer changes.
    if (scene_ == Scene::Restore && !shot_asked_) {
      seen_.preview_loaded = ctx.textures().find("recovery-0").has_value();
      if (!seen_.preview_loaded) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    window.ui(root);
    // After frame 400 the Restore shot is taken without its preview, so the test still has a
    // picture to write and fails later on preview_loaded.
    const bool ready = scene_ != Scene::Restore || seen_.preview_loaded || frame_ > 400;
    if (ready && frame_ >= 10 && !shot_asked_) {
      ctx.request_screenshot();
      shot_asked_ = true;
    }
    // The picture arrives in a later frame than the request. The rectangles are read in the frame
    // that receives it, after window.ui has laid the sheet out.
    if (ctx.screenshot() && !seen_.shot) {
      seen_.shot = ctx.screenshot();
      seen_.sheet_rect = app.dialog_rect;
      seen_.card = gui::area_last_rect(ctx, gui::WidgetId::named("job"));
      ctx.send_viewport(close_);
    }
    // Without a screenshot by frame 600 the window closes anyway, and the test fails on the
    // missing shot instead of hanging.
    if (frame_ > 600) ctx.send_viewport(close_);
    // The frame counters are the clock here, so frames have to keep coming without any input.
    ctx.request_repaint();
  }

 private:
  void stage(App& app) {
    switch (scene_) {
      case Scene::Setup:
        // A fresh data folder greets with the setup sheet by itself; show its last page.
        sheet_forms(app).setup.step = 3;
        break;
      case Scene::Restore: {
        // With setup marked done, the setup sheet has no reason to take the place of the staged
        // one.
        app.library.setup_done = true;
        lettering::FontCache fonts;
        auto design = samples::build("routed-logo", fonts);
        RecoveredWork work;
        work.design = design ? std::move(*design) : design::Design::make_default();
        work.age = "2 hours ago";
        work.source = "/home/someone/designs/routed-logo.tavel";
        sheet_forms(app).recovered = {std::move(work)};
        app.open_sheet(SheetKind::Recover);
        break;
      }
      case Scene::Question:
        app.library.setup_done = true;
        app.close_sheet();
        app.front.design.name = "Club badge";
        // The pending close is what the question is about, here quitting, so it is in place before
        // the sheet opens.
        app.pending_close = Closing{Closing::Quit{}};
        app.open_sheet(SheetKind::ConfirmDiscard);
        break;
      case Scene::Busy:
        app.library.setup_done = true;
        app.close_sheet();
        app.front.job.emplace();
        app.front.job->progress->store(420);
        break;
    }
  }

  zui::look::Appearance appearance_;
  Scene scene_;
  Seen& seen_;
  int frame_ = 0;
  bool shot_asked_ = false;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// Sum of the three channel differences, from 0 for equal colours to 765 for black against white;
// alpha is left out. A pixel of 10, 20, 30 against 12, 18, 30 gives 4.
int distance(const std::uint8_t* px, zorl::theme::Color c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}

using Param = std::tuple<zui::look::Appearance, Scene>;
class SmallSheetsWindow : public ::testing::TestWithParam<Param> {};

TEST_P(SmallSheetsWindow, DrawsInTheRealWindow) {
  const auto [appearance, scene] = GetParam();
  const bool dark = appearance == zui::look::Appearance::Dark;
  // The folder is emptied first. Setup gets it without a library file, which is what makes the
  // window greet with its setup sheet.
  const auto data = window_support::data_dir("small-sheets-window", true, scene == Scene::Setup);
  const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];
  const char* names[] = {"setup", "restore", "question", "busy"};
  const std::string name = names[static_cast<int>(scene)];

  Seen seen;
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scripted>(ctx, appearance, scene, seen); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) / (name + (dark ? "-denim.png" : "-chambray.png"));
  std::filesystem::create_directories(out.parent_path());
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);
  // Layout coordinates are cut to whole numbers and used as pixel indices, so the checks count on
  // one pixel per point.
  const auto at = [&](float x, float y) { return shot.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y)); };

  Rect r = seen.sheet_rect.second;
  // The busy card is no dialog, so its rectangle comes from the area named "job" and not from
  // dialog_rect.
  if (scene == Scene::Busy) {
    ASSERT_TRUE(seen.card);
    r = Rect{seen.card->min.x, seen.card->min.y, seen.card->max.x, seen.card->max.y};
    EXPECT_NEAR((r.min_x + r.max_x) / 2, static_cast<float>(shot.width) / 2.0f, 2.0f);
    EXPECT_NEAR((r.min_y + r.max_y) / 2, static_cast<float>(shot.height) / 2.0f, 2.0f);
  } else {
    const SheetKind kinds[] = {SheetKind::Setup, SheetKind::Recover, SheetKind::ConfirmDiscard};
    ASSERT_EQ(seen.sheet_rect.first, static_cast<std::uint8_t>(kinds[static_cast<int>(scene)]));
    if (scene != Scene::Question) {
      EXPECT_NEAR(r.width(), 594.0f, 1.0f);
    }
  }
  // The ground of the card or sheet near its left edge, and ink in it.
  EXPECT_LE(distance(at(r.min_x + 4, (r.min_y + r.max_y) / 2), t.dialog_body), 30) << "ground";
  std::size_t inked = 0;
  // Each second pixel in both directions is sampled, 4 pixels inside the edges so that the border
  // doesn't count as ink.
  for (float y = r.min_y + 4; y < r.max_y - 4; y += 2) {
    for (float x = r.min_x + 4; x < r.max_x - 4; x += 2) inked += distance(at(x, y), t.dialog_body) > 120 ? 1u : 0u;
  }
  EXPECT_GT(inked, 60u);

  if (scene == Scene::Restore) {
    EXPECT_TRUE(seen.preview_loaded);
    // The 150-point fabric square holds stitches of other colours than the fabric.
    std::size_t stitched = 0;
    // The fabric colour is the default design's. A sample on another fabric could make bare cloth
    // count as stitches.
    const design::Design fabric_of = design::Design::make_default();
    const zorl::theme::Color fabric{fabric_of.fabric.r, fabric_of.fabric.g, fabric_of.fabric.b, 255};
    // The loops take 90 by 90 samples, 8100 in all, and more than 50 of them have to differ
    // clearly from the fabric.
    for (float y = r.min_y + 80; y < r.min_y + 260; y += 2) {
      for (float x = r.min_x + 20; x < r.min_x + 200; x += 2) stitched += distance(at(x, y), fabric) > 90 ? 1u : 0u;
    }
    EXPECT_GT(stitched, 50u);
  }
  // An ASSERT that fails above returns early and leaves the folder behind.
  std::filesystem::remove_all(data);
}

// Gives the test's suffix, such as DenimRestore. GoogleTest accepts only letters, digits and
// underscores there, and each name has to be unique.
std::string scene_name(const ::testing::TestParamInfo<Param>& info) {
  const char* scenes[] = {"Setup", "Restore", "Question", "Busy"};
  const bool dark = std::get<0>(info.param) == zui::look::Appearance::Dark;
  return std::string(dark ? "Denim" : "Chambray") + scenes[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Classic, SmallSheetsWindow,
                         ::testing::Combine(::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                                            ::testing::Values(Scene::Setup, Scene::Restore, Scene::Question, Scene::Busy)),
                         scene_name);

}  // namespace
}  // namespace tavelo::app::shell
