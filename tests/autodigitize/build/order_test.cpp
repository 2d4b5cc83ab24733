#include "autodigitize/build/order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/analysis_rows.hpp"

namespace tavelo::autodigitize {
namespace order_test {
namespace {

// One region per 4-connected run of a letter ('a' colour 0, 'b' colour 1, ...; '.' none),
// area = pixel count, kind Fill.
Analysis from_rows(const std::vector<std::string>& rows) {
  Analysis a = test_support::analysis_from_rows(rows);
  std::uint16_t colours = 0;
  for (const Region& r : a.regions) colours = std::max<std::uint16_t>(colours, static_cast<std::uint16_t>(r.colour + 1));
  a.swatches.resize(colours);
  return a;
}

const std::vector<std::string>& kCounter = test_support::counter_rows;

TEST(RegionOrder, CounterOfALetterIsSewnWithTheBackground) {
  const Analysis a = from_rows(kCounter);
  ASSERT_EQ(a.regions.size(), 3u);  // background 0, letter 1, counter 2
  const RegionOrder o = region_order(a);
  EXPECT_EQ(o.see_through, (std::map<std::size_t, std::size_t>{{2, 0}}));
  EXPECT_EQ(o.hosts.at(0), std::vector<std::size_t>{2});
  ASSERT_EQ(o.entries.size(), 2u);
  EXPECT_EQ(o.entries[0], (Entry{Layer::Fill, 0}));
  for (std::uint32_t p : a.regions[2].pixels) EXPECT_EQ(o.positions[p], 0);
  for (std::uint32_t p : a.regions[1].pixels) EXPECT_EQ(o.positions[p], 1);
}

TEST(RegionOrder, CounterStaysItsOwnPartWhenTheHostCannotTakeIt) {
  struct Case {
    const char* what;
    RegionKind background;
    bool arms;
    double background_area;
    bool mapped;
  };
  const Case cases[] = {
      {"fill host", RegionKind::Fill, false, 26.0, true},
      {"background not sewn", RegionKind::Skip, false, 26.0, false},
      {"satin host without arms", RegionKind::Satin, false, 26.0, false},
      {"satin host with arms", RegionKind::Satin, true, 26.0, true},
      {"background no larger", RegionKind::Fill, false, 6.0, false},
  };
  for (const Case& c : cases) {
    Analysis a = from_rows(kCounter);
    a.regions[0].kind = c.background;
    a.regions[0].arms = c.arms;
    a.regions[0].area = c.background_area;
    const RegionOrder o = region_order(a);
    EXPECT_EQ(o.see_through.contains(2), c.mapped) << c.what;
    bool own = false;
    for (const Entry& e : o.entries) own = own || e.region == 2;
    EXPECT_EQ(own, !c.mapped) << c.what;
  }
}

TEST(RegionOrder, PartOnTheImageEdgeIsNeverSeeThrough) {
  // Both small b parts lie in the a part beside a larger b; only the inner one is a hole.
  const Analysis a = from_rows({
      "baaaaaa",
      "aaaabaa",
      "aaaaaaa",
      "abbbbba",
      "aaaaaaa",
  });
  ASSERT_EQ(a.regions.size(), 4u);  // corner b 0, a 1, inner b 2, bar 3
  const auto sets = neighbour_sets(owner_grid(a), a.regions.size());
  EXPECT_EQ(sets[0], (std::vector<std::uint32_t>{1, kOutside}));
  EXPECT_EQ(sets[2], (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(region_order(a).see_through, (std::map<std::size_t, std::size_t>{{2, 3}}));
}

TEST(RegionOrder, LayersThenLargerFirstThenIndex) {
  Analysis a = from_rows({"a.b.c.d.e.f"});
  const struct {
    RegionKind kind;
    double area;
    bool arms;
  } parts[] = {{RegionKind::Fill, 10, false}, {RegionKind::Satin, 50, false}, {RegionKind::Fill, 20, false},
               {RegionKind::Run, 100, false},  {RegionKind::Satin, 15, true},  {RegionKind::Fill, 10, false}};
  ASSERT_EQ(a.regions.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    a.regions[i].kind = parts[i].kind;
    a.regions[i].area = parts[i].area;
    a.regions[i].arms = parts[i].arms;
  }
  const RegionOrder o = region_order(a);
  const std::vector<Entry> want = {{Layer::Fill, 2},  {Layer::Fill, 4},  {Layer::Fill, 0},
                                   {Layer::Fill, 5},  {Layer::Satin, 1}, {Layer::Run, 3}};
  EXPECT_EQ(o.entries, want);
}

TEST(CoveredParts, ThePartOnTopRunsStraightOnWhereTheOtherTurns) {
  // Drawn three pixels a letter at a third of a millimetre per pixel; every part is taken
  // as wide as a stroke of two letters.
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::vector<Cover> want;  // by region index: 4-connected runs in scan order
  };
  const Case cases[] = {
      {"a drop shadow shows as an L round the letter's foot and side",
       {"aaaaaa..", "aaaaaa..", "aaaaaabb", "aaaaaabb", "aaaaaabb", "aaaaaabb", "..bbbbbb", "..bbbbbb"},
       {Cover{1, 0}}},
      {"a bar laid across another cuts it in two, both halves under it",
       {"...b...", "...b...", "aaaaaaa", "aaaaaaa", "...b...", "...b..."},
       {Cover{0, 1}, Cover{2, 1}}},
      {"two blocks side by side both turn at the ends of their edge", {"aaabbb", "aaabbb", "aaabbb"}, {}},
      {"an outline all round a part meets no third colour", test_support::counter_rows, {}},
      {"parts touching over less than a millimetre say nothing", {"aaa...", "aaa...", "aaab..", "...bbb", "...bbb"}, {}},
  };
  for (const Case& c : cases) {
    Analysis a = test_support::analysis_from_rows(c.rows, 3, 1.0 / 3.0);
    for (Region& r : a.regions) r.width = 2.0;
    EXPECT_EQ(covered_parts(a, owner_grid(a)), c.want) << c.what;
  }
}

TEST(CoveredParts, CornersOfNoThirdColourOrLeaningBothWaysSayNothing) {
  // Drawn as above. Where 'c' is drawn it stands for paper left open in the colour of the
  // part `open_as` names: no part lists it, its label is that part's colour. On line art
  // most places where a line ends are such: on paper of the same white as the paper sewn,
  // or on another part of its own ink.
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::uint16_t open_as;  // the colour 'c' is left open in
    std::vector<Cover> want;
  };
  const Case cases[] = {
      {"the shadow's ends meet only the letter's own colour left open",
       {"aaaaaacc", "aaaaaacc", "aaaaaabb", "aaaaaabb", "aaaaaabb", "aaaaaabb", "ccbbbbbb", "ccbbbbbb"}, 0, {}},
      {"the shadow's ends meet only the shadow's own colour left open",
       {"aaaaaacc", "aaaaaacc", "aaaaaabb", "aaaaaabb", "aaaaaabb", "aaaaaabb", "ccbbbbbb", "ccbbbbbb"}, 1, {}},
      // Three teeth end on the bar, where the bar runs straight on, and one stub of the
      // bar ends on the comb's back, where the back runs straight on: on average the bar
      // would be on top, but the stub says the reverse.
      {"a comb whose teeth end on a bar that ends on the comb",
       {"aaaaaaaaaaaaa", "acccacbcaccca", "acccacbcaccca", "acccacbcaccca", "bbbbbbbbbbbbb"}, 2, {}},
  };
  for (const Case& c : cases) {
    Analysis a = test_support::analysis_from_rows(c.rows, 3, 1.0 / 3.0);
    std::erase_if(a.regions, [](const Region& r) { return r.colour == 2; });
    for (std::size_t i = 0; i < a.labels.size(); ++i)
      if (a.labels[i] == 2) a.labels.set(i, c.open_as);
    for (Region& r : a.regions) r.width = 2.0;
    EXPECT_EQ(covered_parts(a, owner_grid(a)), c.want) << c.what;
  }
}

TEST(CoveredParts, LineWorkLiesUnderNothing) {
  // The drop shadow of the first test, 20 mm², taken as a line of the width given: at
  // 0.4 mm it would run 125 times as long as it is wide.
  struct Case {
    double width;
    std::vector<Cover> want;
  };
  const Case cases[] = {{0.5, {Cover{1, 0}}}, {0.4, {}}};
  for (const Case& c : cases) {
    Analysis a = test_support::analysis_from_rows(
        {"aaaaaa..", "aaaaaa..", "aaaaaabb", "aaaaaabb", "aaaaaabb", "aaaaaabb", "..bbbbbb", "..bbbbbb"}, 3, 1.0 / 3.0);
    ASSERT_EQ(a.regions.size(), 2u);
    a.regions[0].width = 2.0;
    a.regions[1].width = c.width;
    EXPECT_EQ(covered_parts(a, owner_grid(a)), c.want) << c.width;
  }
}

TEST(RegionOrder, APartUnderAnotherComesBeforeItWhateverItsLayerAndSize) {
  // The shadow is a small satin, the letter a large fill: by layer and size the shadow
  // would come last.
  Analysis a = test_support::analysis_from_rows(
      {"aaaaaa..", "aaaaaa..", "aaaaaabb", "aaaaaabb", "aaaaaabb", "aaaaaabb", "..bbbbbb", "..bbbbbb"}, 3, 1.0 / 3.0);
  a.swatches.resize(2);
  ASSERT_EQ(a.regions.size(), 2u);
  for (Region& r : a.regions) r.width = 2.0;
  a.regions[1].kind = RegionKind::Satin;
  const RegionOrder o = region_order(a);
  EXPECT_EQ(o.entries, (std::vector<Entry>{{Layer::Satin, 1}, {Layer::Fill, 0}}));
  EXPECT_EQ(o.covers, (std::map<std::size_t, std::vector<std::size_t>>{{1, {0}}}));
  // The shadow's mask grows into the letter by the underlap; the letter's is held back
  // from the shadow, and neither changes anywhere else.
  const raster::Crop shadow = raster::crop(a.labels, a.regions[1].pixels, 3);
  const raster::Mask grown = layered_mask(a, o, 1, shadow, 2.0f, 1.0f);
  EXPECT_GT(raster::count(grown), raster::count(shadow.mask));
  const raster::DistGrid from_shadow = raster::distance_to(shadow.mask);
  for (std::size_t y = 0; y < grown.height; ++y)
    for (std::size_t x = 0; x < grown.width; ++x) {
      if (!grown.at(x, y) || shadow.mask.at(x, y)) continue;
      EXPECT_EQ(a.labels.at(shadow.x0 + x, shadow.y0 + y), 0) << "grown only into the letter";
      EXPECT_LE(from_shadow.at(x, y), 2.01f) << "and only by the underlap";
    }
  const raster::Crop letter = raster::crop(a.labels, a.regions[0].pixels, 3);
  const raster::Mask held = layered_mask(a, o, 0, letter, 2.0f, 1.0f);
  std::size_t lost = 0;
  for (std::size_t i = 0; i < held.size(); ++i) {
    EXPECT_FALSE(held[i] && !letter.mask[i]) << "the letter never grows";
    lost += letter.mask[i] && !held[i];
  }
  // The 12 cells of the column beside the shadow's side and the 12 of the row above its
  // foot, which share the corner cell.
  EXPECT_EQ(lost, 12u + 12u - 1u);
}

TEST(LaterMask, OfTheLastPositionIsEmptyAndOfTheFirstHoldsEveryOtherPart) {
  const Analysis a = from_rows({
      "aabbcc",
      "aabbcc",
      "ddddee",
  });
  const RegionOrder o = region_order(a);
  const std::size_t w = a.labels.width, h = a.labels.height;
  EXPECT_EQ(raster::count(later_mask(o.positions, w, h, 0, 0, o.entries.size() - 1)), 0u);
  const raster::Mask first = later_mask(o.positions, w, h, 0, 0, 0);
  const std::size_t r0 = o.entries[0].region;
  for (std::size_t p = 0; p < w * h; ++p) {
    const bool in_first = std::find(a.regions[r0].pixels.begin(), a.regions[r0].pixels.end(), p) !=
                          a.regions[r0].pixels.end();
    EXPECT_EQ(first[p], !in_first) << p;
  }
  // A crop reaching past the grid reads nothing there.
  const raster::Mask shifted = later_mask(o.positions, 4, 4, 4, 1, 0);
  EXPECT_TRUE(shifted.at(0, 1));
  EXPECT_FALSE(shifted.at(2, 0));
  EXPECT_FALSE(shifted.at(0, 3));
}

TEST(SortMade, ByRegionPositionThenLayerAndObjectsOfNoRegionLast) {
  std::vector<Entry> entries = {{Layer::Fill, 7}, {Layer::Fill, 4}, {Layer::Satin, 5}, {Layer::Run, 9}};
  auto made_of = [](std::uint64_t id, std::optional<std::size_t> region, Layer layer) {
    Made m;
    m.object.id = ObjectId{id};
    m.region = region;
    m.layer = layer;
    return m;
  };
  std::vector<Made> made = {made_of(1, 9, Layer::Run), made_of(2, 4, Layer::Satin), made_of(3, 4, Layer::Fill),
                            made_of(4, std::nullopt, Layer::Run), made_of(5, std::nullopt, Layer::Fill),
                            made_of(6, 4, Layer::Satin), made_of(7, 42, Layer::Fill)};
  sort_made(made, entries);
  std::vector<std::uint64_t> ids;
  for (const Made& m : made) ids.push_back(m.object.id.value);
  // Position 1 Fill, position 1 Satin (in made order), position 3 Run, then no position by
  // layer: the unknown region's fill and the outline fill, then the run outline.
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{3, 2, 6, 1, 5, 7, 4}));
}

}  // namespace
}  // namespace order_test
}  // namespace tavelo::autodigitize
