/*
 * Tests the array sheet's form and the state behind it, from the number typed in a field to the
 * array stored in the design. A test typically puts a layout in `array_choices`, a selection and a
 * hoop in the app, then reads the result through `af::view`, the preview, the list of outside
 * copies or the counts. Fitting and the primary button write back: one to the choices, the other
 * to the design's arrays. Machine steps and pauses are also counted by a background run, which
 * moves on only when `poll_array_counts` is called, so those tests poll by hand.
 */
#include "app/state/shapes/array_form.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "ops/arrange.hpp"
#include "production/units.hpp"
#include "app/state/state_support.hpp"
#include "app/state/canvas/array_copies.hpp"
#include "stitch/stitch.hpp"
#include "lettering/lettering.hpp"
#include "ops/align.hpp"

namespace tavelo::app {
namespace {

namespace af = array_form;
using design::ArrayLayout;
using design::ArrayOrder;
using design::HoopShape;
using design::Node;
using design::Spacing;

// Joins the app state of `StateTest` to GoogleTest. Lengths are in millimetres and the hoop is
// centred on the origin, so a 100 mm hoop reaches from -50 to 50.
struct ArrayForm : ::testing::Test, state_test::StateTest {
  design::Design& design() { return app.front.design; }
  // A closed run outline, so its sewn box and hull are exactly the square.
  ObjectId square_at(double x, double y, double side, design::params::Style style = design::params::Style::Run) {
    // Run gets a bare closed path, whose stitches lie on the outline itself. Other styles take the
    // area that `state_test::square` builds.
    if (style == design::params::Style::Run) {
      return design().add(design::Path{{Node::corner({x, y}), Node::corner({x + side, y}),
                                        Node::corner({x + side, y + side}), Node::corner({x, y + side})},
                                       true},
                          style, ThreadIndex{0});
    }
    return design().add(state_test::square(x, y, side), style, ThreadIndex{0});
  }
  // A 10 mm square on the hoop's centre, selected, its stitches made.
  ObjectId centred_square(design::params::Style style = design::params::Style::Run) {
    const ObjectId id = square_at(-5, -5, 10, style);
    app.front.selection = {id};
    fill();
    return id;
  }
  // The font cache is made on first use because `ensure_cache` takes it by reference. Call this
  // again after an edit that drops stitches if the test needs measures taken from stitches.
  void fill() {
    if (!app.fonts) app.fonts = std::make_unique<lettering::FontCache>();
    stitch::ensure_cache(design(), *app.fonts);
  }
  // The name matters to some tests: the fit message and the outside note both quote it.
  void hoop(HoopShape shape, double w, double h, std::string name = "Test hoop") {
    design().hoop = design::Hoop{std::move(name), w, h, shape};
  }
  // Uses one spacing kind for both directions and leaves the other fields at their start values.
  // With `Gap` the step is the box plus the number, so a 10 mm square with a gap of 6 steps 16 mm;
  // with `Pitch` the number is the step itself.
  ArrayLayout grid(std::uint32_t columns, std::uint32_t rows, double across, double down, Spacing kind = Spacing::Gap) {
    ArrayLayout l = ArrayChoices::start_layout();
    l.columns = columns;
    l.rows = rows;
    l.spacing = {kind, kind};
    l.across = across;
    l.down = down;
    return l;
  }
  // The placeholder lets a comparison fail with readable text when no message was given, instead
  // of reading an empty optional.
  std::string said() const { return app.said ? app.said->first : std::string("<nothing>"); }
  // Polls the counts job until the current layout's counts land, at most five seconds.
  bool counts_land() {
    for (int i = 0; i < 500; ++i) {
      // One call does both halves of the work: it starts a run when the layout has no counts yet,
      // and collects a run that has ended.
      poll_array_counts(app, host);
      const auto& c = array_choices(app).counts;
      // Having counts is not enough, because those of an earlier layout stay in place while new
      // ones are made. The layout stored with them must match the current one.
      if (c && c->layout == array_choices(app).layout) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

// A stored count of 0 stands for a full grid, so typing 6 in a 3 x 2 grid stores 0 while typing 5
// stores 5. Reading the field must turn the 0 back into 6.
TEST(ArrayFormFields, TheGridsCopiesFieldStoresTheWholeGridAsZero) {
  struct Case {
    const char* name;
    std::uint32_t columns, rows, count;
    std::uint32_t shown;  // what the field shows before typing
    std::uint32_t typed;
    std::uint32_t stored;
  };
  // The zero rows show the lower limit of 1 for columns and rows: 0 x 2 is a grid of 2, so typing
  // 2 stores 0, and 4 x 0 is a grid of 4, so typing 3 stores 3. A stored 9 in a 3 x 2 grid is
  // shown as 6.
  const Case cases[] = {
      {"6 in a 3 x 2 grid is the whole grid", 3, 2, 0, 6, 6, 0},
      {"5 in a 3 x 2 grid leaves the last row part-filled", 3, 2, 0, 6, 5, 5},
      {"1 is stored as itself", 3, 2, 5, 5, 1, 1},
      {"a count above the grid shows the grid", 3, 2, 9, 6, 6, 0},
      {"columns of 0 count as 1", 0, 2, 0, 2, 2, 0},
      {"rows of 0 count as 1", 4, 0, 0, 4, 3, 3},
  };
  for (const Case& c : cases) {
    ArrayLayout l = ArrayChoices::start_layout();
    l.columns = c.columns;
    l.rows = c.rows;
    l.count = c.count;
    EXPECT_EQ(af::grid_copies(l), c.shown) << c.name;
    af::set_grid_copies(l, c.typed);
    EXPECT_EQ(l.count, c.stored) << c.name;
    EXPECT_EQ(af::grid_copies(l), c.typed) << c.name << ": the field shows what was typed";
  }
}

TEST(ArrayFormFields, CountsAreWrittenWithTheirPlurals) {
  struct Case {
    OrderCounts counts;
    const char* text;
  };
  const Case cases[] = {
      {{0, 0}, "0 machine steps, 0 pauses"},  {{1, 1}, "1 machine step, 1 pause"},
      {{2, 2}, "2 machine steps, 2 pauses"},  {{1, 0}, "1 machine step, 0 pauses"},
      {{12, 1}, "12 machine steps, 1 pause"},
  };
  for (const Case& c : cases) EXPECT_EQ(af::order_text(c.counts), c.text);
  // The stage by stage figures come first in `ArrayCounts`, then the copy by copy ones; swapping
  // them would still compile, as both are `OrderCounts`.
  EXPECT_EQ(af::counts_text({ArrayLayout{}, {1, 0}, {3, 2}}),
            "Stage by stage: 1 machine step, 0 pauses. Copy by copy: 3 machine steps, 2 pauses.");
}

// Follows three ways of opening in one run: with no selection, on objects outside any array, and
// on a member of an array. The order of the parts matters, since the layout used for the first
// array is what the later openings must bring back.
TEST_F(ArrayForm, OpeningTakesTheSelectedArrayOrTheLastLayoutAndChoosesTheOrder) {
  EXPECT_EQ(app.sheet, SheetKind::None);
  open_array_sheet(app);
  EXPECT_EQ(app.sheet, SheetKind::None) << "nothing selected";
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Select what to make copies of first", true}}));

  // A first array, made from a layout of its own.
  const ObjectId first = square_at(-5, -5, 10);
  app.front.selection = {first};
  open_array_sheet(app);
  ASSERT_EQ(app.sheet, SheetKind::Array);
  EXPECT_FALSE(array_choices(app).edit);
  EXPECT_EQ(array_choices(app).layout, ArrayChoices::start_layout());
  EXPECT_EQ(array_choices(app).order, ArrayOrder::Copies) << "nothing pauses";
  // Differs from the start layout, so that the loop below can tell a remembered layout from a
  // fresh one.
  ArrayLayout earlier = grid(4, 1, 3, 3);
  earlier.centred = false;
  array_choices(app).layout = earlier;
  af::primary(app);
  EXPECT_EQ(app.sheet, SheetKind::None);
  ASSERT_EQ(design().arrays.size(), 1u);
  const ObjectId made = design().arrays.front().id;

  struct Case {
    const char* name;
    bool stop_after;
    design::params::Style style;
    ArrayOrder order;
  };
  const Case cases[] = {
      {"a plain object sews copy by copy", false, design::params::Style::Run, ArrayOrder::Copies},
      {"a stop after it: stage by stage", true, design::params::Style::Run, ArrayOrder::Stages},
      {"an applique's pauses: stage by stage", false, design::params::Style::Applique, ArrayOrder::Stages},
  };
  for (const Case& c : cases) {
    app.close_sheet();
    // The new square belongs to no array, so the sheet must offer to make one even though the
    // design already holds an array.
    const ObjectId other = square_at(40, 40, 10, c.style);
    design().get(other)->seq.stop_after = c.stop_after;
    app.front.selection = {other};
    // Plants empty counts so that finding none after opening proves that opening cleared them.
    array_choices(app).counts = ArrayCounts{};
    open_array_sheet(app);
    ASSERT_EQ(app.sheet, SheetKind::Array) << c.name;
    EXPECT_FALSE(array_choices(app).edit) << c.name;
    EXPECT_EQ(array_choices(app).layout, earlier) << c.name << ": the earlier layout, not the start values";
    EXPECT_EQ(array_choices(app).order, c.order) << c.name;
    EXPECT_FALSE(array_choices(app).counts) << c.name << ": counted again";
  }

  // Reopened on the array: its own layout and order, even after other choices.
  app.close_sheet();
  // A plain run object would be given `Copies`, and the choices are reset on the next line.
  // Finding `Stages` and the old layout after opening can therefore come only from the array
  // itself.
  design().arrays.front().order = ArrayOrder::Stages;
  array_choices(app).layout = ArrayChoices::start_layout();
  app.front.selection = {first};
  open_array_sheet(app);
  EXPECT_EQ(array_choices(app).edit, made);
  EXPECT_EQ(array_choices(app).layout, design().arrays.front().layout);
  EXPECT_EQ(array_choices(app).order, ArrayOrder::Stages);
  EXPECT_EQ(af::view(app).title, "Edit array");
  EXPECT_EQ(af::view(app).primary, "Change array");
}

// The requested view is the union of the hoop and the copies. Here the copies decide the width and
// the hoop decides the height, so leaving out either one would fail a check.
TEST_F(ArrayForm, OpeningFramesTheHoopAndEveryCopy) {
  hoop(HoopShape::Rect, 100, 100);
  centred_square();
  array_choices(app).layout = grid(3, 1, 400, 6);  // the row reaches far past the hoop
  open_array_sheet(app);
  ASSERT_TRUE(canvas_state(app).fit_request);
  // 410 mm pitch, centred: the outer copies' far edges at ±415 mm.
  EXPECT_NEAR(canvas_state(app).fit_request->min.x, -415.0, 0.05);
  EXPECT_NEAR(canvas_state(app).fit_request->max.x, 415.0, 0.05);
  EXPECT_NEAR(canvas_state(app).fit_request->min.y, -50.0, 0.05) << "the hoop is taller than the copies";
  EXPECT_NEAR(canvas_state(app).fit_request->max.y, 50.0, 0.05);
  EXPECT_EQ(app.front.camera.history.size(), 1u) << "the view left is one step back";

  // The same view again is not recorded twice; nothing sewn frames nothing.
  show_array_preview(app);
  EXPECT_EQ(app.front.camera.history.size(), 1u);
  // Clears the earlier request, so that an empty one afterwards shows that the second call asked
  // for nothing.
  canvas_state(app).fit_request.reset();
  // A reference is not sewn, which leaves the preview without offsets and therefore with nothing
  // to frame or to overlap.
  design().get(app.front.selection.front())->set_role(design::RoleKind::Reference);
  show_array_preview(app);
  EXPECT_FALSE(canvas_state(app).fit_request);
  EXPECT_TRUE(array_preview(app).offsets.empty());
  EXPECT_FALSE(array_preview_overlaps(app));
}

// Guards against a stale measure: moving, stitching, changing the role and changing the selection
// must each show in the bounds at once. The run outline gives the same box with or without
// stitches, so the expected values do not depend on which one was measured.
TEST_F(ArrayForm, TheKeptMeasureFollowsEveryChangeOfTheObjects) {
  const ObjectId a = centred_square();
  const auto bounds = [&] { return array_preview(app).bounds; };
  EXPECT_EQ(bounds(), (geom::BBox{{-5, -5}, {5, 5}}));
  design().get(a)->translate(10, 0);  // drops the stitches: measured by the box
  EXPECT_EQ(bounds(), (geom::BBox{{5, -5}, {15, 5}}));
  design().get(a)->translate(0, 10);
  EXPECT_EQ(bounds(), (geom::BBox{{5, 5}, {15, 15}}));
  fill();
  EXPECT_EQ(bounds(), (geom::BBox{{5, 5}, {15, 15}}));
  design().get(a)->set_role(design::RoleKind::Reference);
  EXPECT_TRUE(bounds().is_empty());
  design().get(a)->set_role(std::nullopt);
  EXPECT_EQ(bounds(), (geom::BBox{{5, 5}, {15, 15}}));
  // Another selection is measured on its own, and the first is still right after it.
  const ObjectId b = square_at(30, 0, 10);
  app.front.selection = {b};
  EXPECT_EQ(bounds(), (geom::BBox{{30, 0}, {40, 10}}));
  app.front.selection = {a, b};
  // The union of (5, 5) to (15, 15) and (30, 0) to (40, 10).
  EXPECT_EQ(bounds(), (geom::BBox{{5, 0}, {40, 15}}));
  app.front.selection = {a};
  EXPECT_EQ(bounds(), (geom::BBox{{5, 5}, {15, 15}}));
}

// Checks a fit from both sides: no copy may leave the sewing field, and one more column must push
// at least one copy out. Exact numbers follow for the hoops where they are easy to work out.
TEST_F(ArrayForm, FitUsesTheEllipseOnARoundHoopAndTheBoxOnOthers) {
  centred_square();
  struct Case {
    const char* name;
    HoopShape shape;
    double w, h;
  };
  const Case cases[] = {
      {"round", HoopShape::Round, 100, 100},
      {"rectangular", HoopShape::Rect, 100, 100},
      {"cap", HoopShape::Cap, 130, 60},
  };
  for (const Case& c : cases) {
    hoop(c.shape, c.w, c.h, c.name);
    array_choices(app).layout = grid(1, 1, 6, 6);
    // Starts off centre, so that the centred layout found afterwards must have been set by the
    // fit.
    array_choices(app).layout.centred = false;
    fit_array(app);
    const ArrayLayout& l = array_choices(app).layout;
    const std::uint32_t n = ops::arrange::count(l);
    EXPECT_TRUE(l.centred) << c.name;
    EXPECT_EQ(l.count, 0u) << c.name;
    EXPECT_EQ(said(), std::to_string(n) + " fit in the " + c.name) << c.name;
    EXPECT_TRUE(array_outside(app).empty()) << c.name << ": every copy stays in";
    // One column more leaves the sewing field.
    ArrayLayout wider = l;
    ++wider.columns;
    array_choices(app).layout = wider;
    EXPECT_FALSE(array_outside(app).empty()) << c.name;
    array_choices(app).layout = l;
  }
  // 16 mm apart, a 100 mm box takes 6 x 6; the circle of the same size cuts the corners.
  hoop(HoopShape::Rect, 100, 100);
  array_choices(app).layout = grid(1, 1, 6, 6);
  fit_array(app);
  // Six copies span 5 x 16 + 10 = 90 mm, while a seventh would need 106 mm.
  EXPECT_EQ(array_choices(app).layout.columns * array_choices(app).layout.rows, 36u);
  hoop(HoopShape::Round, 100, 100);
  // The 6 x 6 layout is still in the choices when the hoop turns round. Its corner copies are
  // centred 40 mm out each way, so their far corners at (45, 45) lie about 63.6 mm from the
  // centre, beyond the radius of 50.
  EXPECT_FALSE(array_outside(app).empty()) << "the box's corner copies leave the round hoop";
  fit_array(app);
  EXPECT_LT(ops::arrange::count(array_choices(app).layout), 36u);
  // The cap: 8 across (122 of its 130 mm), 4 down (58 of 60 mm).
  hoop(HoopShape::Cap, 130, 60);
  array_choices(app).layout = grid(1, 1, 6, 6);
  fit_array(app);
  // A ninth column would need 138 mm and a fifth row 74 mm, both more than the cap offers.
  EXPECT_EQ(array_choices(app).layout.columns, 8u);
  EXPECT_EQ(array_choices(app).layout.rows, 4u);
}

// A refused fit gives a message and leaves the layout as it was. The refusals come from three
// sources: a step that is not above zero, nothing to sew, and a hoop smaller than the object.
TEST_F(ArrayForm, FitRefusesWhenNotEvenOneFits) {
  hoop(HoopShape::Rect, 100, 100);
  const ObjectId square = centred_square();
  struct Case {
    const char* name;
    ArrayLayout layout;
    bool reference;
  };
  ArrayLayout step_zero = grid(3, 2, -10, 6);  // a gap of minus the width: no step at all
  // The 10 mm height plus a gap of -12 makes a step of -2 mm, so rows would run backwards.
  ArrayLayout step_back = grid(3, 2, 6, -12);
  // A pitch ignores the object's size, so 0 here is a step of 0, where a gap of 0 would still step
  // by 10 mm.
  ArrayLayout pitch_zero = grid(3, 2, 0, 20, Spacing::Pitch);
  const Case cases[] = {
      {"an across step of 0", step_zero, false},
      {"a down step below 0", step_back, false},
      {"a pitch of 0", pitch_zero, false},
      {"nothing sewn", grid(3, 2, 6, 6), true},
  };
  for (const Case& c : cases) {
    // Sets the role in both directions, so that the reference of one case cannot carry over into
    // the next.
    design().get(square)->set_role(c.reference ? std::optional(design::RoleKind::Reference) : std::nullopt);
    fill();
    // Without this the message of the previous case, which has the same text, would satisfy the
    // check.
    app.said.reset();
    array_choices(app).layout = c.layout;
    fit_array(app);
    EXPECT_EQ(said(), "Not even one fits the hoop at this spacing") << c.name;
    EXPECT_EQ(array_choices(app).layout, c.layout) << c.name << ": the choices stay";
  }
  // Too large for the hoop, at any spacing.
  design().get(square)->set_role(std::nullopt);
  // The 10 mm square is larger than this hoop, while the gaps of 6 are valid, so the size alone
  // causes the refusal.
  hoop(HoopShape::Rect, 8, 8);
  array_choices(app).layout = grid(3, 2, 6, 6);
  fit_array(app);
  EXPECT_EQ(said(), "Not even one fits the hoop at this spacing");
}

// Copies are listed by index, and touching the edge counts as inside. An empty list must give no
// note at all, not a note about 0 copies.
TEST_F(ArrayForm, TheOutsideListTestsEachCopysHullAgainstTheSewingField) {
  centred_square();
  // Three 10 mm squares 45 mm apart: the outer ones touch x = ±50 at (±50, ±5).
  array_choices(app).layout = grid(3, 1, 45, 0, Spacing::Pitch);
  struct Case {
    const char* name;
    HoopShape shape;
    double w, h;
    std::vector<std::size_t> outside;
    std::optional<std::string> note;
  };
  // A round hoop is an ellipse with half of each side as its radii. At 100 x 100 the corner (50,
  // 5) is about 50.25 mm out, past 50. At 120 x 100 it gives 0.69 + 0.01, below 1, so it is
  // inside. At 100 x 10 even the middle copy's corner (5, 5) gives 0.01 + 1, just over 1. The
  // narrower box ends at 49.95, short of 50.
  const Case cases[] = {
      {"round: the corners lie outside the circle",
       HoopShape::Round,
       100,
       100,
       {0, 2},
       "2 of them leave the Hoop's sewing field (red on the canvas)."},
      {"rectangular: on the edge is inside", HoopShape::Rect, 100, 100, {}, std::nullopt},
      {"cap: on the edge is inside", HoopShape::Cap, 100, 10, {}, std::nullopt},
      {"a narrower box",
       HoopShape::Rect,
       99.9,
       100,
       {0, 2},
       "2 of them leave the Hoop's sewing field (red on the canvas)."},
      {"a wide round hoop holds them", HoopShape::Round, 120, 100, {}, std::nullopt},
      {"a flat round hoop drops the middle one too",
       HoopShape::Round,
       100,
       10,
       {0, 1, 2},
       "3 of them leave the Hoop's sewing field (red on the canvas)."},
  };
  for (const Case& c : cases) {
    hoop(c.shape, c.w, c.h, "Hoop");
    EXPECT_EQ(array_outside(app), c.outside) << c.name;
    EXPECT_EQ(af::view(app).outside_note, c.note) << c.name;
  }
}

// The pitch in the summary is the step between copies, so a gap has the box of the selected sewn
// objects added to it and a pitch is shown as it stands.
TEST_F(ArrayForm, TheFitSummaryGivesTheCopiesAndThePitchOfTheSelectedObjects) {
  const ObjectId a = square_at(0, 0, 10);
  // Placed far away and made large, so that counting its box by mistake would change the figures
  // plainly.
  const ObjectId held = square_at(100, 100, 40);
  design().get(held)->set_role(design::RoleKind::Reference);
  const ObjectId b = square_at(20, 5, 10);  // with a: 30 x 15
  fill();
  struct Case {
    const char* name;
    ArrayLayout layout;
    std::vector<ObjectId> selection;
    bool inches;
    const char* summary;
  };
  ArrayLayout five = grid(3, 2, 6, 6);
  five.count = 5;
  ArrayLayout circle = ArrayChoices::start_layout();
  circle.circle = true;
  circle.count = 8;
  // In a circle a count of 0 means one copy, unlike a grid, where it means the whole grid.
  ArrayLayout no_count = circle;
  no_count.count = 0;
  ArrayLayout mixed = grid(3, 2, 6, 25.4);
  mixed.spacing = {Spacing::Gap, Spacing::Pitch};
  // With a and b the box is 30 x 15, so gaps of 6 give 36 and 21 mm. In the mixed case the 16 mm
  // step across is 0.63 in, and the 25.4 mm pitch down is 1.00 in with no box added.
  const Case cases[] = {
      {"gaps add the box", grid(3, 2, 6, 6), {a}, false, "6 copies, 16.0 mm apart across, 16.0 mm down"},
      {"two objects' box", grid(3, 2, 6, 6), {b, a}, false, "6 copies, 36.0 mm apart across, 21.0 mm down"},
      {"a held reference has no box",
       grid(3, 2, 6, 6),
       {a, held},
       false,
       "6 copies, 16.0 mm apart across, 16.0 mm down"},
      {"nothing sewn adds nothing", grid(3, 2, 6, 6), {held}, false, "6 copies, 6.0 mm apart across, 6.0 mm down"},
      {"a part-filled grid", five, {a}, false, "5 copies, 16.0 mm apart across, 16.0 mm down"},
      {"pitch across, gap down", mixed, {a}, true, "6 copies, 0.63 in apart across, 1.00 in down"},
      {"a circle has no pitch", circle, {a}, false, "8 copies"},
      {"a circle's count of 0 is one", no_count, {a}, false, "1 copies"},
  };
  for (const Case& c : cases) {
    array_choices(app).layout = c.layout;
    app.front.selection = c.selection;
    app.library.units = c.inches ? production::Units::Inches : production::Units::Millimetres;
    EXPECT_EQ(af::view(app).fit_summary, c.summary) << c.name;
  }
}

// Overlap overrides the chosen order when counting but leaves the choice itself alone; the note
// appears when the two disagree. Applique is used because it pauses, and without pauses the two
// orders could not be told apart here.
TEST_F(ArrayForm, OverlappingCopiesSewCopyByCopyWhateverTheOrder) {
  hoop(HoopShape::Rect, 200, 200);
  centred_square(design::params::Style::Applique);
  struct Case {
    const char* name;
    double gap;
    ArrayOrder order;
    bool overlaps;
    bool note;
  };
  // On a 10 mm square a gap of -5 steps 5 mm, so neighbours share half their width. A gap of 0
  // steps 10 mm, so edges meet without overlapping.
  const Case cases[] = {
      {"apart, stage by stage", 6, ArrayOrder::Stages, false, false},
      {"overlapping, stage by stage", -5, ArrayOrder::Stages, true, true},
      {"overlapping, copy by copy: no note", -5, ArrayOrder::Copies, true, false},
      {"touching is not overlapping", 0, ArrayOrder::Stages, false, false},
  };
  for (const Case& c : cases) {
    array_choices(app).layout = grid(3, 2, c.gap, c.gap);
    array_choices(app).order = c.order;
    EXPECT_EQ(array_preview_overlaps(app), c.overlaps) << c.name;
    EXPECT_EQ(af::view(app).overlap_note, c.note) << c.name;
    const OrderCounts stages = array_counts(app, ArrayOrder::Stages);
    const OrderCounts copies = array_counts(app, ArrayOrder::Copies);
    EXPECT_GT(copies.pauses, 0u) << c.name;
    if (c.overlaps) {
      EXPECT_EQ(stages, copies) << c.name << ": the plan sews them copy by copy";
    } else {
      EXPECT_LT(stages.pauses, copies.pauses) << c.name << ": each stage pauses once for every copy";
    }
  }
  EXPECT_EQ(af::overlap_note,
            "The copies overlap, so they sew copy by copy: a later copy's placement would land on an earlier one's "
            "stitching.");
}

// Walks one run slot through its life: a count that lands, a run replaced by a newer layout, a
// late result and a closed sheet. The parts share state, so each starts from the counts and the
// run left by the one before.
TEST_F(ArrayForm, TheCountsJobIsKeyedByTheLayout) {
  hoop(HoopShape::Rect, 200, 200);
  centred_square(design::params::Style::Applique);
  open_array_sheet(app);
  ASSERT_EQ(app.sheet, SheetKind::Array);
  EXPECT_FALSE(af::view(app).counts) << "nothing counted yet";
  ASSERT_TRUE(counts_land());
  const ArrayCounts first = *array_choices(app).counts;
  // The background result must equal what the direct call gives for either order.
  EXPECT_EQ(first.stages, array_counts(app, ArrayOrder::Stages));
  EXPECT_EQ(first.copies, array_counts(app, ArrayOrder::Copies));
  EXPECT_FALSE(af::view(app).counts_dim);
  EXPECT_FALSE(array_counts_run(app)) << "nothing left running";

  // The order alone counts nothing again.
  array_choices(app).order = ArrayOrder::Stages;
  poll_array_counts(app, host);
  EXPECT_FALSE(array_counts_run(app));

  // A new layout: the last counts stay, dimmed, while its own are made.
  array_choices(app).layout = grid(2, 1, 6, 6);
  poll_array_counts(app, host);
  ASSERT_TRUE(array_counts_run(app));
  EXPECT_EQ(array_counts_run(app)->layout, array_choices(app).layout);
  const af::View waiting = af::view(app);
  EXPECT_EQ(waiting.counts, af::counts_text(first));
  EXPECT_TRUE(waiting.counts_dim);
  // The poll below must meet the older layout's run still counting, as when the layout
  // changes faster than a count ends. The worker may finish first on a busy machine, so an
  // unfinished run for the same layout stands in for it in the slot.
  const std::shared_ptr<ArrayCountsRun> started = array_counts_run(app);
  auto superseded = std::make_shared<ArrayCountsRun>();
  superseded->layout = started->layout;
  array_counts_run(app) = superseded;
  array_choices(app).layout = grid(4, 1, 6, 6);
  poll_array_counts(app, host);
  EXPECT_TRUE(superseded->cancel->load()) << "the older layout's run is cancelled";
  ASSERT_TRUE(array_counts_run(app));
  EXPECT_EQ(array_counts_run(app)->layout, grid(4, 1, 6, 6));
  ASSERT_TRUE(counts_land());
  EXPECT_EQ(array_choices(app).counts->stages, array_counts(app, ArrayOrder::Stages));
  EXPECT_FALSE(af::view(app).counts_dim);

  // A result that lands for a layout changed since is dropped.
  const ArrayLayout older = array_choices(app).layout;
  array_choices(app).layout = grid(5, 1, 6, 6);
  auto stale = std::make_shared<ArrayCountsRun>();
  // The run is finished but carries the previous layout, so the poll must compare layouts before
  // it takes the result.
  stale->layout = older;
  // Made-up figures that would be easy to spot if they reached the choices.
  stale->done = ArrayCounts{older, {99, 98}, {97, 96}};
  array_counts_run(app) = stale;
  poll_array_counts(app, host);
  EXPECT_NE(array_choices(app).counts->stages, (OrderCounts{99, 98}));
  ASSERT_TRUE(array_counts_run(app));
  EXPECT_EQ(array_counts_run(app)->layout, grid(5, 1, 6, 6)) << "the current layout is counted instead";

  // Closing the sheet stops the run.
  const std::shared_ptr<ArrayCountsRun> open = array_counts_run(app);
  app.close_sheet();
  poll_array_counts(app, host);
  EXPECT_TRUE(open->cancel->load());
  EXPECT_FALSE(array_counts_run(app));
}

TEST_F(ArrayForm, ThePrimaryClosesTheSheetThenMakesOrChangesTheArray) {
  hoop(HoopShape::Rect, 200, 200);
  const ObjectId a = centred_square();
  open_array_sheet(app);
  af::primary(app);
  EXPECT_EQ(app.sheet, SheetKind::None);
  ASSERT_EQ(design().arrays.size(), 1u);
  // One offset per copy, six with the start layout, while the members list holds just the one
  // object that was selected.
  EXPECT_EQ(design().arrays.front().offsets.size(), 6u);
  EXPECT_EQ(design().arrays.front().members, std::vector<ObjectId>{a});

  open_array_sheet(app);
  EXPECT_TRUE(array_choices(app).edit);
  // Four is below the full grid, so it is stored as 4 and not as 0.
  af::set_grid_copies(array_choices(app).layout, 4);
  af::primary(app);
  EXPECT_EQ(app.sheet, SheetKind::None);
  // Still one array: the second press changed the existing one instead of adding another.
  ASSERT_EQ(design().arrays.size(), 1u);
  EXPECT_EQ(design().arrays.front().offsets.size(), 4u);
}

}  // namespace
}  // namespace tavelo::app
