// The re-plan on the recording host: work only when asked, the player following the new
// plan, and the density map built once its display is on.
#include <gtest/gtest.h>

#include "app/state/core/app.hpp"
#include "app/shell/steps.hpp"
#include "app/state/core/fake_host.hpp"

namespace tavelo::app {
namespace steps_test {
namespace {

std::vector<design::Node> square(double x, double y, double s) {
  using design::Node;
  return {Node::corner({x, y}), Node::corner({x + s, y}), Node::corner({x + s, y + s}), Node::corner({x, y + s})};
}

struct Planned {
  FakeHost host;
  App app = App::with_library(host, production::Library{});
  Planned() {
    app.front.design.add(design::Area{{square(0, 0, 10)}}, design::params::Style::Tatami, ThreadIndex{0});
    app.front.replan = true;
    app.rebuild();
  }
  void grow() {
    app.front.design.add(design::Area{{square(20, 0, 10)}}, design::params::Style::Tatami, ThreadIndex{0});
    app.front.replan = true;
    app.rebuild();
  }
};

TEST(Rebuild, PlansOnlyWhenAskedAndThePlayerFollows) {
  Planned p;
  Doc& d = p.app.front;
  const std::size_t first = d.plan.stitches.size();
  ASSERT_GT(first, 10u);
  EXPECT_EQ(d.plan_generation, 1u);
  EXPECT_EQ(d.sewout.position, first);  // an untouched player shows the whole design
  EXPECT_EQ(d.arrivals.size(), 1u);
  p.app.rebuild();
  EXPECT_EQ(d.plan_generation, 1u);  // nothing asked: nothing done

  d.sewout.position = 5;
  d.sewout.held = true;
  p.grow();
  EXPECT_EQ(d.plan_generation, 2u);
  EXPECT_EQ(d.sewout.position, 5u);  // a held player keeps its place
  d.sewout.held = false;
  p.grow();
  EXPECT_EQ(d.sewout.position, d.plan.stitches.size());
  EXPECT_GT(d.plan.stitches.size(), first);
}

TEST(Rebuild, DensityMapOnceItsDisplayIsOn) {
  Planned p;
  EXPECT_FALSE(p.app.front.density);
  p.app.show_density = true;
  p.app.rebuild();
  EXPECT_TRUE(p.app.front.density);
  EXPECT_EQ(p.app.front.plan_generation, 1u);  // without a re-plan
  p.grow();
  EXPECT_TRUE(p.app.front.density);  // made again for the new plan
}

TEST(Player, StopsOnTheLastStitch) {
  Planned p;
  Sewout& s = p.app.front.sewout;
  const std::size_t count = p.app.front.plan.stitches.size();
  s.position = count - 2;
  s.playing = true;
  s.held = true;
  s.speed = 600.0f;
  for (int i = 0; i < 5; ++i) {
    p.host.clock += 1.0 / 60.0;
    tick_simulation(p.app, p.host);
  }
  EXPECT_EQ(s.position, count);
  EXPECT_FALSE(s.playing);
  EXPECT_FALSE(s.held);
  EXPECT_GE(p.host.repaints, 1);
}

}  // namespace
}  // namespace steps_test
}  // namespace tavelo::app
