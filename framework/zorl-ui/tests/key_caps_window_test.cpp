// Key caps and the "Only you" badge in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes: command
// names with their chords as caps placed right to left, a cap of key symbols in the icon
// font, and the badge, first at rest and then with its tooltip.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/ui/command_menus.hpp"
#include "zorl/ui/text.hpp"

namespace zorl::ui {
namespace key_caps_window_test {
namespace {

using theme::Tokens;

struct Line {
  std::string name;
  std::vector<std::string> caps;  // right to left
};

const std::vector<Line>& lines() {
  static const std::vector<Line> all{
      {"Save", {"Ctrl+S"}},
      {"Command search", {"Ctrl+Shift+P", "F1"}},
      {"Next design", {"Ctrl+PgDn"}},
      {"Save as", {"\u21e7\u2318S"}},
      {"Send to machine", {}},
  };
  return all;
}

constexpr float right_edge = 400;
constexpr float first_row = 40;
constexpr float row_step = 34;

struct Drawn {
  std::vector<gui::Rect> caps;
  gui::Rect badge;
  Response badge_widget;
};

void caps_screen(Region& root, Drawn& drawn) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.dialog_body);
  drawn.caps.clear();
  float y = first_row;
  for (const Line& line : lines()) {
    text::paint_anchored(root.ctx(), root.painter(), {24, y}, {text::Align::Start, text::Align::Centre}, line.name,
                         gui::FontId{12.5f, ""}, t.form_ink);
    float right = right_edge;
    for (const std::string& cap : line.caps) {
      const gui::Vec2 size = command_menus::paint_keycap(root, right, y, cap, t.form_dim);
      drawn.caps.push_back({{right - size.x, y - size.y / 2}, {right, y + size.y / 2}});
      right -= size.x + 4;
    }
    y += row_step;
  }
  // The last line's command is one only a person runs.
  drawn.badge = command_menus::paint_persons_own(root, right_edge, y - row_step, t.form_dim);
  auto strip = root.child_at({{24, y}, {right_edge, y + 28}}, gui::Layout::across());
  drawn.badge_widget = command_menus::persons_own(*strip);
}

class KeyCapsWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(KeyCapsWindow, CapsAndTheBadge) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::theme_tokens(id);
  Drawn drawn;
  forms_test::WindowRun run{.title = "key caps", .size = {760, 320}, .tokens = tokens, .shots = 2, .frame_limit = 2000};
  int hover_from = -1;
  double hovered_since = -1;
  bool second = false;
  run.input = [&](int frame, gui::RawInput& raw) {
    if (frame == hover_from) raw.events.emplace_back(gui::event::PointerMoved{gui::centre_of(drawn.badge_widget.rect)});
  };
  run.frame = [&](Region& root, int frame) {
    caps_screen(root, drawn);
    gui::Context& ctx = root.ctx();
    if (ctx.screenshot() && hover_from < 0) hover_from = frame + 1;
    if (hover_from >= 0 && frame == hover_from) hovered_since = ctx.time();
    // The second picture once the tooltip's delay is well over.
    const bool take_second = !second && hovered_since >= 0 && ctx.time() - hovered_since > 0.8;
    if (take_second) second = true;
    return frame == 8 || take_second;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images[0];
  EXPECT_TRUE(forms_test::save_png(shot, "key-caps-" + id + ".png"));
  EXPECT_TRUE(forms_test::save_png(caught->images[1], "key-caps-" + id + "-tooltip.png"));
  using forms_test::near;
  const forms_test::Pixels at{shot};
  ASSERT_EQ(drawn.caps.size(), 5u);
  for (const gui::Rect& cap : drawn.caps) {
    // The plate's ground just inside its left end; the body beside it.
    EXPECT_TRUE(near(at(cap.min.x + 2.5f, std::floor((cap.min.y + cap.max.y) / 2)), tokens.dialog_footer, 6)) << id;
    EXPECT_TRUE(near(at(cap.min.x - 3, cap.min.y + 2), tokens.dialog_body, 6)) << id;
    EXPECT_TRUE(near(at(cap.max.x + 0.5f + 3, cap.min.y + 2), tokens.dialog_body, 6)) << id;
  }
  // Caps of one line stand right to left with a gap between them.
  EXPECT_LT(drawn.caps[2].max.x, drawn.caps[1].min.x);
  EXPECT_FLOAT_EQ(drawn.caps[1].max.x, right_edge);
  // The tooltip shows beside the resting pointer and nowhere else changes much.
  const gui::ColorImage& tip = caught->images[1];
  ASSERT_EQ(tip.rgba.size(), shot.rgba.size());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < shot.rgba.size(); i += 4) {
    if (std::abs(shot.rgba[i] - tip.rgba[i]) + std::abs(shot.rgba[i + 1] - tip.rgba[i + 1]) > 24) ++changed;
  }
  EXPECT_GT(changed, 1000u) << id;
  // The badge's round end leaves its corner to the body.
  const gui::Rect badge = drawn.badge;
  EXPECT_TRUE(near(at(badge.min.x + 1, badge.min.y + 1), tokens.dialog_body, 12)) << id;
  EXPECT_TRUE(near(at(badge.min.x + badge.height() / 2, std::floor((badge.min.y + badge.max.y) / 2) - 5),
                   tokens.dialog_footer, 6))
      << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, KeyCapsWindow, ::testing::Values("tavelo-denim", "tavelo-chambray"),
                         forms_test::theme_name);

}  // namespace
}  // namespace key_caps_window_test
}  // namespace zorl::ui
