/*
 * Checks the boxes that the Points tool shows around the letters of a lettering object, and the
 * baseline handles derived from them. The lower-level tests call character_lines, which gives each
 * character its line number, and glyph_boxes_of, which joins those numbers to laid-out glyphs. The
 * others go through the app: refresh_glyph_boxes looks at the tool, the selection and the text,
 * and glyph_boxes and baseline_handles then read the result. A refresh therefore has to follow
 * each change before boxes or handles are read. The layout is cached between refreshes, and one
 * test counts layouts to prove it.
 */
#include "app/state/canvas/glyph_boxes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/state/state_support.hpp"
#include "lettering/lettering.hpp"

namespace {

using namespace tavelo;
using namespace tavelo::app;
using canvas::GlyphBox;
using geom::Pt;

class GlyphBoxes : public state_test::StateTest, public ::testing::Test {
 public:
  // Boxes exist only under this tool, so it is the starting point for the whole fixture.
  GlyphBoxes() { app.tool = Tool::Points; }

  // Adds the lettering without selecting it; each test sets the selection itself, as its order
  // matters.
  ObjectId text(std::string words, Pt at = {0, 0}) {
    return add(design::Text{design::Lettering::make(std::move(words), at, 10.0)}, design::params::Style::SatinFill);
  }
  std::vector<std::pair<std::size_t, std::size_t>> indices_and_lines() {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (const GlyphBox& b : glyph_boxes(app)) out.emplace_back(b.index, b.line);
    return out;
  }
};
using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(CharacterLines, ALineFeedBelongsToTheLineItEndsAndIndicesCountScalars) {
  EXPECT_EQ(canvas::character_lines("AB\nC"), (std::vector<std::size_t>{0, 0, 0, 1}));
  // "é" is two bytes, one character.
  EXPECT_EQ(canvas::character_lines("\xc3\xa9\n\nx"), (std::vector<std::size_t>{0, 0, 1, 2}));
  EXPECT_TRUE(canvas::character_lines("").empty());
}

TEST(GlyphBoxesOf, LettersWithoutPointsGetNoBoxAndUnknownIndicesStandOnLineZero) {
  lettering::Glyph a;
  a.outline = {{{1, 2}, {3, 2}, {3, 5}}};
  a.index = 2;
  a.at = {1, 5};
  a.dir = {1, 0};
  lettering::Glyph empty;
  empty.index = 0;
  lettering::Glyph nan;
  nan.outline = {{{std::numeric_limits<double>::quiet_NaN(), 0.0}}};
  lettering::Glyph far = a;
  // The text has only three characters, so index 40 has no line to look up and falls back to 0.
  far.index = 40;
  far.outline = {{{std::numeric_limits<double>::quiet_NaN(), 1.0}, {7, 8}}};
  const std::vector<lettering::Glyph> glyphs{empty, a, nan, far};
  const std::vector<GlyphBox> boxes = canvas::glyph_boxes_of("A\nB", glyphs);
  // Of four glyphs, the one without an outline and the one whose only point is undefined are left
  // out; the others keep their order.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].bbox.min, (Pt{1, 2}));
  EXPECT_EQ(boxes[0].bbox.max, (Pt{3, 5}));
  EXPECT_EQ(boxes[0].baseline, (Pt{1, 5}));
  EXPECT_EQ(boxes[0].direction, (Pt{1, 0}));
  EXPECT_EQ(boxes[0].line, 1u);
  EXPECT_EQ(boxes[1].index, 40u);
  EXPECT_EQ(boxes[1].line, 0u);
  EXPECT_EQ(boxes[1].bbox.min, (Pt{7, 8})) << "an undefined coordinate is left out";
}

TEST_F(GlyphBoxes, EachLetterHasItsCharacterAndLine) {
  app.front.selection = {text("AB\nC")};
  refresh_glyph_boxes(app);
  // The index jumps from 1 to 3 because the line feed takes up index 2 without having a box.
  EXPECT_EQ(indices_and_lines(), (Pairs{{0, 0}, {1, 0}, {3, 1}}));
  for (const GlyphBox& b : glyph_boxes(app)) {
    EXPECT_LT(b.bbox.min.x, b.bbox.max.x);
    EXPECT_NEAR(b.direction.len(), 1.0, 1e-9);
  }
  EXPECT_LT(glyph_boxes(app)[0].bbox.max.x, glyph_boxes(app)[1].bbox.max.x);
  EXPECT_GT(glyph_boxes(app)[2].baseline.y, glyph_boxes(app)[0].baseline.y) << "the second line stands lower";
}

TEST_F(GlyphBoxes, ASpaceHasNoBoxButKeepsItsPlaceInTheIndices) {
  app.front.selection = {text("A B")};
  refresh_glyph_boxes(app);
  EXPECT_EQ(indices_and_lines(), (Pairs{{0, 0}, {2, 0}}));
}

TEST_F(GlyphBoxes, OnlyTheFirstSelectedLetteringUnderThePointsToolHasBoxes) {
  const ObjectId first = text("AB");
  const ObjectId second = text("XYZ", {0, 40});
  const ObjectId square = add(state_test::square(50, 50, 10));
  struct Case {
    Tool tool;
    std::vector<ObjectId> selection;
    std::size_t boxes;
  };
  // Only the first selected object is considered: with the square in front, the lettering behind
  // it is not searched for. An id that is not in the design gives no boxes.
  const Case cases[] = {
      {Tool::Points, {first, second}, 2}, {Tool::Points, {second, first}, 3}, {Tool::Points, {square, first}, 0},
      {Tool::Select, {first}, 0},         {Tool::Points, {}, 0},              {Tool::Points, {ObjectId{999}}, 0},
  };
  for (const Case& c : cases) {
    app.tool = c.tool;
    app.front.selection = c.selection;
    refresh_glyph_boxes(app);
    EXPECT_EQ(glyph_boxes(app).size(), c.boxes);
  }
}

TEST_F(GlyphBoxes, AnUnchangedLetteringIsNotLaidOutAgain) {
  const ObjectId id = text("Hello");
  app.front.selection = {id};
  refresh_glyph_boxes(app);
  // A copy, since later refreshes replace the stored boxes it is compared with.
  const std::vector<GlyphBox> once = glyph_boxes(app);
  const std::size_t layouts = glyph_cache(app).layouts();
  for (int i = 0; i < 5; ++i) refresh_glyph_boxes(app);
  EXPECT_EQ(glyph_cache(app).layouts(), layouts);
  EXPECT_EQ(glyph_boxes(app), once);
  // The lettering is edited in place and nothing tells the cache, so the next refresh has to
  // notice the difference by itself and lay out exactly once more.
  std::get<design::Text>(app.front.design.get(id)->shape).lettering().glyphs.push_back({1, 0, 0, 1, 0, 1, 2.0, {}});
  refresh_glyph_boxes(app);
  EXPECT_EQ(glyph_cache(app).layouts(), layouts + 1);
  EXPECT_NE(glyph_boxes(app), once);
  EXPECT_NEAR(glyph_boxes(app)[1].baseline.x - once[1].baseline.x, 2.0, 1e-9) << "the kern moved the second letter";
}

TEST_F(GlyphBoxes, BaselineHandlesStandOffTheFirstLine) {
  const ObjectId id = text("AB\nCDE");
  app.front.selection = {id};
  refresh_glyph_boxes(app);
  const auto handles = baseline_handles(app);
  ASSERT_TRUE(handles);
  // These refer to the stored boxes and are not used after the refresh at the end of the test.
  const GlyphBox& a = glyph_boxes(app)[0];
  const GlyphBox& b = glyph_boxes(app)[1];
  EXPECT_NEAR(handles->tilt.x, b.baseline.x + 8.0, 1e-9);
  EXPECT_NEAR(handles->tilt.y, b.baseline.y, 1e-9);
  EXPECT_NEAR(handles->middle.x, (a.baseline.x + b.baseline.x) / 2.0, 1e-9);
  EXPECT_NEAR(handles->normal.x, 0.0, 1e-12);
  EXPECT_NEAR(handles->normal.y, -1.0, 1e-12) << "towards the letters' tops";
  // Up is negative y, so 13 along the normal is subtracted. The letters C, D and E of the second
  // line play no part in any handle.
  EXPECT_NEAR(handles->curve.y, handles->middle.y - 13.0, 1e-9);
  // The length runs between the baseline points of the first and last letters, without the last
  // letter's own width.
  EXPECT_NEAR(first_line_length(app, std::get<design::Text>(app.front.design.get(id)->shape).lettering()),
              b.baseline.x - a.baseline.x, 1e-9);
  app.tool = Tool::Select;
  refresh_glyph_boxes(app);
  EXPECT_FALSE(baseline_handles(app));
}

TEST_F(GlyphBoxes, OnAnArcTheCurveHandleStandsBeyondTheFarthestLetter) {
  const ObjectId id = text("ABCDEFG");
  auto& lettering = std::get<design::Text>(app.front.design.get(id)->shape).lettering();
  app.front.selection = {id};
  lettering.baseline = design::ArcBaseline{30.0, false};
  refresh_glyph_boxes(app);
  const auto handles = baseline_handles(app);
  ASSERT_TRUE(handles);
  double farthest = 0.0;
  // Projects each baseline point on the normal, measured from the middle. Starting at 0 means that
  // letters lying behind the middle cannot pull the handle inwards.
  for (const GlyphBox& b : glyph_boxes(app)) farthest = std::fmax(farthest, geom::dot(handles->normal, b.baseline - handles->middle));
  // Makes sure the arc really bulges; with a value near 0 the next check would say no more than
  // the one for straight text.
  EXPECT_GT(farthest, 1.0);
  EXPECT_NEAR(geom::dot(handles->normal, handles->curve - handles->middle), farthest + 13.0, 1e-9);
  // The length is measured on the straightened text, whatever the arc.
  const double straight = first_line_length(app, lettering);
  // Straightening and rotating the text must not alter the length. No refresh is needed, because
  // the lettering is passed in directly.
  lettering.baseline = design::StraightBaseline{};
  lettering.rotation = 30.0;
  EXPECT_NEAR(first_line_length(app, lettering), straight, 1e-9);
}

}  // namespace
