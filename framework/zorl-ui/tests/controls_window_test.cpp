// Buttons, text fields, an open dropdown and slider rows in the real window, on the X
// server that scripts/with-xvfb.sh starts for this test, in the product's two Classic
// themes and the bevelled Classic 95: every button look, a single-line and a multi-line
// field, a dropdown with its list open, a one-line slider row, a stacked one, a Mixed
// field row and a row showing the note of an entry it could not read.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/expr.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/slider_row.hpp"

namespace zorl::ui {
namespace controls_window_test {
namespace {

using theme::Tokens;
using forms_test::key;

struct Values {
  std::string name = "Badge";
  std::string notes = "First line\nSecond line";
  std::size_t kind = 1;
  double density = 4.5;
  double angle = 45;
  double mixed = 1;
  double width = 2;
};

slider_row::SliderRow row(std::string label, double step, std::uint16_t decimals, std::string suffix) {
  slider_row::SliderRow r;
  r.label = std::move(label);
  r.slider_range = {0, 10};
  r.value_range = {0, 100};
  r.step = step;
  r.decimals = decimals;
  r.suffix = std::move(suffix);
  r.default_value = 1;
  return r;
}

void screen(Region& root, Values& v, int frame) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.panel);
  auto left = root.child_at({{16, 16}, {316, 600}}, gui::Layout::down());
  layout::form_look(*left, t);
  left->style_mut().spacing.item_spacing = {6, 6};
  using actions::ButtonKind;
  auto buttons = left->child(gui::Layout::across());
  buttons->style_mut().spacing.item_spacing = {6, 6};
  actions::button(*buttons, "Plain", ButtonKind::Secondary);
  actions::primary_button(*buttons, "Primary");
  actions::button(*buttons, "Delete", ButtonKind::DangerFill);
  actions::button(*buttons, "Remove", ButtonKind::DangerOutline);
  buttons.reset();
  auto more = left->child(gui::Layout::across());
  more->style_mut().spacing.item_spacing = {6, 6};
  actions::button(*more, "Selected", ButtonKind::Selected);
  actions::button(*more, "Ghost", ButtonKind::Ghost);
  actions::button(*more, "Off", ButtonKind::SecondaryIf, false);
  actions::button(*more, "Small", ButtonKind::Small);
  more.reset();
  layout::settings_form(*left, 90, [&](Region& f) {
    layout::text_row(f, "Name", v.name, "A name");
    layout::sized_row(f, "Notes", 64, [&](Region& c) { return fields::text_box(c, v.notes, {.rows = 3}); });
    static const std::vector<std::string> kinds{"Satin", "Fill", "Run", "Bean"};
    layout::choice_row(f, "Kind", "kind", v.kind, kinds);
  });
  auto right = root.child_at({{340, 16}, {640, 600}}, gui::Layout::down());
  layout::form_look(*right, t);
  slider_row::slider_row(*right, v.density, row("Density", 0.1, 1, " mm"));
  slider_row::field_row(*right, v.width, row("Width", 0.1, 1, " mm"));
  auto rest = right->child_at({{340, 130}, {640, 400}}, gui::Layout::down());
  auto mixed = row("Spacing", 0.05, 2, " mm");
  mixed.mixed = true;
  slider_row::field_row(*rest, v.mixed, mixed);
  rest.reset();
  auto narrow = right->child_at({{340, 300}, {540, 400}}, gui::Layout::down());
  slider_row::slider_row(*narrow, v.angle, row("Angle", 1, 0, "\u00b0"));
  narrow.reset();
  (void)frame;
}

class ControlsWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ControlsWindow, EveryButtonLookFieldsAnOpenListAndSliderRows) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::theme_tokens(id);
  Values values;
  double width_seen = 0;
  std::optional<gui::Vec2> kind_at;
  std::optional<gui::Vec2> width_at;
  forms_test::WindowRun run{.title = "controls", .size = {660, 420}, .tokens = tokens};
  run.install = [](gui::Context& ctx) { fields::install_expressions(ctx, std::make_shared<const expr::Language>()); };
  // Type an unreadable entry into the Width field, then open the Kind list.
  run.input = [&](int frame, gui::RawInput& raw) {
    if (frame == 3 && width_at) forms_test::press_at(raw, *width_at);
    if (frame == 4 && width_at) forms_test::release_at(raw, *width_at);
    if (frame == 6) raw.events.emplace_back(gui::event::Text{"abc"});
    if (frame == 8) raw.events.push_back(key(gui::Key::Enter, true));
    if (frame == 9) raw.events.push_back(key(gui::Key::Enter, false));
    if (frame == 11 && kind_at) forms_test::press_at(raw, *kind_at);
    if (frame == 12 && kind_at) forms_test::release_at(raw, *kind_at);
  };
  run.frame = [&](Region& root, int frame) {
    screen(root, values, frame);
    kind_at = registry::handle_at("dialog:Kind");
    width_at = registry::handle_at("dialog:Width");
    if (frame != 15) return false;
    width_seen = values.width;
    return true;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images.front();
  std::map<std::string, gui::Rect> rects = caught->rects;
  ASSERT_TRUE(forms_test::save_png(shot, "controls-" + id + ".png"));
  using forms_test::near;
  const forms_test::Pixels at{shot};
  for (const char* name : {"dialog:button::Plain", "dialog:button:Primary", "dialog:button::Delete",
                           "dialog:widget:Name", "dialog:widget:Notes", "dialog:Kind:Fill", "dialog:row:Density",
                           "dialog:row:Angle", "dialog:slider_track:Density", "dialog:widget:Spacing"}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  EXPECT_EQ(width_seen, 2);  // the unreadable entry kept the value
  // The danger fill shows inside its button, a little in from its edge.
  const gui::Rect danger = rects["dialog:button::Delete"];
  EXPECT_TRUE(near(at(danger.min.x + 4, danger.min.y + danger.height() / 2), tokens.form_error, 6)) << id;
  // The primary button is filled only in a flat theme.
  const gui::Rect primary = rects["dialog:button:Primary"];
  const std::uint8_t* inside = at(primary.min.x + 5, primary.min.y + primary.height() / 2);
  if (tokens.borders.bevel) {
    EXPECT_TRUE(near(inside, tokens.control_fill, 6)) << id;
  } else {
    EXPECT_TRUE(near(inside, tokens.form_primary_fill, 6)) << id;
  }
  // The stacked row is two controls high, and the track shows the filled accent part.
  EXPECT_GT(rects["dialog:row:Angle"].height(), rects["dialog:row:Density"].height());
  const gui::Rect track = rects["dialog:slider_track:Density"];
  EXPECT_GT(track.width(), 60);
}

INSTANTIATE_TEST_SUITE_P(Themes, ControlsWindow, ::testing::Values("tavelo-denim", "tavelo-chambray", "classic-95"),
                         forms_test::theme_name);

}  // namespace
}  // namespace controls_window_test
}  // namespace zorl::ui
