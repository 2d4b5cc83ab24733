/*
 * Drives the slider through whole headless frames and checks its number helpers directly. The
 * first two tests pass tables to typed_number, plain_number and stepped; the others draw through
 * in_frame, with the edited value held by reference outside the frame so that it lasts from one
 * frame to the next. Results are then read from the Response, the registry's published rects and
 * handles, and the frame's access tree or shapes. An interaction needs a first frame to learn the
 * widget's id, and input given afterwards takes effect in a later frame.
 */
#include "zorl/ui/slider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::slider {
namespace {

using gui::Key;
using gui::Vec2;
using theme::Tokens;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

using test_support::TokensInForce;
using test_support::in_frame;

TEST(SliderText, TypedNumbersAndPlainText) {
  struct Typed {
    std::string text;
    std::optional<double> want;
  };
  for (const auto& c : std::vector<Typed>{{"3.5", 3.5}, {" 1 000 ", 1000}, {"\u22122", -2}, {"+4", 4},
                                          {"1e3", 1000}, {"\u00a07\u2009", 7}, {"1,5", std::nullopt},
                                          {"2mm", std::nullopt}, {"", std::nullopt}, {"--1", std::nullopt},
                                          {"+-1", std::nullopt}, {"abc", std::nullopt}, {"Infinity", inf}}) {
    EXPECT_EQ(typed_number(c.text), c.want) << c.text;
  }
  // NaN equals nothing, itself included, so it cannot go in the table above and is checked with
  // isnan.
  EXPECT_TRUE(std::isnan(*typed_number("NaN")));
  struct Plain {
    double value;
    std::string text;
  };
  for (const auto& c : std::vector<Plain>{{3, "3"}, {0.25, "0.25"}, {-1.5, "-1.5"}, {-0.0, "0"},
                                          {1e21, "1000000000000000000000"}, {1e-7, "0.0000001"}, {0.1, "0.1"}}) {
    EXPECT_EQ(plain_number(c.value), c.text) << c.value;
  }
  // The largest finite double written out has 309 digits, and the minus sign makes 310; no
  // exponent form is used however long the text gets.
  EXPECT_EQ(plain_number(-1.7976931348623157e308).size(), 310u);
  EXPECT_EQ(Slider::standard().formatter(2.5), "2.5");
}

TEST(SliderKeys, StepsAreHeldBetweenTheEnds) {
  struct Case {
    double value;
    long long steps;
    Range range;
    double want;
  };
  // Each result is value + steps × 0.5 held in the range: 2 - 10 × 0.5 = -3 becomes 0, and 9 + 2.5
  // = 11.5 becomes 10 although the range is given as {10, 0}. With a NaN end the other end is the
  // answer, so 5.5 in {0, nan} gives 0.
  for (const Case& c : {Case{1, 1, {0, 10}, 1.5}, Case{1, 10, {0, 10}, 6}, Case{2, -10, {0, 10}, 0},
                        Case{9, 5, {10, 0}, 10}, Case{5, 1, {0, nan}, 0}, Case{5, -1, {nan, 8}, 8}}) {
    EXPECT_EQ(stepped(c.value, c.steps, 0.5, c.range), c.want) << c.value << " " << c.steps;
  }
}

struct Drawn {
  double value = 1;
  Response r;
};

TEST(SliderKeys, ArrowsStepAFocusedSliderShiftTenfoldCtrlNot) {
  TokensInForce force(Tokens::light());
  Slider spec = Slider::standard();
  spec.step = 0.5;
  struct Case {
    Key key;
    gui::Modifiers mods;
    double want;
  };
  gui::Modifiers shift, ctrl;
  shift.shift = true;
  ctrl.ctrl = true;
  // Shift multiplies the step by ten: 1 + 10 × 0.5 = 6, and 1 - 5 = -4 is held at 0. Ctrl with an
  // arrow leaves 1 alone, and the changed flag must then stay false.
  for (const Case& c : {Case{Key::Right, {}, 1.5}, Case{Key::Up, {}, 1.5}, Case{Key::Left, {}, 0.5},
                        Case{Key::Right, shift, 6}, Case{Key::Down, shift, 0}, Case{Key::Right, ctrl, 1}}) {
    gui::FrameDriver driver;
    Drawn d;
    bool changed = false;
    const auto draw = [&](Region& ui) {
      d.r = slider(ui, d.value, {0, 10}, spec);
      // Gathered over all frames, since d.r is overwritten by each one.
      changed |= d.r.changed;
    };
    in_frame(driver, draw);
    driver.ctx().request_focus(d.r.id);
    in_frame(driver, draw);
    driver.key(c.key, true, c.mods);
    in_frame(driver, draw);
    EXPECT_EQ(d.value, c.want) << int(c.key);
    EXPECT_EQ(changed, c.want != 1) << int(c.key);
    EXPECT_TRUE(driver.ctx().has_focus(d.r.id)) << "the arrows do not move the focus";
  }
}

TEST(SliderLayout, TrackTakesTheFreeWidthAndIsPublished) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Slider spec = Slider::standard();
  spec.show_value = true;
  spec.keep_outside = true;
  double value = 12;  // outside the range: kept until edited
  Response r;
  const auto draw = [&](Region& ui) { r = slider(ui, value, {0, 10}, spec); };
  in_frame(driver, draw);
  std::optional<gui::Rect> track;
  registry::visit_rects([&](std::string_view n, const gui::Rect& rect) {
    if (n == "dialog:slider_track:") track = rect;
  });
  ASSERT_TRUE(track.has_value());
  // 300 wide less the reserve of at least 2 × space_24 + space_4.
  EXPECT_LE(track->width(), 300 - 52);
  EXPECT_GT(track->width(), 150);
  EXPECT_TRUE(registry::handle_at("dialog:slider:").has_value());
  EXPECT_EQ(value, 12);
  const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::Slider);
  EXPECT_EQ(node->numeric_value, std::optional<double>(12));
  EXPECT_EQ(node->orientation, std::optional<gui::Orientation>(gui::Orientation::Horizontal));

  // Narrower than the reserve: no track at all.
  in_frame(driver, draw, 40);
  registry::visit_rects([&](std::string_view n, const gui::Rect& rect) {
    if (n == "dialog:slider_track:") {
      EXPECT_EQ(rect.width(), 0);
    }
  });
}

TEST(SliderPaint, KnobRingAndHollowZero) {
  const Tokens t = Tokens::light();
  TokensInForce force(t);
  for (const double v : {0.0, 0.5}) {
    gui::FrameDriver driver;
    Slider spec = Slider::standard();
    spec.hollow_at_zero = true;
    double value = v;
    const auto draw = [&](Region& ui) {
      layout::named_control(ui, "Density", [&](Region& in) { slider(in, value, {0, 1}, spec); });
    };
    in_frame(driver, draw);
    const gui::FrameResult f = in_frame(driver, draw);
    std::optional<gui::shape::Circle> knob;
    for (const auto& s : f.shapes) {
      // The last circle painted is kept as the knob.
      if (const auto* c = std::get_if<gui::shape::Circle>(&s.shape)) knob = *c;
    }
    ASSERT_TRUE(knob.has_value());
    const gui::Color accent = t.chosen.dim_ink.value_or(t.form_primary);
    // At zero the hollow knob swaps the accent for the dim colour.
    if (v == 0) {
      EXPECT_EQ(knob->stroke.color, t.form_dim);
    } else {
      EXPECT_EQ(knob->stroke.color, accent);
    }
    EXPECT_TRUE(registry::handle_at("dialog:slider:Density").has_value());
  }
}

}  // namespace
}  // namespace zorl::ui::slider
