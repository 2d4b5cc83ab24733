// A sheet over the window's panels in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes: the
// backdrop dims what lies behind it, the panel shows its header band, a body of rows and
// a footer with its buttons.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "window_support.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/app_bar.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/footer.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/panel.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui {
namespace sheet_window_test {
namespace {

using gui::Rect;
using theme::Tokens;

// Where the white of the canvas shows beside the sheet.
const Rect white_patch{{30, 330}, {150, 420}};

// A bar along the top, a side panel of rows and a canvas with a white patch on it.
void panels(Region& root) {
  gui::Context& ctx = root.ctx();
  const Tokens t = Tokens::get();
  const Rect screen = root.max_rect();
  root.painter().rect_filled(screen, {}, t.viewport_top);
  const Rect bar{screen.min, {screen.max.x, screen.min.y + 40}};
  root.painter().rect_filled(bar, {}, t.app_bar);
  app_bar::note_bar_rect(ctx, bar);

  const Rect side{{8, 48}, {200, 300}};
  const auto look = container::Container::make(ctx, container::ContainerKind::Panel).frame(ctx, t.panel);
  (void)container::paint_frame(root.painter(), side, look);
  auto rows = root.child_at(gui::expanded(side, -8), gui::Layout::down());
  layout::form_look(*rows, t);
  layout::value_row(*rows, "Stitches", "12,480");
  layout::value_row(*rows, "Colours", "6");
  layout::value_row(*rows, "Size", "96 × 80 mm");
  rows.reset();
  root.painter().rect_filled(white_patch, {}, theme::white);
}

void sheet(Region& root) {
  const panel::Window window = panel::Window::make(WidgetId::named("export_sheet"), "", "").cards(2);
  (void)window.show_custom(root.ctx(), [&](Region& ui) {
    (void)panel::header_band(ui, "save", "Export design", nullptr, true);
    (void)panel::sheet_body(ui, [&](Region& body) {
      layout::value_row(body, "Format", "Tajima DST");
      layout::value_row(body, "Machine", "Brother PR1055X");
      layout::value_row(body, "Hoop", "130 × 180 mm");
      layout::value_row(body, "Trims", "Jump stitches over 3 mm");
    });
    panel::sheet_footer_ui(ui, [&](Region& footer) {
      (void)actions::primary_button(footer, "Export");
      (void)actions::button(footer, "Cancel", actions::ButtonKind::Secondary);
    });
    return panel::WindowResponse{};
  });
}

class SheetWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(SheetWindow, OverPanelsBehindItsBackdrop) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  forms_test::WindowRun run{.title = "sheet", .size = {720, 460}, .tokens = tokens};
  run.frame = [&](Region& root, int frame) {
    panels(root);
    sheet(root);
    return frame == 8;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images.front();
  ASSERT_TRUE(forms_test::save_png(shot, "sheet-" + id + ".png"));
  std::map<std::string, Rect> rects = caught->rects;
  for (const char* name : {"dialog:window", "dialog:header", "dialog:close", "dialog:footer"}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  const Rect window = rects["dialog:window"];
  EXPECT_FLOAT_EQ(window.width(), 2 * 264);
  EXPECT_FLOAT_EQ(window.min.y, 48) << "8 under the bar";
  EXPECT_FALSE(gui::contains(window, gui::centre_of(white_patch)));

  using forms_test::near;
  const forms_test::Pixels at{shot};
  // Black at 35 % over white.
  EXPECT_TRUE(near(at(gui::centre_of(white_patch).x, gui::centre_of(white_patch).y), 166, 166, 166, 3)) << id;
  // The panel itself is not dimmed: its body shows the dialog fill just under the header.
  const Rect header = rects["dialog:header"];
  EXPECT_TRUE(near(at(header.min.x + 40, header.max.y + 6), tokens.dialog_body, 4)) << id;
  EXPECT_TRUE(near(at(header.max.x - 60, header.min.y + 4), tokens.dialog_body, 4)) << id;
  const Rect footer = rects["dialog:footer"];
  EXPECT_TRUE(near(at(footer.min.x + 20, footer.min.y + footer.height() / 2), tokens.dialog_footer, 4)) << id;
  EXPECT_GE(footer.min.y, header.max.y);
  EXPECT_LE(footer.max.y, window.max.y);
}

INSTANTIATE_TEST_SUITE_P(Themes, SheetWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace sheet_window_test
}  // namespace zorl::ui
