/*
 * Checks the per-thread tables through which drawn controls make their rectangles, click points
 * and counts known by name. Each test clears the tables it relies on, publishes entries, and reads
 * them back by lookup, by visiting or by size. The tables outlive a single test on the same
 * thread, so the clearing at the start matters. The last test covers the geometry that picks a
 * click point inside a clipped area.
 */
#include "zorl/ui/registry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <string>
#include <vector>

namespace zorl::ui::registry {
namespace {

// Copies each name into a string of its own while visiting, so the result does not depend on the
// table staying unchanged afterwards. Names come out in the order they were published.
std::vector<std::string> rect_names() {
  std::vector<std::string> out;
  visit_rects([&](std::string_view name, const Rect&) { out.emplace_back(name); });
  return out;
}

TEST(Registry, HandleLookupTakesTheNewestOfTheExactName) {
  clear_handles();
  EXPECT_EQ(handle_at("dialog:OK"), std::nullopt);
  publish_handle("dialog:OK", {1, 2});
  publish_handle("dialog:ok", {3, 4});
  publish_handle("dialog:OK", {5, 6});
  // The explicit length matters: "dialog:OK" is 9 characters, and with the zero and the x it makes
  // 11. Built without a length, the string would end at the zero and equal the shorter name.
  publish_handle(std::string("dialog:OK\0x", 11), {7, 8});  // a longer name with the same start
  EXPECT_EQ(handle_at("dialog:OK"), (Vec2{5, 6}));
  EXPECT_EQ(handle_at("dialog:ok"), (Vec2{3, 4}));
  EXPECT_EQ(handle_at("dialog:O"), std::nullopt);
  EXPECT_EQ(handle_at(std::string("dialog:OK\0x", 11)), (Vec2{7, 8}));
  clear_handles();
  EXPECT_EQ(handle_at("dialog:OK"), std::nullopt);
}

// The click point is the middle of the rectangle: (10+30)/2 = 20 and (20+60)/2 = 40. With
// publish_target_as the point and the rectangle go under separate names, so "rect" has no handle.
TEST(Registry, TargetsSplitThePointAndTheRectangleByName) {
  clear_handles();
  const Rect r{{10, 20}, {30, 60}};
  publish_target("a", r);
  publish_target_as("handle", "rect", r);
  EXPECT_EQ(handle_at("a"), (Vec2{20, 40}));
  EXPECT_EQ(handle_at("handle"), (Vec2{20, 40}));
  EXPECT_EQ(handle_at("rect"), std::nullopt);
  EXPECT_EQ(rect_names(), (std::vector<std::string>{"a", "rect"}));
  std::vector<Rect> rects;
  visit_rects([&](std::string_view, const Rect& got) { rects.push_back(got); });
  EXPECT_EQ(rects, (std::vector<Rect>{r, r}));
}

TEST(Registry, ClearingEmptiesEveryTableAndKeepsItsStorage) {
  clear_handles();
  for (int i = 0; i < 50; ++i) {
    publish_rect("r", {});
    publish_count("tab:drop", i);
    publish_handle("h", {});
  }
  const TableSizes before = sizes();
  EXPECT_EQ(before.rects, 50u);
  EXPECT_EQ(before.counts, 50u);
  EXPECT_EQ(before.handles, 50u);
  clear_handles();
  const TableSizes after = sizes();
  EXPECT_EQ(after.rects + after.counts + after.handles, 0u);
  EXPECT_EQ(after.rect_capacity, before.rect_capacity);
  EXPECT_EQ(after.count_capacity, before.count_capacity);
  EXPECT_EQ(after.handle_capacity, before.handle_capacity);
}

TEST(Registry, EveryThreadHasTablesOfItsOwn) {
  clear_handles();
  publish_handle("here", {1, 1});
  // Starts out holding a value, so finding it empty afterwards proves that the thread ran its
  // lookup and found nothing.
  std::optional<Vec2> seen_there{Vec2{}};
  std::thread other([&] { seen_there = handle_at("here"); });
  other.join();
  EXPECT_EQ(seen_there, std::nullopt);
  EXPECT_EQ(handle_at("here"), (Vec2{1, 1}));
}

// Each table needs an entry first, because a visitor is not called on an empty table and nothing
// would abort. The death statements run in a child process, so the one count checked at the end
// comes from the last visit alone.
TEST(RegistryDeathTest, PublishingIntoATableBeingReadAborts) {
  clear_handles();
  publish_rect("r", {});
  publish_handle("h", {});
  EXPECT_DEATH(visit_rects([](std::string_view, const Rect&) { publish_rect("again", {}); }),
               "the published rectangles were changed while being read");
  EXPECT_DEATH(visit_handles([](const auto&, Vec2) { clear_handles(); }), "click points were changed while being read");
  // Another table may be written while one is read.
  visit_rects([](std::string_view, const Rect&) { publish_count("n", 1); });
  EXPECT_EQ(sizes().counts, 1u);
}

TEST(Registry, ClickPointIsTheCentreOfTheVisiblePart) {
  struct Case {
    const char* name;
    Rect rect;
    std::optional<Vec2> want;
  };
  const Rect clip{{0, 100}, {200, 300}};
  // The rectangle is cut to the clip before its centre is taken: y 90 to 110 becomes 100 to 110,
  // centre 105. Where the cut leaves no width or no height, as for y 300 to 300, there is no point
  // to click.
  const Case cases[] = {
      {"inside", {{10, 120}, {50, 140}}, Vec2{30, 130}},
      {"half scrolled away above", {{10, 90}, {50, 110}}, Vec2{30, 105}},
      {"cut at the right", {{180, 120}, {240, 140}}, Vec2{190, 130}},
      {"wholly below", {{10, 310}, {50, 330}}, std::nullopt},
      {"touching the edge", {{10, 300}, {50, 320}}, std::nullopt},
      {"a zero-width sliver", {{200, 120}, {260, 140}}, std::nullopt},
      {"no height", {{10, 150}, {50, 150}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(visible_centre(c.rect, clip), c.want) << c.name;
}

}  // namespace
}  // namespace zorl::ui::registry
