// Scroll areas on the headless host: height from the contents, the offset set and read,
// scrolling to a rect, and the wheel going to the innermost area under the pointer.
#include <gtest/gtest.h>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/scroll.hpp"

namespace zorl::gui {
namespace {

void rows(Region& r, int count) {
  for (int i = 0; i < count; ++i) r.allocate({200, 20}, Sense::clicks());
}

TEST(Scroll, IsAsTallAsLastFramesContentsUpToTheLimit) {
  struct Case {
    int rows;
    float limit;
    float height;
  };
  const Case cases[] = {{3, 500, 3 * 20 + 2 * 3}, {100, 200, 200}};
  for (const Case& c : cases) {
    FrameDriver d;
    ScrollOutput out;
    const auto ui = [&](Region& root) {
      out = scroll_area(root, {.max_height = c.limit}, [&](Region& r) { rows(r, c.rows); });
    };
    d.frame(ui);
    d.frame(ui);
    EXPECT_EQ(out.view.height(), c.height) << c.rows;
    EXPECT_EQ(out.content_size.y, static_cast<float>(c.rows) * 23.0f - 3.0f) << c.rows;
  }
}

TEST(Scroll, TheOffsetIsSetReadAndScrolledToARect) {
  FrameDriver d;
  ScrollOutput out;
  std::optional<Vec2> set;
  bool go_to_row = false;
  const auto ui = [&](Region& root) {
    out = scroll_area(root, {.max_height = 200, .offset = std::exchange(set, std::nullopt)}, [&](Region& r) {
      for (int i = 0; i < 100; ++i) {
        const Response row = r.allocate({200, 20}, Sense::clicks());
        if (go_to_row && i == 50) scroll_to_rect(r.ctx(), row.rect, std::nullopt, 0.0f);
      }
    });
  };
  d.frames(2, ui);
  EXPECT_EQ(out.offset.y, 0.0f);
  set = Vec2{0, 120};
  d.frame(ui);
  EXPECT_EQ(out.offset.y, 120.0f);
  go_to_row = true;
  d.frame(ui);
  go_to_row = false;
  d.frame(ui);
  EXPECT_NEAR(out.offset.y, 50 * 23.0f, 1.0f);
}

TEST(Scroll, TheWheelMovesTheInnermostAreaUnderThePointer) {
  FrameDriver d;
  ScrollOutput outer;
  ScrollOutput inner;
  const auto ui = [&](Region& root) {
    outer = scroll_area(root, {.id_salt = "outer", .max_height = 300}, [&](Region& r) {
      inner = scroll_area(r, {.id_salt = "inner", .max_height = 100}, [&](Region& in) { rows(in, 50); });
      rows(r, 50);
    });
  };
  d.frames(3, ui);
  d.move_to(centre_of(inner.view));
  d.frame(ui);
  d.scroll({0, -100});
  d.frame(ui);
  d.frame(ui);
  EXPECT_GT(inner.offset.y, 0.0f);
  EXPECT_EQ(outer.offset.y, 0.0f);
  d.move_to({outer.view.min.x + 10, outer.view.max.y - 10});
  d.frame(ui);
  d.scroll({0, -100});
  d.frame(ui);
  d.frame(ui);
  EXPECT_GT(outer.offset.y, 0.0f);
}

}  // namespace
}  // namespace zorl::gui
