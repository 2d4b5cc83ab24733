/*
 * Draws the reference-point picker in simulated frames and checks what it paints, what it exposes
 * to accessibility and how it answers the pointer. Picker holds the value across frames and
 * redraws the widget for each step of a click. The tests find the grid's cells through the access
 * tree of the last frame, then match them with the circles painted in that frame's shapes. A
 * popover opened by a click is therefore drawn once more before its cells are read.
 */
#include "zorl/ui/anchor_picker.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::widgets {
namespace {

using gui::Vec2;
using theme::Tokens;

// Row by row, so index k sits in column k % 3 and row k / 3: 5 is "right", column 2 of row 1. The
// value being picked is this index.
constexpr std::array<std::string_view, 9> points{"top left", "top",         "top right", "left",        "centre",
                                                 "right",    "bottom left", "bottom",    "bottom right"};

struct Dot {
  Vec2 centre;
  float radius = 0;
  gui::Color colour;
};

// Keeps the circles whose centre lies in the rectangle, in painting order; the tests rely on that
// order to pair dot k with point k.
std::vector<Dot> dots_in(const gui::FrameResult& frame, const gui::Rect& within) {
  std::vector<Dot> out;
  for (const gui::ClippedShape& c : frame.shapes) {
    const auto* circle = std::get_if<gui::shape::Circle>(&c.shape);
    if (circle != nullptr && gui::contains(within, circle->centre)) out.push_back({circle->centre, circle->radius, circle->fill});
  }
  return out;
}

// One picker at a fixed place; the value, the button's response and the nodes of the
// last frame are kept for the checks.
struct Picker {
  gui::FrameDriver driver;
  std::uint8_t anchor = 0;
  bool disabled = false;
  Response button;
  // Sticky across frames, because button is replaced on each one and a brief change would
  // otherwise be missed.
  bool changed_seen = false;

  gui::FrameResult frame() {
    gui::FrameResult f = driver.frame([&](Region& root) {
      registry::clear_handles();
      auto column = root.child_at({{40, 40}, {400, 400}}, gui::Layout::down());
      // Has to come before the picker is drawn, as it is the column that passes the disabled state
      // down.
      if (disabled) column->disable();
      button = anchor_picker(*column, anchor, points, 26);
    });
    changed_seen = changed_seen || button.changed;
    return f;
  }
  gui::FrameResult click(Vec2 at) { return test_support::click_over(driver, at, [&] { return frame(); }); }
  bool open() { return container::is_open(driver.ctx(), anchor_popup_id()); }
  // Points into the tree of the last frame, so use the result before drawing another.
  const gui::AccessNode* node(WidgetId id) { return driver.ctx().last_access_tree().find(id); }
  // The radio buttons of the open grid, in drawing order.
  std::vector<const gui::AccessNode*> cells() {
    std::vector<const gui::AccessNode*> out;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      // The picker's own button has the combo box role, so it is not counted among the cells.
      if (n.role == gui::Role::RadioButton) out.push_back(&n);
    }
    return out;
  }
};

TEST(AnchorPicker, ShowsTheChosenPointInTheButtonAndTheGrid) {
  const Tokens t = Tokens::get();
  struct Case {
    std::uint8_t anchor;
    std::size_t shown;
  };
  // 12 lies past the last index and is shown as 8, the bottom right, while the stored value stays
  // 12.
  for (const Case c : {Case{4, 4}, Case{0, 0}, Case{12, 8}}) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    Picker p;
    p.anchor = c.anchor;
    const gui::FrameResult idle = p.frame();
    EXPECT_EQ(p.button.rect.width(), 26);
    const gui::Vec2 mid = gui::centre_of(p.button.rect);
    const std::vector<Dot> dots = dots_in(idle, p.button.rect);
    ASSERT_EQ(dots.size(), 9u);
    for (std::size_t k = 0; k < 9; ++k) {
      // Dots are 6 points apart around the button's middle: k = 5 gives column 2 and row 1, so x
      // is mid.x + 6 and y is mid.y.
      const Vec2 want{mid.x + 6.0f * (static_cast<float>(k % 3) - 1), mid.y + 6.0f * (static_cast<float>(k / 3) - 1)};
      EXPECT_FLOAT_EQ(dots[k].centre.x, want.x) << k;
      EXPECT_FLOAT_EQ(dots[k].centre.y, want.y) << k;
      // The chosen dot is 1.6 times the size of the others, here 1.3 to 2.08 and in the grid 2.5
      // to 4.
      EXPECT_FLOAT_EQ(dots[k].radius, k == c.shown ? 2.08f : 1.3f) << k;
      EXPECT_EQ(dots[k].colour, k == c.shown ? t.text : t.text_dim) << k;
    }
    const gui::AccessNode* button = p.node(p.button.id);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role, gui::Role::ComboBox);
    EXPECT_EQ(button->label, "Reference point");
    EXPECT_EQ(button->value, points[c.shown]);
    EXPECT_EQ(button->description,
              "X and Y place the selection's " + std::string(points[c.shown]) + ", and resizing keeps it still");

    p.click(mid);
    ASSERT_TRUE(p.open());
    // The shapes and the access tree must come from the same frame for the cell bounds to enclose
    // their dots.
    const gui::FrameResult opened = p.frame();
    const auto cells = p.cells();
    ASSERT_EQ(cells.size(), 9u);
    for (std::size_t k = 0; k < 9; ++k) {
      EXPECT_EQ(cells[k]->label, "Reference point " + std::string(points[k])) << k;
      EXPECT_EQ(cells[k]->selected, std::optional<bool>(k == c.shown)) << k;
      EXPECT_EQ(cells[k]->description, "The selection's " + std::string(points[k])) << k;
      ASSERT_TRUE(cells[k]->bounds);
      EXPECT_FLOAT_EQ(cells[k]->bounds->width(), 24);
      const std::vector<Dot> in_cell = dots_in(opened, *cells[k]->bounds);
      ASSERT_EQ(in_cell.size(), 1u) << k;
      EXPECT_FLOAT_EQ(in_cell[0].radius, k == c.shown ? 4.0f : 2.5f) << k;
      EXPECT_EQ(in_cell[0].colour, k == c.shown ? t.accent : t.text_dim) << k;
    }
    // Three by three, 2 points apart.
    EXPECT_FLOAT_EQ(cells[1]->bounds->min.x - cells[0]->bounds->max.x, 2);
    // Cell 3 starts the second row, so it is compared with cell 0 for the vertical gap and the
    // shared left edge.
    EXPECT_FLOAT_EQ(cells[3]->bounds->min.y - cells[0]->bounds->max.y, 2);
    EXPECT_FLOAT_EQ(cells[3]->bounds->min.x, cells[0]->bounds->min.x);
    EXPECT_EQ(p.anchor, c.anchor) << "opening and showing never rewrite the value";
    EXPECT_FALSE(p.changed_seen);
  }
}

TEST(AnchorPicker, APickWritesClosesAndReportsAChangeEvenWhenEqual) {
  struct Case {
    std::uint8_t from;
    std::size_t cell;
  };
  // Covers a pick that replaces an out-of-range value, one that picks the value already set, and
  // one that changes it. The equal pick must still report a change.
  for (const Case c : {Case{12, 2}, Case{4, 4}, Case{4, 6}}) {
    SCOPED_TRACE(static_cast<int>(c.from));
    Picker p;
    p.anchor = c.from;
    p.frame();
    p.click(gui::centre_of(p.button.rect));
    p.frame();
    const auto cells = p.cells();
    ASSERT_EQ(cells.size(), 9u);
    // Taken as a plain position before the next frame, which replaces the tree the cell pointers
    // refer to.
    const gui::Vec2 at = gui::centre_of(*cells[c.cell]->bounds);
    // The click is spelled out by hand so that the popover can be checked between press and
    // release: the press must leave it open, and the release writes the value and closes it.
    p.driver.move_to(at);
    p.frame();
    p.driver.press();
    p.frame();
    EXPECT_TRUE(p.open()) << "a press on a cell is inside the popover";
    p.driver.release();
    p.frame();
    EXPECT_TRUE(p.button.changed);
    EXPECT_EQ(p.anchor, c.cell);
    EXPECT_FALSE(p.open());
    p.frame();
    EXPECT_FALSE(p.button.changed) << "only the frame of the pick";
  }
}

TEST(AnchorPicker, AHoveredCellLightsItsDot) {
  Picker p;
  p.anchor = 0;
  p.frame();
  p.click(gui::centre_of(p.button.rect));
  p.frame();
  // Copied by value, since the bounds are needed again after further frames have been drawn.
  const gui::Rect cell = *p.cells()[5]->bounds;
  p.driver.move_to(gui::centre_of(cell));
  p.frame();
  // The hover is checked on the second frame after the move, when the pointer has already rested
  // over the laid-out cell.
  const gui::FrameResult hovered = p.frame();
  const std::vector<Dot> dots = dots_in(hovered, cell);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0].colour, Tokens::get().text);
  // Cell 5 is not the chosen one, so hovering changes its colour but leaves its size at 2.5.
  EXPECT_FLOAT_EQ(dots[0].radius, 2.5f);
}

TEST(AnchorPicker, DisabledTheChosenDotIsDimButStaysLarger) {
  const Tokens t = Tokens::get();
  Picker p;
  p.anchor = 4;
  p.disabled = true;
  const gui::FrameResult f = p.frame();
  const std::vector<Dot> dots = dots_in(f, p.button.rect);
  ASSERT_EQ(dots.size(), 9u);
  for (std::size_t k = 0; k < 9; ++k) {
    // With one colour for all nine dots, size alone still tells which point is chosen.
    EXPECT_EQ(dots[k].colour, t.text_dim) << k;
    EXPECT_FLOAT_EQ(dots[k].radius, k == 4 ? 2.08f : 1.3f) << k;
  }
  EXPECT_TRUE(p.node(p.button.id)->disabled);
  p.click(gui::centre_of(p.button.rect));
  EXPECT_FALSE(p.open());
}

TEST(AnchorPicker, EveryPickerOpensTheOnePopoverOfItsName) {
  // The id comes from a fixed name and not from the widget's place, so pickers drawn in different
  // places share one popover.
  EXPECT_EQ(anchor_popup_id(), WidgetId::named("reference point picker"));
  Picker p;
  p.frame();
  p.click(gui::centre_of(p.button.rect));
  EXPECT_TRUE(gui::is_popup_open(p.driver.ctx(), WidgetId::named("reference point picker")));
}

}  // namespace
}  // namespace zorl::ui::widgets
