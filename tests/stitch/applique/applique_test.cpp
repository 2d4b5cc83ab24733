/*
 * Checks which blocks applique sewing gives, in what order, and where it stops for the operator or
 * trims the thread. Most tests build their Params with applique() or cover_params(), pass them to
 * blocks(), and have expect_sequence compare the result with a list of Shape values. Expected
 * stitches are mostly recomputed with the run and satin functions on the rings of
 * polyops::normalize, so ring order and start points must come from there and not from the shape
 * as written. The cut outline and the closing of a ring are tested apart from the sequences.
 */
#include "stitch/applique/applique.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "polyops/polyops.hpp"
#include "stitch/run/run.hpp"
#include "stitch/satin/satin.hpp"
#include "support/shapes.hpp"

namespace tavelo::stitch::applique {
namespace {

using test_support::rings::square;
using design::params::Tack;
using geom::Ring;

// The stop texts are compared with Block::stop for exact equality, so a change of wording has to
// be made on both sides.
const std::string lay = "Lay the applique fabric over the placement line";
const std::string precut = "Place the precut applique piece over the placement line";
const std::string trim = "Trim the applique fabric close to the tack-down";

// A triangle whose outline is 0.068 mm long: too short for a zigzag tack-down.
Ring speck(double x, double y) { return {{x, y}, {x + 0.02, y}, {x, y + 0.02}}; }

// The inset is set to 0 so that the tack-down lies on the normalised ring itself and can be
// compared point for point. Fields not set here keep their defaults.
Params applique(bool placement, bool precut_piece, bool cover, Tack tack = Tack::Run) {
  Params p;
  p.applique.placement = placement;
  p.applique.precut = precut_piece;
  p.applique.cover = cover;
  p.applique.tack = tack;
  p.applique.tack_inset = 0.0;
  return p;
}

// What one block is for: its kind, stop and trim, and for sewn lines the flags.
struct Shape {
  StitchKind kind;
  std::optional<std::string> stop;
  // Compared with trim_before, the thread trim ahead of the block; the operator's stop for cutting
  // fabric is a text in stop.
  bool trim;
};

void expect_sequence(const std::vector<Block>& got, const std::vector<Shape>& want, const std::string& what) {
  // The sizes are checked first because the loop indexes got by the positions of want. A failure
  // here leaves this helper only, not the test that called it.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].kind, want[i].kind) << what << " block " << i;
    EXPECT_EQ(got[i].stop, want[i].stop) << what << " block " << i;
    EXPECT_EQ(got[i].trim_before, want[i].trim) << what << " block " << i;
    EXPECT_FALSE(got[i].points.empty()) << what << " block " << i;
    EXPECT_FALSE(got[i].thread || got[i].route || got[i].region) << what << " block " << i;
  }
}

const Shape placement_block{StitchKind::Placement, std::nullopt, false};
const Shape tack_block{StitchKind::TackDown, std::nullopt, false};
const Shape cover_block{StitchKind::Cover, std::nullopt, false};
// Takes the Shape by value, so the shared constants stay as they are. A stop added here also sets
// the trim; trim_stop below is the one expected stop without it.
Shape with_stop(Shape s, const std::string& stop) {
  s.stop = stop;
  s.trim = true;
  return s;
}
Shape trim_only(Shape s) {
  s.trim = true;
  return s;
}
// Here trim is the text constant of this namespace, not the field of Shape. The block counts as a
// tack-down although it only carries the stop.
const Shape trim_stop{StitchKind::TackDown, trim, false};

// ---- sequences ----

TEST(Applique, FlagsWithoutCoverGiveTheirBlockSequences) {
  const Rings shape{square(0, 0, 10)};
  struct Case {
    const char* what;
    bool placement, precut, cover;
    std::vector<Shape> want;
  };
  // Without a cover, the trim stop ends the list exactly when the fabric is laid rather than
  // precut. The tack-down carries the fabric stop in all four cases, also when it is the first
  // block.
  const std::vector<Case> cases{
      {"placement, fabric laid, no cover", true, false, false,
       {placement_block, with_stop(tack_block, lay), trim_stop}},
      {"precut piece, no placement, no cover", false, true, false, {with_stop(tack_block, precut)}},
      {"placement, precut piece, no cover: nothing to trim", true, true, false,
       {placement_block, with_stop(tack_block, precut)}},
      {"no placement, fabric laid, no cover", false, false, false, {with_stop(tack_block, lay), trim_stop}},
  };
  for (const auto& c : cases) expect_sequence(blocks(shape, applique(c.placement, c.precut, c.cover)), c.want, c.what);
}

TEST(Applique, PlacementAndTackDownFollowTheRing) {
  const Rings shape{square(-3, 2, 10)};
  // Points are compared exactly, so the expected ring must be the normalised one: its start point
  // or direction may differ from that of square().
  const Ring ring = polyops::normalize(shape)[0];
  struct Case {
    Tack tack;
    std::vector<Pt> want;
  };
  const std::vector<Case> cases{
      {Tack::Run, run::run_stitch(closed(ring), 2.0)},
      {Tack::Double, run::repeat_stitches(run::run_stitch(closed(ring), 2.0), 2)},
  };
  for (const auto& c : cases) {
    const auto got = blocks(shape, applique(true, false, false, c.tack));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].points, run::run_stitch(closed(ring), 2.5));
    EXPECT_TRUE(got[0].reversible && got[0].closed) << "the placement line may be entered anywhere";
    EXPECT_EQ(got[1].points, c.want);
    EXPECT_FALSE(got[1].reversible || got[1].closed) << "the tack-down is sewn as made";
    // The trim stop is one point where the tack-down ended, with no flags.
    EXPECT_EQ(got[2].points, std::vector<Pt>{got[1].points.back()});
    EXPECT_FALSE(got[2].trim_before || got[2].reversible || got[2].closed);
  }
}

TEST(Applique, TackInsetFallsBackToTheOutlineWhenNothingRemains) {
  const Rings shape{square(0, 0, 10)};
  struct Case {
    double inset;
    double side;  // of the tack-down's square
  };
  // An inset of 1.5 takes 1.5 from both sides: 10 - 3 = 7. An inset of 6 would leave 10 - 12 = -2,
  // so nothing remains and the full outline of 10 is used, as it is for 0 and -1.
  for (const Case c : {Case{0.0, 10.0}, Case{-1.0, 10.0}, Case{1.5, 7.0}, Case{6.0, 10.0}}) {
    // A precut piece without placement or cover gives a single block, so got[0] is the tack-down.
    Params p = applique(false, true, false);
    p.applique.tack_inset = c.inset;
    const auto got = blocks(shape, p);
    ASSERT_EQ(got.size(), 1u) << c.inset;
    const auto box = geom::BBox::of(got[0].points);
    EXPECT_NEAR(box.width(), c.side, 1e-6) << "inset " << c.inset;
    EXPECT_NEAR(box.height(), c.side, 1e-6) << "inset " << c.inset;
  }
}

TEST(Applique, TwoIslandsAndAHoleAreEachPlacedAndTacked) {
  // Two islands, the first with a hole: three rings, each placed and tacked; only the
  // first tack-down stops for the fabric.
  const Rings shape{square(0, 0, 10), square(3, 3, 4), square(20, 0, 6)};
  const auto got = blocks(shape, applique(true, false, false));
  expect_sequence(got,
                  {placement_block, placement_block, placement_block, with_stop(tack_block, lay), tack_block,
                   tack_block, trim_stop},
                  "two islands, one with a hole");
  // Placement lines come in the order of the normalised rings and all before the first tack-down,
  // so block i belongs to ring i for the first three blocks.
  const Rings r = polyops::normalize(shape);
  ASSERT_EQ(r.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i].points, run::run_stitch(closed(r[i]), 2.5)) << i;
}

TEST(Applique, NothingForRingsThatEncloseNothing) {
  EXPECT_TRUE(blocks({}, applique(true, false, true)).empty());
  // Three points on one line enclose no area. Placement and cover are both asked for, so the empty
  // result is due to the rings and not to the flags.
  EXPECT_TRUE(blocks({{{0, 0}, {5, 0}, {10, 0}}}, applique(true, false, true)).empty());
  EXPECT_TRUE(blocks({square(0, 0, 4), square(0, 0, 4)}, applique(true, false, true)).empty())
      << "a ring listed twice cancels itself";
}

// ---- stops of blocks that come out empty ----

TEST(Applique, AnEmptyTackDownKeepsTheFabricStop) {
  // The zigzag of a 0.068 mm outline has no stitches; the stop for the fabric stays, on
  // a one-point tack-down at the ring's first point, with its trim.
  const Rings shape{speck(5, 5)};
  // Read from the normalised ring, since that need not start at the corner (5, 5).
  const Pt at = polyops::normalize(shape)[0].front();
  const Shape fabric_here = with_stop(tack_block, lay);
  struct Case {
    const char* what;
    bool placement, precut, cover;
    std::vector<Shape> want;
  };
  // In the second case no Cover block is expected: the trim stop the cover would have carried
  // stands as a block of its own, just as it does without a cover.
  const std::vector<Case> cases{
      {"placement, no cover", true, false, false, {placement_block, fabric_here, trim_stop}},
      {"a cover too short to sew keeps the trim stop as well", true, false, true,
       {placement_block, fabric_here, trim_stop}},
      {"precut, nothing else: the stop alone", false, true, false, {with_stop(tack_block, precut)}},
  };
  for (const auto& c : cases) {
    const auto got = blocks(shape, applique(c.placement, c.precut, c.cover, Tack::Zigzag));
    expect_sequence(got, c.want, c.what);
    // The tack-down follows the single placement line if there is one, and is otherwise the first
    // block.
    const std::size_t tack = c.placement ? 1 : 0;
    ASSERT_GT(got.size(), tack);
    EXPECT_EQ(got[tack].points, std::vector<Pt>{at}) << c.what;
  }
}

// ---- cut line ----

TEST(AppliqueCutOutline, GrowsTheOutlineWithRoundCorners) {
  const Rings shape{square(0, 0, 10)};
  Params p;
  p.applique.cut_offset = 2.0;
  const Rings cut = cut_outline(shape, p);
  ASSERT_EQ(cut.size(), 1u);
  const auto box = geom::BBox::of(cut);
  EXPECT_NEAR(box.min.x, -2.0, 1e-6);
  EXPECT_NEAR(box.max.x, 12.0, 1e-6);
  EXPECT_NEAR(box.min.y, -2.0, 1e-6);
  EXPECT_NEAR(box.max.y, 12.0, 1e-6);
  // Every point lies 2 mm from the square: the corners are arcs of radius 2.
  std::size_t on_arcs = 0;
  for (const Pt q : cut[0]) {
    // Clamping each coordinate to 0..10 gives the nearest point of the square. A point (-1.2,
    // -1.6) clamps to (0, 0), at distance 2; a point (12, 4) clamps to (10, 4), also at distance
    // 2.
    const Pt nearest{std::fmin(std::fmax(q.x, 0.0), 10.0), std::fmin(std::fmax(q.y, 0.0), 10.0)};
    EXPECT_NEAR(Pt::dist(q, nearest), 2.0, 1e-3);
    // Both coordinates are negative only around the corner at the origin. A mitre would put the
    // single point (-2, -2) there, an arc many.
    if (q.x < 0 && q.y < 0) ++on_arcs;
  }
  EXPECT_GT(on_arcs, 10u) << "a corner is an arc, not a mitre";
  // The square's 100, four side strips of 10 by 2, and four quarter discs of radius 2 that make
  // one full disc: about 192.57. The tolerance leaves room for arcs made of short straight pieces.
  EXPECT_NEAR(polyops::area(cut), 100.0 + 4 * 20.0 + std::numbers::pi * 4.0, 0.01);

  // Each side loses 1 at both ends, so the square is 8 by 8, an area of 64.
  p.applique.cut_offset = -1.0;
  EXPECT_NEAR(polyops::area(cut_outline(shape, p)), 64.0, 1e-6) << "a negative offset shrinks";
  p.applique.cut_offset = 5e-7;
  EXPECT_EQ(cut_outline(shape, p), polyops::normalize(shape)) << "below 1e-6 only normalised";
}

TEST(AppliqueClosed, AppendsTheFirstPoint) {
  EXPECT_EQ(closed(std::vector<Pt>{{1, 2}, {3, 4}, {5, 0}}), (std::vector<Pt>{{1, 2}, {3, 4}, {5, 0}, {1, 2}}));
  // A single point is doubled as well, so the result has two equal points.
  EXPECT_EQ(closed(std::vector<Pt>{{1, 2}}), (std::vector<Pt>{{1, 2}, {1, 2}}));
}

// ---- with the zigzag of the running stitches and satin lines ----

Params cover_params(bool placement, bool precut_piece) {
  Params p = applique(placement, precut_piece, true);
  p.applique.cover_width = 2.5;
  return p;
}

// The cover blocks of the rings: satin::path of every closed ring with the cover's
// width, no underlay and no foam.
std::vector<Block> covers(const Rings& shape, const Params& params) {
  // Width, underlay and foam are changed on a copy, so a test can hand the same Params to blocks()
  // and to this function.
  Params p = params;
  p.width = params.applique.cover_width;
  p.underlay.clear();
  p.foam = false;
  std::vector<Block> out;
  for (const Ring& r : polyops::normalize(shape))
    for (const Block& b : satin::path(closed(r), p)) out.push_back(b);
  return out;
}

TEST(Applique, FlagsWithCoverGiveTheirBlockSequences) {
  const Rings shape{square(0, 0, 10)};
  struct Case {
    const char* what;
    bool placement, precut;
    Shape first_cover;
  };
  const std::vector<Case> cases{
      {"placement, fabric laid, cover", true, false, with_stop(cover_block, trim)},
      {"placement, precut piece, cover: a trim but no stop", true, true, trim_only(cover_block)},
  };
  for (const auto& c : cases) {
    const Params p = cover_params(c.placement, c.precut);
    const auto got = blocks(shape, p);
    const auto want_covers = covers(shape, p);
    // The expected list always names a first cover block, so there must be at least one.
    ASSERT_FALSE(want_covers.empty());
    std::vector<Shape> want{placement_block, with_stop(tack_block, c.precut ? precut : lay), c.first_cover};
    // Starts at 1 because the first cover block, the one with the trim, is already in the list.
    for (std::size_t i = 1; i < want_covers.size(); ++i) want.push_back(cover_block);
    expect_sequence(got, want, c.what);
    // Two blocks, the placement line and the tack-down, come before the covers.
    for (std::size_t i = 0; i < want_covers.size(); ++i) EXPECT_EQ(got[2 + i].points, want_covers[i].points) << c.what;
  }
}

TEST(Applique, TwoIslandsWithCoverStopOnceForTrimming) {
  const Rings shape{square(0, 0, 10), square(20, 0, 6)};
  const Params p = cover_params(true, false);
  const auto got = blocks(shape, p);
  const std::size_t n_covers = covers(shape, p).size();
  // With fewer than two cover blocks the test could not show that later ones go without the stop.
  ASSERT_GE(n_covers, 2u);
  std::vector<Shape> want{placement_block, placement_block, with_stop(tack_block, lay), tack_block,
                          with_stop(cover_block, trim)};
  for (std::size_t i = 1; i < n_covers; ++i) want.push_back(cover_block);
  expect_sequence(got, want, "two islands with cover");
}

TEST(Applique, ZigzagTackDownCrossesTheRing) {
  const Rings shape{square(0, 0, 10)};
  Params p = applique(true, false, false, Tack::Zigzag);
  // Differs from the width of 1.2 that the next test expects by default, so the result shows that
  // tack_width is used. The last argument of zigzag stays 1.2 in both.
  p.applique.tack_width = 1.6;
  const auto got = blocks(shape, p);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].points, run::zigzag(closed(polyops::normalize(shape)[0]), 1.6, 1.2));
  EXPECT_EQ(got[1].stop, lay);
}

TEST(Applique, AnEmptyTackDownPassesItsStopToTheNextKeptBlock) {
  // The speck's zigzag is empty; the next island's tack-down takes its stop and trim.
  // The speck must come first among the shapes, so try it on every side of the square.
  for (const Pt at : {Pt{0, 30}, Pt{0, -30}, Pt{30, 0}, Pt{-30, 0}}) {
    const Rings shape{speck(at.x, at.y), square(10, 0, 8)};
    const Rings r = polyops::normalize(shape);
    // The speck must survive normalising as a ring of its own, or there would be no empty
    // tack-down to pass a stop on.
    ASSERT_EQ(r.size(), 2u);
    // The speck has an area of 0.0002 and the square one of 64, so more than 1 means that the
    // square came first and this position cannot test the hand-over.
    if (polyops::area({r[0]}) > 1.0) continue;
    const auto got = blocks(shape, applique(false, false, false, Tack::Zigzag));
    // Two blocks, not three: with a later tack-down to take the stop, the speck leaves no
    // one-point block behind.
    expect_sequence(got, {with_stop(tack_block, lay), trim_stop}, "speck and square");
    EXPECT_EQ(got[0].points, run::zigzag(closed(r[1]), 1.2, 1.2));
    return;
  }
  // Reached when all four positions were skipped, so the test cannot pass without having compared
  // anything.
  FAIL() << "the speck never came first";
}

}  // namespace
}  // namespace tavelo::stitch::applique
