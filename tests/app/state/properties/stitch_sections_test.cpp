/*
 * Checks the stitch and satin width sections of the properties panel without drawing them. A view
 * (stitch_view, width_view) is read from the app, a request struct stands for what the user asked
 * for, and an apply function turns the request into an edit with its marks, toasts and picks. The
 * tests fill in a request, apply it and compare the object before and after, while the text
 * helpers are tested on plain values. Generated stitches live in an object's cached blocks until a
 * hand edit freezes them into its manual list, and many of the stitch tests turn on that step.
 */
#include "app/state/properties/selection_edits.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/properties/stitch_sections.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "ops/width_stops.hpp"
#include "app/state/state_support.hpp"
#include "stitch/stitch.hpp"

namespace {

using namespace state_test;
using tavelo::ObjectId;
using tavelo::ThreadIndex;
using tavelo::design::EmbObject;
using tavelo::design::ManualCmd;
using tavelo::design::ManualStitch;
using tavelo::design::Node;
using tavelo::geom::Pt;
using tavelo::production::Units;

namespace design = tavelo::design;
namespace ss = tavelo::app::stitch_sections;
namespace so = tavelo::ops::satin_ops;

// Ten plain stitches 1 mm apart along x, the first a jump, as hand-placed stitches.
std::vector<ManualStitch> ten() {
  std::vector<ManualStitch> out;
  for (int i = 0; i < 10; ++i) out.push_back({{static_cast<double>(i), 0.0}, i == 0 ? ManualCmd::Jump : ManualCmd::Stitch});
  return out;
}

// Kept apart from the gtest base so that table-driven tests can build a fresh Rig for each case;
// Sections adds the base for the tests themselves.
struct Rig : StateTest {
  Design& d() { return app.front.design; }
  // The id must exist, as the lookup is dereferenced unchecked.
  EmbObject& object(ObjectId id) { return *d().get(id); }
  // A satin line with `points` generated needle points in one block, selected.
  ObjectId generated_satin(std::size_t points) {
    const ObjectId id = d().add(design::Path{{Node::corner({0, 0}), Node::corner({50, 0})}, false},
                                Style::Satin, ThreadIndex{0});
    std::vector<tavelo::Block> blocks(1);
    for (std::size_t i = 0; i < points; ++i) {
      // The points zigzag across the line in steps of 0.4 mm, even indices at y = -1.5 and odd
      // ones at 1.5. Point 5 is therefore (2.0, 1.5), and 120 points end at x = 47.6, within the
      // 50 mm line.
      blocks[0].points.push_back({0.4 * static_cast<double>(i), i % 2 == 0 ? -1.5 : 1.5});
    }
    // The cache is filled by hand, so the tests know the exact points without running the stitch
    // engine.
    object(id).cached_blocks = std::make_shared<const std::vector<tavelo::Block>>(blocks);
    app.front.selection = {id};
    return id;
  }
  ObjectId hand_placed(std::vector<ManualStitch> pts) {
    // Here the stitches are the shape itself, so edits show up in own() and not in the manual list
    // that a generated object gets.
    const ObjectId id = d().add(design::Stitches{std::move(pts)}, Style::Run, ThreadIndex{0});
    app.front.selection = {id};
    return id;
  }
  // Works only on an object made of hand-placed stitches; std::get throws for any other shape.
  std::vector<ManualStitch>& own(ObjectId id) { return std::get<design::Stitches>(object(id).shape).pts; }
  // A centre-line satin `length` mm long along x with these stops, selected.
  ObjectId line_satin(double length, std::vector<so::WidthStop> stops) {
    const ObjectId id = d().add(design::Path{{Node::corner({0, 0}), Node::corner({length, 0})}, false},
                                Style::Satin, ThreadIndex{0});
    // Goes through set_stops rather than writing the field, just as the tests read the result back
    // with stops_of.
    so::set_stops(object(id), std::move(stops));
    app.front.selection = {id};
    return id;
  }
  // True only when all three flags are set: the history change, the edited state and the request
  // to plan again. unmark resets the same three.
  bool marked() const { return app.front.history.changed && app.front.edited && app.front.replan; }
  void unmark() {
    app.front.history.changed = false;
    app.front.edited = false;
    app.front.replan = false;
  }
  // The placeholder turns a missing toast into a readable mismatch instead of a call to back() on
  // an empty list.
  std::string last_toast() const { return app.toasts.empty() ? std::string("(none)") : app.toasts.back().text; }
};
struct Sections : Rig, ::testing::Test {};

TEST(StitchSectionWords, CountsLengthsAndButtons) {
  const std::vector<std::size_t> none;
  // Picks are zero-based while the text counts from one, so index 5 reads as point 6.
  const std::vector<std::size_t> sixth{5};
  const std::vector<std::size_t> three{1, 4, 9};
  EXPECT_EQ(ss::count_text(120, none), "120 needle points");
  EXPECT_EQ(ss::count_text(120, sixth), "Point 6 of 120");
  EXPECT_EQ(ss::count_text(120, three), "3 of 120 points");
  EXPECT_EQ(ss::split_label(7.0), "Split over 7.0 mm");
  EXPECT_EQ(ss::remove_label(0.3), "Remove under 0.3 mm");
  struct Toast {
    std::size_t count;
    const char* split;
    const char* removed;
  };
  // Only a count of one takes the singular; zero is worded as a plural.
  for (const Toast t : {Toast{0, "Split 0 long stitches", "Removed 0 tiny stitches"},
                        Toast{1, "Split 1 long stitch", "Removed 1 tiny stitch"},
                        Toast{5, "Split 5 long stitches", "Removed 5 tiny stitches"}}) {
    EXPECT_EQ(ss::split_toast(t.count), t.split);
    EXPECT_EQ(ss::remove_toast(t.count), t.removed);
  }
  // The stitch ending at a point; none for the first point and past the list.
  const std::vector<ManualStitch> list{{{0, 0}}, {{3, 4}}, {{3, 4}, ManualCmd::Trim}};
  EXPECT_EQ(ss::from_last(list, 0), std::nullopt);
  // From (0, 0) to (3, 4) is a 3-4-5 triangle, hence 5.0. The next point repeats the same place
  // and gives 0.0, which is a real length and not the same as none.
  EXPECT_EQ(ss::from_last(list, 1), 5.0);
  EXPECT_EQ(ss::from_last(list, 2), 0.0);
  EXPECT_EQ(ss::from_last(list, 3), std::nullopt);
  // One length in both units: 2.54 mm rounds to 2.5 mm and is 0.10 in.
  EXPECT_EQ(ss::from_last_text(Units::Millimetres, 2.54), "2.5 mm from the last");
  EXPECT_EQ(ss::from_last_text(Units::Inches, 2.54), "0.10 in from the last");
  // The segment shown is the first pick's command; none when it lies past the list.
  const std::vector<std::size_t> trim_first{2, 0};
  const std::vector<std::size_t> outside{3, 0};
  // First means first in pick order, not the lowest index: {2, 0} gives 2. With {3, 0} the first
  // pick is outside the list of three, and the valid 0 behind it is not tried instead.
  EXPECT_EQ(ss::command_segment(list, trim_first), 2u);
  EXPECT_EQ(ss::command_segment(list, outside), std::nullopt);
  EXPECT_EQ(ss::command_segment(list, none), std::nullopt);
}

TEST_F(Sections, AGeneratedObjectIsShownWithoutBeingChanged) {
  const ObjectId id = generated_satin(120);
  object(id).params.max_len = 7.0;
  // A minimum below 0.3 shows that the removal limit is the larger of the two and doesn't simply
  // repeat the setting.
  object(id).params.min_len = 0.1;
  const ss::StitchView view = ss::stitch_view(app);
  EXPECT_EQ(view.list.size(), 120u);
  EXPECT_EQ(view.object, id);
  EXPECT_FALSE(view.hand_edited);
  EXPECT_EQ(view.max_len, 7.0);
  EXPECT_EQ(view.remove_under, 0.3);  // never below 0.3
  // Looking must not freeze anything: the object gets no manual list and keeps its cached blocks.
  EXPECT_FALSE(object(id).manual);
  EXPECT_TRUE(object(id).cached_blocks);

  // A selection whose first object is gone shows an empty list with the defaults.
  app.front.selection = {ObjectId{999}};
  const ss::StitchView gone = ss::stitch_view(app);
  // The selection still holds an id, so the view counts as selected although there is no object
  // behind it.
  EXPECT_TRUE(gone.selected);
  EXPECT_TRUE(gone.list.empty());
  EXPECT_EQ(gone.max_len, 7.0);
  EXPECT_EQ(gone.remove_under, 0.3);
}

TEST_F(Sections, MovingAPointOfAGeneratedSatinFreezesItsStitches) {
  const ObjectId id = generated_satin(120);
  // Taken before the edit as the reference for the frozen list, since the edit drops the cached
  // blocks it was read from.
  const std::vector<ManualStitch> before = ss::stitch_view(app).list;
  app.front.picked_stitches = {5};
  ss::StitchRequests asked;
  // Reuses the point's own y, so only x changes, from 2.0 to 12.5.
  asked.point = {5, Pt{12.5, before[5].p.y}};
  ss::apply_stitch_requests(app, asked);
  ASSERT_TRUE(object(id).manual);
  std::vector<ManualStitch> expected = before;
  expected[5].p.x = 12.5;
  EXPECT_EQ(*object(id).manual, expected);  // the rest keep their places
  // Once the manual list exists, the generated blocks no longer describe the object and are
  // dropped.
  EXPECT_FALSE(object(id).cached_blocks);
  EXPECT_TRUE(marked());
  EXPECT_TRUE(ss::stitch_view(app).hand_edited);
  EXPECT_EQ(app.front.picked_stitches, std::vector<std::size_t>{5});

  // A point past the list, or a value that is no number, changes nothing.
  unmark();
  const std::vector<ManualStitch> frozen = *object(id).manual;
  // 120 is one past the last index, 119. Index 3 is valid, so there it is the NaN coordinate alone
  // that causes the refusal.
  for (const auto& point : {std::pair<std::size_t, Pt>{120, Pt{1, 1}},
                            std::pair<std::size_t, Pt>{3, Pt{std::nan(""), 1}}}) {
    ss::StitchRequests bad;
    bad.point = point;
    ss::apply_stitch_requests(app, bad);
  }
  EXPECT_EQ(*object(id).manual, frozen);
  EXPECT_FALSE(marked());
}

// The satin has no cached blocks, so there is no list to work on. All the edits are asked for at
// once, and the object must come out equal to its copy.
TEST_F(Sections, AnObjectWithoutStitchesCannotBeEdited) {
  const ObjectId id = d().add(design::Path{{Node::corner({0, 0}), Node::corner({50, 0})}, false}, Style::Satin,
                              ThreadIndex{0});
  app.front.selection = {id};
  app.front.picked_stitches = {0};
  const EmbObject before = object(id);
  ss::StitchRequests asked;
  asked.point = {0, Pt{1, 1}};
  asked.command = ManualCmd::Stop;
  asked.add_trim = true;
  asked.split = true;
  asked.remove = true;
  ss::apply_stitch_requests(app, asked);
  EXPECT_EQ(object(id), before);
  EXPECT_FALSE(marked());
  // Only splitting and removing report back, in that order, even with a count of zero; the move,
  // the command and the trim stay silent.
  ASSERT_EQ(app.toasts.size(), 2u);
  EXPECT_EQ(app.toasts[0].text, "Split 0 long stitches");
  EXPECT_EQ(app.toasts[1].text, "Removed 0 tiny stitches");
}

TEST_F(Sections, AddTrimAfterTheHighestPick) {
  struct Case {
    const char* name;
    std::vector<std::size_t> picks;
    ManualCmd next;  // the command of the point after the highest pick
    // With picks 3 and 7 the trim goes in at 8, and the old point 8 moves to 9 and becomes a jump.
    // Zero can stand for no change because a trim always follows a picked point and so never lands
    // at index 0.
    std::size_t trim_at;  // where the trim goes; 0: nothing changes
    ManualCmd after;      // what the point after the trim then is
  };
  const std::vector<Case> cases{
      {"3 and 7, a stitch follows", {3, 7}, ManualCmd::Stitch, 8, ManualCmd::Jump},
      {"7 and 3, a trim follows", {7, 3}, ManualCmd::Trim, 8, ManualCmd::Trim},
      {"the last point", {2, 9}, ManualCmd::Stitch, 10, ManualCmd::Stitch},
      {"a pick past the list is ignored", {4, 40}, ManualCmd::Stitch, 5, ManualCmd::Jump},
      {"only picks past the list", {10, 40}, ManualCmd::Stitch, 0, ManualCmd::Stitch},
  };
  for (const Case& c : cases) {
    Rig t;
    std::vector<ManualStitch> pts = ten();
    // Index of the pick the trim follows. In the case without a change it falls back to 0, and the
    // next line then writes a plain stitch over point 1, which already is one. For the last point
    // m + 1 is 10, so there is nothing to set.
    const std::size_t m = c.trim_at == 0 ? 0 : c.trim_at - 1;
    if (m + 1 < pts.size()) pts[m + 1].cmd = c.next;
    const ObjectId id = t.hand_placed(pts);
    t.app.front.picked_stitches = c.picks;
    ss::StitchRequests asked;
    asked.add_trim = true;
    ss::apply_stitch_requests(t.app, asked);
    const std::vector<ManualStitch>& now = t.own(id);
    // The trim goes in behind the highest valid pick, so no picked point changes its index and the
    // picks can stay.
    EXPECT_EQ(t.app.front.picked_stitches, c.picks) << c.name;  // the picks stay
    if (c.trim_at == 0) {
      EXPECT_EQ(now, pts) << c.name;
      EXPECT_FALSE(t.marked()) << c.name;
      continue;
    }
    ASSERT_EQ(now.size(), 11u) << c.name;
    // The trim sits exactly where the picked point is, so it adds a command without adding any
    // length.
    EXPECT_EQ(now[c.trim_at], (ManualStitch{pts[m].p, ManualCmd::Trim})) << c.name;
    if (c.trim_at + 1 < now.size()) {
      EXPECT_EQ(now[c.trim_at + 1].cmd, c.after) << c.name;
      EXPECT_EQ(now[c.trim_at + 1].p, pts[m + 1].p) << c.name;
    }
    EXPECT_TRUE(t.marked()) << c.name;
  }
}

TEST_F(Sections, ACommandGoesToEveryPickedPoint) {
  const ObjectId id = hand_placed(ten());
  // Index 30 lies past the ten points and is ignored; the other three still get the command.
  app.front.picked_stitches = {2, 5, 8, 30};
  ss::StitchRequests asked;
  asked.command = ManualCmd::Stop;
  ss::apply_stitch_requests(app, asked);
  for (std::size_t i = 0; i < 10; ++i) {
    const bool picked = i == 2 || i == 5 || i == 8;
    // The unpicked points are compared with a fresh list, which also checks that the jump at index
    // 0 survives.
    EXPECT_EQ(own(id)[i].cmd, picked ? ManualCmd::Stop : ten()[i].cmd) << i;
  }
  EXPECT_EQ(own(id).size(), 10u);
  EXPECT_TRUE(marked());
  // Picking the same command again changes nothing.
  unmark();
  ss::apply_stitch_requests(app, asked);
  EXPECT_FALSE(marked());
}

TEST_F(Sections, SplitAndRemoveSayHowManyAndClearThePicks) {
  struct Case {
    std::vector<double> xs;  // the points along x
    const char* split;
    std::size_t after_split;
  };
  // Stitches of 7 mm or less stay; 7.5 mm is split into two, 20 mm into three.
  const std::vector<Case> cases{
      {{0, 7, 14.5}, "Split 1 long stitch", 4},
      {{0, 7.5, 15, 22.5, 30, 50}, "Split 5 long stitches", 12},
      {{0, 7, 14}, "Split 0 long stitches", 3},
  };
  // In the second case four gaps of 7.5 mm gain one point each and the 20 mm gap gains two, so 6
  // points become 12. The toast counts the 5 stitches that were split, not the 6 points added.
  for (const Case& c : cases) {
    Rig t;
    std::vector<ManualStitch> pts;
    for (const double x : c.xs) pts.push_back({{x, 0}, ManualCmd::Stitch});
    const ObjectId id = t.hand_placed(pts);
    t.object(id).params.max_len = 7.0;
    t.app.front.picked_stitches = {1};
    ss::StitchRequests asked;
    asked.split = true;
    ss::apply_stitch_requests(t.app, asked);
    EXPECT_EQ(t.last_toast(), c.split);
    EXPECT_EQ(t.own(id).size(), c.after_split) << c.split;
    for (std::size_t i = 1; i < t.own(id).size(); ++i) {
      // The small allowance covers rounding in the computed points; 20 mm in three parts is about
      // 6.67 mm each, well under the limit.
      EXPECT_LE(Pt::dist(t.own(id)[i - 1].p, t.own(id)[i].p), 7.0 + 1e-9) << c.split;
    }
    // The indices moved, so the picks went; nothing split, nothing moved.
    EXPECT_EQ(t.app.front.picked_stitches.empty(), c.after_split != c.xs.size()) << c.split;
    // Expected in the case that splits nothing as well, unlike the object without stitches above,
    // which stays unmarked.
    EXPECT_TRUE(t.marked());
  }

  // Removing under the larger of the minimum and 0.3 mm.
  const ObjectId id = hand_placed({{{0, 0}}, {{0.2, 0}}, {{5, 0}}, {{5.25, 0}}, {{9, 0}}});
  // The gaps are 0.2, 4.8, 0.25 and 3.75 mm. Under a limit of 0.1 none would go; under 0.3 the
  // first and third do, leaving 3 of 5 points.
  object(id).params.min_len = 0.1;
  app.front.picked_stitches = {4};
  ss::StitchRequests asked;
  asked.remove = true;
  ss::apply_stitch_requests(app, asked);
  EXPECT_EQ(last_toast(), "Removed 2 tiny stitches");
  EXPECT_EQ(own(id).size(), 3u);
  EXPECT_TRUE(app.front.picked_stitches.empty());
}

TEST_F(Sections, DiscardAndDeleteGoThroughTheWindowsOwnEdits) {
  const ObjectId id = generated_satin(10);
  app.front.picked_stitches = {1};
  ss::StitchRequests move;
  move.point = {1, Pt{1, 1}};
  ss::apply_stitch_requests(app, move);
  // The move has to freeze the stitches first, because the deletion is checked on the manual list
  // and that optional is dereferenced below.
  ASSERT_TRUE(object(id).manual);
  ss::StitchRequests gone;
  gone.delete_picked = true;
  ss::apply_stitch_requests(app, gone);
  // The pick at index 1 survived the move, so exactly one of the ten points goes.
  EXPECT_EQ(object(id).manual->size(), 9u);
  EXPECT_EQ(last_toast(), "Deleted 1 stitch");
  ss::StitchRequests discard;
  discard.discard = true;
  ss::apply_stitch_requests(app, discard);
  // With the manual list gone the object counts as generated again, which is what the toast tells
  // the user.
  EXPECT_FALSE(object(id).manual);
  EXPECT_EQ(last_toast(), "Hand edits discarded; the stitches follow the settings again");
}

// ---- the Satin width section ----

TEST_F(Sections, TheWidthSectionShowsWhatTheSelectionAllows) {
  const ObjectId line = line_satin(100.0, {{0.0, 3.0}, {1.0, 3.0}});
  const ObjectId column =
      d().add(design::Column{{Node::corner({0, 0}), Node::corner({0, 10})}, {Node::corner({3, 0}), Node::corner({3, 10})}, {}},
              Style::Satin, ThreadIndex{0});
  const ObjectId run = d().add(design::Path{{Node::corner({0, 0}), Node::corner({9, 0})}, false}, Style::Run,
                               ThreadIndex{0});
  const ObjectId merrow = line_satin(50.0, {{0.0, 3.0}, {1.0, 3.0}});
  // Built as a centre-line satin like the first object, so the merrow setting alone makes the
  // section show nothing for it.
  object(merrow).params.merrow = design::params::Merrow{};
  struct Case {
    const char* name;
    std::vector<ObjectId> selection;
    bool brush;
    ss::WidthMode mode;
  };
  const std::vector<Case> cases{
      {"a centre-line satin", {line}, false, ss::WidthMode::Stops},
      {"the brush on", {line}, true, ss::WidthMode::Brush},
      {"a column", {column}, false, ss::WidthMode::Column},
      {"a running line", {run}, false, ss::WidthMode::Nothing},
      {"a merrow border", {merrow}, false, ss::WidthMode::Nothing},
      {"two satins", {line, merrow}, false, ss::WidthMode::Nothing},
      {"nothing", {}, false, ss::WidthMode::Nothing},
      {"a missing object", {ObjectId{999}}, false, ss::WidthMode::Nothing},
  };
  for (const Case& c : cases) {
    app.front.selection = c.selection;
    // Set in every case, because the canvas state outlives the case and a brush left on would
    // change the next one's mode.
    canvas_state(app).width_brush = c.brush;
    EXPECT_EQ(ss::width_view(app).mode, c.mode) << c.name;
  }
  EXPECT_EQ(canvas_state(app).brush_size, 3.0);  // as the window starts
}

TEST_F(Sections, TheStopEditorWritesAShareOfTheLineClamped) {
  struct Case {
    double typed_at;
    double at;
  };
  // The editor takes millimetres along the line, while a stop stores a share from 0 to 1. On 100
  // mm, 60 becomes 0.6, and 150 would be 1.5 but is held at 1.0.
  for (const Case c : {Case{25.0, 0.25}, Case{60.0, 0.6}, Case{150.0, 1.0}}) {
    Rig t;
    const ObjectId id = t.line_satin(100.0, {{0.0, 3.0}, {0.25, 4.0}});
    t.app.front.picked_stop = 1;
    // The view is read before the edit and handed to the apply call with the request, so it must
    // match the current selection and pick.
    const ss::WidthView view = ss::width_view(t.app);
    ASSERT_EQ(view.stop, 1u);
    EXPECT_NEAR(view.length, 100.0, 1e-9);
    EXPECT_NEAR(view.length * view.stops[1].at, 25.0, 1e-9);  // what "At" shows
    ss::WidthRequests asked;
    asked.stop = {c.typed_at, 5.0};
    ss::apply_width_requests(t.app, view, asked);
    const std::vector<so::WidthStop> now = so::stops_of(t.object(id));
    ASSERT_EQ(now.size(), 2u) << c.typed_at;
    EXPECT_NEAR(now[1].at, c.at, 1e-9) << c.typed_at;
    EXPECT_EQ(now[1].width, 5.0);
    EXPECT_TRUE(t.marked());
  }
  // A picked stop past the profile shows no editor and writes nothing.
  const ObjectId id = line_satin(100.0, {{0.0, 3.0}, {1.0, 4.0}});
  // The profile has stops 0 and 1, so 2 is the first index past it.
  app.front.picked_stop = 2;
  const ss::WidthView view = ss::width_view(app);
  EXPECT_EQ(view.stop, std::nullopt);
  const EmbObject before = object(id);
  ss::WidthRequests asked;
  asked.stop = {10.0, 5.0};
  ss::apply_width_requests(app, view, asked);
  EXPECT_EQ(object(id), before);
  EXPECT_FALSE(marked());
}

TEST_F(Sections, StopsSummaryAndTheProfileButtons) {
  const std::vector<so::WidthStop> stops{{0.0, 3.0}, {0.5, 5.0}, {1.0, 4.0}};
  // The range is the narrowest to the widest stop, not the first to the last, which would read 3.0
  // to 4.0. In inches 3 mm is 0.118 and 5 mm is 0.197, rounded to 0.12 and 0.20.
  EXPECT_EQ(ss::stops_summary(stops, Units::Millimetres), "3 stops, 3.0 mm to 5.0 mm wide. Tab picks one.");
  EXPECT_EQ(ss::stops_summary(stops, Units::Inches), "3 stops, 0.12 in to 0.20 in wide. Tab picks one.");
  EXPECT_EQ(ss::stop_title(0, 3), "Width stop 1 of 3");
  // The upper limit of the position field never drops below 0.1, so a line without length still
  // leaves the field a range.
  EXPECT_EQ(ss::at_limit(0.0), 0.1);
  EXPECT_EQ(ss::at_limit(80.0), 80.0);

  const ObjectId id = line_satin(100.0, stops);
  ss::WidthRequests straight;
  straight.straight = true;
  // The view is read anew for each request from here on, because the edit before it may have
  // changed the profile.
  ss::apply_width_requests(app, ss::width_view(app), straight);
  EXPECT_TRUE(object(id).params.width_straight);
  EXPECT_TRUE(marked());
  unmark();
  ss::apply_width_requests(app, ss::width_view(app), straight);  // already straight
  EXPECT_FALSE(marked());

  ss::WidthRequests reverse;
  reverse.reverse = true;
  ss::apply_width_requests(app, ss::width_view(app), reverse);
  const std::vector<so::WidthStop> reversed = so::stops_of(object(id));
  ASSERT_EQ(reversed.size(), 3u);
  // Widths 3, 5, 4 become 4, 5, 3. The even-out step below starts from this reversed profile.
  EXPECT_EQ(reversed.front().width, 4.0);
  EXPECT_EQ(reversed.back().width, 3.0);
  EXPECT_TRUE(marked());

  unmark();
  ss::WidthRequests even;
  even.even_out = true;
  ss::apply_width_requests(app, ss::width_view(app), even);
  // The middle stop counts twice and each neighbour once: (4 + 10 + 3) / 4 = 4.25.
  EXPECT_NEAR(so::stops_of(object(id))[1].width, (4.0 + 2 * 5.0 + 3.0) / 4.0, 1e-9);
  EXPECT_TRUE(marked());
}

TEST_F(Sections, AColumnConvertsToACentreLineOrSaysWhyNot) {
  const ObjectId column = d().add(
      design::Column{{Node::corner({0, 0}), Node::corner({0, 30})}, {Node::corner({4, 0}), Node::corner({4, 30})}, {}},
      Style::Satin, ThreadIndex{0});
  app.front.selection = {column};
  ss::WidthRequests convert;
  convert.convert = true;
  // The request goes through the section here, while the refusal further down calls
  // convert_to_centre_line directly on a running line, for which the section shows nothing.
  ss::apply_width_requests(app, ss::width_view(app), convert);
  EXPECT_TRUE(std::holds_alternative<design::Path>(object(column).shape));
  EXPECT_EQ(last_toast(), "Converted 1 satin to a centre line with a width profile");
  EXPECT_FALSE(app.toasts.back().error);
  EXPECT_TRUE(marked());

  // A running line is no column: the engine's sentence, and the design as it was.
  unmark();
  const ObjectId run = d().add(design::Path{{Node::corner({0, 0}), Node::corner({9, 0})}, false}, Style::Run,
                               ThreadIndex{0});
  // A copy taken after the running line was added, so the comparison covers only what the refused
  // conversion might change.
  const design::Design before = d();
  convert_to_centre_line(app, {run});
  EXPECT_EQ(d().objects, before.objects);
  EXPECT_TRUE(app.toasts.back().error);
  EXPECT_EQ(last_toast(), "Select a two-edge satin column.");
  EXPECT_FALSE(marked());
}

}  // namespace
