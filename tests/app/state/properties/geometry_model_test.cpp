/*
 * Checks the arithmetic and the actions behind the geometry fields. The plain tests feed boxes and
 * typed numbers to pure functions, while the fixture tests run the same path on a live app:
 * measure the selection, turn a typed value into a move or a sizing, apply it, then read back the
 * design, the change marks and the messages. Shown values are rounded and exact ones are not, so
 * many cases sit slightly off the rounded grid to prove which of the two is used. Arrays, linked
 * offsets, alignment and the saved reference point follow, each starting from a fresh fixture.
 */
#include "app/state/properties/geometry_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/state/documents/edit_ops.hpp"
#include "app/state/shapes/array_form.hpp"
#include "app/state/shapes/offset_form.hpp"
#include "app/state/state_support.hpp"
#include "ops/align.hpp"
#include "app/state/canvas/arrange.hpp"

namespace tavelo::app {
namespace {

using design::Node;

// The first pair becomes the minimum and the second the maximum. Nothing sorts them, so callers
// pass the top left corner first.
geom::BBox box(double x0, double y0, double x1, double y1) { return geom::BBox{{x0, y0}, {x1, y1}}; }

struct GeometryTest : ::testing::Test, state_test::StateTest {
  design::Design& design() { return app.front.design; }
  const design::EmbObject& object(ObjectId id) { return *design().get(id); }
  // Measures one object through the same kind of unit box that the operations use, so results can
  // be read without looking into the shape.
  geom::BBox box_of(ObjectId id) { return ops::unit_bbox(design(), std::vector<ObjectId>{id}); }
  // The fallback text makes a missing message show up as a readable mismatch instead of a read
  // from an empty optional.
  std::string said() const { return app.said ? app.said->first : std::string("<nothing>"); }
  // An array of `copies` copies of one square, 20 mm apart across.
  design::ArrayRec& array_of(ObjectId member, std::size_t copies) {
    // The id is fixed, so a test should build one array only. Nothing checks that the member
    // exists in the design.
    design::ArrayRec a;
    a.id = ObjectId{900};
    a.members = {member};
    // Offsets are whole tenths of a millimetre, so 200 stands for 20 mm. Index 0 gets no offset
    // and is the original: four copies lie at 0, 200, 400 and 600.
    for (std::size_t k = 0; k < copies; ++k) a.offsets.emplace_back(static_cast<std::int32_t>(200 * k), 0);
    design().arrays.push_back(std::move(a));
    // The reference stays good only until another array is added. Tests that need just the id copy
    // it at once.
    return design().arrays.back();
  }
};

// ---- the reference point and shown values ----

TEST(GeometryAnchor, PointsShownValuesAndNames) {
  // The edges lie 0.004 off the hundredths grid, so the exact point and the shown value differ in
  // x. A function that mixed up the two would fail the tight tolerance below.
  const geom::BBox b = box(-10.004, 2.0, 9.996, 12.0);  // 20 wide, 10 high
  struct Case {
    std::uint8_t anchor;
    geom::Pt point;
    geometry::Shown shown;
    std::string_view name;
  };
  // The index runs along the rows of a three by three grid: 0 to 2 on top, 3 to 5 in the middle, 6
  // to 8 at the bottom. Index 5 is therefore the middle of the right edge, at x 9.996 and y 2 + 10
  // / 2 = 7.
  const Case cases[] = {
      {0, {-10.004, 2.0}, {-10.0, 2.0, 20.0, 10.0}, "top left"},
      // The centre lies at -0.004 across: rounded, a plain +0 rather than -0.
      {4, {-0.004, 7.0}, {0.0, 7.0, 20.0, 10.0}, "centre"},
      {8, {9.996, 12.0}, {10.0, 12.0, 20.0, 10.0}, "bottom right"},
      {5, {9.996, 7.0}, {10.0, 7.0, 20.0, 10.0}, "right"},
      // A stored value past the last counts as bottom right.
      {12, {9.996, 12.0}, {10.0, 12.0, 20.0, 10.0}, "bottom right"},
  };
  for (const Case& c : cases) {
    const geom::Pt p = geometry::anchor_point(b, c.anchor);
    EXPECT_NEAR(p.x, c.point.x, 1e-12) << int(c.anchor);
    EXPECT_NEAR(p.y, c.point.y, 1e-12) << int(c.anchor);
    const geometry::Shown s = geometry::shown_values(b, c.anchor);
    EXPECT_EQ(s, c.shown) << int(c.anchor);
    // Comparing with == treats -0 and +0 as equal, so the sign needs its own check. A negative
    // zero could otherwise reach the field as "-0".
    if (s.x == 0.0) {
      EXPECT_FALSE(std::signbit(s.x)) << int(c.anchor);
    }
    EXPECT_EQ(geometry::anchor_name(c.anchor), c.name);
  }
  EXPECT_EQ(geometry::x_tip(0), "Where the selection's top left is across, from the hoop centre");
  EXPECT_EQ(geometry::y_tip(4), "Where the selection's centre is down, from the hoop centre (Y grows downwards)");
}

TEST(GeometryAnchor, ShownRoundsToHundredthsAndZeroIsPositive) {
  // Rounding goes to the nearest hundredth, so 1.006 becomes 1.01 and 12.3449 becomes 12.34. A
  // half goes away from zero, as in -2.345 to -2.35.
  const struct {
    double in;
    double out;
  } cases[] = {{-0.004, 0.0}, {0.004, 0.0}, {-0.0, 0.0}, {1.006, 1.01}, {-2.345, -2.35}, {12.3449, 12.34}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(geometry::shown(c.in), c.out) << c.in;
    if (c.out == 0.0) {
      EXPECT_FALSE(std::signbit(geometry::shown(c.in))) << c.in;
    }
  }
}

// ---- moves and sizes ----

TEST(GeometryMove, StartsFromTheExactAnchorAndAnUntouchedAxisStays) {
  const geom::BBox b = box(-10.004, 2.0, 9.996, 12.0);
  // The values as the fields would show them. A move compares what was typed with these to find
  // which axis was touched, and only then measures from the exact box.
  const geometry::Shown shown = geometry::shown_values(b, 0);  // (-10, 2)
  // Re-typing what was shown moves nothing, though the exact point is 0.004 off it.
  EXPECT_FALSE(geometry::typed_move(b, 0, shown, shown.x, shown.y));
  const auto x = geometry::typed_move(b, 0, shown, 10.0, shown.y);
  ASSERT_TRUE(x);
  // The distance is 10 - (-10.004) = 20.004. Measured from the shown -10 it would be 20, and the
  // edge would end up at 9.996 instead of 10.
  EXPECT_NEAR(x->x, 20.004, 1e-12);
  EXPECT_EQ(x->y, 0.0);
  // About the centre, y goes from 7 to -3, a move of -10. The typed x equals the shown 0, so the
  // hidden -0.004 is left alone and not corrected on the side.
  const auto y = geometry::typed_move(b, 4, geometry::shown_values(b, 4), 0.0, -3.0);
  ASSERT_TRUE(y);
  EXPECT_EQ(y->x, 0.0);
  EXPECT_NEAR(y->y, -10.0, 1e-12);
  // A typed value that is not a number moves nothing.
  EXPECT_FALSE(geometry::typed_move(b, 0, shown, std::nan(""), shown.y));
}

TEST(GeometrySize, FactorsPivotAndTheFloor) {
  const geom::BBox b = box(0.0, 0.0, 20.0, 10.0);
  struct Case {
    const char* what;
    std::uint8_t anchor;
    double w;
    double h;
    bool keep;
    std::optional<geometry::Sizing> want;
  };
  // A factor is the typed size over the box's size, 40 / 20 = 2, and keeping proportions copies it
  // to the other axis. Zero and negative sizes stop at a factor of 0.01, so a shape can neither
  // vanish nor flip. The pivot is the exact anchor point: (10, 5) for index 4 and (20, 10) for
  // index 8.
  const Case cases[] = {
      {"nothing typed", 0, 20.0, 10.0, true, std::nullopt},
      {"W doubled, kept", 0, 40.0, 10.0, true, geometry::Sizing{2.0, 2.0, {0.0, 0.0}}},
      {"W doubled, free", 0, 40.0, 10.0, false, geometry::Sizing{2.0, 1.0, {0.0, 0.0}}},
      {"H halved, kept, about the centre", 4, 20.0, 5.0, true, geometry::Sizing{0.5, 0.5, {10.0, 5.0}}},
      {"W zero", 8, 0.0, 10.0, false, geometry::Sizing{0.01, 1.0, {20.0, 10.0}}},
      {"W negative", 0, -5.0, 10.0, false, geometry::Sizing{0.01, 1.0, {0.0, 0.0}}},
      {"W not a number", 0, std::nan(""), 10.0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // The shown values tell which field was edited. In the row with H halved the width still
    // matches, so the height leads and its 0.5 is used for both axes.
    const auto got = geometry::typed_size(b, c.anchor, geometry::shown_values(b, c.anchor), c.w, c.h, c.keep);
    EXPECT_EQ(got, c.want) << c.what;
  }
  // A box with no height can only be sized across.
  const geom::BBox flat = box(0.0, 0.0, 20.0, 0.0);
  // A height of zero gives no ratio to scale by, and the width is as shown, so nothing is left to
  // apply.
  EXPECT_FALSE(geometry::typed_size(flat, 0, geometry::shown_values(flat, 0), 20.0, 5.0, false));
}

TEST_F(GeometryTest, TypedSizesScaleTheObjectsAboutTheAnchor) {
  const ObjectId id = select_new(state_test::square(0, 0, 10));
  struct Case {
    double w;
    bool keep;
    geom::BBox want;
  };
  // About the top left corner.
  for (const Case& c : {Case{20.0, true, box(0, 0, 20, 20)}, Case{20.0, false, box(0, 0, 20, 10)},
                        Case{0.0, false, box(0, 0, 0.1, 10)}}) {
    // The shape is put back to 10 mm on each pass. Otherwise the second width of 20 would equal
    // the size left by the first and give no sizing at all.
    design().get(id)->shape = state_test::square(0, 0, 10);
    clear_marks();
    const geom::BBox b = selection_bbox(app);
    // The height is typed as shown, so only the width counts. With proportions kept, 20 / 10
    // doubles both sides; a width of 0 meets the 0.01 floor and leaves 10 * 0.01 = 0.1 mm.
    const auto sizing = geometry::typed_size(b, 0, geometry::shown_values(b, 0), c.w, 10.0, c.keep);
    ASSERT_TRUE(sizing);
    geometry::size_selection(app, *sizing);
    const geom::BBox got = box_of(id);
    EXPECT_NEAR(got.min.x, c.want.min.x, 1e-9) << c.w;
    EXPECT_NEAR(got.max.x, c.want.max.x, 1e-9) << c.w;
    EXPECT_NEAR(got.max.y, c.want.max.y, 1e-9) << c.w;
    EXPECT_EQ(marks(), true);
  }
}

TEST_F(GeometryTest, TheTopLeftAtXTenPutsTheLeftEdgeThere) {
  const ObjectId id = select_new(state_test::square(-3.3, 1.0, 10));
  const geom::BBox b = selection_bbox(app);
  // Only x is really typed, since the y passed in is what the field already showed. The move is 10
  // - (-3.3) = 13.3 across and nothing down.
  const auto move = geometry::typed_move(b, 0, geometry::shown_values(b, 0), 10.0, geometry::shown(1.0));
  ASSERT_TRUE(move);
  geometry::move_selection(app, *move);
  EXPECT_NEAR(box_of(id).min.x, 10.0, 1e-9);
  EXPECT_NEAR(box_of(id).min.y, 1.0, 1e-9);
}

TEST_F(GeometryTest, ALockedReferenceBlocksMoveSizeRotateAndMirror) {
  // Only the second square is a locked reference, yet the first must not move either. One locked
  // object blocks the whole selection, so the two never drift apart.
  const ObjectId a = select_new(state_test::square(0, 0, 10));
  const ObjectId r = select_new(state_test::square(20, 0, 10));
  design().get(r)->role = design::Role{design::RoleKind::Reference, false, false};
  // Copied after the role is set, so the role does not count as a difference in the comparisons
  // below.
  const design::Design before = design();
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"move", [&] { geometry::move_selection(app, {5.0, 5.0}); }},
      {"size", [&] { geometry::size_selection(app, {2.0, 2.0, {0.0, 0.0}}); }},
      {"rotate", [&] { geometry::turn_selection(app, geometry::turn_matrix(1, 15.0)); }},
      {"mirror", [&] { geometry::turn_selection(app, geometry::turn_matrix(2, 15.0)); }},
  };
  // All four actions start from the same untouched design. If one got through, the later ones
  // would fail too, so the first name reported is the one to look at.
  for (const auto& c : cases) {
    clear_marks();
    c.act();
    EXPECT_EQ(design().objects, before.objects) << c.what;
    EXPECT_EQ(marks(), false) << c.what;
  }
  // Unlocked, the same move goes through.
  design().get(r)->role->unlocked = true;
  geometry::move_selection(app, {5.0, 0.0});
  EXPECT_NEAR(box_of(a).min.x, 5.0, 1e-9);
}

TEST(GeometryTurn, MatricesOfTheFourButtons) {
  // Four numbers make a two by two matrix. The third is how far the x axis leans towards y: the
  // sine of the angle, so 1 for a quarter turn one way and -1 for the other.
  const auto ccw = geometry::turn_matrix(0, 90.0);
  const auto cw = geometry::turn_matrix(1, 90.0);
  // Clockwise on the screen (y down): the x axis turns onto +y.
  EXPECT_NEAR(cw[2], 1.0, 1e-12);
  EXPECT_NEAR(ccw[2], -1.0, 1e-12);
  EXPECT_NEAR(cw[0], 0.0, 1e-12);
  // Both mirrors are given 15 degrees and come out as plain sign flips, so the angle has no effect
  // on them.
  EXPECT_EQ(geometry::turn_matrix(2, 15.0), (std::array<double, 4>{-1.0, 0.0, 0.0, 1.0}));
  EXPECT_EQ(geometry::turn_matrix(3, 15.0), (std::array<double, 4>{1.0, 0.0, 0.0, -1.0}));
}

// ---- the next copy ----

TEST(GeometryNextCopy, TooltipsNameTheDuplicateChord) {
  EXPECT_EQ(geometry::next_across_tip("Ctrl+D"), "How far right the next Duplicate (Ctrl+D) puts its copy");
  EXPECT_EQ(geometry::next_down_tip("Ctrl+D"), "How far down the next Duplicate (Ctrl+D) puts its copy");
  // Without a chord the brackets go as well, so the sentence does not end up with an empty pair.
  EXPECT_EQ(geometry::next_across_tip(""), "How far right the next Duplicate puts its copy");
}

TEST_F(GeometryTest, MovingTheFreshCopyGrowsTheStep) {
  select_new(state_test::square(0, 0, 10));
  // Duplicating selects the copy and remembers the step it was placed by. The fields for the next
  // copy depend on both.
  duplicate_selected(app);
  ASSERT_TRUE(geometry::next_copy_shown(app.front));
  EXPECT_EQ(app.front.last_duplicate->second, (geom::Pt{5.0, 5.0}));
  const geom::BBox b = selection_bbox(app);
  const geometry::Shown s = geometry::shown_values(b, 0);
  // The copy moves 10 further across, so the remembered step goes from (5, 5) to (15, 5). The next
  // duplicate then repeats the full distance from the original, not just the last move.
  geometry::move_selection(app, *geometry::typed_move(b, 0, s, s.x + 10.0, s.y));
  EXPECT_NEAR(app.front.last_duplicate->second.x, 15.0, 1e-9);
  EXPECT_NEAR(app.front.last_duplicate->second.y, 5.0, 1e-9);
  // Another selection hides the fields.
  app.front.selection = {app.front.design.objects.front().id};
  EXPECT_FALSE(geometry::next_copy_shown(app.front));
}

// ---- the array ----

TEST_F(GeometryTest, ArrayChipCountsAndTooltips) {
  const ObjectId m = select_new(state_test::square(0, 0, 10));
  design().get(m)->name = "Fill 2";
  // Held as a reference on purpose: the skipped list edited in the loop has to be the one in the
  // design, because the text for the picked copy is read from there.
  design::ArrayRec& a = array_of(m, 4);
  struct Case {
    std::vector<std::uint64_t> skipped;
    std::string chip;
    std::string tip;
  };
  const Case cases[] = {
      {{}, "\uE296 Array of 4", "4 copies. Edit the original and every copy follows."},
      // Copy 2 of 4 is index 1.
      {{1}, "\uE296 Array of 3", "3 copies sewn, 1 skipped. Edit the original and every copy follows."},
  };
  for (const Case& c : cases) {
    a.skipped = c.skipped;
    const geometry::ArrayCounts counts = geometry::array_counts(a);
    EXPECT_EQ(geometry::array_chip(counts), c.chip);
    EXPECT_EQ(geometry::array_tip(counts), c.tip);
  }
  // The last row left index 1 skipped, and the checks below build on it. People count from 1, so
  // index 1 reads as copy 2, and the total of 4 still includes the skipped copy.
  app.front.picked_copy = std::pair{a.id, std::size_t{1}};
  EXPECT_EQ(geometry::picked_text(app.front), "Copy 2 of 4 of Fill 2, skipped");
  // The words offer the opposite of the current state: index 1 is skipped and can be sewn, while
  // index 2 is sewn and can be skipped.
  EXPECT_EQ(geometry::skip_words(a, 1), "Sew this copy");
  EXPECT_EQ(geometry::skip_words(a, 2), "Skip this copy");
  // A pick of another array counts as the original of this one.
  app.front.picked_copy = std::pair{ObjectId{1234}, std::size_t{3}};
  // The foreign pick has index 3, which would also fit this array, so only the comparison of array
  // ids can bring the answer back to 0.
  EXPECT_EQ(geometry::picked_index(app.front, a), 0u);
  EXPECT_FALSE(geometry::picked_text(app.front));
}

TEST_F(GeometryTest, TypingACopyNumberPicksItsIndex) {
  const ObjectId m = select_new(state_test::square(0, 0, 10));
  const design::ArrayRec a = array_of(m, 4);
  const struct {
    std::int64_t typed;
    std::size_t index;
  } cases[] = {{3, 2}, {1, 0}, {9, 3}, {0, 0}};
  // A typed number counts from 1 and is held within the copies: 3 picks index 2, 9 ends at the
  // last index 3, and 0 ends at the original.
  for (const auto& c : cases) {
    geometry::pick_copy(app, a, c.typed);
    ASSERT_TRUE(app.front.picked_copy);
    EXPECT_EQ(*app.front.picked_copy, (std::pair{a.id, c.index})) << c.typed;
  }
}

TEST_F(GeometryTest, ToggleSkipKeepsTheListSortedAndSaysSo) {
  const ObjectId m = select_new(state_test::square(0, 0, 10));
  const ObjectId array = array_of(m, 5).id;
  // Reads the list from the design on each call, so every step compares the state after its own
  // toggle.
  const auto skipped = [&] { return design().arrays.back().skipped; };
  struct Step {
    std::size_t pick;
    std::vector<std::uint64_t> after;
    std::string said;
  };
  // The steps build on each other. Index 1 is skipped after 3 but must be stored before it, and
  // toggling 3 again takes out that entry alone.
  const Step steps[] = {
      {3, {3}, "Copy 4 skipped: it isn't sewn"},
      {1, {1, 3}, "Copy 2 skipped: it isn't sewn"},
      {3, {1}, "Copy 4 sewn again"},
  };
  for (const Step& s : steps) {
    clear_marks();
    app.front.picked_copy = std::pair{array, s.pick};
    // The toggle acts on the picked copy, so the pick has to be set first on each pass.
    toggle_skip(app);
    EXPECT_EQ(skipped(), s.after) << s.pick;
    EXPECT_EQ(said(), s.said);
    EXPECT_EQ(marks(), true);
  }
  // The original, a pick past the copies and a missing array change nothing.
  for (const auto& pick : {std::pair{array, std::size_t{0}}, std::pair{array, std::size_t{5}},
                           std::pair{ObjectId{77}, std::size_t{1}}}) {
    clear_marks();
    app.front.picked_copy = pick;
    toggle_skip(app);
    // Still the list left by the last step. Index 0 is the original, and index 5 is one past the
    // end, as five copies have the indexes 0 to 4.
    EXPECT_EQ(skipped(), (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(marks(), false);
  }
}

TEST_F(GeometryTest, ArrayOrderIsStoredOnce) {
  const ObjectId m = select_new(state_test::square(0, 0, 10));
  const ObjectId array = array_of(m, 2).id;
  clear_marks();
  // A new array already has this order, so storing it again is no change and leaves no mark. Only
  // the different value that follows may mark the design.
  geometry::set_array_order(app, array, design::ArrayOrder::Stages);
  EXPECT_EQ(marks(), false);
  geometry::set_array_order(app, array, design::ArrayOrder::Copies);
  EXPECT_EQ(design().arrays.back().order, design::ArrayOrder::Copies);
  EXPECT_EQ(marks(), true);
}

// ---- the linked offset ----

TEST(GeometryOffset, DistancesKeepAwayFromZero) {
  // The smallest distance is 0.05 either way and the sign is kept, even that of a negative zero:
  // -0.0 gives -0.05. Larger distances such as -2 pass through unchanged.
  const struct {
    double in;
    double out;
  } cases[] = {{0.0, 0.05}, {-0.0, -0.05}, {-0.01, -0.05}, {0.049, 0.05}, {0.05, 0.05}, {-2.0, -2.0}, {3.0, 3.0}};
  for (const auto& c : cases) EXPECT_EQ(geometry::off_zero(c.in), c.out) << c.in;
}

// A 10 mm square and the 12 mm square that a distance of 1 mm outside gives: it starts at -1 and
// ends at 11 on both axes. Only the offset is selected.
struct OffsetTest : GeometryTest {
  ObjectId source = ObjectId{};
  ObjectId offset = ObjectId{};
  void SetUp() override {
    // The source has to be added first. The test of a missing source removes the first object in
    // the design and counts on it being this one.
    source = add(state_test::square(0, 0, 10));
    design().get(source)->name = "Square";
    offset = add(state_test::square(-1, -1, 12));
    design::OffsetLink link;
    link.source = source;
    link.distance = 1.0;
    design().get(offset)->link = link;
    // A link key is set from the start, because the cached note is looked up by it. Tests change
    // the key by hand to stand in for a refresh.
    design().get(offset)->link_key = 1;
    app.front.selection = {offset};
  }
  // Gives the stored link itself, so an assignment through it changes the design at once, without
  // marks and without a new key.
  design::OffsetLink& link() { return *design().get(offset)->link; }
};

TEST_F(OffsetTest, TheNoteIsWorkedOutOncePerLinkKey) {
  link().distance = -6.0;  // a 10 mm square has nothing left 6 mm inside
  EXPECT_EQ(geometry::offset_note(app, object(offset)), std::optional<std::string>(geometry::nothing_left_note));
  // Repainting with the same key reuses the note, even though the link now fits.
  link().distance = 1.0;
  EXPECT_EQ(geometry::offset_note(app, object(offset)), std::optional<std::string>(geometry::nothing_left_note));
  // The refresh stores a new key after the source or the link changed: worked out again.
  design().get(offset)->link_key = 2;
  EXPECT_EQ(geometry::offset_note(app, object(offset)), std::nullopt);
  // A source that is gone gives no note.
  design().objects.erase(design().objects.begin());
  // The key has to change here too. With the old one the stored answer would be reused, and the
  // missing source would not be noticed.
  design().get(offset)->link_key = 3;
  EXPECT_EQ(geometry::offset_note(app, object(offset)), std::nullopt);
}

TEST_F(OffsetTest, TheNoteNamesPartsTooThin) {
  // Two squares, one too small for 2 mm inside.
  design::Area two = std::get<design::Area>(state_test::square(0, 0, 10));
  // Going 2 mm inside takes 4 mm off each side. The 10 mm square keeps 6 mm while the 3 mm one
  // disappears, so something is left but not everything, which calls for a different note than an
  // empty result.
  two.rings.push_back(std::get<design::Area>(state_test::square(20, 0, 3)).rings.front());
  design().get(source)->shape = two;
  link().distance = -2.0;
  EXPECT_EQ(geometry::offset_note(app, object(offset)), std::optional<std::string>(geometry::too_thin_note));
}

TEST_F(OffsetTest, SourceKindsDecideTheChoices) {
  // The two flags never hold together: an area turns on the first, an open path the second, and a
  // closed path neither.
  const struct {
    const char* what;
    design::Shape shape;
    geometry::SourceChoices want;
  } cases[] = {
      {"area", state_test::square(0, 0, 10), {true, false}},
      {"closed path", design::Path{{Node::corner({0, 0}), Node::corner({5, 0}), Node::corner({0, 5})}, true},
       {false, false}},
      {"open path", design::Path{{Node::corner({0, 0}), Node::corner({5, 0})}, false}, {false, true}},
  };
  for (const auto& c : cases) {
    design().get(source)->shape = c.shape;
    EXPECT_EQ(geometry::source_choices(design().get(source)), c.want) << c.what;
  }
  // A missing source is passed as null and gets the default choices, so callers need no check of
  // their own.
  EXPECT_EQ(geometry::source_choices(nullptr), (geometry::SourceChoices{}));
}

TEST_F(OffsetTest, AStoredLinkMarksOnlyWhenItDiffers) {
  clear_marks();
  geometry::store_link(app, offset, link());
  EXPECT_EQ(marks(), false);
  // A copy is edited, not the stored link. Changed in place, the link would already equal the new
  // value when it is stored, and no mark would follow.
  design::OffsetLink changed = link();
  changed.corners = design::OffsetCorners::Bevel;
  geometry::store_link(app, offset, changed);
  EXPECT_EQ(link().corners, design::OffsetCorners::Bevel);
  EXPECT_EQ(marks(), true);
}

TEST_F(OffsetTest, DetachKeepsTheShapeAndTellsIt) {
  // Copied before detaching, because the object must keep this exact outline once the link is
  // gone.
  const design::Shape shape = object(offset).shape;
  clear_marks();
  detach_offset(app);
  EXPECT_FALSE(object(offset).link);
  EXPECT_EQ(object(offset).shape, shape);
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{offset}));
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(toasts().back(), (std::pair<std::string, bool>{"Detached: it no longer follows its source", false}));
  // Nothing linked is selected: nothing happens.
  const std::size_t told = toasts().size();
  clear_marks();
  detach_offset(app);
  EXPECT_EQ(toasts().size(), told);
  EXPECT_EQ(marks(), false);
}

TEST_F(OffsetTest, FromSelectsTheSourceAndAsksTheListToShowIt) {
  // Switched off first, so that finding it on afterwards is the work of the call.
  app.front.reveal_selection = false;
  geometry::select_source(app, source);
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{source}));
  EXPECT_TRUE(app.front.reveal_selection);
}

// ---- aligning and the summary ----

TEST(GeometryAlign, MenuEntriesTipsAndPicks) {
  struct Case {
    ops::AlignTarget effective;
    std::size_t units;
    std::array<bool, 3> checked;
    std::array<bool, 3> enabled;
  };
  // With one unit there is nothing to line up with except the hoop, so the other two entries are
  // off. From two units on all three are open, and the tick follows the target in effect.
  const Case cases[] = {
      {ops::AlignTarget::Hoop, 1, {false, false, true}, {false, false, true}},
      {ops::AlignTarget::Selection, 2, {true, false, false}, {true, true, true}},
      {ops::AlignTarget::Key, 3, {false, true, false}, {true, true, true}},
  };
  for (const Case& c : cases) {
    const auto items = geometry::align_to_choice(c.effective, c.units);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(items[i].id, "align:" + std::to_string(i));
      EXPECT_EQ(items[i].checked, c.checked[i]) << c.units << " " << i;
      EXPECT_EQ(items[i].enabled, c.enabled[i]) << c.units << " " << i;
    }
  }
  EXPECT_EQ(geometry::align_to_choice(ops::AlignTarget::Hoop, 1)[1].label, "The key object");
  // The id has to be the prefix and exactly one index from 0 to 2. An index past the end, a
  // missing one, a longer number that starts with a valid digit and another menu's prefix all give
  // no target.
  const struct {
    std::string_view id;
    std::optional<ops::AlignTarget> target;
  } picks[] = {{"align:0", ops::AlignTarget::Selection}, {"align:1", ops::AlignTarget::Key},
               {"align:2", ops::AlignTarget::Hoop},      {"align:3", std::nullopt},
               {"align:", std::nullopt},                 {"align:10", std::nullopt},
               {"snap:0", std::nullopt}};
  for (const auto& p : picks) EXPECT_EQ(geometry::align_pick(p.id), p.target) << p.id;
  EXPECT_EQ(geometry::align_tip("left edges", ops::AlignTarget::Hoop, ""), "Align left edges to the hoop");
  // The chord follows after two spaces and in brackets. With an empty chord, as in the case above,
  // both are left out.
  EXPECT_EQ(geometry::align_tip("top edges", ops::AlignTarget::Key, "Ctrl+Alt+T"),
            "Align top edges to the key object  (Ctrl+Alt+T)");
}

TEST_F(GeometryTest, OneUnitAlignsToTheHoop) {
  select_new(state_test::square(0, 0, 10));
  // Whatever choice is stored, a single unit falls back to the hoop. The stored choice is only
  // overruled here, so it can apply again once more units are selected.
  for (const std::uint8_t choice : {std::uint8_t{1}, std::uint8_t{2}}) {
    app.align_to = choice;
    EXPECT_EQ(align_target(app), ops::AlignTarget::Hoop);
  }
}

TEST_F(GeometryTest, SummaryCountsAndGroups) {
  EXPECT_EQ(geometry::summary(1, true), "1 object");
  EXPECT_EQ(geometry::summary(3, false), "3 objects");
  select_squares(3);
  // All three get the same group number, which is what makes the selection count as one group and
  // adds the last word to the summary.
  for (const ObjectId id : app.front.selection) design().get(id)->group = 7;
  EXPECT_EQ(geometry::summary(app.front.selection.size(), selection_is_one_group(app)), "3 objects, grouped");
}

// ---- the reference point ----

TEST_F(GeometryTest, TheReferencePointIsSavedOnEveryChange) {
  geometry::set_reference(app, 2);
  EXPECT_EQ(app.library.xy_reference.value, 2);
  // Setting the point writes the library at once: the file is looked for right after the call,
  // with no separate save in between.
  const std::filesystem::path saved = scratch / "data" / "library.json";
  ASSERT_TRUE(std::filesystem::exists(saved));
  std::ifstream in(saved);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Searching the text and not loading the file back pins the stored name and number, which later
  // runs depend on.
  EXPECT_NE(text.find("\"xy_reference\": 2"), std::string::npos) << text;
}

TEST_F(GeometryTest, AFailedSaveIsLoggedAndThePointStays) {
  // A folder where the library file belongs makes the save fail.
  std::filesystem::create_directories(scratch / "data" / "library.json" / "in the way");
  // The call must not throw or undo the choice when the file can't be written. The point stays in
  // use for this session, and the failure goes to the log.
  geometry::set_reference(app, 6);
  EXPECT_EQ(app.library.xy_reference.value, 6);
  std::ifstream in(scratch / "data" / "logs" / "app.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("Couldn't save the X and Y reference point"), std::string::npos) << log;
}

}  // namespace
}  // namespace tavelo::app
