// The pill row's separator takes its space in the row and draws one line through it.
#include "app/shell/pill_sep.hpp"

#include <gtest/gtest.h>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/theme/tokens.hpp"

namespace tavelo::app::shell::canvas {
namespace {

namespace gui = zorl::gui;

TEST(PillSeparator, TakesItsSpaceAndDrawsALineThroughTheMiddle) {
  gui::FrameDriver d;
  gui::Rect before, after;
  const gui::FrameResult f = d.frame([&](gui::Region& root) {
    root.scope(gui::Layout::across(), [&](gui::Region& row) {
      before = row.allocate({30, 22}, gui::Sense::hover()).rect;
      sep(row);
      after = row.allocate({30, 22}, gui::Sense::hover()).rect;
    });
  });
  std::vector<gui::shape::Segment> lines;
  for (const auto& s : f.shapes) {
    if (const auto* seg = std::get_if<gui::shape::Segment>(&s.shape)) lines.push_back(*seg);
  }
  ASSERT_EQ(lines.size(), 1u);
  const gui::shape::Segment& line = lines[0];
  EXPECT_EQ(line.a.x, line.b.x);
  EXPECT_EQ(line.b.y - line.a.y, sep_height);
  EXPECT_EQ(line.stroke, (gui::Stroke{1, zorl::theme::Tokens::get().border}));
  // It takes 9 points between its neighbours (and the row's gaps) and stands in the middle.
  EXPECT_GE(after.min.x - before.max.x, sep_width);
  EXPECT_NEAR(line.a.x - before.max.x, after.min.x - line.a.x, 1e-3);
  EXPECT_EQ(line.a.y, before.min.y);
}

}  // namespace
}  // namespace tavelo::app::shell::canvas
