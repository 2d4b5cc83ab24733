/*
 * Checks how one design becomes a set of copies, one for each name, with the name put into its
 * text. fill_object changes a single object, per_value copies and fills the whole design for each
 * name, and grid lays such copies out in rows and columns around the origin under new ids. One
 * design builder uses fixed stitches whose box is known in advance, so its expected positions are
 * literal numbers; the other uses text, which has to be stitched through a FontCache before it can
 * be measured.
 */
#include "production/personalize.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::production {
namespace {

using design::Design;
using design::EmbObject;
using design::ManualStitch;
using geom::Pt;
using lettering::FontCache;

// Hand-placed stitches box exactly their points: here 10 × 4 mm, centred on (5, 2).
design::Stitches block_of_stitches() {
  return design::Stitches{{ManualStitch{{0, 0}}, ManualStitch{{10, 0}}, ManualStitch{{10, 4}}}};
}

// Clearing the default objects and restarting next_id at 1 makes the ids predictable: the block
// added here gets id 1, which the id test relies on.
Design stitches_design() {
  Design d = Design::make_default();
  d.name = "Tag";
  d.objects.clear();
  d.next_id = ObjectId{1};
  d.add(block_of_stitches(), design::Style::Run, ThreadIndex{0});
  return d;
}

Pt first_point(const EmbObject& o) { return std::get<design::Stitches>(o.shape).pts.front().p; }

TEST(NameGrid, LayoutTable) {
  struct Case {
    const char* what;
    std::size_t names;
    std::uint32_t columns;
    double gap;
    std::vector<Pt> centres;  // of each copy's box
  };
  // Each copy is 10 × 4; with a gap of 2 the pitch is (12, 6).
  const Case cases[] = {
      {"three names in two columns", 3, 2, 2.0, {{-6, -3}, {6, -3}, {-6, 3}}},
      {"fewer names than columns sit left of centre", 2, 3, 2.0, {{-12, 0}, {0, 0}}},
      {"no columns counts as one", 2, 0, 2.0, {{0, -3}, {0, 3}}},
      {"a gap of 0 puts copies edge to edge", 2, 2, 0.0, {{-5, 0}, {5, 0}}},
      {"a partial last row starts at the left", 4, 3, 2.0, {{-12, -3}, {0, -3}, {12, -3}, {-12, 3}}},
      {"no names", 0, 2, 2.0, {}},
  };
  FontCache fonts;
  const Design source = stitches_design();
  // The grid is centred by its full column count, not by the names in it. Two names in three
  // columns at pitch 12 give column centres -12, 0 and 12, and the third cell stays empty, so the
  // copies sit at -12 and 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Personalize req{"name", std::vector<std::string>(c.names, "x"), c.columns, c.gap};
    const Design out = grid(source, req, fonts);
    EXPECT_EQ(out.name, "Tag \u2013 grid of " + std::to_string(c.names));
    ASSERT_EQ(out.objects.size(), c.names);
    for (std::size_t k = 0; k < c.names; ++k) {
      // The first stitch starts at (0, 0) in a box centred on (5, 2), so adding 5 and 2 to its new
      // position gives the centre of the moved box.
      const Pt corner = first_point(out.objects[k]);
      EXPECT_DOUBLE_EQ(corner.x + 5, c.centres[k].x) << k;
      EXPECT_DOUBLE_EQ(corner.y + 2, c.centres[k].y) << k;
      // The result carries no cached stitches, so a caller has to run ensure_cache before
      // measuring text in it, as the text test does.
      EXPECT_FALSE(out.objects[k].cached_blocks) << k;
    }
    if (c.names == 0) {
      EXPECT_EQ(out.next_id, source.next_id);
    }
  }
}

TEST(NameGrid, IdsRunGroupThenObjectsAboveTheSource) {
  Design source = stitches_design();
  const ObjectId second = source.add(block_of_stitches(), design::Style::Run, ThreadIndex{0});
  source.get(second)->link = design::OffsetLink{};
  source.get(second)->link->source = ObjectId{1};
  // The stage group uses up id 3, so the source ends with next_id 4 and the copies' numbering
  // starts there.
  source.stage_groups.push_back({source.next_id, {ObjectId{1}, second}});
  ++source.next_id.value;
  ASSERT_EQ(source.next_id, ObjectId{4});
  FontCache fonts;
  const Design out = grid(source, {"name", {"a", "b"}, 2, 1.0}, fonts);
  ASSERT_EQ(out.objects.size(), 4u);
  // Each copy takes one id for its group and then one for each object: from 4 the first copy is
  // group 4 with objects 5 and 6, the second is group 7 with objects 8 and 9, leaving 10 as the
  // next free id.
  const std::uint64_t ids[] = {5, 6, 8, 9};
  const std::uint64_t groups[] = {4, 4, 7, 7};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out.objects[i].id.value, ids[i]) << i;
    EXPECT_EQ(out.objects[i].group, groups[i]) << i;
  }
  EXPECT_EQ(out.next_id.value, 10u);
  // Each copy's link follows the copy's own source; records of the source are gone.
  EXPECT_EQ(out.objects[1].link->source.value, 5u);
  EXPECT_EQ(out.objects[3].link->source.value, 8u);
  EXPECT_TRUE(out.stage_groups.empty());
  EXPECT_TRUE(out.arrays.empty());
  EXPECT_EQ(out.threads, source.threads);
  EXPECT_EQ(out.hoop, source.hoop);
}

TEST(NameGrid, ACopyWithNothingToBoxStaysWhereItIs) {
  Design source = stitches_design();
  // An object in the Reference role adds nothing to the copy's box, so there is no centre to align
  // and the copies are not shifted, even with a gap of 3.
  source.objects.front().set_role(design::RoleKind::Reference);
  FontCache fonts;
  const Design out = grid(source, {"name", {"a", "b", "c"}, 2, 3.0}, fonts);
  ASSERT_EQ(out.objects.size(), 3u);
  for (const EmbObject& o : out.objects) {
    EXPECT_EQ(first_point(o), (Pt{0, 0}));
  }
}

Design text_design() {
  Design d = Design::make_default();
  d.name = "Shirt";
  d.objects.clear();
  d.add(design::Text{design::Lettering::make("Hi {name}!", {0, 0}, 10.0)}, design::Style::Run, ThreadIndex{0});
  d.add(design::Text{design::Lettering::make("no field", {0, 20}, 5.0)}, design::Style::Run, ThreadIndex{0});
  d.add(block_of_stitches(), design::Style::Run, ThreadIndex{0});
  return d;
}

TEST(NameGrid, ThreeNamesInTwoColumnsCentreEachCopyInItsCell) {
  const Design source = text_design();
  FontCache fonts;
  const Personalize req{"name", {"Al", "Bartholomew", "Cy"}, 2, 5.0};
  // Each copy as it measures before it is placed.
  std::vector<geom::BBox> boxes;
  double w = 0, h = 0;
  for (auto& [value, copy] : per_value(source, req)) {
    stitch::ensure_cache(copy, fonts);
    boxes.push_back(copy.bbox());
    w = std::fmax(w, boxes.back().width());
    h = std::fmax(h, boxes.back().height());
  }
  // Once text is laid out the longer name makes the wider copy; the checks below hold
  // for copies of any size.
  const Design out = grid(source, req, fonts);
  ASSERT_EQ(out.objects.size(), 9u);
  // The largest width and height set the pitch for all cells, so with three names in two columns
  // the centres lie half a pitch either side of the origin.
  const Pt cells[] = {{-(w + 5) / 2, -(h + 5) / 2}, {(w + 5) / 2, -(h + 5) / 2}, {-(w + 5) / 2, (h + 5) / 2}};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // The copy's hand-placed stitches moved by exactly the copy's shift.
    const Pt shift = cells[k] - boxes[k].center();
    // Objects stay in source order, three to a copy, so the block is at 3k + 2. Its first point
    // started at (0, 0) and now equals the shift.
    const Pt moved = first_point(out.objects[3 * k + 2]);
    EXPECT_NEAR(moved.x, shift.x, 1e-9);
    EXPECT_NEAR(moved.y, shift.y, 1e-9);
    const auto& text = std::get<design::Text>(out.objects[3 * k].shape).lettering();
    EXPECT_EQ(text.text, "Hi " + req.names[k] + "!");
    EXPECT_NEAR(text.origin.x, shift.x, 1e-9);
  }
  // Measured again after placing, every copy's box is centred in its cell.
  Design placed = out.clone();
  stitch::ensure_cache(placed, fonts);
  for (std::size_t k = 0; k < 3; ++k) {
    geom::BBox box;
    for (std::size_t i = 3 * k; i < 3 * k + 3; ++i) {
      const geom::BBox b = design::object_bbox(placed.objects[i]);
      box.include(b.min);
      box.include(b.max);
    }
    EXPECT_NEAR(box.center().x, cells[k].x, 1e-6) << k;
    EXPECT_NEAR(box.center().y, cells[k].y, 1e-6) << k;
  }
}

TEST(PerValue, OneFilledCopyPerNameRepeatsIncluded) {
  Design source = text_design();
  FontCache fonts;
  stitch::ensure_cache(source, fonts);
  auto& first = std::get<design::Text>(source.objects[0].shape).lettering();
  design::GlyphAdjust bang;
  // In "Hi {name}!" the "!" is character 9. Replacing the six characters of the placeholder with
  // the three of "Eve" moves it to 9 - 6 + 3 = 6, and the adjustment has to follow or it would
  // point past the end of the text.
  bang.index = 9;
  bang.dx = 1.0;
  first.glyphs.push_back(bang);  // the "!" after the placeholder
  const auto copies = per_value(source, {"name", {"Eve", "Eve"}, 1, 0.0});
  ASSERT_EQ(copies.size(), 2u);
  for (const auto& [value, copy] : copies) {
    EXPECT_EQ(value, "Eve");
    EXPECT_EQ(copy.name, "Shirt \u2013 Eve");
    const auto& filled = std::get<design::Text>(copy.objects[0].shape).lettering();
    EXPECT_EQ(filled.text, "Hi Eve!");
    ASSERT_EQ(filled.glyphs.size(), 1u);
    EXPECT_EQ(filled.glyphs[0].index, 6u);  // still the "!"
    // Every text loses its stitches, placeholder or not; other objects keep theirs.
    EXPECT_FALSE(copy.objects[0].cached_blocks);
    EXPECT_FALSE(copy.objects[1].cached_blocks);
    EXPECT_EQ(std::get<design::Text>(copy.objects[1].shape).lettering().text, "no field");
    EXPECT_EQ(copy.objects[2].cached_blocks, source.objects[2].cached_blocks);
  }
  EXPECT_TRUE(per_value(source, {"name", {}, 1, 0.0}).empty());
  EXPECT_EQ(std::get<design::Text>(source.objects[0].shape).lettering().text, "Hi {name}!");  // source untouched
}

TEST(FillObject, OnlyTextIsFilledAndItAlwaysLosesItsCaches) {
  Design d = text_design();
  FontCache fonts;
  stitch::ensure_cache(d, fonts);
  EmbObject other = d.objects[2];
  fill_object(other, "name", "x");
  EXPECT_TRUE(other.cached_blocks);
  EmbObject plain = d.objects[1];
  // No field called "missing" is in the text, so the lettering stays equal, yet both caches are
  // still dropped.
  fill_object(plain, "missing", "x");
  EXPECT_FALSE(plain.cached_blocks);
  EXPECT_FALSE(plain.cached_outlines);
  EXPECT_EQ(std::get<design::Text>(plain.shape).lettering(), std::get<design::Text>(d.objects[1].shape).lettering());
}

}  // namespace
}  // namespace tavelo::production
