/*
 * Checks a map that answers geometric questions about artwork cut into coloured regions: which
 * region lies under a point, its outline, size and holes, the nearest change of label and the far
 * side of a band. Most tests draw a small grid as rows of letters, turn it into an analysis with a
 * pixel size and an origin in millimetres, build a map from that and compare the answers with
 * positions worked out by hand. Expected regions are looked up by cell, so the tests don't depend
 * on how regions are numbered. The last tests run the whole path from pixels through make_art_map,
 * including a stopped analysis and an empty image.
 */
#include "app/state/auto/art_map.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/state/art_support.hpp"

namespace {

namespace cs = tavelo::app::clickstitch;
using art_test::hand_analysis;
using art_test::hand_map;
using tavelo::geom::Pt;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The region whose pixel list holds cell (x, y), for naming expectations by eye.
std::size_t region_of(const tavelo::autodigitize::Analysis& a, std::size_t x, std::size_t y) {
  // Cells are numbered row by row from the top left: in a grid five wide, cell (3, 1) is 1 * 5 + 3
  // = 8.
  const auto i = static_cast<std::uint32_t>(y * a.labels.width + x);
  for (std::size_t r = 0; r < a.regions.size(); ++r) {
    for (const std::uint32_t p : a.regions[r].pixels) {
      if (p == i) return r;
    }
  }
  // ADD_FAILURE marks the test failed without returning, which the ASSERT macros can't do in a
  // function that returns a value. The 0 just lets the caller carry on.
  ADD_FAILURE() << "no region holds cell " << x << ", " << y;
  return 0;
}

// Compares two optional points. The tolerance holds for x and y separately, not for the distance
// between the points.
void expect_near(std::optional<Pt> got, std::optional<Pt> want, double tolerance, const std::string& what) {
  // A mismatch leaves this helper before an empty optional can be dereferenced below. It doesn't
  // end the calling test, so the remaining cases of a table still run.
  ASSERT_EQ(got.has_value(), want.has_value()) << what;
  if (!want) return;
  EXPECT_NEAR(got->x, want->x, tolerance) << what;
  EXPECT_NEAR(got->y, want->y, tolerance) << what;
}

// ---- region under a point ----

// Pixels of 0.5 mm from (10, 20): white background round a red part, a blue part and a
// cell of no colour.
const std::vector<std::string> kScene = {
    "wwwww",
    "wrrbw",
    "wrr.w",
};

TEST(ArtMapRegionAt, FindsThePartUnderAPointAndNothingElse) {
  // Five columns and three rows of 0.5 mm cover x 10 to 12.5 and y 20 to 21.5.
  const auto a = hand_analysis(kScene, 0.5, {10, 20}, 'w');
  const auto map = hand_map(a);
  const std::size_t red = region_of(a, 1, 1), blue = region_of(a, 3, 1);
  // A point's cell is its offset from the origin divided by the pixel size, rounded down: x 10.7
  // gives 0.7 / 0.5 = 1.4, column 1. The near edges belong to the grid and the far ones don't,
  // since 12.5 would give column 5 of 0 to 4. Converting a NaN, an infinity or 1e300 to an integer
  // is undefined in C++, so such points have to be turned away before an index is formed.
  struct Case {
    const char* what;
    Pt p;
    std::optional<std::size_t> want;
  };
  const Case cases[] = {
      {"inside red", {10.7, 20.7}, red},
      {"red's last cell, just short of its far corner", {10.999, 21.499}, red},
      {"blue", {11.6, 20.6}, blue},
      {"the background", {10.2, 20.2}, std::nullopt},
      {"a cell of no colour", {11.7, 21.2}, std::nullopt},
      {"the grid's corner is its first cell (background)", {10.0, 20.0}, std::nullopt},
      {"left of the grid", {9.99, 20.7}, std::nullopt},
      {"above the grid", {10.7, 19.99}, std::nullopt},
      {"exactly on the far right edge", {12.5, 20.7}, std::nullopt},
      {"exactly on the far bottom edge", {10.7, 21.5}, std::nullopt},
      {"NaN x", {nan, 20.7}, std::nullopt},
      {"NaN y", {10.7, nan}, std::nullopt},
      {"infinite", {inf, inf}, std::nullopt},
      {"minus infinity", {-inf, 20.7}, std::nullopt},
      {"far off the grid", {1e300, 1e300}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(map->region_at(c.p), c.want) << c.what;
}

TEST(ArtMapRegionAt, TheBackgroundIsAPartOnlyWhenThereIsNoBackground) {
  // Without a background letter the white cells form an ordinary region, so the point that gave
  // nothing in the test above now gives the region of cell (0, 0).
  const auto a = hand_analysis(kScene, 0.5, {10, 20});
  EXPECT_EQ(hand_map(a)->region_at({10.2, 20.2}), region_of(a, 0, 0));
}

TEST(ArtMapRegionAt, ALaterRegionOwnsACellTwoRegionsList) {
  auto a = hand_analysis({"rb"});
  // Looked up before the pixel lists are made to overlap. Afterwards region_of would return the
  // first region listing a cell, while the map gives the last.
  const std::size_t red = region_of(a, 0, 0), blue = region_of(a, 1, 0);
  a.regions[red].pixels.push_back(1);
  // Both regions now list cells 0 and 1, so whichever has the higher index must own the whole
  // grid.
  a.regions[blue].pixels.insert(a.regions[blue].pixels.begin(), 0);
  const auto map = hand_map(a);
  const std::size_t later = std::max(red, blue);
  EXPECT_EQ(map->region_at({0.5, 0.5}), later);
  EXPECT_EQ(map->region_at({1.5, 0.5}), later);
  // The grid holds one region index per cell, in the same row by row order as the pixel lists.
  EXPECT_EQ(map->region_grid,
            (std::vector<std::int32_t>{static_cast<std::int32_t>(later), static_cast<std::int32_t>(later)}));
}

// ---- outline ----

TEST(ArtMapOutline, SidesOnOtherPartsOrOffTheGridInPixelAndSideOrder) {
  using Segs = std::vector<cs::Segment>;
  // The comparison is exact, so order and direction count as well as position. Pixels come in list
  // order, and for a pixel the sides come left, right, top, bottom; vertical sides run downwards
  // and horizontal ones to the right. Cell (1, 1) of 2 mm pixels from (1, 1) starts at 1 + 1 * 2 =
  // 3 and ends at 5.
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::size_t x, y;  // a cell of the part
    Segs want;
  };
  // Pixels of 2 mm from (1, 1).
  const Case cases[] = {
      {"one pixel among no colour: left, right, top, bottom",
       {"...", ".r.", "..."},
       1,
       1,
       {{{3, 3}, {3, 5}}, {{5, 3}, {5, 5}}, {{3, 3}, {5, 3}}, {{3, 5}, {5, 5}}}},
      {"one pixel that is the whole grid",
       {"r"},
       0,
       0,
       {{{1, 1}, {1, 3}}, {{3, 1}, {3, 3}}, {{1, 1}, {3, 1}}, {{1, 3}, {3, 3}}}},
      {"two pixels: the side they share is left out",
       {"rr"},
       0,
       0,
       {{{1, 1}, {1, 3}}, {{1, 1}, {3, 1}}, {{1, 3}, {3, 3}}, {{5, 1}, {5, 3}}, {{3, 1}, {5, 1}}, {{3, 3}, {5, 3}}}},
      {"a side on another part counts",
       {"rb"},
       0,
       0,
       {{{1, 1}, {1, 3}}, {{3, 1}, {3, 3}}, {{1, 1}, {3, 1}}, {{1, 3}, {3, 3}}}},
      {"a column: top and bottom pixels keep their outer side",
       {"r", "r"},
       0,
       0,
       {{{1, 1}, {1, 3}}, {{3, 1}, {3, 3}}, {{1, 1}, {3, 1}}, {{1, 3}, {1, 5}}, {{3, 3}, {3, 5}}, {{1, 5}, {3, 5}}}},
  };
  for (const Case& c : cases) {
    const auto a = hand_analysis(c.rows, 2.0, {1, 1});
    EXPECT_EQ(hand_map(a)->outline_edges(region_of(a, c.x, c.y)), c.want) << c.what;
  }
}

TEST(ArtMapOutline, ARingHasItsOuterAndInnerSidesAndNoSuchPartHasNone) {
  const auto a = hand_analysis({"rrr", "r.r", "rrr"});
  const auto map = hand_map(a);
  // 12 sides round the outside, 4 round the hole.
  EXPECT_EQ(map->outline_edges(region_of(a, 0, 0)).size(), 16u);
  // The region count is the first index past the end, and it gives an empty outline instead of
  // reading outside the list.
  EXPECT_TRUE(map->outline_edges(a.regions.size()).empty());
}

// ---- size and holes ----

TEST(ArtMapSizeAndHoles, CountsTheEnclosedComponentsOfEverythingElse) {
  // Width and height are the cells spanned times 0.5 mm: the first ring spans columns 2 to 7, six
  // cells, so 3.0 mm. A hole is a group of cells outside the part, joined side to side, that can't
  // reach the outside. What the cells hold doesn't matter, so a blue island and an uncoloured gap
  // count alike, while a gap that meets the grid's edge is open.
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::size_t x, y;
    cs::RegionSize want;  // s = 0.5 mm
  };
  const Case cases[] = {
      {"a ring",
       {"..........", "..rrrrrr..", "..rrrrrr..", "..rr..rr..", "..rr..rr..", "..rrrrrr..", "..rrrrrr..", ".........."},
       2,
       1,
       {3.0, 3.0, 1}},
      {"a disc",
       {"..........", "....rr....", "...rrrr...", "..rrrrrr..", "..rrrrrr..", "...rrrr...", "....rr....", ".........."},
       4,
       1,
       {3.0, 3.0, 0}},
      {"a ring filling the grid: the cropped margin is clipped", {"rrr", "r.r", "rrr"}, 0, 0, {1.5, 1.5, 1}},
      {"an island of another colour inside the ring is still a hole", {"rrrr", "rbbr", "rrrr"}, 0, 0, {2.0, 1.5, 1}},
      {"holes touching only at a corner are two", {"rrrr", "r.rr", "rr.r", "rrrr"}, 0, 0, {2.0, 2.0, 2}},
      {"a notch open past the grid's edge is no hole", {"r.r", "rrr"}, 0, 0, {1.5, 1.0, 0}},
      {"a bay open to the outside is no hole", {".....", ".rrr.", ".r...", ".rrr.", "....."}, 1, 1, {1.5, 1.5, 0}},
      {"one pixel", {"...", ".r.", "..."}, 1, 1, {0.5, 0.5, 0}},
  };
  for (const Case& c : cases) {
    // An origin away from zero shows that a size doesn't depend on where the artwork lies.
    const auto a = hand_analysis(c.rows, 0.5, {-3, 7});
    EXPECT_EQ(hand_map(a)->size_and_holes(region_of(a, c.x, c.y)), c.want) << c.what;
  }
}

TEST(ArtMapSizeAndHoles, NoSuchPartMeasuresNothing) {
  const auto map = hand_map(hand_analysis({"rr"}));
  EXPECT_EQ(map->size_and_holes(1), cs::RegionSize{});
  // The largest index would wrap to 0 if a bounds check added one to it.
  EXPECT_EQ(map->size_and_holes(std::numeric_limits<std::size_t>::max()), cs::RegionSize{});
}

// ---- nearest edge ----

TEST(ArtMapNearestEdge, FindsTheNearestLabelChangeWithinTheRadius) {
  // Pixels of 0.5 mm from (10, 20); edges at x = 12 mm (columns 3 | 4) and y = 21 mm (rows 1 | 2).
  const auto map = hand_map(hand_analysis({"rrrrbbbb", "rrrrbbbb", "gggggggg", "gggggggg"}, 0.5, {10, 20}));
  // The expected points are the middles of cell sides, which is why a query at y 20.2 answers
  // 20.25. The radius is inclusive: at exactly (12, 20.25) a radius of 0 still matches a distance
  // of 0. The point (12.05, 20.25) lies in column 4, while its edge is the right side of column 3,
  // so even a tiny radius has to take in the neighbouring cell.
  struct Case {
    const char* what;
    Pt p;
    double radius;
    std::optional<Pt> want;
  };
  const Case cases[] = {
      {"left of the colour edge", {11.3, 20.2}, 2.0, Pt{12.0, 20.25}},
      {"right of it", {12.6, 20.2}, 2.0, Pt{12.0, 20.25}},
      {"nearer the row edge below", {10.3, 20.9}, 2.0, Pt{10.25, 21.0}},
      {"out of reach", {10.3, 20.2}, 0.5, std::nullopt},
      {"a radius under one pixel still looks at the cell beside", {12.05, 20.25}, 0.1, Pt{12.0, 20.25}},
      {"a radius under the distance finds nothing", {12.2, 20.25}, 0.1, std::nullopt},
      {"a zero radius finds an edge the point is on", {12.0, 20.25}, 0.0, Pt{12.0, 20.25}},
      {"a negative radius finds nothing", {12.0, 20.25}, -1.0, std::nullopt},
      {"a NaN radius finds nothing", {12.0, 20.25}, nan, std::nullopt},
      {"an infinite radius finds the nearest", {11.3, 20.2}, inf, Pt{12.0, 20.25}},
      {"a point beside the grid reaches in", {9.9, 20.9}, 1.0, Pt{10.25, 21.0}},
      {"a NaN point", {nan, 20.2}, 2.0, std::nullopt},
      {"a point far off the grid", {1e300, -1e300}, 1e300, std::nullopt},
      {"an infinite point", {inf, inf}, inf, std::nullopt},
  };
  for (const Case& c : cases) expect_near(map->nearest_edge(c.p, c.radius), c.want, 1e-12, c.what);
}

// The limit counts in cells and applies whatever the radius. With the change after column 65 the
// edge is 65.5 mm away, far inside the radius of 1e9, and still isn't found.
TEST(ArtMapNearestEdge, AHugeRadiusSearchesAtMost64Cells) {
  // One row of 140 cells of 1 mm; the only edge follows column `last`. From the middle of
  // cell 0 the search reaches column 64, which still compares itself with column 65.
  struct Case {
    std::size_t last;
    std::optional<Pt> want;
  };
  const Case cases[] = {{60, Pt{61.0, 0.5}}, {64, Pt{65.0, 0.5}}, {65, std::nullopt}, {130, std::nullopt}};
  for (const Case& c : cases) {
    // The two parts add up to 140 cells. For `last` = 60 that is 61 red and 79 blue, which puts
    // the edge at x = 61.
    const std::string row = std::string(c.last + 1, 'r') + std::string(140 - c.last - 1, 'b');
    const auto map = hand_map(hand_analysis({row}));
    expect_near(map->nearest_edge({0.5, 0.5}, 1e9), c.want, 1e-12, "edge after column " + std::to_string(c.last));
  }
}

// Pins the tie rule: a later edge has to be strictly nearer to replace the one already found. In
// "rbr" the point 1.5 is 0.5 mm from both edges and gets 1.0; at 1.8 the distances are 0.8 and
// 0.2, so 2.0 wins on distance.
TEST(ArtMapNearestEdge, EquallyNearEdgesGoToTheFirstInScanOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    Pt p;
    Pt want;
  };
  const Case cases[] = {
      {"left and right edges of a cell", {"rbr"}, {1.5, 0.5}, {1.0, 0.5}},
      {"edges above and below a cell", {"r", "b", "r"}, {0.5, 1.5}, {0.5, 1.0}},
      {"a cell's right before its lower edge", {"rb", "bb"}, {1.0, 1.0}, {1.0, 0.5}},
      {"not a tie: the nearer one", {"rbr"}, {1.8, 0.5}, {2.0, 0.5}},
  };
  for (const Case& c : cases)
    expect_near(hand_map(hand_analysis(c.rows))->nearest_edge(c.p, 3.0), c.want, 1e-12, c.what);
}

// ---- other edge ----

// A band of `width_px` red cells of 0.25 mm between white background, its near edge at
// x = 7.5 mm; the grid starts at (5, 5) and is 20 rows high.
tavelo::autodigitize::Analysis band(std::size_t width_px, std::size_t after_px = 8) {
  // Ten white cells of 0.25 mm put the near edge at 5 + 2.5 = 7.5 mm. With `after_px` at 0 the
  // band ends where the grid does, with no background behind it.
  const std::string row = std::string(10, 'w') + std::string(width_px, 'r') + std::string(after_px, 'w');
  // Twenty rows cover y 5 to 10, so the tests' y of 7.5 runs along the middle, 2.5 mm from the top
  // and bottom.
  return hand_analysis(std::vector<std::string>(20, row), 0.25, {5, 5}, 'w');
}

TEST(ArtMapOtherEdge, WalksAcrossABandOfAtMostTenAndAHalfMillimetres) {
  // The limit is inclusive: 42 cells are 42 * 0.25 = 10.5 mm and reach the edge at 18.0, while one
  // cell more finds nothing.
  struct Case {
    const char* what;
    std::size_t width_px;
    std::optional<Pt> want;
  };
  const Case cases[] = {
      {"3 mm", 12, Pt{10.5, 7.5}},
      {"10.5 mm", 42, Pt{18.0, 7.5}},
      {"10.75 mm", 43, std::nullopt},
      {"12 mm", 48, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto map = hand_map(band(c.width_px));
    // The tolerance is half a cell, since the walk goes in steps and needn't stop exactly on the
    // edge.
    expect_near(map->other_edge({7.5, 7.5}, Pt{1, 0}), c.want, 0.125, c.what);
  }
}

TEST(ArtMapOtherEdge, TakesItsDirectionGivenOrFromTheLabelsRound) {
  const auto map = hand_map(band(12));  // edges at x = 7.5 and 10.5 mm
  // The walk tries the direction and its opposite, so a direction pointing out of the band still
  // finds the far side. From x 8.0 the edges are 0.5 and 2.5 mm away, and the nearer one is the
  // answer. A direction with no usable length (zero, NaN or infinite) is treated as if none were
  // given, because it can't be scaled to a unit step.
  struct Case {
    const char* what;
    Pt p;
    std::optional<Pt> direction;
    std::optional<Pt> want;
  };
  const Case cases[] = {
      {"given, not of unit length", {7.5, 7.5}, Pt{4, 0}, Pt{10.5, 7.5}},
      {"pointing out of the band: walks back across it", {7.5, 7.5}, Pt{-1, 0}, Pt{10.5, 7.5}},
      {"from the far edge, pointing out", {10.5, 7.5}, Pt{1, 0}, Pt{7.5, 7.5}},
      {"none, on the near edge: estimated into the band", {7.5, 7.5}, std::nullopt, Pt{10.5, 7.5}},
      {"none, just inside the far edge", {10.45, 7.5}, std::nullopt, Pt{7.5, 7.5}},
      {"zero length: estimated", {7.5, 7.5}, Pt{0, 0}, Pt{10.5, 7.5}},
      {"NaN: estimated", {7.5, 7.5}, Pt{nan, 0}, Pt{10.5, 7.5}},
      {"infinite: estimated", {7.5, 7.5}, Pt{inf, 0}, Pt{10.5, 7.5}},
      {"along the band: the walk leaves the grid", {8.0, 7.5}, Pt{0, 1}, std::nullopt},
      {"the nearer edge of the two ways wins", {8.0, 7.5}, Pt{1, 0}, Pt{7.5, 7.5}},
      {"on the background both ways", {5.5, 7.5}, Pt{1, 0}, std::nullopt},
      {"off the grid with no direction", {4.0, 7.5}, std::nullopt, std::nullopt},
      {"a NaN point", {nan, 7.5}, Pt{1, 0}, std::nullopt},
      {"far off the grid", {-1e300, 7.5}, Pt{1, 0}, std::nullopt},
  };
  for (const Case& c : cases) expect_near(map->other_edge(c.p, c.direction), c.want, 0.125, c.what);
}

TEST(ArtMapOtherEdge, OnEqualStepsTheFirstWayWins) {
  // From the band's middle at 45 degrees both ways reach the edges on the same step: each
  // step moves 0.088 mm across the columns, and 1.5 mm lies between its 16th and 17th
  // multiple.
  const auto map = hand_map(band(12));
  // The point (9, 7.5) is 1.5 mm from both edges. The given way ends near (10.5, 9) and the
  // opposite way near (7.5, 6), so the two bounds below tell them apart.
  const auto got = map->other_edge({9.0, 7.5}, Pt{1, 1});
  ASSERT_TRUE(got.has_value());
  EXPECT_GT(got->x, 10.0);
  EXPECT_GT(got->y, 8.5);
}

TEST(ArtMapOtherEdge, ABandRunningOffTheGridHasNoOtherEdge) {
  // The band's far side is the grid's own edge at 10.5 mm. Leaving the grid isn't a change of
  // label, so it doesn't count as the other edge.
  const auto map = hand_map(band(12, 0));
  EXPECT_EQ(map->other_edge({7.5, 7.5}, Pt{1, 0}), std::nullopt);
}

TEST(ArtMapOtherEdge, AnAreaOfNoColourIsNoBand) {
  const auto map = hand_map(hand_analysis(std::vector<std::string>(4, "....rrrr...."), 0.25));
  // The start lies in the uncoloured cells, which end at x = 1.0 where red begins. Reaching red
  // from there must not be reported as crossing a band.
  EXPECT_EQ(map->other_edge({0.5, 0.5}, Pt{1, 0}), std::nullopt);
  expect_near(map->other_edge({1.0, 0.5}, Pt{1, 0}), Pt{2.0, 0.5}, 0.125, "from the red part's edge");
}

// ---- thread name ----

TEST(ArtMapSwatchName, NamesThePartsThread) {
  auto a = hand_analysis({"rb"});
  const std::size_t red = region_of(a, 0, 0), blue = region_of(a, 1, 0);
  EXPECT_EQ(hand_map(a)->swatch_name(red), "Red");
  EXPECT_EQ(hand_map(a)->swatch_name(blue), "Blue");
  // There are two regions, so index 2 is past the end and gives an empty name.
  EXPECT_EQ(hand_map(a)->swatch_name(2), "");
  // The region still exists here, but its colour index is past the threads. The map is built again
  // below to take in the change.
  a.regions[blue].colour = 99;
  EXPECT_EQ(hand_map(a)->swatch_name(blue), "");
}

// ---- the job's body ----

// White, 60 x 40 pixels, with a red square and a blue square of 8 pixels.
tavelo::image::RgbaImage two_squares() {
  // Filling with 255 makes the pixels white and opaque. The painting below sets just the three
  // colour bytes, so alpha stays 255.
  tavelo::image::RgbaImage img{60, 40, std::vector<std::uint8_t>(60u * 40u * 4u, 255)};
  const auto paint = [&](std::size_t x0, std::size_t y0, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (std::size_t y = y0; y < y0 + 8; ++y) {
      for (std::size_t x = x0; x < x0 + 8; ++x) {
        // Four bytes a pixel: (6, 16) starts at byte (16 * 60 + 6) * 4 = 3864.
        std::uint8_t* px = &img.rgba[(y * 60 + x) * 4];
        px[0] = r;
        px[1] = g;
        px[2] = b;
      }
    }
  };
  paint(6, 16, 210, 20, 30);
  paint(38, 16, 20, 40, 200);
  return img;
}

TEST(ArtMapMake, AnalysesTheArtworkIntoAMapOfItsParts) {
  tavelo::autodigitize::AutoOpts opts;
  opts.width_mm = 60.0;  // one artwork pixel a millimetre
  opts.centre = {100, 50};
  // The position and width in the key are the options' values times 1000: 100, 50 and 60 mm.
  const cs::ArtKey key{{60, 40, 0x1234}, 100000, 50000, 60000};
  const auto made = cs::make_art_map(two_squares(), opts, nullptr, key, nullptr);
  ASSERT_TRUE(made.has_value()) << made.error();
  // The first star opens the result and the second follows the pointer to the map, which is why
  // success is asserted first.
  const cs::ArtMap& map = **made;
  EXPECT_EQ(map.key, key);
  EXPECT_EQ(map.opts, opts);
  // Asserted before the loop, which indexes the grid with the regions' pixel numbers.
  ASSERT_EQ(map.region_grid.size(), map.analysis.labels.size());
  for (std::size_t r = 0; r < map.analysis.regions.size(); ++r) {
    // This also shows that no cell is listed by two regions here: the later one would own it and
    // the earlier one's check would fail.
    for (const std::uint32_t i : map.analysis.regions[r].pixels) ASSERT_EQ(map.region_grid[i], std::int32_t(r));
  }

  // The artwork spans x 70..130 and y 30..70 mm: red spans x 76..84, blue 108..116, both
  // y 46..54.
  const auto red = map.region_at({80, 50});
  const auto blue = map.region_at({112, 50});
  ASSERT_TRUE(red.has_value());
  ASSERT_TRUE(blue.has_value());
  EXPECT_NE(*red, *blue);
  // The thread needn't have the painted colour exactly, so just the stronger channel is compared.
  const tavelo::Rgb red_rgb = map.analysis.threads[map.analysis.regions[*red].colour].rgb;
  const tavelo::Rgb blue_rgb = map.analysis.threads[map.analysis.regions[*blue].colour].rgb;
  EXPECT_GT(red_rgb.r, red_rgb.b);
  EXPECT_GT(blue_rgb.b, blue_rgb.r);
  EXPECT_FALSE(map.swatch_name(*red).empty());
  EXPECT_EQ(map.region_at({100, 50}), std::nullopt) << "the white between them is background";

  const cs::RegionSize size = map.size_and_holes(*red);
  // The tolerances are wider from here on than on the hand-made grids, whose cells the tests lay
  // out themselves.
  EXPECT_NEAR(size.width, 8.0, 1.0);
  EXPECT_NEAR(size.height, 8.0, 1.0);
  EXPECT_EQ(size.holes, 0u);
  expect_near(map.nearest_edge({76.5, 50}, 1.5), Pt{76, 50}, 0.6, "the red square's left side");
  expect_near(map.other_edge({76, 50}, Pt{1, 0}), Pt{84, 50}, 0.6, "across the red square");
}

TEST(ArtMapMake, ArtworkThatGivesNoAnalysisCannotBeRead) {
  // The analysis gives none only when its progress says stop, as the window's exit does.
  const auto made = cs::make_art_map(two_squares(), {}, nullptr, {}, [](float) { return false; });
  // Reading error() from a result that holds a value is undefined, so this has to stop the test
  // first.
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), "The artwork couldn't be read.");
}

TEST(ArtMapMake, ArtworkWithoutPixelsGivesAMapThatFindsNothing) {
  const auto made = cs::make_art_map({}, {}, nullptr, {}, nullptr);
  // An image without pixels is a success with no regions, unlike the stopped analysis above.
  // Callers can query such a map without a special case.
  ASSERT_TRUE(made.has_value()) << made.error();
  const cs::ArtMap& map = **made;
  EXPECT_TRUE(map.analysis.regions.empty());
  EXPECT_EQ(map.region_at({0, 0}), std::nullopt);
  EXPECT_EQ(map.nearest_edge({0, 0}, 100.0), std::nullopt);
  EXPECT_EQ(map.other_edge({0, 0}, std::nullopt), std::nullopt);
  EXPECT_TRUE(map.outline_edges(0).empty());
}

}  // namespace
