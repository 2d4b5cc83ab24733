/*
 * Small lettering gets its own parameters here: small::params turns a base record, a height in mm
 * and an outline flag into an adapted copy, and small::thin_to_run turns narrow satin pieces into
 * running lines. The parameter tests start from ordinary(), whose underlay and spacing table
 * differ from the ones the adaptation writes, so a kept value can be told from a replaced one. The
 * piece tests build their input with satin_piece and compare whole pieces where nothing may
 * change.
 */
#include "stitch/small/small.hpp"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace {

using tavelo::design::params::AutoSpacing;
using tavelo::design::params::Params;
using tavelo::design::params::SpacingRow;
using tavelo::design::params::UnderlayKind;
using tavelo::design::params::UnderlayLayer;
using tavelo::geom::Pt;
using tavelo::lettering::GlyphPiece;
using tavelo::lettering::PieceShape;
namespace small = tavelo::stitch::small;

Params ordinary() {
  Params p;
  p.spacing = 0.4;
  p.pull_comp = 0.24;
  p.underlay = {{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.5}, {UnderlayKind::Zigzag, 0.3, 1.5, 0.0, 2.0}};
  p.auto_spacing = AutoSpacing{{{1.0, 0.3}}, 0.1};
  return p;
}

TEST(SmallParams, ByHeight) {
  const UnderlayLayer edge{UnderlayKind::Edge, 0.4, 2.0, 0.0, 2.5};
  const UnderlayLayer centre{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0};
  const Params base = ordinary();
  // Below 3 mm there is no underlay, from 3 mm to just under 4 mm one layer chosen by the outline
  // flag, and from 4 mm on the base layers. The pull is scaled by height / 6, held between 0.5 and
  // 1: at 4.5 mm the factor is 0.75, so 0.24 becomes 0.18.
  struct Case {
    double height;
    bool outline;
    std::vector<UnderlayLayer> underlay;
    double pull_factor;
  };
  const Case cases[] = {
      {2.5, true, {}, 0.5},                   // 2.5/6 = 0.42, at least half
      {2.99, false, {}, 0.5},
      {3.0, true, {edge}, 0.5},
      {3.5, true, {edge}, 3.5 / 6.0},         // 0.583
      {3.5, false, {centre}, 3.5 / 6.0},
      {4.0, true, base.underlay, 4.0 / 6.0},  // from 4 mm on the underlay stays
      {4.5, true, base.underlay, 0.75},
      {6.0, true, base.underlay, 1.0},
      {9.0, false, base.underlay, 1.0},       // never more than the object's own
  };
  for (const Case& c : cases) {
    const Params p = small::params(base, c.height, c.outline);
    EXPECT_EQ(p.underlay, c.underlay) << c.height;
    EXPECT_NEAR(p.pull_comp, 0.24 * c.pull_factor, 1e-12) << c.height;
  }
}

TEST(SmallParams, OutlinesSewAtLeastTheSmallTextSpacing) {
  struct Case {
    double height;
    double spacing;
    double want;
  };
  // The table value is a lower bound, not a replacement: 10 mm gives a width of 0.15 × 10 = 1.5,
  // which reads 0.44 and beats 0.3, while a base of 0.45 beats 0.42.
  const Case cases[] = {
      {2.5, 0.3, 0.42},    // 0.15 × 2.5 = 0.375 reads the table at 0.5
      {2.5, 0.45, 0.45},   // an already looser spacing stays
      {10.0, 0.3, 0.44},   // the table at 1.5
      {40.0, 0.3, 0.48},   // past its last row
  };
  for (const Case& c : cases) {
    Params base = ordinary();
    base.spacing = c.spacing;
    const Params p = small::params(base, c.height, true);
    EXPECT_NEAR(p.spacing, c.want, 1e-12) << c.height;
    EXPECT_EQ(p.auto_spacing, base.auto_spacing) << "outline glyphs keep their own auto spacing";
  }
}

TEST(SmallParams, PiecesSpaceThemselvesByWidth) {
  Params base = ordinary();
  const Params p = small::params(base, 5.0, false);
  ASSERT_TRUE(p.auto_spacing.has_value());
  EXPECT_EQ(p.auto_spacing->table, (std::vector<SpacingRow>{{0.8, 0.42}, {1.5, 0.44}, {3.0, 0.48}}));
  // The base has an offset of 0.1, so a zero here shows that the whole record is replaced, not
  // just its table.
  EXPECT_EQ(p.auto_spacing->offset, 0.0);
  EXPECT_EQ(p.spacing, base.spacing);

  base.auto_spacing.reset();
  EXPECT_TRUE(small::params(base, 5.0, false).auto_spacing.has_value());
}

// Only the middle one of the five rungs has the full width, the others half of it. So the widest
// rung decides: at 0.8 the mean is just 0.48, yet the piece stays satin.
GlyphPiece satin_piece(double width) {
  PieceShape::Satin s;
  for (int i = 0; i < 5; ++i) {
    s.left.push_back({i * 1.0, 0.0});
    s.right.push_back({i * 1.0, i == 2 ? width : width * 0.5});
  }
  s.right.push_back({9.0, 9.0});  // beyond the left rail's count: not a rung
  s.rungs = {{{0.5, -1.0}, {0.5, 1.0}}};
  GlyphPiece piece;
  piece.shape.value = s;
  piece.params.spacing = 0.33;
  return piece;
}

TEST(ThinToRun, OnlySatinsNarrowerThan08BecomeRuns) {
  const GlyphPiece thin = small::thin_to_run(satin_piece(0.7));
  const auto* run = std::get_if<PieceShape::Run>(&thin.shape.value);
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run->pts.size(), 5u);
  // The run goes through the middle of each rung: 0.7 / 2 = 0.35 at the wide one, 0.35 / 2 = 0.175
  // at the others.
  EXPECT_EQ(run->pts[2], (Pt{2.0, 0.35}));
  EXPECT_EQ(run->pts[0], (Pt{0.0, 0.175}));
  EXPECT_EQ(thin.params.spacing, 0.33);
  EXPECT_EQ(thin.style, tavelo::design::params::Style::Satin);

  const GlyphPiece wide = satin_piece(0.8);
  EXPECT_EQ(small::thin_to_run(wide), wide);

  // Narrow enough for a run, but a left rail of one point gives no line, so the piece comes back
  // unchanged.
  GlyphPiece one = satin_piece(0.1);
  auto& s = std::get<PieceShape::Satin>(one.shape.value);
  s.left.resize(1);
  EXPECT_EQ(small::thin_to_run(one), one);

  GlyphPiece run_piece;
  run_piece.shape.value = PieceShape::Run{{{0, 0}, {0.1, 0}}};
  EXPECT_EQ(small::thin_to_run(run_piece), run_piece);
}

}  // namespace
