// Angle dials and the reference point picker in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes: a
// plain, a Mixed and a focused dial at the application's 30 points, the plain and Mixed
// ones again at 60, and the picker with its grid open.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "window_support.hpp"
#include "zorl/ui/anchor_picker.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/dial.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui {
namespace dial_window_test {
namespace {

using theme::Tokens;

constexpr std::array<std::string_view, 9> dial_window_points{
    "top left", "top", "top right", "left", "centre", "right", "bottom left", "bottom", "bottom right"};

struct DialValues {
  double plain = 45;
  double mixed = 0;
  double focused = -120;
  double big = 45;
  double big_mixed = 0;
  std::uint8_t anchor = 4;
};

struct Drawn {
  Response focused;
  Response picker;
};

Drawn dial_screen(Region& root, DialValues& v) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.panel);
  Drawn out;
  auto small = root.child_at({{20, 20}, {400, 60}}, gui::Layout::across());
  layout::form_look(*small, t);
  small->style_mut().spacing.item_spacing = {20, 0};
  dial::dial(*small, v.plain, 30, "Plain", false);
  dial::dial(*small, v.mixed, 30, "Mixed", true);
  out.focused = dial::dial(*small, v.focused, 30, "Focused", false);
  small.reset();
  auto large = root.child_at({{20, 80}, {400, 160}}, gui::Layout::across());
  layout::form_look(*large, t);
  large->style_mut().spacing.item_spacing = {20, 0};
  dial::dial(*large, v.big, 60, "Large", false);
  dial::dial(*large, v.big_mixed, 60, "Large mixed", true);
  large.reset();
  auto picker = root.child_at({{20, 170}, {400, 220}}, gui::Layout::down());
  layout::form_look(*picker, t);
  out.picker = widgets::anchor_picker(*picker, v.anchor, dial_window_points, 26);
  return out;
}

class DialWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(DialWindow, DialsAndTheOpenReferencePointPicker) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  DialValues values;
  Drawn drawn;
  bool popup_open = false;
  forms_test::WindowRun run{.title = "dials", .size = {420, 360}, .tokens = tokens};
  run.input = [&](int frame, gui::RawInput& raw) {
    const gui::Vec2 at = gui::centre_of(drawn.picker.rect);
    if (frame == 3) forms_test::press_at(raw, at);
    if (frame == 4) forms_test::release_at(raw, at);
    // Away from every control, so no tooltip and no hover colours the picture.
    if (frame == 6) raw.events.emplace_back(gui::event::PointerMoved{{380, 30}});
  };
  run.frame = [&](Region& root, int frame) {
    gui::Context& ctx = root.ctx();
    if (frame >= 2 && drawn.focused.id != WidgetId{}) ctx.request_focus(drawn.focused.id);
    drawn = dial_screen(root, values);
    if (frame != 15) return false;
    popup_open = container::is_open(ctx, widgets::anchor_popup_id());
    return true;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images.front();
  std::map<std::string, gui::Rect> rects = caught->rects;
  ASSERT_TRUE(forms_test::save_png(shot, "dials-" + id + ".png"));
  using forms_test::near;
  const forms_test::Pixels at{shot};

  for (const char* name : {"dial:Plain", "dial:Mixed", "dial:Focused", "dial:Large", "dial:Large mixed", "kit:popup"}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  EXPECT_TRUE(popup_open);

  // The large plain dial at 45 degrees: the face away from the lines, and the tip marker
  // at c + 27 × (cos 45°, sin 45°).
  const gui::Vec2 big = gui::centre_of(rects["dial:Large"]);
  EXPECT_TRUE(near(at(big.x - 14, big.y + 14), tokens.control_fill, 8)) << id;
  EXPECT_TRUE(near(at(big.x + 19.09f, big.y + 19.09f), tokens.form_ink, 24)) << id;
  // The large Mixed dial has no pointer where its angle of 0 would put the tip.
  const gui::Vec2 mixed = gui::centre_of(rects["dial:Large mixed"]);
  EXPECT_TRUE(near(at(mixed.x + 22, mixed.y + 0.5f), tokens.control_fill, 8)) << id;
  // The focused dial's ring, 16 points out.
  const gui::Vec2 focused = gui::centre_of(rects["dial:Focused"]);
  EXPECT_TRUE(near(at(focused.x + 15.5f, focused.y), tokens.form_primary, 24)) << id;
  // The popover: its ground inside the frame's margin, the centre cell's accent dot.
  const gui::Rect popup = rects["kit:popup"];
  EXPECT_TRUE(near(at(popup.min.x - 6, gui::centre_of(popup).y), tokens.control_fill, 8)) << id;
  EXPECT_GT(popup.width(), 3 * 24);
  // The grid is the popover's last content: its centre cell's dot, drawn over the frame.
  const gui::Vec2 dot{popup.min.x + 24 + 2 + 12, popup.max.y - 24 - 2 - 12};
  EXPECT_TRUE(near(at(dot.x, dot.y), tokens.accent, 24)) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, DialWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace dial_window_test
}  // namespace zorl::ui
