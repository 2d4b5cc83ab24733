#include "ops/text_objects.hpp"

#include <variant>

#include <gtest/gtest.h>

#include "ops/convert.hpp"
#include "shape_fixture.hpp"

using namespace tavelo;
using namespace ops_fixture;
using design::Area;
using design::Design;
using design::Path;
using design::params::Style;

namespace {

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
      {"missing font file", lettering(2, "AB", "/no/such/font.ttf"),
       "The font \"/no/such/font.ttf\" is missing, so the lettering stays as it is."},
      {"missing stitch font", lettering(2, "AB", "stitched:/no/such/folder"),
       "The font \"/no/such/folder\" is missing, so the lettering stays as it is."},
      {"no text", lettering(2, ""), "This lettering has no letters to turn into shapes."},
  };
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

}  // namespace
