// The selection's mixed flags: neighbours in the order given, beyond 1e-9, and a NaN
// never a difference.
#include "app/state/properties/properties.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "app/state/props_fixture.hpp"

namespace tavelo::app {
namespace properties {
namespace {

using design::params::Corner;

TEST(Properties, MixedComparesNeighboursBeyondATolerance) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> spacings;
    bool mixed;
  };
  const Case cases[] = {
      {{0.4, 0.4, 0.45}, true},    // the last pair differs
      {{0.4, 0.4 + 1e-10}, false},  // within the tolerance
      {{0.4, 0.4 + 2e-9}, true},
      {{0.4, nan, 0.4}, false},  // a NaN is never different
      {{0.4}, false},            // one record: nothing to compare
      {{}, false},
  };
  for (const Case& c : cases) {
    std::vector<Params> list;
    for (double s : c.spacings) {
      Params p = Params::for_style(Style::Tatami);
      p.spacing = s;
      list.push_back(p);
    }
    const Mixed m = Mixed::of(list);
    EXPECT_EQ(m.spacing, c.mixed) << c.spacings.size();
    EXPECT_FALSE(m.angle);
    EXPECT_EQ(m.any(), c.mixed);
  }
}

TEST(Properties, MixedChoicesDifferAtAll) {
  std::vector<Params> list(3, Params::for_style(Style::Satin));
  list[2].corner = Corner::Miter;
  const Mixed m = Mixed::of(list);
  EXPECT_TRUE(m.corner);
  EXPECT_FALSE(m.motif);
  EXPECT_FALSE(m.spacing);
}

}  // namespace
}  // namespace properties
}  // namespace tavelo::app

namespace props_test {
namespace {

TEST(PropertiesFixture, HoldsOneObjectOfEachKind) {
  PropsTest t;
  EXPECT_EQ(t.app.front.design.objects.size(), 11u);
  EXPECT_TRUE(t.object(t.ids.offset).link.has_value());
  EXPECT_EQ(t.index_of(t.ids.grouped_b), 10u);
  EXPECT_FALSE(t.marked());
}

}  // namespace
}  // namespace props_test
