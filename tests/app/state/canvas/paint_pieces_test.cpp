// What the canvas painters take: the objects each one draws, arrays drawn selected only
// when whole, curves sampled in 32 steps, the curvature comb's 40-point longest tooth
// (none on a straight line), thread colours made opaque, needle points only for plain
// stitches, and the toasts handed to the toast layer: the newest three, their names,
// buttons and countdowns.
#include "app/state/canvas/paint_pieces.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/canvas_input_support.hpp"
#include "app/state/state_support.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

using design::Node;
using design::params::Style;
using geom::Pt;

TEST(PaintFilters, WhichObjectsEachPainterTakes) {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  d.add(state_test::square(0, 0, 10), Style::Tatami, ThreadIndex{0});            // 0 shown
  const ObjectId hidden = d.add(state_test::square(0, 0, 10), Style::Tatami, ThreadIndex{0});  // 1
  const ObjectId ref = d.add(state_test::square(0, 0, 10), Style::Tatami, ThreadIndex{0});     // 2
  const ObjectId gone = d.add(state_test::square(0, 0, 10), Style::Tatami, ThreadIndex{0});    // 3
  // Objects 1, 2 and 3 drop out of the overlay for different reasons: one is not visible, the
  // other two carry a role. Object 3's role is hidden as well, so the reference list passes over
  // it too. Both results are indexes into the design's objects, not ids.
  d.get(hidden)->visible = false;
  d.get(ref)->set_role(design::RoleKind::Reference);
  d.get(gone)->set_role(design::RoleKind::CutLine);
  d.get(gone)->role->hidden = true;
  EXPECT_EQ(overlay_objects(d), std::vector<std::size_t>{0});
  EXPECT_EQ(reference_objects(d), std::vector<std::size_t>{2}) << "a hidden role is neither painted nor hit";

  design::ArrayRec array;
  array.members = {ObjectId{1}, ObjectId{2}};
  // Membership counts, not order: the selection names the two members the other way round and the
  // array is still whole. An array with no members counts as selected even when nothing is, so
  // true does not mean there is something to draw.
  EXPECT_TRUE(array_selected(array, std::vector<ObjectId>{ObjectId{2}, ObjectId{1}}));
  EXPECT_FALSE(array_selected(array, std::vector<ObjectId>{ObjectId{1}})) << "one member unselected";
  EXPECT_TRUE(array_selected(design::ArrayRec{}, std::vector<ObjectId>{}));
  const std::vector<ObjectId> ids{ObjectId{3}, ObjectId{1}, ObjectId{2}};
  // The result follows the order of the first list, not of the selection: 3, 1, 2 filtered by the
  // selection 2, 3 gives 3, 2.
  EXPECT_EQ(selected_only(ids, std::vector<ObjectId>{ObjectId{2}, ObjectId{3}}),
            (std::vector<ObjectId>{ObjectId{3}, ObjectId{2}}));
}

TEST(PaintPoints, ShiftedMappedAndSampled) {
  const View view = canvas_test::view_at(10.0);
  const std::vector<Pt> pts{{0, 0}, {1, -2}};
  // The shift is in millimetres and is added before the view maps the point: (1, -2) becomes (3,
  // -2), which lands at 400 + 30 and 300 - 20.
  EXPECT_EQ(to_screen(pts, view, {2, 0}), (std::vector<ScreenPt>{{420, 300}, {430, 280}}));
  const design::paths::Cubic c{Pt{0, 0}, Pt{0, 8}, Pt{8, 8}, Pt{8, 0}};
  const std::vector<ScreenPt> whole = sample_cubic(c, view);
  // 32 steps have 33 ends, so the start and the end of the curve are both in the list.
  ASSERT_EQ(whole.size(), 33u);
  EXPECT_EQ(whole.front(), view.s({0, 0}));
  EXPECT_EQ(whole.back(), view.s({8, 0}));
  // Step 16 of 32 is t = 1/2: x = (0 + 0 + 24 + 8) / 8 = 4 and y = (0 + 24 + 24 + 0) / 8 = 6.
  EXPECT_EQ(whole[16], view.s({4, 6}));  // B(1/2) = (P0 + 3 P1 + 3 P2 + P3) / 8
  // The last two arguments are the first and last step, both included, so 8 to 8 gives the single
  // point at t = 8/32.
  EXPECT_EQ(sample_cubic(c, view, 8, 8), (std::vector<ScreenPt>{view.s(design::paths::bezier_point(c, 0.25))}));
}

TEST(CurvatureComb, TheLongestToothIsFortyPointsAndAStraightLineHasNone) {
  design::EmbObject straight;
  // The path turns at its middle node, but both pieces are straight. A corner between straight
  // pieces must not count as curvature.
  straight.shape = design::Path{{Node::corner({0, 0}), Node::corner({10, 0}), Node::corner({20, 5})}, false};
  for (const double zoom : {2.0, 10.0}) {
    const Comb none = curvature_comb(straight, canvas_test::view_at(zoom));
    for (const auto& teeth : none.teeth) EXPECT_TRUE(teeth.empty());
    EXPECT_FALSE(none.tightest.has_value());
  }

  design::EmbObject curve;
  Node a = Node::corner({0, 0});
  // Handles are offsets from their node, so the control points are (0, 8) and (8, 8), the same
  // curve as in the sampling test.
  a.h_out = Pt{0, 8};
  Node b = Node::corner({8, 0});
  b.h_in = Pt{0, 8};
  curve.shape = design::Path{{a, b}, false};
  // Tooth length is measured on screen, so the longest must come out the same at both zooms
  // although the curve itself is drawn five times larger.
  for (const double zoom : {2.0, 10.0}) {
    const Comb comb = curvature_comb(curve, canvas_test::view_at(zoom));
    ASSERT_EQ(comb.teeth.size(), 1u);
    ASSERT_FALSE(comb.teeth[0].empty());
    double longest = 0.0;
    for (const auto& [foot, tip] : comb.teeth[0]) {
      const double len = std::hypot(tip.x - foot.x, tip.y - foot.y);
      ASSERT_TRUE(std::isfinite(len));
      longest = std::max(longest, len);
    }
    EXPECT_NEAR(longest, 40.0, 1e-3) << "at " << zoom << " points per mm";
    ASSERT_TRUE(comb.tightest.has_value());
    EXPECT_GT(comb.tightest->second, 0.0);
  }
}

TEST(StitchPaint, OpaqueThreadColoursAndPlainStitchesOnly) {
  design::Design d = design::Design::make_default();
  d.threads = {design::Thread::make("Red", {200, 10, 20}), design::Thread::make("Ink", {1, 2, 3})};
  EXPECT_EQ(mesh_colours(d), (std::vector<std::array<std::uint8_t, 4>>{{200, 10, 20, 255}, {1, 2, 3, 255}}));
  using pattern::Cmd;
  for (const Cmd cmd : {Cmd::Jump, Cmd::Trim, Cmd::Stop, Cmd::ColorChange, Cmd::End}) {
    EXPECT_FALSE(shows_penetration({0, 0, cmd})) << static_cast<int>(cmd);
  }
  EXPECT_TRUE(shows_penetration({0, 0, Cmd::Stitch}));
}

// Builds a toast that appeared at the time given by shown, in seconds. With action set it also
// gets a button labelled Centre.
Toast toast(std::string text, bool error, bool action, double shown) {
  Toast t;
  t.text = std::move(text);
  t.error = error;
  t.shown = shown;
  if (action) t.action = std::pair{std::string("Centre"), ToastAction{ToastAction::CentreObjects{}}};
  return t;
}

TEST(ToastFeed, TheNewestThreeWithNamesButtonsAndCountdowns) {
  const std::vector<Toast> toasts{toast("Oldest", false, false, 0.0), toast("Plain", false, false, 10.0),
                                  toast("Failed", true, false, 10.0), toast("Offer", true, true, 10.0)};
  const ToastFeed feed = toast_feed(toasts, 13.0);
  // This is the index in the full list of the first toast on show: four toasts less the newest
  // three. The card keys count from 0 within those three instead.
  EXPECT_EQ(feed.first, 1u);
  const std::vector<ToastCard> want{
      {"message-0", "Plain", std::nullopt, 1.0 - 3.0 / 3.6, false},
      {"message-1", "Failed", std::nullopt, 0.5, true},
      {"message-2", "Offer", "Centre", 1.0 - 3.0 / 9.0, true},  // an action lives 9 s, error or not
  };
  ASSERT_EQ(feed.cards.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(feed.cards[i].key, want[i].key);
    EXPECT_EQ(feed.cards[i].text, want[i].text);
    EXPECT_EQ(feed.cards[i].button, want[i].button);
    // What is left is 1 - age / life. At 13 s the three are 3 s old, with lives of 3.6, 6 and 9 s,
    // which leaves about 0.17, 0.5 and 0.67.
    EXPECT_NEAR(feed.cards[i].left, want[i].left, 1e-12) << want[i].text;
    EXPECT_EQ(feed.cards[i].error, want[i].error);
  }
  struct Case {
    double shown;
    double now;
    double left;
  };
  const Case cases[] = {
      {5.0, 5.0, 1.0},  {5.0, 20.0, 0.0}, {5.0, 2.0, 1.0},  // clamped both ways
      {5.0, std::numeric_limits<double>::quiet_NaN(), 1.0},  // not a number counts as just shown
      {-std::numeric_limits<double>::infinity(), 1.0, 1.0},  // an infinite age is not finite either
  };
  for (const Case& c : cases) {
    const std::vector<Toast> one{toast("t", false, false, c.shown)};
    // An expired toast still gets a card, with nothing left on its countdown. The feed does not
    // drop it, and at(0) relies on that.
    EXPECT_EQ(toast_feed(one, c.now).cards.at(0).left, c.left) << c.shown << " at " << c.now;
  }
  EXPECT_TRUE(toast_feed({}, 1.0).cards.empty());
  // The first argument says whether there is an action, the second whether it is an error. The
  // action wins when both are set.
  EXPECT_EQ(toast_life(true, true), 9.0);
  EXPECT_EQ(toast_life(false, true), 6.0);
  EXPECT_EQ(toast_life(false, false), 3.6);
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
