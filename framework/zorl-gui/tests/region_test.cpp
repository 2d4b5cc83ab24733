/*
 * Places boxes and child regions inside headless frames and compares the exact rectangles, ids,
 * tags and styles that come back. Single-frame checks go through a helper that builds a fresh
 * driver for each call, so nothing carries over between cases. The grid checks keep one driver
 * across several frames instead, because column widths are taken from the frame before. Expected
 * positions all follow from a spacing of 8 across and 3 down, set on the root before the region
 * under test is made.
 */
#include "zorl/gui/region.hpp"

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "zorl/gui/frame_driver.hpp"

namespace zorl::gui {
namespace {

// Runs one headless frame with a region of a known rect and spacing (8 across, 3 down).
template <class F>
void in_region(const Rect& rect, Layout layout, F f) {
  FrameDriver driver;
  driver.frame([&](Region& root) {
    // Set before the child is created, since a child takes its parent's style when it is made.
    root.style_mut().spacing.item_spacing = {8, 3};
    auto r = root.child_at(rect, layout);
    f(*r);
  });
}

TEST(Region, LayoutsPlaceItemsInTheirOrder) {
  struct Case {
    const char* name;
    Layout layout;
    std::vector<Rect> want;
  };
  const Rect area{{10, 20}, {110, 120}};
  // Down stacks by height plus 3: 20 + 10 + 3 = 33, then 33 + 20 + 3 = 56. Right to left runs past
  // the area rather than wrapping, so the third item ends at 32 - 8 = 24 and starts at -6.
  // Wrapping moves the third item down because 96 + 30 = 126 exceeds the right edge of 110; its
  // row starts at 20 + 20 + 3 = 43, below the tallest item. Centred items share the middle line y
  // = 70.
  const Case cases[] = {
      {"down", Layout::down(), {{{10, 20}, {40, 30}}, {{10, 33}, {50, 53}}, {{10, 56}, {40, 66}}}},
      {"across", Layout::across(), {{{10, 20}, {40, 30}}, {{48, 20}, {88, 40}}, {{96, 20}, {126, 30}}}},
      {"right to left", Layout::right_to_left(), {{{80, 20}, {110, 30}}, {{32, 20}, {72, 40}}, {{-6, 20}, {24, 30}}}},
      {"wrapping", Layout::wrapping(), {{{10, 20}, {40, 30}}, {{48, 20}, {88, 40}}, {{10, 43}, {40, 53}}}},
      {"centred across", Layout::across().centred(), {{{10, 65}, {40, 75}}, {{48, 60}, {88, 80}}, {{96, 65}, {126, 75}}}},
      {"grid of two", Layout::grid(2), {{{10, 20}, {40, 30}}, {{48, 20}, {88, 40}}, {{10, 43}, {40, 53}}}},
  };
  const Vec2 sizes[] = {{30, 10}, {40, 20}, {30, 10}};
  for (const Case& c : cases) {
    in_region(area, c.layout, [&](Region& r) {
      for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r.place(sizes[i]), c.want[i]) << c.name << " item " << i;
      // The used rect is the union of the placed items, including parts that lie outside the area.
      EXPECT_EQ(r.used_rect(), [&] {
        Rect u = nothing_rect();
        for (const Rect& w : c.want) u = union_of(u, w);
        return u;
      }()) << c.name;
    });
  }
}

TEST(Region, GridColumnsSettleOnTheWidestCellOfTheLastFrame) {
  FrameDriver driver;
  std::vector<Rect> got;
  const auto ui = [&](Region& root) {
    root.style_mut().spacing.item_spacing = {8, 3};
    auto grid = root.child_at({{0, 0}, {300, 300}}, Layout::grid(2));
    // The lambda runs once per frame, so only the latest frame's cells are kept.
    got.clear();
    for (const Vec2 s : {Vec2{30, 10}, Vec2{10, 10}, Vec2{50, 10}, Vec2{10, 10}}) got.push_back(grid->place(s));
  };
  const FrameResult first = driver.frame(ui);
  EXPECT_EQ(first.output.repaint_after, 0.0);  // the columns move: one more frame
  driver.frame(ui);
  EXPECT_EQ(got[1].min.x, 58.0f);  // after the widest first-column cell, 50
  EXPECT_EQ(got[3].min.x, 58.0f);
  // The third frame measures the same widths as the second, so no further repaint is asked for.
  EXPECT_EQ(driver.frame(ui).output.repaint_after, std::numeric_limits<double>::infinity());
}

TEST(Region, AChildRegionAsAGridCellStartsAtItsColumn) {
  FrameDriver driver;
  std::vector<Rect> cells;
  const auto ui = [&](Region& root) {
    root.style_mut().spacing.item_spacing = {8, 3};
    auto grid = root.child_at({{0, 0}, {300, 300}}, Layout::grid(3));
    cells.clear();
    for (int row = 0; row < 2; ++row) {
      cells.push_back(grid->place({12, 10}));
      {
        // The inner braces end the child before the grid places its next cell.
        auto cell = grid->child(Layout::across());
        cell->place({20, 10});
        cell->place({30, 10});
        cells.push_back(cell->used_rect());
      }
      cells.push_back(grid->place({15, 10}));
    }
  };
  driver.frame(ui);
  // The second frame lays out with the widths measured in the first.
  driver.frame(ui);
  // The child sits after the first column, and the third column after the child's width.
  EXPECT_EQ(cells[1].min.x, 20.0f);
  // The child is 20 + 8 + 30 = 58 wide and starts at 12 + 8 = 20, which puts the third column at
  // 86.
  EXPECT_EQ(cells[2].min.x, 20.0f + 58.0f + 8.0f);
  EXPECT_EQ(cells[4].min.x, 20.0f);
  EXPECT_EQ(cells[4].min.y, 13.0f);  // the second row
}

TEST(Region, ChildrenAdvanceTheParentAndTakeTheirIndexOrSalt) {
  FrameDriver driver;
  driver.frame([&](Region& root) {
    root.style_mut().spacing.item_spacing = {8, 3};
    auto column = root.child_at({{0, 0}, {200, 200}}, Layout::down());
    const Rect used = column->scope(Layout::across(), [](Region& row) {
      row.place({20, 10});
      row.place({20, 14});
    });
    EXPECT_EQ(used, (Rect{{0, 0}, {48, 14}}));
    // The row is as tall as its tallest item, 14, and the spacing of 3 follows.
    EXPECT_EQ(column->cursor(), (Vec2{0, 17}));
    auto second = column->child(Layout::down());
    auto salted = column->child(Layout::down(), "props");
    EXPECT_EQ(second->id(), column->id().with(1));  // the scope above was child 0
    EXPECT_EQ(salted->id(), column->id().with("props"));
    EXPECT_EQ(second->parent(), column.get());
    // The toolkit's id stack starts at the region's folded id.
    EXPECT_EQ(ImGui::GetCurrentWindow()->IDStack.back(), salted->id().folded());
    // Regions must end in the reverse of the order they were opened, as each one's id sits on top
    // of its predecessor's on the stack.
    salted.reset();
    EXPECT_EQ(ImGui::GetCurrentWindow()->IDStack.back(), second->id().folded());
  });
}

TEST(Region, TagsAreFoundWalkingOutwardsByKind) {
  in_region({{0, 0}, {100, 100}}, Layout::down(), [](Region& outer) {
    outer.set_tag("zorl_size", 12.0f);
    outer.set_tag("zorl_name", std::string("outer"));
    outer.set_tag("zorl_flag");
    auto inner = outer.child(Layout::down());
    inner->set_tag("zorl_size", std::string("text, not a number"));
    inner->set_tag("zorl_name", std::string("inner"));
    EXPECT_EQ(inner->number_tag("zorl_size"), 12.0f);  // the inner one is of another kind
    EXPECT_EQ(*inner->text_tag("zorl_size"), "text, not a number");
    EXPECT_EQ(*inner->text_tag("zorl_name"), "inner");
    EXPECT_EQ(*outer.text_tag("zorl_name"), "outer");
    EXPECT_TRUE(inner->has_tag("zorl_flag"));
    // A tag set without a value counts as present but has no text to return.
    EXPECT_EQ(inner->text_tag("zorl_flag"), nullptr);
    EXPECT_FALSE(inner->has_tag("zorl_other"));
    inner->set_tag("zorl_name", 3.0f);  // replaced, not added
    EXPECT_EQ(inner->tags().size(), 2u);
    // The number took the place of the inner text under that name, so the text lookup now passes
    // on to the outer region.
    EXPECT_EQ(*inner->text_tag("zorl_name"), "outer");
  });
}

TEST(Region, StylesAreSharedUntilChanged) {
  in_region({{0, 0}, {100, 100}}, Layout::down(), [](Region& outer) {
    auto a = outer.child(Layout::down());
    auto b = outer.child(Layout::down());
    EXPECT_EQ(a->shared_style(), outer.shared_style());
    // The first write gives this region a style of its own, leaving its parent and sibling on the
    // shared one.
    a->style_mut().animation_time = 0.5f;
    EXPECT_NE(a->shared_style(), outer.shared_style());
    EXPECT_EQ(a->style().animation_time, 0.5f);
    EXPECT_NE(outer.style().animation_time, 0.5f);
    EXPECT_EQ(b->shared_style(), outer.shared_style());
    // A child made after the change takes the changed style from its direct parent.
    auto grandchild = a->child(Layout::down());
    EXPECT_EQ(grandchild->style().animation_time, 0.5f);
  });
}

}  // namespace
}  // namespace zorl::gui
