// The item list: array copies and stage groups.
#include "stitch/plan/copies.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ids.hpp"

using namespace tavelo;
using namespace tavelo::stitch::plan::copies;
using design::ArrayRec;
using design::Design;
using design::EmbObject;
using geom::Pt;
using tavelo::Block;
using test_support::oids;

namespace {

// Builds small designs by hand and checks how array copies and stage groups turn into the ordered
// list of items to sew. The helpers feed each other: point lists become blocks, blocks become an
// object's cached list, and a grid record refers to objects by id. Most tests then call items() on
// the finished design and read each entry as a Piece, which carries a shift and perhaps a stop
// text, or as a plain Object. The pieces under it, copy order, hull, overlap and stage numbering,
// are tested on their own first. Distances between shapes matter throughout, since overlap decides
// whether work is sewn by stage.
Block block(std::vector<Pt> pts, std::optional<std::string> stop = std::nullopt) {
  Block b;
  b.points = std::move(pts);
  b.stop = std::move(stop);
  return b;
}

Block square(double x, double y, double s) { return block({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}); }

// The block list is shared and const, so a test that wants other blocks must replace the whole
// pointer.
EmbObject object(std::uint64_t id, std::string name, std::vector<Block> blocks) {
  EmbObject o;
  o.id = ObjectId{id};
  o.name = std::move(name);
  o.cached_blocks = std::make_shared<const std::vector<Block>>(std::move(blocks));
  return o;
}

ArrayRec grid(std::vector<ObjectId> members, std::size_t copies, double pitch_mm, std::uint32_t columns = 100) {
  ArrayRec a;
  a.members = std::move(members);
  a.layout.columns = columns;
  for (std::size_t i = 0; i < copies; ++i) {
    const auto col = static_cast<std::int32_t>(i % columns), row = static_cast<std::int32_t>(i / columns);
    a.offsets.push_back({static_cast<std::int32_t>(col * pitch_mm * 10), static_cast<std::int32_t>(row * pitch_mm * 10)});
  }
  return a;
}

// Returns the indices alone, and checks on the way that each one comes with its own offset from
// the record.
std::vector<std::size_t> order_of(const ArrayRec& a) {
  std::vector<std::size_t> out;
  for (const auto& [i, offset] : copy_order(a)) {
    out.push_back(i);
    EXPECT_EQ(offset, a.offsets[i]);
  }
  return out;
}

TEST(CopyOrder, SewsRowsAsASerpentine) {
  struct Case {
    std::size_t copies;
    std::uint32_t columns;
    bool circle;
    std::vector<std::uint64_t> skipped;
    std::vector<std::size_t> order;
  };
  // With 3 columns, copies 3 to 5 form the second row and are sewn backwards as 5, 4, 3; the third
  // row runs forwards again from 6. A skipped copy drops out without turning its row. A circle
  // ignores the columns: as rows of 2 its order would be 0, 1, 3, 2, 4, 5.
  const Case cases[] = {
      {8, 3, false, {}, {0, 1, 2, 5, 4, 3, 6, 7}},
      {8, 3, false, {4}, {0, 1, 2, 5, 3, 6, 7}},
      {7, 3, false, {}, {0, 1, 2, 5, 4, 3, 6}},
      {6, 2, true, {}, {0, 1, 2, 3, 4, 5}},
      {3, 0, false, {0, 99}, {0, 1, 2}},  // copy 0 is always sewn; no columns count as one
      {0, 3, false, {}, {}},
  };
  for (const auto& c : cases) {
    // The grid is laid out with at least one column to avoid dividing by zero; the case's real
    // count, perhaps 0, goes into the layout afterwards.
    ArrayRec a = grid(oids({1}), c.copies, 5, std::max<std::uint32_t>(c.columns, 1));
    a.layout.columns = c.columns;
    a.layout.circle = c.circle;
    a.skipped = c.skipped;
    EXPECT_EQ(order_of(a), c.order) << c.copies << " copies";
  }
}

TEST(Hull, DropsRepeatsAndCollinearPoints) {
  const std::vector<Pt> pts{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {0, 0}, {10, 10}};
  // The order of the corners is compared too: the hull starts at the lowest point and goes round
  // from there, whatever order the input had.
  EXPECT_EQ(hull(pts), (std::vector<Pt>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_EQ(hull(std::vector<Pt>{{1, 1}, {1, 1}, {0, 0}}), (std::vector<Pt>{{0, 0}, {1, 1}}));
  EXPECT_TRUE(hull(std::vector<Pt>{}).empty());
}

TEST(CopiesOverlap, UsesBoxesThenHullsWithATenthOfAMillimetreToSpare) {
  const std::vector<Pt> sq{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const geom::BBox box{{0, 0}, {10, 10}};
  struct Case {
    double pitch;
    bool overlap;
  };
  // After the grid's cut to whole units, 9.95 mm becomes 99 units, so squares 100 units wide share
  // 0.1 mm, which is allowed. 9.85 mm becomes 98 units, and 0.2 mm is too much.
  for (const Case c : {Case{9.0, true}, Case{10.0, false}, Case{9.95, false}, Case{9.85, true}, Case{20.0, false}}) {
    EXPECT_EQ(copies_overlap(box, hull(sq), grid(oids({1}), 3, c.pitch)), c.overlap) << c.pitch;
  }
  // A skipped copy takes no part.
  ArrayRec skipped = grid(oids({1}), 2, 9.0);
  skipped.skipped = {1};
  EXPECT_FALSE(copies_overlap(box, hull(sq), skipped));

  // An L whose next copy sits in its notch overlaps by its hull, not by its stitches.
  const std::vector<Pt> ell{{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}};
  // The second copy moves by 3 mm each way, past the 2 mm arms of the L, so no stitching meets.
  // Its corner at (3, 3) still lies inside the first hull, whose slanted edge runs from (10, 2) to
  // (2, 10).
  ArrayRec notch;
  notch.offsets = {{0, 0}, {30, 30}};
  EXPECT_TRUE(copies_overlap(geom::BBox::of(ell), hull(ell), notch));
  // Boxes alone decide for a hull of two points.
  const std::vector<Pt> line{{0, 0}, {10, 10}};
  EXPECT_TRUE(copies_overlap(geom::BBox::of(line), hull(line), notch));
}

// The member of the stage examples: three blocks, the second and third with stops.
Design staged_array(design::ArrayOrder order) {
  // At a 20 mm pitch the 5 mm wide copies lie 15 mm apart, so only the requested order decides how
  // they are sewn.
  Design d;
  d.objects.push_back(object(1, "Patch", {square(0, 0, 5), block({{0, 0}, {5, 5}}, "A"), block({{5, 0}, {0, 5}}, "B")}));
  ArrayRec a = grid(oids({1}), 4, 20);
  a.order = order;
  d.arrays.push_back(a);
  return d;
}

TEST(ArrayItems, SewStageByStageAcrossCopiesThatLieApart) {
  const Design d = staged_array(design::ArrayOrder::Stages);
  const auto got = items(d);
  // Three stages times four copies: i / 4 is the stage and i % 4 the copy.
  ASSERT_EQ(got.size(), 12u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto& p = std::get<Piece>(got[i]);
    EXPECT_FALSE(p.whole);
    EXPECT_EQ(p.object, 0u);
    ASSERT_EQ(p.blocks.size(), 1u);
    EXPECT_EQ(p.blocks[0].points, (*d.objects[0].cached_blocks)[i / 4].points);
    EXPECT_EQ(p.shift, d.arrays[0].offsets[i % 4]);
    // Only the first piece of a later stage carries the pause, so the machine stops once for all
    // copies. The first stage opens without one.
    const std::optional<std::string> stop = i == 4 ? std::optional<std::string>("Patch: A (all 4 copies)")
                                            : i == 8 ? std::optional<std::string>("Patch: B (all 4 copies)")
                                                     : std::nullopt;
    EXPECT_EQ(p.stop, stop) << i;
  }
}

TEST(ArrayItems, SewCopyAfterCopyWhenAskedOrWhenCopiesOverlap) {
  const Design d = staged_array(design::ArrayOrder::Copies);
  const auto got = items(d);
  ASSERT_EQ(got.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& p = std::get<Piece>(got[i]);
    EXPECT_TRUE(p.whole);
    EXPECT_FALSE(p.stop);
    EXPECT_EQ(p.blocks.size(), 3u);
    EXPECT_EQ(p.shift, d.arrays[0].offsets[i]);
  }
  Design close = staged_array(design::ArrayOrder::Stages);
  // At a 4 mm pitch the 5 mm squares overlap by 1 mm, so four whole copies come out instead of
  // twelve stage pieces.
  close.arrays[0] = grid(oids({1}), 4, 4);
  EXPECT_EQ(items(close).size(), 4u);
}

TEST(Stages, NumberBlocksAndNameThePauses) {
  Design d;
  auto first = object(1, "One", {block({{0, 0}, {1, 0}}, "ignored"), block({{1, 0}, {2, 0}})});
  first.seq.stop_after = true;
  d.objects.push_back(first);
  d.objects.push_back(object(2, "Two", {block({{5, 0}, {6, 0}}, "tack"), block({{6, 0}, {7, 0}})}));
  auto last = object(3, "Three", {block({{9, 0}, {9, 1}})});
  last.seq.stop_after = true;
  last.stop_note = "never shown";
  d.objects.push_back(last);
  // The ids are given out of order, yet the parts come back in the design's order: One, Two,
  // Three.
  const auto parts = oriented(d, oids({3, 1, 2}));
  ASSERT_EQ(parts.size(), 3u);
  const StageTable t = stages(d, parts);
  // The first block of the first part opens no stage; a stop after and a block stop in a
  // row leave stage 1 empty; the last part's stop after opens none.
  EXPECT_EQ(t.numbers, (std::vector<std::vector<std::size_t>>{{0, 0}, {2, 2}, {2}}));
  // The text at index n opens stage n + 1, so the list is one shorter than the count of stages.
  EXPECT_EQ(t.stops, (std::vector<std::string>{"One: stop after this object", "Two: tack"}));

  // Across copies the empty stage sews nothing and the pause shows the later text.
  d.arrays.push_back(grid(oids({1, 2, 3}), 2, 50));
  const auto got = items(d);
  // Stage 0 gives One twice, stage 1 gives nothing, and stage 2 gives Two and Three twice each: 2
  // + 0 + 4.
  ASSERT_EQ(got.size(), 6u);
  std::vector<std::optional<std::string>> stops;
  for (const auto& item : got) stops.push_back(std::get<Piece>(item).stop);
  EXPECT_EQ(stops[2], std::optional<std::string>("Two: tack (all 2 copies)"));
  EXPECT_EQ(std::count(stops.begin(), stops.end(), std::nullopt), 5);
}

TEST(Items, MembersAreDoneEvenWhenTheySewNothing) {
  Design d;
  auto hidden = object(1, "Hidden", {square(0, 0, 1)});
  hidden.visible = false;
  auto cut = object(2, "Cut", {square(0, 0, 1)});
  // Having a role at all, even a value-initialised one, keeps the object from being sewn here.
  cut.role = design::Role{};
  auto uncached = object(3, "Uncached", {});
  uncached.cached_blocks.reset();
  d.objects = {object(9, "Loose", {square(0, 0, 1)}), hidden, cut, uncached, object(4, "Shown", {square(0, 0, 1)})};
  d.arrays.push_back(grid(oids({1, 2, 3}), 2, 50));
  d.arrays.push_back(grid(oids({4, 2}), 2, 50));
  // All of these members already belong to an array, so the group adds no items of its own.
  d.stage_groups.push_back({ObjectId{}, oids({2, 3, 4})});
  const auto got = items(d);
  // The first array's members sew nothing and are done; "Shown" starts the second array.
  ASSERT_EQ(got.size(), 3u);
  // Items hold positions in the design's object list, not ids: "Loose" has id 9 but index 0.
  EXPECT_EQ(std::get<Object>(got[0]).index, 0u);
  EXPECT_EQ(std::get<Piece>(got[1]).object, 4u);
  EXPECT_EQ(std::get<Piece>(got[2]).object, 4u);
}

TEST(StageGroupItems, SewAppliqueFirstInEveryStageWhenRunsLieApart) {
  Design d;
  auto app = object(1, "App", {square(0, 0, 5), block({{0, 0}, {5, 0}}, "place fabric")});
  app.style = design::params::Style::Applique;
  auto fill = object(2, "Fill", {square(20, 0, 5), block({{20, 0}, {25, 0}})});
  // The fill stands first in the design, so design order alone would not put the applique in
  // front.
  d.objects = {fill, app};
  d.stage_groups.push_back({ObjectId{}, oids({1, 2})});
  const auto got = items(d);
  ASSERT_EQ(got.size(), 3u);
  const auto& a = std::get<Piece>(got[0]);
  EXPECT_EQ(a.object, 1u);  // the applique's first stage before the fill
  EXPECT_FALSE(a.stop);
  EXPECT_EQ(std::get<Piece>(got[1]).object, 0u);
  // Neither fill block has a stop, so both stay in the first stage and travel in one piece.
  EXPECT_EQ(std::get<Piece>(got[1]).blocks.size(), 2u);
  EXPECT_EQ(std::get<Piece>(got[2]).stop, std::optional<std::string>("App: place fabric (all 2)"));
  EXPECT_EQ(std::get<Piece>(got[2]).shift, (std::pair<std::int32_t, std::int32_t>{0, 0}));

  // Runs of one object group form one run; overlapping runs fall back to whole objects.
  d.objects[0].group = 5;
  d.objects[1].group = 5;
  const auto one_run = items(d);
  ASSERT_EQ(one_run.size(), 3u);
  // The text counts runs, not objects: two objects in one run give "all 1".
  EXPECT_EQ(std::get<Piece>(one_run[2]).stop, std::optional<std::string>("App: place fabric (all 1)"));
  d.objects[0].group.reset();
  // The new square spans 22 to 27 mm and the fill 20 to 25 mm, so the two runs now overlap by 3
  // mm.
  d.objects[1].cached_blocks = std::make_shared<const std::vector<Block>>(std::vector<Block>{square(22, 0, 5)});
  const auto plain = items(d);
  ASSERT_EQ(plain.size(), 2u);
  // Whole objects follow the design's order again, with the fill before the applique.
  EXPECT_EQ(std::get<Object>(plain[0]).index, 0u);
  EXPECT_EQ(std::get<Object>(plain[1]).index, 1u);
}

}  // namespace
