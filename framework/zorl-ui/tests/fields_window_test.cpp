// Number and length fields in the real window, on the X server that scripts/with-xvfb.sh
// starts for this test: a settings form of number fields (a float with a suffix, a byte,
// a 64-bit integer) and length fields in millimetres and inches, the first field focused
// from the keyboard and mid-edit, in the product's two Classic themes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "window_support.hpp"
#include "zorl/ui/expr.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::fields {
namespace {

using theme::Tokens;

using forms_test::key;
using forms_test::classic_theme;
using forms_test::near;
using forms_test::save_png;

struct Values {
  double stitch = 3.5;
  std::uint8_t passes = 2;
  std::int64_t count = 12345;
  double width = 25;
  double height = 50.8;
};

void form(Region& root, Values& v) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.panel);
  auto left = root.child_at({{24, 24}, {424, 400}}, gui::Layout::down());
  layout::settings_form(*left, 150, [&](Region& f) {
    f.style_mut().spacing.item_spacing = {4, 5};
    NumberFormat mm;
    mm.suffix = " mm";
    mm.max_decimals = 2;
    mm.speed = 0.05;
    layout::row(f, "Stitch length", [&](Region& c) { return bounded_number_field<double>(c, v.stitch, {0.5, 12}, mm, true); });
    layout::row(f, "Underlay passes", [&](Region& c) { return bounded_number_field<std::uint8_t>(c, v.passes, {0, 9}, {}, true); });
    layout::row(f, "Stitch count", [&](Region& c) {
      return bounded_number_field<std::int64_t>(c, v.count, {0, 1'000'000}, {}, true);
    });
    layout::row(f, "Width", [&](Region& c) { return bounded_length_field(c, v.width, "mm", 2, {1, 400}, 0.1); });
    layout::row(f, "Height", [&](Region& c) { return bounded_length_field(c, v.height, "in", 3, {1, 400}, 0.1); });
  });
}

class FieldsWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(FieldsWindow, NumberAndLengthFieldsWithOneMidEdit) {
  const std::string id = GetParam();
  const Tokens tokens = classic_theme(id);
  Values values;
  bool focused = false;
  double stitch_seen = 0;
  gui::Color fill;  // the ground of a field at rest
  forms_test::WindowRun run{
      .title = "fields", .size = {460, 240}, .tokens = tokens, .test_font = true, .frame_limit = 60};
  run.install = [](gui::Context& ctx) { install_expressions(ctx, std::make_shared<const expr::Language>()); };
  // Tab to the first field, then a number typed over its selected text.
  run.input = [](int frame, gui::RawInput& raw) {
    if (frame == 2) raw.events.push_back(key(gui::Key::Tab, true));
    if (frame == 3) raw.events.push_back(key(gui::Key::Tab, false));
    if (frame == 6) raw.events.emplace_back(gui::event::Text{"4.25"});
  };
  run.frame = [&](Region& root, int frame) {
    form(root, values);
    if (frame != 9) return false;
    focused = root.ctx().focused_id().has_value();
    stitch_seen = values.stitch;
    fill = root.style().visuals.widgets.inactive.bg_fill;
    return true;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images.front();
  std::map<std::string, gui::Rect> rects = caught->rects;
  ASSERT_TRUE(save_png(shot, "fields-" + id + ".png"));
  EXPECT_TRUE(focused);
  EXPECT_EQ(stitch_seen, 4.25);  // typed, read while the edit goes on

  const forms_test::Pixels at{shot};
  for (const char* name : {"dialog:widget:Stitch length", "dialog:widget:Underlay passes", "dialog:widget:Stitch count",
                           "dialog:length:Width", "dialog:length:Height"}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  // The panel shows right of the fields.
  EXPECT_TRUE(near(at(440, 120), tokens.panel, 3));
  // An unfocused field's ground is the style's, just inside its left end, and differs
  // from the panel's so the field reads as one.
  const gui::Rect passes = rects["dialog:widget:Underlay passes"];
  EXPECT_TRUE(near(at(passes.min.x + 5, passes.min.y + passes.height() / 2), fill, 3));
  EXPECT_FALSE(near(at(passes.min.x + 5, passes.min.y + passes.height() / 2), tokens.panel, 3));
  // Each field drew text: pixels of another colour than the ground along its middle.
  for (const auto& [name, r] : rects) {
    if (!name.starts_with("dialog:widget:") && !name.starts_with("dialog:length:")) continue;
    int ink = 0;
    for (float x = r.min.x + 3; x < r.max.x - 3; x += 1) {
      const std::uint8_t* px = at(x, r.min.y + r.height() / 2);
      if (!near(px, fill, 3) && !near(px, tokens.field, 3) && !near(px, tokens.panel, 3)) ++ink;
    }
    EXPECT_GT(ink, 2) << name;
  }
  // The focused field is framed otherwise than the field below it.
  const gui::Rect stitch = rects["dialog:widget:Stitch length"];
  const std::uint8_t* focused_edge = at(stitch.min.x + stitch.width() / 2, stitch.min.y);
  const std::uint8_t* plain_edge = at(passes.min.x + passes.width() / 2, passes.min.y);
  EXPECT_FALSE(near(focused_edge, theme::Color{plain_edge[0], plain_edge[1], plain_edge[2], 255}, 3));
}

INSTANTIATE_TEST_SUITE_P(Classic, FieldsWindow, ::testing::Values("tavelo-denim", "tavelo-chambray"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui::fields
