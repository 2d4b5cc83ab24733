/*
 * Checks the canvas's role lines, its dashed offset previews and the outlines it strokes for each
 * shape, without a window. Painting goes into a recorder, and the tests pick out the recorded
 * shapes by type and compare points, strokes and dashes. The preview tests go through a key made
 * from the inputs and a cache that recomputes when that key changes, and they count the
 * computations. Each test builds its own design and looks objects up by position or id, so the
 * order in which objects are added matters to the checks.
 */
#include "app/canvas/roles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/canvas/paint.hpp"
#include "design/design.hpp"
#include "lettering/lettering.hpp"
#include "zorl/gui/painter.hpp"

namespace tavelo::app::canvas {
namespace roles_test {
namespace {

namespace shape = gui::shape;
using design::Node;

// The 800 by 600 screen puts the design origin at (400, 300) when nothing is panned, so at zoom 2
// the point (10, 0) lands on (420, 300). The zoom is held as a double and as a float, and both
// must be set to the same value.
View view_at(double zoom, double pan_x = 0) {
  View v;
  v.screen = {{0, 0}, {800, 600}};
  v.zoom = zoom;
  v.zoom_f32 = static_cast<float>(zoom);
  v.pan = {pan_x, 0};
  return v;
}

// Gives four corners without repeating the first; whatever draws the ring has to close it.
std::vector<Node> square(double x, double y, double s) {
  return {Node::corner({x, y}), Node::corner({x + s, y}), Node::corner({x + s, y + s}), Node::corner({x, y + s})};
}

// Keeps the order of painting, so an index into the result tells which shape of that type was
// painted earlier.
template <class S>
std::vector<S> all_of(const std::vector<gui::ClippedShape>& shapes) {
  std::vector<S> out;
  for (const auto& s : shapes) {
    if (const auto* p = std::get_if<S>(&s.shape)) out.push_back(*p);
  }
  return out;
}

constexpr Color error_ink{220, 40, 40, 255};

// Role lines: hidden ones draw nothing, an array draws each sewn copy, a ring of two
// points stays open, a one-point line draws nothing, and the two kinds look apart.
TEST(Roles, RoleLinesAtEverySewnCopy) {
  design::Design d = design::Design::make_default();
  // At alpha 110 this colour is expected as {110, 0, 44, 110}, its channels scaled by the alpha:
  // 255 * 110 / 255 = 110 and 102 * 110 / 255 = 44.
  d.threads.at(0).rgb = {255, 0, 102};
  const ObjectId ref = d.add(design::Path{{Node::corner({0, 0}), Node::corner({10, 0})}, false}, design::Style::Run,
                             ThreadIndex{0});
  const ObjectId cut = d.add(design::Area{{square(0, 0, 10)}}, design::Style::Tatami, ThreadIndex{0});
  const ObjectId hidden = d.add(design::Area{{square(0, 0, 5)}}, design::Style::Tatami, ThreadIndex{0});
  const ObjectId dot = d.add(design::Path{{Node::corner({3, 3})}, false}, design::Style::Run, ThreadIndex{0});
  const ObjectId pair = d.add(design::Path{{Node::corner({0, 0}), Node::corner({0, 10})}, true}, design::Style::Run,
                              ThreadIndex{0});
  // Gets no role below, so it must add nothing to the counts of lines and dashes.
  const ObjectId plain = d.add(design::Area{{square(0, 0, 10)}}, design::Style::Tatami, ThreadIndex{0});
  (void)plain;
  for (const auto& [id, kind] : std::vector<std::pair<ObjectId, design::RoleKind>>{
           {ref, design::RoleKind::Reference}, {cut, design::RoleKind::CutLine}, {hidden, design::RoleKind::CutLine},
           {dot, design::RoleKind::Reference}, {pair, design::RoleKind::Reference}}) {
    for (auto& o : d.objects) {
      if (o.id == id) o.set_role(kind);
    }
  }
  // Runs after the roles are set, because the hidden flag lives inside the role and can't be
  // reached before the object has one.
  for (auto& o : d.objects) {
    if (o.id == hidden) o.role->hidden = true;
  }
  design::ArrayRec array;
  array.id = ObjectId{900};
  array.members = {cut};
  // Offsets are in tenths of a millimetre while shapes are in millimetres: 400 is 40 mm, which is
  // 80 screen units at zoom 2.
  array.offsets = {{0, 0}, {200, 0}, {400, 0}};
  // Skips by index into the offsets, so the copies at 0 and 400 remain and the one at 200 is not
  // sewn.
  array.skipped = {1};
  d.arrays.push_back(array);

  gui::RecordingPainter rec;
  paint_roles(rec, view_at(2), d, error_ink);
  const auto lines = all_of<shape::Path>(rec.shapes());
  const auto dashes = all_of<shape::Dashed>(rec.shapes());
  // The reference, the two sewn copies of the cut line's underlay, the two-point ring.
  ASSERT_EQ(lines.size(), 4u);
  // Lines come in object order: the reference first, then the cut line's copies, then the
  // two-point ring.
  EXPECT_EQ(lines[0].points, (std::vector<gui::Vec2>{{400, 300}, {420, 300}}));
  EXPECT_EQ(lines[0].stroke, (gui::Stroke{1.4f, {110, 0, 44, 110}}));
  EXPECT_EQ(lines[1].stroke, (gui::Stroke{3.0f, {0, 0, 0, 70}}));
  EXPECT_EQ(lines[1].points.size(), 5u);  // the ring closed again
  EXPECT_EQ(lines[1].points.front().x, 400);
  EXPECT_EQ(lines[2].points.front().x, 400 + 80);  // copy 2 at 40 mm; copy 1 skipped
  EXPECT_EQ(lines[3].points.size(), 2u);           // two points are not closed
  // One dashed line for each of the two sewn copies, drawn in the error colour along with the
  // wider dark solid line counted above.
  ASSERT_EQ(dashes.size(), 2u);
  EXPECT_EQ(dashes[0].stroke, (gui::Stroke{1.4f, error_ink}));
  EXPECT_EQ(dashes[0].dash, 6);
  EXPECT_EQ(dashes[0].gap, 4);
}

// The inputs only borrow the design and the selection, so both must outlive every use of the
// result. Offset settings keep their defaults until a test changes them.
GhostInputs offset_inputs(const design::Design& d, std::span<const ObjectId> selection) {
  GhostInputs in;
  in.sheet = 7;
  in.selection = selection;
  in.design = &d;
  return in;
}
// The first id matches the sheet set in offset_inputs and the last is the one for upgrading
// curves; a sheet outside these, such as 0, previews nothing.
const GhostSheets sheets{7, 17, 18};

// The key: every setting matters on its own, and two settings written side by side
// cannot run into each other.
TEST(Ghosts, TheKeyTellsEverySettingApart) {
  design::Design d = design::Design::make_default();
  const ObjectId a = d.add(design::Area{{square(0, 0, 10)}}, design::Style::Tatami, ThreadIndex{0});
  const ObjectId b = d.add(design::Area{{square(20, 0, 10)}}, design::Style::Tatami, ThreadIndex{0});
  const std::vector<ObjectId> one{a}, both{a, b};
  // Starts from fresh inputs on each call, so a case differs from the base in its own change
  // alone. The design is captured by reference, so a later edit to it shows up in the next key.
  const auto key = [&](auto change) {
    GhostInputs in = offset_inputs(d, one);
    change(in);
    return ghost_key(in);
  };
  const std::uint64_t base = key([](GhostInputs&) {});
  EXPECT_EQ(base, key([](GhostInputs&) {}));
  struct Case {
    const char* why;
    std::function<void(GhostInputs&)> change;
  };
  // Each value must differ from the default of its setting, or the key would equal the base and
  // the case would fail. A new setting that affects the preview needs a line here.
  const std::vector<Case> cases = {
      {"distance", [](GhostInputs& in) { in.offset.distance = 2; }},
      {"rows", [](GhostInputs& in) { in.offset.rows = 3; }},
      {"spacing", [](GhostInputs& in) { in.offset.spacing = 0.5; }},
      {"corners", [](GhostInputs& in) { in.offset.corners = design::OffsetCorners::Bevel; }},
      {"holes", [](GhostInputs& in) { in.offset.holes = false; }},
      {"sides", [](GhostInputs& in) { in.offset.sides = design::OffsetSides::One; }},
      {"ends", [](GhostInputs& in) { in.offset.ends = design::OffsetEnds::Flat; }},
      {"replace", [](GhostInputs& in) { in.offset.replace = true; }},
      {"mode", [](GhostInputs& in) { in.offset.remove_overlaps = true; }},
      {"sheet", [](GhostInputs& in) { in.sheet = 17; }},
      {"selection", [&](GhostInputs& in) { in.selection = both; }},
      {"upgrade list", [&](GhostInputs& in) { in.upgrade = std::vector<ObjectId>{a}; }},
      {"simplify tolerance", [](GhostInputs& in) { in.tolerance = 0.3; }},
  };
  for (const Case& c : cases) EXPECT_NE(key(c.change), base) << c.why;
  // Distance 1 with 12 rows and distance 11 with 2 rows both read "112" when joined without a
  // boundary, yet their keys must differ.
  EXPECT_NE(key([](GhostInputs& in) {
              in.offset.distance = 1;
              in.offset.rows = 12;
            }),
            key([](GhostInputs& in) {
              in.offset.distance = 11;
              in.offset.rows = 2;
            }));
  // A selected shape that changes changes the key.
  const std::uint64_t before = base;
  // The selection still holds the same id, so the key has to cover the geometry of the selected
  // shape and not just its id.
  d.objects[0].shape = design::Area{{square(0, 0, 11)}};
  EXPECT_NE(key([](GhostInputs&) {}), before);
}

// Horizontal extent of the points. A line without points gives minus infinity, which fails a width
// check instead of passing as zero.
double width_of(const design::Polyline& line) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const geom::Pt p : line.first) {
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
  }
  return hi - lo;
}

// The cache: worked out once per key, not again for the same inputs (a pan or zoom
// leaves them as they were); rows step outwards or, for a negative distance, inwards;
// Replace previews one row; other sheets preview nothing.
TEST(Ghosts, LinesAreWorkedOutOncePerKey) {
  lettering::FontCache fonts;
  design::Design d = design::Design::make_default();
  const ObjectId a = d.add(design::Area{{square(0, 0, 20)}}, design::Style::Tatami, ThreadIndex{0});
  const std::vector<ObjectId> sel{a};
  GhostCache cache;
  GhostInputs in = offset_inputs(d, sel);
  // The first row lies 1 outside the square and the second 1 + 1.5 = 2.5, so the widths are 20 + 2
  // = 22 and 20 + 5 = 25.
  in.offset.distance = 1;
  in.offset.rows = 2;
  in.offset.spacing = 1.5;
  const auto first = ghost_lines(cache, in, sheets, fonts);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NEAR(width_of(first[0]), 22, 0.05);
  EXPECT_NEAR(width_of(first[1]), 25, 0.05);
  EXPECT_EQ(cache.computed, 1u);
  // Called only for its effect on the counter, which must stay at 1 because the inputs have not
  // changed.
  ghost_lines(cache, in, sheets, fonts);
  gui::RecordingPainter panned, zoomed;
  // Painting takes the finished lines from the cache and gets the view separately, so panning and
  // zooming need no new computation. The cache must have been filled by ghost_lines before this.
  paint_ghosts(panned, view_at(4, 30), *cache.lines, {1, 2, 3, 255});
  paint_ghosts(zoomed, view_at(9), *cache.lines, {1, 2, 3, 255});
  EXPECT_EQ(cache.computed, 1u);
  const auto dashes = all_of<shape::Dashed>(zoomed.shapes());
  // Two rows, each painted twice: a wide dark dashed line first, then the narrower coloured one
  // over it.
  ASSERT_EQ(dashes.size(), 4u);
  EXPECT_EQ(dashes[0].stroke, (gui::Stroke{3.0f, {0, 0, 0, 110}}));
  EXPECT_EQ(dashes[1].stroke, (gui::Stroke{1.4f, {1, 2, 3, 255}}));
  EXPECT_EQ(dashes[1].points.front(), dashes[1].points.back());  // closed again

  // The sign turns the spacing round as well: the rows lie 1 and 2.5 inside, giving 20 - 2 = 18
  // and 20 - 5 = 15.
  in.offset.distance = -1;
  const auto inwards = ghost_lines(cache, in, sheets, fonts);
  EXPECT_EQ(cache.computed, 2u);
  ASSERT_EQ(inwards.size(), 2u);
  EXPECT_NEAR(width_of(inwards[0]), 18, 0.05);
  EXPECT_NEAR(width_of(inwards[1]), 15, 0.05);

  // Changes pile up on the same inputs from here on. Two rows are still asked for, but Replace
  // leaves one.
  in.offset.replace = true;
  EXPECT_EQ(ghost_lines(cache, in, sheets, fonts).size(), 1u);
  in.offset.remove_overlaps = true;
  EXPECT_TRUE(ghost_lines(cache, in, sheets, fonts).empty());
  in.sheet = 0;
  EXPECT_TRUE(ghost_lines(cache, in, sheets, fonts).empty());
  in.sheet = 18;  // upgrade curves without a list
  EXPECT_TRUE(ghost_lines(cache, in, sheets, fonts).empty());
  // Empty results count as computations too: two for the outward and inward rows, then one each
  // for Replace, overlap removal, sheet 0 and sheet 18.
  EXPECT_EQ(cache.computed, 6u);
}

// A linked offset previews from its source, its own distance added.
TEST(Ghosts, ALinkedOffsetStartsFromItsSource) {
  lettering::FontCache fonts;
  design::Design d = design::Design::make_default();
  const ObjectId src = d.add(design::Area{{square(0, 0, 20)}}, design::Style::Tatami, ThreadIndex{0});
  const ObjectId linked = d.add(design::Area{{square(-2, -2, 24)}}, design::Style::Tatami, ThreadIndex{0});
  // The link holds the source and its own distance of 2. With the 1 asked for here the line lies 3
  // outside the 20 wide source, so it is 20 + 6 = 26 wide.
  d.objects[1].link = design::OffsetLink{src, 2.0};
  const std::vector<ObjectId> sel{linked};
  GhostCache cache;
  GhostInputs in = offset_inputs(d, sel);
  in.offset.distance = 1;
  const auto lines = ghost_lines(cache, in, sheets, fonts);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(width_of(lines[0]), 26, 0.05);
}

// The object outlines the canvas strokes, per shape.
TEST(DisplayPaths, EachShapeAsTheCanvasDrawsIt) {
  design::Design d = design::Design::make_default();
  d.add(design::Path{{Node::corner({0, 0}), Node::corner({10, 0}), Node::corner({10, 5})}, false}, design::Style::Run,
        ThreadIndex{0});
  d.add(design::Area{{square(0, 0, 10), square(2, 2, 2)}}, design::Style::Tatami, ThreadIndex{0});
  d.add(design::Column{{Node::corner({0, 0}), Node::corner({0, 10})}, {Node::corner({5, 0}), Node::corner({5, 10})}, {}},
        design::Style::Satin, ThreadIndex{0});
  design::Stitches st;
  for (const geom::Pt p : {geom::Pt{0, 0}, geom::Pt{1, 0}, geom::Pt{1, 1}}) st.pts.push_back({p, design::ManualCmd::Stitch});
  d.add(st, design::Style::Run, ThreadIndex{0});
  // Each result pairs the points with a flag that says whether the line is closed; this open path
  // keeps its three points and stays open.
  const auto path = display_paths(d.objects[0], 4);
  ASSERT_EQ(path.size(), 1u);
  EXPECT_FALSE(path[0].second);
  EXPECT_EQ(path[0].first.size(), 3u);
  // One closed line per ring, so the hole gets an outline of its own beside the outer edge.
  const auto area = display_paths(d.objects[1], 4);
  ASSERT_EQ(area.size(), 2u);
  EXPECT_TRUE(area[0].second && area[1].second);
  const auto column = display_paths(d.objects[2], 4);
  ASSERT_EQ(column.size(), 1u);
  EXPECT_TRUE(column[0].second);
  // The outline runs along the first edge and back along the second in reverse, which joins the
  // ends that face each other. Both edges taken forwards would cross over in the middle.
  EXPECT_EQ(column[0].first,
            (std::vector<geom::Pt>{{0, 0}, {0, 10}, {5, 10}, {5, 0}}));
  // Stitches are shown just as their own paths() gives them.
  EXPECT_EQ(display_paths(d.objects[3], 4), d.objects[3].paths());
}

}  // namespace
}  // namespace roles_test
}  // namespace tavelo::app::canvas
