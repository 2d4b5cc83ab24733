/*
 * Tests the row that joins a label, a slider and a number field, from its number formatting and
 * one-line rule to its behaviour under pointer, Tab and typing. The frame tests draw a row into a
 * column of chosen width, then find its parts by the names it published in the registry during
 * that frame. Input given to the driver takes effect in the next drawn frame, so each step of a
 * gesture is followed by a draw. The edited value lives in the test and is changed through the
 * row, which makes it the result to check.
 */
#include "zorl/ui/slider_row.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::slider_row {
namespace slider_row_test {
namespace {

using gui::Vec2;
using theme::Tokens;
namespace m = theme::measure;

// Inside this namespace the name hides the C library function nanf.
constexpr float nanf = std::numeric_limits<float>::quiet_NaN();

using test_support::TokensInForce;

// The common starting row. The slider covers 0 to 10 while values may go to 20, so scrubbing or
// typing can reach numbers beyond the slider's end. Tests change single fields of the copy they
// get.
SliderRow sample() {
  SliderRow row;
  row.label = "Density";
  row.slider_range = {0, 10};
  row.value_range = {0, 20};
  row.step = 0.5;
  row.decimals = 2;
  row.suffix = " mm";
  row.unit = expr::Length{};
  return row;
}

TEST(NumberText, ExactDecimalsTiesToEvenAndLongDecimals) {
  SliderRow row = sample();
  struct Case {
    double x;
    std::uint16_t decimals;
    double scale;
    std::string want;
  };
  // Rounding works on the exact binary value, with ties to even. 0.125 and 0.375 are exact ties,
  // giving 0.12 and 0.38, but 2.675 is stored slightly below its decimal form and so gives 2.67.
  // The scale is applied before rounding: 1 * 25.4 with no decimals is "25". A small negative
  // keeps its sign, as "-0.00".
  for (const Case& c : {Case{1, 2, 1, "1.00 mm"}, Case{0.125, 2, 1, "0.12 mm"}, Case{0.375, 2, 1, "0.38 mm"},
                        Case{2.675, 2, 1, "2.67 mm"}, Case{1, 0, 25.4, "25 mm"}, Case{-0.004, 2, 1, "-0.00 mm"}}) {
    row.decimals = c.decimals;
    row.display_scale = c.scale;
    EXPECT_EQ(number_text(row, c.x), c.want) << c.x;
  }
  // The largest value a 16-bit count can hold. The text is "0." and 65,535 digits, so a fixed-size
  // buffer would not do, and its digits are those of the double nearest to 0.1, not padding after
  // a single 1.
  row.decimals = 65535;
  row.display_scale = 1;
  row.suffix = "";
  const std::string many = number_text(row, 0.1);
  EXPECT_EQ(many.size(), 2u + 65535u);
  EXPECT_TRUE(many.starts_with("0.1000000000000000055511151231257827"));
  row.decimals = 3;
  EXPECT_EQ(SliderRow::shown(row, 1.23456), 1.235);
  // More decimals than a double can resolve must hand the number back unchanged, without
  // overflowing a power of ten on the way.
  row.decimals = 40;
  EXPECT_EQ(SliderRow::shown(row, 1.5), 1.5);
}

TEST(RowLayout, OneLineNeedsTheColumnAndLc_F_104) {
  const Tokens t = Tokens::light();
  const float lc = 90, label = 60, f = 76;
  struct Case {
    float width, column, label;
    bool one_line;
  };
  // The least width is 90 + 76 + 104 = 270, which still fits, while 269.5 does not. The third case
  // has width to spare but a column only 3 wider than its label, which is too tight. A NaN in any
  // of the three measures means two lines.
  for (const Case& c : {Case{lc + f + 104, lc, label, true}, Case{lc + f + 103.5f, lc, label, false},
                        Case{lc + f + 300, label + 3, label, false}, Case{nanf, lc, label, false},
                        Case{lc + f + 104, nanf, label, false}, Case{lc + f + 104, lc, nanf, false}}) {
    EXPECT_EQ(fits_one_line(c.width, c.column, c.label, f, t), c.one_line) << c.width << " " << c.column;
  }
}

template <class F>
gui::FrameResult in_frame(gui::FrameDriver& driver, F f, float width = 420) {
  // Handles are cleared at the start of the frame, so what the registry holds afterwards was
  // published by this frame alone.
  return driver.frame([&](Region& root) {
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {width, 600}}, gui::Layout::down());
    layout::form_look(*column, Tokens::get());
    f(*column);
  });
}

// Copies names and rectangles out in the order they were published, which the publish-order test
// depends on.
std::vector<std::pair<std::string, gui::Rect>> rects() {
  std::vector<std::pair<std::string, gui::Rect>> out;
  registry::visit_rects([&](std::string_view n, const gui::Rect& r) { out.emplace_back(std::string(n), r); });
  return out;
}

// Goes through the whole list and keeps the last match, because a name can be published more than
// once and the later entry is the one that counts.
std::optional<gui::Rect> last_rect(std::string_view name) {
  std::optional<gui::Rect> out;
  for (const auto& [n, r] : rects()) {
    if (n == name) out = r;
  }
  return out;
}

Vec2 centre(const gui::Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

TEST(SliderRowFrames, ResetShowsPastAHundredthOfAStepAndRestores) {
  TokensInForce force(Tokens::light());
  // With a step of 0.05 a hundredth is 0.0005. 1.0004 is 0.0004 from the default and shows no
  // reset button; 1.001 is 0.001 away and does.
  for (const double v : {1.0004, 1.001}) {
    gui::FrameDriver driver;
    SliderRow row = sample();
    row.step = 0.05;
    row.default_value = 1.0;
    double value = v;
    Response r;
    bool changed = false;
    const auto draw = [&](Region& ui) {
      r = slider_row(ui, value, row);
      // Accumulated with |= because the click takes more than one frame and only one of them
      // reports the change; a plain assignment could lose it in a later frame.
      changed |= r.changed;
    };
    in_frame(driver, draw);
    const auto reset = last_rect("dialog:reset:Density");
    EXPECT_EQ(reset.has_value(), v > 1.0005) << v;
    if (!reset) continue;
    EXPECT_FLOAT_EQ(reset->width(), m::control_height(Tokens::get()) - m::space_6(Tokens::get()));
    // The driver draws the click's frames itself, so in_frame cannot be used here. The column has
    // to be set up exactly as there, 420 wide, or the button would no longer lie under the point
    // being clicked.
    driver.click(centre(*reset), [&](Region& root) {
      registry::clear_handles();
      auto column = root.child_at({{0, 0}, {420, 600}}, gui::Layout::down());
      layout::form_look(*column, Tokens::get());
      draw(*column);
    });
    EXPECT_EQ(value, 1.0);
    EXPECT_TRUE(changed);
  }
}

TEST(SliderRowFrames, PublishOrderLayoutsAndTheFieldWidthOnlyGrows) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  SliderRow row = sample();
  // Widened so that a nine-digit number is in range and forces a wide field.
  row.value_range = {0, 1e9};
  double value = 123456789;
  float width = 420;
  Response r;
  const auto draw = [&](Region& ui) { r = slider_row(ui, value, row); };
  in_frame(driver, draw, width);
  // The response the row returns belongs to its number field, so its id leads to the spin button's
  // node. The node carries both the formatted text with its suffix and the plain number.
  const gui::AccessNode* spin = driver.ctx().last_access_tree().find(r.id);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->role, gui::Role::SpinButton);
  EXPECT_EQ(spin->label, "Density");
  EXPECT_EQ(spin->value, "123456789.00 mm");
  EXPECT_EQ(spin->numeric_value, std::optional<double>(123456789));
  const auto wide = last_rect("dialog:widget:Density");
  ASSERT_TRUE(wide.has_value());
  const auto names = rects();
  // The slider's geometry comes first, the field's last, so the name finds the field.
  std::vector<std::string> order;
  for (const auto& [n, ignored] : names) {
    if (n == "dialog:widget:Density" || n == "dialog:slider:Density" || n == "dialog:row:Density") order.push_back(n);
  }
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order.back(), "dialog:widget:Density");
  EXPECT_EQ(*registry::handle_at("dialog:Density"), centre(*wide));
  const auto slider = last_rect("dialog:slider:Density");
  ASSERT_TRUE(slider.has_value());
  EXPECT_FLOAT_EQ(slider->min.y, wide->min.y);  // one line

  // "1.00 mm" needs far less room than the nine digits before it, yet the field keeps its width.
  // The same driver is used on purpose, since a new one would have no earlier width to remember.
  value = 1;
  in_frame(driver, draw, width);
  EXPECT_FLOAT_EQ(last_rect("dialog:widget:Density")->width(), wide->width());

  // Too narrow: two lines, the slider under the label and field, to the field's right edge.
  in_frame(driver, draw, 200);
  const auto field = last_rect("dialog:widget:Density");
  const auto low = last_rect("dialog:slider:Density");
  const auto block = last_rect("dialog:row:Density");
  ASSERT_TRUE(field && low && block);
  EXPECT_GT(low->min.y, field->max.y);
  EXPECT_FLOAT_EQ(block->height(), 2 * m::control_height(Tokens::get()) + m::space_2(Tokens::get()));
}

// Tab walks a row as it reads: on one line the slider (left) before the field (right);
// on two lines the field (top) before the slider under it.
TEST(SliderRowFrames, TabFollowsTheRowAsItReads) {
  TokensInForce force(Tokens::light());
  for (const float width : {420.0f, 200.0f}) {
    SCOPED_TRACE(width);
    gui::FrameDriver driver;
    // Keyboard focus is tested, so the window itself is first told that it has focus.
    driver.window_focus(true);
    SliderRow row = sample();
    double value = 1;
    const auto draw = [&](Region& ui) { (void)slider_row(ui, value, row); };
    in_frame(driver, draw, width);
    in_frame(driver, draw, width);
    const gui::Rect slider = *last_rect("dialog:slider:Density");
    const gui::Rect field = *last_rect("dialog:widget:Density");
    // The row's stops in Tab order (the label, which scrubs, is another stop first).
    std::vector<std::string> stops;
    // Three presses cover the label, the slider and the field. Each focused widget is identified
    // by the centre of its rectangle; the label's lies in neither of the other two, so it adds
    // nothing to the list.
    for (int i = 0; i < 3; ++i) {
      driver.key(gui::Key::Tab, true);
      in_frame(driver, draw, width);
      driver.key(gui::Key::Tab, false);
      in_frame(driver, draw, width);
      const std::optional<WidgetId> focused = driver.ctx().focused_id();
      ASSERT_TRUE(focused.has_value());
      const Response* r = driver.ctx().last_response(*focused);
      ASSERT_NE(r, nullptr);
      const Vec2 c = centre(r->rect);
      if (gui::contains(slider, c)) stops.emplace_back("slider");
      if (gui::contains(field, c)) stops.emplace_back("field");
    }
    const bool one_line = slider.min.y == field.min.y;
    EXPECT_EQ(one_line, width > 300);
    EXPECT_EQ(stops, one_line ? (std::vector<std::string>{"slider", "field"})
                              : (std::vector<std::string>{"field", "slider"}));
  }
}

TEST(SliderRowFrames, LabelScrubStepsShiftAndCtrl) {
  TokensInForce force(Tokens::light());
  struct Case {
    gui::Modifiers mods;
    double want;
  };
  gui::Modifiers shift, ctrl;
  shift.shift = true;
  ctrl.ctrl = true;
  ctrl.command = true;
  // The pointer moves 10 to the right from a value of 1. Plain, each unit is one step: 1 + 10 *
  // 0.5 = 6. With Shift it is a tenth of that: 1 + 10 * 0.05 = 1.5. With Ctrl the value ends at
  // 20, the top of value_range and beyond the slider's own 10.
  for (const Case& c : {Case{{}, 6}, Case{shift, 1.5}, Case{ctrl, 20}}) {
    gui::FrameDriver driver;
    SliderRow row = sample();
    double value = 1;
    const auto draw = [&](Region& ui) { field_row(ui, value, row); };
    in_frame(driver, draw);
    const auto label = last_rect("dialog:label:Density");
    ASSERT_TRUE(label.has_value());
    const Vec2 at = centre(*label);
    // The driver hands these modifiers on with the pointer events that follow.
    driver.key(gui::Key::F20, false, c.mods);
    driver.move_to(at);
    in_frame(driver, draw);
    // Pressed only after a frame with the pointer already on the label, and drawn again before the
    // move, so the drag starts at the label's centre and the full 10 counts.
    driver.press();
    in_frame(driver, draw);
    driver.move_to({at.x + 10, at.y});
    in_frame(driver, draw);
    driver.release();
    in_frame(driver, draw);
    EXPECT_NEAR(value, c.want, 1e-9) << c.mods.shift << c.mods.ctrl;
  }
}

TEST(SliderRowFrames, TypedEntriesReadUnreadableNoteAndMixed) {
  TokensInForce force(Tokens::light());
  struct Case {
    std::string typed;
    bool mixed;
    double want;
    bool note;
  };
  // Starting from 3: a known suffix is stripped, a bare suffix or a cleared field leaves the value
  // alone without a note, and only "abc" is reported as unreadable. "+1" is relative and gives 4.
  // In a mixed row a number replaces the value, while the word "Mixed" itself changes nothing.
  for (const Case& c : {Case{"12/min", false, 12, false}, Case{"/min", false, 3, false}, Case{"abc", false, 3, true},
                        Case{"", false, 3, false}, Case{"+1", false, 4, false}, Case{"2", true, 2, false},
                        Case{"Mixed", true, 3, false}}) {
    gui::FrameDriver driver;
    SliderRow row = sample();
    row.extra_suffixes = {"/min"};
    row.mixed = c.mixed;
    double value = 3;
    Response field;
    const auto draw = [&](Region& ui) { field = field_row(ui, value, row); };
    in_frame(driver, draw);
    // The field's response id: the newest response at the field's published centre.
    const auto rect = last_rect("dialog:widget:Density");
    ASSERT_TRUE(rect.has_value());
    std::optional<WidgetId> id;
    // The loop does not stop at the first match, so of several responses with this rectangle the
    // last one wins.
    for (const auto& resp : driver.ctx().last_responses()) {
      if (resp.rect == *rect) id = resp.id;
    }
    ASSERT_TRUE(id.has_value());
    driver.ctx().request_focus(*id);
    in_frame(driver, draw);
    in_frame(driver, draw);
    // What is typed takes the place of the field's earlier text, since "12/min" reads as 12. No
    // Enter is sent: the value already changes while the field has focus.
    if (!c.typed.empty()) driver.text(c.typed);
    else driver.key(gui::Key::Backspace, true);
    in_frame(driver, draw);
    in_frame(driver, draw);
    EXPECT_EQ(value, c.want) << c.typed << " mixed " << c.mixed;
    const gui::FrameResult f = in_frame(driver, draw);
    bool shown = false;
    for (const auto& s : f.shapes) {
      if (const auto* text = std::get_if<gui::shape::Text>(&s.shape)) {
        if (text->galley->text.find("read \u201cabc\u201d") != std::string::npos) shown = true;
      }
    }
    // The search is for the note's own wording with its quotation marks, so the typed abc standing
    // in the field is not mistaken for the note.
    EXPECT_EQ(shown, c.note) << c.typed;
    if (c.note) {
      // Gone after 4 seconds.
      driver.wait(4.5);
      const gui::FrameResult later = in_frame(driver, draw);
      bool still = false;
      for (const auto& s : later.shapes) {
        if (const auto* text = std::get_if<gui::shape::Text>(&s.shape)) {
          if (text->galley->text.find("read \u201cabc\u201d") != std::string::npos) still = true;
        }
      }
      EXPECT_FALSE(still);
    }
  }
}

}  // namespace
}  // namespace slider_row_test
}  // namespace zorl::ui::slider_row
