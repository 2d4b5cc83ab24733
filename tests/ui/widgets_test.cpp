// The application's widget kit on the headless host: the angle presets and their
// reduction, icon buttons' labels and hover texts, list rows' widths, the filled row's
// background slot and radius, the opaque swatch, announcements and the arrow-key lock.
#include "ui/widgets.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/color.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/registry.hpp"

namespace tavelo::ui::widgets {
namespace widgets_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

// Used both as an input that widgets must cope with and as a start value that shows whether a
// callback ever ran.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr Rect area_rect{{20, 20}, {520, 420}};

// Runs f in a fixed 500 by 400 area with the form look applied. The registry is cleared at the
// start of each frame, so a handle found afterwards was published by that frame.
template <class F>
gui::FrameResult in_frame(gui::FrameDriver& driver, F f) {
  return driver.frame([&](Region& root) {
    zui::registry::clear_handles();
    auto area = root.child_at(area_rect, gui::Layout::down(), std::string_view("area"));
    zui::layout::form_look(*area, zorl::theme::Tokens::get());
    f(*area);
  });
}

// Spreads a click over three frames, for the pointer arriving, the press and the release, so that
// the widget sees each state in turn. f runs in every one of them, and the returned result belongs
// to the frame of the release.
template <class F>
gui::FrameResult click_at(gui::FrameDriver& driver, Vec2 at, F f) {
  driver.move_to(at);
  (void)in_frame(driver, f);
  driver.press();
  (void)in_frame(driver, f);
  driver.release();
  return in_frame(driver, f);
}

// Searches the tree of the last frame and gives null when nothing matches. The pointer leads into
// that tree, so callers read what they need from it before they run another frame.
const gui::AccessNode* node_labelled(const gui::Context& ctx, gui::Role role, std::string_view label) {
  for (const auto& n : ctx.last_access_tree().nodes) {
    if (n.role == role && n.label == label) return &n;
  }
  return nullptr;
}

// Picks out one type of shape and keeps the drawing order, so an index into the result tells which
// was painted first.
template <class S>
std::vector<S> shapes_of(const gui::FrameResult& f) {
  std::vector<S> out;
  for (const auto& s : f.shapes) {
    if (const auto* p = std::get_if<S>(&s.shape)) out.push_back(*p);
  }
  return out;
}

TEST(AnglePresets, ReducedAngleMatchesWithinTheTolerance) {
  struct Case {
    double degrees;
    bool mixed;
    std::optional<std::size_t> preset;
  };
  // The angle is reduced first and then matched to the presets 0, 45, 90 and -45, numbered 0 to 3.
  // 405 becomes 45 and gives 1; 359.97 becomes -0.03 and still counts as 0. An error of 0.04
  // matches and 0.06 does not. Mixed values and NaN match no preset.
  for (const Case c : {Case{0, false, 0}, Case{405, false, 1}, Case{359.97, false, 0}, Case{180.01, false, std::nullopt},
                       Case{-45, false, 3}, Case{315, false, 3}, Case{90.04, false, 2}, Case{90.06, false, std::nullopt},
                       Case{-180, false, std::nullopt}, Case{45, true, std::nullopt},
                       Case{std::nan(""), false, std::nullopt}}) {
    EXPECT_EQ(preset_of(c.degrees, c.mixed), c.preset) << c.degrees << (c.mixed ? " mixed" : "");
  }
  EXPECT_NEAR(reduce_angle(180.01), -179.99, 1e-9);
  // The reduced range leaves out -180 and includes 180, so the two names for a half turn come out
  // as one value.
  EXPECT_EQ(reduce_angle(-180.0), 180.0);
  EXPECT_EQ(reduce_angle(180.0), 180.0);
  EXPECT_EQ(preset_label(0), "0\u00b0");
  EXPECT_EQ(preset_label(45), "45\u00b0");
  // The label has the true minus sign U+2212, not a hyphen, so a search for the button by its
  // label must use the same character.
  EXPECT_EQ(preset_label(-45), "\u221245\u00b0");
  EXPECT_EQ(preset_label(22.5), "22.5\u00b0");
}

TEST(AnglePresets, ShownSelectedAndWrittenByAClickEvenWhenMixed) {
  zui::widgets::Param param;
  param.label = "Fill angle";
  param.unit = zui::widgets::ParamUnit::Angle;
  param.slider_range = {-180, 180};
  // Wider than the slider's range, so 405 is a permitted value although the slider itself ends at
  // 180.
  param.value_range = {-1000, 1000};
  for (const bool mixed : {false, true}) {
    gui::FrameDriver driver;
    double value = 405;
    Response r;
    const auto draw = [&](Region& ui) { r = angle_param(ui, value, param, mixed); };
    (void)in_frame(driver, draw);
    const gui::AccessNode* at45 = node_labelled(driver.ctx(), gui::Role::RadioButton, "Fill angle 45\u00b0");
    const gui::AccessNode* at90 = node_labelled(driver.ctx(), gui::Role::RadioButton, "Fill angle 90\u00b0");
    ASSERT_NE(at45, nullptr);
    ASSERT_NE(at90, nullptr);
    ASSERT_NE(node_labelled(driver.ctx(), gui::Role::RadioButton, "Fill angle \u221245\u00b0"), nullptr);
    // 405 is the same direction as 45, so that preset shows as selected, unless the values are
    // mixed; then none may claim to be the current one.
    EXPECT_EQ(at45->selected.value_or(false), !mixed);
    EXPECT_FALSE(at90->selected.value_or(false));
    ASSERT_TRUE(at90->bounds);
    (void)click_at(driver, gui::centre_of(*at90->bounds), draw);
    // The click writes the preset itself, replacing 405 with 90 rather than a full turn plus 90. A
    // mixed value is written just the same.
    EXPECT_EQ(value, 90.0) << (mixed ? "mixed" : "");
    EXPECT_TRUE(r.changed);
  }
}

TEST(AnglePresets, TheDialLineAndAStackedRowStayPutInUnboundedContent) {
  // A scroll area's content has no bottom: a line centred in all the height left below
  // would go off to infinity, and everything after it with it.
  zui::widgets::Param param;
  param.label = "Fill angle";
  param.unit = zui::widgets::ParamUnit::Angle;
  param.slider_range = {-180, 180};
  param.value_range = {-180, 180};
  gui::FrameDriver driver;
  double value = 45;
  // Stays NaN if the scroll area never runs its body, so the finite check at the end fails in that
  // case too.
  float after = nan;
  const auto draw = [&](Region& ui) {
    gui::ScrollArea area;
    area.id_salt = "unbounded";
    gui::scroll_area(ui, area, [&](Region& body) {
      (void)angle_param(body, value, param, false);
      choices(body, "Direction", [](Region& row) { (void)zui::widgets::faint(row, "A note below"); });
      // Read after both rows, where an infinite height from either of them would have accumulated.
      after = body.cursor().y;
    });
  };
  (void)in_frame(driver, draw);
  (void)in_frame(driver, draw);
  const gui::AccessNode* at45 = node_labelled(driver.ctx(), gui::Role::RadioButton, "Fill angle 45\u00b0");
  ASSERT_NE(at45, nullptr);
  ASSERT_TRUE(at45->bounds);
  EXPECT_TRUE(std::isfinite(at45->bounds->max.y));
  // Being finite is not enough: the row also has to end within 100 points of the area's top, which
  // is at y = 120.
  EXPECT_LT(at45->bounds->max.y, area_rect.min.y + 100.0f);
  const gui::AccessNode* note = nullptr;
  for (const auto& n : driver.ctx().last_access_tree().nodes) {
    if (n.label == "A note below" && n.bounds) note = &n;
  }
  ASSERT_NE(note, nullptr);
  // The note belongs to the row after the dial's, so it has to start below the preset button, and
  // still close to it.
  EXPECT_GT(note->bounds->min.y, at45->bounds->max.y);
  EXPECT_LT(note->bounds->max.y, area_rect.min.y + 160.0f);
  EXPECT_TRUE(std::isfinite(after));
  EXPECT_LT(after, area_rect.min.y + 200.0f);
}

TEST(IconButtons, LabelHoverTextAndToggleState) {
  struct Split {
    std::string_view text;
    std::string_view label;
    std::optional<std::string_view> hover;
  };
  // The text is cut at the first two spaces followed by an opening bracket. What stands before is
  // the label, and the whole text becomes the hover text. With a single space, as in "One
  // (space)", nothing is cut and there is no hover text; with nothing in front, the label is
  // empty.
  for (const Split c : {Split{"Zoom in  (Cmd+Plus)", "Zoom in", "Zoom in  (Cmd+Plus)"}, Split{"Fit", "Fit", std::nullopt},
                        Split{"Sew a  (b)  (c)", "Sew a", "Sew a  (b)  (c)"}, Split{"One (space)", "One (space)", std::nullopt},
                        Split{"  (only a hint)", "", "  (only a hint)"}, Split{"", "", std::nullopt}}) {
    EXPECT_EQ(split_button_text(c.text), (ButtonText{c.label, c.hover})) << c.text;
  }
  struct Case {
    std::uint8_t state;
    std::optional<bool> selected;
  };
  // State 0 is off and 1 is on. State 2 reports no selection at all, which assistive technology
  // can tell apart from "not selected".
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, std::nullopt}}) {
    gui::FrameDriver driver;
    Response r;
    const auto f = in_frame(driver, [&](Region& ui) { r = icon_button_sized(ui, "x", "Sew later  (L)", c.state, 22); });
    EXPECT_FLOAT_EQ(r.rect.width(), 22.0f);
    EXPECT_FLOAT_EQ(r.rect.height(), 22.0f);
    const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->label, "Sew later");
    EXPECT_EQ(node->selected, c.selected) << int(c.state);
    // The on state paints the selected ground behind the icon.
    const zorl::theme::Tokens t = zorl::theme::Tokens::get();
    // The same choice the button has to make: the theme's chosen fill, or selected_bg where the
    // theme has none.
    const Color ground = t.chosen.fill.value_or(t.selected_bg);
    bool grounded = false;
    // Colour and rectangle must both match, since another shape in the frame could share one of
    // them.
    for (const auto& shape : shapes_of<gui::shape::Rect>(f)) grounded = grounded || (shape.fill == ground && shape.rect == r.rect);
    EXPECT_EQ(grounded, c.state == 1) << int(c.state);
  }
}

TEST(ListChoice, WidthIsTheAvailableCappedAndPublished) {
  struct Case {
    float available;
    float max_width;
    float width;
  };
  // The smaller of the two widths wins: 120 available under a cap of 180 gives 120. When the
  // available width is NaN, the cap is used.
  for (const Case c : {Case{500, 180, 180}, Case{120, 180, 120}, Case{nan, 180, 180}}) {
    EXPECT_FLOAT_EQ(list_width(c.available, c.max_width), c.width) << c.available;
  }
  for (const Case c : {Case{500, 180, 180}, Case{120, 180, 120}}) {
    gui::FrameDriver driver;
    Response r;
    (void)driver.frame([&](Region& root) {
      // This frame does not go through in_frame, as the area's width varies by case, so it has to
      // clear the registry itself.
      zui::registry::clear_handles();
      auto area = root.child_at({{20, 20}, {20 + c.available, 400}}, gui::Layout::down(), std::string_view("area"));
      r = list_choice(*area, "Tajima DST", true, c.max_width);
    });
    EXPECT_FLOAT_EQ(r.rect.width(), c.width);
    EXPECT_FLOAT_EQ(r.rect.height(), 26.0f);
    const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role, gui::Role::ListItem);
    EXPECT_EQ(node->label, "Tajima DST");
    EXPECT_EQ(node->selected, true);
    bool published = false;
    zui::registry::visit_rects([&](std::string_view name, const gui::Rect& rect) {
      // The handle is named after the row's label, and the rectangle published under it must be
      // the one the response reports.
      if (name == "dialog:list:Tajima DST") published = rect == r.rect;
    });
    EXPECT_TRUE(published);
  }
}

TEST(FilledRow, PaintsBehindItsContentsOnlyWhenAsked) {
  struct Case {
    const char* what;
    std::optional<Color> fill;
    std::optional<Stroke> stroke;
    float radius;
    std::optional<float> painted_radius;  // none: nothing painted
  };
  const Color ground{40, 40, 40, 255};
  // The radius is rounded to a whole number and held within 0 to 255: 3.6 paints 4, -2 paints 0,
  // 400 paints 255, and NaN paints 0. A fill or a stroke alone is enough for the background to
  // appear.
  for (const Case& c : {Case{"neither", std::nullopt, std::nullopt, 3.6f, std::nullopt},
                        Case{"fill", ground, std::nullopt, 3.6f, 4.0f},
                        Case{"stroke", std::nullopt, Stroke{1.0f, ground}, -2.0f, 0.0f},
                        Case{"both", ground, Stroke{2.0f, ground}, 400.0f, 255.0f},
                        Case{"not a number", ground, std::nullopt, nan, 0.0f}}) {
    gui::FrameDriver driver;
    Rect inner;
    Vec2 after;
    const gui::FrameResult f = driver.frame([&](Region& root) {
      // The left edge is deliberately off the grid: 20.01 is 640.32 thirty-seconds, which rounds
      // to 640 and so to 20.
      auto area = root.child_at({{20.01f, 20}, {520, 420}}, gui::Layout::down(), std::string_view("area"));
      filled_row(*area, c.fill, c.stroke, c.radius, 8.0f, [&](Region& ui) {
        inner = ui.allocate({100, 30}, gui::Sense::hover()).rect;
        // A marker from inside the contents, used below to tell whether the background was drawn
        // before them.
        ui.painter().add(gui::shape::Circle{{60, 60}, 3, ground, {}});
      });
      after = area->cursor();
    });
    // The margin stays round the contents whether or not anything is painted.
    EXPECT_FLOAT_EQ(inner.min.x, 20.0f + 8.0f) << c.what;  // the room's corner on 1/32 point
    EXPECT_FLOAT_EQ(inner.min.y, 28.0f) << c.what;
    EXPECT_GE(after.y, inner.max.y + 8.0f) << c.what;
    const auto rects = shapes_of<gui::shape::Rect>(f);
    if (!c.painted_radius) {
      EXPECT_TRUE(rects.empty()) << c.what;
      // The rest describes a painted background, and this case has none.
      continue;
    }
    ASSERT_EQ(rects.size(), 1u) << c.what;
    EXPECT_EQ(rects[0].radius, zorl::theme::CornerRadii::same(*c.painted_radius)) << c.what;
    EXPECT_EQ(rects[0].stroke_kind, gui::StrokeKind::Inside) << c.what;
    // The contents' rectangle grown by the 8-point margin on each side: (28, 28) to (128, 58)
    // becomes (20, 20) to (136, 66).
    EXPECT_EQ(rects[0].rect, (Rect{{inner.min.x - 8, inner.min.y - 8}, {inner.max.x + 8, inner.max.y + 8}})) << c.what;
    // With a stroke alone the rectangle is still painted, but its fill is fully transparent.
    EXPECT_EQ(rects[0].fill, c.fill.value_or(Color{0, 0, 0, 0})) << c.what;
    // Behind: the slot comes before the contents in the drawing order.
    std::size_t rect_at = 0;
    std::size_t circle_at = 0;
    for (std::size_t i = 0; i < f.shapes.size(); ++i) {
      if (std::holds_alternative<gui::shape::Rect>(f.shapes[i].shape)) rect_at = i;
      if (std::holds_alternative<gui::shape::Circle>(f.shapes[i].shape)) circle_at = i;
    }
    EXPECT_LT(rect_at, circle_at) << c.what;
  }
  // Each edge goes to the nearest thirty-second: 3.02 is 96.64 of them, so 97, which is 3.03125.
  // Values already on the grid, like 4.5, stay as they are.
  EXPECT_EQ(on_32nds({{1.01f, 2.0f}, {3.02f, 4.5f}}), (Rect{{1.0f, 2.0f}, {3.03125f, 4.5f}}));
}

TEST(Swatch, PaintsStraightOpaqueColourAndItsRings) {
  struct Case {
    Color premultiplied;
    Color painted;
  };
  // Each colour channel is divided by alpha and the result made opaque: 64 at alpha 128 is 127.5,
  // painted as 128. Alpha 0 gives opaque black instead of a division by zero, and 200 at alpha 100
  // would be 510, so it is held at 255.
  for (const Case c : {Case{{128, 0, 0, 128}, {255, 0, 0, 255}}, Case{{10, 20, 30, 255}, {10, 20, 30, 255}},
                       Case{{64, 32, 0, 128}, {128, 64, 0, 255}}, Case{{0, 0, 0, 0}, {0, 0, 0, 255}},
                       Case{{200, 0, 0, 100}, {255, 0, 0, 255}}}) {
    EXPECT_EQ(opaque_of(c.premultiplied), c.painted);
  }
  for (const bool selected : {false, true}) {
    gui::FrameDriver driver;
    const gui::FrameResult f =
        in_frame(driver, [&](Region& ui) { paint_swatch(ui.painter(), {100, 100}, 9, {128, 0, 0, 128}, selected); });
    const auto circles = shapes_of<gui::shape::Circle>(f);
    const zorl::theme::Tokens t = zorl::theme::Tokens::get();
    // In drawing order: the filled disc, the border ring and, for a selected swatch, a wider ring
    // outside it. The count is asserted before the circles are indexed.
    ASSERT_EQ(circles.size(), selected ? 3u : 2u);
    EXPECT_EQ(circles[0].fill, (Color{255, 0, 0, 255}));
    EXPECT_EQ(circles[1].radius, 9.0f);
    EXPECT_EQ(circles[1].stroke, (Stroke{1.0f, t.control_border}));
    if (selected) {
      EXPECT_EQ(circles[2].radius, 11.5f);
      EXPECT_EQ(circles[2].stroke, (Stroke{1.5f, t.form_ink}));
    }
  }
}

TEST(Accessibility, AnnounceIsALiveRegionAndArrowsStayWithTheFocus) {
  gui::FrameDriver driver;
  Response r;
  bool on = false;
  const auto draw = [&](Region& ui) {
    r = checkbox(ui, on, "Holes too");
    // Takes the check box's response, so the message lands on that widget's own access node, which
    // is looked up by r.id below.
    announce(ui, r, "Offset 2.0 mm");
    keep_arrows(ui, r);
  };
  (void)in_frame(driver, draw);
  const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
  ASSERT_NE(node, nullptr);
  EXPECT_NE(node->live, gui::Live::Off);
  EXPECT_EQ(node->value, "Offset 2.0 mm");
  EXPECT_FALSE(driver.ctx().focus_lock_filter().horizontal) << "not focused yet";
  // Focus is requested between frames, so the widget has to be drawn once more before keep_arrows
  // can act on it.
  driver.ctx().request_focus(r.id);
  (void)in_frame(driver, draw);
  const gui::FocusLockFilter filter = driver.ctx().focus_lock_filter();
  EXPECT_TRUE(filter.horizontal);
  EXPECT_TRUE(filter.vertical);
  // Tab and Escape are left out of the lock, so the keyboard can still move the focus away from
  // the widget.
  EXPECT_FALSE(filter.tab);
  EXPECT_FALSE(filter.escape);
  // The check box flips on a click.
  (void)click_at(driver, gui::centre_of(r.rect), draw);
  EXPECT_TRUE(on);
}

TEST(CardShowing, AClosedCardRunsNoBodyAndLeavesSpaceBelow) {
  gui::FrameDriver driver;
  // Shared by both cards' bodies: a run of either one would make it non-zero.
  int ran = 0;
  float plain_end = 0;
  float kit_end = 0;
  (void)in_frame(driver, [&](Region& ui) {
    // Both columns start at y = 20 and hold the same closed card, so the difference between their
    // end positions is the space that the kit's card adds.
    auto left = ui.child_at({{20, 20}, {250, 400}}, gui::Layout::down());
    (void)zui::sections::section_summary(*left, "card_style", "Stitch type", false, "Satin", [&](Region&) { return ++ran; });
    plain_end = left->cursor().y;
    auto right = ui.child_at({{260, 20}, {490, 400}}, gui::Layout::down());
    const auto shown = card_showing(*right, "card_style", "Stitch type", "Satin", false, [&](Region&) { return ++ran; });
    EXPECT_FALSE(shown);
    kit_end = right->cursor().y;
  });
  EXPECT_EQ(ran, 0);
  EXPECT_GT(kit_end, plain_end);
  // The added space may be at most 2 points more than the theme's space_4 measure, so the gap
  // grows with the theme and is not tied to one number.
  EXPECT_LE(kit_end - plain_end, 2.0f + zorl::theme::measure::space_4(zorl::theme::Tokens::get()));
  EXPECT_EQ(picker_id("Thread"), zui::color::picker_id("Thread"));
}

}  // namespace
}  // namespace widgets_test
}  // namespace tavelo::ui::widgets
