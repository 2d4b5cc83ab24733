// Travel inside area objects with many holes and in a multicolour logo, judged over the
// planned stitch list as it would look sewn: what shows of each travel run, trims and
// jumps inside one object, and travel staying inside the shape.
#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <optional>
#include <variant>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "design/design.hpp"
#include "lettering/lettering.hpp"
#include "polyops/polyops.hpp"
#include "samples/fixtures.hpp"
#include "stitch/branch/branch.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/plan/planned.hpp"
#include "stitch/plan/travel_figures.hpp"
#include "stitch/stitch.hpp"
#include "support/scattered_holes.hpp"
#include "support/shapes.hpp"

namespace travel_test {

namespace {

using namespace tavelo;
using design::Design;
using design::Node;
using design::params::Params;
using design::params::Style;
using geom::Pt;
using geom::Rings;
using test_support::rings::circle;
using test_support::rings::rect;

// One tatami object of 0.4 mm rows and 3 mm stitches with its underlay, hidden travel on.
Design fill_of(const Rings& rings) {
  Design d = Design::make_default();
  design::Area area;
  for (const geom::Ring& ring : rings) {
    std::vector<Node> nodes;
    for (const Pt p : ring) nodes.push_back(Node::corner(p));
    area.rings.push_back(std::move(nodes));
  }
  Params p = Params::for_style(Style::Tatami);
  p.spacing = 0.4;
  p.stitch_len = 3.0;
  d.add_with(std::move(area), Style::Tatami, p, ThreadIndex{0});
  d.sewing.hidden_travel = true;
  return d;
}

struct Shape {
  const char* name;
  Rings rings;
  // Whether the plan reaches every section of the one connected fill without a trim
  // or a jump; where it does not yet, the figures above still hold, and the trims stay
  // within `most_trims`.
  bool without_jumps = false;
  std::size_t most_trims = 0;
};

std::vector<Shape> shapes() {
  // 200 x 150 mm, 20 holes of 18 mm in staggered rows, every hole at least 3.5 mm
  // inside the edges.
  Rings plate{rect(-100, -75, 100, 75)};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) plate.push_back(circle({-87.5 + 40.0 * c + (r % 2) * 15.0, -54 + 36.0 * r}, 9, 48));
  // The same holes moved so that every other row's last hole comes within 1 mm of the
  // right edge: still connected, with strips there that leave travel 0.6 mm between the
  // rims, and hidden ways between sewn rows only one raster cell wide.
  Rings near_edge{rect(-100, -75, 100, 75)};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) near_edge.push_back(circle({-80 + 40.0 * c + (r % 2) * 10.0, -55 + 36.0 * r}, 9, 48));
  Rings grid{rect(-100, -100, 100, 100)};
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) grid.push_back(circle({-90 + 20.0 * c, -90 + 20.0 * r}, 4, 32));
  // These used to strand a section or two behind sewn rows and trim to reach them; so
  // did the plate and the grid below, a dozen times.
  const Rings row{rect(-40, -25, 40, 25), circle({-22, 0}, 8, 48), circle({0, 0}, 8, 48), circle({22, 0}, 8, 48)};
  Rings six{rect(-60, -40, 60, 40)};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) six.push_back(circle({-35 + 35.0 * c + r * 8.0, -18 + 36.0 * r}, 9, 48));
  Rings nine{rect(-60, -60, 60, 60)};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) nine.push_back(circle({-36 + 36.0 * c, -36 + 36.0 * r}, 6, 32));
  return {{"one 30 mm hole", {rect(-50, -50, 50, 50), circle({0, 0}, 15, 96)}, true},
          {"three 16 mm holes in a row", row, true},
          {"six 18 mm holes in staggered rows", six, true},
          {"nine 12 mm holes", nine, true},
          {"twenty 18 mm holes in staggered rows", plate, true},
          {"a hundred 8 mm holes", grid, true},
          {"twenty holes, some within 1 mm of the edge", near_edge, true}};
}

// The plan judges travel on the outlines of the fill's sections, which reach about a
// fifth of a millimetre past their rows; this measures what later stitches really
// cover, so a run the plan lets show 1 mm may show a little more here.
constexpr double run_limit = 2.0;

TEST(TravelInsideFills, HiddenAndInsideTheShape) {
  for (const Shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    Design d = fill_of(s.rings);
    const pattern::Pattern p = stitch::plan_design(d);
    plan_test::expect_planned(p, d);
    // Travel keeps inside the shape. Rows reach past the rims by their pull
    // compensation, so a stitch between two row ends may lie as far out.
    const Rings inside = polyops::offset_joined(s.rings, 0.35, polyops::Join::round());
    const travel_figures::Figures f = travel_figures::measure(p, &inside);
    EXPECT_GT(f.sewn, 100.0);
    EXPECT_EQ(f.outside, 0.0);
    EXPECT_LE(f.longest_run, run_limit) << "the run ending at record " << f.longest_at;
    // Hundreds of millimetres of travel, of which only the few crossings onto the next
    // section show.
    EXPECT_LE(f.shown, 0.01 * f.sewn);
    // No trim inside one connected area: every section is reached under the sections
    // still to come.
    if (s.without_jumps) {
      EXPECT_EQ(f.inner_trims, 0u);
      EXPECT_EQ(f.inner_jumps, 0u);
    } else {
      EXPECT_LE(f.inner_trims, s.most_trims);
    }
  }
}

// Holes scattered at random, as real artwork has them: the sections of such a fill meet
// at the holes in every way, and a section left with its end pinched between a hole and
// the rows beside it used to be reached by a trim. Every section is reached inside the
// one connected fill; where no way stays under the sections still to come, the travel
// crosses a little of the rows just sewn rather than cut the thread there.
TEST(TravelInsideFills, HolesScatteredAtRandom) {
  struct Layout {
    const char* name;
    test_support::ScatteredHoles holes;
  };
  const auto plate = [](std::uint32_t seed, double side, int holes, double smallest, double largest, double gap,
                        double edge) {
    test_support::ScatteredHoles s;
    s.seed = seed, s.side = side, s.holes = holes, s.smallest = smallest, s.largest = largest, s.gap = gap,
    s.edge = edge;
    return s;
  };
  const Layout layouts[] = {
      {"8-16 mm holes 3 mm apart", plate(4, 200, 50, 8, 16, 3, 3)},
      {"the same, another seed", plate(15, 200, 50, 8, 16, 3, 3)},
      {"small holes crowded", plate(7, 120, 50, 6, 10, 3, 3)},
      {"large holes", plate(16, 160, 14, 20, 30, 4, 3)},
      {"holes 1 mm from the outline", plate(3, 120, 30, 8, 14, 3, 1)},
      // Past the turning points of the section travel: it goes round every hole on
      // turning points of their own.
      {"80 holes of 6-12 mm", plate(2, 200, 80, 6, 12, 3, 3)},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const Rings rings = test_support::scattered_holes(l.holes);
    Design d = fill_of(rings);
    const pattern::Pattern p = stitch::plan_design(d);
    plan_test::expect_planned(p, d);
    const Rings inside = polyops::offset_joined(rings, 0.35, polyops::Join::round());
    const travel_figures::Figures f = travel_figures::measure(p, &inside);
    EXPECT_EQ(f.inner_trims, 0u);
    EXPECT_EQ(f.inner_jumps, 0u);
    EXPECT_EQ(f.outside, 0.0);
    // What shows of the travel: the crossings onto the next section, and here and there
    // a little more over rows just sewn, never as much as a trim's ties would; under
    // 0.4 mm a section on average, and a hundredth of the travel sewn where the
    // underlay's edge runs keep the rings' order (with many holes each goes on to the
    // nearest ring, and far less travel is sewn under the top stitching).
    std::size_t sections = 0;
    for (const Block& b : *d.objects.front().cached_blocks) sections += b.kind == StitchKind::Top ? 1 : 0;
    EXPECT_LE(f.shown, 0.4 * static_cast<double>(sections));
    if (!stitch::branch::HoledRoutes::many_holes(rings)) {
      EXPECT_LE(f.shown, 0.01 * f.sewn);
    }
    EXPECT_LE(f.longest_run, 4.5) << "the run ending at record " << f.longest_at;
  }
}

// Holds the calling thread to the first `cores` of the cores it may use while it lives.
class Cores {
 public:
  explicit Cores(unsigned cores) {
    CPU_ZERO(&before_);
    if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    cpu_set_t kept;
    CPU_ZERO(&kept);
    unsigned n = 0;
    for (std::size_t c = 0; c < CPU_SETSIZE && n < cores; ++c) {
      if (!CPU_ISSET(c, &before_)) continue;
      CPU_SET(c, &kept);
      ++n;
    }
    held_ = n == cores && sched_setaffinity(0, sizeof kept, &kept) == 0;
  }
  ~Cores() {
    if (held_) sched_setaffinity(0, sizeof before_, &before_);
  }
  Cores(const Cores&) = delete;
  Cores& operator=(const Cores&) = delete;
  bool held() const { return held_; }

 private:
  cpu_set_t before_;
  bool held_ = false;
};

// The travel of a fill with many holes is searched on as many cores as the plan may
// use, each search on its own copy of the raster; the stitches must not depend on how
// many that is. Each plan runs on a fresh thread, whose caches hold no answer yet.
TEST(TravelInsideFills, OneCoreAndEveryCorePlanTheSameHoledFill) {
  test_support::ScatteredHoles s;
  s.seed = 2, s.side = 200, s.holes = 80, s.smallest = 6, s.largest = 12;
  const Rings rings = test_support::scattered_holes(s);
  ASSERT_TRUE(stitch::branch::HoledRoutes::many_holes(rings));
  const auto plan_on = [&](unsigned cores) {
    std::optional<pattern::Pattern> p;
    std::thread([&] {
      std::optional<Cores> hold;
      if (cores > 0) {
        hold.emplace(cores);
        if (!hold->held()) return;
      }
      Design d = fill_of(rings);
      p = stitch::plan_design(d);
    }).join();
    return p;
  };
  const std::optional<pattern::Pattern> one = plan_on(1);
  const std::optional<pattern::Pattern> two = plan_on(2);
  const std::optional<pattern::Pattern> every = plan_on(0);
  ASSERT_TRUE(one && every);
  const auto expect_same = [&](const pattern::Pattern& p) {
    ASSERT_EQ(p.stitches.size(), one->stitches.size());
    for (std::size_t i = 0; i < p.stitches.size(); ++i) {
      const auto& a = one->stitches[i];
      const auto& b = p.stitches[i];
      ASSERT_TRUE(a.x == b.x && a.y == b.y && a.cmd == b.cmd) << "stitch " << i;
    }
  };
  expect_same(*every);
  // On a machine of one core there are no two to hold.
  if (two) expect_same(*two);
}

// The logo's lettering sits on a ribbon sewn before it: travel between its letters used
// to cross the ribbon (and the counters of O and D) in white, hidden on paper by the
// ribbon's own area. Now only what is sewn later hides it; the letters are reached by
// a trim where no such way exists.
TEST(TravelInsideFills, LetteringOnAnEarlierRibbonDoesNotCrossIt) {
  lettering::FontCache fonts;
  std::optional<Design> logo = samples::build("routed-logo", fonts);
  ASSERT_TRUE(logo.has_value());
  const pattern::Pattern p = stitch::plan_design(*logo, fonts);
  plan_test::expect_planned(p, *logo);
  std::size_t text = logo->objects.size();
  for (std::size_t i = 0; i < logo->objects.size(); ++i)
    if (std::holds_alternative<design::Text>(logo->objects[i].shape)) text = i;
  ASSERT_LT(text, logo->objects.size());
  // Every travel stitch of the lettering lies on a letter (its area grown by the pull
  // compensation), none on the bare ribbon or in a counter.
  const Rings letters = polyops::offset_joined(design::area_rings(logo->objects[text]).value_or(Rings{}), 0.35, polyops::Join::round());
  std::size_t travel = 0;
  for (std::size_t i = 1; i < p.stitches.size(); ++i) {
    if (p.metas[i].object != text || p.metas[i].kind != StitchKind::Travel) continue;
    if (p.stitches[i].cmd != pattern::Cmd::Stitch || p.stitches[i - 1].cmd != pattern::Cmd::Stitch) continue;
    ++travel;
    const Pt a{p.stitches[i - 1].x / 10.0, p.stitches[i - 1].y / 10.0}, b{p.stitches[i].x / 10.0, p.stitches[i].y / 10.0};
    for (int k = 0; k <= 10; ++k) {
      const Pt q = a + (b - a) * (k / 10.0);
      EXPECT_TRUE(geom::point_in_rings(q, letters)) << "record " << i << " at " << q.x << ", " << q.y;
    }
  }
  EXPECT_GT(travel, 0u);
  // Every object but the lettering is one connected area: each is sewn without a trim
  // inside it, its underlay reaching its top stitches under them. The lettering's
  // letters are apart, and each is reached by a trim.
  std::vector<std::size_t> trims(logo->objects.size(), 0);
  std::size_t last = p.stitches.size();
  for (std::size_t i = 0; i < p.stitches.size(); ++i) {
    if (p.stitches[i].cmd != pattern::Cmd::Stitch) continue;
    if (last < p.stitches.size() && p.metas[last].object == p.metas[i].object && p.metas[i].object < trims.size()) {
      for (std::size_t j = last + 1; j < i; ++j) if (p.stitches[j].cmd == pattern::Cmd::Trim) ++trims[p.metas[i].object];
    }
    last = i;
  }
  for (std::size_t i = 0; i < trims.size(); ++i) {
    if (i != text) {
      EXPECT_EQ(trims[i], 0u) << logo->objects[i].name;
    }
  }
  // Between the letters: where the last letter ends and the next begins depends on
  // the order of each letter's own sections.
  const travel_figures::Figures f = travel_figures::measure(p);
  EXPECT_LE(f.inner_trims, 4u);
  EXPECT_LE(f.inner_jumps, 5u);
}

}  // namespace

}  // namespace travel_test
