#include "lettering/outline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "lettering/lettering.hpp"

namespace outline_test {

namespace {

namespace lettering = tavelo::lettering;
using lettering::Flatten;
using lettering::Placed;
using tavelo::design::Lettering;
using tavelo::design::paths::Node;
using tavelo::design::paths::NodeKind;
using tavelo::geom::Pt;
using tavelo::geom::Ring;

// ---- flattening ----

TEST(Flatten, ATwoPointContourIsDroppedWithItsNodes) {
  Flatten f;
  f.move_to(0, 0);
  f.line_to(10, 0);
  f.close();
  f.finish();
  EXPECT_TRUE(f.rings.empty());
  EXPECT_TRUE(f.node_rings.empty());
  EXPECT_TRUE(f.points.empty());
  EXPECT_TRUE(f.nodes.empty());
}

TEST(Flatten, ASquareClosedOnItsStartIsFourCorners) {
  Flatten f;
  f.move_to(0, 0);
  f.line_to(10, 0);
  f.line_to(10, 10);
  f.line_to(0, 10);
  f.line_to(0, 0);
  f.close();
  f.finish();  // the parser's last call finds nothing left
  ASSERT_EQ(f.rings.size(), 1u);
  EXPECT_EQ(f.rings[0], (Ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  ASSERT_EQ(f.node_rings.size(), 1u);
  ASSERT_EQ(f.node_rings[0].size(), 4u);
  for (const Node& n : f.node_rings[0]) EXPECT_EQ(n, Node::corner(n.p));
}

TEST(Flatten, ANextMoveAndTheLastFinishCloseContours) {
  // The parser sends no close: the next move and the final finish end the contours.
  Flatten f;
  f.move_to(0, 0);
  f.line_to(4, 0);
  f.line_to(4, 4);
  f.move_to(10, 0);
  f.line_to(14, 0);
  f.line_to(14, 4);
  EXPECT_EQ(f.rings.size(), 1u);
  f.finish();
  ASSERT_EQ(f.rings.size(), 2u);
  EXPECT_EQ(f.rings[1], (Ring{{10, 0}, {14, 0}, {14, 4}}));
  EXPECT_EQ(f.node_rings.size(), 2u);
}

TEST(Flatten, EveryCurveIsEightPiecesEndingOnItsEnd) {
  Flatten f;
  f.move_to(0, 0);
  f.quad_to(50, 100, 100, 0);
  f.curve_to(100, -30, 0.1f, -30, 0.3f, 0);
  f.finish();
  ASSERT_EQ(f.rings.size(), 1u);
  // 1 + 8 + 8 points; the last is (0.3, 0) widened from a float, not the first point.
  ASSERT_EQ(f.rings[0].size(), 17u);
  EXPECT_EQ(f.rings[0][8], (Pt{100, 0}));
  EXPECT_EQ(f.rings[0][16], (Pt{static_cast<double>(0.3f), 0}));
  // t = 4/8 on the quad: lerp(lerp(P0, C, t), lerp(C, P1, t), t).
  EXPECT_EQ(f.rings[0][4], (Pt{50, 50}));
  // The quad's handles are two thirds of the way to its control point.
  const auto& nodes = f.node_rings[0];
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_NEAR(nodes[0].h_out->x, 100.0 / 3, 1e-12);
  EXPECT_NEAR(nodes[0].h_out->y, 200.0 / 3, 1e-12);
  EXPECT_NEAR(nodes[1].h_in->x, -100.0 / 3, 1e-12);
  EXPECT_EQ(nodes[1].h_out, (Pt{0, -30}));
  EXPECT_FALSE(nodes[0].h_in);  // the last node is not on the start: nothing moves to the first
}

TEST(Flatten, AClosingCurveGivesTheFirstNodeItsInHandle) {
  Flatten f;
  f.move_to(0, 0);
  f.line_to(10, 0);
  f.curve_to(10, 8, 3, 9, 0, 0);
  f.finish();
  ASSERT_EQ(f.rings.size(), 1u);
  EXPECT_EQ(f.rings[0].size(), 9u);  // the repeated start point is gone
  const auto& nodes = f.node_rings[0];
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].p, (Pt{0, 0}));
  EXPECT_EQ(nodes[0].h_in, (Pt{3, 9}));
  EXPECT_EQ(nodes[1].h_out, (Pt{0, 8}));
}

TEST(Flatten, OppositeHandlesMakeASmoothNode) {
  struct Case {
    const char* what;
    double degrees_off;
    NodeKind kind;
  };
  const Case cases[] = {{"opposite", 0, NodeKind::Smooth}, {"2 degrees off", 2, NodeKind::Smooth},
                        {"5 degrees off", 5, NodeKind::Corner}};
  for (const Case& c : cases) {
    const double r = c.degrees_off * std::numbers::pi / 180;
    Flatten f;
    f.move_to(0, 0);
    // The node at (100, 0): in-handle (-20, 0), out-handle turned from (20, 0).
    f.curve_to(30, -40, 80, 0, 100, 0);
    f.curve_to(static_cast<float>(100 + 20 * std::cos(r)), static_cast<float>(20 * std::sin(r)), 150, 60, 200, 0);
    f.line_to(100, -80);
    f.finish();
    ASSERT_EQ(f.node_rings.size(), 1u) << c.what;
    EXPECT_EQ(f.node_rings[0][1].kind, c.kind) << c.what;
    EXPECT_EQ(f.node_rings[0][0].kind, NodeKind::Corner) << c.what;
  }
}

TEST(Flatten, AControlPointOnAnEndGivesNoHandleThere) {
  Flatten f;
  f.move_to(0, 0);
  f.quad_to(0, 0, 10, 10);   // control on the start: no out-handle for the first node
  f.quad_to(20, 0, 20, 0);   // control on the end: no in-handle for the new node
  f.finish();
  const auto& nodes = f.node_rings[0];
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_FALSE(nodes[0].h_out);
  EXPECT_TRUE(nodes[1].h_in);
  EXPECT_TRUE(nodes[1].h_out);
  EXPECT_FALSE(nodes[2].h_in);
}

// ---- the built-in font ----

std::vector<std::uint8_t> builtin() {
  const auto b = lettering::builtin_font();
  return {b.begin(), b.end()};
}

Lettering text(std::string s, double height) {
  Lettering l = Lettering::make(std::move(s), {0, 0}, height);
  l.letter_spacing = 0;
  return l;
}

std::vector<Placed> place(const std::string& s, double height, bool kerning = false, double spacing = 0) {
  Lettering l = text(s, height);
  l.kerning = kerning;
  l.letter_spacing = spacing;
  auto placed = lettering::place_outline(lettering::builtin_font(), l);
  EXPECT_TRUE(placed.has_value());
  return placed.value_or(std::vector<Placed>{});
}

double signed_area(const Ring& r) {
  double a = 0;
  for (std::size_t i = 0; i < r.size(); ++i) a += tavelo::geom::cross(r[i], r[(i + 1) % r.size()]);
  return a / 2;
}

TEST(OutlineFont, LettersOfTheBuiltInFontHaveTheirRingsAndBoxes) {
  // Boxes from the font's own glyph table (read with fontTools), at 6.93 mm: 0.01 mm per
  // unit, the letter's left side at x = 0 and Y downwards.
  struct Case {
    std::string ch;
    std::size_t outer;
    std::size_t holes;
    double x0, y0, x1, y1;  // font units
  };
  const Case cases[] = {
      {"H", 1, 0, 90, 0, 602, 693}, {"B", 1, 2, 90, -6, 575, 699}, {"o", 1, 1, 55, -12, 527, 529},
      {"A", 1, 1, 10, 0, 631, 693}, {"i", 2, 0, 70, 0, 166, 723},  {"8", 1, 2, 66, -15, 498, 708},
  };
  for (const Case& c : cases) {
    const auto placed = place(c.ch, 6.93);
    ASSERT_EQ(placed.size(), 1u) << c.ch;
    const Placed& p = placed[0];
    ASSERT_TRUE(p.nodes) << c.ch;
    EXPECT_FALSE(p.stitches || p.pieces);
    ASSERT_EQ(p.nodes->size(), p.outline.size()) << c.ch;
    // Holes turn the other way round from the outer rings; "i" has two outer rings.
    std::size_t outer = 0;
    std::size_t holes = 0;
    const double first = signed_area(p.outline[0]);
    for (const Ring& r : p.outline) (signed_area(r) * first > 0 ? outer : holes) += 1;
    EXPECT_EQ(outer, c.outer) << c.ch;
    EXPECT_EQ(holes, c.holes) << c.ch;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Ring& r : p.outline) {
      EXPECT_GE(r.size(), 3u);
      for (const Pt& q : r) {
        x0 = std::min(x0, q.x + p.x);
        x1 = std::max(x1, q.x + p.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
      }
    }
    // Curves are flattened into chords, which can stay a hair inside the curve's extreme.
    EXPECT_NEAR(x0, c.x0 * 0.01, 0.01) << c.ch;
    EXPECT_NEAR(x1, c.x1 * 0.01, 0.01) << c.ch;
    EXPECT_NEAR(y0, -c.y1 * 0.01, 0.01) << c.ch;
    EXPECT_NEAR(y1, -c.y0 * 0.01, 0.01) << c.ch;
  }
}

TEST(OutlineFont, NodeHandlesAreScaledAndFlippedWithTheirPoints) {
  // TrueType curves are quadratic: halfway along, a curve from node p to node q with
  // out-handle h stands at p/4 + (p + 3h/2)/2 + q/4. The ring holds that point 4 steps
  // after p, so a handle with a wrong scale or sign shows.
  std::size_t curves = 0;
  for (const std::string ch : {"o", "S", "8", "g"}) {
    const auto placed = place(ch, 10);
    ASSERT_EQ(placed.size(), 1u) << ch;
    const Placed& p = placed[0];
    for (std::size_t k = 0; k < p.outline.size(); ++k) {
      const Ring& ring = p.outline[k];
      const auto& nodes = (*p.nodes)[k];
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].h_out) continue;
        const auto at = std::find(ring.begin(), ring.end(), nodes[i].p);
        ASSERT_NE(at, ring.end()) << ch;
        const std::size_t j = static_cast<std::size_t>(at - ring.begin());
        const Pt q = nodes[(i + 1) % nodes.size()].p;
        const Pt c = nodes[i].p + *nodes[i].h_out * 1.5;
        const Pt mid = ring[(j + 4) % ring.size()];
        EXPECT_NEAR(mid.x, 0.25 * nodes[i].p.x + 0.5 * c.x + 0.25 * q.x, 1e-9) << ch;
        EXPECT_NEAR(mid.y, 0.25 * nodes[i].p.y + 0.5 * c.y + 0.25 * q.y, 1e-9) << ch;
        // The next node's in-handle points back at the same control point.
        if (const auto& h = nodes[(i + 1) % nodes.size()].h_in) {
          EXPECT_NEAR((q + *h * 1.5).x, c.x, 1e-9) << ch;
          EXPECT_NEAR((q + *h * 1.5).y, c.y, 1e-9) << ch;
        }
        ++curves;
      }
    }
  }
  EXPECT_GT(curves, 20u);
}

TEST(OutlineFont, CapHeightSetsTheScaleAndAdvancesMoveThePen) {
  // The built-in font's cap height is 693 units: at 6.93 mm one unit is 0.01 mm. H
  // advances 692 units, I 248, with 0.5 mm letter spacing after each.
  const auto placed = place("HI", 6.93, false, 0.5);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_NEAR(placed[0].x, 6.92 / 2, 1e-9);
  EXPECT_NEAR(placed[1].x, 6.92 + 0.5 + 2.48 / 2, 1e-9);
  // Its stem stands from the baseline up to exactly the cap height.
  double top = 0;
  for (const Pt& q : placed[0].outline[0]) top = std::min(top, q.y);
  EXPECT_NEAR(top, -6.93, 1e-9);
}

TEST(OutlineFont, AFontWithoutACapHeightTakesItFromTheTopOfH) {
  // An OS/2 table older than version 2 has no cap height (DejaVu's is version 1); its
  // ascender reaches well above the capitals, so H measures the height asked instead.
  std::vector<std::uint8_t> font = builtin();
  const std::size_t tables = static_cast<std::size_t>(font[4] << 8 | font[5]);
  bool found = false;
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t entry = 12 + 16 * i;
    if (std::string(font.begin() + static_cast<std::ptrdiff_t>(entry),
                    font.begin() + static_cast<std::ptrdiff_t>(entry + 4)) != "OS/2")
      continue;
    const std::size_t at = static_cast<std::size_t>(font[entry + 8]) << 24 | font[entry + 9] << 16 |
                           font[entry + 10] << 8 | font[entry + 11];
    font[at] = 0;
    font[at + 1] = 1;
    found = true;
  }
  ASSERT_TRUE(found) << "the built-in font has no OS/2 table";
  for (const double height : {6.93, 12.0}) {
    const auto placed = lettering::place_outline(font, text("H", height));
    ASSERT_TRUE(placed.has_value());
    ASSERT_EQ(placed->size(), 1u);
    double top = 0;
    for (const Pt& q : (*placed)[0].outline[0]) top = std::min(top, q.y);
    EXPECT_NEAR(top, -height, 1e-9) << height;
  }
}

TEST(OutlineFont, SpacesAndUnmappedCharactersPlaceNothing) {
  // A space has an advance (228 units) but no contours; U+2603 is not in the font and
  // advances half the height, without letter spacing.
  const auto placed = place("H H\u2603H", 6.93, false, 0.5);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[1].index, 2u);
  EXPECT_EQ(placed[2].index, 4u);
  const double h = 6.92 + 0.5;
  EXPECT_NEAR(placed[1].x, h + 2.28 + 0.5 + 3.46, 1e-9);
  EXPECT_NEAR(placed[2].x, 2 * h + 2.28 + 0.5 + 3.465 + 3.46, 1e-9);
}

TEST(OutlineFont, PairKerningComesFromTheFontsOwnTable) {
  // The pairs' GPOS values, read with fontTools: A V -50, T o -44, P comma -78 (a pair
  // the font's kern table lacks), H H 0. One unit is 0.01 mm here.
  struct Case {
    std::string pair;
    double kern;
  };
  const Case cases[] = {{"AV", -50}, {"To", -44}, {"P,", -78}, {"HH", 0}};
  for (const Case& c : cases) {
    const auto plain = place(c.pair, 6.93, false);
    const auto kerned = place(c.pair, 6.93, true);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(kerned.size(), 2u);
    EXPECT_EQ(kerned[0].x, plain[0].x) << c.pair;
    EXPECT_NEAR(kerned[1].x - plain[1].x, c.kern * 0.01, 1e-9) << c.pair;
  }
}

TEST(OutlineFont, EveryPairKernsAsFontToolsReadsTheFont) {
  // tests/lettering/kerning_reference.py wrote the pairs' values from fontTools' reading
  // of the GPOS and kern tables.
  std::ifstream in(std::filesystem::path(TAVELO_TEST_DATA_DIR) / "lettering/kerning_pairs.txt");
  ASSERT_TRUE(in) << "the kerning reference table is missing";
  std::size_t pairs = 0;
  std::size_t kerned_pairs = 0;
  for (std::uint32_t a = 0, b = 0; in >> a >> b;) {
    int value = 0;
    in >> value;
    std::string s;
    s += static_cast<char>(a);
    s += static_cast<char>(b);
    const auto plain = place(s, 6.93, false);
    const auto kerned = place(s, 6.93, true);
    ASSERT_EQ(plain.size(), kerned.size()) << s;
    ++pairs;
    if (value != 0) ++kerned_pairs;
    // Punctuation and letters all have contours, so the second letter is the last one.
    EXPECT_NEAR(kerned.back().x - plain.back().x, value * 0.01, 1e-9) << s;
  }
  EXPECT_EQ(pairs, 576u);
  EXPECT_GT(kerned_pairs, 100u);
}

TEST(OutlineFont, KerningOffNeverReadsThePairTables) {
  // The tables are read once, on the first pair kerned; a layout that kerns no pair, or
  // does not kern at all, leaves them unread.
  struct Case {
    std::string text;
    bool kerning;
    std::size_t reads;
  };
  const Case cases[] = {
      {"AVATo P,", false, 0}, {"AVATo P,", true, 1}, {"A", true, 0}, {"A\nV", true, 0}, {"A\u2603", true, 0},
  };
  for (const Case& c : cases) {
    const std::size_t before = lettering::kerning_table_reads();
    const auto placed = place(c.text, 6.93, c.kerning);
    EXPECT_FALSE(placed.empty()) << c.text;
    EXPECT_EQ(lettering::kerning_table_reads() - before, c.reads) << c.text << (c.kerning ? " kerned" : "");
  }
}

TEST(OutlineFont, KerningSkipsUnmappedCharactersAndStopsAtLineEnds) {
  // The character the font lacks keeps A as the previous glyph, so V is still kerned;
  // the first letter of a line never is.
  const auto across = place("A\u2603V", 6.93, true);
  const auto plain = place("A\u2603V", 6.93, false);
  ASSERT_EQ(across.size(), 2u);
  EXPECT_NEAR(across[1].x - plain[1].x, -0.5, 1e-9);
  const auto lines = place("A\nV", 6.93, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[1].x, 6.24 / 2, 1e-9);
}

TEST(OutlineFont, BytesThatAreNoFontGiveAMessage) {
  const Lettering l = text("Hi", 10);
  const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
  const auto bad = lettering::place_outline(junk, l);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "The font file is damaged or is not a TrueType or OpenType font.");
  const auto empty = lettering::place_outline({}, l);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "The font file is empty.");
  // Cut short: the table directory promises tables the file does not hold. FreeType
  // refuses the face or reads what is there; either way the answer is whole.
  const auto font = builtin();
  for (const std::size_t keep : {std::size_t{4}, std::size_t{12}, std::size_t{200}, font.size() / 2}) {
    const std::vector<std::uint8_t> cut(font.begin(), font.begin() + static_cast<std::ptrdiff_t>(keep));
    const auto placed = lettering::place_outline(cut, l);
    if (!placed) {
      EXPECT_EQ(placed.error().message, lettering::bad_font_message) << keep;
      continue;
    }
    for (const Placed& p : *placed) {
      for (const Ring& r : p.outline) {
        for (const Pt& q : r) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
      }
    }
  }
}

TEST(OutlineFont, CorruptedTablesNeverCrashTheLayout) {
  // Bytes overwritten across the file: whatever FreeType and the kerning reader make of
  // it, the layout answers, and every point it places is a number.
  const auto font = builtin();
  std::uint64_t state = 99;
  for (int round = 0; round < 40; ++round) {
    auto bad = font;
    for (int k = 0; k < 200; ++k) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      bad[(state >> 20) % bad.size()] = static_cast<std::uint8_t>(state >> 56);
    }
    Lettering l = text("AVATo P, Wa\nHB8", 10);
    const auto placed = lettering::place_outline(bad, l);
    if (!placed) continue;
    for (const Placed& p : *placed) {
      for (const Ring& r : p.outline) {
        for (const Pt& q : r) EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y));
      }
    }
  }
}

}  // namespace

}  // namespace outline_test
