// The "How it sews" advice and swatches without a window: which notes a satin gets at the
// edges of their thresholds, which widths the swatches show and how their stitches are laid
// into the strip, and the line on the last change of the stitch count.
#include "app/state/properties/satin_advice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "design/design.hpp"
#include "design/edit/edit.hpp"

namespace {

using namespace tavelo;
using design::Node;
using design::params::Params;
using design::params::Style;
using design::params::WidthStop;
namespace width = tavelo::app::width;

// The object is made by adding it to a throwaway design, so it carries whatever add sets up for
// the style. It is cloned because the design, and the object in it, end with this function.
design::EmbObject object_of(design::Shape shape, Style style) {
  design::Design d = design::Design::make_default();
  const ObjectId id = d.add(std::move(shape), style, ThreadIndex{0});
  return d.get(id)->clone();
}

design::Path straight(double length) { return {{Node::corner({0, 0}), Node::corner({length, 0})}, false}; }

// A line satin `w` mm wide, `w_end` at its end when given, at a fixed spacing.
design::EmbObject line_satin(double w, std::optional<double> w_end = std::nullopt, double spacing = 0.4) {
  // The line is 40 mm long and straight, so it has no bend that could add a curve note to the
  // width notes under test.
  design::EmbObject o = object_of(straight(40.0), Style::Satin);
  o.params.width = w;
  o.params.width_end = w_end;
  o.params.spacing = spacing;
  // Without this the spacing would be looked up by width and the fixed one ignored, which would
  // move the 2.5 spacings limit that the cases rely on.
  o.params.auto_spacing.reset();
  return o;
}

// A stop is a place along the line, from 0 to 1, and the width there. With stops present the plain
// width of 3.0 no longer decides.
design::EmbObject profiled(std::vector<WidthStop> stops) {
  design::EmbObject o = line_satin(3.0);
  o.params.width_stops = std::move(stops);
  return o;
}

// A column between two straight rails, `near` mm apart at the start and `far` at the end.
design::EmbObject column_satin(double near, double far) {
  // The left rail runs straight up at x = 0 and the right one goes from `near` to `far`, so the
  // width across them changes evenly over 30 mm of height.
  design::Column c;
  c.left = {Node::corner({0, 0}), Node::corner({0, 30})};
  c.right = {Node::corner({near, 0}), Node::corner({far, 30})};
  design::EmbObject o = object_of(std::move(c), Style::Satin);
  o.params.spacing = 0.4;
  o.params.auto_spacing.reset();
  return o;
}

// Both lengths arrive already formatted, so the same helper serves millimetres and inches and the
// cases also pin the rounding.
std::string narrow_note(std::string narrowest, std::string spacing) {
  return "Narrower than 2.5 stitch spacings at its narrowest (" + narrowest + " at " + spacing +
         "): stitches pile up there. Open the spacing or widen it.";
}
std::string split_note(std::string widest) {
  return widest + " wide at its widest: its long stitches are split so they don't snag.";
}
std::string fill_note(std::string widest) {
  return widest + " wide at its widest: over 10 mm a fill holds better than a satin.";
}

TEST(SatinNotes, EachNoteAtTheEdgeOfItsThreshold) {
  struct Case {
    std::string name;
    design::EmbObject object;
    bool inches;
    std::vector<std::string> notes;
  };
  // The looked-up 0.3 mm puts the limit at 2.5 × 0.3 = 0.75 mm, so a width of 0.7 mm is noted.
  // With the stored 0.1 mm the limit would be 0.25 mm and no note would appear, which is how the
  // case tells the two apart.
  design::EmbObject auto_spaced = line_satin(0.7);
  auto_spaced.params.spacing = 0.1;  // ignored: the table gives 0.3 mm at this width
  auto_spaced.params.auto_spacing = design::params::AutoSpacing{};
  // The square's width is set to 20 mm, which on a line would bring the fill advice. The empty
  // result shows that the notes look at the shape and not just at the style.
  design::EmbObject area = object_of(
      design::Area{{{Node::corner({0, 0}), Node::corner({30, 0}), Node::corner({30, 30}), Node::corner({0, 30})}}},
      Style::SatinFill);
  area.style = Style::Satin;
  area.params.width = 20.0;
  // At 0.4 mm spacing the narrow limit is 1.0 mm: 0.8 is noted and exactly 1.0 is not. The split
  // note needs more than 7 mm and still holds at exactly 10; above 10 the fill note takes its
  // place, so the two don't appear together. In inches 0.8 mm is 0.031, shown as "0.03 in".
  const std::vector<Case> cases{
      {"no profile: the narrowest is width_end", line_satin(3.0, 0.8), false, {narrow_note("0.8 mm", "0.4 mm")}},
      {"no profile, in inches", line_satin(3.0, 0.8), true, {narrow_note("0.03 in", "0.02 in")}},
      {"no profile: the widest is width_end", line_satin(3.0, 8.0), false, {split_note("8.0 mm")}},
      {"exactly 2.5 spacings is wide enough", line_satin(1.0), false, {}},
      {"auto spacing looks its spacing up", auto_spaced, false, {narrow_note("0.7 mm", "0.3 mm")}},
      {"exactly 7 mm", line_satin(7.0), false, {}},
      {"just over 7 mm", line_satin(7.2), false, {split_note("7.2 mm")}},
      {"exactly 10 mm splits, no fill advice", line_satin(10.0), false, {split_note("10.0 mm")}},
      {"over 10 mm", line_satin(12.0), false, {fill_note("12.0 mm")}},
      {"a stored profile", profiled({{0.0, 2.0}, {0.5, 9.0}, {1.0, 2.0}}), false, {split_note("9.0 mm")}},
      {"a column's widths across its rails", column_satin(20.0, 20.0), false, {fill_note("20.0 mm")}},
      {"a tapering column's narrow end", column_satin(0.5, 3.0), false, {narrow_note("0.5 mm", "0.4 mm")}},
      {"an area, even sewn as satin", area, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(width::satin_notes(c.object, c.inches), c.notes) << c.name;
  }
}

TEST(SatinNotes, OnlyARoundedBendTighterThanHalfTheWidthGetsTheCurveNote) {
  // A half circle of about 5 mm radius through three smooth nodes.
  design::Path arc{
      {Node{{0, 0}, design::paths::NodeKind::Curve, {}, {}}, Node{{5, 5}, design::paths::NodeKind::Curve, {}, {}},
       Node{{10, 0}, design::paths::NodeKind::Curve, {}, {}}},
      false};
  // The radius is measured and not taken as 5, because a smooth curve through three nodes only
  // comes near a half circle. The widths below are built from this value, so they land on the
  // threshold itself.
  const auto bend = design::edit::tightest_bend(arc.nodes, false);
  ASSERT_TRUE(bend && bend->radius > 0.0 && bend->radius < 6.0);
  char radius[32];
  // One decimal, as in the note, so the expected text follows the measured radius.
  std::snprintf(radius, sizeof radius, "%.1f mm", bend->radius);
  const std::string curve_note = std::string("Its tightest curve (") + radius +
                                 " radius) is under half its width: the inside edge folds there.";

  struct Case {
    std::string name;
    design::Path path;
    double width;
    bool noted;
  };
  const design::Path corner{{Node::corner({0, 0}), Node::corner({20, 0}), Node::corner({20, 20})}, false};
  const design::Path square{
      {Node::corner({0, 0}), Node::corner({20, 0}), Node::corner({20, 20}), Node::corner({0, 20})}, true};
  // At 2r + 0.1 wide, half the width is r + 0.05 and the radius is under it; at exactly 2r the two
  // are equal and no note comes. Sharp corners have radius 0, which is under any half width, so
  // they have to be left out on purpose.
  const std::vector<Case> cases{
      {"tight for its width", arc, 2.0 * bend->radius + 0.1, true},
      {"exactly twice its radius wide", arc, 2.0 * bend->radius, false},
      {"a straight line has no bend", straight(30.0), 12.0, false},
      {"a sharp corner has radius 0", corner, 12.0, false},
      {"a closed ring of corners", square, 12.0, false},
  };
  for (const Case& c : cases) {
    // The satin is made with a straight line first and its shape is swapped afterwards, which
    // keeps the width and the fixed spacing.
    design::EmbObject o = line_satin(c.width);
    o.shape = c.path;
    const std::vector<std::string> got = width::satin_notes(o, false);
    // Counted and not compared as a whole list, since the 12 mm cases also get the fill note. The
    // count also catches a curve note given twice.
    EXPECT_EQ(std::count(got.begin(), got.end(), curve_note), c.noted ? 1 : 0) << c.name;
    // Always after the width notes.
    if (c.noted) {
      EXPECT_EQ(got.back(), curve_note) << c.name;
    }
  }
}

// Top stitches swinging about one inner hole `at_hole` times between two end rungs.
std::vector<geom::Pt> fan(int at_hole) {
  // Each round adds the hole and then a point 5 mm away, so the thread returns to the hole
  // `at_hole` times. The angles run from 0.15π to 0.85π, which keeps the far ends apart and leaves
  // the hole as the one shared point. The max keeps the division from being by zero when `at_hole`
  // is 1.
  const geom::Pt hole{10, 0};
  std::vector<geom::Pt> pts{{0, 0}, {0, 5}};
  for (int i = 0; i < at_hole; ++i) {
    const double a = std::numbers::pi * (0.15 + 0.7 * i / std::max(1, at_hole - 1));
    pts.push_back(hole);
    pts.push_back({hole.x + 5.0 * std::cos(a), hole.y + 5.0 * std::sin(a)});
  }
  pts.push_back({20, 0});
  pts.push_back({20, 5});
  return pts;
}

TEST(SatinNotes, HoleNoteCountsOnlyCachedTopStitching) {
  const std::string five =
      "Up to 5 stitches land in one hole: shorten them on the inside of the turn, or open the spacing.";
  const std::string six =
      "Up to 6 stitches land in one hole: shorten them on the inside of the turn, or open the spacing.";
  struct Case {
    std::string name;
    std::optional<std::vector<Block>> cache;
    std::vector<std::string> notes;
  };
  const auto block = [](std::vector<geom::Pt> pts, StitchKind kind) {
    Block b;
    b.points = std::move(pts);
    b.kind = kind;
    return b;
  };
  // fan(6) has 16 points with the hole at indexes 2, 4, 6, 8, 10 and 12. Cutting at 7 leaves three
  // visits in each part, so neither reaches five by itself and the note appears only if the blocks
  // are counted together. The tail has to be copied before the resize drops it.
  std::vector<geom::Pt> first = fan(6);
  std::vector<geom::Pt> rest(first.begin() + 7, first.end());
  first.resize(7);
  // The note starts at five. Without a cache there is none, as the count is read from stitches
  // already made. In the last case the underlay between the two parts also visits the hole six
  // times, yet the count stays at 6 and does not become 12.
  const std::vector<Case> cases{
      {"no cache", std::nullopt, {}},
      {"four in a hole", std::vector<Block>{block(fan(4), StitchKind::Top)}, {}},
      {"five in a hole", std::vector<Block>{block(fan(5), StitchKind::Top)}, {five}},
      {"underlay piling up is not sewn on top", std::vector<Block>{block(fan(6), StitchKind::Underlay)}, {}},
      {"top stitching split over blocks, underlay between",
       std::vector<Block>{block(first, StitchKind::Top), block(fan(6), StitchKind::Underlay),
                          block(rest, StitchKind::Top)},
       {six}},
  };
  for (const Case& c : cases) {
    // A straight 3 mm line at 0.4 mm spacing is inside the width limits and has no bend, so the
    // whole list can be compared: any note in it is the hole note.
    design::EmbObject o = line_satin(3.0);
    if (c.cache) o.cached_blocks = std::make_shared<const std::vector<Block>>(*c.cache);
    EXPECT_EQ(width::satin_notes(o, false), c.notes) << c.name;
  }
}

TEST(SatinSwatch, WidthsShown) {
  struct Case {
    std::string name;
    design::EmbObject object;
    std::vector<double> widths;
  };
  // A profile shows its narrowest and widest at their true widths when they are at least 0.05 mm
  // apart; 3.0 to 3.04 is closer, so one swatch at 3.04 is left. Without a profile there is a
  // single swatch from the plain width, held to 8 mm, so 20 becomes 8, and width_end plays no
  // part.
  const std::vector<Case> cases{
      {"stops exactly 0.05 mm apart", profiled({{0.0, 3.0}, {1.0, 3.05}}), {3.0, 3.05}},
      {"stops under 0.05 mm apart", profiled({{0.0, 3.0}, {0.5, 3.04}, {1.0, 3.02}}), {3.04}},
      {"a profile at its true widths", profiled({{0.0, 12.0}, {0.3, 2.0}, {1.0, 14.0}}), {2.0, 14.0}},
      {"a wide line without a profile", line_satin(20.0), {8.0}},
      {"width_end alone gives no second swatch", line_satin(3.0, 6.0), {3.0}},
      {"a wide column",
       [] {
         design::EmbObject o = column_satin(20.0, 20.0);
         o.params.width = 20.0;
         return o;
       }(),
       {8.0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(width::swatch_widths(c.object), c.widths) << c.name;
    // The strip has to carry the same widths in the same order, so the size is checked first and
    // the loop can index both lists.
    const width::SwatchStrip strip = width::satin_swatch(c.object, Rgb{10, 20, 30}, 300.0f);
    ASSERT_EQ(strip.swatches.size(), c.widths.size()) << c.name;
    for (std::size_t i = 0; i < c.widths.size(); ++i) EXPECT_EQ(strip.swatches[i].width, c.widths[i]) << c.name;
  }
}

TEST(SatinSwatch, StripSlotsScaleAndLabels) {
  struct Case {
    std::string name;
    design::EmbObject object;
    float available;
    float strip_width;
    std::vector<float> scales;
    std::vector<width::SwatchLabel> labels;
  };
  // The smaller of two fits decides the scale: 12 mm of line into the slot less 16, and the stitch
  // width plus 1 into the height less 8. At 2 mm that is 84 / 12 = 7 against 48 / 3 = 16. The
  // labels sit at the slot centres, 50 and 150, and a lone swatch has none.
  const std::vector<Case> cases{
      // Slots of 100: (100 − 16) / 12 = 7 wins at 2 mm, (56 − 8) / 13 at 12 mm.
      {"two swatches",
       profiled({{0.0, 2.0}, {1.0, 12.0}}),
       200.0f,
       200.0f,
       {7.0f, 48.0f / 13.0f},
       {{"narrowest", 50.0f, 54.0f}, {"widest", 150.0f, 54.0f}}},
      // Capped at 260 points; 8 mm gives (56 − 8) / 9.
      {"one swatch", line_satin(20.0), 400.0f, 260.0f, {48.0f / 9.0f}, {}},
  };
  for (const Case& c : cases) {
    const width::SwatchStrip strip = width::satin_swatch(c.object, Rgb{10, 20, 30}, c.available);
    EXPECT_FLOAT_EQ(strip.width, c.strip_width) << c.name;
    EXPECT_FLOAT_EQ(strip.height, 56.0f) << c.name;
    ASSERT_EQ(strip.swatches.size(), c.scales.size()) << c.name;
    EXPECT_EQ(strip.labels, c.labels) << c.name;
    for (std::size_t i = 0; i < c.scales.size(); ++i) {
      const width::Swatch& s = strip.swatches[i];
      EXPECT_FLOAT_EQ(s.scale, c.scales[i]) << c.name << " " << i;
      EXPECT_FLOAT_EQ(s.slot_width, c.strip_width / static_cast<float>(c.scales.size())) << c.name;
      // The 12 mm line's stitches centred in the slot and across the strip's middle.
      ASSERT_FALSE(s.lines.empty()) << c.name;
      // The starting bounds lie far outside the strip, so the first point replaces them. The check
      // above that lines exist keeps these values from reaching the comparisons.
      double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
      for (const width::SwatchLine& line : s.lines) {
        for (const geom::Pt& p : line.points) {
          lo_x = std::min(lo_x, p.x);
          hi_x = std::max(hi_x, p.x);
          lo_y = std::min(lo_y, p.y);
          hi_y = std::max(hi_y, p.y);
        }
      }
      // The drawn line is 12 mm long, so its stitches may reach 6 mm times the scale to either
      // side of the slot's centre. The small allowance absorbs the float rounding of slot and
      // scale.
      const double centre = static_cast<double>(s.slot_x + s.slot_width * 0.5f);
      const double scale = static_cast<double>(s.scale);
      EXPECT_GE(lo_x, centre - 6.0 * scale - 1e-3) << c.name;
      EXPECT_LE(hi_x, centre + 6.0 * scale + 1e-3) << c.name;
      // The bounds above would also hold for a few stitches bunched in the middle, so the drawing
      // must cover more than 10 of the 12 mm.
      EXPECT_GT(hi_x - lo_x, 10.0 * scale) << c.name;
      // Lowest and highest add up to the strip's height of 56 when the stitches are centred on 28.
      // The next two checks keep them at least near their full width and inside the strip.
      EXPECT_NEAR(lo_y + hi_y, 56.0, 0.5) << c.name;
      EXPECT_GT(hi_y - lo_y, 0.8 * s.width * scale) << c.name;
      EXPECT_LT(hi_y - lo_y, 56.0) << c.name;
    }
  }
}

TEST(SatinSwatch, TopStitchingInTheThreadColourOthersDarkenedAndFaint) {
  const width::SwatchStrip strip = width::satin_swatch(line_satin(4.0), Rgb{104, 201, 3}, 260.0f);
  ASSERT_EQ(strip.swatches.size(), 1u);
  // Both flags are needed because the checks sit in branches: a strip with top stitching alone
  // would pass the loop without testing the darkened colour.
  bool saw_top = false;
  bool saw_other = false;
  for (const width::SwatchLine& line : strip.swatches[0].lines) {
    // Top stitching keeps the thread's colour, fully opaque. In the other branch each channel is
    // multiplied by 0.4, as in 201 × 0.4 = 80.4, and the line is thinner and see-through.
    if (line.top) {
      saw_top = true;
      EXPECT_EQ(line.colour, (width::SwatchColour{104, 201, 3, 255}));
      EXPECT_FLOAT_EQ(line.stroke, 1.0f);
    } else {
      saw_other = true;
      // 41.6 rounds up, 80.4 and 1.2 down.
      EXPECT_EQ(line.colour, (width::SwatchColour{42, 80, 1, 0x66}));
      EXPECT_FLOAT_EQ(line.stroke, 0.6f);
    }
  }
  EXPECT_TRUE(saw_top);
  EXPECT_TRUE(saw_other) << "the satin's default underlay is drawn too";
}

TEST(SatinChange, LineShowsASignedChangeForFourSeconds) {
  using tavelo::app::properties::SatinDelta;
  struct Case {
    std::string name;
    std::optional<SatinDelta> change;
    double now;
    std::optional<std::string> line;
  };
  // The members are the count now, the count before and the time of the change, so 118 after 120
  // reads "-2". The line lasts while less than four seconds have passed: a change at 2.0 still
  // shows at 5.99 and is gone at 6.0. Equal counts give no line, even at the moment of the change.
  const std::vector<Case> cases{
      {"nothing remembered", std::nullopt, 1.0, std::nullopt},
      {"more stitches", SatinDelta{120, 0, 1.0}, 1.0, "+120 stitches with that change"},
      {"fewer stitches", SatinDelta{118, 120, 2.0}, 5.99, "-2 stitches with that change"},
      {"four seconds on", SatinDelta{118, 120, 2.0}, 6.0, std::nullopt},
      {"no difference", SatinDelta{50, 50, 2.0}, 2.0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(width::change_line(c.change, c.now), c.line) << c.name;
}

// The card asks every frame: the notes are worked out again only when the satin, its stitch
// cache or the unit changed, and the kept ones are those of the satin as it is now.
TEST(SatinNotes, MemoWorksThemOutOnlyWhenTheSatinChanged) {
  // computed() counts the real workings-out, so the test can tell a kept answer from an equal one
  // made again.
  width::NotesMemo memo;
  design::EmbObject o = line_satin(12.0);
  const std::vector<std::string> first = memo.notes(o, false);
  // At 12 mm wide, straight and without a stitch cache, the satin gets just the fill note.
  ASSERT_EQ(first.size(), 1u);
  // The clone is another object with the same contents. The count staying at 1 shows that the memo
  // compares what the satin holds and not where it is stored.
  EXPECT_EQ(memo.notes(o.clone(), false), first);
  EXPECT_EQ(memo.computed(), 1u);
  // Going from 12 to 8 mm swaps the fill note for the split note, so an outdated answer would
  // differ in its text and not only in the count.
  o.params.width = 8.0;
  EXPECT_NE(memo.notes(o, false), first);
  EXPECT_EQ(memo.computed(), 2u);
  // Only the unit changes here. The kept millimetre texts would be wrong, so the unit has to be
  // part of what the memo compares.
  EXPECT_EQ(memo.notes(o, true), width::satin_notes(o, true));
  EXPECT_EQ(memo.computed(), 3u);
  // A new stitch cache of the same satin is read again: the hole count comes from it.
  o.cached_blocks = std::make_shared<const std::vector<Block>>();
  (void)memo.notes(o, true);
  // Going from no cache to an empty one counts as a change although it adds no stitches. The
  // second call with that same cache must leave the count at 4.
  EXPECT_EQ(memo.computed(), 4u);
  (void)memo.notes(o, true);
  EXPECT_EQ(memo.computed(), 4u);
}

}  // namespace
