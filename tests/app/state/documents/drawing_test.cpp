/*
 * Checks how drawn points become objects in a design and how the points, handles and stitches of
 * those objects are edited afterwards. A test puts the tool, the picks or the draft into the app,
 * calls one operation, then reads back the front document, its edited flag and the toasts. For
 * drawing, the tool and its modes are set first, points are pushed into the draft, and finishing
 * turns them into an object, a guide or a message. The table tests build a new app for each row,
 * so a toast, selection or edited flag from one row cannot satisfy or spoil the next.
 */
#include "app/state/documents/drawing.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"
#include "stitch/stitch.hpp"

namespace {

using namespace state_test;
using tavelo::ObjectId;
using tavelo::ThreadIndex;
using tavelo::design::EmbObject;
using tavelo::design::Node;
using tavelo::design::NodeKind;
using tavelo::geom::Pt;

namespace design = tavelo::design;

// The kind of shape an object has, as agents name it.
std::string kind_of(const EmbObject& o) {
  // One Path type serves two kinds: the closed flag alone separates an outline from a line. The
  // last return takes whatever the four tests let through, so a new shape type would be reported
  // as stitches until it gets a test here.
  if (const auto* p = std::get_if<design::Path>(&o.shape)) return p->closed ? "outline" : "line";
  if (std::holds_alternative<design::Area>(o.shape)) return "shape";
  if (std::holds_alternative<design::Column>(o.shape)) return "column";
  if (std::holds_alternative<design::Text>(o.shape)) return "lettering";
  return "stitches";
}

// Points come in pairs that share an x, the even ones at y 0 and the odd ones at y 5. Four give
// (0, 0), (0, 5), (4, 0), (4, 5), since i / 2 is an integer division. Read as two edges, the even
// points are one straight rail and the odd points the other.
std::vector<Pt> zigzag(std::size_t count) {
  std::vector<Pt> out;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = 4.0 * static_cast<double>(i / 2);
    out.push_back({x, i % 2 == 0 ? 0.0 : 5.0});
  }
  return out;
}

// The first corner is not repeated at the end: closing the ring is left to the Path's closed flag
// or to the Area that holds it. The list therefore has four nodes, and index 4 is already past its
// end.
std::vector<Node> square_ring() {
  return {Node::corner({0, 0}), Node::corner({10, 0}), Node::corner({10, 10}), Node::corner({0, 10})};
}

// The fixture serves the tests that work on a single app. Its helpers always go through app.front,
// so after a tab change they read and write whichever document is then in front.
struct DrawingTest : StateTest, ::testing::Test {
  Design& design_() { return app.front.design; }
  ObjectId add(design::Shape shape, Style style = Style::Run) {
    return design_().add(std::move(shape), style, ThreadIndex{0});
  }
};

// Every branch of finishing a draft, in the order they are tried: what each makes,
// what it says, and what it leaves behind. The draft always ends empty, and the guide
// and continued-line targets are always taken.
TEST(DrawingFinish, EveryBranchAsOneTable) {
  // Guide and Continue point at an object that is in the design. ContinueGone uses an id that was
  // never added, standing for a line that was deleted while it was being continued.
  enum class Target : std::uint8_t { None, Guide, Continue, ContinueGone };
  struct Case {
    const char* name;
    Tool tool;
    std::size_t points;
    // Rows are filled by position up to tool_after, so a member added in the middle shifts the
    // values of every row after it. The four flags in a row are therefore close, omit_last,
    // two_edges and from_outline, in that order.
    bool close = false;
    bool omit_last = false;
    bool two_edges = false;
    bool from_outline = false;
    Target target = Target::None;
    std::size_t outline_lines = 0;  // >0: an outline of a 10 mm square waits with that many lines across
    // expected
    std::string made = "";  // kind of the new or changed object; empty: nothing
    std::size_t nodes = 0;  // its first node list's length (a column: each rail's)
    // Exact for a column drawn as two edges. For one made from an outline, only none against at
    // least one is compared, so the 1 in that row means one or more.
    std::size_t rungs = 0;
    std::string toast = "";
    bool error = false;
    // True when the closed outline has been stored and the draft is waiting for lines across it;
    // no object exists at that stage.
    bool outline_waits = false;
    Tool tool_after = Tool::Run;
  };
  // Some rows differ in one value to pin a limit. Closing needs three points, so two with close
  // set still give an open line. Two edges need two points on each side: five points split 3 and 2
  // and give rails of two nodes, the unpaired point being left out, while three points split 2 and
  // 1 and give nothing. The guide row with two edges set shows which branch is tried first.
  const Case cases[] = {
      {"run, double-click on two points", Tool::Run, 2, false, false, false, false, Target::None, 0, "line", 2, 0, "",
       false, false, Tool::Run},
      {"run, three points closed on the first", Tool::Run, 3, true, false, false, false, Target::None, 0, "outline", 3,
       0, "", false, false, Tool::Run},
      {"run, two points cannot close", Tool::Run, 2, true, false, false, false, Target::None, 0, "line", 2, 0, "",
       false, false, Tool::Run},
      {"run, one point", Tool::Run, 1, false, false, false, false, Target::None, 0, "", 0, 0, "", false, false,
       Tool::Run},
      {"fill, two points", Tool::Fill, 2, false, false, false, false, Target::None, 0, "", 0, 0, "", false, false,
       Tool::Fill},
      {"fill, three points", Tool::Fill, 3, false, false, false, false, Target::None, 0, "shape", 3, 0, "", false,
       false, Tool::Fill},
      {"satin, two points", Tool::Satin, 2, false, false, false, false, Target::None, 0, "line", 2, 0, "", false,
       false, Tool::Satin},
      {"other tool", Tool::Select, 4, false, false, false, false, Target::None, 0, "", 0, 0, "", false, false,
       Tool::Select},
      {"two edges, five points", Tool::Satin, 5, false, false, true, false, Target::None, 0, "column", 2, 0, "", false,
       false, Tool::Satin},
      {"two edges, six points", Tool::Satin, 6, false, true, true, false, Target::None, 0, "column", 3, 1, "", false,
       false, Tool::Satin},
      {"two edges, three points", Tool::Satin, 3, false, false, true, false, Target::None, 0, "", 0, 0, "", false,
       false, Tool::Satin},
      {"guide of an object", Tool::Angle, 3, false, false, false, false, Target::Guide, 0, "guide", 3, 0,
       "Guide set: the fill rows now follow it", false, false, Tool::Select},
      {"guide, one point", Tool::Angle, 1, false, false, false, false, Target::Guide, 0, "", 0, 0, "", false, false,
       Tool::Angle},
      {"guide wins over two edges", Tool::Satin, 4, false, false, true, false, Target::Guide, 0, "guide", 4, 0,
       "Guide set: the fill rows now follow it", false, false, Tool::Select},
      {"outline satin, the outline", Tool::Satin, 3, true, false, false, true, Target::None, 0, "", 0, 0,
       "Now drag lines across the outline where the stitches run: the first and last are its ends. Return makes the "
       "satin.",
       false, true, Tool::Satin},
      {"outline satin, two points make a satin line", Tool::Satin, 2, false, false, false, true, Target::None, 0,
       "line", 2, 0, "", false, false, Tool::Satin},
      {"outline satin, one line across", Tool::Satin, 0, false, false, false, true, Target::None, 1, "", 0, 0,
       "An outline satin needs two lines across it at least, each crossing the outline twice: its ends.", true, false,
       Tool::Satin},
      {"outline satin, three lines across", Tool::Satin, 0, false, false, false, true, Target::None, 3, "column", 0, 1,
       "", false, false, Tool::Satin},
      {"continued line", Tool::Run, 4, false, false, false, false, Target::Continue, 0, "continued", 4, 0, "", false,
       false, Tool::Run},
      {"continued line, one point", Tool::Run, 1, false, false, false, false, Target::Continue, 0, "", 0, 0, "", false,
       false, Tool::Run},
      {"continued line that is gone", Tool::Run, 3, false, false, false, false, Target::ContinueGone, 0, "", 0, 0, "",
       false, false, Tool::Run},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateTest t;
    App& app = t.app;
    Design& d = app.front.design;
    // An area, so that continuing it shows a change: the square also has four nodes, the same
    // number as the continued row draws, and only the kind turning from shape to line tells the
    // two apart.
    const ObjectId existing = d.add(design::Area{{square_ring()}}, Style::Tatami, ThreadIndex{0});
    app.tool = c.tool;
    app.satin_two_edges = c.two_edges;
    app.satin_outline = c.from_outline;
    // Differs from the existing object's thread 0, so the colour check further down can only pass
    // if the new object took the new-object colour.
    app.front.new_color = ThreadIndex{2};
    if (c.target == Target::Guide) app.front.guide_for = existing;
    if (c.target == Target::Continue) app.continuing = existing;
    if (c.target == Target::ContinueGone) app.continuing = ObjectId{77};
    if (c.outline_lines > 0) {
      // Puts the app where it stands after the outline has been drawn, without going through that
      // step, so these rows test only what finishing does with the lines.
      app.front.satin_outline = square_ring();
      for (std::size_t i = 0; i < c.outline_lines; ++i) {
        // The lines stand at x 1, 5 and 9 for three of them, all inside the 10 mm square, and run
        // from y -2 to y 12. Each one so crosses the bottom and the top edge, which makes the two
        // crossings an end needs. A fourth would stand at x 13 and miss the square.
        const double x = 1.0 + 4.0 * static_cast<double>(i);
        app.front.outline_lines.emplace_back(Pt{x, -2.0}, Pt{x, 12.0});
      }
    }
    for (const Pt& p : zigzag(c.points)) app.push_draft(p.x, p.y, false, std::nullopt);
    // Taken after the draft is filled and before it is finished, so a difference in the count
    // comes from finishing alone. It is 1 here, the existing area.
    const std::size_t before = d.objects.size();

    finish_draft_omitting(app, c.close, c.omit_last);

    EXPECT_TRUE(app.front.draft.empty());
    EXPECT_TRUE(app.front.draft.curves.empty() && app.front.draft.handles.empty());
    EXPECT_FALSE(app.front.guide_for);
    EXPECT_FALSE(app.continuing);
    EXPECT_EQ(app.tool, c.tool_after);
    EXPECT_EQ(app.front.satin_outline.has_value(), c.outline_waits);
    if (c.outline_lines > 0) {
      EXPECT_TRUE(app.front.outline_lines.empty());
    }
    // The whole list is compared, text and error flag together, so a row with no expected toast
    // also fails when something is said that should not be.
    std::vector<std::pair<std::string, bool>> said;
    if (!c.toast.empty()) said.emplace_back(c.toast, c.error);
    std::vector<std::pair<std::string, bool>> got;
    for (const Toast& toast : app.toasts) got.emplace_back(toast.text, toast.error);
    EXPECT_EQ(got, said);

    // Both the history mark and the edited flag must follow the design: a branch that makes
    // nothing must not leave an undo step or an unsaved document behind, even if it shows a toast
    // or stores an outline.
    const bool changed = !c.made.empty();
    EXPECT_EQ(app.front.history.changed, changed);
    EXPECT_EQ(app.front.edited, changed);
    if (c.made.empty()) {
      EXPECT_EQ(d.objects.size(), before);
      continue;
    }
    // These two change the existing object in place. The object count stays the same, and that
    // object ends up selected.
    if (c.made == "guide" || c.made == "continued") {
      EXPECT_EQ(d.objects.size(), before);
      EXPECT_EQ(app.front.selection, std::vector<ObjectId>{existing});
      const EmbObject& o = *d.get(existing);
      if (c.made == "guide") {
        ASSERT_TRUE(o.guide);
        EXPECT_EQ(o.guide->size(), c.nodes);
        // The guide is kept beside the shape, so the object is still an area after it gets one.
        EXPECT_EQ(kind_of(o), "shape");
      } else {
        EXPECT_EQ(kind_of(o), "line");
        EXPECT_EQ(o.shape.nodes().size(), c.nodes);
      }
      continue;
    }
    // An assertion and not an expectation, because the lines below read the last object and would
    // otherwise inspect the existing area.
    ASSERT_EQ(d.objects.size(), before + 1);
    const EmbObject& o = d.objects.back();
    EXPECT_EQ(app.front.selection, std::vector<ObjectId>{o.id});
    EXPECT_EQ(kind_of(o), c.made);
    EXPECT_EQ(o.color, ThreadIndex{2});
    if (const auto* column = std::get_if<design::Column>(&o.shape)) {
      EXPECT_EQ(o.style, Style::Satin);
      // Zero leaves the rail length unchecked. The outline satin row uses it, as its rails are cut
      // from the outline and their node count is not part of what the row promises.
      if (c.nodes > 0) {
        EXPECT_EQ(column->left.size(), c.nodes);
        EXPECT_EQ(column->right.size(), c.nodes);
      }
      EXPECT_EQ(column->rungs.size() >= 1, c.rungs >= 1);
      if (c.two_edges) {
        EXPECT_EQ(column->rungs.size(), c.rungs);
        EXPECT_EQ(o.params.omit_last, c.omit_last);
        // The rails take the points alternately: even positions left, odd right.
        EXPECT_EQ(column->left.front().p, zigzag(1).front());
        // The first point drawn, (0, 0), starts the left rail and the second, (0, 5), starts the
        // right one.
        EXPECT_EQ(column->right.front().p, zigzag(2).back());
      }
    } else {
      EXPECT_EQ(o.shape.nodes().size(), c.nodes);
      // A line drawn with the satin tool has the line kind but the satin style, so the style has
      // to be derived from the tool and not from the kind.
      const Style expected = c.tool == Tool::Fill ? app.fill_style : c.tool == Tool::Satin ? Style::Satin : app.line_style;
      EXPECT_EQ(o.style, expected);
    }
  }
}

// The draft keeps three parallel lists: points, curve flags and handles. This checks that they
// line up again after points were added to the first list only, and then what kind of node each
// combination becomes.
TEST_F(DrawingTest, DraftPointsBecomeNodesByTheirFlagsAndHandles) {
  app.push_draft(0, 0, false, std::nullopt);
  app.push_draft(5, 0, true, std::nullopt);
  app.push_draft(10, 0, false, Pt{1.0, 2.0});
  // Points appended without flags, as another tool may do, count as plain corners.
  app.front.draft.points.push_back({15, 0});
  // Now there are five points but only three flags and three handles. The next push_draft has to
  // fill in the two missing entries first; otherwise the flag and handle of (25, 0) would land on
  // (15, 0).
  app.front.draft.points.push_back({20, 0});
  app.push_draft(25, 0, true, Pt{0.0, -1.0});
  const auto& draft = app.front.draft;
  ASSERT_EQ(draft.points.size(), 6u);
  EXPECT_EQ(draft.curves, (std::vector<bool>{false, true, false, false, false, true}));
  ASSERT_EQ(draft.handles.size(), 6u);
  EXPECT_FALSE(draft.handles[3]);

  // A handle makes a smooth node whose incoming handle is the outgoing one mirrored: (1, 2) gives
  // (-1, -2). It also outranks the curve flag, as the last point has both and becomes Smooth. A
  // flag without a handle gives a Curve node with no handles.
  const std::vector<Node> nodes = drawing::draft_nodes(draft.points, draft.curves, draft.handles);
  const std::vector<Node> expected = {
      Node::corner({0, 0}),
      Node{{5, 0}, NodeKind::Curve, std::nullopt, std::nullopt},
      Node{{10, 0}, NodeKind::Smooth, Pt{-1.0, -2.0}, Pt{1.0, 2.0}},
      Node::corner({15, 0}),
      Node::corner({20, 0}),
      Node{{25, 0}, NodeKind::Smooth, Pt{0.0, 1.0}, Pt{0.0, -1.0}},
  };
  EXPECT_EQ(nodes, expected);
  // Shorter flag lists than points read as false and none.
  const std::vector<Pt> three = {{0, 0}, {1, 1}, {2, 2}};
  const std::vector<std::optional<Pt>> no_handles;
  // One flag and no handles for three points: point 0 reads its flag, and point 2 lies past the
  // end of both lists and falls back to a corner.
  const auto plain = drawing::draft_nodes(three, {true}, no_handles);
  EXPECT_EQ(plain[0].kind, NodeKind::Curve);
  EXPECT_EQ(plain[2].kind, NodeKind::Corner);
}

// New lettering gets its own angle, spacing and pull only while nobody has chosen anything for
// satin fill. Settings kept for the style count as a choice even when they equal the factory ones,
// which is what the second row shows.
TEST_F(DrawingTest, NewTextTakesSmallLetterSettingsOnlyOverUntouchedDefaults) {
  struct Case {
    const char* name;
    bool kept_satin_fill;  // params_by_style already holds SatinFill settings
    bool edited;           // the new-object settings differ from the factory ones
    double angle, spacing, pull;
  };
  const Params factory = Params::for_style(Style::SatinFill);
  const Case cases[] = {
      {"untouched", false, false, 0.0, 0.38, 0.15},
      {"kept for the style", true, false, factory.angle, factory.spacing, factory.pull_comp},
      {"edited", false, true, factory.angle, 0.55, factory.pull_comp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateTest t;
    t.app.tool = Tool::Text;
    if (c.kept_satin_fill) t.app.params_by_style[Style::SatinFill] = factory;
    if (c.edited) {
      // The style is set along with the settings, so that the changed spacing belongs to satin
      // fill, the style new lettering takes. The 0.55 has to survive, and the angle and pull must
      // stay at the factory values too.
      t.app.new_params_style = Style::SatinFill;
      t.app.new_params = factory;
      t.app.new_params.spacing = 0.55;
    }
    add_text(t.app, 12.5, -4.0);
    ASSERT_EQ(t.app.front.design.objects.size(), 1u);
    const EmbObject& o = t.app.front.design.objects.front();
    EXPECT_EQ(o.style, Style::SatinFill);
    EXPECT_DOUBLE_EQ(o.params.angle, c.angle);
    EXPECT_DOUBLE_EQ(o.params.spacing, c.spacing);
    EXPECT_DOUBLE_EQ(o.params.pull_comp, c.pull);
    EXPECT_EQ(o.params.small_text, design::params::SmallText::Auto);
    const auto* text = std::get_if<design::Text>(&o.shape);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->lettering(), design::Lettering::make("Your text", {12.5, -4.0}, 12.0));
    // Placing text goes back to the select tool, while adding a shape keeps its tool, as the shape
    // test below checks.
    EXPECT_EQ(t.app.tool, Tool::Select);
    EXPECT_EQ(t.app.front.selection, std::vector<ObjectId>{o.id});
    EXPECT_TRUE(t.app.front.edited && t.app.front.history.changed);
  }
}

TEST_F(DrawingTest, NewShapesAreNamedByKindAndKeepTheirParameters) {
  struct Case {
    design::paths::ShapeKind kind;
    bool outline;
    std::string name;
  };
  const Case cases[] = {
      {design::paths::ShapeKind::Star, false, "Star 12"},
      {design::paths::ShapeKind::Rect, true, "Rectangle 12"},
      {design::paths::ShapeKind::Ellipse, false, "Ellipse 12"},
      {design::paths::ShapeKind::Polygon, true, "Polygon 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateTest t;
    t.app.tool = Tool::Shape;
    t.app.new_spec.kind = c.kind;
    t.app.shape_outline = c.outline;
    // The number in the name comes from the id the object receives, so fixing the next id at 12
    // makes the expected names predictable.
    t.app.front.design.next_id = ObjectId{12};
    // Dragged from the upper corner to the lower one. The expected outline is built from -20, -10
    // to 20, 10, so the direction of the drag must not matter.
    add_shape(t.app, {20, 10}, {-20, -10});
    ASSERT_EQ(t.app.front.design.objects.size(), 1u);
    const EmbObject& o = t.app.front.design.objects.front();
    EXPECT_EQ(o.name, c.name);
    EXPECT_EQ(o.spec, t.app.new_spec);
    EXPECT_EQ(kind_of(o), c.outline ? "outline" : "shape");
    EXPECT_EQ(o.style, c.outline ? t.app.line_style : t.app.fill_style);
    EXPECT_EQ(o.shape.nodes(), design::paths::outline(t.app.new_spec, -20, -10, 20, 10));
    EXPECT_EQ(t.app.front.selection, std::vector<ObjectId>{o.id});
    EXPECT_EQ(t.app.tool, Tool::Shape);
  }
}

TEST_F(DrawingTest, AddHandlesAtOpenEndsAndAroundClosedLists) {
  struct Case {
    const char* name;
    bool closed;
    bool smooth_elsewhere;  // the list already has a Smooth node without handles
    std::size_t index;
    NodeKind kind;
    std::optional<Pt> h_in;   // exact where a neighbour rule gives it
    std::optional<Pt> h_out;
    bool in_present;
    bool out_present;
    bool two_nodes = false;  // the list is (0, 0), (3, 0) only
  };
  // Where a handle is exact, it reaches a third of the way to the neighbour. From (0, 0) to (3, 0)
  // that is (1, 0); from (6, 3) back to (3, 0) it is (-1, -1). The open ends get a handle only on
  // the side that has a neighbour. Where both neighbours exist and differ, just the presence of
  // the handles is checked.
  const Case cases[] = {
      {"first of an open list", false, false, 0, NodeKind::Curve, std::nullopt, Pt{1.0, 0.0}, false, true},
      {"last of an open list", false, false, 2, NodeKind::Curve, Pt{-1.0, -1.0}, std::nullopt, true, false},
      {"middle of an open list", false, false, 1, NodeKind::Curve, std::nullopt, std::nullopt, true, true},
      {"first of a closed list", true, false, 0, NodeKind::Curve, std::nullopt, std::nullopt, true, true},
      {"last of a closed list", true, false, 2, NodeKind::Curve, std::nullopt, std::nullopt, true, true},
      {"beside a classic smooth node", false, true, 2, NodeKind::Smooth, std::nullopt, std::nullopt, true, false},
      // With one neighbour on both sides the automatic handles vanish: both come from
      // the neighbour rule, the previous one found by wrapping around.
      {"a closed pair wraps around", true, false, 0, NodeKind::Curve, Pt{1.0, 0.0}, Pt{1.0, 0.0}, true, true, true},
      {"the end of an open pair", false, false, 1, NodeKind::Curve, Pt{-1.0, 0.0}, std::nullopt, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateTest t;
    std::vector<Node> nodes = {Node::corner({0, 0}), Node::corner({3, 0}), Node::corner({6, 3})};
    if (c.smooth_elsewhere) nodes[1].kind = NodeKind::Smooth;
    if (c.two_nodes) nodes.pop_back();
    const ObjectId id = t.app.front.design.add(design::Path{nodes, c.closed}, Style::Run, ThreadIndex{0});
    // An empty block list is enough: only the pointer matters, which must be null afterwards
    // because stitches made from the old curve no longer fit.
    t.app.front.design.get(id)->cached_blocks = std::make_shared<const std::vector<tavelo::Block>>();
    add_handles(t.app, id, c.index);
    const EmbObject& o = *t.app.front.design.get(id);
    const Node& n = std::get<design::Path>(o.shape).nodes[c.index];
    EXPECT_EQ(n.kind, c.kind);
    EXPECT_EQ(n.h_in.has_value(), c.in_present);
    EXPECT_EQ(n.h_out.has_value(), c.out_present);
    if (c.h_in) {
      EXPECT_EQ(n.h_in, c.h_in);
    }
    if (c.h_out) {
      EXPECT_EQ(n.h_out, c.h_out);
    }
    EXPECT_EQ(o.cached_blocks, nullptr);
    EXPECT_TRUE(t.app.front.edited);
  }
  // A point that is not there changes nothing.
  StateTest t;
  const ObjectId id = t.app.front.design.add(design::Path{square_ring(), false}, Style::Run, ThreadIndex{0});
  // A full copy, so the comparison covers the whole design and not just the nodes. Index 4 is one
  // past the end of the square, and id 99 is not in the design.
  const Design before = t.app.front.design;
  add_handles(t.app, id, 4);
  add_handles(t.app, ObjectId{99}, 0);
  EXPECT_EQ(t.app.front.design, before);
  EXPECT_FALSE(t.app.front.edited);
}

// The picks live in two places, the primary point and the list, and a point may be in both or
// twice in the list. Operations that take each index once depend on this merged form: 5 with {2,
// 5} gives {2, 5}.
TEST_F(DrawingTest, PickedPointsAreSortedAndUnique) {
  app.front.primary_point = 5;
  app.front.picked_points = {2, 5};
  EXPECT_EQ(picked_points(app), (std::vector<std::size_t>{2, 5}));
  app.front.primary_point.reset();
  app.front.picked_points = {9, 1, 9, 4};
  EXPECT_EQ(picked_points(app), (std::vector<std::size_t>{1, 4, 9}));
}

// A closed list keeps at least three nodes and an open one two. Deletion goes as far as the limit
// allows: two picks from a closed four remove one node, refuse the other and still count as an
// edit. A pick past the end is passed over without a toast.
TEST_F(DrawingTest, DeleteNodeKeepsEachListsMinimum) {
  struct Case {
    const char* name;
    bool closed;
    std::size_t nodes;
    std::vector<std::size_t> picks;
    std::size_t left;
    bool refused;
  };
  const Case cases[] = {
      {"two of a closed three", true, 3, {0, 2}, 3, true},
      {"one of a closed four", true, 4, {1}, 3, false},
      {"two of a closed four", true, 4, {0, 3}, 3, true},
      {"two of an open three", false, 3, {0, 1}, 2, true},
      {"one of an open three", false, 3, {2}, 2, false},
      {"one of an open two", false, 2, {0}, 2, true},
      {"a pick past the end", false, 3, {7}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateTest t;
    std::vector<Node> nodes;
    for (std::size_t i = 0; i < c.nodes; ++i) {
      const double a = static_cast<double>(i);
      // The points lie on a parabola, (0, 0), (10, 1), (20, 4), (30, 9), so no two coincide and no
      // three are on one line.
      nodes.push_back(Node::corner({10.0 * a, a * a}));
    }
    const ObjectId id = t.app.front.design.add(design::Path{nodes, c.closed}, Style::Run, ThreadIndex{0});
    t.app.front.selection = {id};
    // The first pick becomes the primary point and the rest go into the list, so both stores have
    // to be read for the two-pick rows to come out right.
    t.app.front.primary_point = c.picks.front();
    t.app.front.picked_points.assign(c.picks.begin() + 1, c.picks.end());
    t.app.front.picked_segment = std::pair<std::size_t, std::size_t>{0, 0};
    delete_node(t.app, false);
    EXPECT_EQ(t.app.front.design.get(id)->shape.nodes().size(), c.left);
    const bool deleted = c.left < c.nodes;
    EXPECT_EQ(t.app.front.edited, deleted);
    // Deleting shifts the indices of later nodes, so the picked segment and primary point are
    // dropped with it. When nothing was removed they still fit and stay.
    EXPECT_EQ(t.app.front.picked_segment.has_value(), !deleted);
    EXPECT_EQ(t.app.front.primary_point.has_value(), !deleted);
    std::vector<std::pair<std::string, bool>> expected;
    if (c.refused) expected.emplace_back("A shape needs at least that many points", true);
    std::vector<std::pair<std::string, bool>> got;
    for (const Toast& toast : t.app.toasts) got.emplace_back(toast.text, toast.error);
    EXPECT_EQ(got, expected);
  }
}

TEST_F(DrawingTest, DeleteNodeRefusesLinkedOffsetsAndNeedsASelection) {
  const ObjectId source = add(design::Area{{square_ring()}}, Style::Tatami);
  const ObjectId offset = add(design::Path{square_ring(), true});
  design_().get(offset)->link = design::OffsetLink{source, 1.0};
  app.front.primary_point = 0;
  delete_node(app, true);  // nothing selected
  EXPECT_TRUE(app.toasts.empty());
  app.front.selection = {offset};
  delete_node(app, true);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{
                          {"This offset follows its source: detach it to change its points", true}}));
  EXPECT_EQ(design_().get(offset)->shape.nodes().size(), 4u);
  EXPECT_FALSE(app.front.edited);
}

// The first pick is both the primary point and in the list, so a move applied once per entry would
// shift it twice: (2, 0) has to end at (2.5, -1), not (3, -2). Indexes past the end are ignored.
// Text moves by its origin, point 0, and picking point 1 leaves it in place.
TEST_F(DrawingTest, MovePointsMovesEachPickFromWhereItWas) {
  struct Case {
    const char* name;
    design::Shape shape;
    std::vector<std::size_t> picks;
    std::vector<Pt> after;  // edit points afterwards
  };
  const Case cases[] = {
      {"path", design::Path{{Node::corner({0, 0}), Node::corner({1, 0}), Node::corner({2, 0})}, false},
       {2, 0, 9},
       {{0.5, -1}, {1, 0}, {2.5, -1}}},
      {"text at its origin", design::Text{design::Lettering::make("A", {3, 4}, 10)}, {0}, {{3.5, 3}}},
      {"text elsewhere", design::Text{design::Lettering::make("A", {3, 4}, 10)}, {1}, {{3, 4}}},
      {"stitches", design::Stitches{{{{0, 0}}, {{1, 1}}, {{2, 2}}}}, {1, 5}, {{0, 0}, {1.5, 0}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateTest t;
    const ObjectId id = t.app.front.design.add(c.shape, Style::Run, ThreadIndex{0});
    t.app.front.primary_point = c.picks.front();
    t.app.front.picked_points.assign(c.picks.begin(), c.picks.end());  // repeats move once
    move_points(t.app, id, 0.5, -1.0);
    EXPECT_EQ(t.app.front.design.get(id)->edit_points(), c.after);
    EXPECT_TRUE(t.app.front.edited);
  }
}

// Picks are indexes into the stitches as they were before the call. Repeats and indexes past the
// end do not count, neither in what is removed nor in the number the toast gives.
TEST_F(DrawingTest, DeleteStitchesCountsWhatWent) {
  struct Case {
    const char* name;
    std::vector<std::size_t> picks;
    std::size_t left;
    std::string toast;
  };
  const Case cases[] = {
      {"3, 3 and 7", {3, 3, 7}, 8, "Deleted 2 stitches"},
      {"one", {0}, 9, "Deleted 1 stitch"},
      {"past the end", {4, 40}, 9, "Deleted 1 stitch"},
      {"none picked", {}, 10, "Deleted 0 stitches"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateTest t;
    design::Stitches stitches;
    for (int i = 0; i < 10; ++i) stitches.pts.push_back({{static_cast<double>(i), 0.0}});
    const ObjectId id = t.app.front.design.add(stitches, Style::Run, ThreadIndex{0});
    t.app.front.selection = {id};
    t.app.front.picked_stitches = c.picks;
    delete_stitches(t.app);
    const auto& left = std::get<design::Stitches>(t.app.front.design.get(id)->shape).pts;
    EXPECT_EQ(left.size(), c.left);
    // With 3 and 7 gone, the x values are 0, 1, 2, 4, 5, 6, 8, 9, so position 3 holds 4 and
    // position 6 holds 8. Had 7 been applied after 3 was already removed, stitch 8 would have gone
    // and position 6 would hold 7.
    if (c.name == std::string("3, 3 and 7")) {
      EXPECT_EQ(left[3].p.x, 4.0);
      EXPECT_EQ(left[6].p.x, 8.0);
    }
    EXPECT_TRUE(t.app.front.picked_stitches.empty());
    ASSERT_EQ(t.app.toasts.size(), 1u);
    EXPECT_EQ(t.app.toasts.front().text, c.toast);
  }
}

TEST_F(DrawingTest, StitchEditsMakeHandEditsFromGeneratedStitches) {
  const ObjectId id = add(design::Path{{Node::corner({0, 0}), Node::corner({20, 0})}, false});
  std::vector<tavelo::Block> blocks(1);
  blocks[0].points = {{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}};
  // Supplies the generated stitches directly. They are what a first hand edit starts from, so
  // without them the move below would have nothing to copy.
  design_().get(id)->cached_blocks = std::make_shared<const std::vector<tavelo::Block>>(blocks);
  const std::vector<design::ManualStitch> generated = tavelo::stitch::blocks_to_manual(blocks);
  app.front.selection = {id};
  // Stitch 99 does not exist and must be ignored without stopping the move of stitch 1.
  app.front.picked_stitches = {1, 99};
  move_stitches(app, 0.0, 2.0);
  const EmbObject& o = *design_().get(id);
  ASSERT_TRUE(o.manual);
  ASSERT_EQ(o.manual->size(), generated.size());
  EXPECT_EQ((*o.manual)[1].p, (generated[1].p + Pt{0.0, 2.0}));
  EXPECT_EQ((*o.manual)[2].p, generated[2].p);
  // The first edit copies the generated stitches into the object's manual list and drops the
  // cached blocks, which no longer show what will be sewn.
  EXPECT_EQ(o.cached_blocks, nullptr);
  EXPECT_TRUE(app.front.edited);

  discard_hand_edits(app, id);
  EXPECT_FALSE(design_().get(id)->manual);
  EXPECT_EQ(app.toasts.back().text, "Hand edits discarded; the stitches follow the settings again");
  const std::size_t said = app.toasts.size();
  discard_hand_edits(app, id);  // nothing left to discard
  discard_hand_edits(app, ObjectId{99});
  // Neither an object without hand edits nor an unknown id may add a toast, so the count is
  // compared and not the last text, which would look the same.
  EXPECT_EQ(app.toasts.size(), said);

  // Without generated stitches there is nothing to edit, and the toast says so.
  app.front.edited = false;
  app.front.picked_stitches = {0};
  delete_stitches(app);
  EXPECT_FALSE(design_().get(id)->manual);
  EXPECT_FALSE(app.front.edited);
  EXPECT_EQ(app.toasts.back().text, "Deleted 0 stitches");
  // Nothing selected: not a word.
  app.front.selection.clear();
  delete_stitches(app);
  EXPECT_EQ(app.toasts.back().text, "Deleted 0 stitches");
  // Exactly one more than before: the call with a selection spoke once, and the one without a
  // selection added nothing.
  EXPECT_EQ(app.toasts.size(), said + 1);
}

}  // namespace

namespace {

// A guide path being drawn ends with the tool that draws it and with its document
// leaving the front: a later drawing must not become that object's guide.
TEST_F(DrawingTest, AGuideDrawingEndsWithANewToolOrAnotherTab) {
  const ObjectId target = add(design::Area{{square_ring()}}, Style::Tatami);
  app.tool = Tool::Run;
  app.front.guide_for = target;
  // The tool is already Run, so this checks that choosing the same tool again ends the guide as
  // well.
  set_tool(app, Tool::Run);
  EXPECT_FALSE(app.front.guide_for);

  app.front.guide_for = target;
  new_design(app, host);
  // Going to the new tab and back brings the first document to the front again, and its pending
  // guide must not have survived the trip. The three points drawn next become a second object,
  // which shows the target was really let go.
  switch_tab(app, 0, host);
  EXPECT_FALSE(app.front.guide_for);
  for (const Pt& p : zigzag(3)) app.push_draft(p.x, p.y, false, std::nullopt);
  finish_draft_omitting(app, false, false);
  ASSERT_EQ(design_().objects.size(), 2u);
  EXPECT_FALSE(design_().objects.front().guide) << "the new line went to the old target";
}

}  // namespace
