// Dialog footers in the real window, on the X server that scripts/with-xvfb.sh starts, in
// the product's two Classic themes: three panels closed by the three footers the
// framework draws (the Preferences window's with nothing to apply, a dangerous question
// with its third button on the left, and a sheet's with the sheet's own buttons).
#include <gtest/gtest.h>

#include <string>

#include "window_support.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/footer.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui {
namespace footer_window_test {
namespace {

using theme::Tokens;

constexpr float panel_width = 560;
constexpr float body_height = 56;

// A dialog panel at `top` with a line of body text, closed by the footer `footer` draws;
// the band's rect is published as "test:<name>".
void panel(Region& root, float top, const char* name, const char* text, const std::function<void(Region&)>& footer) {
  const Tokens t = Tokens::get();
  const gui::Rect outer{{40, top}, {40 + panel_width, top + body_height + 48}};
  const auto xl = static_cast<float>(t.radius_xl);
  root.painter().rect_filled(outer, gui::CornerRadii::same(xl), t.dialog_body);
  auto ui = root.child_at(outer, gui::Layout::down(), name);
  // The dialog content style a window gives its content.
  layout::form_look(*ui, t);
  ui->style_mut().wrap_mode = gui::WrapMode::Truncate;
  ui->style_mut().spacing.item_spacing = {t.space_02, 0};
  auto g = gui::layout(ui->ctx(), text, {ui->style().font(gui::TextStyle::Body), 1000});
  const gui::Rect line = ui->place({panel_width, body_height});
  ui->painter().text({line.min.x + 16, line.min.y + 18}, g, t.form_ink);
  footer(*ui);
  root.painter().rect_stroke(outer, gui::CornerRadii::same(xl), {1, t.dialog_border}, gui::StrokeKind::Inside);
  std::optional<gui::Rect> band;
  registry::visit_rects([&](std::string_view n, const gui::Rect& r) {
    if (n == "dialog:footer") band = r;
  });
  if (band) registry::publish_rect(std::string("test:") + name, *band);
}

void screen(Region& root) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.app_bar);
  panel(root, 20, "prefs", "Preferences: nothing to apply yet", [](Region& ui) {
    panel::FooterOptions options;
    options.third = "Apply";
    options.third_disabled = true;
    (void)panel::footer_with_left(ui, "OK", "Cancel", true, options, [](Region& left) {
      (void)actions::button(left, "Restore page defaults", actions::ButtonKind::Secondary);
    });
  });
  panel(root, 150, "question", "Save the changes to \"Poppy\" before closing?", [](Region& ui) {
    panel::FooterOptions options;
    options.third = "Don't save";
    options.third_on_left = true;
    options.danger = true;
    (void)panel::footer_with_left(ui, "Save", "Cancel", true, options, [](Region&) {});
  });
  panel(root, 280, "sheet", "Export the design as a machine file", [](Region& ui) {
    panel::sheet_footer_ui(ui, [](Region& row) {
      (void)actions::button(row, "Export", actions::ButtonKind::Primary);
      (void)actions::button(row, "Close", actions::ButtonKind::Secondary);
    });
  });
}

class FooterWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(FooterWindow, ThreeFootersOnTheirPanels) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::theme_tokens(id);
  forms_test::WindowRun run{.title = "footers", .size = {640, 420}, .tokens = tokens, .shots = 1};
  run.frame = [&](Region& root, int frame) {
    screen(root);
    return frame >= 4;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images[0];
  EXPECT_TRUE(forms_test::save_png(shot, "footers-" + id + ".png"));
  std::map<std::string, gui::Rect> rects = caught->rects;
  using forms_test::near;
  const forms_test::Pixels at{shot};
  for (const char* name : {"test:prefs", "test:question", "test:sheet"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(rects.contains(name));
    const gui::Rect band = rects[name];
    EXPECT_EQ(band.height(), 48);
    EXPECT_EQ(band.width(), panel_width);
    // The band's ground between its left part and its buttons, and the rule on its top.
    EXPECT_TRUE(near(at(band.min.x + 330, band.min.y + 4), tokens.dialog_footer, 4)) << id;
    EXPECT_TRUE(near(at(band.min.x + 330, band.min.y + 0.5f), tokens.dialog_rule, 10)) << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, FooterWindow, ::testing::Values("tavelo-denim", "tavelo-chambray"),
                         forms_test::theme_name);

}  // namespace
}  // namespace footer_window_test
}  // namespace zorl::ui
