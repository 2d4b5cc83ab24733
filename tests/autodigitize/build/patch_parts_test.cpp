/*
 * Checks how artwork shaped like a patch becomes two parts, an appliqué base on a precut blank and
 * a closed satin border. patch_art builds a plain rectangle centred on the origin, so the expected
 * line positions follow from its size and the border width. patch_parts hands the two objects back
 * instead of leaving them in the design; place_patch_base then puts the base in at the remembered
 * index, once the other objects are finished.
 */
#include "autodigitize/build/patch_parts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "design/paths/node_path.hpp"
#include "formats/charts.hpp"
#include "polyops/polyops.hpp"

namespace tavelo::autodigitize {
namespace {

using design::params::MerrowLook;

// A patch-shaped analysis: `w` × `h` cells inside a 10-cell margin, at 0.5 mm per cell.
struct PatchArt {
  Analysis analysis;
  PatchFound patch;
};

PatchArt patch_art(std::size_t w, std::size_t h, double band_px, Rgb twill = {200, 30, 40}) {
  PatchArt art;
  auto& a = art.analysis;
  a.mm_per_px = 0.5;
  // Half the grid's size in millimetres: (w + 20) cells × 0.5 mm / 2. For w = 180 that is -50, so
  // the patch itself runs from -45 to 45.
  a.origin = {-(static_cast<double>(w) + 20) / 4.0, -(static_cast<double>(h) + 20) / 4.0};
  a.swatches = {Swatch{100, color::oklab(Rgb{20, 20, 90})}, Swatch{1000, color::oklab(twill)}};
  a.labels = raster::LabelGrid(w + 20, h + 20, raster::kNoLabel);
  art.patch.inside = raster::Mask(w + 20, h + 20, false);
  for (std::size_t y = 10; y < h + 10; ++y)
    for (std::size_t x = 10; x < w + 10; ++x) art.patch.inside.set(x, y, true);
  art.patch.border = 0;
  art.patch.fill = 1;
  art.patch.width_px = band_px;
  return art;
}

// Looks at node points only, not at handles, so the box can miss the bulge of a curved segment.
geom::BBox box_of(const std::vector<design::Node>& nodes) {
  geom::BBox b;
  for (const auto& n : nodes) b.include(n.p);
  return b;
}

// The width is held between 2.5 and 6 mm. NaN compares false with both limits, so a plain clamp
// would let it through; it has to come out as 2.5.
TEST(PatchParts, BorderWidthStaysWithinTwoAndAHalfToSixMillimetres) {
  struct Case {
    double band, width;
  };
  for (const Case c : std::vector<Case>{{1.8, 2.5}, {0.0, 2.5}, {2.5, 2.5}, {4.2, 4.2}, {6.0, 6.0}, {9.0, 6.0},
                                        {std::numeric_limits<double>::quiet_NaN(), 2.5}}) {
    EXPECT_EQ(patch_border_width(c.band), c.width) << c.band;
  }
}

TEST(PatchParts, BaseLinesLieInsideTheEdgeByTheBordersPull) {
  struct Case {
    double width;
    std::optional<MerrowLook> look;
    double sewn, placement, tack_down, tack_width;
  };
  // Without a merrow look the tack-down line lies at 0.2 mm plus half the width, and the tack
  // width is its distance from the placement line, at least 0.7: for 4 mm, 2.2 - 1.24 = 0.96; for
  // 2.5 mm, 1.45 - 1.24 = 0.21, raised to 0.7. With a look both lines coincide, so the floor
  // applies at each width listed.
  const std::vector<Case> cases{
      {4.0, std::nullopt, 4.0, 1.24, 2.2, 0.96},
      {2.5, std::nullopt, 2.5, 1.24, 1.45, 0.7},
      {6.0, std::nullopt, 6.0, 1.24, 3.2, 1.96},
      {2.5, MerrowLook::Rope, 4.0, 0.5, 0.5, 0.7},  // widened to 4 mm; both lines at 0.3 + pull
      {3.0, MerrowLook::Rope, 3.0, 0.5, 0.5, 0.7},
      {6.0, MerrowLook::Wrap, 6.0, 0.5, 0.5, 0.7},
  };
  for (const auto& c : cases) {
    const auto l = patch_lines(c.width, c.look);
    EXPECT_NEAR(l.width, c.sewn, 1e-12) << c.width;
    EXPECT_NEAR(l.placement, c.placement, 1e-12) << c.width;
    EXPECT_NEAR(l.tack_down, c.tack_down, 1e-12) << c.width;
    EXPECT_NEAR(l.tack_width, c.tack_width, 1e-12) << c.width;
  }
}

TEST(PatchParts, LargestRingByAreaLaterOnTies) {
  const geom::Ring small{{0, 0}, {1, 0}, {1, 1}};
  const geom::Ring big{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const geom::Ring big_reversed{{10, 0}, {10, 4}, {14, 4}, {14, 0}};
  EXPECT_EQ(largest_ring({small, big, geom::Ring{{0, 0}, {9, 9}}}), big);
  // The two squares wind in opposite directions, so signed areas of 16 and -16 have to count as
  // equal; the later one wins.
  EXPECT_EQ(largest_ring({big, big_reversed, small}), big_reversed);
  EXPECT_TRUE(largest_ring({}).empty());
  // A two-point ring isn't returned even when it is the only one, so callers have to expect an
  // empty result.
  EXPECT_TRUE(largest_ring({geom::Ring{{0, 0}, {5, 5}}}).empty());
}

TEST(PatchParts, APatchShapedArtworkBecomesABaseAndABorder) {
  auto art = patch_art(180, 100, 6.0);  // 90 × 50 mm, a 3 mm band
  auto design = design::Design::make_default();
  design.objects.clear();
  const auto next = design.next_id;
  const auto made = patch_parts(design, art.analysis, art.patch, strokes::TraceOpts{}, std::nullopt, 90.0, ThreadIndex{4});
  EXPECT_TRUE(design.objects.empty()) << "both parts are taken back";
  // At least three ids are used up and not given back, so objects added later can't take the id of
  // a part the caller still holds.
  EXPECT_GT(design.next_id.value, next.value + 2);

  EXPECT_EQ(made.base.name, "Patch base");
  EXPECT_EQ(made.base.style, design::params::Style::Applique);
  EXPECT_EQ(made.border.name, "Patch border");
  EXPECT_EQ(made.border.style, design::params::Style::Satin);
  EXPECT_EQ(made.base.color, ThreadIndex{4});
  EXPECT_EQ(made.border.color, ThreadIndex{4});
  EXPECT_EQ(made.base.group, made.border.group);
  EXPECT_TRUE(made.base.params.applique.precut);
  EXPECT_TRUE(made.base.params.rev);
  EXPECT_NEAR(made.border.params.width, 3.0, 1e-12);
  EXPECT_FALSE(made.border.params.merrow);
  // At 3 mm the lines are 1.7 - 1.24 = 0.46 mm apart, so the inset is the 0.7 mm floor.
  const auto lines = patch_lines(3.0, std::nullopt);
  EXPECT_NEAR(made.base.params.applique.tack_inset, lines.tack_width, 1e-12);

  // The edge is the 90 × 50 mm box centred on the origin; the placement line lies 1.24 mm
  // inside it, the tack-down line 0.2 + 1.5 mm.
  const auto* area = std::get_if<design::Area>(&made.base.shape);
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->rings.size(), 1U);
  const auto placement = box_of(area->rings[0]);
  EXPECT_NEAR(placement.min.x, -45 + 1.24, 0.1);
  EXPECT_NEAR(placement.max.x, 45 - 1.24, 0.1);
  EXPECT_NEAR(placement.min.y, -25 + 1.24, 0.1);
  EXPECT_NEAR(placement.max.y, 25 - 1.24, 0.1);
  const auto* path = std::get_if<design::Path>(&made.border.shape);
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(path->closed);
  const auto tack = box_of(path->nodes);
  EXPECT_NEAR(tack.min.x, -45 + lines.tack_down, 0.1);
  EXPECT_NEAR(tack.max.y, 25 - lines.tack_down, 0.1);
  for (const auto& n : path->nodes) {
    EXPECT_EQ(n.kind, design::NodeKind::Corner);
    EXPECT_FALSE(n.h_in || n.h_out);
  }
  // The smoothing rounds the corners: the placement ring misses its box's corners.
  const double full = (90 - 2.48) * (50 - 2.48);
  const double got = polyops::area({design::paths::flatten(area->rings[0], true)});
  // Rounding four corners to radius r removes about 0.86 r² of area, so a loss of 5 to 30 mm²
  // stands for a radius between roughly 2.4 and 5.9 mm.
  EXPECT_LT(got, full - 5.0);
  EXPECT_GT(got, full - 30.0);

  EXPECT_EQ(design.fabric, art.analysis.swatches[1].rgb());
  EXPECT_EQ(made.note, "Sewn as a twill patch 90.0 mm wide: the " +
                           std::string(formats::charts::nearest_name(art.analysis.swatches[1].rgb()).name) +
                           " is the twill, so it isn't sewn, and the edge is a border sewn last over a precut blank "
                           "(cutting line in the export). Switch Patch off to sew everything.");
}

TEST(PatchParts, AMerrowBorderIsWidenedAndBothLinesMeet) {
  auto art = patch_art(160, 120, 3.0);  // a 1.5 mm band: 2.5 mm, widened to 4 mm
  auto design = design::Design::make_default();
  const auto made = patch_parts(design, art.analysis, art.patch, strokes::TraceOpts{}, MerrowLook::Rope, 82.25, ThreadIndex{1});
  EXPECT_NEAR(made.border.params.width, 4.0, 1e-12);
  ASSERT_TRUE(made.border.params.merrow);
  EXPECT_EQ(made.border.params.merrow->look, MerrowLook::Rope);
  EXPECT_NEAR(made.base.params.applique.tack_inset, 0.7, 1e-12);
  const auto placement = box_of(std::get<design::Area>(made.base.shape).rings[0]);
  const auto tack = box_of(std::get<design::Path>(made.border.shape).nodes);
  // Both insets are 0.5 mm from the same edge, so the boxes agree far more closely than the 0.1 mm
  // allowed against the ideal rectangle.
  EXPECT_NEAR(placement.min.x, tack.min.x, 1e-9);
  EXPECT_NEAR(placement.max.y, tack.max.y, 1e-9);
  EXPECT_NEAR(placement.min.x, -40 + 0.5, 0.1);
  // The width in the note is the argument, not the 80 mm of the mask; 82.25 is exact in binary and
  // the tie rounds to the even digit, 82.2.
  EXPECT_TRUE(made.note.starts_with("Sewn as a twill patch 82.2 mm wide: the ")) << made.note;
}

TEST(PatchParts, ANarrowPatchKeepsItsUnsmoothedEdge) {
  // 8 mm tall: shrinking by 2.5 + 1.5 mm on both sides leaves nothing.
  auto art = patch_art(120, 16, 2.0);
  auto design = design::Design::make_default();
  const auto made = patch_parts(design, art.analysis, art.patch, strokes::TraceOpts{}, std::nullopt, 60.0, ThreadIndex{0});
  const auto& ring = std::get<design::Area>(made.base.shape).rings.at(0);
  const double got = polyops::area({design::paths::flatten(ring, true)});
  // Corners rounded to only 1.5 mm would already lose about 1.9 mm², more than the tolerance.
  EXPECT_NEAR(got, (60 - 2.48) * (8 - 2.48), 1.0) << "square corners: the edge was used as traced";
}

}  // namespace
}  // namespace tavelo::autodigitize

namespace tavelo::autodigitize {
namespace {

TEST(PatchParts, TheBaseGoesBackInFrontOfTheFinishedObjectsInTheirFirstThread) {
  auto art = patch_art(100, 60, 6.0);
  auto design = design::Design::make_default();
  design.objects.clear();
  design.add(design::Path{{design::Node::corner({0, 0}), design::Node::corner({5, 0})}, false},
             design::params::Style::Run, ThreadIndex{0});
  auto made = patch_parts(design, art.analysis, art.patch, strokes::TraceOpts{}, std::nullopt, 50.0, ThreadIndex{4});
  EXPECT_EQ(made.base_at, 1U);
  // Finishing adds the digitized objects after what the design had.
  for (const std::size_t t : {2U, 3U})
    design.add(design::Path{{design::Node::corner({0, 0}), design::Node::corner({5, 5})}, false},
               design::params::Style::Run, ThreadIndex{t});
  const ObjectId base_id = made.base.id;
  place_patch_base(design, std::move(made.base), made.base_at);
  ASSERT_EQ(design.objects.size(), 4U);
  // Expected order: the old run, the base, then the runs in threads 2 and 3.
  const auto& base = design.objects[1];
  EXPECT_EQ(base.id, base_id);
  EXPECT_EQ(base.color, ThreadIndex{2}) << "the thread of the first finished object";
  EXPECT_EQ(base.params.rev, 1);
  ASSERT_TRUE(base.cached_blocks);
  EXPECT_FALSE(base.cached_blocks->empty());
  ASSERT_TRUE(base.cached_outlines);

  // Nothing finished after it: the base keeps its thread and goes last.
  auto lone = design::Design::make_default();
  lone.objects.clear();
  auto alone = patch_parts(lone, art.analysis, art.patch, strokes::TraceOpts{}, std::nullopt, 50.0, ThreadIndex{4});
  place_patch_base(lone, std::move(alone.base), alone.base_at);
  // The base's index is 0 here and equals the list's size, so there is no following object to take
  // a thread from.
  ASSERT_EQ(lone.objects.size(), 1U);
  EXPECT_EQ(lone.objects[0].color, ThreadIndex{4});
}

}  // namespace
}  // namespace tavelo::autodigitize
