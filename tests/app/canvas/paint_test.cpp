/*
 * Checks the canvas's drawing helpers by letting them paint into a recorder and comparing the
 * recorded shapes with expected ones. Helpers that need no text paint straight into a recorder;
 * those that lay out text go through painted(), which supplies a frame and its context. all_of()
 * then picks the shapes of one kind in paint order, so an index in a test also states which shape
 * lies underneath. Pure functions, such as the label placing and the splitting of runs, are tested
 * on their return values.
 */
#include "app/canvas/paint.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/design.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"

namespace tavelo::app::canvas {
namespace paint_test {
namespace {

namespace shape = gui::shape;
using design::Node;
using design::NodeKind;
using zorl::theme::Tokens;

// Shared by the tests and never changed, so expected colours are read from the same tokens the
// helpers are given.
const Tokens tokens = Tokens::dark();

template <class S>
std::vector<S> all_of(const std::vector<gui::ClippedShape>& shapes) {
  std::vector<S> out;
  for (const auto& s : shapes) {
    if (const auto* x = std::get_if<S>(&s.shape)) out.push_back(*x);
  }
  return out;
}

// Runs `draw` inside a headless frame (text needs the toolkit's fonts) and returns what
// it painted.
template <class Draw>
std::vector<gui::ClippedShape> painted(Draw draw) {
  // Each call has its own driver, so nothing carries over between two paintings. The shapes are
  // copied out inside the callback because the recorder ends with it.
  gui::FrameDriver d;
  std::vector<gui::ClippedShape> out;
  (void)d.frame([&](gui::Region& r) {
    gui::RecordingPainter rec;
    draw(r.ctx(), rec);
    out = rec.shapes();
  });
  return out;
}

// Gives an empty string when a text has no layout, so a comparison fails instead of reading
// through null.
std::string text_of(const shape::Text& t) { return t.galley ? t.galley->text : std::string(); }

// A view at `zoom` points per millimetre with the world origin at the screen's (200, 150).
View view_at(double zoom) {
  // The camera looks at the origin, which therefore lands in the middle of the 400 by 300
  // rectangle.
  zorl::canvas::Camera2d cam = zorl::canvas::Camera2d::make(zoom, {}, 0.01, 1000);
  return View::of(cam, Rect{0, 0, 400, 300});
}

TEST(PaintNode, EachKindHasItsMarker) {
  const gui::Stroke outline{1.2f, outline_ink};
  const gui::Rect square{{6.5f, 16.5f}, {13.5f, 23.5f}};  // size 7 about (10, 20)
  struct Case {
    NodeKind kind;
    std::vector<gui::Shape> want;
  };
  const Color fill = zorl::theme::white;
  // Fill and outline are two rectangles, so the outline lies on top. The other sizes are shares of
  // the marker's 7 points: the curve's dot has radius 0.18 * 7 = 1.26, the symmetric bar reaches
  // 0.3 * 7 = 2.1 to each side, and the tangent's diamond reaches 0.62 * 7 = 4.34.
  const Case cases[] = {
      {NodeKind::Corner,
       {shape::Rect{square, gui::CornerRadii::same(2), fill, {}, gui::StrokeKind::Middle},
        shape::Rect{square, gui::CornerRadii::same(2), {}, outline, gui::StrokeKind::Middle}}},
      {NodeKind::Smooth,
       {shape::Rect{square, gui::CornerRadii::same(4), fill, {}, gui::StrokeKind::Middle},
        shape::Rect{square, gui::CornerRadii::same(4), {}, outline, gui::StrokeKind::Middle}}},
      {NodeKind::Curve,
       {shape::Rect{square, gui::CornerRadii::same(4), fill, {}, gui::StrokeKind::Middle},
        shape::Rect{square, gui::CornerRadii::same(4), {}, outline, gui::StrokeKind::Middle},
        shape::Circle{{10, 20}, 1.26f, outline_ink, {}}}},
      {NodeKind::Symmetric,
       {shape::Rect{square, gui::CornerRadii::same(4), fill, {}, gui::StrokeKind::Middle},
        shape::Rect{square, gui::CornerRadii::same(4), {}, outline, gui::StrokeKind::Middle},
        shape::Segment{{10 - 0.3f * 7, 20}, {10 + 0.3f * 7, 20}, outline}}},
      {NodeKind::Tangent,
       {shape::Path{{{10, 20 - 4.34f}, {10 + 4.34f, 20}, {10, 20 + 4.34f}, {10 - 4.34f, 20}}, true, fill, outline}}},
  };
  for (const Case& c : cases) {
    gui::RecordingPainter p;
    paint_node(p, 10, 20, 7, c.kind, fill);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
    // length.
    ASSERT_EQ(p.shapes().size(), c.want.size()) << static_cast<int>(c.kind);
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(p.shapes()[i].shape, c.want[i]) << static_cast<int>(c.kind) << " shape " << i;
    }
  }
  // A small marker keeps a visible dot.
  gui::RecordingPainter small;
  // At size 4 the share would be 0.18 * 4 = 0.72, which is raised to the least radius of 1.2.
  paint_node(small, 0, 0, 4, NodeKind::Curve, fill);
  EXPECT_FLOAT_EQ(all_of<shape::Circle>(small.shapes()).at(0).radius, 1.2f);
}

TEST(PaintField, RoundsAndHoldsTheCornerRadius) {
  struct Case {
    float radius;
    float want;
  };
  // The radius is rounded to a whole number and held within 0 to 255: 3.6 becomes 4, -2 becomes 0
  // and 300 becomes 255.
  for (const Case c : {Case{3.6f, 4}, Case{-2, 0}, Case{300, 255}, Case{0, 0}}) {
    gui::RecordingPainter p;
    const Field f{Field::Rounded{{{0, 0}, {100, 80}}, c.radius}};
    f.fill(p, zorl::theme::white);
    f.stroke(p, {2, zorl::theme::black});
    const auto rects = all_of<shape::Rect>(p.shapes());
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].radius, gui::CornerRadii::same(c.want)) << c.radius;
    EXPECT_EQ(rects[0].fill, zorl::theme::white);
    EXPECT_EQ(rects[1].stroke, (gui::Stroke{2, zorl::theme::black}));
    // The stroke must leave the fill empty, or it would cover what was painted before it.
    EXPECT_EQ(rects[1].fill, Color{});
  }
  gui::RecordingPainter p;
  const Field oval{Field::Oval{{50, 40}, {30, 20}}};
  oval.fill(p, zorl::theme::white);
  oval.stroke(p, {1, zorl::theme::black});
  const auto e = all_of<shape::Ellipse>(p.shapes());
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0], (shape::Ellipse{{50, 40}, {30, 20}, zorl::theme::white, {}}));
  EXPECT_EQ(e[1], (shape::Ellipse{{50, 40}, {30, 20}, {}, {1, zorl::theme::black}}));
}

TEST(PaintHelpers, HandlePositionsAndTheFirstPoint) {
  const gui::Rect r{{10, 20}, {110, 70}};
  struct Case {
    int hx, hy;
    Vec2 want;
  };
  // Each direction runs from -1 over 0 to 1, for the near edge, the middle and the far edge. For
  // 0, 0 that is the centre: (10 + 110) / 2 = 60 and (20 + 70) / 2 = 45.
  for (const Case c : {Case{-1, -1, {10, 20}}, Case{0, 0, {60, 45}}, Case{1, 1, {110, 70}}, Case{1, -1, {110, 20}},
                       Case{-1, 0, {10, 45}}}) {
    EXPECT_EQ(handle_pos(r, c.hx, c.hy), c.want) << c.hx << "," << c.hy;
  }
  const std::vector<Pt> pts{{1, 2}, {3, 4}};
  EXPECT_TRUE(on_first(pts, 1, 2));
  // The tolerance lies between these two cases: a difference of 1e-10 still counts as the first
  // point, 1e-6 does not.
  EXPECT_TRUE(on_first(pts, 1 + 1e-10, 2));
  EXPECT_FALSE(on_first(pts, 1 + 1e-6, 2));
  // A point that is in the list but not at its front does not count, and an empty list has no
  // first point to match.
  EXPECT_FALSE(on_first(pts, 3, 4));
  EXPECT_FALSE(on_first({}, 0, 0));
}

TEST(DraftNodes, ClicksBecomeNodesAndTwoEdgesDealThem) {
  // Five clicks with only three flags and three handles: entries missing at the end count as
  // unset, so clicks 3 and 4 become plain corners.
  const std::vector<Pt> clicks{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}};
  const std::vector<bool> curve{false, true, false};  // shorter than the clicks: the rest unset
  const std::vector<std::optional<Pt>> handles{std::nullopt, std::nullopt, Pt{2, 1}};
  const auto nodes = draft_nodes(clicks, curve, handles);
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[0], Node::corner({0, 0}));
  EXPECT_EQ(nodes[1].kind, NodeKind::Curve);
  EXPECT_FALSE(nodes[1].h_out.has_value());
  // A dragged handle makes the node smooth and is mirrored to the other side: (2, 1) also gives
  // (-2, -1).
  EXPECT_EQ(nodes[2], (Node{{20, 0}, NodeKind::Smooth, Pt{-2, -1}, Pt{2, 1}}));
  EXPECT_EQ(nodes[4].kind, NodeKind::Corner);

  // Clicks are dealt in turn, 0, 2 and 4 to the first edge and 1 and 3 to the second. Each keeps
  // the flag and handle of its own click, so first[1] equals nodes[2].
  const auto [first, second] = two_edges(clicks, curve, handles);
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(first[1], nodes[2]);
  EXPECT_EQ(second[0], nodes[1]);
  EXPECT_EQ(second[1].p, (Pt{30, 0}));
  EXPECT_TRUE(draft_nodes({}, {}, {}).empty());
}

TEST(PlaceLabel, TriesOffsetsUpAndDownAndCountsTouchingEdges) {
  // A step is the height plus 2. The search alternates, one step up to 88 before one step down to
  // 112.
  const gui::Rect label{{0, 100}, {50, 110}};  // height 10: steps of 12
  const auto at = [](float y) { return gui::Rect{{0, y}, {50, y + 10}}; };
  struct Case {
    std::string why;
    std::vector<gui::Rect> taken;
    gui::Rect want;
  };
  std::vector<gui::Rect> everywhere;
  // Blocks the label's own place and six steps each way, from y = 28 to y = 172.
  for (int k = -6; k <= 6; ++k) everywhere.push_back(at(100 + 12.0f * static_cast<float>(k)));
  // The touching case needs both directions: the rectangle from 90 to 100 meets the label's top
  // edge at 100 and overlaps the place one step up, 88 to 98, so only 112 is left. With everything
  // blocked the label goes twelve steps down, to 100 + 12 * 12 = 244.
  const Case cases[] = {
      {"nothing taken: it stays", {}, label},
      {"taken where it is: one step up", {label}, at(88)},
      {"taken there and above: one step down", {label, at(88)}, at(112)},
      {"a rectangle touching its top edge counts, up and down", {gui::Rect{{0, 90}, {50, 100}}}, at(112)},
      {"a rectangle beside it does not", {gui::Rect{{51, 100}, {90, 110}}}, label},
      {"everything taken: twelve steps down", everywhere, at(100 + 144)},
  };
  for (const Case& c : cases) EXPECT_EQ(place_label(label, c.taken), c.want) << c.why;
}

TEST(ThreadLabel, JoinsBrandCodeAndName) {
  struct Case {
    design::Thread thread;
    std::string want;
  };
  // The brand appears only together with a code. Two spaces separate the name from what precedes
  // it, and an empty name leaves no spaces at the end.
  const Case cases[] = {
      {{"Red", {}, "", "Madeira", 0}, "Red"},
      {{"Red", {}, "1147", "Madeira", 0}, "Madeira 1147  Red"},
      {{"Red", {}, "1147", "", 0}, "1147  Red"},
      {{"", {}, "1147", "Madeira", 0}, "Madeira 1147"},
  };
  for (const Case& c : cases) EXPECT_EQ(thread_label(c.thread), c.want);
}

TEST(Tags, ATagAndAPinMarker) {
  const auto shapes = painted([](gui::Context& ctx, const gui::Painter& p) { widget_label(ctx, p, 10, 20, "45°", tokens); });
  const auto rects = all_of<shape::Rect>(shapes);
  const auto texts = all_of<shape::Text>(shapes);
  ASSERT_EQ(rects.size(), 1u);
  ASSERT_EQ(texts.size(), 1u);
  const Vec2 size = texts[0].galley->size();
  // The tag is the measured text with 5 points on the left and right and 2 above and below, so the
  // text starts at (10 + 5, 20 + 2).
  EXPECT_EQ(rects[0].rect, (gui::Rect{{10, 20}, {10 + size.x + 10, 20 + size.y + 4}}));
  EXPECT_EQ(rects[0].radius, gui::CornerRadii::same(4));
  EXPECT_EQ(rects[0].fill, faded(tokens.panel, 0.92));
  EXPECT_EQ(texts[0].pos, (Vec2{15, 22}));
  EXPECT_EQ(texts[0].color, tokens.text);
  EXPECT_FLOAT_EQ(texts[0].galley->font.size, 11);

  const Color pin{200, 40, 40, 255};
  const auto m = painted([&](gui::Context& ctx, const gui::Painter& p) { marker(ctx, p, 50, 60, "S", tokens.text, pin); });
  ASSERT_EQ(m.size(), 3u);
  // The point given is the pin's tip. The stem ends at y = 53, inside the head, whose lower edge
  // is at 46 + 8.5 = 54.5; the head is painted later and hides the joint.
  EXPECT_EQ(std::get<shape::Segment>(m[0].shape), (shape::Segment{{50, 60}, {50, 53}, {1.2f, pin}}));
  EXPECT_EQ(std::get<shape::Circle>(m[1].shape), (shape::Circle{{50, 46}, 8.5f, pin, {1, Color{0, 0, 0, 90}}}));
  const auto& t = std::get<shape::Text>(m[2].shape);
  EXPECT_EQ(text_of(t), "S");
  // Centred by the measured size, so the check holds for whatever width the font gives the letter.
  EXPECT_FLOAT_EQ(t.pos.x + t.galley->size().x / 2, 50);
  EXPECT_FLOAT_EQ(t.pos.y + t.galley->size().y / 2, 46);
}

TEST(StrokeableRuns, SplitAtReversalsAndDropCrowdedPoints) {
  struct Case {
    std::string why;
    std::vector<Vec2> points;
    std::vector<std::vector<Vec2>> want;
  };
  // At a reversal the turning point ends one run and begins the next, so no run folds back onto
  // itself. The sharp turn misses an exact reversal by about 3 degrees and stays in one run. After
  // crowded points are dropped, a run with fewer than two points is left out.
  const Case cases[] = {
      {"A to B and back to A", {{0, 0}, {10, 0}, {0, 0}}, {{{0, 0}, {10, 0}}, {{10, 0}, {0, 0}}}},
      {"three points within 0.1 of each other", {{0, 0}, {0.05f, 0}, {0.1f, 0.05f}}, {}},
      {"a crowded point is dropped", {{0, 0}, {10, 0}, {10.1f, 0}, {10, 10}}, {{{0, 0}, {10, 0}, {10, 10}}}},
      {"a sharp turn that is not a reversal stays", {{0, 0}, {10, 0}, {0, 0.5f}}, {{{0, 0}, {10, 0}, {0, 0.5f}}}},
      {"a single point", {{3, 3}}, {}},
      {"running stitches doubling back twice", {{0, 0}, {5, 0}, {0, 0}, {5, 0}},
       {{{0, 0}, {5, 0}}, {{5, 0}, {0, 0}}, {{0, 0}, {5, 0}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(strokeable_runs(c.points), c.want) << c.why;
}

TEST(StrokeObject, StrokesEachShapesOutlinesOnScreen) {
  design::Design d = design::Design::make_default();
  const auto sq = [](double x, double y, double s) {
    return std::vector<Node>{Node::corner({x, y}), Node::corner({x + s, y}), Node::corner({x + s, y + s}),
                             Node::corner({x, y + s})};
  };
  // The objects are read back by index below, so the order of these calls decides what lines(0) to
  // lines(3) paint.
  d.add(design::Area{{sq(0, 0, 10), sq(2, 2, 2)}}, design::Style::Tatami, ThreadIndex{0});
  d.add(design::Column{{Node::corner({0, 0}), Node::corner({0, 10})}, {Node::corner({5, 0}), Node::corner({5, 10})}, {}},
        design::Style::Satin, ThreadIndex{0});
  d.add(design::Path{{Node::corner({0, 0}), Node::corner({10, 0}), Node::corner({0, 0})}, false}, design::Style::Run,
        ThreadIndex{0});
  design::Stitches st;
  for (const Pt p : {Pt{0, 0}, Pt{1, 0}, Pt{1, 1}}) st.pts.push_back({p, design::ManualCmd::Stitch});
  d.add(st, design::Style::Run, ThreadIndex{0});
  const View v = view_at(2);
  const gui::Stroke pen{1.5f, zorl::theme::white};
  const auto lines = [&](std::size_t i, gui::Stroke s) {
    gui::RecordingPainter p;
    stroke_object(p, v, d.objects[i], s);
    return all_of<shape::Path>(p.shapes());
  };
  // The expected screen position at 2 points a mm: (10, 10) becomes (220, 170).
  const auto at = [](float x, float y) { return Vec2{200 + 2 * x, 150 + 2 * y}; };

  const auto area = lines(0, pen);
  ASSERT_EQ(area.size(), 2u) << "one closed run per ring";
  // The run closes by repeating its first point while the path itself stays open, hence five
  // points for four corners.
  EXPECT_EQ(area[0].points, (std::vector<Vec2>{at(0, 0), at(10, 0), at(10, 10), at(0, 10), at(0, 0)}));
  EXPECT_FALSE(area[0].closed);
  EXPECT_EQ(area[0].stroke, pen);
  EXPECT_EQ(area[0].fill, Color{});

  const auto column = lines(1, pen);
  ASSERT_EQ(column.size(), 1u);
  // Goes along the left edge, returns along the right one in reverse and closes, so the two edges
  // make a single outline.
  EXPECT_EQ(column[0].points, (std::vector<Vec2>{at(0, 0), at(0, 10), at(5, 10), at(5, 0), at(0, 0)}));

  EXPECT_EQ(lines(2, pen).size(), 2u) << "a run doubling back is two strokes";
  ASSERT_EQ(lines(3, pen).size(), 1u);
  // Hand-placed stitches are joined as they come and not closed, so the first point is not
  // repeated.
  EXPECT_EQ(lines(3, pen)[0].points, (std::vector<Vec2>{at(0, 0), at(1, 0), at(1, 1)}));

  // A transparent colour, a zero width and a negative width each mean that nothing is recorded,
  // for each of the four shapes.
  for (const gui::Stroke none : {gui::Stroke{1.5f, Color{}}, gui::Stroke{0, zorl::theme::white},
                                 gui::Stroke{-1, zorl::theme::white}}) {
    for (std::size_t i = 0; i < d.objects.size(); ++i) EXPECT_TRUE(lines(i, none).empty()) << i;
  }
}

TEST(StrokeObject, FlattensCurvesToAQuarterPoint) {
  // A smooth circle of four nodes: the closer the view, the more points.
  std::vector<Node> ring;
  for (const Pt p : {Pt{10, 0}, Pt{0, 10}, Pt{-10, 0}, Pt{0, -10}}) ring.push_back(Node{p, NodeKind::Smooth, {}, {}});
  design::Design d = design::Design::make_default();
  d.add(design::Path{ring, true}, design::Style::Run, ThreadIndex{0});
  // Zero at first, so the widest view only has to give some points; each closer view must then
  // give more than the one before.
  std::size_t previous = 0;
  for (const double zoom : {0.5, 4.0, 40.0}) {
    gui::RecordingPainter p;
    stroke_object(p, view_at(zoom), d.objects[0], {1, zorl::theme::white});
    const auto runs = all_of<shape::Path>(p.shapes());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_GT(runs[0].points.size(), previous) << zoom;
    EXPECT_EQ(runs[0].points.front(), runs[0].points.back());
    previous = runs[0].points.size();
  }
  const std::vector<std::vector<Node>> lists{ring, {Node::corner({0, 0}), Node::corner({1, 0})}};
  const auto shown = display_paths(lists, 0.01);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].second && shown[1].second);
  // A straight edge needs no points in between, and the first point is not repeated here: closing
  // is reported by the flag beside the points.
  EXPECT_EQ(shown[1].first, (std::vector<Pt>{{0, 0}, {1, 0}}));
}

TEST(DirectionHandle, DrawsRingBarsShaftKnobsAndItsTag) {
  // The pivot is at 100 with the ends at 140 and 60, so the handle lies level although its angle
  // says 45. This shows that the drawing follows the points and the angle is used only for the
  // tag.
  const DirectionHandle h{{100, 100}, {140, 100}, {60, 100}, 45, false};
  const auto active = painted([&](gui::Context& ctx, const gui::Painter& p) {
    paint_direction_handle(ctx, p, h, true, true, true, tokens);
  });
  const auto circles = all_of<shape::Circle>(active);
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0], (shape::Circle{{100, 100}, 46, {}, {1, Color{70, 70, 70, 70}}}));
  EXPECT_EQ(circles[1], (shape::Circle{{100, 100}, 2.5f, zorl::theme::white, {}}));
  const auto segs = all_of<shape::Segment>(active);
  // 24 ticks on the ring, then two bars and a shaft, each painted as a shadow with a line on top:
  // 24 + 4 + 2 = 30. The indices below rely on this order.
  ASSERT_EQ(segs.size(), 24u + 4u + 2u);
  EXPECT_EQ(segs[0].stroke, (gui::Stroke{1, Color{110, 110, 110, 110}}));
  // The bars run along the direction, 9 points to either side.
  EXPECT_EQ(segs[24], (shape::Segment{{100 - 25.3f, 109}, {100 + 25.3f, 109}, {3.5f, Color{0, 0, 0, 120}}}));
  EXPECT_EQ(segs[25].stroke, (gui::Stroke{1, Color{199, 199, 199, 199}}));
  EXPECT_EQ(segs[29], (shape::Segment{{60, 100}, {140, 100}, {1.6f, zorl::theme::white}}));
  const auto knobs = all_of<shape::Path>(active);
  ASSERT_EQ(knobs.size(), 2u);
  // The knob's corner lies 8 points beyond the end at 140. In the inactive cases below it lies 7
  // points beyond, at 147.
  EXPECT_EQ(knobs[0].points[1], (Vec2{148, 100}));
  EXPECT_EQ(knobs[0].stroke, (gui::Stroke{1.5f, tokens.accent}));
  EXPECT_EQ(knobs[0].fill, outline_ink);
  // The other knob is smaller, reaching 5.5 points from its centre at 60.
  EXPECT_EQ(knobs[1].points[1], (Vec2{65.5f, 100}));
  EXPECT_EQ(knobs[1].fill, zorl::theme::white);
  const auto tags = all_of<shape::Text>(active);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(text_of(tags[0]), "45\u00b0");
  // The tag begins 12 points along the direction and 4 further right of the end, and 8 above it;
  // the 5 and 2 are the tag's own padding.
  EXPECT_EQ(tags[0].pos, (Vec2{140 + 12 + 4 + 5, 100 - 8 + 2}));

  struct Case {
    std::string why;
    bool active, mixed;
    std::vector<std::string> tags;
  };
  // The angle is shown only while the handle is active, but "Mixed" is shown either way and takes
  // the angle's place.
  const Case cases[] = {
      {"inactive: no tag", false, false, {}},
      {"inactive and mixed", false, true, {"Mixed"}},
      {"active and mixed", true, true, {"Mixed"}},
  };
  for (const Case& c : cases) {
    DirectionHandle m = h;
    m.mixed = c.mixed;
    const auto shapes = painted([&](gui::Context& ctx, const gui::Painter& p) {
      paint_direction_handle(ctx, p, m, c.active, false, false, tokens);
    });
    std::vector<std::string> got;
    for (const auto& t : all_of<shape::Text>(shapes)) got.push_back(text_of(t));
    EXPECT_EQ(got, c.tags) << c.why;
    EXPECT_EQ(all_of<shape::Circle>(shapes).size(), 1u) << c.why << ": no ring";
    if (!c.active) {
      const auto k = all_of<shape::Path>(shapes);
      ASSERT_EQ(k.size(), 2u);
      EXPECT_EQ(k[0].points[1], (Vec2{147, 100})) << c.why;
      EXPECT_EQ(k[0].stroke, (gui::Stroke{1.5f, zorl::theme::white})) << c.why;
      // The shaft's line is the last segment painted, so back() finds it whether or not there is a
      // ring.
      EXPECT_EQ(all_of<shape::Segment>(shapes).back().stroke.color, (Color{219, 219, 219, 219})) << c.why;
    }
  }
}

TEST(DirectionHandle, APivotOnTheTipStillDrawsShaftDotAndKnobs) {
  // With the pivot on the tip the direction has no length. Dividing by that length would give
  // coordinates that are not numbers, and these never compare equal, so the check of the bars'
  // ends would fail.
  const DirectionHandle h{{50, 50}, {50, 50}, {30, 50}, 0, false};
  const auto shapes = painted([&](gui::Context& ctx, const gui::Painter& p) {
    paint_direction_handle(ctx, p, h, true, false, false, tokens);
  });
  const auto segs = all_of<shape::Segment>(shapes);
  // Without the ring's ticks, the four bar segments and the two of the shaft remain.
  ASSERT_EQ(segs.size(), 6u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(segs[i].a, segs[i].b) << "bar " << i << " along no direction";
  EXPECT_EQ(segs[5].a, (Vec2{30, 50}));
  EXPECT_EQ(all_of<shape::Path>(shapes).size(), 2u);
  EXPECT_EQ(all_of<shape::Circle>(shapes).size(), 1u);
  const auto tags = all_of<shape::Text>(shapes);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(text_of(tags[0]), "0\u00b0");
  // The 12 points along the direction vanish with it, which leaves only the fixed distances from
  // the tip.
  EXPECT_EQ(tags[0].pos, (Vec2{50 + 4 + 5, 50 - 8 + 2}));
}

TEST(DirectionHandle, AngleTextAndKnobIds) {
  struct Case {
    double angle;
    std::string want;
  };
  // Uses the fewest digits that give the same double back, so 45 has no decimals while a third
  // needs sixteen.
  for (const Case& c : {Case{45, "45"}, Case{12.5, "12.5"}, Case{0.1, "0.1"}, Case{-30, "-30"}, Case{1.0 / 3, "0.3333333333333333"}}) {
    EXPECT_EQ(angle_text(c.angle), c.want);
  }
  // Only the sign counts: 1 and 7.5 share one id, while zero goes with the negative side.
  EXPECT_EQ(direction_knob_id(1), direction_knob_id(7.5f));
  EXPECT_EQ(direction_knob_id(0), direction_knob_id(-1));
  EXPECT_NE(direction_knob_id(1), direction_knob_id(-1));
}

}  // namespace
}  // namespace paint_test
}  // namespace tavelo::app::canvas
