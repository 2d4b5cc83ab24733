/*
 * Checks that a lettering object is replaced by one object per letter, which is a fill, a closed
 * path or hand-placed stitches depending on the style and the kind of font. The id counter of each
 * design starts at 100, and the expected ids are counted from there. After a refusal the design is
 * compared with a copy taken beforehand, so an error must leave it untouched. Letter shapes are
 * compared with a second layout from a fresh font cache. The last tests use lettering as the
 * source of linked offsets and convert it directly to fills or stitches.
 */
#include "ops/text_objects.hpp"

#include <filesystem>
#include <variant>

#include <gtest/gtest.h>

#include "formats/formats.hpp"
#include "ops/convert.hpp"
#include "ops/offsets.hpp"
#include "pattern/pattern.hpp"
#include "support/scratch.hpp"
#include "shape_fixture.hpp"

namespace text_objects_test {

using namespace tavelo;
using namespace ops_fixture;
using design::Area;
using design::Design;
using design::Path;
using design::params::Style;
using tavelo::pattern::Cmd;

namespace {

// The object is called Hello whatever its text says, so a letter named Hello 'A' shows which part
// came from the object's name and which from the text.
design::EmbObject lettering(std::uint64_t id, std::string text, std::optional<std::string> font = std::nullopt,
                            Style style = Style::SatinFill) {
  design::Lettering l = design::Lettering::make(std::move(text), {0, 0}, 10);
  l.font = std::move(font);
  return object(id, design::Text{l}, "Hello", style);
}

TEST(TextToObjects, RefusesWhatIsNotLettering) {
  Design d = design_with({object(1, Area{{square(0, 0, 5)}}, "Fill"), lettering(2, "AB")});
  auto fonts = ops_fixture::fonts();
  const Design before = d;
  EXPECT_EQ(ops::text_to_objects(d, ObjectId{1}, fonts).error().message, "Select lettering first.");
  // No object has id 9. An id that finds nothing gets a different message from one that finds a
  // fill.
  EXPECT_EQ(ops::text_to_objects(d, ObjectId{9}, fonts).error().message, "Nothing selected.");
  EXPECT_EQ(d, before);
}

TEST(TextToObjects, KeepsALetteringWhoseLayoutGivesNoLetters) {
  // Removing it would leave the person nothing but undo to get the words back.
  struct Case {
    const char* what;
    design::EmbObject object;
    const char* message;
  } cases[] = {
      {"missing stitch font", lettering(2, "AB", "stitched:/no/such/folder"),
       "The font \"/no/such/folder\" is missing, so the lettering stays as it is."},
      {"no text", lettering(2, ""), "This lettering has no letters to turn into shapes."},
  };
  // A stitch font is stored as a prefix followed by its folder, and the message for a missing one
  // quotes the folder alone.
  for (const Case& c : cases) {
    Design d = design_with({object(1, Area{{square(0, 0, 5)}}, "Fill"), c.object});
    auto fonts = ops_fixture::fonts();
    const Design before = d;
    const auto r = ops::text_to_objects(d, ObjectId{2}, fonts);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().message, c.message) << c.what;
    EXPECT_EQ(d, before) << c.what;  // the counter is not advanced either
    // Making it a fill goes the same way.
    EXPECT_EQ(ops::to_area(d, ObjectId{2}, fonts).error().message, c.message) << c.what;
    EXPECT_EQ(d, before) << c.what;
  }
}

// A stitch font of two letters digitized as stitches, written as machine files.
class StitchedFont {
 public:
  // The font is a folder with a font.json and one machine file per letter, named by code point:
  // U+0041 is A and U+0042 is B. DST counts in tenths of a millimetre, so strokes 100 units tall
  // match the stated cap height of 10 mm.
  StitchedFont() {
    std::filesystem::create_directories(scratch_ / "Hand");
    test_support::write_file(scratch_ / "Hand" / "font.json", R"({"name":"Hand","cap_height_mm":10})");
    test_support::write_file(scratch_ / "Hand" / "U+0041.dst", dst_of({{0, 0, Cmd::Stitch}, {30, -100, Cmd::Stitch}, {60, 0, Cmd::Stitch}}));
    test_support::write_file(scratch_ / "Hand" / "U+0042.dst", dst_of({{0, 0, Cmd::Stitch}, {0, -100, Cmd::Stitch}, {40, -50, Cmd::Stitch}}));
  }
  std::string font() const { return "stitched:" + (scratch_ / "Hand").string(); }

 private:
  // Encodes one letter as DST bytes. The list must not be empty, because its last stitch is read
  // to place the end command.
  static std::string dst_of(std::vector<tavelo::pattern::Stitch> stitches) {
    tavelo::pattern::Pattern p;
    // The end command repeats the last position, so it adds no movement. The new stitch is built
    // from back() before push_back can move the storage.
    stitches.push_back({stitches.back().x, stitches.back().y, Cmd::End});
    p.stitches = std::move(stitches);
    auto bytes = formats::write(formats::Format::Dst, p, "letter");
    EXPECT_TRUE(bytes.has_value());
    return std::string(bytes->begin(), bytes->end());
  }
  test_support::Scratch scratch_;
};

TEST(TextToObjects, OutlineLettersBecomeFillsInOneNewGroup) {
  // The lettering stands between two other objects, so the order of ids afterwards shows that its
  // letters take its place in the list and are not appended at the end.
  Design d = design_with({object(1, Area{{square(0, 0, 5)}}, "Fill"), lettering(2, "AB"), object(3, Area{}, "Last")});
  // The stitch length and colour are set by hand here so that the checks below can tell that both
  // letters inherit them.
  d.objects[1].params.stitch_len = 1.75;
  d.objects[1].color = ThreadIndex{3};
  auto fonts = ops_fixture::fonts();
  const auto ids = ops::text_to_objects(d, ObjectId{2}, fonts);
  ASSERT_TRUE(ids);
  // The group number first, then the letters' ids, from the one counter.
  EXPECT_EQ(*ids, test_support::oids({101, 102}));
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{1, 101, 102, 3}));
  EXPECT_EQ(d.next_id, ObjectId{103});
  const char* names[] = {"Hello 'A'", "Hello 'B'"};
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& o = d.objects[1 + k];
    EXPECT_EQ(o.name, names[k]);
    EXPECT_EQ(o.group, 100u);
    EXPECT_EQ(o.style, Style::SatinFill);
    EXPECT_EQ(o.params.stitch_len, 1.75);
    EXPECT_EQ(o.color, ThreadIndex{3});
    // The lettering came with a cache. Blocks made for the whole word would be wrong for a single
    // letter, so the letters must start without one.
    EXPECT_FALSE(o.cached_blocks);
    ASSERT_TRUE(std::holds_alternative<Area>(o.shape));
  }
  // A keeps its counter as a hole, B its two.
  EXPECT_EQ(std::get<Area>(d.objects[1].shape).rings.size(), 2u);
  EXPECT_EQ(std::get<Area>(d.objects[2].shape).rings.size(), 3u);
  // The letters stand where the lettering's letters stood.
  auto again = ops_fixture::fonts();
  const auto glyphs = again.layout_text(design::Lettering::make("AB", {0, 0}, 10));
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(std::get<Area>(d.objects[1].shape).rings, *glyphs[0].nodes);
}

TEST(TextToObjects, LineStylesKeepOnlyTheOutsideOfEachLetter) {
  Design d = design_with({lettering(2, "AB", std::nullopt, Style::Satin)});
  auto fonts = ops_fixture::fonts();
  const auto ids = ops::text_to_objects(d, ObjectId{2}, fonts);
  ASSERT_TRUE(ids);
  ASSERT_EQ(d.objects.size(), 2u);
  for (const auto& o : d.objects) {
    const auto& path = std::get<Path>(o.shape);
    // A line style follows one path, so each letter becomes a single closed path. Three nodes are
    // the fewest that can enclose anything.
    EXPECT_TRUE(path.closed);
    EXPECT_GE(path.nodes.size(), 3u);
    EXPECT_EQ(o.style, Style::Satin);
  }
  // The A's counter is gone: its one path is the letter's first ring.
  auto again = ops_fixture::fonts();
  const auto glyphs = again.layout_text(design::Lettering::make("AB", {0, 0}, 10));
  EXPECT_EQ(std::get<Path>(d.objects[0].shape).nodes, glyphs[0].nodes->front());
}

TEST(TextToObjects, StitchedLettersBecomeHandPlacedStitches) {
  StitchedFont font;
  Design d = design_with({lettering(2, "AB", font.font())});
  auto fonts = ops_fixture::fonts();
  const auto ids = ops::text_to_objects(d, ObjectId{2}, fonts);
  ASSERT_TRUE(ids);
  ASSERT_EQ(d.objects.size(), 2u);
  auto again = ops_fixture::fonts();
  // The conversion has taken the lettering out of the design, so an identical one is built to lay
  // out for the comparison.
  const auto glyphs = again.layout_text(std::get<design::Text>(lettering(2, "AB", font.font()).shape).lettering());
  ASSERT_EQ(glyphs.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    ASSERT_TRUE(glyphs[k].stitches);
    // Each letter file holds three stitches before its end command, so fewer than three points
    // would mean that some were lost in reading.
    EXPECT_GE(glyphs[k].stitches->size(), 3u);
    EXPECT_EQ(std::get<design::Stitches>(d.objects[k].shape).pts, *glyphs[k].stitches);
  }
  EXPECT_EQ(d.objects[1].name, "Hello 'B'");
}

TEST(TextToObjects, LetteringLaidOutNowIsASourceOfLinkedOffsets) {
  Design d = design_with({lettering(2, "AB")});
  auto fonts = ops_fixture::fonts();
  // The design holds only the words. Their rings are laid out on the spot through the font cache,
  // and the lettering itself stays in the design, so the offset made from it below lands at index
  // 1.
  const auto source = ops::source_of(d.objects[0], fonts);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->kind, ops::SourceGeometry::Kind::Rings);
  EXPECT_EQ(source->parts.size(), 5u);  // A with its counter, B with its two
  const auto ids = ops::linked_offsets(d, test_support::oids({2}), design::OffsetLink{ObjectId{}, 1.0}, 1, 0.0, fonts);
  ASSERT_TRUE(ids);
  const auto& o = d.objects[1];
  EXPECT_EQ(o.name, "Hello offset");
  EXPECT_TRUE(std::holds_alternative<Area>(o.shape));
  EXPECT_EQ(o.style, Style::SatinFill);  // any style is allowed on a linked area
  // Nothing has changed since the offset was made, so there is nothing to refresh. A layout that
  // came out differently on a second run would show up here.
  EXPECT_TRUE(ops::refresh_links(d, fonts).refreshed.empty());
}

TEST(TextToObjects, MakingLetteringAFillOrStitchesGoesThroughItsLetters) {
  Design d = design_with({lettering(2, "AB"), lettering(3, "AB")});
  auto fonts = ops_fixture::fonts();
  const auto fills = ops::to_area(d, ObjectId{2}, fonts);
  ASSERT_TRUE(fills);
  // One lettering gives several fills, numbered as in a plain conversion to objects: 100 goes to
  // the group, then 101 and 102 to the letters.
  EXPECT_EQ(*fills, test_support::oids({101, 102}));
  EXPECT_EQ(ids_of(d), (std::vector<std::uint64_t>{101, 102, 3}));

  // Making stitches keeps the object and its id, with all letters in one stitch list. It is found
  // at index 2 because the first lettering has become two objects.
  ASSERT_EQ(ops::to_stitches(d, ObjectId{3}, fonts), ObjectId{3});
  const auto& pts = std::get<design::Stitches>(d.objects[2].shape).pts;
  EXPECT_GT(pts.size(), 20u);
  // The list opens with a jump, so the first letter's start is reached without sewing a line to
  // it.
  EXPECT_EQ(pts.front().cmd, design::ManualCmd::Jump);
}

}  // namespace

}  // namespace text_objects_test
