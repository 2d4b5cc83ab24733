/*
 * Exercises the check glyph, the look of the check box, and the check and switch rows. Glyph and
 * look are tested by direct calls, with a recording painter or a token set. The rows run in
 * headless frames, and their painted shapes, responses and accessibility nodes are compared. Tests
 * that send input draw once to learn the row's id and rectangle, then send it and draw again,
 * since neither is known before a first frame. Tokens that a row reads must be in force before it
 * is drawn.
 */
#include "zorl/ui/checks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::checks {
namespace checks_test {
namespace {

using gui::Vec2;
using theme::Tokens;

using test_support::TokensInForce;
using test_support::with_bevel;

// At 2.5 wide it can't be confused with the 1-point border that the box has without the role.
const theme::BorderLine heavy_control{2.5f, theme::from_rgb(0x7a2040)};

Tokens with_control_border(Tokens t) {
  t.borders.control = heavy_control;
  return t;
}

// Collects the shapes of one kind in paint order. The pointers lead into the given vector, so the
// frame result or painter that owns it must stay alive while they are used.
template <class T>
std::vector<const T*> all_of(const std::vector<gui::ClippedShape>& shapes) {
  std::vector<const T*> out;
  for (const auto& s : shapes) {
    if (const auto* p = std::get_if<T>(&s.shape)) out.push_back(p);
  }
  return out;
}

// ---- the glyph ----

TEST(CheckGlyph, TickAndDashPointsInAFourteenPointBox) {
  // The inner box is the 14-point box inset by 3 on all sides. The tick goes from its left middle
  // (13, 27) to its bottom middle (17, 31) and up to its top right (21, 23); the dash is the
  // middle line from 13 to 21.
  TokensInForce force(Tokens::light());
  const Rect box{{10, 20}, {24, 34}};  // inner box 13…21 by 23…31
  const Color ink = theme::from_rgb(0x204080);
  struct Case {
    bool dash;
    std::vector<Vec2> points;
  };
  for (const Case& c : std::vector<Case>{{false, {{13, 27}, {17, 31}, {21, 23}}}, {true, {{13, 27}, {21, 27}}}}) {
    gui::RecordingPainter p;
    paint_check_glyph(p, box, c.dash, ink);
    const auto lines = all_of<gui::shape::Path>(p.shapes());
    ASSERT_EQ(p.shapes().size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->points, c.points) << (c.dash ? "dash" : "tick");
    EXPECT_FALSE(lines[0]->closed);
    // An open path must not be filled, or the tick would show as a triangle.
    EXPECT_EQ(lines[0]->fill.a, 0);
    EXPECT_EQ(lines[0]->stroke, (gui::Stroke{2, ink}));
  }
}

// The stroke width comes from the space_01 token, so a theme can make it zero, negative or NaN.
// NaN compares false with everything, so a bare test for a stroke of 0 or less would let it
// through. A colour counts as invisible by its alpha alone: (40, 40, 40, 0) paints nothing either.
TEST(CheckGlyph, PaintsNothingTransparentOrWithoutAStroke) {
  const Rect box{{10, 20}, {24, 34}};
  struct Case {
    float stroke;
    Color colour;
    const char* what;
  };
  const std::vector<Case> cases{{2, Color{}, "transparent"},
                                {2, Color{40, 40, 40, 0}, "channels but no alpha"},
                                {0, theme::black, "stroke 0"},
                                {-1, theme::black, "negative stroke"},
                                {NAN, theme::black, "stroke not a number"}};
  for (const Case& c : cases) {
    Tokens t = Tokens::light();
    t.space_01 = c.stroke;
    TokensInForce force(t);
    for (const bool dash : {false, true}) {
      gui::RecordingPainter p;
      paint_check_glyph(p, box, dash, c.colour);
      EXPECT_TRUE(p.shapes().empty()) << c.what;
    }
  }
}

// ---- the box's look ----

enum class St { Idle, Hovered, Focused, HoveredFocused, Marked, MarkedHovered };

struct LookCase {
  bool bevel;
  bool control_border;
  bool override_fill;
  St state;
  // Computes the expected look from the same tokens the call gets, so the table names token roles
  // rather than fixed colours.
  std::function<BoxLook(const Tokens&)> want;
};

// Marked wins over hover, and hover or focus wins over the control border role. With the role set,
// an idle flat box has the 2.5 border, a hovered one goes back to 1 in form_primary, and a marked
// one looks as it does without the role. The bevelled look keeps the field ground throughout and
// shows its state in the border and the mark.
TEST(BoxLook, FillBorderAndMarkByLookStateAndBorderRole) {
  const Color override_fill = theme::from_rgb(0x2e8b57);
  const auto primary = [](const Tokens& t) { return t.form_primary; };
  // Builds the expected look of an unmarked box; the transparent last colour stands for no mark.
  // The two parameters are plain function pointers, which works because the lambdas passed in
  // capture nothing.
  const auto flat = [&](Color (*fill)(const Tokens&), Color (*border)(const Tokens&)) {
    return [=](const Tokens& t) { return BoxLook{fill(t), border(t), 1, Color{}}; };
  };
  const auto marked_flat = [](const Tokens& t) {
    return BoxLook{t.form_primary_fill, t.form_primary, 1, t.chosen_mark_ink()};
  };
  const auto marked_bevel = [](const Tokens& t) { return BoxLook{t.field, t.form_primary, 1, t.form_ink}; };
  const auto field_with = [](Color (*border)(const Tokens&)) {
    return [=](const Tokens& t) { return BoxLook{t.field, border(t), 1, Color{}}; };
  };
  const auto control_fill = [](const Tokens& t) { return t.control_fill; };
  const auto hover = [](const Tokens& t) { return t.hover; };
  const auto control_border = [](const Tokens& t) { return t.control_border; };
  const auto heavy_flat = [](const Tokens& t) { return BoxLook{t.control_fill, heavy_control.color, 2.5f, Color{}}; };
  const auto heavy_bevel = [](const Tokens& t) { return BoxLook{t.field, heavy_control.color, 2.5f, Color{}}; };
  const auto override_flat = [=](const Tokens& t) {
    return BoxLook{override_fill, override_fill, 1, t.chosen_mark_ink()};
  };
  // Under bevel the override reaches the border alone: the fill stays field and the mark stays
  // form_ink.
  const auto override_bevel = [=](const Tokens& t) { return BoxLook{t.field, override_fill, 1, t.form_ink}; };
  const std::vector<LookCase> cases{
      // Flat look, no border role.
      {false, false, false, St::Idle, flat(control_fill, control_border)},
      {false, false, false, St::Hovered, flat(hover, primary)},
      {false, false, false, St::Focused, flat(control_fill, primary)},
      {false, false, false, St::HoveredFocused, flat(hover, primary)},
      {false, false, false, St::Marked, marked_flat},
      {false, false, false, St::MarkedHovered, marked_flat},
      // The control border role changes the idle box alone.
      {false, true, false, St::Idle, heavy_flat},
      {false, true, false, St::Hovered, flat(hover, primary)},
      {false, true, false, St::Focused, flat(control_fill, primary)},
      {false, true, false, St::Marked, marked_flat},
      // Bevelled look: always the field ground.
      {true, false, false, St::Idle, field_with(control_border)},
      {true, false, false, St::Hovered, field_with(primary)},
      {true, false, false, St::Focused, field_with(primary)},
      {true, false, false, St::Marked, marked_bevel},
      {true, true, false, St::Idle, heavy_bevel},
      {true, true, false, St::Hovered, field_with(primary)},
      // The checked fill override colours the marked box's fill and border.
      {false, false, true, St::Marked, override_flat},
      {false, false, true, St::Idle, flat(control_fill, control_border)},
      {true, false, true, St::Marked, override_bevel},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const LookCase& c = cases[i];
    // The tokens are rebuilt for each case and passed in directly, so one case can't leak into the
    // next.
    Tokens t = Tokens::light();
    if (c.bevel) t = with_bevel(t);
    if (c.control_border) t = with_control_border(t);
    if (c.override_fill) t.chosen.mark_fill = override_fill;
    const bool marked = c.state == St::Marked || c.state == St::MarkedHovered;
    const bool hovered = c.state == St::Hovered || c.state == St::HoveredFocused || c.state == St::MarkedHovered;
    const bool focused = c.state == St::Focused || c.state == St::HoveredFocused;
    EXPECT_EQ(box_look(t, marked, hovered, focused), c.want(t)) << "case " << i;
  }
}

// ---- check rows in frames ----

constexpr Rect area_rect{{20, 20}, {420, 300}};

// Draws one frame with f inside a fixed area of 400 by 280. The child's constant name keeps widget
// ids the same from frame to frame, which focus, press tracking and lookups by r.id depend on. The
// registry is emptied first, so the handles found afterwards come from this frame.
template <class F>
gui::FrameResult in_frame(gui::FrameDriver& driver, F f) {
  return driver.frame([&](Region& root) {
    registry::clear_handles();
    auto area = root.child_at(area_rect, gui::Layout::down(), std::string_view("area"));
    layout::form_look(*area, Tokens::get());
    f(*area);
  });
}

// Three frames: onto `pos`, press, release; the last one's result.
template <class F>
gui::FrameResult click_at(gui::FrameDriver& driver, Vec2 pos, F f) {
  return test_support::click_over(driver, pos, [&] { return in_frame(driver, f); });
}

// The box: the filled rect the row paints first, and its border (the rect stroked inside).
struct BoxShapes {
  const gui::shape::Rect* fill = nullptr;
  const gui::shape::Rect* border = nullptr;
  const gui::shape::Rect* ring = nullptr;
};
// Sorts rects by their stroke: none is the fill, Inside the border, Outside the focus ring. The
// first fill and the first border win, but the last ring does, and a member stays null when
// nothing matches. The pointers lead into f.shapes, so f must outlive the result.
BoxShapes box_shapes(const gui::FrameResult& f) {
  BoxShapes b;
  for (const auto* r : all_of<gui::shape::Rect>(f.shapes)) {
    if (r->stroke.width == 0 && b.fill == nullptr) b.fill = r;
    if (r->stroke.width > 0 && r->stroke_kind == gui::StrokeKind::Inside && b.border == nullptr) b.border = r;
    if (r->stroke.width > 0 && r->stroke_kind == gui::StrokeKind::Outside) b.ring = r;
  }
  return b;
}

enum class Mark { None, Tick, Dash };

// Tells the marks apart by point count: the tick has three points, the dash two. Labels are text
// shapes and don't count as paths.
Mark mark_of(const gui::FrameResult& f) {
  const auto lines = all_of<gui::shape::Path>(f.shapes);
  if (lines.empty()) return Mark::None;
  return lines[0]->points.size() == 3 ? Mark::Tick : Mark::Dash;
}

// A click on a mixed row yields true whatever the value was, so true stays true and is still
// reported as changed. On a plain row the click flips the value.
TEST(CheckRow, AClickTogglesOrEndsTheMixedStateWithATickThatFrame) {
  TokensInForce force(Tokens::light());
  struct Case {
    bool mixed;
    bool before;
    bool after;
    Mark before_mark;  // a frame with no click
  };
  const std::vector<Case> cases{
      {false, false, true, Mark::None},
      {false, true, false, Mark::Tick},
      {true, false, true, Mark::Dash},  // mixed is marked even while the value is false
      {true, true, true, Mark::Dash},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.mixed ? "mixed " : "") + (c.before ? "on" : "off");
    gui::FrameDriver driver;
    bool value = c.before;
    Response r;
    // The row writes its result through to value, while mixed is the caller's word and is not
    // cleared by a click.
    const auto draw = [&](Region& ui) { r = check_row(ui, "Trim jumps", "", value, c.mixed); };
    const gui::FrameResult idle = in_frame(driver, draw);
    EXPECT_EQ(mark_of(idle), c.before_mark) << what;
    EXPECT_FALSE(idle.at(r.id).changed) << what;
    const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role, gui::Role::CheckBox) << what;
    // Mixed is neither On nor Off, so the node carries no toggled state for it.
    const std::optional<gui::Toggled> idle_state = c.mixed
                                                       ? std::nullopt
                                                       : std::optional(c.before ? gui::Toggled::On : gui::Toggled::Off);
    EXPECT_EQ(node->toggled, idle_state) << what;

    const gui::FrameResult clicked = click_at(driver, gui::centre_of(r.rect), draw);
    EXPECT_EQ(value, c.after) << what;
    EXPECT_TRUE(r.changed) << what;
    EXPECT_TRUE(clicked.at(r.id).changed) << what;
    // The release frame itself must paint the new mark; a row that chose its mark before handling
    // the click would lag by one frame.
    EXPECT_EQ(mark_of(clicked), c.after ? Mark::Tick : Mark::None) << what;
    node = driver.ctx().last_access_tree().find(r.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->toggled, std::optional(c.after ? gui::Toggled::On : gui::Toggled::Off)) << what;

    // The caller still says mixed: the next frame shows the dash again.
    const gui::FrameResult next = in_frame(driver, draw);
    EXPECT_FALSE(r.changed) << what;
    EXPECT_EQ(mark_of(next), c.mixed ? Mark::Dash : c.after ? Mark::Tick : Mark::None) << what;
  }
}

// Space and Enter both act on key down. The check after Enter also covers the release of Space:
// had that toggled too, Enter would have left the value true.
TEST(CheckRow, SpaceAndEnterToggleTheFocusedRowAndADisabledRowTakesNoClick) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  bool value = false;
  Response r;
  const auto draw = [&](Region& ui) { r = check_row(ui, "Lock", "", value, false); };
  in_frame(driver, draw);
  driver.ctx().request_focus(r.id);
  driver.key(gui::Key::Space, true);
  in_frame(driver, draw);
  EXPECT_TRUE(value);
  driver.key(gui::Key::Space, false);
  in_frame(driver, draw);
  driver.key(gui::Key::Enter, true);
  in_frame(driver, draw);
  EXPECT_FALSE(value);
  driver.key(gui::Key::Enter, false);

  bool off = false;
  const auto disabled = [&](Region& ui) {
    // Disabling the region comes first, because the row takes its enabled state from the region it
    // is drawn in.
    ui.disable();
    r = check_row(ui, "Lock", "", off, false);
  };
  in_frame(driver, disabled);
  click_at(driver, gui::centre_of(r.rect), disabled);
  EXPECT_FALSE(off);
  EXPECT_FALSE(r.enabled);
  EXPECT_TRUE(driver.ctx().last_access_tree().find(r.id)->disabled);
}

// The role thickens the idle border to 2.5; hover and focus go back to 1 in form_primary, and
// focus adds the ring.
TEST(CheckRow, BoxBorderWithAndWithoutTheControlBorderRole) {
  struct Case {
    bool control_border;
    St state;
    float width;
    bool heavy_colour;  // else form_primary or control_border
    bool ring;
  };
  const std::vector<Case> cases{
      {false, St::Idle, 1, false, false},  {false, St::Hovered, 1, false, false}, {false, St::Focused, 1, false, true},
      {true, St::Idle, 2.5f, true, false}, {true, St::Hovered, 1, false, false},  {true, St::Focused, 1, false, true},
  };
  for (const Case& c : cases) {
    TokensInForce force(c.control_border ? with_control_border(Tokens::light()) : Tokens::light());
    const Tokens t = Tokens::get();
    const std::string what = std::string(c.control_border ? "role " : "") + std::to_string(static_cast<int>(c.state));
    gui::FrameDriver driver;
    bool value = false;
    Response r;
    const auto draw = [&](Region& ui) { r = check_row(ui, "Show grid", "", value, false); };
    in_frame(driver, draw);
    if (c.state == St::Focused) driver.ctx().request_focus(r.id);
    // (600, 600) lies outside the area, so the pointer hovers nothing there. The next frame takes
    // in pointer and focus, and the one after it is compared.
    driver.move_to(c.state == St::Hovered ? gui::centre_of(r.rect) : Vec2{600, 600});
    in_frame(driver, draw);
    const gui::FrameResult f = in_frame(driver, draw);
    const BoxShapes box = box_shapes(f);
    ASSERT_NE(box.fill, nullptr) << what;
    ASSERT_NE(box.border, nullptr) << what;
    const float middle = (r.rect.min.y + r.rect.max.y) / 2;
    // The 14-point box is centred on the row's height and its top is rounded: a row from 20 to 48
    // has its middle at 34, so the box runs from 27 to 41.
    const Rect want_box{{r.rect.min.x, std::round(middle - 7)}, {r.rect.min.x + 14, std::round(middle - 7) + 14}};
    EXPECT_EQ(box.fill->rect, want_box) << what;
    EXPECT_EQ(box.border->rect, want_box) << what;
    EXPECT_EQ(box.border->radius, gui::CornerRadii::same(4)) << what;
    EXPECT_EQ(box.fill->fill, c.state == St::Hovered ? t.hover : t.control_fill) << what;
    const Color border = c.heavy_colour ? heavy_control.color : c.state == St::Idle ? t.control_border : t.form_primary;
    EXPECT_EQ(box.border->stroke, (gui::Stroke{c.width, border})) << what;
    ASSERT_EQ(box.ring != nullptr, c.ring) << what;
    if (c.ring) {
      // The ring lies 2 outside the box but keeps the box's radius of 4.
      EXPECT_EQ(box.ring->rect, gui::expanded(want_box, 2)) << what;
      EXPECT_EQ(box.ring->radius, gui::CornerRadii::same(4)) << what;
      EXPECT_EQ(box.ring->stroke, (gui::Stroke{1, t.form_primary})) << what;
    }
  }
}

// Snapping rounds in device pixels and converts back. At scale 2, 10.3 becomes 20.6, rounds to 21
// and gives 10.5. At 1.5, 27.1 becomes 40.65, rounds to 41 and gives 27.33. The 27.1 itself is
// 20.1 plus half of 28 - 14.
TEST(CheckRow, TheBoxCornerSnapsToDevicePixels) {
  TokensInForce force(Tokens::light());
  struct Case {
    float ppp;
    Vec2 corner;
  };
  // The row starts at (10.3, 20.1) and is 28 high: the box's corner is (10.3, 27.1) unsnapped.
  for (const Case& c : std::vector<Case>{{1, {10, 27}}, {2, {10.5f, 27}}, {1.5f, {10, 27.333334f}}}) {
    gui::HeadlessOptions options;
    options.pixels_per_point = c.ppp;
    gui::FrameDriver driver(options);
    bool value = true;
    const gui::FrameResult f = driver.frame([&](Region& root) {
      auto area = root.child_at({{10.3f, 20.1f}, {300, 200}}, gui::Layout::down());
      layout::form_look(*area, Tokens::get());
      check_row(*area, "", "", value, false);
    });
    const BoxShapes box = box_shapes(f);
    ASSERT_NE(box.fill, nullptr);
    EXPECT_NEAR(box.fill->rect.min.x, c.corner.x, 1e-4) << c.ppp;
    EXPECT_NEAR(box.fill->rect.min.y, c.corner.y, 1e-4) << c.ppp;
    EXPECT_NEAR(box.fill->rect.width(), 14, 1e-4) << c.ppp;
  }
}

// Measures a label in the control text size of the tokens in force, so the row it is compared with
// must have been drawn under the same tokens.
float text_width(gui::Context& ctx, std::string_view text) {
  return gui::layout(ctx, text, gui::TextFormat{gui::FontId{theme::measure::control_text_size(Tokens::get()), ""}})
      ->size()
      .x;
}

// Widths add up from the left: box 14, icon room 22 if an icon is named, gap 6, then the text. A
// label therefore begins 20 from the row's left edge without an icon and 42 with one.
TEST(CheckRow, SizesOfTheBoxGapAndIconRoom) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  bool value = false;
  Response plain, icon, unknown, empty;
  const gui::FrameResult f = in_frame(driver, [&](Region& ui) {
    plain = check_row(ui, "Underlay", "", value, false);
    icon = check_row(ui, "Underlay", "satin", value, false);
    unknown = check_row(ui, "Underlay", "no such icon at all", value, false);
    // The enclosing control supplies the name that a row without a label of its own announces and
    // registers.
    layout::named_control(ui, "Outline", [&](Region& in) { empty = check_row(in, "", "", value, false); });
  });
  const float least = 28;
  const float w = text_width(driver.ctx(), "Underlay");
  EXPECT_FLOAT_EQ(plain.rect.width(), 14 + 6 + w);
  EXPECT_FLOAT_EQ(plain.rect.height(), least);
  // An icon takes 22 points, whether or not the set knows it.
  EXPECT_FLOAT_EQ(icon.rect.width(), 14 + 22 + 6 + w);
  EXPECT_FLOAT_EQ(unknown.rect.width(), 14 + 22 + 6 + w);
  // The label starts after the box, the icon's room and the gap.
  const auto texts = all_of<gui::shape::Text>(f.shapes);
  // Three texts for four rows: the last row paints none, and neither does the name given around
  // it.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_FLOAT_EQ(texts[0]->pos.x, plain.rect.min.x + 20);
  EXPECT_FLOAT_EQ(texts[1]->pos.x, icon.rect.min.x + 42);
  EXPECT_FLOAT_EQ(texts[2]->pos.x, unknown.rect.min.x + 42);
  // An empty label: the box alone, at least one interaction height wide, and the form label announced.
  EXPECT_FLOAT_EQ(empty.rect.width(), least);
  const gui::AccessNode* node = driver.ctx().last_access_tree().find(empty.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->label, "Outline");
  EXPECT_EQ(driver.ctx().last_access_tree().find(plain.id)->label, "Underlay");
  EXPECT_TRUE(registry::handle_at("dialog:Outline").has_value());
}

// In a region 150 wide the label gets 150 - 20 = 130 points. Wrapping spreads it over several
// lines and makes the row taller; truncating keeps one elided line at the usual height of 28.
TEST(CheckRow, WrapsOnlyWhenTheRegionWraps) {
  TokensInForce force(Tokens::light());
  const std::string long_label = "Trim the jump stitches between the letters of every word";
  for (const bool wrap : {false, true}) {
    gui::FrameDriver driver;
    bool value = false;
    Response r;
    const gui::FrameResult f = driver.frame([&](Region& root) {
      auto area = root.child_at({{0, 0}, {150, 400}}, gui::Layout::down());
      layout::form_look(*area, Tokens::get());
      area->style_mut().wrap_mode = wrap ? gui::WrapMode::Wrap : gui::WrapMode::Truncate;
      r = check_row(*area, long_label, "", value, false);
    });
    const auto texts = all_of<gui::shape::Text>(f.shapes);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_LE(r.rect.width(), 150.0f);
    if (wrap) {
      EXPECT_GT(texts[0]->galley->rows.size(), 2u);
      EXPECT_FALSE(texts[0]->galley->elided);
      EXPECT_GT(r.rect.height(), 28.0f);
      EXPECT_LE(texts[0]->galley->size().x, 150.0f - 20.0f);
      EXPECT_FLOAT_EQ(texts[0]->pos.x, 20);
    } else {
      EXPECT_EQ(texts[0]->galley->rows.size(), 1u);
      EXPECT_TRUE(texts[0]->galley->elided);
      EXPECT_FLOAT_EQ(r.rect.height(), 28.0f);
    }
  }
}

// An infinite region offers no finite room to size against. The row then takes zero width, which
// keeps an infinite or NaN rectangle out of the layout.
TEST(CheckRow, AnAvailableWidthThatIsNotFiniteCollapsesTheRow) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  bool value = false;
  Response r;
  driver.frame([&](Region& root) {
    auto area = root.child_at({{0, 0}, {INFINITY, 200}}, gui::Layout::down());
    layout::form_look(*area, Tokens::get());
    r = check_row(*area, "Underlay", "", value, false);
  });
  EXPECT_EQ(r.rect.width(), 0.0f);
}

// ---- switches ----

struct SwitchCase {
  const char* what;
  bool on;
  bool hovered;
  bool override_fill;
  Color (*track)(const Tokens&);
  bool knob_right;
  Color (*knob)(const Tokens&);
};

// Hover changes the track of a switch that is off; one that is on looks the same with or without
// it. The knob's colour follows the value, not the pointer.
TEST(Switch, TrackAndKnobByValueHoverAndOverride) {
  const Color override_fill = theme::from_rgb(0x8b2e57);
  const auto border = [](const Tokens& t) { return t.control_border; };
  const auto dim = [](const Tokens& t) { return t.form_dim; };
  const auto fill = [](const Tokens& t) { return t.chosen.mark_fill.value_or(t.form_primary_fill); };
  const auto ink = [](const Tokens& t) { return t.form_ink; };
  const auto mark = [](const Tokens& t) { return t.chosen_mark_ink(); };
  const std::vector<SwitchCase> cases{
      {"off", false, false, false, border, false, ink},
      {"off hovered", false, true, false, dim, false, ink},
      {"on", true, false, false, fill, true, mark},
      {"on hovered", true, true, false, fill, true, mark},
      {"on with the override", true, false, true, fill, true, mark},
  };
  for (const SwitchCase& c : cases) {
    Tokens tokens = Tokens::light();
    if (c.override_fill) tokens.chosen.mark_fill = override_fill;
    TokensInForce force(tokens);
    const Tokens t = Tokens::get();
    gui::FrameDriver driver;
    bool value = c.on;
    Response r;
    const auto draw = [&](Region& ui) { r = switch_row(ui, "Snap to grid", value); };
    in_frame(driver, draw);
    driver.move_to(c.hovered ? gui::centre_of(r.rect) : Vec2{600, 600});
    in_frame(driver, draw);
    const gui::FrameResult f = in_frame(driver, draw);
    EXPECT_FLOAT_EQ(r.rect.width(), text_width(driver.ctx(), "Snap to grid") + 38) << c.what;
    EXPECT_FLOAT_EQ(r.rect.height(), 28) << c.what;
    const auto rects = all_of<gui::shape::Rect>(f.shapes);
    ASSERT_EQ(rects.size(), 1u) << c.what;  // the track; no border, no ring
    const float middle = (r.rect.min.y + r.rect.max.y) / 2;
    // The track is 32 by 18, and a radius of half its height makes its ends round. The knob's
    // centre sits 9 from an end, which leaves a margin of 2 around its radius of 7.
    const Rect track{{r.rect.min.x, middle - 9}, {r.rect.min.x + 32, middle + 9}};
    EXPECT_EQ(rects[0]->rect, track) << c.what;
    EXPECT_EQ(rects[0]->radius, gui::CornerRadii::same(9)) << c.what;
    EXPECT_EQ(rects[0]->fill, c.track(t)) << c.what;
    EXPECT_EQ(rects[0]->stroke.width, 0) << c.what;
    const auto knobs = all_of<gui::shape::Circle>(f.shapes);
    ASSERT_EQ(knobs.size(), 1u) << c.what;
    EXPECT_EQ(knobs[0]->radius, 7) << c.what;
    EXPECT_EQ(knobs[0]->centre, (Vec2{c.knob_right ? track.max.x - 9 : track.min.x + 9, middle})) << c.what;
    EXPECT_EQ(knobs[0]->fill, c.knob(t)) << c.what;
    // The expected track colour above was read through the same token, so this compares the
    // painted fill with the override itself.
    if (c.override_fill) {
      EXPECT_EQ(rects[0]->fill, override_fill);
    }
  }
}

TEST(Switch, AClickFlipsTheValueFocusesAndAnnounces) {
  TokensInForce force(Tokens::light());
  const Tokens t = Tokens::get();
  gui::FrameDriver driver;
  bool value = false;
  Response r;
  WidgetId expected;
  const auto draw = [&](Region& ui) {
    // The id is built from the region's id, the word switch and the label, so two switches with
    // the same label in one region would share it.
    expected = ui.id().with_all(std::string_view("switch"), std::string_view("Snap to grid"));
    r = switch_row(ui, "Snap to grid", value);
  };
  in_frame(driver, draw);
  EXPECT_EQ(r.id, expected);
  const gui::FrameResult f = click_at(driver, gui::centre_of(r.rect), draw);
  EXPECT_TRUE(value);
  EXPECT_TRUE(f.at(r.id).changed);
  const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::CheckBox);
  EXPECT_EQ(node->label, "Snap to grid");
  EXPECT_EQ(node->toggled, std::optional(gui::Toggled::On));
  EXPECT_EQ(node->description, "Snap to grid");
  // The pressed switch holds the focus: a 2-point ring around the track.
  const auto rects = all_of<gui::shape::Rect>(f.shapes);
  // The track is painted first and the ring second. The ring's radius grows with its distance, 9 +
  // 2 = 11, which keeps it parallel to the track's round ends.
  ASSERT_EQ(rects.size(), 2u);
  const float middle = (r.rect.min.y + r.rect.max.y) / 2;
  const Rect track{{r.rect.min.x, middle - 9}, {r.rect.min.x + 32, middle + 9}};
  EXPECT_EQ(rects[1]->rect, gui::expanded(track, 2));
  EXPECT_EQ(rects[1]->radius, gui::CornerRadii::same(11));
  EXPECT_EQ(rects[1]->stroke, (gui::Stroke{2, t.form_primary}));
  EXPECT_EQ(rects[1]->stroke_kind, gui::StrokeKind::Outside);
  // Published by its form name, the label drawn right of the track.
  EXPECT_TRUE(registry::handle_at("dialog:").has_value());
  const auto texts = all_of<gui::shape::Text>(f.shapes);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_FLOAT_EQ(texts[0]->pos.x, track.max.x + 6);
  EXPECT_FALSE(texts[0]->galley->elided);  // the row is sized to its label, which shows whole

  // No focus request is needed: the click left the focus on the switch, so Space reaches it and
  // turns it off again.
  driver.key(gui::Key::Space, true);
  in_frame(driver, draw);
  EXPECT_FALSE(value);
  EXPECT_EQ(driver.ctx().last_access_tree().find(r.id)->toggled, std::optional(gui::Toggled::Off));
}

}  // namespace
}  // namespace checks_test
}  // namespace zorl::ui::checks
