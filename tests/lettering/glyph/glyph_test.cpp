/*
 * Checks the geometry helpers of a glyph piece and the JSON form of shapes, pieces and whole
 * glyphs. One satin piece serves both tests: first for its points, outline and mapped copy, then
 * for writing and reading back, where equality is the measure.
 */
#include "lettering/glyph/glyph.hpp"

#include <gtest/gtest.h>

#include "lettering/glyph/glyph_json.hpp"

namespace {

namespace json = zorl::core::json;
using tavelo::geom::Pt;
using tavelo::lettering::Glyph;
using tavelo::lettering::GlyphPiece;
using tavelo::lettering::PieceShape;
using tavelo::design::params::Style;

GlyphPiece satin() {
  GlyphPiece p;
  // The rails stand at x 0 and 4. The rung reaches from -1 to 5, past both, so a method that
  // counted it would give a visibly different result.
  p.shape.value = PieceShape::Satin{{{0, 0}, {0, -10}}, {{4, 0}, {4, -10}}, {{{-1, -5}, {5, -5}}}};
  p.style = Style::Satin;
  return p;
}

TEST(GlyphPiece, PointsOutlineMap) {
  const GlyphPiece s = satin();
  // Left rail, then right rail; the rung is left out.
  EXPECT_EQ(s.points(), (std::vector<Pt>{{0, 0}, {0, -10}, {4, 0}, {4, -10}}));
  // The right rail is walked backwards, so the ring runs round the column without crossing itself.
  // The first point is not repeated at the end.
  EXPECT_EQ(s.outline(), (tavelo::geom::Rings{{{0, 0}, {0, -10}, {4, -10}, {4, 0}}}));

  GlyphPiece run;
  run.shape.value = PieceShape::Run{{{1, 1}, {2, 2}}};
  EXPECT_EQ(run.points(), (std::vector<Pt>{{1, 1}, {2, 2}}));
  // A run is an open line and encloses nothing.
  EXPECT_TRUE(run.outline().empty());

  GlyphPiece fill;
  // The second ring has a single point, yet both helpers keep it.
  fill.shape.value = PieceShape::Fill{{{{0, 0}, {1, 0}, {1, 1}}, {{5, 5}}}};
  EXPECT_EQ(fill.points(), (std::vector<Pt>{{0, 0}, {1, 0}, {1, 1}, {5, 5}}));
  EXPECT_EQ(fill.outline(), std::get<PieceShape::Fill>(fill.shape.value).rings);

  // Unlike points(), map also moves the rungs, and it returns a new piece with the style and
  // params unchanged.
  const GlyphPiece moved = s.map([](Pt p) { return Pt{p.x + 1, p.y * 2}; });
  const auto& m = std::get<PieceShape::Satin>(moved.shape.value);
  EXPECT_EQ(m.left, (std::vector<Pt>{{1, 0}, {1, -20}}));
  EXPECT_EQ(m.right, (std::vector<Pt>{{5, 0}, {5, -20}}));
  EXPECT_EQ(m.rungs, (std::vector<std::vector<Pt>>{{{0, -10}, {6, -10}}}));
  EXPECT_EQ(moved.style, s.style);
  EXPECT_EQ(moved.params, s.params);
  EXPECT_EQ(s.clone(), s);
}

TEST(GlyphJson, PiecesAndGlyphsRoundTrip) {
  const GlyphPiece s = satin();
  const std::string text = json::to_text(s.shape, json::Layout::Compact);
  EXPECT_EQ(text,
            R"({"Satin":{"left":[{"x":0.0,"y":0.0},{"x":0.0,"y":-10.0}],"right":[{"x":4.0,"y":0.0},{"x":4.0,"y":-10.0}],)"
            R"("rungs":[[{"x":-1.0,"y":-5.0},{"x":5.0,"y":-5.0}]]}})");
  EXPECT_EQ(json::from_text<PieceShape>(text).value(), s.shape);
  EXPECT_EQ(json::from_text<GlyphPiece>(json::to_text(s)).value(), s);

  Glyph g;
  g.pieces = std::vector<GlyphPiece>{s};
  g.at = {3, 4};
  g.dir = {1, 0};
  g.ch = U'A';
  g.index = 2;
  const auto back = json::from_text<Glyph>(json::to_text(g));
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, g);
  // A repeated key is an error, even when both values are the same.
  EXPECT_FALSE(json::from_text<PieceShape>(R"({"Run":{"pts":[],"pts":[]}})"));
}

}  // namespace
