// The Points tool's fields as state: which fields a pick shows, a letter's adjustment
// read and written back only on a real edit, its summary, handles as angle and length,
// the tightest-bend readout, and the point edits the fields call on a state over the
// fake window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/state/properties/point_fields.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "design/edit/edit.hpp"
#include "app/state/state_support.hpp"
#include "app/state/canvas/rung_edits.hpp"

namespace state_test {
namespace {

using namespace tavelo;
namespace pf = app::point_fields;
using design::GlyphAdjust;
using design::Node;
using design::NodeKind;

// Corner nodes only, so every segment is straight until a test edits it. Nothing but the nodes is
// set, so the path keeps its default for open or closed.
design::Path open_line(std::vector<geom::Pt> points) {
  design::Path p;
  for (const geom::Pt q : points) p.nodes.push_back(Node::corner(q));
  return p;
}

// A straight column 20 mm long and 4 mm wide with one rung across its middle.
design::Column column() {
  design::Column c;
  c.left = {Node::corner({0, 0}), Node::corner({20, 0})};
  c.right = {Node::corner({0, 4}), Node::corner({20, 4})};
  // The rung's ends sit on the two rails at the same distance, 10 mm from the start, which is the
  // value the rung tests start from.
  c.rungs = {{{10, 0}, {10, 4}}};
  return c;
}

design::Text lettering(std::string text) {
  return design::Text(design::Lettering::make(std::move(text), {0, 0}, 10.0));
}

// ---- the state ----

class PointFieldState : public StateTest, public ::testing::Test {};

TEST_F(PointFieldState, ThePickDecidesTheFieldsInTheirPrecedence) {
  // Three nodes, so points 0 to 2 and segments 0 and 1 are valid picks. The case with point 3
  // below is the first one out of range.
  const ObjectId line = add(open_line({{0, 0}, {10, 0}, {20, 5}}), Style::Run);
  const ObjectId col = add(column(), Style::Satin);
  const ObjectId text = add(lettering("Ab"), Style::SatinFill);
  design::Stitches hand;
  hand.pts = {{{0, 0}, design::ManualCmd::Stitch}, {{1, 1}, design::ManualCmd::Stitch}};
  const ObjectId stitches = add(std::move(hand), Style::Run);
  const ObjectId linked = add(open_line({{0, 0}, {5, 5}}), Style::Run);
  // The default link is enough: having a link at all is what turns the fields into the note, even
  // with a point and a segment picked.
  app.front.design.get(linked)->link = design::OffsetLink{};
  using S = pf::State;
  // The segment pair is the node list first, then the segment inside that list. Read together, the
  // cases give this order: a picked point switches the segment off, and then the rung beats the
  // point; without a point the segment beats the rung. That is why the two column cases differ
  // only in the point and expect Rung and Segment.
  const struct Case {
    std::vector<ObjectId> selection;
    std::optional<std::size_t> point;
    std::optional<std::pair<std::size_t, std::size_t>> segment;
    std::optional<std::size_t> rung;
    std::optional<std::size_t> letter;
    S state;
  } cases[] = {
      {{}, 0, std::nullopt, std::nullopt, std::nullopt, S::NoSelection},
      {{ObjectId{999}}, 0, std::nullopt, std::nullopt, std::nullopt, S::Missing},
      {{text}, std::nullopt, std::nullopt, std::nullopt, 1, S::Letter},
      {{text}, 0, std::nullopt, std::nullopt, std::nullopt, S::LetterHint},
      {{stitches}, 0, std::nullopt, std::nullopt, std::nullopt, S::Stitches},
      // A linked offset shows its note whatever is picked.
      {{linked}, 0, std::pair<std::size_t, std::size_t>{0, 0}, std::nullopt, std::nullopt, S::Follows},
      {{line}, std::nullopt, std::pair<std::size_t, std::size_t>{0, 1}, std::nullopt, std::nullopt, S::Segment},
      // A picked point overrides the segment, and the rung comes before the point.
      {{line}, 1, std::pair<std::size_t, std::size_t>{0, 1}, std::nullopt, std::nullopt, S::Point},
      {{col}, 1, std::pair<std::size_t, std::size_t>{0, 0}, 0, std::nullopt, S::Rung},
      {{col}, std::nullopt, std::pair<std::size_t, std::size_t>{0, 0}, 0, std::nullopt, S::Segment},
      {{line}, 2, std::nullopt, std::nullopt, std::nullopt, S::Point},
      // A point past the nodes shows the nothing-picked state.
      {{line}, 3, std::nullopt, std::nullopt, std::nullopt, S::Nothing},
      {{line}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, S::Nothing},
      // Only the first selected object counts.
      {{line, text}, std::nullopt, std::nullopt, std::nullopt, 0, S::Nothing},
  };
  // Every pick is assigned in every round, so no case inherits a pick from the one before it.
  for (const Case& c : cases) {
    app.front.selection = c.selection;
    app.front.primary_point = c.point;
    app.front.picked_segment = c.segment;
    app.front.picked_rung = c.rung;
    app.front.picked_letter = c.letter;
    EXPECT_EQ(pf::choose(app.front), c.state) << static_cast<int>(c.state);
  }
}

// ---- letters ----

TEST(PointFieldLetters, TheLetterIsTheNthCharacterNotByte) {
  // n counts from zero. In UTF-8 the accented letter takes two bytes, so byte 1 of the second text
  // is the middle of a character while character 1 is "t". The emoji takes four bytes, which puts
  // "b" at byte 5 but at character 2.
  const struct {
    std::string text;
    std::size_t n;
    std::string letter;
  } cases[] = {
      {"Ab", 1, "b"},
      {"\u00e9t\u00e9", 1, "t"},
      {"\u00e9t\u00e9", 2, "\u00e9"},
      {"a\U0001F600b", 2, "b"},
      {"ab\ncd", 3, "c"},  // line breaks count
      {"Ab", 2, " "},      // past the end: a blank
      {"", 0, " "},
  };
  for (const auto& c : cases) EXPECT_EQ(pf::nth_character(c.text, c.n), c.letter) << c.text << " " << c.n;
}

// percent_edit takes the stored factor, the percent the field showed and the percent it holds now.
// If the two percents are equal, or the new one is not finite, the stored factor comes back
// unchanged; otherwise the result is the new percent divided by 100, so 102 gives 1.02.
TEST(PointFieldLetters, APercentFieldStoresOnlyARealEdit) {
  // A third shown as a percent does not come back as a third: storing what the field
  // shows every frame would change the record every frame.
  for (const double factor : {1.0 / 3.0, 1.01}) {
    // Shown and typed are the same value here, as on a frame in which nobody touches the field.
    // The comparison is exact, because even a change in the last bit would count as an edit.
    const double shown = factor * 100.0;
    EXPECT_EQ(pf::percent_edit(factor, shown, shown), factor);
  }
  // Makes sure the case above has a point: going to percent and back really does lose bits for one
  // third, so returning the stored factor differs from recomputing it.
  ASSERT_NE((1.0 / 3.0) * 100.0 / 100.0, 1.0 / 3.0);
  const double factor = 1.01;
  const double shown = factor * 100.0;
  EXPECT_EQ(pf::percent_edit(factor, shown, 102.0), 1.02);
  EXPECT_EQ(pf::percent_edit(factor, shown, std::numeric_limits<double>::quiet_NaN()), factor);
  EXPECT_EQ(pf::percent_edit(factor, shown, std::numeric_limits<double>::infinity()), factor);
  // A stored NaN is the same record as itself, so an idle frame writes nothing back.
  GlyphAdjust odd;
  // NaN never equals itself under ==, so an ordinary field comparison would report a change on
  // every frame for this record.
  odd.width = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(pf::same_record(odd, odd));
  GlyphAdjust other = odd;
  // Setting pull to an explicit zero makes the record differ from one whose pull was left at its
  // default, so the two must not be treated as the same.
  other.pull = 0.0;
  EXPECT_FALSE(pf::same_record(odd, other));
  other = odd;
  other.index = 1;
  EXPECT_FALSE(pf::same_record(odd, other));
  // +0 and -0 are told apart: the record differs to the bit.
  GlyphAdjust zero;
  GlyphAdjust minus_zero;
  // An ordinary == holds 0.0 and -0.0 to be equal, so this case fails if the comparison is ever
  // made by value.
  minus_zero.kern = -0.0;
  EXPECT_FALSE(pf::same_record(zero, minus_zero));
  EXPECT_EQ(pf::finite_or(std::numeric_limits<double>::quiet_NaN(), 2.0), 2.0);
  EXPECT_EQ(pf::finite_or(-3.0, 2.0), -3.0);
}

// The lettering is added while the fixture is built, so each test starts with its own fresh object
// and its own list of letter entries.
class PointFieldWriteBack : public StateTest, public ::testing::Test {
 public:
  ObjectId text = add(lettering("Abc"), Style::SatinFill);
  // Looks the object up again on each call, so the result reflects the latest write. It requires
  // the object to exist and still be lettering: std::get throws for another shape, so it cannot be
  // used once a test has replaced the shape.
  const std::vector<GlyphAdjust>& glyphs() {
    return std::get<design::Text>(app.front.design.get(text)->shape).lettering().glyphs;
  }
};

// Follows one field edit from start to end: read the letter's record, turn the typed percent into
// a factor, write the record back. Typing 100 leaves the width at its default of 1, so nothing is
// stored; typing 101 gives 1.01 and one entry.
TEST_F(PointFieldWriteBack, AWidthOf100LeavesNoEntryAnd101MakesOne) {
  const struct {
    double typed;
    std::size_t entries;
    std::string summary;
  } cases[] = {{100.0, 0, ""}, {101.0, 1, "width 101%"}};
  for (const auto& c : cases) {
    // Empties the list so that the second case does not start from what the first one wrote.
    std::get<design::Text>(app.front.design.get(text)->shape).lettering().glyphs.clear();
    // With no entry stored for the letter, the record comes back with default values and the
    // requested index already filled in. The index is what ties the later write to letter 1.
    GlyphAdjust edited = pf::letter_record(std::get<design::Text>(app.front.design.get(text)->shape).lettering(), 1);
    edited.width = pf::percent_edit(edited.width, edited.width * 100.0, c.typed);
    // The result is true in both cases, although the first stores no entry. It tells that the
    // target could take the edit, not that the list grew.
    ASSERT_TRUE(pf::write_back(app.front.design, text, edited));
    ASSERT_EQ(glyphs().size(), c.entries) << c.typed;
    if (c.entries > 0) {
      EXPECT_EQ(glyphs()[0].index, 1u);
      EXPECT_EQ(pf::summary(glyphs()[0], false), c.summary);
    }
  }
}

TEST_F(PointFieldWriteBack, ALetterSetBackToTheDefaultsIsRemovedAndAGoneLetteringIsLeftAlone) {
  GlyphAdjust moved;
  moved.index = 2;
  moved.dx = 1.0;
  moved.dy = -1.0;
  ASSERT_TRUE(pf::write_back(app.front.design, text, moved));
  ASSERT_EQ(glyphs().size(), 1u);
  // Both dx and dy are set, yet the summary says "moved" once and gives no distances.
  EXPECT_EQ(pf::summary(glyphs()[0], false), "moved");
  // The reset writes the defaults through the same path, which drops the entry; values
  // within 1e-9 of the defaults count as them.
  GlyphAdjust reset;
  // The index has to match the stored entry, since the write finds the letter by it. A dx of 1e-10
  // is inside the 1e-9 tolerance, so the record counts as default and the entry for letter 2 goes
  // away.
  reset.index = 2;
  reset.dx = 1e-10;
  ASSERT_TRUE(pf::write_back(app.front.design, text, reset));
  EXPECT_TRUE(glyphs().empty());
  // A target that is no longer lettering drops the edit.
  app.front.design.get(text)->shape = open_line({{0, 0}, {1, 0}});
  // Another kind of shape and an id that is not in the design both end in false, so the caller can
  // tell that the edit was dropped.
  EXPECT_FALSE(pf::write_back(app.front.design, text, moved));
  EXPECT_FALSE(pf::write_back(app.front.design, ObjectId{999}, moved));
}

TEST(PointFieldLetters, TheSummaryListsTheLettersOwnValuesInOrder) {
  // Starts from a default record and applies one setter, so whatever the summary prints comes from
  // the fields that setter touched.
  const auto with = [](auto set) {
    GlyphAdjust a;
    set(a);
    return a;
  };
  // Kern carries its sign even when positive, while pull has none. Millimetres get one decimal and
  // inches two, so 2.54 mm reads as 0.10 in. A pull of 0.25 prints as 0.2 because 0.25 is an exact
  // tie in binary and rounds to the even digit.
  const struct {
    GlyphAdjust record;
    bool inches;
    std::string summary;
  } cases[] = {
      {with([](GlyphAdjust& a) { a.kern = 0.3; }), false, "kern +0.3 mm"},
      {with([](GlyphAdjust& a) { a.kern = -0.3; }), false, "kern -0.3 mm"},
      {with([](GlyphAdjust& a) { a.kern = 2.54; }), true, "kern +0.10 in"},
      {with([](GlyphAdjust& a) { a.kern = -2.54; }), true, "kern -0.10 in"},
      {with([](GlyphAdjust& a) { a.pull = 0.25; }), false, "pull 0.2 mm"},
      {with([](GlyphAdjust& a) { a.dy = 0.5; }), false, "moved"},
      {with([](GlyphAdjust& a) { a.scale = 1.5; }), false, "size 150%"},
      {with([](GlyphAdjust& a) { a.rotate = -12.0; }), false, "turned -12\u00b0"},
      {with([](GlyphAdjust& a) {
         // The fields are set in the reverse of the order in which the summary lists them, so the
         // expected text shows that the order is fixed and does not follow the edits.
         a.rotate = 5.0;
         a.scale = 0.8;
         a.dx = 1.0;
         a.pull = 0.3;
         a.width = 1.2;
         a.kern = 1.0;
       }),
       false, "kern +1.0 mm, width 120%, pull 0.3 mm, moved, size 80%, turned 5\u00b0"},
      {GlyphAdjust{}, false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pf::summary(c.record, c.inches), c.summary);
}

// ---- points and handles ----

TEST(PointFieldHandles, AHandleRoundTripsThroughItsAngleAndLengthInEveryQuadrant) {
  // The point is away from the origin so that a mix-up between absolute positions and offsets
  // shows. Each handle lies 3 and 4 away along the axes, which makes every length exactly 5.
  const geom::Pt point{3.0, -2.0};
  const struct {
    geom::Pt handle;
    double angle;  // counter-clockwise on the screen, where Y grows downwards
  } cases[] = {
      {{6.0, -6.0}, 53.13010235415598},     // right and up on the screen
      {{0.0, -6.0}, 126.86989764584402},    // left and up
      {{0.0, 2.0}, -126.86989764584402},    // left and down
      {{6.0, 2.0}, -53.13010235415598},     // right and down
  };
  for (const auto& c : cases) {
    // The handle is passed as an absolute position. For (6, -6) the offset from (3, -2) is (3,
    // -4); Y is flipped because it grows downwards, so the angle is atan2(4, 3), about 53.13
    // degrees.
    const pf::Polar p = pf::polar(point, c.handle);
    EXPECT_NEAR(p.angle, c.angle, 1e-9);
    EXPECT_NEAR(p.length, 5.0, 1e-12);
    // The way back has to flip Y again. If only one of the two functions did so, the handle would
    // land mirrored above or below its point.
    const geom::Pt back = pf::handle_at(point, p.angle, p.length);
    EXPECT_NEAR(back.x, c.handle.x, 1e-12);
    EXPECT_NEAR(back.y, c.handle.y, 1e-12);
  }
  // A negative length puts the handle on its point.
  const geom::Pt none = pf::handle_at(point, 40.0, -1.0);
  EXPECT_EQ(none, point);
}

TEST(PointFieldHandles, LabelsAndKindChoices) {
  // The index counts from zero and the label from one. With more than one point picked, the label
  // gives only the number of picks and leaves out both the position and the guide.
  EXPECT_EQ(pf::point_count_label(1, 5, false, 1), "Point 2 of 5");
  EXPECT_EQ(pf::point_count_label(6, 7, true, 0), "Point 7 of 7 of the guide");
  EXPECT_EQ(pf::point_count_label(1, 5, true, 2), "2 points");
  // A closed outline has as many segments as nodes, an open one has one fewer. Zero nodes must
  // give zero in both cases; subtracting one from an unsigned zero would wrap to a huge count.
  EXPECT_EQ(pf::segment_count(0, true), 0u);
  EXPECT_EQ(pf::segment_count(0, false), 0u);
  EXPECT_EQ(pf::segment_count(4, true), 4u);
  EXPECT_EQ(pf::segment_count(4, false), 3u);
  // Smooth and Curve share choice 1, so the choice alone does not tell which of the two a node
  // has. Writing choice 1 back therefore needs a rule of its own, which the point edit tests
  // cover.
  const std::pair<NodeKind, std::uint8_t> kinds[] = {{NodeKind::Corner, 0}, {NodeKind::Smooth, 1},
                                                     {NodeKind::Curve, 1},  {NodeKind::Symmetric, 2},
                                                     {NodeKind::Tangent, 3}};
  for (const auto& [kind, choice] : kinds) EXPECT_EQ(pf::kind_choice(kind), choice);
}

// ---- the curvature readout ----

TEST(PointFieldReadout, TheSatinWarningShowsBelowHalfTheWidthOnly) {
  // The values are the radius, whether the object is satin, and its width. Half of 4.0 is 2.0, so
  // a radius of 1.9 warns and exactly 2.0 does not. The third case has the same tight radius but
  // is not satin, so it stays silent.
  const struct {
    pf::Tightest t;
    std::optional<std::string> warning;
  } cases[] = {
      {{1.9, true, 4.0}, "Too tight for this 4.0 mm satin"},
      {{2.0, true, 4.0}, std::nullopt},
      {{1.9, false, 4.0}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pf::readout_warning(c.t, false), c.warning) << c.t.radius;
  EXPECT_EQ(pf::readout_label({1.9, true, 4.0}, false), "Tightest curve 1.9 mm radius");
  EXPECT_EQ(pf::readout_label({2.54, false, 0.0}, true), "Tightest curve 0.10 in radius");
  // Lengths are compared in millimetres and only the text is converted: 1.0 is below half of 5.08,
  // and 5.08 mm is printed as 0.20 in.
  EXPECT_EQ(pf::readout_warning({1.0, true, 5.08}, true), "Too tight for this 0.20 in satin");
}

class PointFieldCurves : public StateTest, public ::testing::Test {
 public:
  // A smooth open curve: a symmetric middle node that bends it.
  design::Path bend(double dy) {
    // dy shifts the whole curve without changing its form, so two curves built with different dy
    // have the same tightest radius. The tie test depends on that.
    design::Path p;
    p.nodes = {Node::corner({0, dy}), Node{{10, dy + 6}, NodeKind::Symmetric, std::nullopt, std::nullopt},
               Node::corner({20, dy})};
    return p;
  }
};

TEST_F(PointFieldCurves, TheTightestBendWinsAndATieKeepsTheFirstSelected) {
  const ObjectId run = add(bend(0), Style::Run);
  const ObjectId satin = add(bend(30), Style::Satin);
  app.front.design.get(satin)->params.width = 3.0;
  app.front.design.get(satin)->params.width_end = 4.0;
  const ObjectId straight = add(open_line({{0, 60}, {20, 60}}), Style::Run);
  // The expected radius is taken straight from the design layer's report on the same nodes, so the
  // test checks the choice between objects and not the curvature arithmetic.
  const design::edit::CurvatureReport report = design::edit::curvature_report(bend(0).nodes, false, 16);
  ASSERT_TRUE(report.tightest);
  const double radius = report.tightest->radius;

  // The unknown id comes first to show that it is passed over and does not end the search. Both
  // curves have the same radius, so the run wins by being listed before the satin.
  const std::vector<ObjectId> run_first{ObjectId{999}, run, satin};
  const auto a = pf::tightest(app.front.design, run_first);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, (pf::Tightest{radius, false, app.front.design.get(run)->params.width}));
  const std::vector<ObjectId> satin_first{satin, run};
  const auto b = pf::tightest(app.front.design, satin_first);
  ASSERT_TRUE(b);
  // The satin's width is the wider end.
  EXPECT_EQ(*b, (pf::Tightest{radius, true, 4.0}));
  // A NaN end width counts as no end width.
  app.front.design.get(satin)->params.width_end = std::numeric_limits<double>::quiet_NaN();
  // With the end width out of play, the start width of 3.0 is what remains.
  EXPECT_EQ(pf::tightest(app.front.design, satin_first)->width, 3.0);
  // Straight lines give no readout; a bent guide does.
  const std::vector<ObjectId> only_straight{straight};
  EXPECT_FALSE(pf::tightest(app.front.design, only_straight));
  // The object's own path is still straight, so the readout can only come from the guide's nodes.
  app.front.design.get(straight)->guide = bend(0).nodes;
  EXPECT_TRUE(pf::tightest(app.front.design, only_straight));
}

// ---- the point edits ----

class PointEdits : public StateTest, public ::testing::Test {
 public:
  // Dereferences the lookup directly, so the id must belong to an object in the design.
  const design::EmbObject& object(ObjectId id) { return *app.front.design.get(id); }
  const std::vector<Node>& nodes(ObjectId id) { return std::get<design::Path>(object(id).shape).nodes; }
};

TEST_F(PointEdits, TheBulgeFieldBendsTheSegmentToTheTypedValue) {
  const ObjectId id = select_new(open_line({{0, 0}, {10, 0}, {20, 0}}), Style::Run);
  clear_marks();
  // The arguments after the id are the node list, the segment in it and the value. Segment 1 runs
  // from the middle node to the last.
  set_bulge(app, id, 0, 1, 2.5);
  EXPECT_NEAR(design::edit::bulge(nodes(id), 1, false), 2.5, 1e-9);
  // The two segments share the middle node, so this checks that bending one leaves its neighbour
  // straight.
  EXPECT_NEAR(design::edit::bulge(nodes(id), 0, false), 0.0, 1e-9);
  EXPECT_EQ(marks(), true);
  // Nothing to bend, a list that does not exist, or a NaN: no change, no marks.
  for (const auto& [list, segment, value] : {std::tuple{std::size_t{0}, std::size_t{5}, 1.0},
                                             std::tuple{std::size_t{3}, std::size_t{0}, 1.0},
                                             std::tuple{std::size_t{0}, std::size_t{0},
                                                        std::numeric_limits<double>::quiet_NaN()}}) {
    clear_marks();
    // This has to be a copy. nodes() returns a reference to the live list, and comparing that with
    // itself after the edit would succeed whatever happened.
    const std::vector<Node> before = nodes(id);
    set_bulge(app, id, list, segment, value);
    EXPECT_EQ(nodes(id), before);
    EXPECT_EQ(marks(), false);
  }
}

TEST_F(PointEdits, PointKindsApplyToEveryPickedPoint) {
  design::Path p;
  p.nodes = {Node::corner({0, 0}), Node::corner({10, 5}), Node::corner({20, 0}), Node::corner({30, 5})};
  const ObjectId id = select_new(std::move(p), Style::Run);
  // Index 9 is past the four nodes. The valid picks beside it must still be changed.
  const std::vector<std::size_t> picks{1, 2, 9};
  // Corners made smooth take the rule the list follows: with no classic smooth node left
  // in it, the newer one.
  set_point_kind(app, id, picks, 1);
  EXPECT_EQ(nodes(id)[1].kind, NodeKind::Curve);
  EXPECT_EQ(nodes(id)[2].kind, NodeKind::Curve);
  EXPECT_EQ(nodes(id)[0].kind, NodeKind::Corner);
  // A Curve node stays a Curve under "Smooth"; the object still counts as edited.
  std::get<design::Path>(app.front.design.get(id)->shape).nodes[1].kind = NodeKind::Curve;
  clear_marks();
  const std::vector<std::size_t> one{1};
  set_point_kind(app, id, one, 1);
  EXPECT_EQ(nodes(id)[1].kind, NodeKind::Curve);
  // The kind was already right, so the marks are the only sign that the edit went through.
  EXPECT_EQ(marks(), true);
  set_point_kind(app, id, picks, 3);
  EXPECT_EQ(nodes(id)[1].kind, NodeKind::Tangent);
  EXPECT_EQ(nodes(id)[2].kind, NodeKind::Tangent);
  EXPECT_EQ(marks(), true);
  set_point_kind(app, id, picks, 0);
  EXPECT_EQ(nodes(id)[2].kind, NodeKind::Corner);
}

TEST_F(PointEdits, SymmetricMirrorsOwnHandlesAtTheirMeanLength) {
  design::Path p;
  // A node's own handles are offsets from the node, not positions: (-2, 0) and (4, 2) belong to
  // the node at (10, 0). The position and length helpers tested above work with absolute handle
  // positions instead.
  p.nodes = {Node::corner({0, 0}), Node{{10, 0}, NodeKind::Smooth, geom::Pt{-2, 0}, geom::Pt{4, 2}},
             Node::corner({20, 0})};
  const ObjectId id = select_new(std::move(p), Style::Run);
  const std::vector<std::size_t> picks{1};
  set_point_kind(app, id, picks, 2);
  const Node& n = nodes(id)[1];
  EXPECT_EQ(n.kind, NodeKind::Symmetric);
  // Both handles must exist before the lines below read through them.
  ASSERT_TRUE(n.h_in && n.h_out);
  // The incoming handle is 2 long and the outgoing one is the root of 20, about 4.472, so both
  // should end up about 3.236 long.
  const double mean = (2.0 + std::hypot(4.0, 2.0)) / 2.0;
  EXPECT_NEAR(std::hypot(n.h_out->x, n.h_out->y), mean, 1e-12);
  // Only the outgoing length is measured. The incoming handle is checked as its exact opposite,
  // which fixes its length and direction as well.
  EXPECT_NEAR(n.h_in->x, -n.h_out->x, 1e-12);
  EXPECT_NEAR(n.h_in->y, -n.h_out->y, 1e-12);
}

TEST_F(PointEdits, OwnHandlesKeepTheCurveAndLetGoOfIt) {
  design::Path p;
  p.nodes = {Node::corner({0, 0}), Node{{10, 6}, NodeKind::Smooth, std::nullopt, std::nullopt},
             Node::corner({20, 0})};
  const ObjectId id = select_new(std::move(p), Style::Run);
  // Flattened before the edit, as the reference for the shape that is drawn. Turning own handles
  // on should write down the handles the automatic curve already uses, so the outline must not
  // move.
  const std::vector<geom::Pt> before = design::paths::flatten(nodes(id), false);
  const std::vector<std::size_t> picks{1};
  set_own_handles(app, id, picks, true);
  EXPECT_TRUE(nodes(id)[1].h_in && nodes(id)[1].h_out);
  const std::vector<geom::Pt> after = design::paths::flatten(nodes(id), false);
  // Stops here if the counts differ, since the loop below indexes both lists with the same number.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(geom::Pt::dist(after[i], before[i]), 0.0, 1e-9);
  set_own_handles(app, id, picks, false);
  // Switching back removes both handles, so the node is automatic again.
  EXPECT_FALSE(nodes(id)[1].h_in || nodes(id)[1].h_out);
}

TEST_F(PointEdits, ARungEndMovesToTheDistanceTypedAlongItsRail) {
  const ObjectId id = select_new(column(), Style::Satin);
  // Measures afresh on each call how far the given end of rung 0 lies along its rail, so the
  // checks see the state after each edit.
  const auto along = [&](std::uint8_t end) {
    return rung_end_along(app.front.design.objects, id, 0, end);
  };
  ASSERT_TRUE(along(0));
  EXPECT_NEAR(*along(0), 10.0, 1e-9);
  EXPECT_NEAR(*along(1), 10.0, 1e-9);
  // The column has just one rung, so index 1 gives no value, as does an unknown object.
  EXPECT_FALSE(rung_end_along(app.front.design.objects, id, 1, 0));
  EXPECT_FALSE(rung_end_along(app.front.design.objects, ObjectId{999}, 0, 0));
  // Typed distances are kept within the rail, which is 20 mm long: -3 lands at 0 and 25 at 20. A
  // NaN lands at the start. Each value is a distance from the rail's start and not a step from
  // where the previous case left the end.
  const struct {
    double typed;
    double lands;
  } cases[] = {{4.0, 4.0}, {-3.0, 0.0}, {25.0, 20.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0}};
  for (const auto& c : cases) {
    set_rung_end_along(app, id, 0, 1, c.typed);
    EXPECT_NEAR(*along(1), c.lands, 1e-6) << c.typed;
    // Only the end that was edited may move; the other stays at 10, which leaves the rung slanted.
    EXPECT_NEAR(*along(0), 10.0, 1e-9);
  }
}

TEST_F(PointEdits, RungsAreAddedAtThePickedPointAndDeleted) {
  const ObjectId id = select_new(column(), Style::Satin);
  // Returns a copy of the list, so every call shows the rungs as they are at that moment.
  const auto rungs = [&] { return std::get<design::Column>(object(id).shape).rungs; };
  // The left rail's second node, at (20, 0).
  app.front.primary_point = 1;
  add_rung_at_point(app);
  // The new rung goes to the end of the list, so the original keeps index 0. The picked point is
  // used up by the edit and is cleared.
  ASSERT_EQ(rungs().size(), 2u);
  EXPECT_EQ(rungs()[1].first, (geom::Pt{20, 0}));
  EXPECT_FALSE(app.front.primary_point);
  // Picks the original rung, so the one that remains should be the added one, now moved down to
  // index 0. Deleting also clears the pick, which is why the second call further down has nothing
  // to act on.
  app.front.picked_rung = 0;
  clear_marks();
  delete_rung(app);
  ASSERT_EQ(rungs().size(), 1u);
  EXPECT_EQ(rungs()[0].first, (geom::Pt{20, 0}));
  EXPECT_FALSE(app.front.picked_rung);
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{
                          {"Rung added: drag its ends along the edges to turn the stitches there", false},
                          {"Rung removed", false}}));
  // No rung picked: nothing happens.
  delete_rung(app);
  EXPECT_EQ(rungs().size(), 1u);
}

TEST_F(PointEdits, ThePickIsDescribedForScreenReaders) {
  design::Path p;
  p.nodes = {Node::corner({0, 0}), Node{{10, 6}, NodeKind::Smooth, std::nullopt, std::nullopt},
             Node::corner({20, 0})};
  const ObjectId line = select_new(std::move(p), Style::Run);
  // Picked points are numbered through the path and on into the guide: three path nodes and two
  // guide nodes make five, and index 4 is the guide's second node. Segments are instead counted
  // within their own list, so the guide's only segment is list 1, segment 0.
  app.front.design.get(line)->guide = std::vector<Node>{Node::corner({0, 20}), Node::corner({20, 20})};
  const ObjectId col = add(column(), Style::Satin);
  // An open path of three nodes has segments 0 and 1, so segment 2 gives no description, just as
  // having nothing picked does. Only the smooth node is said to be automatic; corners get no word
  // about handles.
  const struct {
    ObjectId id;
    std::optional<std::size_t> point;
    std::optional<std::pair<std::size_t, std::size_t>> segment;
    std::optional<std::size_t> rung;
    std::optional<std::string> said;
  } cases[] = {
      {line, 1, std::nullopt, std::nullopt, "Point 2 of 5, smooth, automatic"},
      {line, 0, std::nullopt, std::nullopt, "Point 1 of 5, corner"},
      {line, 4, std::nullopt, std::nullopt, "Point 5 of 5 of the guide, corner"},
      {line, std::nullopt, std::pair<std::size_t, std::size_t>{0, 0}, std::nullopt, "Segment 1 of 2, curved"},
      {line, std::nullopt, std::pair<std::size_t, std::size_t>{1, 0}, std::nullopt, "Segment 1 of 1, straight"},
      {line, std::nullopt, std::pair<std::size_t, std::size_t>{0, 2}, std::nullopt, std::nullopt},
      {col, std::nullopt, std::nullopt, 0, "Rung 1 of 1"},
      {line, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    app.front.selection = {c.id};
    app.front.primary_point = c.point;
    app.front.picked_segment = c.segment;
    app.front.picked_rung = c.rung;
    EXPECT_EQ(stop_description(app), c.said);
  }
  const std::vector<std::size_t> picks{1};
  app.front.selection = {line};
  // Only the handles change, so the same point keeps its number and kind while "automatic" becomes
  // "own handles".
  set_own_handles(app, line, picks, true);
  app.front.primary_point = 1;
  EXPECT_EQ(stop_description(app), "Point 2 of 5, smooth, own handles");
}

TEST_F(PointEdits, SplitHereSelectsThePiecesAndClearsThePicks) {
  const ObjectId id = select_new(open_line({{0, 0}, {10, 0}, {20, 0}}), Style::Run);
  // Sets every kind of pick, even a rung on a plain line, so that any one the split forgets to
  // clear shows up below.
  app.front.primary_point = 1;
  app.front.picked_points = {2};
  app.front.picked_segment = std::pair<std::size_t, std::size_t>{0, 0};
  app.front.picked_rung = 0;
  pf::split_here(app, id, 1);
  ASSERT_EQ(app.front.selection.size(), 2u);
  // The original object keeps its id and becomes the first piece, and the other piece is selected
  // after it. Cutting three nodes at the middle one leaves two here, with the cut node as its end.
  EXPECT_EQ(app.front.selection[0], id);
  EXPECT_FALSE(app.front.primary_point || app.front.picked_segment || app.front.picked_rung);
  EXPECT_TRUE(app.front.picked_points.empty());
  EXPECT_EQ(nodes(id).size(), 2u);
  // A refused split changes nothing and keeps the picks.
  app.front.primary_point = 0;
  // Point 0 is an end of the open line, so there is nothing to cut off. The selection is copied
  // first so that the comparison is with the earlier state.
  const std::vector<ObjectId> before = app.front.selection;
  pf::split_here(app, id, 0);
  EXPECT_EQ(app.front.selection, before);
  EXPECT_EQ(app.front.primary_point, 0u);
  // A refusal is reported to the user as an error toast. The emptiness check comes first because
  // back() on an empty list is undefined.
  ASSERT_FALSE(app.toasts.empty());
  EXPECT_TRUE(app.toasts.back().error);
}

TEST_F(PointEdits, ALinkedOffsetKeepsItsPoints) {
  const ObjectId id = select_new(open_line({{0, 0}, {10, 0}, {20, 0}}), Style::Run);
  // From here on the object follows another outline. Each of the three edits below would change an
  // unlinked line, so unchanged nodes mean that every one of them respects the link.
  app.front.design.get(id)->link = design::OffsetLink{};
  clear_marks();
  const std::vector<std::size_t> picks{1};
  set_bulge(app, id, 0, 0, 2.0);
  set_point_kind(app, id, picks, 1);
  set_own_handles(app, id, picks, true);
  // Compares with a freshly built line, so handles and kinds are checked as well as positions.
  EXPECT_EQ(nodes(id), open_line({{0, 0}, {10, 0}, {20, 0}}).nodes);
  EXPECT_EQ(marks(), false);
}

}  // namespace
}  // namespace state_test
