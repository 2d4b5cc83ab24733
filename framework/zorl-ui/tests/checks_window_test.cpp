// Check rows, switches and disclosure buttons in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes and the
// bevelled Classic 95: check boxes off, on, mixed, focused, with an icon and disabled;
// switches off, on and focused; disclosure buttons closed, open, hovered and with the
// tab accent.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "window_support.hpp"
#include "zorl/gui/bevels.hpp"
#include "zorl/ui/checks.hpp"
#include "zorl/ui/disclosure.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui {
namespace checks_window_test {
namespace {

using theme::Tokens;

struct Values {
  bool off = false;
  bool on = true;
  bool mixed = false;
  bool focused = true;
  bool icon = true;
  bool disabled = true;
  bool switch_off = false;
  bool switch_on = true;
  bool switch_focused = false;
};

constexpr gui::Rect closed_at{{360, 40}, {382, 62}};
constexpr gui::Rect open_at{{400, 40}, {422, 62}};
constexpr gui::Rect hovered_at{{440, 40}, {462, 62}};
constexpr gui::Rect accent_at{{480, 40}, {502, 62}};

struct Ids {
  WidgetId focused_check;
  WidgetId focused_switch;
};

void checks_screen(Region& root, Values& v, Ids& ids) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.panel);
  auto left = root.child_at({{16, 16}, {316, 400}}, gui::Layout::down());
  layout::form_look(*left, t);
  left->style_mut().spacing.item_spacing = {6, 4};
  const auto named = [&](std::string_view name, auto&& draw) { layout::named_control(*left, name, draw); };
  named("check off", [&](Region& in) { checks::checkbox(in, "Trim jumps", v.off); });
  named("check on", [&](Region& in) { checks::checkbox(in, "Tie in and off", v.on); });
  named("check mixed", [&](Region& in) { checks::check_row(in, "Underlay", "", v.mixed, true); });
  named("check focused", [&](Region& in) { ids.focused_check = checks::checkbox(in, "Show grid", v.focused).id; });
  named("check icon", [&](Region& in) { checks::check_row(in, "Search results", "search", v.icon, false); });
  named("check disabled", [&](Region& in) {
    in.disable();
    checks::checkbox(in, "Locked setting", v.disabled);
  });
  named("switch off", [&](Region& in) { checks::switch_row(in, "Snap to grid", v.switch_off); });
  named("switch on", [&](Region& in) { checks::switch_row(in, "Show rulers", v.switch_on); });
  named("switch focused",
        [&](Region& in) { ids.focused_switch = checks::switch_row(in, "Dark canvas", v.switch_focused).id; });
  left.reset();
  auto right = root.child_at({{340, 16}, {640, 400}}, gui::Layout::down());
  disclosure::disclosure_button_at(*right, closed_at, false, "Closed");
  disclosure::disclosure_button_at(*right, open_at, true, "Open");
  disclosure::disclosure_button_at(*right, hovered_at, false, "Hovered");
  disclosure::disclosure_button_with_hover(*right, accent_at, true, "Accent", true);
  // The bare chevrons, at the theme's size and twice it.
  disclosure::disclosure(right->painter(), {371, 90}, false, t.form_ink);
  disclosure::disclosure(right->painter(), {411, 90}, true, t.form_ink);
  disclosure::paint_chevron(right->painter(), {451, 90}, 22, false, t.form_ink);
  disclosure::paint_chevron(right->painter(), {491, 90}, 22, true, t.form_ink);
}

class ChecksWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ChecksWindow, ChecksSwitchesAndDisclosureButtons) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::theme_tokens(id);
  Values values;
  Ids ids;
  int second_at = -1;
  forms_test::WindowRun run{.title = "checks", .size = {540, 320}, .tokens = tokens, .shots = 2, .frame_limit = 120};
  run.input = [](int frame, gui::RawInput& raw) {
    if (frame == 3) raw.events.emplace_back(gui::event::PointerMoved{gui::centre_of(hovered_at)});
  };
  run.frame = [&](Region& root, int frame) {
    gui::Context& ctx = root.ctx();
    if (frame == 2) ctx.request_focus(ids.focused_check);
    checks_screen(root, values, ids);
    // The second picture has the switch focused instead of the check.
    if (ctx.screenshot() && second_at < 0) {
      ctx.request_focus(ids.focused_switch);
      second_at = frame + 6;
    }
    return frame == 11 || frame == second_at;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images[0];
  const gui::ColorImage& switch_shot = caught->images[1];
  std::map<std::string, gui::Rect> rects = caught->rects;
  EXPECT_TRUE(forms_test::save_png(shot, "checks-" + id + ".png"));
  EXPECT_TRUE(forms_test::save_png(switch_shot, "checks-" + id + "-switch-focused.png"));
  using forms_test::near;
  const forms_test::Pixels at{shot};
  for (const char* name :
       {"dialog:widget:check off", "dialog:widget:check on", "dialog:widget:check mixed", "dialog:widget:check focused",
        "dialog:widget:switch off", "dialog:widget:switch on", "dialog:widget:switch focused", "disclosure:Hovered"}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  const bool bevel = tokens.borders.bevel.has_value();
  // A point of the box's ground clear of the border, the bevel and the mark.
  const auto box_ground = [&](const char* name) {
    const gui::Rect row = rects[name];
    const float top = std::round((row.min.y + row.max.y) / 2 - 7);
    return at(row.min.x + 5, top + 4.5f);
  };
  EXPECT_TRUE(near(box_ground("dialog:widget:check on"), bevel ? tokens.field : tokens.form_primary_fill, 6)) << id;
  EXPECT_TRUE(near(box_ground("dialog:widget:check mixed"), bevel ? tokens.field : tokens.form_primary_fill, 6)) << id;
  EXPECT_TRUE(near(box_ground("dialog:widget:check off"), bevel ? tokens.field : tokens.control_fill, 6)) << id;
  // Switch tracks: the filled part clear of the knob.
  const auto track_point = [&](const char* name, bool left_end) {
    const gui::Rect row = rects[name];
    return at(left_end ? row.min.x + 4 : row.min.x + 28, (row.min.y + row.max.y) / 2);
  };
  EXPECT_TRUE(near(track_point("dialog:widget:switch on", true), tokens.form_primary_fill, 6)) << id;
  EXPECT_TRUE(near(track_point("dialog:widget:switch off", false), tokens.control_border, 6)) << id;
  // Focus rings: 1 point round the check box in the first picture, 2 round the switch's
  // track in the second.
  const gui::Rect check = rects["dialog:widget:check focused"];
  const float check_top = std::round((check.min.y + check.max.y) / 2 - 7);
  EXPECT_TRUE(near(at(check.min.x + 7, check_top - 2.5f), tokens.form_primary, 24)) << id;
  EXPECT_FALSE(near(at(check.min.x + 7, check_top - 2.5f), tokens.panel, 24)) << id;
  const gui::Rect focused_switch = rects["dialog:widget:switch focused"];
  const float track_top = (focused_switch.min.y + focused_switch.max.y) / 2 - 9;
  const std::uint8_t* ring = forms_test::Pixels{switch_shot}(focused_switch.min.x + 16, track_top - 3);
  EXPECT_TRUE(near(ring, tokens.form_primary, 24)) << id;
  EXPECT_TRUE(near(at(focused_switch.min.x + 16, track_top - 3), tokens.panel, 6)) << id;  // not focused before
  // The hovered disclosure button shows its ground; the one at rest shows the panel.
  const gui::Rect hovered = rects["disclosure:Hovered"];
  EXPECT_TRUE(near(at(hovered.min.x + 3, hovered.min.y + 11), tokens.hover, 6)) << id;
  EXPECT_TRUE(near(at(closed_at.min.x + 3, closed_at.min.y + 11), tokens.panel, 6)) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, ChecksWindow, ::testing::Values("tavelo-denim", "tavelo-chambray", "classic-95"),
                         forms_test::theme_name);

}  // namespace
}  // namespace checks_window_test
}  // namespace zorl::ui
