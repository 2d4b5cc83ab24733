// Scroll areas on the headless host: height from the contents, the offset set and read,
// scrolling to a rect, and the wheel going to the innermost area under the pointer.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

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

// Tab and Shift+Tab through rows that reach far below the view: every row that takes the
// focus is scrolled into view whole, forwards and back, in an area inside another.
TEST(Scroll, TabBringsTheFocusedWidgetIntoView) {
  FrameDriver d;
  d.window_focus(true);
  ScrollOutput outer;
  ScrollOutput inner;
  const auto ui = [&](Region& root) {
    outer = scroll_area(root, {.id_salt = "outer", .max_height = 150}, [&](Region& r) {
      rows(r, 3);
      inner = scroll_area(r, {.id_salt = "inner", .max_height = 100}, [&](Region& in) { rows(in, 30); });
      rows(r, 10);
    });
  };
  d.frames(3, ui);
  const auto focused_rect = [&]() -> std::optional<Rect> {
    for (const Response& r : d.ctx().last_responses()) {
      if (d.ctx().focused_id() == r.id) return r.rect;
    }
    return std::nullopt;
  };
  const auto inside = [](const Rect& r, const Rect& view) {
    return r.min.y >= view.min.y - 0.5f && r.max.y <= view.max.y + 0.5f;
  };
  for (const bool back : {false, true}) {
    for (int i = 0; i < 42; ++i) {
      SCOPED_TRACE(::testing::Message() << (back ? "back " : "forth ") << i);
      d.key(Key::Tab, true, Modifiers{.shift = back});
      d.frame(ui);
      d.key(Key::Tab, false, Modifiers{.shift = back});
      d.frames(2, ui);
      const std::optional<Rect> r = focused_rect();
      ASSERT_TRUE(r.has_value());
      EXPECT_TRUE(inside(*r, outer.view)) << r->min.y << " " << r->max.y;
      // Going forth, Tab i reaches row i; rows 3 to 32 are the inner area's and show in
      // its own view too.
      if (!back && i >= 3 && i < 33) {
        EXPECT_TRUE(inside(*r, inner.view)) << r->min.y;
      }
    }
  }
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

// An area not drawn for long is forgotten whole, the toolkit's window under it as well:
// drawn again it starts at the top, while one away for a moment keeps its place.
TEST(Scroll, AnAreaAwayForLongStartsAtTheTopAgainAndOneAwayBrieflyKeepsItsPlace) {
  struct Case {
    std::uint64_t away;
    float offset;
  };
  const Case cases[] = {{100, 120.0f}, {Memory::unused_frames + 200, 0.0f}};
  for (const Case& c : cases) {
    FrameDriver d;
    ScrollOutput out;
    std::optional<Vec2> set;
    bool shown = true;
    const auto ui = [&](Region& root) {
      if (!shown) {
        rows(root, 1);
        return;
      }
      out = scroll_area(root, {.id_salt = "document", .max_height = 200, .offset = std::exchange(set, std::nullopt)},
                        [&](Region& r) { rows(r, 100); });
    };
    d.frames(2, ui);
    set = Vec2{0, 120};
    d.frame(ui);
    d.frame(ui);
    ASSERT_EQ(out.offset.y, 120.0f);
    shown = false;
    for (std::uint64_t i = 0; i < c.away; ++i) d.frame(ui);
    shown = true;
    d.frame(ui);
    d.frame(ui);
    EXPECT_EQ(out.offset.y, c.offset) << c.away;
    EXPECT_EQ(out.content_size.y, 100 * 23.0f - 3.0f) << c.away;
  }
}

// An area drawn under an owner keeps its place however long it is away while its owner
// stays (a document in a background tab), and starts at the top once its owner has been
// forgotten, its window gone with it.
TEST(Scroll, AnOwnedAreaKeepsItsPlaceUntilItsOwnerIsForgotten) {
  struct Case {
    std::uint64_t away;
    bool forgotten;
    float offset;
  };
  const Case cases[] = {{2 * Memory::unused_frames + 200, false, 120.0f}, {3, true, 0.0f}};
  const WidgetId owner = WidgetId::named("document 7");
  for (const Case& c : cases) {
    FrameDriver d;
    ScrollOutput out;
    std::optional<Vec2> set;
    bool shown = true;
    const auto ui = [&](Region& root) {
      if (!shown) {
        rows(root, 1);
        return;
      }
      const auto owned = root.ctx().owned_by(owner);
      out = scroll_area(root, {.id_salt = "document", .max_height = 200, .offset = std::exchange(set, std::nullopt)},
                        [&](Region& r) { rows(r, 100); });
    };
    d.frames(2, ui);
    set = Vec2{0, 120};
    d.frames(2, ui);
    ASSERT_EQ(out.offset.y, 120.0f);
    shown = false;
    for (std::uint64_t i = 0; i < c.away; ++i) d.frame(ui);
    const std::size_t temps = d.ctx().memory().temp_count();
    if (c.forgotten) d.ctx().forget_owned(owner);
    EXPECT_EQ(d.ctx().memory().temp_count() < temps, c.forgotten) << "the area's scratch";
    d.frame(ui);
    shown = true;
    d.frames(2, ui);
    EXPECT_EQ(out.offset.y, c.offset) << c.away;
  }
}

// Documents opened and closed one after another, each with its own area: what the areas
// of the closed ones kept goes, so the memory holds about as many as were drawn lately.
TEST(Scroll, AreasOfClosedDocumentsLeaveNoScratchBehind) {
  FrameDriver d;
  int document = 0;
  const auto ui = [&](Region& root) {
    (void)scroll_area(root, {.id_salt = "document " + std::to_string(document), .max_height = 100},
                      [&](Region& r) { rows(r, 10); });
  };
  d.frames(3, ui);
  const std::size_t at_first = d.ctx().memory().temp_count();
  constexpr std::uint64_t frames_each = 10;
  for (std::uint64_t i = 0; i < 3 * Memory::unused_frames; ++i) {
    if (i % frames_each == 0) ++document;
    d.frame(ui);
  }
  // Areas drawn within the last unused_frames (and the sweep's lag) may stay; the 540
  // documents of the whole run may not.
  EXPECT_LE(d.ctx().memory().temp_count(), at_first + (Memory::unused_frames + 64) / frames_each + 2);
}

}  // namespace
}  // namespace zorl::gui
