/*
 * Sets up small designs, paints the overlay into a recorder and checks the recorded shapes by
 * kind, colour, width and position. A test first writes the document, the tool and the hover
 * state; paint() then runs one frame and returns the shapes in paint order, and filters such as
 * all() and strokes() pick out what is counted. Shapes carry no label, so a mark is recognised by
 * its style alone: a handle by its white fill, a hover outline by its accent stroke. Expected
 * coordinates follow from the view, which puts the origin at (400, 300). The letter box test needs
 * no frame and calls its painting function directly.
 */
#include "app/canvas/overlay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/canvas/layers.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas_input_support.hpp"
#include "canvas_support.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace overlay_test {

namespace {

using namespace tavelo::app;
using namespace tavelo::app::canvas;
using state_test::square;
using tavelo::ObjectId;
using tavelo::design::Node;
using tavelo::geom::Pt;
using zorl::gui::ClippedShape;
namespace shape = zorl::gui::shape;
using Shapes = std::vector<ClippedShape>;

// The overlay painted once into a recording painter over an 800 × 600 canvas at 10
// points a mm, the hoop centre in its middle.
struct OverlayTest : ::testing::Test, canvas_test::CanvasFixture {
  // Starts from no objects, so the counts and the object indices in the tests include only what a
  // test adds.
  OverlayTest() { app.front.design.objects.clear(); }

  // Builds the layer frame anew on each call, so the tool, view and state a test has just set are
  // the ones painted. The painter lives only inside the frame's callback, which is why its shapes
  // are copied out before the callback ends.
  Shapes paint() {
    Shapes out;
    (void)driver.frame([&](zorl::gui::Region& r) {
      // The context belongs to the running frame, so the surface gets it here, before the overlay
      // paints with it.
      surface.ctx = &r.ctx();
      zorl::gui::RecordingPainter painter;
      const LayerFrame f{app, surface, painter, view, tokens, input, hover};
      paint_objects_overlay(f);
      out = painter.shapes();
    });
    return out;
  }

  View view = canvas_test::view_at(10);
  zorl::theme::Tokens tokens = zorl::theme::Tokens::dark();
  CanvasInput input;
  // Stays empty in these tests: the highlights they check come from the hovered ids in the canvas
  // state, not from a pointer position.
  std::optional<ScreenPt> hover;
};

// Compares the width without a tolerance, so a stroke that is off by a rounding step does not
// count as a match.
bool same(zorl::gui::Stroke s, float width, Color c) { return s.width == width && s.color == c; }

// Keeps paint order, so element 0 is the shape painted first. Callers name S themselves; that is
// what lets a lambda convert to the std::function parameter, since S could not be deduced from a
// lambda.
template <class S>
std::vector<S> all(const Shapes& shapes, const std::function<bool(const S&)>& keep = [](const S&) { return true; }) {
  std::vector<S> out;
  for (const ClippedShape& c : shapes) {
    if (const auto* s = std::get_if<S>(&c.shape); s && keep(*s)) out.push_back(*s);
  }
  return out;
}
// Outline strokes (open paths) of one width and colour.
std::vector<shape::Path> strokes(const Shapes& shapes, float width, Color c) {
  return all<shape::Path>(shapes, [&](const shape::Path& p) { return same(p.stroke, width, c); });
}
// Gives shapes.size() when nothing matches, which is larger than any real index. The order test
// relies on this to notice a layer that is missing.
std::size_t first_index(const Shapes& shapes, const std::function<bool(const ClippedShape&)>& is) {
  const auto it = std::find_if(shapes.begin(), shapes.end(), is);
  return static_cast<std::size_t>(it - shapes.begin());
}
// The left edge of an outline, used to tell copies apart by where they lie. An empty list gives
// 1e9, which no expected position equals.
float min_x(const std::vector<zorl::gui::Vec2>& points) {
  float m = 1e9f;
  for (const auto& p : points) m = std::min(m, p.x);
  return m;
}
// Icons drawn as text are included, so the rotate icon counts as one entry beside the size label.
std::vector<std::string> texts(const Shapes& shapes) {
  std::vector<std::string> out;
  for (const auto& t : all<shape::Text>(shapes)) out.push_back(t.galley->text);
  return out;
}

// Four copies in a row, of which index 2 is skipped. The offsets are in tenths of a millimetre: at
// 10 points a mm the offset 25 moves a copy by 25 points, so the copies start at 400, 425, 450 and
// 475, and the one at 450 is not sewn.
tavelo::design::ArrayRec array_of(std::vector<ObjectId> members) {
  tavelo::design::ArrayRec a;
  a.id = ObjectId{900};
  a.members = std::move(members);
  a.offsets = {{0, 0}, {25, 0}, {50, 0}, {75, 0}};
  a.skipped = {2};
  return a;
}

// Corner nodes 0.1 mm apart on a straight line; the node count is what matters, as it decides the
// marker size.
tavelo::design::Shape path_of(std::size_t nodes) {
  tavelo::design::Path p;
  for (std::size_t i = 0; i < nodes; ++i) p.nodes.push_back(Node::corner({0.1 * static_cast<double>(i), 0}));
  return p;
}

// The overlay's edge cases, each on its own small design.
TEST_F(OverlayTest, EdgeCases) {
  const Color accent = tokens.accent;
  // One row of the table: `set` prepares the state, then `check` sees what was painted from it.
  // The checks capture the accent by reference, so they may run only while this test function
  // does.
  struct Case {
    const char* what;
    std::function<void(OverlayTest&)> set;
    std::function<void(const Shapes&, const OverlayTest&)> check;
  };
  const Case cases[] = {
      {"hovering an array member lights every sewn copy where it sews",
       [](OverlayTest& t) {
         const ObjectId a = t.add(square(0, 0, 10));
         t.app.front.design.arrays.push_back(array_of({a}));
         canvas_state(t.app).hover_object = a;
       },
       [&](const Shapes& s, const OverlayTest&) {
         std::vector<float> at;
         // Collected in paint order, so the comparison below fixes the order of the copies as well
         // as their places.
         for (const auto& p : strokes(s, 2.0f, accent)) at.push_back(min_x(p.points));
         EXPECT_EQ(at, (std::vector<float>{400, 425, 475})) << "copy 2 is skipped";
         EXPECT_EQ(strokes(s, 3.5f, overlay::shadow_90).size(), 3u) << "each under its shadow";
       }},
      {"the object list's hovered row lights its object",
       [](OverlayTest& t) { canvas_state(t.app).list_hover = t.add(square(0, 0, 10)); },
       [&](const Shapes& s, const OverlayTest&) { EXPECT_EQ(strokes(s, 2.0f, accent).size(), 1u); }},
      {"hovering a selected object adds no hover highlight",
       [](OverlayTest& t) { canvas_state(t.app).hover_object = t.select_new(square(0, 0, 10)); },
       [&](const Shapes& s, const OverlayTest&) {
         // The object is both selected and hovered. The white outline checked next shows that it
         // was painted at all, so the missing accent is not just an empty picture.
         EXPECT_TRUE(strokes(s, 2.0f, accent).empty());
         EXPECT_EQ(strokes(s, 1.0f, overlay::white).size(), 1u) << "the selection outline";
       }},
      {"during a drag there is no hover highlight",
       [](OverlayTest& t) {
         canvas_state(t.app).hover_object = t.add(square(0, 0, 10));
         t.app.front.drag = Drag{Drag::Pan{}};
       },
       [&](const Shapes& s, const OverlayTest&) { EXPECT_TRUE(strokes(s, 2.0f, accent).empty()); }},
      {"an object without stitches of its own shows no entry or exit",
       [](OverlayTest& t) {
         t.select_new(square(0, 0, 10));
         t.add(square(20, 0, 10));
         // The first number of a meta is the object's index. The stitch of kind Top belongs to
         // object 1, and the one of object 0 is travel, so the selected object 0 has nothing that
         // could mark an entry or exit.
         t.app.front.plan.stitches = {{0, 0, tavelo::pattern::Cmd::Stitch}, {10, 0, tavelo::pattern::Cmd::Stitch}};
         t.app.front.plan.metas = {{1, tavelo::StitchKind::Top}, {0, tavelo::pattern::kind_travel}};
       },
       [](const Shapes& s, const OverlayTest&) {
         EXPECT_TRUE(all<shape::Circle>(s, [](const shape::Circle& c) { return c.fill == overlay::entry_green; }).empty());
         EXPECT_TRUE(all<shape::Rect>(s, [](const shape::Rect& r) { return r.fill == overlay::exit_red; }).empty());
       }},
      {"entry and exit sit on the object's first and last plain stitch",
       [](OverlayTest& t) {
         t.select_new(square(0, 0, 10));
         using tavelo::pattern::Cmd;
         // The first stitch is travel and is passed over, so the entry is the second one, at 400 +
         // 20 = 420. The exit is the last one, at (450, 330).
         t.app.front.plan.stitches = {{0, 0, Cmd::Stitch}, {20, 0, Cmd::Stitch}, {50, 30, Cmd::Stitch}};
         t.app.front.plan.metas = {{0, tavelo::pattern::kind_travel}, {0, tavelo::StitchKind::Top},
                                   {0, tavelo::StitchKind::Top}};
       },
       [](const Shapes& s, const OverlayTest&) {
         const auto entry = all<shape::Circle>(s, [](const shape::Circle& c) { return c.fill == overlay::entry_green; });
         ASSERT_EQ(entry.size(), 1u);
         EXPECT_EQ(entry[0].centre.x, 420.0f);  // 2 mm right of the centre
         EXPECT_EQ(entry[0].radius, 4.5f);
         const auto exit = all<shape::Rect>(s, [](const shape::Rect& r) { return r.fill == overlay::exit_red; });
         ASSERT_EQ(exit.size(), 1u);
         // The exit mark is a square reaching 4 points to each side of the stitch: 450 - 4 = 446
         // on the left and 330 + 4 = 334 at the bottom, as y grows downwards.
         EXPECT_EQ(exit[0].rect.min.x, 446.0f);
         EXPECT_EQ(exit[0].rect.max.y, 334.0f);
       }},
      {"a selection that is exactly one array shows the frame and nothing more",
       [](OverlayTest& t) {
         const ObjectId a = t.select_new(square(0, 0, 10));
         t.app.front.design.arrays.push_back(array_of({a}));
       },
       [&](const Shapes& s, const OverlayTest& t) {
         // The frame is recognised by its 1.2 point white dashes; the skipped copy has thinner,
         // dim ones and is checked separately below.
         EXPECT_EQ(all<shape::Dashed>(s, [](const shape::Dashed& d) { return same(d.stroke, 1.2f, overlay::white); }).size(), 1u);
         EXPECT_TRUE(all<shape::Rect>(s, [](const shape::Rect& r) { return r.fill == overlay::white; }).empty());
         EXPECT_TRUE(texts(s).empty()) << "no rotate icon, no size label";
         const auto skipped = all<shape::Dashed>(s, [&](const shape::Dashed& d) { return same(d.stroke, 1.0f, t.tokens.text_dim); });
         ASSERT_EQ(skipped.size(), 1u) << "the skipped copy's frame";
         EXPECT_EQ(min_x(skipped[0].points), 450.0f);
       }},
      {"in sew-out mode the frame keeps its handles but loses its size label",
       [](OverlayTest& t) {
         t.select_new(square(0, 0, 10));
         t.app.front.sewout.held = true;
       },
       [](const Shapes& s, const OverlayTest&) {
         // Four corners and four sides give eight handles, the only white rectangles expected with
         // this tool.
         EXPECT_EQ(all<shape::Rect>(s, [](const shape::Rect& r) { return r.fill == overlay::white; }).size(), 8u);
         EXPECT_EQ(texts(s).size(), 1u) << "the rotate icon only";
       }},
      {"the size label reads width × height under the frame's right end",
       [](OverlayTest& t) { t.select_new(square(0, 0, 10)); },
       [](const Shapes& s, const OverlayTest&) {
         const auto label = all<shape::Text>(s, [](const shape::Text& x) { return x.galley->text == "10.0 \u00D7 10.0 mm"; });
         ASSERT_EQ(label.size(), 1u);
         // The square ends at y = 300 + 10 * 10 = 400, so the text starts 16 points below it.
         EXPECT_EQ(label[0].pos.y, 416.0f) << "10 points below the frame, 2 into the tag";
         // The text's width comes from the font, so its right end is computed from the measured
         // size and compared with a small tolerance.
         EXPECT_NEAR(label[0].pos.x + label[0].galley->size().x, 499.0f, 0.01f) << "its tag ends 10 points inside";
       }},
      {"with 121 nodes the nodes shrink to 5 points whatever the zoom",
       [](OverlayTest& t) {
         t.app.tool = Tool::Points;
         t.select_new(path_of(121), tavelo::design::params::Style::Run);
         // Zoomed in five times closer than the other cases, to show that the node count decides
         // the size here and not the zoom.
         t.view = canvas_test::view_at(50);
       },
       [](const Shapes& s, const OverlayTest&) {
         const auto nodes = all<shape::Rect>(s, [](const shape::Rect& r) { return r.fill == overlay::white; });
         // An exact count also shows that no frame handles are painted with this tool, since they
         // would be white rectangles too.
         ASSERT_EQ(nodes.size(), 121u);
         EXPECT_EQ(nodes[0].rect.width(), 5.0f);
       }},
      {"with 120 nodes at 10 points a mm they keep 8 points; the picked one grows by 3",
       [](OverlayTest& t) {
         t.app.tool = Tool::Points;
         t.select_new(path_of(120), tavelo::design::params::Style::Run);
         t.app.front.primary_point = 3;
       },
       [&](const Shapes& s, const OverlayTest&) {
         const auto nodes = all<shape::Rect>(s, [](const shape::Rect& r) { return r.fill == overlay::white; });
         // The picked node is filled with the accent, so it leaves the white ones: 120 - 1 = 119.
         // It measures 8 + 3 = 11 points.
         ASSERT_EQ(nodes.size(), 119u);
         EXPECT_EQ(nodes[0].rect.width(), 8.0f);
         const auto picked = all<shape::Rect>(s, [&](const shape::Rect& r) { return r.fill == accent; });
         ASSERT_EQ(picked.size(), 1u);
         EXPECT_EQ(picked[0].rect.width(), 11.0f);
       }},
      {"with 3001 hand-placed stitches the markers are 3.5 points",
       [](OverlayTest& t) {
         t.app.tool = Tool::Stitches;
         tavelo::design::Stitches st;
         for (int i = 0; i < 3001; ++i) st.pts.push_back({{0.01 * i, 0}, tavelo::design::ManualCmd::Stitch});
         t.select_new(st, tavelo::design::params::Style::Run);
       },
       [](const Shapes& s, const OverlayTest&) {
         const auto marks = all<shape::Rect>(s, [](const shape::Rect& r) { return r.fill == overlay::white; });
         ASSERT_EQ(marks.size(), 3001u);
         EXPECT_EQ(marks[0].rect.width(), 3.5f);
         // One ghost line joins each pair of neighbours, so 3001 stitches give 3000 lines.
         EXPECT_EQ(all<shape::Segment>(s, [](const shape::Segment& g) { return same(g.stroke, 1.0f, overlay::ghost_white); }).size(), 3000u);
       }},
      {"a text object in the Points tool shows no nodes",
       [](OverlayTest& t) {
         t.app.tool = Tool::Points;
         t.select_new(tavelo::design::Text{}, tavelo::design::params::Style::SatinFill);
       },
       [](const Shapes& s, const OverlayTest&) { EXPECT_TRUE(all<shape::Rect>(s).empty()); }},
      {"angles off with the Angle tool: rungs and angle lines, no fill direction line",
       [](OverlayTest& t) {
         t.app.tool = Tool::Angle;
         tavelo::design::Column c;
         c.left = {Node::corner({0, 0}), Node::corner({0, 10})};
         c.right = {Node::corner({3, 0}), Node::corner({3, 10})};
         c.rungs = {{{0, 5}, {3, 5}}};
         t.select_new(c, tavelo::design::params::Style::Satin);
         // This square has no angle lines of its own. If its fill direction were drawn while
         // angles are off, the 1.6 point lines below would number more than three.
         t.select_new(square(10, 0, 10));
         const ObjectId lined = t.select_new(square(30, 0, 10));
         t.app.front.design.get(lined)->params.angle_lines = {{Pt{30, 0}, Pt{40, 10}}};
       },
       [&](const Shapes& s, const OverlayTest&) {
         const auto lines = [&](float w) {
           return all<shape::Segment>(s, [&](const shape::Segment& g) { return same(g.stroke, w, accent); }).size();
         };
         EXPECT_EQ(lines(1.0f), 1u) << "the rung";
         EXPECT_EQ(lines(1.6f), 3u) << "the column's two ends and the angle line";
         // Each accent line lies on a shadow: one rung, two column ends and one angle line make 4.
         EXPECT_EQ(all<shape::Segment>(s, [](const shape::Segment& g) { return same(g.stroke, 3.0f, overlay::shadow_100); }).size(), 4u);
       }},
      {"indices outside their lists are skipped",
       [](OverlayTest& t) {
         t.app.tool = Tool::Points;
         t.select_new(path_of(3), tavelo::design::params::Style::Run);
         // The pair is the node list and the segment in it. Three open nodes have segments 0 and
         // 1, so 2 is the first index past the end; the point 9 and the unknown object id below
         // are out of range in the same way.
         t.app.front.picked_segment = std::pair<std::size_t, std::size_t>{0, 2};  // an open list of 3 has 2
         t.app.front.primary_point = 9;
         t.app.front.selection.push_back(ObjectId{12345});
       },
       [&](const Shapes& s, const OverlayTest&) {
         EXPECT_TRUE(strokes(s, 2.0f, accent).empty()) << "no segment";
         EXPECT_TRUE(all<shape::Circle>(s).empty()) << "no handles";
         EXPECT_EQ(all<shape::Rect>(s, [](const shape::Rect& r) { return r.fill == overlay::white; }).size(), 3u);
       }},
  };
  // The cases share one fixture, so what a case may change is put back first. A failing ASSERT
  // leaves only that case's check, and the loop goes on to the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OverlayTest& t = *this;
    t.app.front = Doc::blank(tavelo::design::Design{}, 1);
    // Emptied so that a case's first object has index 0, which the hand-written stitch metas count
    // on.
    t.app.front.design.objects.clear();
    // The tool, the hovered ids and the view are not part of the document, so replacing the
    // document does not reset them.
    t.app.tool = Tool::Select;
    canvas_state(t.app).hover_object.reset();
    canvas_state(t.app).list_hover.reset();
    t.view = canvas_test::view_at(10);
    c.set(t);
    c.check(paint(), t);
  }
}

TEST_F(OverlayTest, TheLayersComeInTheirOrder) {
  app.show_outlines = true;
  canvas_state(app).hover_object = add(square(20, 0, 10));
  select_new(square(0, 0, 10));
  const ObjectId hidden = add(square(40, 0, 10));
  app.front.design.get(hidden)->visible = false;
  const Shapes s = paint();
  const auto is = [&](float w, Color c) {
    // Captures by value because the returned predicate outlives the width and colour it was made
    // from.
    return [=](const ClippedShape& x) {
      const auto* p = std::get_if<shape::Path>(&x.shape);
      return p != nullptr && same(p->stroke, w, c);
    };
  };
  EXPECT_EQ(strokes(s, 1.0f, overlay::outline_ink).size(), 2u) << "hidden objects get no outline";
  const std::size_t outline = first_index(s, is(1.0f, overlay::outline_ink));
  const std::size_t hovered = first_index(s, is(2.0f, tokens.accent));
  const std::size_t picked = first_index(s, is(1.0f, overlay::white));
  const std::size_t frame = first_index(s, [](const ClippedShape& x) { return std::holds_alternative<shape::Dashed>(x.shape); });
  EXPECT_LT(outline, hovered);
  EXPECT_LT(hovered, picked);
  EXPECT_LT(picked, frame);
  // A missing shape has the index s.size(). This line proves the frame was found, and through the
  // chain of comparisons above it that the other three were found too.
  EXPECT_LT(frame, s.size());
}

TEST_F(OverlayTest, TheWidthToolShowsEveryStopAndRingsThePickedOne) {
  app.tool = Tool::Width;
  tavelo::design::Path p;
  p.nodes = {Node::corner({0, 0}), Node::corner({20, 0})};
  const ObjectId id = select_new(p, tavelo::design::params::Style::Satin);
  // A stop is a position along the path from 0 to 1 and the width there, so the picked stop 1 is
  // the one in the middle.
  app.front.design.get(id)->params.width_stops = {{0.0, 2.0}, {0.5, 4.0}, {1.0, 2.0}};
  app.front.picked_stop = 1;
  // Checked first, so a selection the width tool does not accept fails here and not as a confusing
  // count of zero.
  ASSERT_TRUE(width_target(app));
  const Shapes s = paint();
  const auto diamonds = all<shape::Path>(s, [&](const shape::Path& x) { return x.closed && x.fill == tokens.accent; });
  EXPECT_EQ(diamonds.size(), 3u);
  // One stop is picked, so two circles of this radius are its share; rings on the other stops
  // would raise the count.
  EXPECT_EQ(all<shape::Circle>(s, [](const shape::Circle& c) { return c.radius == 7.5f; }).size(), 2u);
  EXPECT_EQ(all<shape::Segment>(s, [&](const shape::Segment& g) { return same(g.stroke, 2.0f, tokens.accent); }).size(), 1u);
}

TEST_F(OverlayTest, LetterBoxesDashTheHoveredLetterInTheAccent) {
  zorl::gui::RecordingPainter painter;
  tavelo::geom::BBox a, b, empty;
  a.include({0, 0});
  a.include({5, 8});
  b.include({6, 0});
  b.include({10, 8});
  // The number beside a box identifies the letter and is not its place in the list: hovering 3
  // picks the last of three boxes. The empty one in the middle must not shift this match.
  const std::vector<overlay::LetterBox> boxes{{a, 0}, {empty, 1}, {b, 3}};
  overlay::paint_letter_boxes(painter, view, boxes, 3, tokens.accent);
  const auto dashed = all<shape::Dashed>(painter.shapes());
  ASSERT_EQ(dashed.size(), 2u) << "a letter without points has no box";
  EXPECT_TRUE(same(dashed[0].stroke, 1.0f, overlay::letter_grey));
  EXPECT_TRUE(same(dashed[1].stroke, 1.6f, tokens.accent));
  // The letter starts at x = 0, which is 400 on screen, and 400 - 2 = 398.
  EXPECT_EQ(dashed[0].points[0].x, 398.0f) << "grown by 2 points";
  EXPECT_EQ(dashed[0].dash, 4.0f);
  EXPECT_EQ(dashed[0].gap, 3.0f);
}

}  // namespace

}  // namespace overlay_test
