/*
 * Pins down the sample designs by their ids and titles, threads and hoops, object counts, order,
 * names, colours and a few settings and coordinates. Samples come either from build, looked up by
 * id, or straight from the function that makes them. Since objects are reached by position or id
 * and colours by thread index, adding or reordering an object or a thread can break checks far
 * from the change. The name grid also needs its stitches, because its copies are checked by their
 * measured boxes.
 */
#include "samples/fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <variant>

#include "design/paths/parametric.hpp"
#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::samples {
namespace {

using design::Design;
using design::params::Style;

std::vector<std::string> names_of(const Design& d) {
  std::vector<std::string> names;
  for (const auto& o : d.objects) names.push_back(o.name);
  return names;
}

// Throws std::bad_variant_access if the object holds another shape, which fails the test. The
// reference points into o, so the design must outlive it.
const design::Area& area_of(const design::EmbObject& o) { return std::get<design::Area>(o.shape); }

void expect_near(geom::Pt p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

// Some of these ids differ from a real one only by a capital or a blank at either end, and "logo"
// is just the tail of "routed-logo". build must refuse them all, while title answers with a
// default instead.
TEST(SampleCatalogue, IdsAreExactAndTitlesFallBackToSample) {
  lettering::FontCache fonts;
  for (const char* id : {"Stitch-sampler", " stitch-sampler", "", "stitch-sampler ", "logo"})
    EXPECT_FALSE(build(id, fonts).has_value()) << '"' << id << '"';
  EXPECT_EQ(title("routed-logo"), "Routed multicolour logo");
  EXPECT_EQ(title("logo"), "Sample");
  ASSERT_EQ(catalogue().size(), 9u);
  EXPECT_EQ(catalogue()[8].id, "faux-merrow-patch");
}

TEST(SampleCatalogue, EverySampleHasTheFiveThreadsItsHoopAndItsWorksheetRecord) {
  lettering::FontCache fonts;
  const std::vector<design::Hoop> hoops = design::hoop_presets();
  for (const Sample& sample : catalogue()) {
    SCOPED_TRACE(std::string(sample.id));
    const std::optional<Design> d = build(sample.id, fonts);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->name, sample.title);
    // sample.hoop is an index into the presets, so reordering them would move samples to other
    // hoops; the last line of this test pins one entry.
    EXPECT_EQ(d->hoop, hoops.at(sample.hoop));
    ASSERT_EQ(d->threads.size(), 5u);
    // The order matters as much as the names: objects refer to threads by index, so in the tests
    // below colour 0 is Black, 1 Red, 2 Royal Blue, 3 Marigold Orange and 4 White.
    const char* want[] = {"Black", "Red", "Royal Blue", "Marigold Orange", "White"};
    const char* codes[] = {"0402", "0033", "0634", "0108", "0401"};
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(d->threads[i].name, want[i]);
      EXPECT_EQ(d->threads[i].code, codes[i]);
    }
    EXPECT_EQ(d->info.fabric, sample.id == "faux-merrow-patch" ? "Patch twill" : "Woven cotton");
    const bool heavy = sample.id == "faux-merrow-patch" || sample.id == "bordered-patch";
    EXPECT_EQ(d->info.stabilizer, heavy ? "Heavy tearaway" : "Medium tearaway");
    EXPECT_FALSE(d->objects.empty());
  }
  EXPECT_EQ(hoops.at(2).name, "6×10 in (160×260)");
}

TEST(SampleBuilders, CircleStartsRightAndRunsThroughTheBottomAndRichwordSkipsUnknownCodes) {
  const auto ring = circle({0, 0}, 10);
  ASSERT_EQ(ring.size(), 12u);
  expect_near(ring[0].p, 10, 0);
  // Three nodes make a quarter turn. y points down, so (0, 10) is the bottom of the circle.
  expect_near(ring[3].p, 0, 10);
  expect_near(ring[6].p, -10, 0);
  for (const auto& n : ring) {
    EXPECT_EQ(n.kind, design::NodeKind::Smooth);
    EXPECT_FALSE(n.h_in || n.h_out);
  }
  const geom::Pt pts[] = {{1, 2}, {3, 4}};
  const auto line = smooth_line(pts);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[1].p, (geom::Pt{3, 4}));
  const std::string_view codes[] = {"0402", "no such code", "0401"};
  const auto threads = richword_threads(codes);
  // The unknown code is dropped without leaving a gap, so White moves up from index 2 to 1.
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads[1].name, "White");
}

TEST(StitchSampler, SixteenObjectsNamedByStyleAndIdOnTheGrid) {
  const Design d = sampler();
  ASSERT_EQ(d.objects.size(), 16u);
  // The number in each name is the object's id, counted from 1, so it is one more than the index
  // used here: objects[8] below is "Contour fill 9".
  const std::vector<std::string> want = {
      "Running stitch 1", "Running stitch 2", "Bean stitch 3", "Zigzag 4",     "Satin 5",      "Satin 6",
      "Tatami fill 7",    "Satin fill 8",     "Contour fill 9", "Curved fill 10", "Motif fill 11", "Stipple 12",
      "Tatami fill 13",   "Tatami fill 14",   "Satin 15",       "Applique 16"};
  EXPECT_EQ(names_of(d), want);
  EXPECT_EQ(d.objects[1].params.repeats, 3);
  EXPECT_TRUE(std::holds_alternative<design::Column>(d.objects[5].shape));
  // Swatch 2: x 25 to 55, y -34 to -10, hole centred at (40, -22).
  const design::Area& swatch = area_of(d.objects[8]);
  ASSERT_EQ(swatch.rings.size(), 2u);
  expect_near(swatch.rings[0][0].p, 25, -34);
  expect_near(swatch.rings[0][2].p, 55, -10);
  // The hole's ring starts at its rightmost point, 5 to the right of the centre.
  expect_near(swatch.rings[1][0].p, 45, -22);
  EXPECT_DOUBLE_EQ(d.objects[8].params.spacing, 0.8);
  EXPECT_EQ(d.objects[10].params.motif, design::params::MotifKind::Diamond);
  EXPECT_EQ(d.objects[11].params.seed, 42u);
  ASSERT_TRUE(d.objects[13].params.gradient && d.objects[13].params.blend);
  EXPECT_EQ(d.objects[13].params.blend->value, 3u);
  // Object 15 lies in cell (2, 4): x 25 to 55, y 42 to 66.
  const auto& foam = std::get<design::Path>(d.objects[14].shape);
  // The path starts on the cell's left edge, halfway down: (42 + 66) / 2 = 54.
  expect_near(foam.nodes[0].p, 25, 54);
  EXPECT_TRUE(d.objects[14].params.foam);
  ASSERT_EQ(d.objects[4].params.underlay.size(), 2u);
  EXPECT_DOUBLE_EQ(d.objects[4].params.underlay[1].stitch_len, 2.5);
}

TEST(LetteringAndFillSamples, ArcsHolesAndTheirThreads) {
  const Design text = curved_text();
  ASSERT_EQ(text.objects.size(), 3u);
  const auto& first = std::get<design::Text>(text.objects[0].shape).lettering();
  const auto& second = std::get<design::Text>(text.objects[1].shape).lettering();
  ASSERT_TRUE(std::holds_alternative<design::ArcBaseline>(first.baseline));
  EXPECT_FALSE(std::get<design::ArcBaseline>(first.baseline).inside);
  EXPECT_TRUE(std::get<design::ArcBaseline>(second.baseline).inside);
  EXPECT_EQ(first.align, design::Align::Center);
  EXPECT_DOUBLE_EQ(first.letter_spacing, 0.6);
  EXPECT_DOUBLE_EQ(text.objects[2].params.angle, 0.0);

  const Design fills = fills_with_holes();
  ASSERT_EQ(fills.objects.size(), 5u);
  const std::size_t rings[] = {2, 4, 2, 2, 3};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(area_of(fills.objects[i]).rings.size(), rings[i]);
  EXPECT_EQ(fills.objects[3].style, Style::Stipple);

  const Design overlaps = compensated_overlaps();
  ASSERT_EQ(overlaps.objects.size(), 3u);
  EXPECT_DOUBLE_EQ(overlaps.objects[1].params.overlap, 1.0);
  EXPECT_EQ(overlaps.objects[2].params.corner, design::params::Corner::Miter);
  EXPECT_TRUE(std::get<design::Path>(overlaps.objects[2].shape).closed);
  // Only the rectangle is cut: it gains the circle's edge as a hole or a notch, while the
  // circle keeps its twelve nodes and the frame its four corners.
  const design::Design untouched = [] {
    // The rectangle before any cut. Its corners must stay equal to the sample's: with others, the
    // inequality below would hold even if nothing had been cut.
    design::Design d = base("compensated-overlaps", 0);
    d.add(design::Area{{{design::Node::corner({-35, -25}), design::Node::corner({35, -25}), design::Node::corner({35, 25}),
                         design::Node::corner({-35, 25})}}},
          Style::Tatami, ThreadIndex{2});
    return d;
  }();
  EXPECT_NE(area_of(overlaps.objects[0]), area_of(untouched.objects[0]));
  EXPECT_EQ(area_of(overlaps.objects[1]).rings, std::vector<std::vector<design::Node>>{circle({0, 0}, 16)});
  EXPECT_EQ(std::get<design::Path>(overlaps.objects[2].shape).nodes.size(), 4u);
  // The circle's own nodes are Smooth, so this shows that the edge it cuts into the rectangle
  // arrives as corner nodes.
  for (const auto& ring : area_of(overlaps.objects[0]).rings)
    for (const auto& node : ring) EXPECT_EQ(node.kind, design::NodeKind::Corner);
}

TEST(RoutedLogo, BadgeThreadsRibbonNamesAndOneBranchedRun) {
  const Design d = routed_logo();
  // Ids count from 1 and each disc is followed by its star. With three badges to a row, row 1 and
  // column 2, both counted from 0, start at 2 * (1 * 3 + 2) + 1 = 11.
  ASSERT_EQ(d.objects.size(), 22u);
  // Row 1, column 2: the disc is object 11 at (36, -14) in Royal Blue, its star object 12 in Black.
  const design::EmbObject* disc = d.get(ObjectId{11});
  const design::EmbObject* star = d.get(ObjectId{12});
  ASSERT_TRUE(disc && star);
  // The disc's first node is its rightmost point: centre x 36 plus radius 14.
  expect_near(area_of(*disc).rings[0][0].p, 36 + 14, -14);
  EXPECT_EQ(disc->color.value, 2u);
  EXPECT_EQ(star->color.value, 0u);
  EXPECT_EQ(d.get(ObjectId{2})->color.value, 4u);
  const char* ribbon[] = {"Ribbon tail (left)", "Ribbon band", "Ribbon tail (right)"};
  for (std::uint64_t i = 0; i < 3; ++i) {
    const design::EmbObject* o = d.get(ObjectId{19 + i});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->name, ribbon[i]);
    EXPECT_TRUE(o->group.has_value());
    // Set on the left tail and the band but not on the right tail, the last of the three.
    EXPECT_EQ(o->seq.branch, i < 2);
  }
  // The loop has checked that both have a group, so two empty values cannot pass as equal.
  EXPECT_EQ(d.get(ObjectId{19})->group, d.get(ObjectId{21})->group);
}

TEST(PatchSamples, OrderThreadsGroupsAndAppliqueSettings) {
  const Design patch = bordered_patch();
  ASSERT_EQ(patch.objects.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<design::Text>(patch.objects[1].shape));
  EXPECT_EQ(std::get<design::Text>(patch.objects[1].shape).lettering().text, "NORTH");
  EXPECT_EQ(patch.objects[2].color.value, 3u);
  EXPECT_EQ(patch.objects[0].color.value, 4u);
  EXPECT_EQ(patch.objects[3].color.value, 4u);

  const Design heart = precut_applique();
  ASSERT_EQ(heart.objects.size(), 2u);
  EXPECT_EQ(heart.objects[0].name, "Heart applique");
  EXPECT_EQ(area_of(heart.objects[0]).rings.size(), 2u);
  EXPECT_TRUE(heart.objects[0].params.applique.precut);
  EXPECT_DOUBLE_EQ(heart.objects[0].params.applique.cut_offset, -0.5);
  EXPECT_DOUBLE_EQ(heart.objects[0].params.applique.cover_width, 3.5);
  EXPECT_NE(heart.info.notes.find("Cut the heart from red twill"), std::string::npos);

  const Design merrow = faux_merrow();
  ASSERT_EQ(merrow.objects.size(), 6u);
  // The design holds two sets of base, star and border, starting at 0 and 3. The star's group is
  // checked for a value first, because two empty groups would also compare equal.
  for (std::size_t base_at : {0u, 3u}) {
    const auto& base_obj = merrow.objects[base_at];
    const auto& star = merrow.objects[base_at + 1];
    const auto& border = merrow.objects[base_at + 2];
    EXPECT_EQ(star.name, "Star");
    EXPECT_TRUE(star.group.has_value());
    EXPECT_EQ(star.group, base_obj.group);
    EXPECT_EQ(border.color.value, 0u);
    EXPECT_EQ(base_obj.color.value, 4u);
  }
  // The stars sit at base_at + 1. Theirs is the only checked colour that differs between the two
  // sets: Royal Blue, then Red.
  EXPECT_EQ(merrow.objects[1].color.value, 2u);
  EXPECT_EQ(merrow.objects[4].color.value, 1u);
  EXPECT_TRUE(merrow.objects[2].params.merrow.has_value());
}

TEST(NameGrid, SixCopiesInTwoColumnsAndThreeRows) {
  lettering::FontCache fonts;
  Design d = names(fonts);
  EXPECT_EQ(d.name, "Personalised name grid");
  ASSERT_EQ(d.objects.size(), 6u);
  // Must run before the boxes are read, since the copies are centred by their stitches.
  stitch::ensure_cache(d, fonts);
  // Each copy is centred in its cell by its stitches: two distinct centres across, three down.
  std::vector<long> xs, ys;
  std::set<std::optional<std::uint64_t>> groups;
  for (const auto& o : d.objects) {
    const auto& l = std::get<design::Text>(o.shape).lettering();
    // A brace left in the text would mean that a placeholder was not filled in.
    EXPECT_EQ(l.text.find('{'), std::string::npos) << l.text;
    EXPECT_EQ(o.style, Style::SatinFill);
    const geom::BBox box = design::object_bbox(o);
    ASSERT_FALSE(box.is_empty()) << l.text;
    // Rounded to whole units, so that centres differing by a tiny amount count as one column or
    // row in the sets below.
    xs.push_back(std::lround((box.min.x + box.max.x) / 2.0));
    ys.push_back(std::lround((box.min.y + box.max.y) / 2.0));
    groups.insert(o.group);
  }
  EXPECT_EQ(std::set<long>(xs.begin(), xs.end()).size(), 2u);
  EXPECT_EQ(std::set<long>(ys.begin(), ys.end()).size(), 3u);
  EXPECT_EQ(groups.size(), 6u);
}

}  // namespace
}  // namespace tavelo::samples
