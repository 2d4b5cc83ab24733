// The widget kit in the real window, on the X server that scripts/with-xvfb.sh starts for
// this test, in the product's two Classic themes: a property card of parameter rows
// (lengths, an angle, a count, a speed and one with end words), a labelled row of toggle
// buttons, pills, chips and needle chips, thread swatches (one selected, one focused)
// and progress bars at 0, 42 and 100 %.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "window_support.hpp"
#include "zorl/ui/expr.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/swatches.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::ui::widgets {
namespace {

using theme::Tokens;

struct Values {
  double density = 0.4;
  double angle = 45;
  double passes = 2;
  double speed = 600;
  double pull = 0.2;
  double width = 25.4;
  bool bold = true;
  bool italic = false;
};

const std::array<Rgb, 6> threads{
    {{200, 40, 48}, {240, 180, 30}, {40, 140, 70}, {30, 90, 200}, {120, 60, 160}, {20, 20, 24}}};

struct Drawn {
  std::optional<WidgetId> focus_swatch;
  Response chip;
  Response needle;
};

Param param_of(std::string label, ParamUnit unit, double step, slider::Range range, std::optional<double> def) {
  Param p;
  p.label = std::move(label);
  p.unit = unit;
  p.step = step;
  p.slider_range = range;
  p.value_range = range;
  p.default_value = def;
  return p;
}

void card(Region& root, Values& v, Drawn& drawn) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.panel);
  const gui::Rect card_rect{{16, 16}, {356, 336}};
  root.painter().add(gui::shape::Rect{
      card_rect, gui::CornerRadii::same(t.radius_lg), t.dialog_body, {1, t.dialog_rule}, gui::StrokeKind::Inside});
  auto left = root.child_at({{28, 28}, {344, 430}}, gui::Layout::down());
  layout::form_look(*left, t);
  left->style_mut().spacing.item_spacing = {6, 6};
  param(*left, v.density, param_of("Spacing", ParamUnit::Length, 0.05, {0.2, 2}, 0.4), false, false);
  param(*left, v.angle, param_of("Angle", ParamUnit::Angle, 1, {0, 180}, 45), false, false);
  param(*left, v.passes, param_of("Passes", ParamUnit::Count, 1, {1, 5}, 2), false, false);
  param(*left, v.speed, param_of("Speed", ParamUnit::Speed, 10, {100, 1000}, 600), true, false);
  Param pull = param_of("Pull", ParamUnit::Length, 0.05, {-1, 1}, 0);
  pull.ends = {{"Shrink", "Grow"}};
  pull.help = "Widens the columns to make up for the pull of the thread.";
  param(*left, v.pull, pull, false, true);
  row(*left, "Width", [&](Region& in) { return length(in, v.width, 0.1, {0, 400}, true); });
  row(*left, "Style", [&](Region& in) {
    if (toggle_button(in, "Bold", v.bold).clicked) v.bold = !v.bold;
    if (toggle_button(in, "Italic", v.italic).clicked) v.italic = !v.italic;
    return 0;
  });
  hairline(*left);
  auto tags = left->child(gui::Layout::across());
  tags->style_mut().spacing.item_spacing = {6, 6};
  pill(*tags, "Satin", t.on_accent, t.form_primary_fill);
  pill(*tags, "Edited", t.form_ink, t.selected_bg);
  drawn.chip = swatches::chip(*tags, "Fill 0.40 mm");
  drawn.needle = swatches::needle_chip(*tags, 3);
  swatches::needle_chip(*tags, 12);
  tags.reset();
  faint(*left, "Changes apply to the 3 selected objects.");

  auto right = root.child_at({{376, 24}, {664, 440}}, gui::Layout::down());
  layout::form_look(*right, t);
  right->style_mut().spacing.item_spacing = {4, 8};
  faint(*right, "Threads");
  auto dots = right->child(gui::Layout::across());
  dots->style_mut().spacing.item_spacing = {2, 2};
  for (std::size_t i = 0; i < threads.size(); ++i) {
    const Response r = swatch(*dots, threads[i], 30, i == 1, "Thread " + std::to_string(i + 1));
    if (i == 3) drawn.focus_swatch = r.id;
  }
  dots.reset();
  auto marks = right->child(gui::Layout::across());
  marks->style_mut().spacing.item_spacing = {4, 4};
  for (const Rgb c : threads) swatches::swatch_mark(*marks, c, 14);
  marks.reset();
  progress(*right, 0, "Waiting");
  progress(*right, 0.42f, "Cutting");
  progress(*right, 1, "Sending");
}

class WidgetsWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(WidgetsWindow, PropertyCardSwatchesChipsAndProgress) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  Values values;
  Drawn drawn_seen;
  forms_test::WindowRun run{.title = "widgets", .size = {680, 460}, .tokens = tokens};
  run.install = [](gui::Context& ctx) {
    fields::install_expressions(ctx, std::make_shared<const expr::Language>());
    set_options(ctx, {true, true, true});
  };
  run.frame = [&](Region& root, int frame) {
    Drawn drawn;
    card(root, values, drawn);
    if (frame == 2 && drawn.focus_swatch) root.ctx().request_focus(*drawn.focus_swatch);
    if (frame != 11) return false;
    drawn_seen = drawn;
    return true;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images.front();
  std::map<std::string, gui::Rect> rects = caught->rects;
  ASSERT_TRUE(forms_test::save_png(shot, "widgets-" + id + ".png"));
  using forms_test::near;
  const forms_test::Pixels at{shot};
  for (const char* name : {"dialog:row:Spacing", "dialog:row:Pull", "dialog:divider:hairline", "swatch:Thread 1",
                           "swatch:Thread 4", "progress:Waiting", "progress:Cutting", "progress:Sending"}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  // Swatches show their colour at the centre; the focused one (a 24-point dot in its
  // 30-point cell) its ring 14 points out, nothing of it past the cell's edge.
  for (std::size_t i = 0; i < threads.size(); ++i) {
    const gui::Rect cell = rects["swatch:Thread " + std::to_string(i + 1)];
    EXPECT_FLOAT_EQ(cell.width(), 30);
    const gui::Vec2 c = gui::centre_of(cell);
    EXPECT_TRUE(near(at(c.x, c.y), opaque(threads[i]), 8)) << id << " " << i;
  }
  const gui::Rect focused = rects["swatch:Thread 4"];
  const gui::Vec2 fc = gui::centre_of(focused);
  // The pixels whose centres lie 13.5 points out sit inside the 2-point ring.
  EXPECT_TRUE(near(at(fc.x + 13.5f, fc.y), tokens.form_primary, 24)) << id;
  EXPECT_TRUE(near(at(fc.x, fc.y - 14), tokens.form_primary, 24)) << id;
  EXPECT_FALSE(near(at(fc.x + 16, fc.y), tokens.form_primary, 24)) << id;
  // Tracks: filled to the fraction in the primary fill, the rest in the control fill.
  const auto track_at = [&](const char* name, float along) {
    const gui::Rect bar = rects[name];
    return at(bar.min.x + along * bar.width(), gui::centre_of(bar).y);
  };
  EXPECT_TRUE(near(track_at("progress:Waiting", 0.5f), tokens.control_fill, 8)) << id;
  EXPECT_TRUE(near(track_at("progress:Cutting", 0.2f), tokens.form_primary_fill, 8)) << id;
  EXPECT_TRUE(near(track_at("progress:Cutting", 0.7f), tokens.control_fill, 8)) << id;
  EXPECT_TRUE(near(track_at("progress:Sending", 0.9f), tokens.form_primary_fill, 8)) << id;
  // Chips are filled with the footer colour inside their outline.
  const gui::Rect chip = drawn_seen.chip.rect;
  EXPECT_FLOAT_EQ(chip.height(), 18);
  EXPECT_TRUE(near(at(chip.min.x + 3, gui::centre_of(chip).y), tokens.dialog_footer, 8)) << id;
  // Tight parameter rows: the next row starts just past the slider row's gap and the
  // card's own spacing.
  const gui::Rect spacing = rects["dialog:row:Spacing"];
  const gui::Rect angle = rects["dialog:row:Angle"];
  EXPECT_FLOAT_EQ(angle.min.y - spacing.max.y, 2 + 6);
}

INSTANTIATE_TEST_SUITE_P(Themes, WidgetsWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui::widgets
