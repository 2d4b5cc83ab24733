/*
 * Checks pasting of sewing settings from one object onto a selection: style, parameters, trim and
 * stop are taken over where the shape can carry the style, while the target's entry and exit
 * points stay. The result counts the objects changed and those found. If nothing can take the
 * style, the paste fails and the design stays as it was.
 */
#include "ops/copy_settings.hpp"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "design/design.hpp"
#include "design/shape.hpp"
#include "shape_fixture.hpp"

namespace copy_settings_test {

using namespace tavelo;
using design::Area;
using design::Column;
using design::Design;
using design::EmbObject;
using design::Node;
using design::Path;
using design::params::Style;
using geom::Pt;
namespace so = ops::satin_ops;

namespace {

using ops_fixture::corners;

// An object with an entry and an exit of its own.
ObjectId add(Design& d, design::Shape shape, Style style) {
  const ObjectId id = ops_fixture::add(d, std::move(shape), style);
  d.objects.back().seq.entry = Pt{1, 1};
  d.objects.back().seq.exit = Pt{2, 2};
  return id;
}

design::Shape area() { return Area{{corners({{0, 0}, {10, 0}, {10, 10}})}}; }
design::Shape line() { return Path{corners({{0, 0}, {10, 0}}), false}; }

// Builds the copied settings from a source object. The spacing, trim and stop are set here so that
// a paste is visible, and the entry at (9, 9) differs from the targets' (1, 1) so that a leak
// would show.
so::Settings settings(Style style) {
  EmbObject source;
  source.style = style;
  source.params.spacing = 0.33;
  source.params.width_stops = {{0, 2}, {1, 4}};
  source.seq.trim = design::params::Trim::Always;
  source.seq.stop_after = true;
  source.seq.entry = Pt{9, 9};
  return so::Settings::of(source);
}

TEST(PasteSettings, OnlyWhereTheStyleIsAllowed) {
  struct Case {
    Style style;
    const char* message;
  };
  for (const Case c : {Case{Style::Satin, "None of the selection can be sewn as satin."},
                       Case{Style::Guided, "None of the selection can be sewn as curved fill."}}) {
    Design d;
    // Each style gets the shape it can't sew: satin meets an area, and the guided fill an open
    // line.
    const ObjectId fill = add(d, c.style == Style::Satin ? area() : line(), Style::Tatami);
    const Design before = d;
    const auto result = so::paste_settings(d, std::vector{fill, ObjectId{99}}, settings(c.style));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(d, before);
  }
}

TEST(PasteSettings, CountsPastedAndFound) {
  Design d;
  const ObjectId fill = add(d, area(), Style::Stipple);
  const ObjectId path = add(d, line(), Style::Run);
  const auto result = so::paste_settings(d, std::vector{fill, path, ObjectId{42}}, settings(Style::Tatami));
  ASSERT_TRUE(result);
  // One pasted, two found: the open line can't take tatami and counts only as found, and the
  // unknown id 42 counts in neither.
  EXPECT_EQ(*result, (so::Pasted{1, 2}));
  const EmbObject& o = d.objects[0];
  EXPECT_EQ(o.style, Style::Tatami);
  EXPECT_DOUBLE_EQ(o.params.spacing, 0.33);
  EXPECT_FALSE(o.cached_blocks);
  EXPECT_EQ(o.seq.trim, design::params::Trim::Always);
  EXPECT_TRUE(o.seq.stop_after);
  EXPECT_EQ(o.seq.entry, (Pt{1, 1}));  // the target's own entry and exit stay
  EXPECT_EQ(o.seq.exit, (Pt{2, 2}));
  EXPECT_EQ(d.objects[1].style, Style::Run);
  // A skipped object keeps its cached blocks, since nothing about it changed.
  EXPECT_TRUE(d.objects[1].cached_blocks);
}

TEST(PasteSettings, WidthProfilesOnlyOnPaths) {
  Design d;
  const ObjectId column = add(d, Column{corners({{0, 0}, {10, 0}}), corners({{0, 3}, {10, 3}}), {}}, Style::Satin);
  const ObjectId centre = add(d, line(), Style::Satin);
  // Both objects take the satin settings and count as pasted, but the two width stops reach only
  // the path. The column's width already comes from its two rails.
  ASSERT_EQ(so::paste_settings(d, std::vector{column, centre}, settings(Style::Satin)).value(), (so::Pasted{2, 2}));
  EXPECT_TRUE(d.objects[0].params.width_stops.empty());
  EXPECT_EQ(d.objects[1].params.width_stops.size(), 2u);
}

}  // namespace

}  // namespace copy_settings_test
