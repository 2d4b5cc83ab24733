/*
 * Checks the operations that let a satin's width vary along its centre line, where a profile is a
 * list of stops, each a share of the length from 0 to 1 with a width. The tests start from line(),
 * a straight path along the x axis, so a share times the length is an x coordinate and expected
 * values can be worked out by hand. The operations on one object change it in place; shape_width
 * and nudge_width reach objects in a design through ids and return how many they changed, or an
 * error when none qualifies.
 */
#include "ops/width_stops.hpp"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "design/design.hpp"
#include "design/shape.hpp"

namespace width_stops_test {

using namespace tavelo;
using design::Column;
using design::EmbObject;
using design::Node;
using design::Path;
using design::params::Style;
using design::params::WidthStop;
using geom::Pt;
namespace so = ops::satin_ops;

namespace {

// The id is fixed at 1, so a test that puts several of these in one design must give the later
// ones ids of their own.
EmbObject line(double length, Style style = Style::Satin, double width = 3.0) {
  EmbObject o;
  o.id = ObjectId{1};
  o.style = style;
  o.params.width = width;
  o.shape = Path{{Node::corner({0, 0}), Node::corner({length, 0})}, false};
  // Empty but not null, so that SetStops can see the cache being dropped; starting from null, that
  // check would pass whatever set_stops did.
  o.cached_blocks = std::make_shared<const std::vector<Block>>();
  return o;
}

std::vector<double> widths(const std::vector<WidthStop>& stops) {
  std::vector<double> out;
  for (const auto& s : stops) out.push_back(s.width);
  return out;
}

std::vector<double> ats(const std::vector<WidthStop>& stops) {
  std::vector<double> out;
  for (const auto& s : stops) out.push_back(s.at);
  return out;
}

TEST(StopsOf, PlainWidthAndTaper) {
  EmbObject o = line(10);
  EXPECT_EQ(so::stops_of(o), (std::vector<WidthStop>{{0, 3}, {1, 3}}));
  o.params.width_end = 5.0;
  EXPECT_EQ(so::stops_of(o), (std::vector<WidthStop>{{0, 3}, {1, 5}}));
  // width_end is still 5 here, yet three stops come back: a stored profile takes precedence over
  // the plain widths.
  o.params.width_stops = {{0, 2}, {0.5, 4}, {1, 2}};
  EXPECT_EQ(so::stops_of(o).size(), 3u);
}

TEST(SetStops, KeepsTheProfileRules) {
  struct Case {
    const char* name;
    double length;
    std::vector<WidthStop> given;
    std::vector<WidthStop> stored;
  };
  // The minimum gap is measured in millimetres, not shares: 0.50 and 0.51 lie 0.1 mm apart on a 10
  // mm line, so the later stop goes, but 1 mm apart on 100 mm, where both stay. Widths are held to
  // 0.3..15.
  const std::vector<Case> cases{
      {"0.1 mm apart on 10 mm", 10, {{0.5, 3}, {0.51, 4}}, {{0.5, 3}}},
      {"1 mm apart on 100 mm", 100, {{0.5, 3}, {0.51, 4}}, {{0.5, 3}, {0.51, 4}}},
      {"exactly 0.2 mm apart stays", 10, {{0.5, 3}, {0.52, 4}}, {{0.5, 3}, {0.52, 4}}},
      {"widths clamped", 10, {{0, 20}, {1, 0.1}}, {{0, 15}, {1, 0.3}}},
      {"positions clamped and sorted", 10, {{1.4, 2}, {-0.2, 5}}, {{0, 5}, {1, 2}}},
  };
  for (const Case& c : cases) {
    EmbObject o = line(c.length);
    // Set beforehand so the check below can tell that storing a profile clears the taper.
    o.params.width_end = 7.0;
    so::set_stops(o, c.given);
    ASSERT_EQ(o.params.width_stops.size(), c.stored.size()) << c.name;
    for (std::size_t i = 0; i < c.stored.size(); ++i) {
      EXPECT_NEAR(o.params.width_stops[i].at, c.stored[i].at, 1e-12) << c.name;
      EXPECT_DOUBLE_EQ(o.params.width_stops[i].width, c.stored[i].width) << c.name;
    }
    EXPECT_FALSE(o.params.width_end) << c.name;
    // The plain width must follow the widest stored stop, after clamping: {20, 0.1} is stored as
    // {15, 0.3} and gives 15.
    double widest = 0.3;
    for (const auto& s : c.stored) widest = std::max(widest, s.width);
    EXPECT_DOUBLE_EQ(o.params.width, widest) << c.name;
    EXPECT_FALSE(o.cached_blocks) << c.name;
  }
}

TEST(Stops, AddRemoveReverseEvenOut) {
  EmbObject o = line(10);
  so::set_stops(o, {{0, 2}, {0.5, 4}, {1, 2}});
  // 0.1 mm from the middle stop: the spacing rule keeps the old one and says so.
  EXPECT_EQ(so::add_stop(o, 0.51), 1u);
  EXPECT_EQ(o.params.width_stops.size(), 3u);
  // 0.25 falls between the stops at 0 and 0.5, so the new one gets index 1 and the old middle stop
  // moves up to 2.
  const std::size_t added = so::add_stop(o, 0.25);
  EXPECT_EQ(added, 1u);
  EXPECT_NEAR(o.params.width_stops[1].width, so::width_there(o, 0.25), 1e-12);
  EXPECT_TRUE(so::remove_stop(o, 1));
  EXPECT_FALSE(so::remove_stop(o, 7));

  // Without a stored profile there is nothing to remove, and the failed call must not write one as
  // a side effect.
  EmbObject two = line(10);
  EXPECT_FALSE(so::remove_stop(two, 0));
  EXPECT_TRUE(two.params.width_stops.empty());

  EmbObject r = line(10);
  // Reversing maps each position to 1 - at and flips the order, so 0.25 becomes 0.75 and the end
  // widths 2 and 3 trade places.
  so::set_stops(r, {{0, 2}, {0.25, 4}, {1, 3}});
  so::reverse_profile(r);
  EXPECT_EQ(ats(r.params.width_stops), (std::vector<double>{0, 0.75, 1}));
  EXPECT_EQ(widths(r.params.width_stops), (std::vector<double>{3, 4, 2}));

  EmbObject e = line(10);
  so::set_stops(e, {{0, 2}, {0.5, 6}, {1, 2}});
  // The ends keep their 2 while the middle is drawn towards them, from 6 to 4.
  so::even_out(e);
  EXPECT_EQ(widths(e.params.width_stops), (std::vector<double>{2, 4, 2}));
}

TEST(CentreLine, LengthShareAndHandle) {
  EmbObject o = line(10);
  EXPECT_DOUBLE_EQ(so::centre_length(o), 10.0);
  // The nearest point on the line is (2.5, 0): a quarter of the way along and 1 mm off.
  const auto share = so::nearest_share(o, {2.5, 1.0});
  ASSERT_TRUE(share);
  EXPECT_DOUBLE_EQ(share->at, 0.25);
  EXPECT_DOUBLE_EQ(share->distance, 1.0);
  const auto handle = so::stop_at(o, {0.5, 4.0});
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->centre, (Pt{5, 0}));
  EXPECT_NEAR(Pt::dist(handle->one, handle->two), 4.0, 1e-12);
  EXPECT_NEAR(handle->one.x, 5.0, 1e-12);

  EmbObject closed = line(10);
  closed.shape = Path{{Node::corner({0, 0}), Node::corner({10, 0}), Node::corner({10, 10})}, true};
  // A closed path counts its closing edge too, here the diagonal of length sqrt(200).
  EXPECT_NEAR(so::centre_length(closed), 20.0 + std::sqrt(200.0), 1e-9);
  closed.shape = Column{};
  EXPECT_EQ(so::centre_length(closed), 0.0);
  EXPECT_FALSE(so::nearest_share(closed, {0, 0}));
}

TEST(ShapeWidth, GivesPlainSatinsAProfile) {
  design::Design d;
  d.objects.push_back(line(10));
  d.objects[0].params.width_end = 5.0;
  d.objects.push_back(line(10, Style::Run));
  d.objects[1].id = ObjectId{2};
  const std::vector<ObjectId> ids{ObjectId{1}, ObjectId{2}};
  // Both ids are passed but the run is skipped, so the count is 1.
  ASSERT_EQ(so::shape_width(d, ids).value(), 1u);
  EXPECT_TRUE(d.objects[0].params.width_straight);
  EXPECT_EQ(d.objects[0].params.width_stops, (std::vector<WidthStop>{{0, 3}, {1, 5}}));
  const auto again = so::shape_width(d, ids);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "Select a satin without a width profile.");
}

TEST(NudgeWidth, ProfilesStopsAndPlainWidths) {
  design::Design d;
  d.objects.push_back(line(10));
  so::set_stops(d.objects[0], {{0, 2}, {0.5, 4}, {1, 2}});
  d.objects.push_back(line(10, Style::Zigzag));
  d.objects[1].id = ObjectId{2};
  d.objects[1].params.width_end = 14.5;
  d.objects[1].params.width_stops = {{0, 1}, {1, 1}};
  d.objects.push_back(line(10, Style::Run));
  d.objects[2].id = ObjectId{3};
  const std::vector<ObjectId> ids{ObjectId{1}, ObjectId{2}, ObjectId{3}};
  // With the flag false the whole profile moves by 1. The zigzag changes its plain widths instead,
  // and its end width stops at the upper limit: 14.5 + 1 gives 15.
  ASSERT_EQ(so::nudge_width(d, ids, false, 0, 1.0).value(), 2u);
  EXPECT_EQ(widths(d.objects[0].params.width_stops), (std::vector<double>{3, 5, 3}));
  EXPECT_DOUBLE_EQ(d.objects[1].params.width, 4.0);
  EXPECT_DOUBLE_EQ(*d.objects[1].params.width_end, 15.0);
  EXPECT_EQ(d.objects[1].params.width_stops.size(), 2u);  // a zigzag's profile is left alone

  // With the flag true the index counts: stop 1 goes from 5 to 4 and its neighbours stay.
  ASSERT_EQ(so::nudge_width(d, std::vector<ObjectId>{ObjectId{1}}, true, 1, -1.0).value(), 1u);
  EXPECT_EQ(widths(d.objects[0].params.width_stops), (std::vector<double>{3, 4, 3}));
  const auto none = so::nudge_width(d, std::vector<ObjectId>{ObjectId{3}}, false, 0, 1.0);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "Select a satin to change its width.");
}

TEST(BrushProfile, AnchorsTheEdgesAndWidensBetween) {
  EmbObject o = line(100);
  // A radius of 10 mm on a 100 mm line is a share of 0.1, so stops at 0.4 and 0.6 pin the old
  // width 3 and confine the change to the stretch between them.
  so::brush_profile(o, 0.5, 10.0, 2.0);
  const auto& s = o.params.width_stops;
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(ats(s), (std::vector<double>{0, 0.4, 0.5, 0.6, 1}));
  EXPECT_EQ(widths(s), (std::vector<double>{3, 3, 5, 3, 3}));
}

TEST(BrushRails, NarrowsNoFurtherThanTheLimit) {
  // Rails with a node every 0.5 mm: the brush measures against the other rail's points.
  Column bar;
  for (int i = 0; i <= 20; ++i) {
    bar.left.push_back(Node::corner({0.5 * i, 0}));
    bar.right.push_back(Node::corner({0.5 * i, 4}));
  }
  bar.rungs = {{{5, 0}, {5, 4}}};
  EmbObject o = line(10);
  o.shape = bar;
  // The radius covers the whole bar and the change asks for far more than its 4 mm. The rails stop
  // 0.3 mm apart, evenly about y = 2, at 1.85 and 2.15, and the rung follows them.
  so::brush_rails(o, {5, 2}, 50.0, -100.0);
  const auto& c = std::get<Column>(o.shape);
  EXPECT_NEAR(Pt::dist(c.rungs[0].first, c.rungs[0].second), 0.3, 1e-9);
  EXPECT_NEAR(c.left[0].p.y, 1.85, 1e-9);
  EXPECT_NEAR(c.right[10].p.y, 2.15, 1e-9);
  EXPECT_NEAR(c.right[0].p.y, 2.15, 1e-9);

  // Outside the radius nothing moves.
  EmbObject far = o;
  so::brush_rails(far, {100, 100}, 5.0, 3.0);
  EXPECT_EQ(std::get<Column>(far.shape), c);
}

}  // namespace

}  // namespace width_stops_test
