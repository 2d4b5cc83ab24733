/*
 * Drives the angle dial without a window and checks its input, its access output, its painted
 * shapes and the free functions behind it. Bench keeps a frame driver together with the value that
 * the dial edits. A test queues pointer or key events, calls frame(), then reads value and the
 * stored Response. A first frame must run before focus or node lookups, because the dial's id is
 * known only from its Response. Angles are in degrees and grow clockwise on screen, since y points
 * down.
 */
#include "zorl/ui/dial.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::dial {
namespace {

using gui::Vec2;
using theme::Tokens;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A 30-point dial at (100, 100), so its centre is (115, 115).
struct Bench {
  gui::FrameDriver driver;
  double value = 0;
  bool mixed = false;
  std::string label = "Angle";
  Response r;
  // Stays true once a frame has reported a change. r is overwritten on each frame, so a change
  // reported on the press frame would be lost by the time click_at returns.
  bool changed_seen = false;

  // Clears the published handles before drawing, so a lookup after the frame finds only what this
  // frame published. The column starts at (100, 100), which puts the 30-point dial over 100 to 130
  // on both axes.
  gui::FrameResult frame() {
    gui::FrameResult f = driver.frame([&](Region& root) {
      registry::clear_handles();
      auto column = root.child_at({{100, 100}, {400, 400}}, gui::Layout::down());
      r = dial(*column, value, 30, label, mixed);
    });
    changed_seen = changed_seen || r.changed;
    return f;
  }
  Vec2 centre() const { return {115, 115}; }
  gui::Modifiers mods;
  // Stores the modifiers as well as sending them, so that the button events made by click_at carry
  // the same state.
  void shift(bool on) {
    mods.shift = on;
    driver.event(gui::event::ModifiersChanged{mods});
  }
  // The driver's own press and release carry the modifiers of its last key; these carry
  // the bench's.
  void click_at(Vec2 offset) {
    // The offset is taken from the dial's centre, so {0, 10} presses at (115, 125), which is 90
    // degrees. The move, the press and the release each get a frame of their own.
    const Vec2 at{115 + offset.x, 115 + offset.y};
    driver.move_to(at);
    frame();
    driver.event(gui::event::PointerButton{at, gui::PointerButton::Primary, true, mods});
    frame();
    driver.event(gui::event::PointerButton{at, gui::PointerButton::Primary, false, mods});
    frame();
  }
  // The first frame fills in r.id, which the focus request needs. The second draws the dial with
  // the request already made.
  void focus() {
    frame();
    driver.ctx().request_focus(r.id);
    frame();
  }
  const gui::AccessNode* node() { return driver.ctx().last_access_tree().find(r.id); }
};

// The expected angle is atan2(y, x) rounded to 1 degree, or to 15 with Shift. (12, -11) lies at
// -42.5 and goes to -45 with Shift; (11, 4) lies at 19.98 and goes to 20.
TEST(Dial, APointerPressSetsTheDirectionOnAWholeDegreeOrWithShiftOn15) {
  struct Case {
    Vec2 offset;
    bool shift;
    double from;
    double want;
  };
  // The toolkit reads the pointer on whole points, so the presses are on whole points:
  // (6, 8) lies at 53.13 degrees, (8, 6) at 36.87.
  const Case cases[] = {
      {{10, 0}, false, 45, 0},
      {{0, 10}, false, 0, 90},
      {{0, -10}, false, 0, -90},
      {{-10, 0}, false, 0, 180},
      {{6, 8}, true, 0, 60},
      {{8, 6}, true, 0, 30},
      {{6, 8}, false, 0, 53},
      {{8, 6}, false, 0, 37},
      {{-14, -1}, true, 0, 180},  // −175.9 → −180 → wrapped
      {{12, -11}, true, 0, -45},
      {{11, 4}, false, 0, 20},
      {{1, 1}, false, 33, 33},  // within 2 points of the centre: no direction
      {{2, 0}, false, 33, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y << (c.shift ? " shift" : ""));
    // A new bench for each case, so that focus and changed_seen cannot carry over from the case
    // before.
    Bench b;
    b.value = c.from;
    b.frame();
    b.shift(c.shift);
    b.click_at(c.offset);
    EXPECT_NEAR(b.value, c.want, 1e-12);
    // Only the two presses near the centre start from the angle they expect, so these are the ones
    // that must report no change.
    EXPECT_EQ(b.changed_seen, c.want != c.from);
    EXPECT_TRUE(b.driver.ctx().has_focus(b.r.id)) << "a click takes the focus";
  }
}

// A press at (0, 10) means 90, which is the value already there. For a mixed dial it still counts
// as a change, because the press settles on one angle although the number stays the same.
TEST(Dial, APressOnTheShownAngleChangesNothingUnlessMixed) {
  for (const bool mixed : {false, true}) {
    Bench b;
    b.value = 90;
    b.mixed = mixed;
    b.frame();
    b.click_at({0, 10});
    EXPECT_EQ(b.value, 90);
    EXPECT_EQ(b.changed_seen, mixed) << mixed;
  }
  // 180 stays 180 when the press snaps to −180.
  Bench b;
  // The press lies at -175.9, snaps to -180 and wraps to 180, so the comparison with the old value
  // has to come after the wrap.
  b.value = 180;
  b.frame();
  b.shift(true);
  b.click_at({-14, -1});
  EXPECT_EQ(b.value, 180);
  EXPECT_FALSE(b.changed_seen);
}

TEST(Dial, ADragFollowsThePointerAndFillsTheTipInThePrimaryColour) {
  const Tokens t = Tokens::get();
  Bench b;
  b.value = 0;
  b.frame();
  // This press points at 0 degrees, the starting value, so the changes that follow come from the
  // drag alone.
  b.driver.move_to({125, 115});
  b.frame();
  b.driver.press();
  b.frame();
  b.driver.move_to({115, 127});  // past the click slop: the drag starts here
  b.frame();
  EXPECT_EQ(b.value, 90);
  EXPECT_TRUE(b.r.changed);
  // Offset (-12, 0) from the centre, so 180 degrees.
  b.driver.move_to({103, 115});
  const gui::FrameResult dragging = b.frame();
  EXPECT_EQ(b.value, 180);
  bool primary_tip = false;
  for (const gui::ClippedShape& c : dragging.shapes) {
    // The tip is recognised as the closed path among the shapes, as the other parts are circles
    // and segments.
    if (const auto* p = std::get_if<gui::shape::Path>(&c.shape); p != nullptr && p->closed) primary_tip = p->fill == t.form_primary;
  }
  EXPECT_TRUE(primary_tip);
  b.driver.release();
  b.frame();
  // The pointer still rests on the dial at (103, 115), so this also shows that hovering alone does
  // not give the tip the primary colour.
  const gui::FrameResult idle = b.frame();
  for (const gui::ClippedShape& c : idle.shapes) {
    if (const auto* p = std::get_if<gui::shape::Path>(&c.shape); p != nullptr && p->closed) {
      EXPECT_EQ(p->fill, t.form_ink);
    }
  }
}

// One step is 1 degree, or 15 with Shift, added to the value as it stands and then wrapped. 7 with
// Shift and Down gives -8, and 725 with Right gives 726, which wraps to 6.
TEST(Dial, ArrowKeysStepAndWrapWhileFocused) {
  struct Case {
    double from;
    std::vector<gui::Key> keys;  // pressed in one frame
    bool shift;
    double want;
  };
  using K = gui::Key;
  const Case cases[] = {
      {179, {K::Right}, false, 180},
      {180, {K::Right}, false, -179},
      {180, {K::Left}, false, 179},
      {-180, {K::Left}, false, 179},
      {7, {K::Right}, true, 22},  // no snapping to multiples of the step
      {7, {K::Down}, true, -8},
      {10, {K::Up}, false, 11},
      {10, {K::Left, K::Right}, false, 11},  // Right or Up wins
      {10, {K::Down, K::Up}, true, 25},
      {10, {K::Left, K::Left}, false, 9},  // one step a frame
      {725, {K::Right}, false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << (c.shift ? " shift" : ""));
    Bench b;
    b.value = c.from;
    b.focus();
    gui::Modifiers mods;
    mods.shift = c.shift;
    // All of a case's keys are queued before a single frame, which is how the cases with two keys
    // test precedence and the limit of one step.
    for (const K k : c.keys) b.driver.event(gui::event::Key{k, k, true, false, mods});
    b.frame();
    EXPECT_EQ(b.value, c.want);
    EXPECT_TRUE(b.r.changed);
    EXPECT_TRUE(b.driver.ctx().has_focus(b.r.id)) << "the arrows do not move the focus";
  }
  // Without the focus the keys are not the dial's.
  Bench b;
  b.value = 10;
  b.frame();
  b.driver.key(K::Right, true);
  b.frame();
  EXPECT_EQ(b.value, 10);
  EXPECT_FALSE(b.changed_seen);
}

TEST(Dial, KeyboardActivationTakesNoDirection) {
  Bench b;
  b.value = 30;
  // At (125, 115) the pointer would mean 0 degrees, so a value still at 30 proves that its
  // position was not used.
  b.driver.move_to({125, 115});  // a pointer on the dial must not count for a key's click
  b.focus();
  b.driver.key(gui::Key::Space, true);
  b.frame();
  EXPECT_EQ(b.value, 30);
  EXPECT_FALSE(b.changed_seen);
}

// Texts are rounded to one decimal and a zero decimal is dropped. -0.04 loses its minus sign,
// 179.96 becomes 180, and the half in -12.25 rounds away from zero to -12.3.
TEST(Dial, ValueTexts) {
  struct Case {
    double degrees;
    const char* text;
  };
  for (const Case c : {Case{12.46, "12.5°"}, Case{45.04, "45°"}, Case{45, "45°"}, Case{-90, "-90°"},
                       Case{-0.04, "0°"}, Case{179.96, "180°"}, Case{-12.25, "-12.3°"}}) {
    EXPECT_EQ(value_text(c.degrees), c.text) << c.degrees;
  }
}

TEST(Dial, AnnouncesASliderWithItsNumberAndText) {
  struct Case {
    double value;
    bool mixed;
    std::string label;
    const char* text;
  };
  for (const Case& c : {Case{12.46, false, "Angle", "12.5°"}, Case{45.04, false, "", "45°"},
                        Case{30, true, "Angle", "Mixed"}}) {
    Bench b;
    b.value = c.value;
    b.mixed = c.mixed;
    b.label = c.label;
    b.frame();
    const gui::AccessNode* n = b.node();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->role, gui::Role::Slider);
    EXPECT_EQ(n->label, c.label);
    EXPECT_EQ(n->value, c.text);
    // The number is announced unrounded, 12.46 beside the text 12.5°, and it is kept even when the
    // text says Mixed.
    EXPECT_EQ(n->numeric_value, std::optional<double>(c.value));
    EXPECT_FALSE(n->disabled);
    std::optional<Vec2> handle;
    // The dial publishes its centre under "dial:" followed by its label.
    registry::visit_handles([&](const std::shared_ptr<const std::string>& name, Vec2 p) {
      if (*name == "dial:" + c.label) handle = p;
    });
    ASSERT_TRUE(handle) << c.label;
    EXPECT_EQ(*handle, (Vec2{115, 115}));
  }
}

TEST(Dial, GeometryOfAThirtyPointDial) {
  const Tokens t = Tokens::get();
  Bench b;
  b.value = 90;
  // Focus is needed here for the third circle, the ring.
  b.focus();
  const gui::FrameResult f = b.frame();
  std::vector<gui::shape::Circle> circles;
  std::vector<gui::shape::Segment> segments;
  const gui::shape::Path* tip = nullptr;
  // Shapes are collected in paint order, and the checks below index them by that order: face, rim,
  // ring, and the two side lines before the pointer.
  for (const gui::ClippedShape& c : f.shapes) {
    if (const auto* x = std::get_if<gui::shape::Circle>(&c.shape)) circles.push_back(*x);
    if (const auto* x = std::get_if<gui::shape::Segment>(&c.shape)) segments.push_back(*x);
    if (const auto* x = std::get_if<gui::shape::Path>(&c.shape)) tip = x;
  }
  ASSERT_EQ(circles.size(), 3u);
  // Face and rim have radius 14, one point inside the half size of 15, and the ring has 16, one
  // point outside it.
  EXPECT_EQ(circles[0], (gui::shape::Circle{{115, 115}, 14, t.control_fill, {}}));           // face
  EXPECT_EQ(circles[1], (gui::shape::Circle{{115, 115}, 14, {}, {1, t.control_border}}));    // rim
  EXPECT_EQ(circles[2], (gui::shape::Circle{{115, 115}, 16, {}, {2, t.form_primary}}));      // focus ring
  ASSERT_EQ(segments.size(), 3u);
  // Pointing down: the pointer runs 12 points either side of the centre.
  const auto near = [](Vec2 a, Vec2 want) { return std::fabs(a.x - want.x) < 1e-4f && std::fabs(a.y - want.y) < 1e-4f; };
  EXPECT_TRUE(near(segments[2].a, {115, 103}) && near(segments[2].b, {115, 127}));
  EXPECT_EQ(segments[2].stroke, (gui::Stroke{1.6f, t.form_ink}));
  // The side lines: 0.42 × 12 across (P = (1, 0) × 12 for a downward pointer), 0.55 × 12 along.
  EXPECT_TRUE(near(segments[0].a, {115 + 5.04f, 115 - 6.6f}) && near(segments[0].b, {115 + 5.04f, 115 + 6.6f}));
  EXPECT_TRUE(near(segments[1].a, {115 - 5.04f, 115 - 6.6f}) && near(segments[1].b, {115 - 5.04f, 115 + 6.6f}));
  EXPECT_EQ(segments[0].stroke, (gui::Stroke{1, t.form_dim}));
  ASSERT_NE(tip, nullptr);
  ASSERT_EQ(tip->points.size(), 4u);
  EXPECT_TRUE(near(tip->points[0], {115, 123.2f}) && near(tip->points[1], {118.8f, 127}));
  EXPECT_EQ(tip->stroke, (gui::Stroke{1, t.control_fill}));

  // A theme's control border draws the rim; the mixed state draws the dash and no pointer.
  Tokens bordered = t;
  bordered.borders.control = theme::BorderLine{2, theme::from_rgb(0x112233)};
  // The override outlasts this test unless it is cleared, so it is reset straight after the one
  // frame that needs it.
  theme::set_panel_tokens(bordered);
  Bench m;
  m.mixed = true;
  const gui::FrameResult mixed = m.frame();
  theme::set_panel_tokens(std::nullopt);
  std::size_t lines = 0;
  bool dash = false;
  for (const gui::ClippedShape& c : mixed.shapes) {
    // The width test skips the face, which has no stroke. This bench has no focus, so there is no
    // ring to match either.
    if (const auto* x = std::get_if<gui::shape::Circle>(&c.shape); x != nullptr && x->stroke.width > 0) {
      EXPECT_EQ(x->stroke, (gui::Stroke{2, theme::from_rgb(0x112233)}));
    }
    if (std::holds_alternative<gui::shape::Segment>(c.shape) || std::holds_alternative<gui::shape::Path>(c.shape)) ++lines;
    if (const auto* x = std::get_if<gui::shape::Text>(&c.shape)) dash = x->galley->text == "\u2013" && x->color == t.form_dim;
  }
  EXPECT_EQ(lines, 0u);
  EXPECT_TRUE(dash);
}

TEST(Dial, DisabledItTakesNeitherPointerNorFocus) {
  gui::FrameDriver driver;
  double value = 10;
  Response r;
  const auto draw = [&](Region& root) {
    auto column = root.child_at({{100, 100}, {400, 400}}, gui::Layout::down());
    // Must come before the dial is drawn, since the dial takes its enabled state from its region.
    column->disable();
    r = dial(*column, value, 30, "Angle", false);
  };
  driver.frame(draw);
  // On an enabled dial this click would set 0 degrees, so a value still at 10 shows that it was
  // ignored.
  driver.click({125, 115}, draw);
  EXPECT_EQ(value, 10);
  EXPECT_FALSE(driver.ctx().has_focus(r.id));
  EXPECT_TRUE(driver.ctx().last_access_tree().find(r.id)->disabled);
}

// The range is above -180 up to and including 180, so each direction has one number. -180 becomes
// 180, 181 becomes -179, and 540 less one turn is 180.
TEST(Dial, WrapKeepsEveryAngleInTheHalfOpenRange) {
  struct Case {
    double in;
    double want;
  };
  for (const Case c : {Case{180, 180}, Case{-180, 180}, Case{181, -179}, Case{-181, 179}, Case{540, 180},
                       Case{-540, 180}, Case{359, -1}, Case{0, 0}, Case{720, 0}, Case{-0.5, -0.5}}) {
    EXPECT_EQ(wrap(c.in), c.want) << c.in;
  }
  // Input that is not finite gives NaN instead of an angle.
  EXPECT_TRUE(std::isnan(wrap(nan)));
  EXPECT_TRUE(std::isnan(wrap(std::numeric_limits<double>::infinity())));
  // This checks for an empty optional, not for an angle of zero: at 2.01 points the result is
  // present and holds 0.
  EXPECT_FALSE(pointed_angle(2, 0, false)) << "2 points from the centre is still too close";
  EXPECT_EQ(pointed_angle(2.01, 0, false), std::optional<double>(0));
}

}  // namespace
}  // namespace zorl::ui::dial
