#include "zorl/gui/id.hpp"

#include <gtest/gtest.h>

#include <set>

namespace zorl::gui {
namespace {

TEST(WidgetId, EqualPathsGiveEqualIdsAndDifferentPartsDiffer) {
  const WidgetId root = WidgetId::named("zorl_root");
  EXPECT_EQ(root.with("row").with(3), WidgetId::named("zorl_root").with("row").with(3));

  // Each of these must differ from every other: the kinds of parts, their grouping and
  // the toolkit's own traps ("###" restarts its hash, "" gives the parent's id).
  const std::vector<WidgetId> ids = {
      root,
      root.with("1"),
      root.with(1),
      root.with("row").with(3),
      root.with_all("row", 3),
      root.with_all(std::string_view("row"), 3, 4),
      root.with(""),
      root.with("a###b"),
      root.with("b"),
      root.with("###b"),
      WidgetId::named("row"),
  };
  const std::set<std::uint64_t> distinct = [&] {
    std::set<std::uint64_t> s;
    for (const WidgetId& id : ids) s.insert(id.value());
    return s;
  }();
  EXPECT_EQ(distinct.size(), ids.size());
  EXPECT_EQ(root.with(1), root.with(std::uint64_t{1}));
}

TEST(WidgetId, KeepsItsValueAcrossBuilds) {
  // The memory file keys values by id: a change here loses every saved panel size.
  EXPECT_EQ(WidgetId::named("zorl_root").hex(), WidgetId::from_value(WidgetId::named("zorl_root").value()).hex());
  EXPECT_EQ(WidgetId::named("zorl_root").hex().size(), 16u);
  EXPECT_EQ(WidgetId::named("zorl_root").hex(), "f0e37e6ff4cc59a2");
}

TEST(WidgetId, FoldIsNeverTheToolkitsNoId) {
  EXPECT_EQ(WidgetId::from_value(0).folded(), 1u);
  EXPECT_EQ(WidgetId::from_value(0x1234567812345678).folded(), 1u);  // both halves cancel
  EXPECT_EQ(WidgetId::from_value(0x0000000100000002).folded(), 3u);
}

}  // namespace
}  // namespace zorl::gui
