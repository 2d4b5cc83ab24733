// The preferences window over the design window on the X server scripts/with-xvfb.sh
// starts: opened at Tavelo's "designs" page, drawn by the framework's window with the
// thread chart as a choice among the charts; a click on Inches takes effect at once, a
// move to another page keeps the snapshot, and Cancel puts millimetres back.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "window_support.hpp"
#include "app/state/core/prefs.hpp"
#include "production/library.hpp"
#include "ui/ui.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/ui/registry.hpp"

namespace tavelo::app::shell {
namespace prefs_window_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

struct Seen {
  std::optional<gui::ColorImage> shot;
  std::map<std::string, gui::Rect> rects;  // what the window published when the shot was taken
  SheetKind sheet = SheetKind::None;
  bool open = false;
  std::string page;
  // After Cancel was clicked.
  SheetKind sheet_after = SheetKind::Preferences;
  bool open_after = true;
  bool units_after = false;  // still millimetres
  bool cancel_missing = false;
  bool inches_live = false;  // the click on Inches took effect before any button
  std::string page_moved;
  bool before_kept = false;
};

class Scripted final : public gui::FrameApp {
 public:
  Scripted(gui::Context& ctx, Seen& seen) : inner_(create_window_app(ctx)), seen_(seen) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override {
    inner_->raw_input_hook(ctx, raw);
    const auto click = [&](gui::Vec2 at) {
      raw.events.emplace_back(gui::event::PointerMoved{at});
      raw.events.emplace_back(gui::event::PointerButton{at, gui::PointerButton::Primary, true, {}});
      raw.events.emplace_back(gui::event::PointerButton{at, gui::PointerButton::Primary, false, {}});
    };
    if (frame_ == 9) {
      // "Inches", the right half of the units row's control.
      if (const auto it = seen_.rects.find("prefs:field:designs.units"); it != seen_.rects.end()) {
        const gui::Rect& row = it->second;
        click({row.max.x - row.width() * 0.15f, (row.min.y + row.max.y) * 0.5f});
      }
    }
    if (frame_ == 14) {
      if (const auto at = zui::registry::handle_at("dialog:cancel")) {
        click(*at);
      } else {
        cancel_missing_ = true;
      }
    }
  }
  bool persist_memory() const override { return false; }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    if (++frame_ == 1) {
      zui::look::app::set_appearance(ctx, zui::look::Appearance::Dark);
      app.close_sheet();  // the first-run greeting
      app.open_preferences(window.host(), "designs");
    }
    window.ui(root);
    if (frame_ == 8) ctx.request_screenshot();
    if (ctx.screenshot() && !seen_.shot) {
      seen_.shot = ctx.screenshot();
      zui::registry::visit_rects([&](std::string_view name, const gui::Rect& r) {
        if (name.starts_with("prefs:")) seen_.rects.emplace(std::string(name), r);
      });
      seen_.sheet = app.sheet;
      seen_.open = app.prefs.open;
      seen_.page = app.prefs.page;
    }
    if (frame_ == 11) {
      seen_.inches_live = app.library.units == production::Units::Inches;
      app.open_preferences(window.host(), "canvas");
    }
    if (frame_ == 13) {
      seen_.page_moved = app.prefs.page;
      seen_.before_kept = app.prefs_before.has_value() && app.prefs_before->units == production::Units::Millimetres;
    }
    if (frame_ == 18) {
      seen_.sheet_after = app.sheet;
      seen_.open_after = app.prefs.open;
      seen_.units_after = app.library.units == production::Units::Millimetres;
      seen_.cancel_missing = cancel_missing_;
      ctx.send_viewport(close_);
    }
    if (frame_ > 60) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  std::unique_ptr<gui::FrameApp> inner_;
  Seen& seen_;
  int frame_ = 0;
  bool cancel_missing_ = false;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

TEST(PrefsWindow, OpensAtTheDesignsPageAndClosesWithCancel) {
  const auto data = window_support::data_dir("prefs-window");

  Seen seen;
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scripted>(ctx, seen); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) / "prefs-window-denim.png";
  std::filesystem::create_directories(out.parent_path());
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);

  EXPECT_EQ(seen.sheet, SheetKind::Preferences);
  EXPECT_TRUE(seen.open);
  EXPECT_EQ(seen.page, "designs");
  ASSERT_TRUE(seen.rects.contains("prefs:window"));
  const gui::Rect window = seen.rects.at("prefs:window");
  EXPECT_GT(window.width(), 400.0f);
  EXPECT_GT(window.height(), 200.0f);
  // The page's three fields were drawn inside the window.
  for (const char* field :
       {"prefs:field:designs.units", "prefs:field:designs.chart", "prefs:field:designs.xy_reference"}) {
    ASSERT_TRUE(seen.rects.contains(field)) << field;
    const gui::Rect r = seen.rects.at(field);
    EXPECT_TRUE(gui::contains(window, gui::centre_of(r))) << field;
  }
  EXPECT_FALSE(seen.rects.contains("prefs:field:canvas.snap_grid"));

  EXPECT_TRUE(seen.inches_live);
  EXPECT_EQ(seen.page_moved, "canvas");
  EXPECT_TRUE(seen.before_kept);
  EXPECT_FALSE(seen.cancel_missing);
  EXPECT_EQ(seen.sheet_after, SheetKind::None);
  EXPECT_FALSE(seen.open_after);
  EXPECT_TRUE(seen.units_after);
  // Cancel saves the library, as OK and Apply do.
  EXPECT_TRUE(std::filesystem::exists(data / "library.json"));
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace prefs_window_test
}  // namespace tavelo::app::shell
