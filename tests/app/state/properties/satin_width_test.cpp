/*
 * Drives the satin edits that work on a whole selection (width nudges, stop removal, centre-line
 * conversion, and copying, pasting or taking settings) and checks what each does to the design,
 * the change marks and the toasts. A test adds objects, sets the selection and, where it matters,
 * the tool and picked stop, clears the marks, then calls one edit on the shared app. Because marks
 * and toasts pile up in that app, a test that makes several edits clears them in between. Refused
 * edits are checked by comparing the design with a clone taken just before the call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/canvas/routing_rules.hpp"
#include "app/state/commands/command_table.hpp"
#include "ops/width_stops.hpp"
#include "app/state/properties/selection_edits.hpp"
#include "app/state/state_support.hpp"
#include "ops/copy_settings.hpp"
#include "app/state/commands/key_dispatch.hpp"

namespace tavelo::app {
namespace {

using design::Node;
using design::params::Seq;
using design::params::Style;
using design::params::Tie;
using design::params::Trim;
using design::params::WidthStop;
using Toasts = std::vector<std::pair<std::string, bool>>;

// Drops the positions and keeps the order, so a comparison covers the widths alone. A satin with
// no stored profile gives an empty vector.
std::vector<double> widths_of(const std::vector<WidthStop>& stops) {
  std::vector<double> out;
  for (const WidthStop& s : stops) out.push_back(s.width);
  return out;
}

struct SatinWidth : ::testing::Test, state_test::StateTest {
  // Dereferences the lookup unchecked, so the id must be in the design. Call it again after adding
  // an object instead of holding the reference, since adding can move the storage.
  design::EmbObject& object(ObjectId id) { return *app.front.design.get(id); }

  // A 30 mm satin line along y, `width` wide, with a stored profile when given one.
  ObjectId satin_line(double y, double width, std::vector<WidthStop> stops = {}) {
    const ObjectId id = add(design::Path{{Node::corner({0, y}), Node::corner({30, y})}, false}, Style::Satin);
    // Width and stops are stored as given, with nothing reconciling them. Callers that pass a
    // profile also pass its widest stop as the width, such as 4.0 for stops of 2, 4 and 3.
    object(id).params.width = width;
    object(id).params.width_stops = std::move(stops);
    return id;
  }
  // A 20 mm two-edge column 4 mm wide; its one rung slants across when `slanted`.
  ObjectId column(double y, bool slanted = false) {
    // The slanted rung goes from x = 9 on one edge to x = 11 on the other, while the square one
    // stays at x = 10. That 2 mm lean is what a conversion to a centre line can't keep.
    const design::Rung rung = slanted ? design::Rung{{9, y}, {11, y + 4}} : design::Rung{{10, y}, {10, y + 4}};
    return add(design::Column{{Node::corner({0, y}), Node::corner({20, y})},
                              {Node::corner({0, y + 4}), Node::corner({20, y + 4})},
                              {rung}},
               Style::Satin);
  }
  ObjectId run_line(double y) {
    return add(design::Path{{Node::corner({0, y}), Node::corner({30, y})}, false}, Style::Run);
  }
  // The order of the ids matters: copying reads the settings of the first one. The picked stop is
  // left as it was, so tests that need one set it themselves.
  void select_only(std::vector<ObjectId> ids) { app.front.selection = std::move(ids); }
};

// ---- width nudges ----

struct NudgeCase {
  const char* name;
  double width;                   // the satin's plain width
  std::vector<WidthStop> stored;  // its profile before
  bool merrow;
  Tool tool;
  // Index into the stops; nullopt means that no stop is picked.
  std::optional<std::uint32_t> picked;
  double delta;
  std::vector<double> after;  // the stored stops' widths after
  // With a profile this is the widest stop afterwards, not the one that was nudged: lowering an
  // end stop from 2.0 to 1.5 beside a 4.0 stop leaves 4.0 here.
  double width_after;
  const char* toast;
};

// The pick counts only while the Width tool is active; with another tool the same pick is ignored
// and the whole profile shifts by the delta. The toast names the picked stop's width when that
// stop was moved, otherwise the widest.
TEST_F(SatinWidth, NudgeChangesThePickedStopOnlyInTheWidthTool) {
  const std::vector<WidthStop> three{{0.0, 2.0}, {0.5, 4.0}, {1.0, 2.0}};
  const std::vector<NudgeCase> cases{
      {"picked stop in the Width tool", 4.0, three, false, Tool::Width, 1, 0.5, {2.0, 4.5, 2.0}, 4.5, "Width 4.5 mm"},
      {"picked stop outside the Width tool moves every stop",
       4.0,
       three,
       false,
       Tool::Select,
       1,
       0.5,
       {2.5, 4.5, 2.5},
       4.5,
       "Width 4.5 mm"},
      {"an end stop picked reads that stop, not the widest",
       4.0,
       three,
       false,
       Tool::Width,
       0,
       -0.5,
       {1.5, 4.0, 2.0},
       4.0,
       "Width 1.5 mm"},
      {"a picked stop is capped at 15 mm",
       14.8,
       {{0.0, 3.0}, {1.0, 14.8}},
       false,
       Tool::Width,
       1,
       0.5,
       {3.0, 15.0},
       15.0,
       "Width 15.0 mm"},
      {"a plain satin with a picked stop gets a profile",
       3.0,
       {},
       false,
       Tool::Width,
       1,
       0.1,
       {3.0, 3.1},
       3.1,
       "Width 3.1 mm"},
      {"a plain satin without a pick keeps its plain width",
       3.0,
       {},
       false,
       Tool::Width,
       std::nullopt,
       0.1,
       {},
       3.1,
       "Width 3.1 mm"},
      {"a merrow border never gets a profile", 3.0, {}, true, Tool::Width, 1, 0.1, {}, 3.1, "Width 3.1 mm"},
      {"the 0.3 mm floor still toasts", 0.3, {}, false, Tool::Select, std::nullopt, -0.1, {}, 0.3, "Width 0.3 mm"},
  };
  for (const NudgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no objects and no toasts, because the toast list is compared whole and
    // an entry from the previous case would fail it.
    app.front.design.objects.clear();
    app.toasts.clear();
    const ObjectId id = satin_line(0, c.width, c.stored);
    if (c.merrow) object(id).params.merrow = design::params::Merrow{};
    select_only({id});
    app.tool = c.tool;
    app.front.picked_stop = c.picked;
    // Comes after the setup so that the marks read below can only come from the nudge.
    clear_marks();

    nudge_width(app, c.delta);

    // The vectors are compared exactly, without a tolerance, so a new case needs a sum that gives
    // the very double written in the table. 14.8 + 0.5 is held at 15.0 and compares cleanly.
    EXPECT_EQ(widths_of(object(id).params.width_stops), c.after);
    EXPECT_DOUBLE_EQ(object(id).params.width, c.width_after);
    // Holds for the floor case too: 0.3 - 0.1 is held at 0.3, so the width stays the same, yet the
    // edit is still marked.
    EXPECT_EQ(marks(), true);
    EXPECT_EQ(toasts(), (Toasts{{c.toast, false}}));
  }
}

TEST_F(SatinWidth, NudgeWritesTheWidthInTheLibrarysUnits) {
  const ObjectId id = satin_line(0, 12.6);
  select_only({id});
  app.library.units = production::Units::Inches;
  nudge_width(app, 0.1);
  EXPECT_EQ(toasts(), (Toasts{{"Width 0.50 in", false}}));
}

TEST_F(SatinWidth, NudgeRefusesAColumnAlone) {
  const ObjectId id = column(0);
  select_only({id});
  const design::Design before = app.front.design.clone();
  clear_marks();
  nudge_width(app, 0.1);
  EXPECT_EQ(app.front.design, before);
  EXPECT_EQ(marks(), false);
  // The second half of the pair is true for a refusal; edits that went through expect false.
  EXPECT_EQ(toasts(), (Toasts{{"Select a satin to change its width.", true}}));
}

// ---- removing a picked stop ----

TEST_F(SatinWidth, RemovingAStopKeepsTwoAtLeast) {
  // The middle stop is also the widest, so removing it must bring the plain width down from 4.0 to
  // 3.0 as well as shorten the profile.
  const ObjectId id = satin_line(0, 4.0, {{0.0, 2.0}, {0.5, 4.0}, {1.0, 3.0}});
  select_only({id});
  app.tool = Tool::Width;
  app.front.picked_stop = 1;
  clear_marks();
  remove_picked_stop(app);
  EXPECT_EQ(widths_of(object(id).params.width_stops), (std::vector<double>{2.0, 3.0}));
  EXPECT_DOUBLE_EQ(object(id).params.width, 3.0) << "the widest kept stop";
  // Index 1 would now name the former last stop, so the pick is cleared rather than left to slide
  // onto a neighbour.
  EXPECT_FALSE(app.front.picked_stop);
  EXPECT_EQ(marks(), true);
  EXPECT_TRUE(toasts().empty());

  // Two stops now: the next removal is refused, and so is one from a satin with no
  // stored profile, whose effective stops are its two ends.
  const ObjectId plain = satin_line(10, 3.0);
  for (const ObjectId target : {id, plain}) {
    select_only({target});
    app.front.picked_stop = 0;
    app.toasts.clear();
    clear_marks();
    const design::Design before = app.front.design.clone();
    remove_picked_stop(app);
    EXPECT_EQ(app.front.design, before);
    EXPECT_EQ(marks(), false);
    // A refusal keeps the pick, unlike a removal that went through.
    EXPECT_EQ(app.front.picked_stop, 0u);
    EXPECT_EQ(toasts(), (Toasts{{"A width profile keeps two stops at least", true}}));
  }
}

// With the Width tool active and a stop picked, the Delete key acts on that stop instead of the
// selected object. Index 2 is the 3.0 end stop, which leaves 2.0 and 4.0.
TEST_F(SatinWidth, DeleteInTheWidthToolRemovesThePickedStop) {
  const ObjectId id = satin_line(0, 4.0, {{0.0, 2.0}, {0.5, 4.0}, {1.0, 3.0}});
  select_only({id});
  app.tool = Tool::Width;
  app.front.picked_stop = 2;
  delete_key(app);
  ASSERT_NE(app.front.design.get(id), nullptr) << "Delete took the stop, not the satin";
  EXPECT_EQ(widths_of(object(id).params.width_stops), (std::vector<double>{2.0, 4.0}));
}

// ---- centre lines ----

TEST_F(SatinWidth, ConvertingColumnsSaysWhetherTurnsWereLost) {
  const ObjectId square_rungs = column(0);
  const ObjectId slanted = column(10, true);
  const ObjectId straight = column(20);
  struct Case {
    std::vector<ObjectId> ids;
    Toasts toast;
  };
  // One slanted column among those converted is enough for the longer message: the second case
  // pairs it with a straight one and still warns about the turns.
  const std::vector<Case> cases{
      {{square_rungs}, {{"Converted 1 satin to a centre line with a width profile", false}}},
      {{slanted, straight},
       {{"Converted 2 satins to a centre line. The stitches now run square to it: Undo keeps the turns", false}}},
  };
  for (const Case& c : cases) {
    app.toasts.clear();
    clear_marks();
    convert_to_centre_line(app, c.ids);
    EXPECT_EQ(toasts(), c.toast);
    EXPECT_EQ(marks(), true);
    // The ids still find their objects, because a conversion swaps the shape in place. Each one
    // becomes a path with a stored profile.
    for (const ObjectId id : c.ids) {
      EXPECT_TRUE(std::holds_alternative<design::Path>(object(id).shape));
      EXPECT_FALSE(object(id).params.width_stops.empty());
    }
  }

  // A zigzag column is not converted, so its slanted rungs lose nothing.
  const ObjectId zigzag = column(50, true);
  // The helper adds satin, so the style is changed afterwards. The two-edge shape alone doesn't
  // qualify an object for conversion.
  object(zigzag).style = Style::Zigzag;
  const ObjectId plain = column(60);
  app.toasts.clear();
  convert_to_centre_line(app, {zigzag, plain});
  EXPECT_EQ(toasts(), (Toasts{{"Converted 1 satin to a centre line with a width profile", false}}));
  EXPECT_TRUE(std::holds_alternative<design::Column>(object(zigzag).shape));

  app.toasts.clear();
  clear_marks();
  // The first case above already turned square_rungs into a path, so neither object is a two-edge
  // column any more and the call is refused.
  convert_to_centre_line(app, {run_line(40), square_rungs});
  EXPECT_EQ(toasts(), (Toasts{{"Select a two-edge satin column.", true}}));
  EXPECT_EQ(marks(), false);
}

// ---- copy and paste ----

TEST_F(SatinWidth, CopyNamesTheStyleAndThePasteChord) {
  copy_settings(app);
  EXPECT_FALSE(copied_settings(app)) << "nothing selected: nothing copied";
  EXPECT_TRUE(toasts().empty());

  // The chord is the one the key map binds, as this platform writes it.
  app.keymap = commands::registry().keymap();
  const ObjectId id = satin_line(0, 3.0);
  // The satin comes first and the running line second, so the style copied below shows which of
  // them was read.
  select_only({id, run_line(10)});
  copy_settings(app);
  ASSERT_TRUE(copied_settings(app));
  EXPECT_EQ(copied_settings(app)->style, Style::Satin) << "the first selected object's";
  EXPECT_EQ(toasts(),
            (Toasts{{"Copied the satin settings: Paste settings (Ctrl+Alt+V) gives them to the selection", false}}));

  // Unbound, the toast names no chord rather than an empty one.
  app.keymap.set("edit.paste_settings", {});
  app.toasts.clear();
  select_only({run_line(20)});
  copy_settings(app);
  EXPECT_EQ(toasts(),
            (Toasts{{"Copied the running stitch settings: Paste settings gives them to the selection", false}}));
}

TEST_F(SatinWidth, PasteGivesWhatEachShapeCanWear) {
  // The profile gives the paste something that a line can take but a column and an area can't.
  const ObjectId source = satin_line(0, 5.0, {{0.0, 2.0}, {1.0, 5.0}});
  // A copy: the objects added below move the design's storage.
  const Seq from{Tie::Lock,       Tie::Off, Trim::Always, design::params::Travel::Jump, true, geom::Pt{1, 0},
                 geom::Pt{29, 0}, true,     true};
  object(source).seq = from;
  select_only({source});
  copy_settings(app);

  const ObjectId line = run_line(10);
  // The line gets an entry point unlike the source's and no exit point, so copying either from the
  // source would show up below.
  object(line).seq.entry = geom::Pt{30, 10};
  object(line).seq.exit = std::nullopt;
  const ObjectId area = add(state_test::square(0, 20, 10));
  const ObjectId col = column(40);
  const design::EmbObject area_before = object(area).clone();

  select_only({line, area, col});
  app.toasts.clear();
  clear_marks();
  paste_settings(app);

  // The line and the column make the 2; the area is the 1 that kept its own settings.
  EXPECT_EQ(toasts(), (Toasts{{"satin settings given to 2; 1 can't be sewn as satin and kept theirs", false}}));
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(object(line).style, Style::Satin);
  EXPECT_EQ(widths_of(object(line).params.width_stops), (std::vector<double>{2.0, 5.0})) << "a line takes the profile";
  EXPECT_EQ(object(line).seq.entry, (geom::Pt{30, 10})) << "its own entry point";
  EXPECT_EQ(object(line).seq.exit, std::nullopt) << "its own (absent) exit point";
  // The expected value is the source's whole sequence with only the entry and exit replaced by the
  // line's own, so each remaining field has to come across.
  Seq expected = from;
  expected.entry = geom::Pt{30, 10};
  expected.exit = std::nullopt;
  EXPECT_EQ(object(line).seq, expected) << "ties, trim, travel, stop, lock and branch taken";
  EXPECT_EQ(object(col).params.width, 5.0);
  EXPECT_TRUE(object(col).params.width_stops.empty()) << "no width stops onto a column";
  EXPECT_EQ(object(area).params, area_before.params) << "an area can't wear satin";
  EXPECT_EQ(object(area).style, Style::Tatami);
}

TEST_F(SatinWidth, PasteNeverPutsStopsOntoAnArea) {
  // A linked offset area may wear satin, yet a profile belongs to a line only.
  const ObjectId source = satin_line(0, 5.0, {{0.0, 2.0}, {1.0, 5.0}});
  select_only({source});
  copy_settings(app);
  const ObjectId area = add(state_test::square(0, 20, 10));
  // The link is what lets this area accept satin; the unlinked square in the previous test kept
  // its tatami.
  object(area).link = design::OffsetLink{};
  select_only({area});
  paste_settings(app);
  // Must hold first: on an area that had refused the paste, the empty profile below would prove
  // nothing.
  ASSERT_EQ(object(area).style, Style::Satin);
  EXPECT_TRUE(object(area).params.width_stops.empty());
}

TEST_F(SatinWidth, PasteFailuresLeaveTheDesign) {
  const ObjectId line = run_line(0);
  select_only({line});
  paste_settings(app);
  EXPECT_TRUE(toasts().empty()) << "an empty clipboard does nothing";

  select_only({add(state_test::square(0, 20, 10))});
  copy_settings(app);
  // Neither a running line nor hand-placed stitches can take a tatami fill, so there is no target
  // at all and the paste is refused as a whole.
  select_only({line, add(design::Stitches{})});
  app.toasts.clear();
  clear_marks();
  const design::Design before = app.front.design.clone();
  paste_settings(app);
  EXPECT_EQ(app.front.design, before);
  EXPECT_EQ(marks(), false);
  EXPECT_EQ(toasts(), (Toasts{{"None of the selection can be sewn as tatami fill.", true}}));
}

// ---- taking settings from an object ----

TEST_F(SatinWidth, TakingSettingsLeavesTheSourceOutAndTheClipboardAlone) {
  const ObjectId source = satin_line(0, 5.0);
  object(source).name = "Stem";
  const ObjectId line = run_line(10);
  const ObjectId area = add(state_test::square(0, 20, 10));
  // The source is selected too but is counted on neither side: of three objects, the line takes
  // the settings and the area keeps its own.
  select_only({source, line, area});
  clear_marks();
  take_settings_of(app, source);
  EXPECT_EQ(toasts(), (Toasts{{"Settings taken from Stem for 1; 1 kept theirs", false}}));
  EXPECT_EQ(object(line).style, Style::Satin);
  EXPECT_EQ(marks(), true);
  // Settings go straight from the source to the targets, so the clipboard that copy_settings fills
  // stays empty.
  EXPECT_FALSE(copied_settings(app));

  // With only the source selected there is no target left.
  select_only({source});
  app.toasts.clear();
  take_settings_of(app, source);
  EXPECT_EQ(toasts(), (Toasts{{"None of the selection can be sewn as satin.", true}}));
}

TEST_F(SatinWidth, TheTakeSettingsClickFindsTheSource) {
  const ObjectId source = satin_line(0, 5.0);
  object(source).name = "Stem";
  const ObjectId line = run_line(10);
  select_only({line});
  app.taking_settings = true;
  // The lines lie at y = 0 and y = 10, so this click is far from both. A miss also ends the mode,
  // which is why the flag is set again before the second click.
  take_settings_at(app, geom::Pt{30, 30}, 0.5);
  EXPECT_FALSE(app.taking_settings);
  EXPECT_EQ(toasts(), (Toasts{{"Nothing there: Take settings from… is off", false}}));

  app.toasts.clear();
  app.taking_settings = true;
  // The middle of the source line, which runs from x = 0 to x = 30 at y = 0.
  take_settings_at(app, geom::Pt{15, 0}, 0.5);
  EXPECT_EQ(toasts(), (Toasts{{"Settings taken from Stem for 1", false}}));
  EXPECT_EQ(object(line).style, Style::Satin);
}

}  // namespace
}  // namespace tavelo::app
