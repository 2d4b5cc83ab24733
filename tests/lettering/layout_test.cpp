#include "lettering/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "lettering/lettering.hpp"
#include "lettering/outline.hpp"
#include "support/scratch.hpp"

namespace layout_test {

namespace {

namespace fs = std::filesystem;
namespace lettering = tavelo::lettering;
using lettering::Glyph;
using lettering::GlyphPiece;
using lettering::PieceShape;
using lettering::Placed;
using lettering::StitchFont;
using tavelo::design::Align;
using tavelo::design::ArcBaseline;
using tavelo::design::GlyphAdjust;
using tavelo::design::Lettering;
using tavelo::design::ManualCmd;
using tavelo::design::ManualStitch;
using tavelo::design::paths::Node;
using tavelo::geom::Pt;
using test_support::Scratch;
using test_support::write_file;

constexpr double pi = std::numbers::pi;

GlyphAdjust adjust(std::uint64_t index, double kern) {
  GlyphAdjust a;
  a.index = index;
  a.kern = kern;
  return a;
}

void expect_near(Pt a, Pt b, double tol, const std::string& what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
}

lettering::FontCache cache() {
  return lettering::FontCache([] { return std::vector<fs::path>{}; });
}

Lettering text(std::string s, double height) {
  Lettering l = Lettering::make(std::move(s), {0, 0}, height);
  l.letter_spacing = 0;
  l.kerning = false;
  return l;
}

// A stitch font at design height 10 with a vector capital A (4 mm wide) and a stitched
// capital B (6 mm wide); the A also has a stitched form, which the vector one wins over.
StitchFont font() {
  StitchFont f;
  f.name = "Test";
  f.design_height = 10;
  f.letter_spacing_mm = 1;
  GlyphPiece satin;
  satin.shape.value = PieceShape::Satin{{{0, 0}, {0, -10}}, {{4, 0}, {4, -10}}, {}};
  f.vector[U'A'] = lettering::VectorLetter{{satin}, 4};
  f.stitched[U'A'] = lettering::StitchedLetter{{ManualStitch{{0, 0}, ManualCmd::Stitch}}, 9};
  f.stitched[U'B'] = lettering::StitchedLetter{
      {ManualStitch{{0, 0}, ManualCmd::Jump}, ManualStitch{{6, -10}, ManualCmd::Stitch}, ManualStitch{{1, 2}, ManualCmd::Stitch}},
      6};
  return f;
}

// ---- characters and the line model ----

TEST(TextChars, EveryScalarCountsNewlinesIncluded) {
  const auto chars = lettering::text_chars("a\n\u00e9\U0001F600\xff!");
  ASSERT_EQ(chars.size(), 6u);
  EXPECT_EQ(chars[1].second, U'\n');
  EXPECT_EQ(chars[2].second, U'\u00e9');
  EXPECT_EQ(chars[3].second, U'\U0001F600');
  EXPECT_EQ(chars[4].second, U'\uFFFD');  // not UTF-8: one replacement
  EXPECT_EQ(chars[5].first, 5u);
}

TEST(Layout, EmptyTextAndSpacesGiveNothing) {
  auto c = cache();
  for (const char* s : {"", "   ", "\n \n"}) EXPECT_TRUE(c.layout_text(text(s, 10)).empty()) << '"' << s << '"';
}

TEST(Layout, LinesIndicesAndTheFirstAdjustment) {
  auto c = cache();
  Lettering l = text("A\nB", 6.93);
  l.line_spacing = 1.5;
  l.origin = {5, 7};
  l.glyphs = {adjust(1, 40), adjust(2, 1), adjust(2, 100)};
  const auto g = c.layout_text(l);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].index, 0u);
  EXPECT_EQ(g[1].index, 2u);
  // A advances 641 units, B 630, at 0.01 mm per unit; the newline's adjustment moves
  // nothing, B's first adjustment kerns it by 1 mm.
  expect_near(g[0].at, {5 + 6.41 / 2, 7}, 1e-9);
  expect_near(g[1].at, {5 + 1 + 6.30 / 2, 7 + 6.93 * 1.5}, 1e-9);
  EXPECT_EQ(g[0].dir, (Pt{1, 0}));
  // Line spacing below 0.5 counts as 0.5.
  l.line_spacing = 0.2;
  l.glyphs.clear();
  EXPECT_NEAR(c.layout_text(l)[1].at.y, 7 + 6.93 * 0.5, 1e-9);
}

TEST(Layout, AlignmentShiftsEachLineByItsWidthWithoutTheTrailingGap) {
  auto c = cache();
  struct Case {
    Align align;
    double first_line_anchor;  // of the one-letter line "H"
  };
  // H advances 6.92 mm at 6.93 mm high; with letter spacing 2 the line is still 6.92 wide.
  const Case cases[] = {{Align::Left, 3.46}, {Align::Center, 0}, {Align::Right, -3.46}};
  for (const Case& cs : cases) {
    Lettering l = text("H\nHH", 6.93);
    l.letter_spacing = 2;
    l.align = cs.align;
    const auto g = c.layout_text(l);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(g[0].at.x, cs.first_line_anchor, 1e-9) << static_cast<int>(cs.align);
    // The second line is 6.92 + 2 + 6.92 wide.
    const double w = 15.84;
    const double shift = cs.align == Align::Left ? 0 : cs.align == Align::Center ? -w / 2 : -w;
    EXPECT_NEAR(g[2].at.x, shift + 8.92 + 3.46, 1e-9);
  }
}

TEST(Layout, MultiLineCentredTextStacksItsLinesOnTheOrigin) {
  auto c = cache();
  Lettering l = text("HI\nH", 6.93);
  l.align = Align::Center;
  l.origin = {100, 50};
  const auto g = c.layout_text(l);
  ASSERT_EQ(g.size(), 3u);
  // Line 1: H (6.92) and I (2.48); line 2: H alone, its anchor on the origin's x.
  EXPECT_NEAR(g[0].at.x, 100 - 9.40 / 2 + 3.46, 1e-9);
  EXPECT_NEAR(g[1].at.x, 100 - 9.40 / 2 + 6.92 + 1.24, 1e-9);
  expect_near(g[2].at, {100, 50 + 6.93 * 1.5}, 1e-9);
  // Outline points moved with their letter: the second line's H is symmetric round x = 100.
  double lo = 1e9, hi = -1e9;
  for (const auto& r : g[2].outline) {
    for (const Pt& p : r) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
  }
  EXPECT_NEAR(lo, 100 - 3.46 + 0.90, 1e-9);
  EXPECT_NEAR(hi, 100 - 3.46 + 6.02, 1e-9);
}

TEST(Layout, ACentredArcLineIsSymmetricAboutTheTopOfItsCircle) {
  auto c = cache();
  Lettering l = text("HH", 10);
  l.align = Align::Center;
  l.baseline = ArcBaseline{50, false};
  const auto g = c.layout_text(l);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_NEAR(g[0].at.x, -g[1].at.x, 1e-9);
  EXPECT_NEAR(g[0].at.y, g[1].at.y, 1e-9);
  EXPECT_GT(g[0].at.y, 0);  // below the top of the circle, which the baseline touches at x = 0
  // Both anchors lie on the circle of radius 50 round (0, 50), the baseline tangent there.
  for (const Glyph& glyph : g) {
    EXPECT_NEAR(Pt::dist(glyph.at, {0, 50}), 50, 1e-9);
    EXPECT_NEAR(tavelo::geom::dot(glyph.dir, glyph.at - Pt{0, 50}), 0, 1e-9);
  }
}

// ---- finishing ----

Placed dot(double x, double y, std::uint64_t index = 0) {
  Placed p;
  p.outline = {{{0, 0}, {1, 0}, {1, -1}}};
  p.nodes = std::vector<std::vector<Node>>{{Node{{1, 0}, {}, Pt{0, -1}, Pt{0, 1}}}};
  p.index = index;
  p.x = x;
  p.y = y;
  return p;
}

TEST(Finish, RotationTurnsTheTextAboutItsOrigin) {
  Lettering l = text("x", 5);
  l.rotation = 90;
  l.origin = {3, 4};
  const auto g = lettering::finish(std::vector{dot(10, 0)}, l);
  ASSERT_EQ(g.size(), 1u);
  expect_near(g[0].at, {3, 14}, 1e-12);
  expect_near(g[0].dir, {0, 1}, 1e-12);
  // The letter frame's (1, 0) lies 1 mm further down; a handle turns with it.
  expect_near(g[0].outline[0][1], {3, 15}, 1e-12);
  expect_near(*(*g[0].nodes)[0][0].h_out, {-1, 0}, 1e-12);
}

TEST(Finish, ArcsWrapTheLineRoundACircle) {
  struct Case {
    const char* what;
    double radius;
    bool inside;
    Placed p;
    Pt at;
    Pt dir;
  };
  const Case cases[] = {
      // Over the top of radius 50: a quarter of the circle further on.
      {"over", 50, false, dot(25 * pi, 0), {50, 50}, {0, 1}},
      {"over, anchor at 0", 50, false, dot(0, 0), {0, 0}, {1, 0}},
      // The second line, 10 mm lower, follows a circle of radius 40 round the same centre.
      {"over, second line", 50, false, dot(20 * pi, 10), {40, 50}, {0, 1}},
      // Radius 0.5 follows a circle of radius 1, but the centre stays 0.5 below.
      {"over, radius 0.5", 0.5, false, dot(pi / 2, 0), {1, 0.5}, {0, 1}},
      // Along the bottom (height 5): angle from the capitals' radius, 45 mm.
      {"inside", 50, true, dot(45 * pi / 2, 0), {50, -50}, {0, -1}},
  };
  for (const Case& c : cases) {
    Lettering l = text("x", 5);
    l.baseline = ArcBaseline{c.radius, c.inside};
    const auto g = lettering::finish(std::vector{c.p}, l);
    ASSERT_EQ(g.size(), 1u);
    expect_near(g[0].at, c.at, 1e-9, c.what);
    expect_near(g[0].dir, c.dir, 1e-9, c.what);
  }
}

TEST(Finish, AnAdjustmentMovesOnlyItsLetterAndNotItsAnchor) {
  Lettering l = text("xy", 5);
  GlyphAdjust j = adjust(1, 0);
  j.dx = 1;
  j.dy = 2;
  j.scale = 2;
  l.glyphs = {j};
  const auto g = lettering::finish(std::vector{dot(10, 0, 0), dot(20, 0, 1)}, l);
  ASSERT_EQ(g.size(), 2u);
  expect_near(g[0].outline[0][1], {11, 0}, 1e-12);
  expect_near(g[1].at, {20, 0}, 1e-12);
  // Doubled about the anchor, then moved by (1, 2).
  expect_near(g[1].outline[0][1], {23, 2}, 1e-12);
  expect_near(g[1].outline[0][2], {23, 0}, 1e-12);
  expect_near(*(*g[1].nodes)[0][0].h_in, {0, -2}, 1e-12);
}

TEST(Finish, DirectionIsZeroWhenTheBaselineCollapses) {
  Lettering l = text("x", 5);
  l.rotation = std::nan("");
  const auto g = lettering::finish(std::vector{dot(1, 0)}, l);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].dir, (Pt{0, 0}));
}

// ---- stitch fonts ----

TEST(PlaceStitched, VectorLettersWinAndMissingOnesAdvance) {
  const StitchFont f = font();
  Lettering l = text("AbB", 5);  // s = 0.5, gap = 1 × 0.5
  l.letter_spacing = 0.25;
  const auto placed = lettering::place_stitched(f, l);
  ASSERT_EQ(placed.size(), 2u);
  // The vector A (advance 2 at this size), not its stitched form.
  ASSERT_TRUE(placed[0].pieces);
  EXPECT_FALSE(placed[0].stitches);
  EXPECT_NEAR(placed[0].x, 1, 1e-12);
  // Its satin's rails as one ring, in the letter frame.
  ASSERT_EQ(placed[0].outline.size(), 1u);
  EXPECT_EQ(placed[0].outline[0], (tavelo::geom::Ring{{-1, 0}, {-1, -5}, {1, -5}, {1, 0}}));
  // b is missing: half the height, no gap. B advances 3.
  ASSERT_TRUE(placed[1].stitches);
  EXPECT_NEAR(placed[1].x, 2 + 0.75 + 2.5 + 1.5, 1e-12);
  // Its outline is the box of every stitch position, the jump's included.
  EXPECT_EQ(placed[1].outline[0], (tavelo::geom::Ring{{-1.5, -5}, {1.5, -5}, {1.5, 1}, {-1.5, 1}}));
  EXPECT_EQ((*placed[1].stitches)[0].cmd, ManualCmd::Jump);
}

TEST(PlaceStitched, ASpaceUsesTheFontsWordSpace) {
  StitchFont f = font();
  Lettering l = text("B B", 5);
  f.space_mm = 4;
  EXPECT_NEAR(lettering::place_stitched(f, l)[1].x, 3 + 0.5 + 2 + 1.5, 1e-12);
  f.space_mm.reset();
  EXPECT_NEAR(lettering::place_stitched(f, l)[1].x, 3 + 0.5 + 2.5 + 1.5, 1e-12);
}

// A font whose letters carry their own advances and kerning, as a script's do: a vector
// a reaching 2 mm back over its origin with advance 5, a stitched b 3 wide standing
// 0.5 right of its origin with advance 4, a vector c 2 wide without an advance; a then b
// kern by -1. Design height 10, font gap 1.
StitchFont script() {
  StitchFont f;
  f.name = "Script";
  f.design_height = 10;
  f.letter_spacing_mm = 1;
  GlyphPiece run;
  run.shape.value = PieceShape::Run{{{0, 0}, {6, -5}}};
  run.style = tavelo::design::params::Style::Run;
  f.vector[U'a'] = lettering::VectorLetter{{run}, 6, 5.0, -2};
  f.stitched[U'b'] = lettering::StitchedLetter{{ManualStitch{{0, 0}, ManualCmd::Stitch}, ManualStitch{{3, -5}, ManualCmd::Stitch}},
                                               3, 4.0, 0.5};
  GlyphPiece short_run = run;
  short_run.shape.value = PieceShape::Run{{{0, 0}, {2, -5}}};
  f.vector[U'c'] = lettering::VectorLetter{{short_run}, 2};
  f.kerning[{U'a', U'b'}] = -1;
  return f;
}

// Where each placed letter's leftmost point lies along the line.
std::vector<double> left_edges(const std::vector<Placed>& placed) {
  std::vector<double> out;
  for (const Placed& p : placed) {
    double lo = 1e9;
    if (p.pieces)
      for (const GlyphPiece& piece : *p.pieces)
        for (const Pt& q : piece.points()) lo = std::fmin(lo, q.x);
    if (p.stitches)
      for (const ManualStitch& m : *p.stitches) lo = std::fmin(lo, m.p.x);
    out.push_back(p.x + lo);
  }
  return out;
}

TEST(PlaceStitched, OwnAdvancesAndKerningSetLettersAsTheirFontDoes) {
  struct Case {
    const char* what;
    const char* text;
    bool kerning;
    Align align;
    std::vector<double> edges;
  };
  // At s = 1 with 0.25 of the lettering's spacing: a's origin at 0 (edge -2), pen 5.25;
  // the pair kerns b to 4.25 (edge 4.75), pen 8.5; c has no advance of its own, so it
  // starts at the pen and takes the font's gap too (pen 11.75); a again at 11.75.
  const Case cases[] = {
      {"kerned", "abca", true, Align::Left, {-2, 4.75, 8.5, 9.75}},
      {"kerning off", "abca", false, Align::Left, {-2, 5.75, 9.5, 10.75}},
      // The line is 17 - 0.25 wide: the gap after its last letter is no part of it.
      {"centred", "abca", true, Align::Center, {-2 - 8.375, 4.75 - 8.375, 8.5 - 8.375, 9.75 - 8.375}},
      // A character without a letter parts the pair: no kerning across it.
      {"across a gap", "a?b", true, Align::Left, {-2, 0.25 + 5 + 5 + 0.5}},
      {"across lines", "a\nb", true, Align::Left, {-2, 0.5}},
  };
  for (const Case& c : cases) {
    Lettering l = text(c.text, 10);
    l.letter_spacing = 0.25;
    l.kerning = c.kerning;
    l.align = c.align;
    const auto edges = left_edges(lettering::place_stitched(script(), l));
    ASSERT_EQ(edges.size(), c.edges.size()) << c.what;
    for (std::size_t i = 0; i < edges.size(); ++i) EXPECT_NEAR(edges[i], c.edges[i], 1e-9) << c.what << " " << i;
  }
  // Scaled: at 20 mm every length doubles, the lettering's spacing does not.
  Lettering l = text("ab", 20);
  l.kerning = true;
  const auto edges = left_edges(lettering::place_stitched(script(), l));
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_NEAR(edges[1], 10 - 2 + 1, 1e-9);
}

TEST(Layout, StitchFontsComeFromTheCacheWithoutFallingBack) {
  Scratch s;
  fs::create_directories(s / "Block");
  write_file(s / "Block" / "font.json", R"({"name":"Block","cap_height_mm":10})");
  write_file(s / "Block" / "U+0041.json",
             R"({"pieces":[{"shape":{"Run":{"pts":[{"x":0,"y":0},{"x":4,"y":-10}]}},"style":"Run","params":{}}]})");
  auto c = cache();
  Lettering l = text("AA", 10);
  l.font = "stitched:" + (s / "Block").string();
  const auto g = c.layout_text(l);
  ASSERT_EQ(g.size(), 2u);
  ASSERT_TRUE(g[1].pieces);
  // A run has no rings: the outline is the box of its points.
  EXPECT_EQ(g[1].outline[0], (tavelo::geom::Ring{{4, -10}, {8, -10}, {8, 0}, {4, 0}}));
  expect_near(g[1].at, {6, 0}, 1e-12);

  for (const std::string& font : {std::string("stitched:"), "stitched:" + (s / "missing").string()}) {
    l.font = font;
    EXPECT_TRUE(c.layout_text(l).empty()) << font;
  }
}

TEST(Layout, AMissingOutlineFileLaysOutInTheBuiltInFont) {
  Scratch s;
  auto c = cache();
  Lettering l = text("Hi", 10);
  const auto builtin = c.layout_text(l);
  ASSERT_EQ(builtin.size(), 2u);
  ASSERT_TRUE(builtin[0].nodes);
  l.font = (s / "nowhere.ttf").string();
  EXPECT_EQ(c.layout_text(l), builtin);
  l.font = "Built-in Sans";
  EXPECT_EQ(c.layout_text(l), builtin);
  // A file that is there but is no font gives no letters.
  write_file(s / "junk.ttf", "this is not a font file");
  l.font = (s / "junk.ttf").string();
  EXPECT_TRUE(c.layout_text(l).empty());
}

}  // namespace

}  // namespace layout_test
