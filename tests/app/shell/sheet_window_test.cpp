// A sheet in a real window on the X server scripts/with-xvfb.sh starts, through the real
// sheet host: an intro, forty rows and one row wider than the sheet in the scrolling
// body, and a footer. Return with nothing focused uses the primary button, Tab takes the
// keyboard into the sheet, Escape closes it; screenshots in Tavelo Denim and Chambray.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/frame.hpp"
#include "app/dialogs/sheet.hpp"
#include "app/shell/window.hpp"
#include "ui/ui.hpp"
#include "ui/widgets.hpp"
#include "window_support.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

struct Seen {
  std::optional<gui::ColorImage> shot;
  std::pair<std::uint8_t, Rect> sheet_rect{255, Rect::empty()};
  std::optional<dialogs::DialogLayout> layout;
  int imported = 0;
  int imported_after_tab = 0;
  bool tab_reached_the_sheet = false;
  SheetKind after_escape = SheetKind::Export;
  bool closed_in_time = false;
};

// Frames of the script: the sheet opens in the first; the screenshot is asked for in
// `shot_frame`; then Return, Tab and Escape, each pressed and released a frame apart.
constexpr int shot_frame = 8;
constexpr int return_frame = 12;
constexpr int tab_frame = 16;
constexpr int escape_frame = 20;

class Scripted final : public gui::FrameApp {
 public:
  Scripted(gui::Context& ctx, zui::look::Appearance appearance, Seen& seen)
      : inner_(create_window_app(ctx)), appearance_(appearance), seen_(seen) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  bool persist_memory() const override { return false; }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }

  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override {
    const auto key = [&](gui::Key k, bool pressed) { raw.events.emplace_back(gui::event::Key{k, std::nullopt, pressed, false, {}}); };
    const int next = frame_ + 1;
    if (next == return_frame) key(gui::Key::Enter, true);
    if (next == return_frame + 1) key(gui::Key::Enter, false);
    if (next == tab_frame) key(gui::Key::Tab, true);
    if (next == tab_frame + 1) key(gui::Key::Tab, false);
    if (next == escape_frame) key(gui::Key::Escape, true);
    if (next == escape_frame + 1) key(gui::Key::Escape, false);
    inner_->raw_input_hook(ctx, raw);
  }

  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    if (++frame_ == 1) {
      ctx.set_accessibility(true);
      zui::look::app::set_appearance(ctx, appearance_);
      app.library.setup_done = true;
      window.sheets()[SheetKind::ImportFiles] = {"", "Test", [this](gui::Region& ui, App& a) { return body(ui, a); }};
      app.sheet = SheetKind::ImportFiles;
    }
    window.ui(root);
    if (frame_ == shot_frame) ctx.request_screenshot();
    if (ctx.screenshot() && !seen_.shot) {
      seen_.shot = ctx.screenshot();
      seen_.sheet_rect = app.dialog_rect;
      if (const auto* l = ctx.memory().find_temp<dialogs::DialogLayout>(dialogs::layout_id())) seen_.layout = *l;
    }
    if (frame_ == tab_frame + 2) {
      // The keyboard is on a widget of the sheet's window, not of the panels below.
      const std::optional<gui::WidgetId> focus = ctx.focused_id();
      for (const auto& r : ctx.last_widget_records()) {
        if (focus && r.id == *focus) seen_.tab_reached_the_sheet = r.layer.order == gui::Order::Foreground;
      }
    }
    if (frame_ == tab_frame + 3) seen_.imported_after_tab = seen_.imported;
    if (frame_ == escape_frame + 2) {
      seen_.after_escape = app.sheet;
      seen_.closed_in_time = true;
      ctx.send_viewport(close_);
    }
    if (frame_ > 90) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  zui::panel::WindowResponse body(gui::Region& ui, App& app) {
    return dialogs::sheet_shell(
        ui, app, "Import stitch files", "Each comes in where the machine sews it, its start on the hoop centre.",
        [&](gui::Region& b) {
          for (int i = 0; i < 40; ++i) {
            (void)ui::widgets::list_choice(b, "design-" + std::to_string(i + 1) + ".dst", i == 2, 10000);
          }
          (void)ui::widgets::filled_row(b, std::nullopt, std::nullopt, 0, 0, [](gui::Region& wide) {
            (void)wide.allocate({1400, 18}, gui::Sense::hover());
          });
        },
        [&](gui::Region& f) {
          if (dialogs::primary(f, app, true, "Import")) ++seen_.imported;
          if (zui::widgets::secondary_button(f, "Cancel").clicked) app.close_sheet();
        });
  }

  std::unique_ptr<gui::FrameApp> inner_;
  zui::look::Appearance appearance_;
  Seen& seen_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

int distance(const std::uint8_t* px, zorl::theme::Color c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}

class SheetWindow : public ::testing::TestWithParam<zui::look::Appearance> {};

TEST_P(SheetWindow, ReturnTabAndEscapeOnARealSheet) {
  const auto data = window_support::data_dir("sheet-window");
  const bool dark = GetParam() == zui::look::Appearance::Dark;
  const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];

  Seen seen;
  const auto status =
      window_support::run([&](gui::Context& ctx) { return std::make_unique<Scripted>(ctx, GetParam(), seen); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) / (dark ? "sheet-denim.png" : "sheet-chambray.png");
  std::filesystem::create_directories(out.parent_path());
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);

  // The sheet: 2.25 cards wide, its top 6 points under the 34-point title panel.
  ASSERT_EQ(seen.sheet_rect.first, static_cast<std::uint8_t>(SheetKind::ImportFiles));
  const Rect r = seen.sheet_rect.second;
  EXPECT_NEAR(r.width(), 594.0f, 1.0f);
  EXPECT_NEAR(r.min_y, 40.0f, 1.0f);
  EXPECT_NEAR((r.min_x + r.max_x) / 2, static_cast<float>(shot.width) / 2.0f, 1.0f);
  // Forty rows do not fit: the body scrolls within the screen.
  EXPECT_LT(r.max_y, static_cast<float>(shot.height));
  ASSERT_TRUE(seen.layout);
  EXPECT_GT(seen.layout->overflow, 700.0f);

  const auto at = [&](float x, float y) { return shot.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y)); };
  // Inside the sheet, below the header band and left of the rows' text: the dialog's ground.
  EXPECT_LE(distance(at(r.min_x + 6, r.min_y + 60), t.dialog_body), 24) << "sheet ground";
  // Beside it the dimmed window, on the empty sequence panel where no label or icon
  // stands: darker than the undimmed panels.
  const std::uint8_t* dimmed = at(200, 600);
  EXPECT_LT(dimmed[0] + dimmed[1] + dimmed[2], t.panel.r + t.panel.g + t.panel.b) << "backdrop";
  // Ink in the header band: the title.
  std::size_t inked = 0;
  for (float y = r.min_y + 4; y < r.min_y + 40; y += 1) {
    for (float x = r.min_x + 20; x < r.min_x + 300; x += 1) inked += distance(at(x, y), t.dialog_body) > 120 ? 1u : 0u;
  }
  EXPECT_GT(inked, 40u);

  EXPECT_EQ(seen.imported, 1) << "Return with nothing focused";
  EXPECT_TRUE(seen.tab_reached_the_sheet);
  EXPECT_EQ(seen.imported_after_tab, 1);
  EXPECT_TRUE(seen.closed_in_time);
  EXPECT_EQ(seen.after_escape, SheetKind::None);
  std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Classic, SheetWindow,
                         ::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                         [](const ::testing::TestParamInfo<zui::look::Appearance>& p) {
                           return p.param == zui::look::Appearance::Dark ? "Denim" : "Chambray";
                         });

}  // namespace
}  // namespace tavelo::app::shell
