// The widget kit in the real window, on the X server that scripts/with-xvfb.sh starts for
// this test, in the product's two Classic themes: a property card of parameter rows
// (lengths, an angle, a count, a speed and one with end words), a labelled row of toggle
// buttons, pills, chips and needle chips, thread swatches (one selected, one focused)
// and progress bars at 0, 42 and 100 %.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "window_support.hpp"
#include "zorl/gui_window/window.hpp"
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
  theme::set_panel_tokens(tokens);
  struct Seen {
    std::optional<gui::ColorImage> shot;
    std::map<std::string, gui::Rect> rects;
    Drawn drawn;
  } seen;
  struct App final : gui::FrameApp {
    Values values;
    Seen* seen = nullptr;
    int frame = 0;
    void raw_input_hook(gui::Context&, gui::RawInput& raw) override {
      if (frame == 1) raw.events.emplace_back(gui::event::WindowFocus{true});
    }
    void ui(Region& root) override {
      registry::clear_handles();
      Drawn drawn;
      card(root, values, drawn);
      gui::Context& ctx = root.ctx();
      ++frame;
      if (frame == 3 && drawn.focus_swatch) ctx.request_focus(*drawn.focus_swatch);
      if (frame == 12) {
        ctx.request_screenshot();
        registry::visit_rects([&](std::string_view n, const gui::Rect& r) { seen->rects[std::string(n)] = r; });
        seen->drawn = drawn;
      }
      if (frame < 12) ctx.request_repaint();
      if (ctx.screenshot() || frame > 80) {
        seen->shot = ctx.screenshot();
        static const gui::ViewportCommand close = gui::viewport::Close{};
        ctx.send_viewport(close);
      }
    }
    gui::ClearColor clear_color(const gui::Visuals&) const override { return {0, 0, 0, 1}; }
    bool persist_memory() const override { return false; }
  };
  gui::WindowOptions options;
  options.title = "widgets";
  options.inner_size = {680, 460};
  options.min_inner_size = {100, 100};
  auto status = gui::WindowHost(options).run([&](gui::Context& ctx) {
    EXPECT_TRUE(ctx.fonts().set_definitions(look::fonts()));
    gui::apply_pair(ctx, tokens, tokens);
    fields::install_expressions(ctx, std::make_shared<const expr::Language>());
    set_options(ctx, {true, true, true});
    auto app = std::make_unique<App>();
    app->seen = &seen;
    return app;
  });
  theme::set_panel_tokens(std::nullopt);
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  const auto png = forms_test::output("widgets-" + id + ".png");
  ASSERT_NE(stbi_write_png(png.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);
  const auto near = [](const std::uint8_t* px, theme::Color c, int tol = 8) {
    return std::abs(px[0] - c.r) <= tol && std::abs(px[1] - c.g) <= tol && std::abs(px[2] - c.b) <= tol;
  };
  const auto at = [&](float x, float y) { return shot.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y)); };
  for (const char* name : {"dialog:row:Spacing", "dialog:row:Pull", "dialog:divider:hairline", "swatch:Thread 1",
                           "swatch:Thread 4", "progress:Waiting", "progress:Cutting", "progress:Sending"}) {
    ASSERT_TRUE(seen.rects.contains(name)) << name;
  }
  // Swatches show their colour at the centre; the focused one (a 24-point dot in its
  // 30-point cell) its ring 14 points out, nothing of it past the cell's edge.
  for (std::size_t i = 0; i < threads.size(); ++i) {
    const gui::Rect cell = seen.rects["swatch:Thread " + std::to_string(i + 1)];
    EXPECT_FLOAT_EQ(cell.width(), 30);
    const gui::Vec2 c = gui::centre_of(cell);
    EXPECT_TRUE(near(at(c.x, c.y), opaque(threads[i]))) << id << " " << i;
  }
  const gui::Rect focused = seen.rects["swatch:Thread 4"];
  const gui::Vec2 fc = gui::centre_of(focused);
  // The pixels whose centres lie 13.5 points out sit inside the 2-point ring.
  EXPECT_TRUE(near(at(fc.x + 13.5f, fc.y), tokens.form_primary, 24)) << id;
  EXPECT_TRUE(near(at(fc.x, fc.y - 14), tokens.form_primary, 24)) << id;
  EXPECT_FALSE(near(at(fc.x + 16, fc.y), tokens.form_primary, 24)) << id;
  // Tracks: filled to the fraction in the primary fill, the rest in the control fill.
  const auto track_at = [&](const char* name, float along) {
    const gui::Rect bar = seen.rects[name];
    return at(bar.min.x + along * bar.width(), gui::centre_of(bar).y);
  };
  EXPECT_TRUE(near(track_at("progress:Waiting", 0.5f), tokens.control_fill)) << id;
  EXPECT_TRUE(near(track_at("progress:Cutting", 0.2f), tokens.form_primary_fill)) << id;
  EXPECT_TRUE(near(track_at("progress:Cutting", 0.7f), tokens.control_fill)) << id;
  EXPECT_TRUE(near(track_at("progress:Sending", 0.9f), tokens.form_primary_fill)) << id;
  // Chips are filled with the footer colour inside their outline.
  const gui::Rect chip = seen.drawn.chip.rect;
  EXPECT_FLOAT_EQ(chip.height(), 18);
  EXPECT_TRUE(near(at(chip.min.x + 3, gui::centre_of(chip).y), tokens.dialog_footer)) << id;
  // Tight parameter rows: the next row starts just past the slider row's gap and the
  // card's own spacing.
  const gui::Rect spacing = seen.rects["dialog:row:Spacing"];
  const gui::Rect angle = seen.rects["dialog:row:Angle"];
  EXPECT_FLOAT_EQ(angle.min.y - spacing.max.y, 2 + 6);
}

INSTANTIATE_TEST_SUITE_P(Themes, WidgetsWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param) == "tavelo-denim" ? std::string("Denim")
                                                                         : std::string("Chambray");
                         });

}  // namespace
}  // namespace zorl::ui::widgets
