/*
 * Objects, text, hand-placed lists and machine patterns are turned into blocks of needle points
 * here, and the results are kept in per-object caches. Most tests build an object with object() or
 * path(), send it through generate() and compare blocks, outlines and the too_large mark. The
 * cache tests run ensure_cache on clones of one design, so that a run on one thread serves as the
 * reference for other thread counts and for interrupted runs. The guard tests share
 * past_the_point_cap(), whose object uses up the whole point budget of one object. Points are
 * mostly compared exactly, because the same calculation has to give the same bits.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <new>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "design/design.hpp"
#include "geom/geom.hpp"
#include "stitch/follow/follow.hpp"
#include "stitch/run/run.hpp"
#include "stitch/stitch.hpp"
#include "support/memory_cap.hpp"

using namespace tavelo::design;
using tavelo::geom::Pt;
using tavelo::ObjectId;
using tavelo::Rgb;
using tavelo::ThreadIndex;
using tavelo::lettering::FontCache;
using tavelo::lettering::Glyph;
using tavelo::lettering::GlyphPiece;
using tavelo::lettering::PieceShape;
using tavelo::Block;
using tavelo::StitchKind;
namespace stitch = tavelo::stitch;
namespace run = tavelo::stitch::run;

namespace {

using Pts = std::vector<Pt>;

Node corner(double x, double y) { return Node::corner({x, y}); }

std::vector<Node> corners(const Pts& pts) {
  std::vector<Node> out;
  for (const Pt& p : pts) out.push_back(Node::corner(p));
  return out;
}

// The default parameters are those of Run whatever style is passed, so a caller that wants another
// style's defaults hands them over, as path() does. The id is 1 for each object made here; the
// tests find objects in a design by index.
EmbObject object(Shape shape, Style style = Style::Run, Params params = Params::for_style(Style::Run)) {
  EmbObject o;
  o.id = ObjectId{1};
  o.shape = std::move(shape);
  o.style = style;
  o.params = std::move(params);
  return o;
}

EmbObject path(const Pts& pts, bool closed, Style style = Style::Run) {
  return object(Path{corners(pts), closed}, style, Params::for_style(style));
}

// A new FontCache for each call keeps one test's loaded fonts from reaching another.
stitch::Generated generate(const EmbObject& o) {
  FontCache fonts;
  return stitch::generate(o, fonts);
}

ManualStitch ms(double x, double y, ManualCmd cmd = ManualCmd::Stitch) { return {{x, y}, cmd}; }

// Invariants every generated list keeps.
void expect_clean(const std::vector<Block>& blocks) {
  // An empty list passes, so a test that needs stitches has to check for blocks as well.
  for (const Block& b : blocks) {
    EXPECT_FALSE(b.points.empty());
    for (const Pt& p : b.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

// The guard tests hold this sum over an object's blocks against the point budget.
std::size_t point_count(const std::vector<Block>& blocks) {
  std::size_t n = 0;
  for (const Block& b : blocks) n += b.points.size();
  return n;
}

}  // namespace

// ---- dispatch ----

TEST(Generate, AManualListOverridesShapeStyleAndParameters) {
  EmbObject o = path({{0, 0}, {50, 0}}, false, Style::Zigzag);
  // The jump's target is itself the first needle point, so these two entries make one block of two
  // points, with nothing of the 50 mm zigzag left in it.
  o.manual = std::vector{ms(1, 1, ManualCmd::Jump), ms(2, 2)};
  const auto g = generate(o);
  ASSERT_EQ(g.blocks.size(), 1u);
  EXPECT_EQ(g.blocks[0].points, (Pts{{1, 1}, {2, 2}}));
  EXPECT_EQ(g.blocks[0].kind, StitchKind::HandEdited);
  EXPECT_EQ(g.outlines, (tavelo::geom::Rings{{{0, 0}, {50, 0}}}));  // the outline is still the shape's

  o.manual = std::vector<ManualStitch>{};  // present but empty: nothing at all
  EXPECT_TRUE(generate(o).blocks.empty());
}

TEST(Generate, ClosesAClosedPathOfThreeOrMorePoints) {
  // Two points are no ring: the first point is not appended.
  const auto two = generate(path({{0, 0}, {5, 0}}, true));
  ASSERT_EQ(two.blocks.size(), 1u);
  EXPECT_EQ(two.blocks[0].points.back(), Pt(5, 0));

  // With three corners the ring is closed by sewing back to (0, 0), and the block says so in its
  // closed flag.
  const auto three = generate(path({{0, 0}, {6, 0}, {6, 6}}, true));
  ASSERT_EQ(three.blocks.size(), 1u);
  EXPECT_EQ(three.blocks[0].points.front(), Pt(0, 0));
  EXPECT_EQ(three.blocks[0].points.back(), Pt(0, 0));
  EXPECT_TRUE(three.blocks[0].closed);
}

TEST(Generate, LineStylesSetTheirFlags) {
  struct Case {
    Style style;
    bool closed;
    bool want_closed;
  };
  const Case cases[] = {
      {Style::Run, true, true},     {Style::Run, false, false},   {Style::Bean, true, true},
      {Style::Zigzag, true, false},  // a zigzag is never a ring
      {Style::Zigzag, false, false},
  };
  for (const auto& c : cases) {
    const auto g = generate(path({{0, 0}, {10, 0}, {10, 10}}, c.closed, c.style));
    ASSERT_EQ(g.blocks.size(), 1u) << int(c.style);
    const Block& b = g.blocks[0];
    EXPECT_EQ(b.closed, c.want_closed) << int(c.style);
    // Closed and open lines alike may be sewn from either end, unlike hand-placed blocks, which
    // are never reversible in the tests below.
    EXPECT_TRUE(b.reversible);
    EXPECT_FALSE(b.trim_before);
    EXPECT_EQ(b.kind, StitchKind::Top);
    EXPECT_FALSE(b.thread || b.stop || b.route || b.region);
  }
}

TEST(PathBlocks, RunBeanAndZigzagFollowTheirParameters) {
  const Pts line{{0, 0}, {20, 0}};
  Params p = Params::for_style(Style::Run);
  p.stitch_len = 5.0;
  p.repeats = 3;
  p.bean = 3;
  p.min_len = 0.3;

  // Run: the running line, repeated.
  auto run_blocks = stitch::path_blocks(line, Style::Run, p, false);
  ASSERT_EQ(run_blocks.size(), 1u);
  EXPECT_EQ(run_blocks[0].points, run::limit(run::repeat_run(line, 5.0, 3), 0.3, 12.0));
  // 20 mm at 5 mm is 4 stitches a pass, so three passes make 12 stitches. The turning points are
  // shared between passes, which gives 13 points and not 15.
  EXPECT_EQ(run_blocks[0].points.size(), 13u);

  // Bean: each stitch three times, and no repeats.
  auto bean_blocks = stitch::path_blocks(line, Style::Bean, p, false);
  ASSERT_EQ(bean_blocks.size(), 1u);
  // p.repeats is still 3 here, so a bean line that took repeats into account would come out longer
  // than this.
  EXPECT_EQ(bean_blocks[0].points, run::bean_stitches(run::run_stitch(line, 5.0), 3));

  // The running line's longest stitch is 12 mm, whatever max_len says.
  p.repeats = 1;
  p.stitch_len = 20.0;
  p.max_len = 2.0;
  // A stitch of 20 mm is over the 12 mm limit and is halved; had max_len counted, the points would
  // lie 2 mm apart.
  EXPECT_EQ(stitch::path_blocks(line, Style::Run, p, false)[0].points, (Pts{{0, 0}, {10, 0}, {20, 0}}));

  // Zigzag: ceil(L / max(spacing, 0.3)) crossings of the width, no length limit.
  p.spacing = 0.1;
  p.width = 30.0;
  const auto z = stitch::path_blocks(Pts{{0, 0}, {3, 0}}, Style::Zigzag, p, true);
  ASSERT_EQ(z.size(), 1u);
  // The spacing of 0.1 is raised to 0.3, so 3 mm takes 10 crossings and 11 points.
  EXPECT_EQ(z[0].points.size(), 11u);
  // Each crossing moves 0.3 mm along the line and 30 mm across it. That is well over 12 mm, so a
  // limit like the running line's would have split it.
  EXPECT_EQ(Pt::dist(z[0].points[0], z[0].points[1]), std::hypot(0.3, 30.0));

  EXPECT_TRUE(stitch::path_blocks(Pts{{1, 1}}, Style::Run, p, false).empty());
  EXPECT_TRUE(stitch::path_blocks(Pts{}, Style::Zigzag, p, false).empty());
}

TEST(PathBlocks, FollowSettingsReplaceThePlainRunningLine) {
  // A quarter circle of radius 10 in steps of one degree. The line has to bend, because the last
  // check wants points that differ from the plain running line's.
  Pts arc;
  for (int i = 0; i <= 90; ++i) {
    const double t = i * 3.14159265358979 / 180.0;
    arc.push_back({10 * std::cos(t), 10 * std::sin(t)});
  }
  Params p = Params::for_style(Style::Run);
  p.stitch_len = 4.0;
  p.follow = params::FollowCurves{0.05, 0.5};
  const auto b = stitch::path_blocks(arc, Style::Run, p, false);
  ASSERT_EQ(b.size(), 1u);
  // The points made by the follow settings still go through the same limit as a plain run, with
  // min_len below and 12 mm above.
  EXPECT_EQ(b[0].points, run::limit(stitch::follow::stitches(arc, 4.0, 0.05, 0.5), p.min_len, 12.0));
  // Without this check, follow settings that were silently ignored could go unnoticed if both
  // calls gave the same points.
  EXPECT_NE(b[0].points, run::limit(run::run_stitch(arc, 4.0), p.min_len, 12.0));
}

TEST(Generate, DropsBlocksWithoutPoints) {
  // A zigzag under 0.1 mm long makes a block without points, which is never kept.
  const auto g = generate(path({{0, 0}, {0.05, 0}}, false, Style::Zigzag));
  EXPECT_TRUE(g.blocks.empty());
  // Having nothing to sew is not the same as being refused: the mark stays off, so a caller can
  // tell the two apart.
  EXPECT_FALSE(g.too_large);
  EXPECT_TRUE(generate(path({{0, 0}}, false)).blocks.empty());
}

TEST(DropEmptyBlocks, StopsAndTrimsOfRemovedBlocksStay) {
  // A block is given as its points and its stop; every removed block here also trims.
  struct B {
    Pts points;
    std::optional<std::string> stop;
    bool trim = false;
  };
  struct Case {
    const char* what;
    std::vector<B> in;
    std::vector<B> want;
  };
  const Pts a{{0, 0}, {1, 0}};
  const Pts b{{5, 5}, {6, 5}};
  // A removed block's stop and trim go to the next kept block if that has no stop yet. If it has
  // one, a block of a single point is put in at the next kept block's first point to carry them.
  // With no kept block after it, the single point is the last point of the last kept block, and
  // with none kept at all the stop and trim are lost.
  const std::vector<Case> cases{
      {"nothing to carry", {{a, {}, false}, {{}, {}, false}, {b, {}, false}}, {{a, {}, false}, {b, {}, false}}},
      {"a stop joins the next kept block", {{a, {}, false}, {{}, "S", true}, {b, {}, false}},
       {{a, {}, false}, {b, "S", true}}},
      {"a trim alone joins it too", {{{}, {}, true}, {b, {}, false}}, {{b, {}, true}}},
      {"the next block has a stop of its own", {{a, {}, false}, {{}, "S", true}, {b, "T", false}},
       {{a, {}, false}, {{b.front()}, "S", true}, {b, "T", false}}},
      {"two removed stops in a row", {{{}, "S", true}, {{}, "T", false}, {b, {}, false}},
       {{{b.front()}, "S", true}, {b, "T", false}}},
      {"nothing kept after the stop", {{a, {}, false}, {{}, "S", true}}, {{a, {}, false}, {{a.back()}, "S", true}}},
      {"nothing kept at all", {{{}, "S", true}, {{}, {}, true}}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Block> blocks;
    for (const B& x : c.in) {
      Block blk;
      blk.points = x.points;
      // One kind for all input blocks, so a one-point block that is put in must have taken its
      // kind from the blocks it was given.
      blk.kind = StitchKind::FoamCap;
      blk.stop = x.stop;
      blk.trim_before = x.trim;
      blocks.push_back(blk);
    }
    stitch::drop_empty_blocks(blocks);
    ASSERT_EQ(blocks.size(), c.want.size()) << c.what;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i].points, c.want[i].points) << c.what << " block " << i;
      EXPECT_EQ(blocks[i].stop, c.want[i].stop) << c.what << " block " << i;
      EXPECT_EQ(blocks[i].trim_before, c.want[i].trim) << c.what << " block " << i;
      EXPECT_EQ(blocks[i].kind, StitchKind::FoamCap) << c.what << " block " << i;
    }
  }
}

TEST(Generate, AreaRingsInALineStyleSewEachRingClosed) {
  const Pts outer{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Pts hole{{3, 3}, {6, 3}, {6, 6}};
  const auto g = generate(object(Area{{corners(outer), corners(hole)}}, Style::Run));
  ASSERT_EQ(g.blocks.size(), 2u);
  EXPECT_EQ(g.blocks[0].points.front(), Pt(0, 0));
  EXPECT_EQ(g.blocks[0].points.back(), Pt(0, 0));
  EXPECT_EQ(g.blocks[1].points.front(), Pt(3, 3));
  EXPECT_EQ(g.blocks[1].points.back(), Pt(3, 3));
  EXPECT_TRUE(g.blocks[0].closed && g.blocks[1].closed);
  // The outlines keep the rings as drawn, with four and three points; the closing point is added
  // to the blocks alone.
  EXPECT_EQ(g.outlines, (tavelo::geom::Rings{outer, hole}));
}

TEST(RingBlocks, AppendsTheFirstPointEvenWhenTheRingEndsOnIt) {
  Params p = Params::for_style(Style::Run);
  // The appended copy makes a last segment of no length, which must not upset the run: it still
  // ends on (0, 0) and is one closed block.
  const auto b = stitch::ring_blocks(Pts{{0, 0}, {5, 0}, {5, 5}, {0, 0}}, Style::Run, p);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].points.back(), Pt(0, 0));
  EXPECT_TRUE(b[0].closed);
  EXPECT_TRUE(stitch::ring_blocks(Pts{}, Style::Run, p).empty());
}

TEST(Generate, StitchesShapesSewAsPlaced) {
  const auto g = generate(object(Stitches{{ms(0, 0, ManualCmd::Jump), ms(1, 0), ms(2, 0, ManualCmd::Trim),
                                           ms(3, 0, ManualCmd::Jump), ms(4, 0)}}));
  // The trim ends the first run and its own position (2, 0) is no needle point. It marks the block
  // that follows, not the one it ends.
  ASSERT_EQ(g.blocks.size(), 2u);
  EXPECT_EQ(g.blocks[1].points, (Pts{{3, 0}, {4, 0}}));
  EXPECT_TRUE(g.blocks[1].trim_before);
  // This shape has no drawn line, so its outlines are the runs of needle points themselves.
  EXPECT_EQ(g.outlines, (tavelo::geom::Rings{{{0, 0}, {1, 0}}, {{3, 0}, {4, 0}}}));
}

// ---- text ----

TEST(SmallText, TheRuleByModeAndHeight) {
  using params::SmallText;
  struct Case {
    SmallText mode;
    double height;
    bool small;
  };
  // On holds at any height, here even at 20 mm. Auto means strictly below 6 mm, and a NaN height
  // fails that comparison and counts as not small.
  const Case cases[] = {
      {SmallText::On, 20.0, true},    {SmallText::Auto, 5.99, true}, {SmallText::Auto, 6.0, false},
      {SmallText::Auto, NAN, false},  {SmallText::Off, 2.0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(stitch::is_small_text(c.mode, c.height), c.small) << c.height;
}

TEST(TextBlocks, EachKindOfLetterSewsItsOwnWay) {
  // The text is not laid out here: the blocks come from the glyphs made by hand below, whose
  // geometry is known exactly.
  Lettering lettering = Lettering::make("abcd", {0, 0}, 10.0);
  Params object_params = Params::for_style(Style::Run);
  object_params.stitch_len = 2.0;

  Glyph outline_letter;  // sewn in the object's style and parameters
  outline_letter.index = 0;
  outline_letter.outline = {{{0, 0}, {4, 0}, {4, 4}}};

  Glyph stitched;  // sewn as placed
  stitched.index = 1;
  stitched.stitches = std::vector{ms(10, 0, ManualCmd::Jump), ms(11, 0)};

  GlyphPiece run_piece;  // sewn in its own parameters, not the object's
  run_piece.shape.value = PieceShape::Run{{{20, 0}, {30, 0}}};
  run_piece.style = Style::Run;
  run_piece.params = Params::for_style(Style::Run);
  // The object's stitch length is 2, so the two can be told apart: 10 mm at 5 gives the three
  // points checked below, at 2 it would give six.
  run_piece.params.stitch_len = 5.0;
  Glyph vector_letter;
  vector_letter.index = 2;
  vector_letter.pieces = std::vector{run_piece};

  Glyph no_pieces;  // a vector letter without pieces sews nothing, not its outline
  no_pieces.index = 3;
  // A list that is present but empty differs from no list at all: the first glyph has no list and
  // sews its outline, this one must not fall back to its own.
  no_pieces.pieces = std::vector<GlyphPiece>{};
  no_pieces.outline = {{{40, 0}, {44, 0}, {44, 4}}};

  const std::vector<Glyph> glyphs{outline_letter, stitched, vector_letter, no_pieces};
  const auto blocks = stitch::text_blocks(lettering, Style::Run, object_params, glyphs);
  // Four glyphs make three blocks, in glyph order.
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].points, stitch::ring_blocks(outline_letter.outline[0], Style::Run, object_params)[0].points);
  EXPECT_EQ(blocks[1].points, (Pts{{10, 0}, {11, 0}}));
  EXPECT_EQ(blocks[1].kind, StitchKind::HandEdited);
  EXPECT_EQ(blocks[2].points, (Pts{{20, 0}, {25, 0}, {30, 0}}));
  EXPECT_FALSE(blocks[2].closed);
}

// Styles are crossed with shapes they are not a natural match for, such as a fill on an open path,
// and each pair still has to sew something. The shapes are kept well above the sizes at which
// empty output is right, as it is for a zigzag of 0.05 mm.
TEST(Generate, EveryStyleSewsEveryShapeKind) {
  const Pts square{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  for (const Style style : params::all_styles) {
    const Params p = Params::for_style(style);
    struct Case {
      const char* what;
      EmbObject o;
    };
    const std::vector<Case> cases{
        {"open path", object(Path{corners({{0, 0}, {20, 5}, {40, 0}}), false}, style, p)},
        {"closed path", object(Path{corners(square), true}, style, p)},
        {"area", object(Area{{corners(square)}}, style, p)},
        {"column", object(Column{corners({{0, 0}, {0, 20}}), corners({{3, 0}, {3, 20}}), {}}, style, p)},
        {"text", object(Text{Lettering::make("Ab", {0, 0}, 40.0)}, style, p)},
    };
    for (const Case& c : cases) {
      const auto g = generate(c.o);
      EXPECT_FALSE(g.blocks.empty()) << c.what << ", style " << static_cast<int>(style);
      EXPECT_FALSE(g.too_large) << c.what << ", style " << static_cast<int>(style);
      expect_clean(g.blocks);
    }
  }
}

TEST(Generate, AClosedSatinPathWithAMerrowLookSewsTheBorder) {
  const Pts square{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  Params look = Params::for_style(Style::Satin);
  look.merrow = params::Merrow{};
  const auto border = generate(object(Path{corners(square), true}, Style::Satin, look));
  // The edge run, two padding passes, then the merrow pass.
  ASSERT_EQ(border.blocks.size(), 4u);
  // Just the first and last kinds are pinned; the padding passes between them are counted but
  // their kind is left open.
  EXPECT_EQ(border.blocks[0].kind, StitchKind::Underlay);
  EXPECT_EQ(border.blocks[3].kind, StitchKind::Top);
  // Without the look, or on an open path, the same line is an ordinary satin line.
  Params plain = look;
  plain.merrow.reset();
  EXPECT_NE(generate(object(Path{corners(square), true}, Style::Satin, plain)).blocks, border.blocks);
  const auto open = generate(object(Path{corners(square), false}, Style::Satin, look));
  // Equal blocks show that the look is ignored on an open path, not merely sewn differently.
  EXPECT_EQ(open.blocks, generate(object(Path{corners(square), false}, Style::Satin, plain)).blocks);
}

TEST(Generate, TextSewsItsLaidOutLettersAndOutlinesThem) {
  Lettering l = Lettering::make("Hi", {0, 0}, 10.0);
  FontCache fonts;
  // These letters come from another FontCache than the one generate() makes, so the exact
  // comparison of outlines below also needs the layout to give the same result each time.
  const auto glyphs = fonts.layout_text(l);
  ASSERT_EQ(glyphs.size(), 2u);
  const auto g = generate(object(Text{l}, Style::SatinFill, Params::for_style(Style::SatinFill)));
  EXPECT_FALSE(g.blocks.empty());
  EXPECT_FALSE(g.too_large);
  expect_clean(g.blocks);
  // The outline is every letter's rings in text order: H's one ring, then i's stem and dot.
  tavelo::geom::Rings rings;
  for (const Glyph& glyph : glyphs) rings.insert(rings.end(), glyph.outline.begin(), glyph.outline.end());
  EXPECT_EQ(g.outlines, rings);
  EXPECT_EQ(g.outlines.size(), 3u);
  // The stitches stay on the letters: inside the text's box, give or take the pull.
  for (const Block& b : g.blocks) {
    for (const Pt& p : b.points) {
      // Y points down, so letters 10 mm high that stand at y = 0 reach up to about −10. The box
      // leaves 1 to 2 mm of room around that for the pull.
      EXPECT_GT(p.x, -1.0);
      EXPECT_LT(p.x, 18.0);
      EXPECT_GT(p.y, -12.0);
      EXPECT_LT(p.y, 1.0);
    }
  }
  // With the rule on Auto, text below 6 mm sews with the small-text parameters.
  const auto sewn = [](double height, params::SmallText rule) {
    Params p = Params::for_style(Style::Satin);
    p.small_text = rule;
    return generate(object(Text{Lettering::make("Hi", {0, 0}, height)}, Style::Satin, p)).blocks;
  };
  EXPECT_NE(sewn(5.0, params::SmallText::Auto), sewn(5.0, params::SmallText::Off));
  // 6 mm is the first height that Auto does not count as small, so both calls work with the same
  // parameters.
  EXPECT_EQ(sewn(6.0, params::SmallText::Auto), sewn(6.0, params::SmallText::Off));
}

TEST(Generate, ALettersOwnPullChangesOnlyThatLetter) {
  Lettering l = Lettering::make("HH", {0, 0}, 10.0);
  FontCache fonts;
  const auto glyphs = fonts.layout_text(l);
  ASSERT_EQ(glyphs.size(), 2u);
  const Params p = Params::for_style(Style::SatinFill);
  const auto plain = stitch::text_blocks(l, Style::SatinFill, p, glyphs);
  // The number of blocks the first letter makes on its own marks where the second letter's blocks
  // begin in the full list.
  const std::size_t first = stitch::text_blocks(l, Style::SatinFill, p, std::span(glyphs).first(1)).size();
  // The second letter must have blocks of its own, or the comparison of the tails below would have
  // nothing on one side.
  ASSERT_GT(plain.size(), first);

  GlyphAdjust with_pull;
  with_pull.index = 1;
  // The letter's pull replaces the object's value; setting it 0.6 above that value makes sure the
  // two differ, whatever the style's default is.
  with_pull.pull = p.pull_comp + 0.6;
  GlyphAdjust without_pull;
  // An adjustment without a pull is listed for the first letter too: being listed must not change
  // a letter by itself.
  without_pull.index = 0;
  l.glyphs = {without_pull, with_pull};
  const auto adjusted = stitch::text_blocks(l, Style::SatinFill, p, glyphs);
  // The iterator arithmetic below steps this far into the adjusted list, so a shorter list has to
  // end the test here.
  ASSERT_GE(adjusted.size(), first);
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(first), adjusted.begin()));
  // The tails are compared as whole lists, because a wider letter may also have another number of
  // blocks or points.
  EXPECT_NE(std::vector<Block>(plain.begin() + static_cast<std::ptrdiff_t>(first), plain.end()),
            std::vector<Block>(adjusted.begin() + static_cast<std::ptrdiff_t>(first), adjusted.end()));
}

TEST(Generate, TextWithoutLettersHasNoBlocksAndNoOutline) {
  // A stitch font that cannot be found lays out no letters.
  Lettering l = Lettering::make("Hi", {0, 0}, 10.0);
  l.font = "stitched:/nowhere/at/all";
  const auto g = generate(object(Text{l}, Style::SatinFill));
  EXPECT_TRUE(g.blocks.empty());
  EXPECT_TRUE(g.outlines.empty());
  EXPECT_FALSE(g.too_large);
}

// ---- the object cache ----

TEST(EnsureCache, FillsOnlyEmptyCachesAndReplacesBoth) {
  Design d = Design::make_default();
  for (int i = 0; i < 3; ++i) d.add_with(Path{{corner(0, i), corner(10, i)}, false}, Style::Run, Params::for_style(Style::Run), ThreadIndex{0});
  // A hidden object and one with a role are generated like any other.
  d.objects[1].visible = false;
  d.objects[2].set_role(RoleKind::Reference);
  FontCache fonts;
  stitch::ensure_cache(d, fonts);
  for (const auto& o : d.objects) {
    ASSERT_TRUE(o.cached_blocks && o.cached_outlines);
    EXPECT_EQ(o.cached_blocks->size(), 1u);
  }
  // The caches are shared pointers to constant lists, so comparing them without a star compares
  // addresses and tells whether a list was made anew. With a star the contents are compared. The
  // copies held here also keep the old lists alive, so a new list cannot land on an old address
  // and pass for it.
  const auto first = d.objects[0].cached_blocks;
  const auto second = d.objects[1].cached_blocks;

  stitch::ensure_cache(d, fonts);  // nothing to do
  EXPECT_EQ(d.objects[0].cached_blocks, first);
  EXPECT_EQ(d.objects[1].cached_blocks, second);

  // An outline left behind without blocks is replaced along with them.
  const auto stale_outline = d.objects[1].cached_outlines;
  // Just the blocks are dropped. The outline is still there, yet the missing blocks alone are
  // enough to have both made again.
  d.objects[1].cached_blocks.reset();
  stitch::ensure_cache(d, fonts);
  EXPECT_EQ(d.objects[0].cached_blocks, first);
  EXPECT_NE(d.objects[1].cached_blocks, second);
  EXPECT_NE(d.objects[1].cached_outlines, stale_outline);
  EXPECT_EQ(*d.objects[1].cached_blocks, *second);

  // A copy made before keeps the old lists: they are never changed in place.
  const Design copy = d.clone();
  d.objects[2].invalidate();
  stitch::ensure_cache(d, fonts);
  // A new list at a new address with the same contents: filling the old one in place would have
  // changed the copy as well.
  EXPECT_NE(d.objects[2].cached_blocks, copy.objects[2].cached_blocks);
  EXPECT_EQ(*d.objects[2].cached_blocks, *copy.objects[2].cached_blocks);
}

TEST(EnsureCache, AnyThreadCountGivesTheSameBlocksBitForBit) {
  Design d = Design::make_default();
  // Curved, closed, zigzag, bean, follow-curve and hand-placed objects, deterministic
  // "random" geometry.
  std::uint64_t state = 12345;
  // A linear congruential generator that wraps modulo 2^64. The shift by 11 leaves 53 bits, which
  // a double holds exactly, so the result lies in [0, 1) and never reaches 1.
  const auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
  };
  const Style styles[] = {Style::Run, Style::Bean, Style::Zigzag, Style::Run};
  for (int i = 0; i < 60; ++i) {
    std::vector<Node> nodes;
    for (int k = 0; k < 6; ++k) {
      Node n = corner(next() * 100 - 50, next() * 100 - 50);
      // Every second node gets random handles of up to 4 mm along each axis, so curves and sharp
      // corners alternate in each path.
      if (k % 2 == 1) n = Node{n.p, NodeKind::Smooth, Pt{next() * 8 - 4, next() * 8 - 4}, Pt{next() * 8 - 4, next() * 8 - 4}};
      nodes.push_back(n);
    }
    const Style style = styles[i % 4];
    Params p = Params::for_style(style);
    p.stitch_len = 1.0 + next() * 4.0;
    p.repeats = static_cast<std::uint8_t>(1 + i % 3);
    // i % 8 == 3 implies i % 4 == 3, so the follow settings always land on the last Run entry of
    // styles, never on a bean or a zigzag.
    if (i % 8 == 3) p.follow = params::FollowCurves{0.1, 0.5};
    d.add_with(Path{nodes, i % 5 == 0}, style, p, ThreadIndex{0});
  }
  d.add_with(Stitches{{ms(0, 0, ManualCmd::Jump), ms(1, 1), ms(2, 2, ManualCmd::Stop), ms(3, 3)}}, Style::Run,
             Params::for_style(Style::Run), ThreadIndex{1});
  d.add_with(Text{Lettering::make("text", {0, 0}, 5.0)}, Style::Run, Params::for_style(Style::Run), ThreadIndex{1});

  FontCache fonts;
  Design one = d.clone();
  stitch::ensure_cache(one, fonts, 1);
  for (const unsigned threads : {2u, 8u, 0u}) {
    // Each round starts from the uncached design. A clone of a filled one would have nothing to
    // generate and would pass without testing the threads.
    Design many = d.clone();
    stitch::ensure_cache(many, fonts, threads);
    for (std::size_t i = 0; i < d.objects.size(); ++i) {
      ASSERT_TRUE(many.objects[i].cached_blocks);
      EXPECT_EQ(*many.objects[i].cached_blocks, *one.objects[i].cached_blocks) << threads << " threads, object " << i;
      EXPECT_EQ(*many.objects[i].cached_outlines, *one.objects[i].cached_outlines);
    }
  }
  for (const auto& o : one.objects) expect_clean(*o.cached_blocks);
}

// Generation tells how far it has come after every object stored, in object order, and
// stops at once when the answer is no: exactly the objects stored so far have their
// caches, those bit for bit what a whole run makes, and a later run makes the rest.
TEST(EnsureCache, ReportsEveryObjectAndStopsWhereItIsTold) {
  Design d = Design::make_default();
  for (int i = 0; i < 40; ++i) {
    const double x = (i % 8) * 12.0, y = (i / 8) * 12.0;
    if (i % 3 == 0) {
      d.add(Area{{corners({{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}})}}, Style::Tatami, ThreadIndex{0});
    } else {
      d.add(Path{corners({{x, y}, {x + 10, y + 4}, {x + 2, y + 9}}), false}, i % 3 == 1 ? Style::Satin : Style::Run,
            ThreadIndex{0});
    }
  }
  d.add_with(Text{Lettering::make("ab", {0, 80}, 8.0)}, Style::Run, Params::for_style(Style::Run), ThreadIndex{0});
  // An empty list counts as cached just like a full one. The reference clone below is taken after
  // this line, so it keeps the same empty list at index 5 and the later comparisons hold there
  // too.
  d.objects[5].cached_blocks = std::make_shared<const std::vector<Block>>();  // has its cache: not reported
  FontCache fonts;
  Design whole = d.clone();
  stitch::ensure_cache(whole, fonts, 1);
  // 40 grid objects and the text make 41; without the cached one, 40 are left to report.
  const std::size_t pending = d.objects.size() - 1;

  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::vector<float> shares;
    Design all = d.clone();
    EXPECT_TRUE(stitch::ensure_cache(all, fonts, threads, [&](float share) {
      shares.push_back(share);
      return true;
    }));
    EXPECT_EQ(shares.size(), pending) << "a report per object made";
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    // The share is counted over the objects that had to be made, so the last report is exactly 1
    // although one object was skipped.
    EXPECT_EQ(shares.back(), 1.0f);

    // The first object, one in the middle and the last but one: each stop leaves at least one
    // object for the later run to make.
    for (const std::size_t stop_after : {std::size_t{1}, std::size_t{17}, pending - 1}) {
      SCOPED_TRACE("stopped after " + std::to_string(stop_after));
      Design part = d.clone();
      std::size_t reports = 0;
      // The callback says no on report number stop_after: with 1, the very first report already
      // ends the run. The false result tells the caller that the design is not complete.
      EXPECT_FALSE(stitch::ensure_cache(part, fonts, threads, [&](float) { return ++reports < stop_after; }));
      EXPECT_EQ(reports, stop_after) << "no report after the stop";
      std::size_t cached = 0;
      for (std::size_t i = 0; i < part.objects.size(); ++i) {
        // Object 5 had its list from the start, so it must not count as stored by this run.
        if (i == 5 || !part.objects[i].cached_blocks) continue;
        ++cached;
        EXPECT_EQ(*part.objects[i].cached_blocks, *whole.objects[i].cached_blocks) << "object " << i;
      }
      // On four threads further objects may already be generated when the stop comes. They must be
      // neither stored nor reported, or the count would depend on timing.
      EXPECT_EQ(cached, stop_after) << "the objects stored before the stop, and no more";
      // Continuing on the same design fills just the gaps; the objects stored before the stop keep
      // their lists.
      EXPECT_TRUE(stitch::ensure_cache(part, fonts, threads, [](float) { return true; }));
      for (std::size_t i = 0; i < part.objects.size(); ++i) {
        ASSERT_TRUE(part.objects[i].cached_blocks);
        EXPECT_EQ(*part.objects[i].cached_blocks, *whole.objects[i].cached_blocks) << "object " << i;
      }
    }
  }
}

// ---- the guard ----

TEST(Guard, GeometryNoMachineCanSewSewsNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  Node huge_handle = corner(0, 0);
  // The nodes themselves lie within 10 mm; a handle alone is enough to have the object refused.
  huge_handle.h_out = Pt{1e300, 0};
  struct Case {
    const char* what;
    EmbObject o;
    bool sews;
  };
  // The path is sound and just the hand-placed list holds the NaN, so the guard has to look at
  // that list as well as at the shape.
  EmbObject nan_manual = path({{0, 0}, {1, 0}}, false);
  nan_manual.manual = std::vector{ms(0, 0, ManualCmd::Jump), ms(NAN, 0)};
  EmbObject far_guide = object(Area{{corners({{0, 0}, {10, 0}, {10, 10}})}}, Style::Run);
  // The area measures 10 mm, but its guide runs 20 m out, and it is refused even though the object
  // is sewn in a line style.
  far_guide.guide = corners({{0, 0}, {0, 20000}});
  // The limit holds for each axis on its own and includes its end: 10 000.001 mm along x is
  // refused, while 10 000 mm along both axes sews, although that line's diagonal is over 14 m.
  const Case cases[] = {
      {"NaN node", path({{0, 0}, {NAN, 5}}, false), false},
      {"infinite node", path({{0, 0}, {inf, 5}}, false), false},
      {"huge handle", object(Path{{huge_handle, corner(10, 0)}, false}), false},
      {"wider than 10 m", path({{-5000, 0}, {5000.001, 0}}, false), false},
      {"taller than 10 m", path({{0, -5000}, {0, 5000.001}}, false), false},
      {"10 m exactly", path({{-5000, -5000}, {5000, 5000}}, false), true},
      {"NaN hand-placed stitch", nan_manual, false},
      {"NaN stitches shape", object(Stitches{{ms(0, 0, ManualCmd::Jump), ms(0, NAN)}}), false},
      {"column rung far away", object(Column{corners({{0, 0}, {0, 10}}), corners({{2, 0}, {2, 10}}),
                                             {{{0, 0}, {20000, 0}}}}, Style::Satin, Params::for_style(Style::Satin)),
       false},
      {"area guide far away", far_guide, false},
  };
  for (const auto& c : cases) {
    const auto g = generate(c.o);
    EXPECT_EQ(!g.blocks.empty(), c.sews) << c.what;
    // In these cases the mark goes with having no blocks. An object that merely runs into the
    // point cap is marked too, but keeps the points up to the cap.
    EXPECT_EQ(g.too_large, !c.sews) << c.what;
  }
}

// Seven 10 m legs at the shortest stitch, nine times over: about 2.1 million points.
EmbObject past_the_point_cap() {
  Pts legs;
  // The legs swing between x = −5000 and 5000, exactly the widest span the guard lets through, and
  // move on by 1 mm in y each time. A wider path would be refused outright and never reach the
  // point cap.
  for (int i = 0; i <= 7; ++i) legs.push_back({i % 2 == 0 ? -5000.0 : 5000.0, i * 1.0});
  EmbObject o = path(legs, false);
  // 70 000 mm at 0.3 mm is about 233 000 stitches a pass, and nine passes make about 2.1 million.
  o.params.stitch_len = 0.3;
  o.params.repeats = 9;
  // With a minimum of 0 the length limit takes none of the 0.3 mm stitches out again, which would
  // lower the count.
  o.params.min_len = 0.0;
  return o;
}

TEST(Guard, StopsAtThePointCapAndMarksTheCache) {
  const EmbObject o = past_the_point_cap();
  Design d = Design::make_default();
  d.objects.push_back(o);
  d.objects.push_back(path({{0, 0}, {10, 0}}, false));
  FontCache fonts;
  stitch::ensure_cache(d, fonts);
  EXPECT_TRUE(d.objects[0].cached_too_large);
  // The list is cut off at the cap and kept, so the count matches the budget exactly.
  EXPECT_EQ(point_count(*d.objects[0].cached_blocks), tavelo::budget::max_points);
  expect_clean(*d.objects[0].cached_blocks);
  // The mark belongs to one object; its neighbour in the same design is generated in full.
  EXPECT_FALSE(d.objects[1].cached_too_large);
  d.objects[0].invalidate();
  // Invalidating clears the mark along with the lists, so a changed object does not carry an old
  // verdict.
  EXPECT_FALSE(d.objects[0].cached_too_large);
}

// Four objects at the point cap fill the design's room; the objects after them, text
// among them, keep their outlines but no blocks and are marked, however many threads
// generate them. The room counts what cached objects hold: regenerating one of those
// four gets it back, and an object past the room finds some once one of them is gone.
TEST(Guard, ObjectsPastTheDesignsRoomSewNothingAndAreMarked) {
  // The setup rests on this ratio: with a larger room, four capped objects would not fill it and
  // the objects after them would sew.
  static_assert(tavelo::budget::max_design_points == 4 * tavelo::budget::max_points);
  Design d = Design::make_default();
  for (int i = 0; i < 4; ++i) d.objects.push_back(past_the_point_cap());
  d.objects.push_back(path({{0, 0}, {10, 0}}, false));
  d.add_with(Text{Lettering::make("AB", {0, 0}, 10.0)}, Style::Run, Params::for_style(Style::Run), ThreadIndex{0});
  FontCache fonts;
  Design one = d.clone();
  stitch::ensure_cache(one, fonts, 1);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(one.objects[i].cached_too_large);
    EXPECT_EQ(point_count(*one.objects[i].cached_blocks), tavelo::budget::max_points) << i;
  }
  for (std::size_t i = 4; i < 6; ++i) {
    EXPECT_TRUE(one.objects[i].cached_too_large) << i;
    // The list is present but empty. A missing one would count as not yet generated.
    EXPECT_TRUE(one.objects[i].cached_blocks->empty()) << i;
    EXPECT_FALSE(one.objects[i].cached_outlines->empty()) << i;
  }
  EXPECT_EQ(*one.objects[4].cached_outlines, (tavelo::geom::Rings{{{0, 0}, {10, 0}}}));
  {
    Design many = d.clone();
    stitch::ensure_cache(many, fonts, 3);
    for (std::size_t i = 0; i < d.objects.size(); ++i) {
      // Threads may finish in another order, but the room has to be given out in object order, or
      // it would be chance which objects go without.
      EXPECT_EQ(*many.objects[i].cached_blocks, *one.objects[i].cached_blocks) << "object " << i;
      EXPECT_EQ(*many.objects[i].cached_outlines, *one.objects[i].cached_outlines);
      EXPECT_EQ(many.objects[i].cached_too_large, one.objects[i].cached_too_large);
    }
  }

  // Object 0 gives its points back and takes the same number again when it is remade. Object 4
  // comes after it in order and finds the room full as before.
  one.objects[0].invalidate();
  one.objects[4].invalidate();
  stitch::ensure_cache(one, fonts);
  EXPECT_EQ(point_count(*one.objects[0].cached_blocks), tavelo::budget::max_points);
  EXPECT_TRUE(one.objects[4].cached_too_large);
  EXPECT_TRUE(one.objects[4].cached_blocks->empty());

  // Erasing the first object moves the rest down by one, so index 3 is now the short path that was
  // at index 4. Three capped objects remain, which leaves room for a full object's points.
  one.objects.erase(one.objects.begin());
  // The short path holds an empty cached list, so without this call it would not be generated
  // again, even though there is room now.
  one.objects[3].invalidate();
  stitch::ensure_cache(one, fonts);
  EXPECT_FALSE(one.objects[3].cached_too_large);
  EXPECT_EQ(*one.objects[3].cached_blocks, generate(path({{0, 0}, {10, 0}}, false)).blocks);
}

// Running out of memory on a worker thread must not end the process: the failure reaches
// the caller of ensure_cache as it does on one thread. The child's address space is
// capped just above what it holds, so every large object's generation fails.
TEST(GuardDeathTest, RunningOutOfMemoryOnAWorkerReachesTheCaller) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves address space that the cap would take away";
#else
  Design d = Design::make_default();
  for (int i = 0; i < 8; ++i) d.objects.push_back(past_the_point_cap());
  // EXPECT_EXIT runs this in a child process, so the memory cap never reaches the other tests.
  const auto generate_capped = [&d] {
    // 48 << 20 is 48 MiB.
    test_support::cap_address_space(std::size_t{48} << 20);
    FontCache fonts;
    try {
      stitch::ensure_cache(d, fonts, 4);
    } catch (const std::bad_alloc&) {
      std::fputs("out of memory", stderr);
      // _Exit runs no destructors or exit handlers, so nothing that happens after the message can
      // change the exit code.
      std::_Exit(0);
    }
    // If the generation gets through, the text and the exit code both differ from what is
    // expected, so a cap that does not bite fails the test.
    std::fputs("generated", stderr);
    std::_Exit(1);
  };
  // An exception that leaves a thread's function calls std::terminate, which would end the child
  // by a signal instead of with code 0. The pattern is anchored at both ends, so other output on
  // stderr fails it too.
  EXPECT_EXIT(generate_capped(), ::testing::ExitedWithCode(0), "^out of memory$");
#endif
}

// ---- hand-placed stitches ----

TEST(ManualBlocks, RunsTrimsAndStops) {
  using enum ManualCmd;
  const std::vector<ManualStitch> list{ms(0, 0, Jump), ms(1, 0), ms(2, 0, Trim), ms(3, 0),
                                       ms(4, 0, Stop), ms(5, 0, Jump), ms(6, 0)};
  const auto blocks = stitch::manual_blocks(list);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].points, (Pts{{0, 0}, {1, 0}}));
  EXPECT_FALSE(blocks[0].trim_before || blocks[0].stop);
  // The trim at (2, 0) and the stop at (4, 0) each end a run without being needle points
  // themselves, which leaves one point between them.
  EXPECT_EQ(blocks[1].points, (Pts{{3, 0}}));
  EXPECT_TRUE(blocks[1].trim_before);
  EXPECT_FALSE(blocks[1].stop);
  EXPECT_EQ(blocks[2].points, (Pts{{5, 0}, {6, 0}}));
  // A stop brings a trim with it. Both are held over the jump that follows and land on the block
  // the jump begins.
  EXPECT_TRUE(blocks[2].trim_before);
  EXPECT_EQ(blocks[2].stop, "Stop (set by hand)");
  for (const Block& b : blocks) {
    EXPECT_EQ(b.kind, StitchKind::HandEdited);
    EXPECT_FALSE(b.reversible || b.closed || b.thread || b.route || b.region);
  }
}

TEST(ManualBlocks, EdgesOfTheList) {
  using enum ManualCmd;
  EXPECT_TRUE(stitch::manual_blocks({}).empty());
  // Starting with stitches: no trim, no stop. A trailing trim or stop does nothing.
  const auto b = stitch::manual_blocks(std::vector{ms(0, 0), ms(1, 0), ms(2, 0, Trim), ms(3, 0, Stop)});
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].points, (Pts{{0, 0}, {1, 0}}));
  EXPECT_FALSE(b[0].trim_before || b[0].stop);
  // Consecutive jumps: each one finishes the run before it.
  const auto j = stitch::manual_blocks(std::vector{ms(0, 0, Jump), ms(1, 0, Jump), ms(2, 0)});
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0].points, (Pts{{0, 0}}));
  EXPECT_EQ(j[1].points, (Pts{{1, 0}, {2, 0}}));
}

TEST(BlocksToManual, EveryBlockStartsWithAJumpAfterItsMarker) {
  using enum ManualCmd;
  Block trimmed;
  trimmed.points = {{0, 0}, {1, 0}};
  trimmed.trim_before = true;
  Block stopped;
  stopped.points = {{5, 0}, {6, 0}};
  stopped.stop = "Place the 3D foam over the underlay";
  stopped.trim_before = true;
  // A block without points puts nothing in the list, and its trim is not passed on to the next
  // block.
  Block empty;
  empty.trim_before = true;
  const std::vector<Block> blocks{trimmed, empty, stopped};
  const auto list = stitch::blocks_to_manual(blocks);
  // Each marker stands at the first point of its block. The third block both stops and trims but
  // gets just the Stop entry, which manual_blocks reads back as both.
  EXPECT_EQ(list, (std::vector{ms(0, 0, Trim), ms(0, 0, Jump), ms(1, 0), ms(5, 0, Stop), ms(5, 0, Jump), ms(6, 0)}));

  // Read back, the stop's note is the hand-placed one.
  const auto back = stitch::manual_blocks(list);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].points, trimmed.points);
  EXPECT_TRUE(back[0].trim_before);
  EXPECT_EQ(back[1].points, stopped.points);
  EXPECT_EQ(back[1].stop, "Stop (set by hand)");
}

TEST(SplitLongStitches, SplitsOnlyStitchesAndCountsEachOnce) {
  using enum ManualCmd;
  std::vector<ManualStitch> list{ms(0, 0, Jump), ms(2, 0), ms(2.4, 0), ms(12, 0, Jump), ms(12, 1, Trim), ms(13, 1)};
  EXPECT_EQ(stitch::split_long_stitches(list, 0.5), 2u);
  // 2 mm at 0.5: three points put in, one split counted; the jump and the trim are
  // never split, and the stitch after the trim is measured from the trim's point.
  EXPECT_EQ(list, (std::vector{ms(0, 0, Jump), ms(0.5, 0), ms(1, 0), ms(1.5, 0), ms(2, 0), ms(2.4, 0),
                               ms(12, 0, Jump), ms(12, 1, Trim), ms(12.5, 1), ms(13, 1)}));

  std::vector<ManualStitch> floor{ms(0, 0, Jump), ms(1, 0)};
  // At 0.5 the 1 mm stitch gets one new point, three entries in all; taken as 0.3 it would get
  // three new points.
  EXPECT_EQ(stitch::split_long_stitches(floor, 0.3), 1u);  // 0.3 acts as 0.5
  EXPECT_EQ(floor.size(), 3u);

  std::vector<ManualStitch> empty;
  EXPECT_EQ(stitch::split_long_stitches(empty, 1.0), 0u);

  // A stitch across the whole plane asks for no unbounded list.
  std::vector<ManualStitch> huge{ms(0, 0, Jump), ms(1e300, 0)};
  // 1e300 / 0.5 is more pieces than an integer type can count, so the number has to be capped
  // while it is still a double: converting it first would be undefined behaviour.
  EXPECT_EQ(stitch::split_long_stitches(huge, 0.5), 1u);
  EXPECT_LE(huge.size(), tavelo::budget::max_points + 1);
  // However the split is capped, the stitch still ends exactly where it was placed.
  EXPECT_EQ(huge.back(), ms(1e300, 0));
}

TEST(SplitLongStitches, TheSplitPointsAreEqualSteps) {
  using enum ManualCmd;
  std::vector<ManualStitch> list{ms(0, 0, Jump), ms(3, 4)};
  EXPECT_EQ(stitch::split_long_stitches(list, 2.0), 1u);
  ASSERT_EQ(list.size(), 4u);  // 5 mm in three steps
  // Three pieces of the step (1, 4/3): the first new point has x = 1 and the second y = 2 × 4/3 =
  // 8/3.
  EXPECT_NEAR(list[1].p.x, 1.0, 1e-12);
  EXPECT_NEAR(list[2].p.y, 8.0 / 3.0, 1e-12);
}

TEST(RemoveShortStitches, KeepsTheEndOfEveryRun) {
  using enum ManualCmd;
  std::vector<ManualStitch> list{ms(0, 0), ms(0.1, 0), ms(0.2, 0), ms(1.0, 0), ms(5, 5, Jump), ms(5.1, 5)};
  // 0.1 and 0.2 lie too close to the start and go. The stitch at 5.1 is just 0.1 mm from its jump
  // but ends its run, so it stays.
  EXPECT_EQ(stitch::remove_short_stitches(list, 0.5), 2u);
  EXPECT_EQ(list, (std::vector{ms(0, 0), ms(1.0, 0), ms(5, 5, Jump), ms(5.1, 5)}));

  // Each stitch is measured against the last one kept.
  std::vector<ManualStitch> creep{ms(0, 0), ms(0.3, 0), ms(0.6, 0), ms(0.9, 0), ms(5, 0)};
  // 0.3 goes, 0.6 is far enough from 0 and stays, and 0.9 goes because it is measured from 0.6.
  // Measured against the neighbour before it, 0.6 would have gone as well.
  EXPECT_EQ(stitch::remove_short_stitches(creep, 0.5), 2u);
  EXPECT_EQ(creep, (std::vector{ms(0, 0), ms(0.6, 0), ms(5, 0)}));
}

// ---- machine stitch lists ----

namespace {

// Coordinates are whole machine units of 0.1 mm: −31 here comes back as −3.1 mm in the object's
// list.
tavelo::pattern::Stitch st(int x, int y, tavelo::pattern::Cmd cmd = tavelo::pattern::Cmd::Stitch) { return {x, y, cmd}; }

}  // namespace

TEST(PatternToObjects, OneStitchObjectPerColourBackToTheSameNeedlePoints) {
  using tavelo::pattern::Cmd;
  tavelo::pattern::Pattern pattern;
  // The colour change separates the two objects, while jumps, trims and the stop just separate
  // runs within one. Reading ends at End, so (999, 999) must not turn up anywhere.
  pattern.stitches = {st(0, 0), st(10, 0), st(25, 5), st(100, 100, Cmd::Jump), st(100, 100), st(120, 100),
                      st(120, 100, Cmd::Trim), st(120, 100, Cmd::ColorChange),
                      st(-30, 40, Cmd::Jump), st(-30, 40), st(-31, 41), st(-31, 41, Cmd::Stop), st(-50, 50),
                      st(-50, 50, Cmd::End), st(999, 999)};
  pattern.colours = {{{20, 20, 20}, "Black"}, {{1, 200, 3}, "Green"}};

  Design d = Design::make_default();
  const std::size_t threads_before = d.threads.size();
  const auto added = stitch::pattern_to_objects_apart(d, pattern, {});
  ASSERT_EQ(added.size(), 2u);
  ASSERT_EQ(d.objects.size(), 2u);
  EXPECT_EQ(added[0], 0u);  // matched to the default Black
  EXPECT_EQ(added[1], threads_before);  // a new thread for the green
  EXPECT_EQ(d.threads.back().name, "Green");
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(d.objects[i].color, ThreadIndex{added[i]});
    EXPECT_EQ(d.objects[i].style, Style::Run);
    EXPECT_TRUE(std::holds_alternative<Stitches>(d.objects[i].shape));
  }

  // Sewn again, the objects put the needle down where the machine file did.
  std::vector<std::vector<std::pair<int, int>>> runs;
  for (const auto& o : d.objects) {
    for (const Block& b : stitch::manual_blocks(std::get<Stitches>(o.shape).pts)) {
      auto& r = runs.emplace_back();
      // Turning the millimetres back into whole units removes rounding noise, so the runs can be
      // compared exactly.
      for (const Pt& p : b.points) r.emplace_back(tavelo::pattern::to_units(p.x), tavelo::pattern::to_units(p.y));
    }
  }
  // The first point of each run appears twice: once as the target of the jump that opens the run
  // and once as the stitch made there. The first run and the one after the stop have no jump in
  // the pattern and are given one.
  const std::vector<std::vector<std::pair<int, int>>> expected{
      {{0, 0}, {0, 0}, {10, 0}, {25, 5}}, {{100, 100}, {100, 100}, {120, 100}},
      {{-30, 40}, {-30, 40}, {-31, 41}}, {{-50, 50}, {-50, 50}}};
  EXPECT_EQ(runs, expected);
  const auto& second = std::get<Stitches>(d.objects[1].shape).pts;
  // The stop stays at the end of the run before it, after a jump and two stitches, which puts it
  // at index 3.
  EXPECT_EQ(second[3], ms(-3.1, 4.1, ManualCmd::Stop));
}

TEST(PatternToObjects, ThreadsAreSharedUnlessTakenAndMissingColoursAreGrey) {
  using tavelo::pattern::Cmd;
  tavelo::pattern::Pattern pattern;
  // Four colour blocks: red, red, one of only jumps and trims, and one past the colour list.
  pattern.stitches = {st(0, 0),          st(1, 0),        st(1, 0, Cmd::ColorChange), st(2, 0),
                      st(3, 0),          st(3, 0, Cmd::ColorChange), st(4, 0, Cmd::Jump), st(4, 0, Cmd::Trim),
                      st(4, 0, Cmd::ColorChange), st(5, 0), st(6, 0)};
  // Three colours for four blocks: the third goes to the block that adds no object, so the last
  // block finds none left.
  pattern.colours = {{{200, 30, 40}, "Red"}, {{200, 30, 40}, "Red"}, {{1, 2, 3}, "Unused"}};

  Design shared = Design::make_default();
  const auto a = stitch::pattern_to_objects_apart(shared, pattern, {});
  // The block of only jumps and trims adds nothing but still uses up its colour.
  ASSERT_EQ(a.size(), 3u);
  // Both reds match thread 1 of the default design, so the two objects share it and no thread is
  // added for them.
  EXPECT_EQ(a[0], 1u);
  EXPECT_EQ(a[1], 1u);
  EXPECT_EQ(shared.threads[a[2]].name, "Thread");
  EXPECT_EQ(shared.threads[a[2]].rgb, (Rgb{80, 80, 80}));

  Design apart = Design::make_default();
  // A match on a taken thread is turned down and a new thread is added in its place.
  const std::size_t taken[] = {1};
  const auto b = stitch::pattern_to_objects_apart(apart, pattern, taken);
  ASSERT_EQ(b.size(), 3u);
  // Each red block gets a new thread of its own: taken is not updated within the call,
  // and the first red's match is still the taken default.
  EXPECT_NE(b[0], 1u);
  EXPECT_NE(b[1], 1u);
  EXPECT_NE(b[0], b[1]);
  // The new thread takes its name and colour from the pattern.
  EXPECT_EQ(apart.threads[b[0]], Thread::make("Red", {200, 30, 40}));
}

TEST(PatternToObjects, AnEmptyPatternAddsNothing) {
  Design d = Design::make_default();
  EXPECT_TRUE(stitch::pattern_to_objects_apart(d, tavelo::pattern::Pattern{}, {}).empty());
  EXPECT_TRUE(d.objects.empty());
}
