/*
 * Covers two tools that change the points of curves: Simplify, with its cached preview, and the
 * upgrade from Smooth points to Curve points. Simplify's preview works on copies of the selected
 * objects, and both the sheet and the canvas read it from one cache; applying it writes the
 * reduced points into the design. The upgrade stores its target ids and the largest movement when
 * its sheet opens, and applying or cancelling drops them. Targets can therefore be deleted while
 * the sheet is open, and applying has to cope with that. The fixture builds lines and rings with
 * known numbers of points.
 */
#include "app/state/shapes/simplify_upgrade.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/properties/properties.hpp"
#include "app/state/command_support.hpp"
#include "ops/curves.hpp"
#include "app/state/state_support.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app {
namespace {

namespace su = simplify_upgrade;
using design::Node;
using design::NodeKind;

// `count` automatic points of `kind` along a gentle wave 40 mm long.
std::vector<Node> wave(std::size_t count, NodeKind kind, double y = 0.0) {
  std::vector<Node> out;
  for (std::size_t i = 0; i < count; ++i) {
    // Dividing by count - 1 puts the last point exactly at x = 40, so count must be at least 2.
    // With 41 points they are 1 mm apart in x.
    const double x = 40.0 * static_cast<double>(i) / static_cast<double>(count - 1);
    // The two empty optionals are the handles; leaving them unset is what makes a point automatic.
    out.push_back(Node{{x, y + 3.0 * std::sin(x / 8.0)}, kind, std::nullopt, std::nullopt});
  }
  return out;
}

// `count` automatic points round a circle of radius `r`.
std::vector<Node> ring(std::size_t count, double r, NodeKind kind) {
  std::vector<Node> out;
  for (std::size_t i = 0; i < count; ++i) {
    // Divides by count, not count - 1, because the closed path already joins the last point to the
    // first. 24 points lie 15 degrees apart.
    const double a = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(count);
    out.push_back(Node{{r * std::cos(a), r * std::sin(a)}, kind, std::nullopt, std::nullopt});
  }
  return out;
}

// Automatic points along a straight line: any tolerance brings it down to its two ends.
std::vector<Node> straight(std::size_t count) {
  std::vector<Node> out;
  for (std::size_t i = 0; i < count; ++i) {
    // Points are 2 mm apart, so ten of them reach from x = 0 to x = 18.
    out.push_back(Node{{2.0 * static_cast<double>(i), 0.0}, NodeKind::Curve, std::nullopt, std::nullopt});
  }
  return out;
}

struct SimplifyUpgrade : ::testing::Test, state_test::StateTest {
  design::Design& design() { return app.front.design; }
  ObjectId line(std::vector<Node> nodes) {
    // Open path; loop() differs only in the flag that closes it.
    return add(design::Path{std::move(nodes), false}, design::params::Style::Run);
  }
  ObjectId loop(std::vector<Node> nodes) {
    return add(design::Path{std::move(nodes), true}, design::params::Style::Run);
  }
  // A linked offset of `source`, 2 mm outside it.
  ObjectId offset_of(ObjectId source) {
    // The ring has a fixed radius of 12, which lies 2 mm outside a source ring of radius 10. The
    // link is set by hand, without going through the Offset sheet.
    const ObjectId id = loop(ring(24, 12, NodeKind::Curve));
    design::OffsetLink link;
    link.source = source;
    link.distance = 2.0;
    design().get(id)->link = link;
    return id;
  }
  std::size_t points(ObjectId id) {
    // Adds up all the point lists of an object, as a shape may have more than one.
    std::size_t n = 0;
    for (const auto& list : design().get(id)->edit_lists()) n += list.nodes.size();
    return n;
  }
};

// ---- Simplify curves ----

TEST_F(SimplifyUpgrade, PreviewCountsFollowTheSelectionAndTolerance) {
  const ObjectId source = loop(ring(24, 10, NodeKind::Curve));
  const ObjectId offset = offset_of(source);
  const ObjectId wavy = line(wave(41, NodeKind::Curve));
  const ObjectId flat = line(straight(10));
  // The tolerance used for this ring, 2.0, is larger than its radius of 0.5, so only the minimum
  // of three points keeps it from collapsing.
  const ObjectId tiny = loop(ring(3, 0.5, NodeKind::Curve));
  struct Case {
    const char* name;
    std::vector<ObjectId> selection;
    double tolerance;
    bool fewer;  // the preview has fewer points, so Simplify is enabled
  };
  const std::vector<Case> cases = {
      {"only a linked offset: nothing to count", {offset}, 0.1, false},
      {"a dense wave within 0.1 mm", {wavy}, 0.1, true},
      {"a dense ring and its offset: the offset is left out", {source, offset}, 0.1, true},
      {"a straight line of ten points", {flat}, 0.1, true},
      {"a ring of three never goes below three", {tiny}, 2.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.front.selection = c.selection;
    shape_forms(app).simplify.tolerance = c.tolerance;
    const su::SimplifyView v = su::simplify_view(app);
    EXPECT_EQ(v.can_simplify, c.fewer);
    // Whether the button is enabled is decided by the counts themselves, so it cannot offer a step
    // that removes no points.
    EXPECT_EQ(v.can_simplify, v.after < v.before);
    EXPECT_EQ(v.counts, fmt::format("{} points now, {} after", v.before, v.after));
    // The copies are the selection's non-offset objects in design order; the design is untouched.
    const SimplifyPreview& p = simplify_preview(app);
    EXPECT_EQ(p.copies.size(), c.selection.size());
    // The design's own line keeps its 41 points whatever the preview does, as the preview works on
    // copies.
    EXPECT_EQ(points(wavy), 41u);
  }
  app.front.selection = {offset};
  // A linked offset takes its shape from its source, so its points are not counted at all.
  EXPECT_EQ(su::simplify_view(app).counts, "0 points now, 0 after");
  app.front.selection = {flat};
  const su::SimplifyView straight_line = su::simplify_view(app);
  EXPECT_EQ(straight_line.before, 10u);
  // The eight points between the ends lie on the line and add nothing, so 10 become 2.
  EXPECT_EQ(straight_line.after, 2u);
  app.front.selection = {tiny};
  EXPECT_EQ(su::simplify_view(app).after, 3u);
}

TEST_F(SimplifyUpgrade, ATinyToleranceKeepsEveryPoint) {
  app.front.selection = {line(wave(6, NodeKind::Curve))};
  // Far below the height of the wave, so dropping a point would move the curve by more than this
  // allows.
  shape_forms(app).simplify.tolerance = 0.0001;
  const su::SimplifyView tight = su::simplify_view(app);
  EXPECT_EQ(tight.before, 6u);
  EXPECT_EQ(tight.after, tight.before);
  EXPECT_FALSE(tight.can_simplify);
  shape_forms(app).simplify.tolerance = 2.0;
  const su::SimplifyView loose = su::simplify_view(app);
  EXPECT_LT(loose.after, loose.before);
  // An open line keeps at least its two ends, however loose the tolerance.
  EXPECT_GE(loose.after, 2u);
}

TEST_F(SimplifyUpgrade, ThePreviewIsWorkedOutOnceUntilWhatItShowsChanges) {
  const ObjectId a = line(wave(41, NodeKind::Curve));
  const ObjectId b = line(wave(41, NodeKind::Curve, 20.0));
  app.front.selection = {a};
  // Counts real computations, which tells a cached answer from a new one when both hold the same
  // numbers.
  const auto computed = [&] { return simplify_cache(app).computed; };
  // Read as a starting value, so the checks depend on differences and not on the counter's
  // absolute value.
  const std::uint64_t start = computed();
  // The sheet and the canvas each ask every frame: one computation for both, and none
  // on later frames while nothing changed.
  for (int frame = 0; frame < 3; ++frame) {
    (void)su::simplify_view(app);
    (void)simplify_preview(app);
  }
  EXPECT_EQ(computed(), start + 1);
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The steps build on one another: the third changes line b, which is selected only since the
  // second.
  const std::vector<Step> steps = {
      {"the tolerance", [&] { shape_forms(app).simplify.tolerance = 0.3; }},
      {"the selection",
       [&] {
         app.front.selection = {a, b};
       }},
      {"a selected line made a linked offset", [&] { design().get(b)->link = design::OffsetLink{a}; }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const std::uint64_t before = computed();
    s.change();
    (void)simplify_preview(app);
    (void)simplify_preview(app);
    // Two requests after the change cost one computation, so the second was answered from the
    // cache.
    EXPECT_EQ(computed(), before + 1);
  }
  // Makes b a plain line again, since the points of a linked offset are left out of the preview.
  design().get(b)->link.reset();
  // Moving one point of a selected line counts as a change; one of an unselected line does not.
  const std::uint64_t before_move = computed();
  design().get(b)->edit_lists_mut()[0].nodes->at(3).p.y += 1.0;
  (void)simplify_preview(app);
  EXPECT_EQ(computed(), before_move + 1);
  app.front.selection = {a};
  (void)simplify_preview(app);
  // Read after the preview has been asked for with the new selection, so that change is already
  // counted.
  const std::uint64_t before_other = computed();
  design().get(b)->edit_lists_mut()[0].nodes->at(4).p.y += 1.0;
  (void)simplify_preview(app);
  EXPECT_EQ(computed(), before_other);
}

TEST_F(SimplifyUpgrade, ApplyingSimplifiesTheDesignAsOneStep) {
  const ObjectId a = line(straight(10));
  const ObjectId b = loop(ring(48, 10, NodeKind::Curve));
  app.front.selection = {a, b};
  // Point, segment and rung picks are indexes into the lists that are about to shrink, so they
  // must not survive the step.
  app.front.primary_point = 2;
  app.front.picked_points = {1, 2};
  app.front.picked_segment = std::pair<std::size_t, std::size_t>{0, 1};
  app.front.picked_rung = 0;
  // Copied by value, because the cache may be worked out again once the design changes.
  const SimplifyPreview preview = simplify_preview(app);
  // Makes the present design the starting point of the history, so the undo below returns to
  // exactly this state.
  app.front.history.reset(design());
  clear_marks();
  app.open_sheet(SheetKind::Simplify);
  su::simplify(app);
  EXPECT_EQ(app.sheet, SheetKind::None);
  // The design ends up with the number of points that the preview announced.
  EXPECT_EQ(points(a) + points(b), preview.after);
  EXPECT_EQ(points(a), 2u);
  EXPECT_EQ(marks(), std::optional<bool>(true));
  EXPECT_EQ(toasts().back(), std::make_pair(fmt::format("{} points became {}", preview.before, preview.after), false));
  EXPECT_FALSE(app.front.primary_point);
  EXPECT_TRUE(app.front.picked_points.empty());
  EXPECT_FALSE(app.front.picked_segment);
  EXPECT_FALSE(app.front.picked_rung);
  // Objects are selected by id and simplifying keeps the ids, so the selection stays valid while
  // the point picks are dropped.
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{a, b}));
  // Undo brings every point back.
  app.undo();
  // Checked first, since points() dereferences the lookup without a test of its own.
  ASSERT_NE(design().get(a), nullptr);
  EXPECT_EQ(points(a), 10u);
}

TEST_F(SimplifyUpgrade, TheRefusalsKeepTheirOwnWords) {
  // The command refuses an empty selection without a full stop ...
  (void)command_test::window(app, "object.simplify");
  // The flag is true for a refusal; messages about finished work carry false.
  EXPECT_EQ(toasts().back(), std::make_pair(std::string("Select shapes or lines to simplify"), true));
  EXPECT_EQ(app.sheet, SheetKind::None);
  // ... the operation on a selection of linked offsets only with one, changing nothing.
  const ObjectId source = loop(ring(24, 10, NodeKind::Curve));
  app.front.selection = {offset_of(source)};
  clear_marks();
  // Called directly, past the command and its own check, so the operation's refusal is the one
  // seen.
  apply_simplify(app);
  EXPECT_EQ(toasts().back(), std::make_pair(std::string("Select shapes or lines to simplify."), true));
  EXPECT_EQ(marks(), std::optional<bool>(false));
}

// ---- the curve-rule upgrade ----

TEST_F(SimplifyUpgrade, TargetsAreTheClassicCurvesOfTheSelectionOrOfAll) {
  const ObjectId old1 = line(wave(7, NodeKind::Smooth));
  const ObjectId fresh = line(wave(7, NodeKind::Curve));
  const ObjectId old2 = loop(ring(5, 8, NodeKind::Smooth));
  // A Smooth point with its own handles is not classic, but one beside it without is.
  std::vector<Node> mixed = wave(7, NodeKind::Smooth);
  // Gives one of the seven points its own handles. The other six have none, so the object still
  // counts as a target.
  mixed[2].h_in = geom::Pt{-1, 0};
  mixed[2].h_out = geom::Pt{1, 0};
  const ObjectId half = line(mixed);
  std::vector<Node> handled = wave(3, NodeKind::Corner);
  // The only Smooth point of this line has a handle of its own. One handle is enough, so the line
  // is not a target.
  handled[1].kind = NodeKind::Smooth;
  handled[1].h_out = geom::Pt{1, 1};
  const ObjectId own = line(handled);
  struct Case {
    const char* name;
    std::vector<ObjectId> selection;
    std::vector<ObjectId> targets;
  };
  const std::vector<Case> cases = {
      {"nothing selected: every classic object in design order", {}, {old1, old2, half}},
      {"a mixed selection keeps the old ones in design order", {old2, fresh, old1}, {old1, old2}},
      {"only new curves", {fresh, own}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.front.selection = c.selection;
    // Targets come out in design order whatever the order of selection: old2, fresh, old1 gives
    // old1, old2.
    EXPECT_EQ(upgrade_targets(app), c.targets);
  }
  // Every Smooth point of an upgraded object becomes Curve, the handled one too.
  app.front.selection = {half};
  open_upgrade(app);
  su::upgrade(app);
  const auto lists = design().get(half)->edit_lists();
  // Whether an object is a target depends on its handleless points, but the upgrade then changes
  // all its Smooth points.
  for (const Node& n : lists[0].nodes) EXPECT_NE(n.kind, NodeKind::Smooth);
}

TEST_F(SimplifyUpgrade, TheCommandAndOpeningWithNothingToUpgrade) {
  (void)line(wave(7, NodeKind::Curve));
  // enabled() returns the reason why a command is unavailable, and nothing when it can run.
  EXPECT_EQ(bodies::enabled("object.upgrade_curves")(app), "Its curves are already 0.3.0's");
  // Called although the command is disabled, to check that opening refuses by itself and leaves no
  // targets behind.
  open_upgrade(app);
  EXPECT_EQ(toasts().back(), std::make_pair(std::string("These curves already follow 0.3.0's rule"), false));
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_FALSE(pending_upgrade(app));

  const ObjectId old = line(wave(7, NodeKind::Smooth));
  EXPECT_EQ(bodies::enabled("object.upgrade_curves")(app), std::nullopt);
  open_upgrade(app);
  EXPECT_EQ(app.sheet, SheetKind::UpgradeCurves);
  ASSERT_TRUE(pending_upgrade(app));
  EXPECT_EQ(pending_upgrade(app)->ids, std::vector<ObjectId>{old});
  // With one target, the stored movement is exactly that object's own.
  EXPECT_DOUBLE_EQ(pending_upgrade(app)->moved, ops::upgraded(*design().get(old)).moved);
  EXPECT_GT(pending_upgrade(app)->moved, 0.0);
}

TEST_F(SimplifyUpgrade, TheSheetsSentence) {
  struct Case {
    std::size_t count;
    // In mm whatever the display unit. Below 0.05 the outline is said to keep its place; 0.05
    // itself already gets the other sentence, where it shows as 0.1 mm.
    double moved;
    // Changes only the length in the dashed-outline sentence, so 2.54 reads 0.10 in. The 0.05 mm
    // limit is worded in mm either way.
    bool inches;
    const char* sentence;
  };
  const Case cases[] = {
      {1, 0.049, false,
       "Its outline moves less than 0.05 mm: its points are evenly spaced. From now on it follows the new rule as you "
       "reshape it."},
      {3, 0.049, false,
       "The 3 objects' outlines move less than 0.05 mm: their points are evenly spaced. From now on they follow the "
       "new rule as you reshape them."},
      {1, 0.05, false, "Its outline moves up to 0.1 mm (dashed), and its stitches with it."},
      {3, 0.05, false, "The 3 objects' outlines move up to 0.1 mm (dashed), and their stitches with them."},
      {3, 0.049, true,
       "The 3 objects' outlines move less than 0.05 mm: their points are evenly spaced. From now on they follow the "
       "new rule as you reshape them."},
      {1, 2.54, true, "Its outline moves up to 0.10 in (dashed), and its stitches with it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    EXPECT_EQ(su::upgrade_sentence(c.count, c.moved, c.inches), c.sentence);
  }
}

TEST_F(SimplifyUpgrade, UpgradingSkipsDeletedTargets) {
  struct Case {
    const char* name;
    bool delete_line;
    bool delete_ring;
  };
  const Case cases[] = {{"both there", false, false}, {"the ring deleted", false, true}, {"both deleted", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    design().objects.clear();
    const ObjectId x = line(wave(7, NodeKind::Smooth));
    const ObjectId y = loop(ring(5, 8, NodeKind::Smooth));
    // Worked out before the upgrade, because afterwards no Smooth points are left to measure.
    const double moved_x = ops::upgraded(*design().get(x)).moved;
    const double moved_y = ops::upgraded(*design().get(y)).moved;
    // With nothing selected, the upgrade takes all classic curves, so both objects become targets.
    app.front.selection.clear();
    open_upgrade(app);
    ASSERT_TRUE(pending_upgrade(app));
    EXPECT_EQ(pending_upgrade(app)->ids, (std::vector<ObjectId>{x, y}));
    // Deletes objects while the sheet is open, so the stored ids may name objects that are gone.
    std::erase_if(design().objects, [&](const design::EmbObject& o) {
      return (o.id == x && c.delete_line) || (o.id == y && c.delete_ring);
    });
    // The message gives the largest movement among the objects still there, not the value stored
    // at opening. With both deleted it is 0.
    const double expected = std::max(c.delete_line ? 0.0 : moved_x, c.delete_ring ? 0.0 : moved_y);
    clear_marks();
    su::upgrade(app);
    EXPECT_FALSE(pending_upgrade(app));
    EXPECT_EQ(app.sheet, SheetKind::None);
    EXPECT_EQ(marks(), std::optional<bool>(true));
    EXPECT_EQ(toasts().back().first,
              fmt::format("Curves upgraded: the outline moved up to {}", properties::length_text(expected, false)));
    EXPECT_TRUE(upgrade_targets(app).empty());
  }
  // With nothing stored, applying does nothing at all.
  clear_marks();
  const std::size_t before = app.toasts.size();
  apply_upgrade(app);
  EXPECT_EQ(app.toasts.size(), before);
  // The early return leaves no mark, so a second press cannot add an edit to the history.
  EXPECT_EQ(marks(), std::optional<bool>(false));
}

TEST_F(SimplifyUpgrade, CancelDropsTheTargetsAndReopeningReplacesThem) {
  const ObjectId a = line(wave(7, NodeKind::Smooth));
  const ObjectId b = loop(ring(5, 8, NodeKind::Smooth));
  app.front.selection = {a, b};
  open_upgrade(app);
  // The view is empty unless targets are stored, which the end of this test checks from the other
  // side.
  ASSERT_TRUE(su::upgrade_view(app));
  EXPECT_EQ(pending_upgrade(app)->ids.size(), 2u);
  // Opened again for a smaller selection, the stored targets are replaced.
  app.front.selection = {b};
  open_upgrade(app);
  // The new targets replace the old ones and are not merged with them, so a is no longer included.
  EXPECT_EQ(pending_upgrade(app)->ids, std::vector<ObjectId>{b});
  su::cancel_upgrade(app);
  EXPECT_FALSE(pending_upgrade(app));
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_FALSE(su::upgrade_view(app));
  // Cancelling leaves the design alone: the point is still Smooth, so the curve can be upgraded
  // later.
  EXPECT_EQ(design().get(b)->edit_lists()[0].nodes[0].kind, NodeKind::Smooth);
}

}  // namespace
}  // namespace tavelo::app
