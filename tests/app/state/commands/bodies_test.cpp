/*
 * Checks the closures behind the command rows: how parameters are read, which rows have a run
 * function, when a row is refused and in what words, what its check mark and label show, and what
 * a run changes. Most runs go through told or window, which put the row in a one-row registry, so
 * its enabled predicate is asked before its body. A few tests call bodies::run directly to reach a
 * body whose predicate would refuse in that state. Fixture tests work on one app and host from top
 * to bottom, so each step builds on the state left by the one before. The table-driven tests that
 * change state heavily build a fresh BodyCase for each entry instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/state/command_support.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "ops/align.hpp"
#include "ops/units.hpp"
#include "ops/snapping.hpp"
#include "app/state/commands/exec.hpp"
#include "app/state/documents/tabs.hpp"

namespace {

using namespace command_test;
using tavelo::ObjectId;
using tavelo::ThreadIndex;
using tavelo::design::Node;
namespace design = tavelo::design;

using state_test::square;

// Three corners, (x, 0), (x + 10, 0) and (x + 10, 10): an open L when closed is false, a triangle
// when it is true. With x at 0 and 20 the two lines cover 0 to 10 and 20 to 30 across, so they
// never touch.
design::Shape path(double x, bool closed) {
  return design::Path{{Node::corner({x, 0}), Node::corner({x + 10, 0}), Node::corner({x + 10, 10})}, closed};
}

using BodyCase = state_test::StateTest;

// Gives TEST_F bodies app, host and the selection helpers as members. BodyCase is no gtest fixture
// itself, which lets the plain TEST bodies create as many separate states as they need.
struct BodiesTest : ::testing::Test, BodyCase {};

// ---- reading parameters ----

TEST(ParamsTest, NumbersMustBeIntegersAndTextMustBeText) {
  // One parameter object and what each reader must answer for its "v". An empty optional means the
  // reader found no usable value, which is different from 0 or from an empty text.
  struct Case {
    std::string params;
    std::optional<std::uint64_t> number;
    std::optional<std::string> text;
  };
  // A negative integer is still a number and becomes 0, so -3 reads as 0. 2.0 is turned away like
  // 2.5: what counts is that it was written as a fraction, not its value. The last rows hold no
  // "v" at the top level of an object, and the readers must answer empty for them instead of
  // failing.
  const std::vector<Case> cases = {
      {R"({"v": 2})", 2, std::nullopt},
      {R"({"v": 0})", 0, std::nullopt},
      {R"({"v": -3})", 0, std::nullopt},
      {R"({"v": 2.5})", std::nullopt, std::nullopt},
      {R"({"v": 2.0})", std::nullopt, std::nullopt},
      {R"({"v": "2"})", std::nullopt, "2"},
      {R"({"v": ""})", std::nullopt, ""},
      {R"({"v": true})", std::nullopt, std::nullopt},
      {R"({"v": null})", std::nullopt, std::nullopt},
      {R"({"v": [1]})", std::nullopt, std::nullopt},
      {R"({"w": 1})", std::nullopt, std::nullopt},
      {R"([{"v": 1}])", std::nullopt, std::nullopt},
      {R"("v")", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const Value params = Value::parse(c.params);
    const zorl::commands::registry::Call call{"test.row", params, Origin::Told};
    EXPECT_EQ(bodies::count_param(call, "v"), c.number) << c.params;
    const auto text = bodies::text_param(call, "v");
    // The text is copied into a std::string so that both sides are the same optional type. An
    // empty string then stays a present value and does not compare equal to std::nullopt.
    EXPECT_EQ(text ? std::optional<std::string>(std::string(*text)) : std::nullopt, c.text) << c.params;
  }
}

// The run takes a missing number as 0. 1.5 and a missing index both read as no number, and -4
// reads as 0 already, so the three inputs end on the first tab by two different paths.
TEST_F(BodiesTest, AFractionalOrNegativeIndexCountsAsTheFirst) {
  new_design(app, host);
  new_design(app, host);
  for (const char* given : {R"({"index": 1.5})", R"({"index": -4})", "{}"}) {
    // Going back to the third tab before each run makes the check mean something: a run that did
    // nothing would leave front_index at 2.
    switch_tab(app, 2, host);
    EXPECT_TRUE(told(app, "window.show_design", Value::parse(given)).ok);
    EXPECT_EQ(app.front_index, 0u) << given;
  }
  EXPECT_TRUE(told(app, "window.show_design", Value::parse(R"({"index": 1})")).ok);
  EXPECT_EQ(app.front_index, 1u);
  // With three tabs open the last index is 2. An index of 3 still answers ok but leaves the front
  // tab where the run before put it, at 1.
  EXPECT_TRUE(told(app, "window.show_design", Value::parse(R"({"index": 3})")).ok);
  EXPECT_EQ(app.front_index, 1u);
}

// ---- every row has its run ----

TEST(RowsTest, EveryCommandOfTheTableHasARunFunction) {
  // Written out by hand and not taken from the code under test, so an id that loses its closure
  // shows up here as an empty function.
  const std::vector<std::string_view> ids = {
      "file.new",
      "file.open",
      "file.open_recent",
      "file.clear_recent",
      "file.open_sample",
      "file.close",
      "file.save",
      "file.save_as",
      "file.import_artwork",
      "file.import_stitches",
      "file.insert_design",
      "file.export",
      "file.print_worksheet",
      "file.export_cut_lines",
      "file.export_preview",
      "app.quit",
      "edit.undo",
      "edit.redo",
      "edit.cut",
      "edit.copy",
      "edit.paste",
      "edit.copy_settings",
      "edit.paste_settings",
      "edit.take_settings",
      "edit.duplicate",
      "edit.move_by",
      "edit.delete",
      "edit.select_all",
      "edit.next_point",
      "edit.previous_point",
      "edit.escape",
      "edit.return",
      "edit.nudge.left",
      "edit.nudge.right",
      "edit.nudge.up",
      "edit.nudge.down",
      "edit.nudge.left_far",
      "edit.nudge.right_far",
      "edit.nudge.up_far",
      "edit.nudge.down_far",
      "object.group",
      "object.ungroup",
      "object.align_to.selection",
      "object.align_to.key",
      "object.align_to.hoop",
      "object.key_object",
      "object.align.left",
      "object.align.centres_across",
      "object.align.right",
      "object.align.top",
      "object.align.centres_down",
      "object.align.bottom",
      "object.space.across",
      "object.space.down",
      "object.gaps.across",
      "object.gaps.down",
      "object.space_by_gap",
      "object.array",
      "object.edit_original",
      "object.skip_copy",
      "object.detach_copies",
      "object.stage_together",
      "object.unstage",
      "object.combine.union",
      "object.combine.subtract",
      "object.combine.intersect",
      "object.combine.exclude",
      "object.combine.with_holes",
      "object.break_apart",
      "object.remove_overlaps",
      "object.offset",
      "object.simplify",
      "object.upgrade_curves",
      "path.split",
      "path.join",
      "path.close",
      "path.harmonize",
      "path.reverse",
      "path.continue",
      "object.convert.area",
      "object.convert.column",
      "object.convert.run_outlines",
      "object.convert.satin_borders",
      "object.convert.letters",
      "object.convert.stitches",
      "satin.from_shape",
      "satin.two_edges",
      "satin.centre_line",
      "object.branch",
      "object.stop_branching",
      "object.role.sewn",
      "object.role.cut_line",
      "object.role.reference",
      "object.hold_references",
      "object.new_patch",
      "object.angle.minus",
      "object.angle.plus",
      "object.angle.minus_far",
      "object.angle.plus_far",
      "object.snap_jump.left",
      "object.snap_jump.right",
      "object.snap_jump.up",
      "object.snap_jump.down",
      "satin.narrower",
      "satin.wider",
      "satin.narrower_far",
      "satin.wider_far",
      "text.kern.tighter",
      "text.kern.looser",
      "text.kern.tighter_far",
      "text.kern.looser_far",
      "design.centre",
      "design.optimize",
      "design.check",
      "design.threads",
      "design.personalize",
      "design.library",
      "design.regenerate",
      "design.auto_digitize",
      "view.fit_hoop",
      "view.fit_design",
      "view.fit_selection",
      "view.previous",
      "view.zoom_in",
      "view.zoom_out",
      "view.show.stitches",
      "view.show.thread_shading",
      "view.show.sewing_stages",
      "view.show.penetrations",
      "view.show.jumps",
      "view.show.commands",
      "view.show.density",
      "view.show.angles",
      "view.show.outlines",
      "view.show.grid",
      "view.show.rulers",
      "view.show.distances",
      "view.show.curvature",
      "view.show.artwork",
      "view.show.wooden_hoop",
      "view.show.floating_bar",
      "view.show.guides",
      "view.snap",
      "view.snap_to.grid",
      "view.snap_to.points",
      "view.snap_to.objects",
      "view.snap_to.hoop",
      "view.snap_to.guides",
      "view.snap_to.art",
      "view.guides.add",
      "view.guides.lock",
      "view.guides.clear",
      "view.reset_panels",
      "view.larger",
      "view.smaller",
      "view.actual_size",
      "view.appearance",
      "window.next_design",
      "window.previous_design",
      "window.move_tab_left",
      "window.move_tab_right",
      "window.design.1",
      "window.design.2",
      "window.design.3",
      "window.design.4",
      "window.design.5",
      "window.design.6",
      "window.design.7",
      "window.design.8",
      "window.design.last",
      "window.show_design",
      "help.setup_guide",
      "help.tutorials",
      "help.limits",
      "help.support_file",
      "app.check_updates",
      "app.preferences",
      "app.command_search",
      "tool.select",
      "tool.points",
      "tool.stitches",
      "tool.run",
      "tool.satin",
      "tool.width",
      "tool.fill",
      "tool.shape",
      "tool.text",
      "tool.angle",
      "tool.measure",
      "tool.pan",
      "play.toggle",
      "play.step_back",
      "play.step_forward",
      "play.back_10",
      "play.forward_10",
  };
  // Ties the list to a fixed count, so an id dropped from the list by accident is noticed. Adding
  // or removing a row means changing the number too.
  EXPECT_EQ(ids.size(), 195u);
  for (const std::string_view id : ids) EXPECT_TRUE(bodies::run(id)) << id;
  // An unknown id gives an empty function, so a caller has to test the result before calling it.
  EXPECT_FALSE(bodies::run("file.nothing"));
  // A row can have a run function without a menu action: file.open is in the list above, yet
  // action_of has nothing for it. Code that uses action_of must be ready for that.
  EXPECT_FALSE(bodies::action_of("file.open"));
  EXPECT_EQ(bodies::action_of("view.snap"), MenuAction::show(menu::Show::Snapping));
  // The flag is the direction: true stands for across.
  EXPECT_EQ(bodies::action_of("object.gaps.across"), MenuAction::equal_gaps(true));
  EXPECT_EQ(bodies::action_of("object.convert.column"), MenuAction::convert(ConvertKind::Column));
}

// ---- enabled predicates ----

struct Predicate {
  // The same id may appear in several entries, one for each separate reason that turns the row on
  // or off.
  std::string_view id;
  // Compared word for word both with the predicate's answer and with the registry's refusal, so
  // rewording a sentence in the predicates means rewording it here.
  std::string sentence;
  // Each function gets a newly built state and changes just what its side needs. Where the default
  // state already refuses the row, the unavailable side does nothing.
  std::function<void(BodyCase&)> unavailable;
  std::function<void(BodyCase&)> available;
};

TEST(PredicatesTest, EachRowSaysWhyNotAndOnlyThen) {
  const auto nothing = [](BodyCase&) {};
  // Limits are tested from both sides. At a zoom factor of 1.6 the interface can't grow and at 1.5
  // it can; 0.8 and 0.9 do the same for shrinking. Actual size has a small tolerance: 1.0005
  // counts as already there, while 1.002 can still be reset.
  const std::vector<Predicate> cases = {
      {"file.clear_recent", "No recent designs", nothing, [](BodyCase& t) { t.app.library.recent = {"/a.tavel"}; }},
      {"edit.undo", "Nothing to undo", nothing, [](BodyCase& t) { t.app.front.history.changed = true; }},
      {"edit.undo", "Nothing to undo", nothing, [](BodyCase& t) { t.app.typing = true; }},
      {"edit.redo", "Nothing to redo", nothing, [](BodyCase& t) { t.app.typing = true; }},
      {"edit.redo", "Nothing to redo",
       [](BodyCase& t) {
         // Changing and then undoing leaves a redo step behind. The available side does exactly
         // the same without the pending change, so that flag alone makes the difference.
         t.select_new(square(0, 0, 10));
         t.app.mark_changed();
         t.app.undo();
         t.app.front.history.changed = true;  // a pending change comes before the redo step
       },
       [](BodyCase& t) {
         t.select_new(square(0, 0, 10));
         t.app.mark_changed();
         t.app.undo();
       }},
      {"edit.copy", "Select something first", nothing, [](BodyCase& t) { t.select_squares(1); }},
      {"edit.cut", "Select something first", nothing, [](BodyCase& t) { t.app.typing = true; }},
      {"edit.paste", "Nothing copied yet", nothing, [](BodyCase& t) { t.app.typing = true; }},
      {"edit.paste_settings", "Copy an object's settings first", [](BodyCase& t) { t.select_squares(1); },
       [](BodyCase& t) {
         // Both parts are needed: the unavailable side has the selection but no copied settings.
         t.select_squares(1);
         t.app.copied_params = Params::for_style(Style::Tatami);
       }},
      {"edit.next_point", "Pick one shape in the Points tool",
       [](BodyCase& t) {
         t.app.tool = Tool::Points;
         t.select_squares(1);
         // Tool and selection are right here, so the refusal comes from the focus alone: no canvas
         // has been given the id 41, so the keyboard belongs to something else.
         t.host.focus = 41;  // a field has the keyboard
       },
       [](BodyCase& t) {
         // The Width tool is enough for the step rows too, although the sentence names the Points
         // tool. Focus on 41 is accepted this time because the canvas carries that id.
         t.app.tool = Tool::Width;
         t.select_squares(1);
         canvas_state(t.app).canvas_id = 41;
         t.host.focus = 41;
       }},
      {"edit.previous_point", "Pick one shape in the Points tool",
       [](BodyCase& t) {
         t.app.tool = Tool::Points;
         t.select_squares(1);
         // An open sheet blocks stepping even with the right tool and one shape picked, as the
         // other side shows by leaving out just this line.
         t.app.open_sheet(SheetKind::Export);
       },
       [](BodyCase& t) {
         t.app.tool = Tool::Points;
         t.select_squares(1);
       }},
      {"edit.nudge.left_far", "Select something first", [](BodyCase& t) { t.app.front.sewout.held = true; },
       [](BodyCase& t) {
         // A held sew-out doesn't stop nudging once something is selected; without a selection it
         // is refused in the ordinary words. The play rows at the end of the table are the other
         // way round and want an empty selection.
         t.app.front.sewout.held = true;
         t.select_squares(1);
       }},
      {"object.align_to.key", "Select two or more objects or groups", [](BodyCase& t) { t.select_squares(1); },
       [](BodyCase& t) { t.select_squares(2); }},
      {"object.space_by_gap", "Select two or more objects or groups", nothing, [](BodyCase& t) { t.select_squares(2); }},
      {"object.gaps.down", "Select three or more objects or groups",
       [](BodyCase& t) {
         // Three objects of one group are one unit.
         t.select_squares(3);
         (void)tavelo::ops::group(t.app.front.design, t.app.front.selection);
       },
       [](BodyCase& t) { t.select_squares(3); }},
      {"object.space.across", "Select three or more objects or groups", [](BodyCase& t) { t.select_squares(2); },
       [](BodyCase& t) { t.select_squares(4); }},
      {"object.detach_copies", "Select an array", [](BodyCase& t) { t.select_squares(1); },
       [](BodyCase& t) {
         // A square counts as an array once a record in the design lists it among its members. The
         // two offsets stand for the square's own place and one copy 200 further along.
         t.select_squares(1);
         design::ArrayRec array;
         array.members = t.app.front.selection;
         array.offsets = {{0, 0}, {200, 0}};
         t.app.front.design.arrays.push_back(array);
       }},
      {"object.stage_together", "Select two or more appliques", [](BodyCase& t) { t.select_squares(1); },
       [](BodyCase& t) { t.select_squares(2); }},
      {"path.split", "Pick a point in the Points tool", [](BodyCase& t) { t.select_new(path(0, false)); },
       [](BodyCase& t) {
         t.select_new(path(0, false));
         // Index 1 is the middle of the path's three nodes, so there is line on both sides of the
         // split.
         t.app.front.primary_point = 1;
       }},
      {"path.join", "Select two lines", [](BodyCase& t) { t.select_new(path(0, false)); },
       [](BodyCase& t) {
         // select_new adds to the selection and does not replace it, so these two calls leave two
         // open lines selected.
         t.select_new(path(0, false));
         t.select_new(path(20, false));
       }},
      {"path.close", "Select one open line", [](BodyCase& t) { t.select_new(path(0, true)); },
       [](BodyCase& t) { t.select_new(path(0, false)); }},
      {"path.continue", "Select one open line",
       [](BodyCase& t) {
         // Two open lines are what path.join asks for, but one too many here: this row needs
         // exactly one.
         t.select_new(path(0, false));
         t.select_new(path(20, false));
       },
       [](BodyCase& t) { t.select_new(path(0, false), Style::Run); }},
      {"satin.from_shape", "Select one filled shape", [](BodyCase& t) { t.select_new(path(0, false), Style::Run); },
       [](BodyCase& t) { t.select_new(path(0, true), Style::Run); }},
      {"satin.from_shape", "Select one filled shape", [](BodyCase& t) { t.select_new(path(0, true), Style::Satin); },
       [](BodyCase& t) { t.select_new(square(0, 0, 10)); }},
      {"satin.two_edges", "Select one centre-line satin", [](BodyCase& t) { t.select_new(path(0, false), Style::Run); },
       [](BodyCase& t) { t.select_new(path(0, false), Style::Satin); }},
      {"satin.centre_line", "Select one satin column", [](BodyCase& t) { t.select_new(path(0, false), Style::Satin); },
       [](BodyCase& t) {
         // A column has two edges of its own, here 3 apart, while the refused side is a satin sewn
         // along a single line. Style::Satin is the same on both sides, so the shape decides.
         t.select_new(
             design::Column{
                 {Node::corner({0, 0}), Node::corner({10, 0})}, {Node::corner({0, 3}), Node::corner({10, 3})}, {}},
             Style::Satin);
       }},
      {"object.hold_references", "Select a reference", [](BodyCase& t) { t.select_squares(2); },
       [](BodyCase& t) {
         t.select_squares(2);
         // One reference among the two selected objects is enough to enable the row. Its check
         // mark is stricter, as RoleAndHoldMarksNeedEverySelectedObject shows.
         t.app.front.design.get(t.app.front.selection[1])->set_role(design::RoleKind::Reference);
       }},
      {"object.snap_jump.up", "Select something with the Select tool",
       [](BodyCase& t) {
         t.select_squares(1);
         // The selection is the same on both sides; the tool alone turns the row off.
         t.app.tool = Tool::Points;
       },
       [](BodyCase& t) { t.select_squares(1); }},
      {"satin.wider_far", "Select a satin",
       [](BodyCase& t) {
         t.select_squares(1);
         t.app.tool = Tool::Run;
       },
       [](BodyCase& t) {
         t.select_squares(1);
         // Both sides select the same kind of square, so it is the Width tool that makes the row
         // available.
         t.app.tool = Tool::Width;
       }},
      {"view.previous", "No view to go back to", nothing, [](BodyCase& t) { t.app.front.camera.push_view(); }},
      {"view.show.artwork", "The design has no artwork", nothing,
       [](BodyCase& t) { t.app.front.design.backdrop = design::Backdrop{}; }},
      {"view.guides.clear", "There are no guides", nothing,
       [](BodyCase& t) { t.app.front.design.guides.push_back(design::Guide{}); }},
      {"view.larger", "The interface is at its largest", [](BodyCase& t) { t.host.zoom_factor = 1.6f; },
       [](BodyCase& t) { t.host.zoom_factor = 1.5f; }},
      {"view.smaller", "The interface is at its smallest", [](BodyCase& t) { t.host.zoom_factor = 0.8f; },
       [](BodyCase& t) { t.host.zoom_factor = 0.9f; }},
      {"view.actual_size", "The interface is at its actual size", [](BodyCase& t) { t.host.zoom_factor = 1.0005f; },
       [](BodyCase& t) { t.host.zoom_factor = 1.002f; }},
      {"window.previous_design", "Only one design is open", nothing, [](BodyCase& t) { new_design(t.app, t.host); }},
      {"window.move_tab_left", "It's the first tab",
       [](BodyCase& t) {
         // new_design brings its tab to the front as the last one. With two tabs open, switching
         // to 0 therefore puts the first in front, and without the switch there is room to the
         // left.
         new_design(t.app, t.host);
         switch_tab(t.app, 0, t.host);
       },
       [](BodyCase& t) { new_design(t.app, t.host); }},
      {"window.move_tab_right", "It's the last tab", [](BodyCase& t) { new_design(t.app, t.host); },
       [](BodyCase& t) {
         // The mirror of the entry above: from tab 0 of two there is a place to the right, while a
         // tab just made is already the last.
         new_design(t.app, t.host);
         switch_tab(t.app, 0, t.host);
       }},
      {"play.toggle", "Only while the sew-out is shown", nothing, [](BodyCase& t) { t.app.front.sewout.held = true; }},
      {"play.back_10", "Only in the sew-out, with nothing selected",
       [](BodyCase& t) {
         t.app.front.sewout.held = true;
         // Selecting something takes the step rows away even though the sew-out is still held.
         t.select_squares(1);
       },
       [](BodyCase& t) { t.app.front.sewout.held = true; }},
  };
  for (const Predicate& c : cases) {
    SCOPED_TRACE(std::string(c.id) + ": " + c.sentence);
    // The predicate must exist for each id in the table. ASSERT_TRUE ends the test here, since
    // calling an empty std::function would throw.
    const auto enabled = bodies::enabled(c.id);
    ASSERT_TRUE(enabled);
    BodyCase off;
    c.unavailable(off);
    EXPECT_EQ(enabled(off.app), c.sentence);
    // The registry refuses the run with it before anything runs.
    const Answer refused = told(off.app, c.id);
    // Tells a refusal by the predicate from a run that started and then failed with a sentence of
    // its own. Both have ok false, and the text alone would not show which it was.
    EXPECT_TRUE(refused.disabled);
    EXPECT_EQ(refused.text, c.sentence);
    BodyCase on;
    c.available(on);
    // No value means available. The row is not run on this side, so the table proves the predicate
    // and not the command's effect.
    EXPECT_EQ(enabled(on.app), std::nullopt);
  }
}

// Two selected squares and the Points tool meet the plainer conditions, so what is left is each
// row's own reason. edit.paste is refused here just because nothing was copied; the table above
// shows it enabled while typing.
TEST(PredicatesTest, RowsAlwaysRefusedUntilTheirFeatureComes) {
  BodyCase t;
  t.select_squares(2);
  t.app.tool = Tool::Points;
  EXPECT_EQ(bodies::enabled("object.skip_copy")(t.app), "Pick one of an array's copies");
  EXPECT_EQ(bodies::enabled("object.upgrade_curves")(t.app), "Its curves are already 0.3.0's");
  EXPECT_EQ(bodies::enabled("text.kern.looser")(t.app), "Pick a letter in the Points tool");
  EXPECT_EQ(bodies::enabled("edit.paste")(t.app), "Nothing copied yet");
}

// Menus ask a predicate of their own for the step rows, and it is not the same as the one for
// running them. It refuses the Width tool, which the run's predicate accepts.
TEST(PredicatesTest, StepRowsInMenusNeedAShapeWithPoints) {
  BodyCase t;
  const auto menu = bodies::menu_enabled("edit.next_point");
  ASSERT_TRUE(menu);
  t.app.tool = Tool::Points;
  EXPECT_EQ(menu(t.app), "Pick one shape in the Points tool");
  t.select_new(path(0, false));
  EXPECT_EQ(menu(t.app), std::nullopt);
  t.app.tool = Tool::Width;
  EXPECT_EQ(menu(t.app), "Pick one shape in the Points tool");
  // Rows without a separate menu predicate give an empty function, and file.new has no enabled
  // predicate either. Both lookups have to be tested before they are called.
  EXPECT_FALSE(bodies::menu_enabled("edit.undo"));
  EXPECT_FALSE(bodies::enabled("file.new"));
}

// ---- check marks ----

TEST_F(BodiesTest, ShowRowsAreCheckedByTheirFlags) {
  // Check predicates take the row's parameters as well as the app. These rows have none, so an
  // empty object is passed.
  const Value none = Value::object();
  struct Case {
    std::string_view id;
    // Changes the flag directly, without going through the command, so the mark is tested against
    // the state itself.
    std::function<void(App&)> flip;
  };
  const std::vector<Case> cases = {
      {"view.show.stitches", [](App& a) { a.show_stitches = !a.show_stitches; }},
      {"view.show.density", [](App& a) { a.show_density = !a.show_density; }},
      {"view.show.angles", [](App& a) { a.show_stitch_angles = !a.show_stitch_angles; }},
      {"view.show.wooden_hoop", [](App& a) { a.hide_hoop_wood = !a.hide_hoop_wood; }},
      {"view.show.guides", [](App& a) { a.library.show_guides = !a.library.show_guides; }},
      {"view.show.distances", [](App& a) { a.library.distances = !a.library.distances; }},
      {"view.snap", [](App& a) { a.snap = !a.snap; }},
      {"view.snap_to.art", [](App& a) { a.library.snap_art = !a.library.snap_art; }},
      {"view.snap_to.points", [](App& a) { a.library.snap_points = !a.library.snap_points; }},
      {"view.guides.lock", [](App& a) { a.front.design.guides_locked = !a.front.design.guides_locked; }},
  };
  // Each pass flips the flag once by hand and, if the row has a menu action, once more through
  // exec. The second flip must bring the mark back to what it was, which proves that action and
  // mark use the same flag.
  for (const Case& c : cases) {
    const auto checked = bodies::checked(c.id);
    ASSERT_TRUE(checked) << c.id;
    const bool before = checked(app, none);
    c.flip(app);
    EXPECT_NE(checked(app, none), before) << c.id;
    // The row's own action flips what its mark shows.
    if (const auto action = bodies::action_of(c.id)) {
      exec(app, *action);
      EXPECT_EQ(checked(app, none), before) << c.id;
    }
  }
  // This flag is stored the other way round: the mark is on while hide_hoop_wood is false. The
  // loop has flipped it twice, so it is back to false here.
  EXPECT_FALSE(app.hide_hoop_wood);
  EXPECT_TRUE(bodies::checked("view.show.wooden_hoop")(app, none));

  const auto artwork = bodies::checked("view.show.artwork");
  EXPECT_FALSE(artwork(app, none));
  // The artwork mark needs two things, a backdrop in the design and its visible flag. A default
  // Backdrop is visible, so adding one turns the mark on, and clearing the flag turns it off with
  // the artwork still there.
  app.front.design.backdrop = design::Backdrop{};
  EXPECT_TRUE(artwork(app, none));
  app.front.design.backdrop->visible = false;
  EXPECT_FALSE(artwork(app, none));
}

// The marks show the target that will really be used, which can differ from the one chosen. The
// steps walk from one unit to two, then a key object, a key that no longer counts, and the hoop by
// choice.
TEST_F(BodiesTest, AlignTargetsAreCheckedAsTheyResolve) {
  const Value none = Value::object();
  const auto each_other = bodies::checked("object.align_to.selection");
  const auto key = bodies::checked("object.align_to.key");
  const auto hoop = bodies::checked("object.align_to.hoop");
  select_squares(1);
  // One unit lines up with the hoop whatever was chosen.
  EXPECT_TRUE(hoop(app, none));
  EXPECT_FALSE(each_other(app, none));
  // Adds a second square to the first. With two units they can line up with each other, so the
  // mark moves from the hoop to the selection without any command.
  select_squares(1);
  EXPECT_TRUE(each_other(app, none));
  exec(app, MenuAction::key_object(app.front.selection[1].value));
  EXPECT_TRUE(key(app, none));
  EXPECT_FALSE(each_other(app, none));
  // The key target was chosen, but its object is not in the selection, so the mark falls back to
  // lining up with each other.
  app.front.key_object = ObjectId{999};  // no longer selected
  EXPECT_TRUE(each_other(app, none));
  exec(app, MenuAction::align_target(tavelo::ops::AlignTarget::Hoop));
  EXPECT_TRUE(hoop(app, none));
}

TEST_F(BodiesTest, DataRowsCompareTheirNumber) {
  const auto key = bodies::checked("object.key_object");
  app.front.key_object = ObjectId{4};
  EXPECT_TRUE(key(app, Value::parse(R"({"id": 4})")));
  EXPECT_FALSE(key(app, Value::parse(R"({"id": 5})")));
  // Goes by the same rule as the parameter reader: 4.0 is not an integer, so it matches no object
  // even though the key is 4.
  EXPECT_FALSE(key(app, Value::parse(R"({"id": 4.0})")));
  EXPECT_FALSE(key(app, Value::object()));
  // Without a key object no id can match, not even the one that did a moment ago.
  app.front.key_object.reset();
  EXPECT_FALSE(key(app, Value::parse(R"({"id": 4})")));

  const auto tab = bodies::checked("window.show_design");
  // The new tab is the second and comes to the front, so index 1 is marked and index 0 is not.
  new_design(app, host);
  EXPECT_TRUE(tab(app, Value::parse(R"({"index": 1})")));
  EXPECT_FALSE(tab(app, Value::parse(R"({"index": 0})")));
  EXPECT_FALSE(tab(app, Value::object()));
}

TEST_F(BodiesTest, RoleAndHoldMarksNeedEverySelectedObject) {
  const Value none = Value::object();
  const auto sewn = bodies::checked("object.role.sewn");
  const auto reference = bodies::checked("object.role.reference");
  const auto held = bodies::checked("object.hold_references");
  // An empty selection must not pass as "every object is sewn".
  EXPECT_FALSE(sewn(app, none));  // nothing selected
  select_squares(2);
  EXPECT_TRUE(sewn(app, none));
  EXPECT_FALSE(reference(app, none));
  // A mixed selection shows no role mark at all: one sewn object and one reference leave both
  // marks off.
  app.front.design.get(app.front.selection[0])->set_role(design::RoleKind::Reference);
  EXPECT_FALSE(sewn(app, none));
  EXPECT_FALSE(reference(app, none));
  EXPECT_FALSE(held(app, none));  // a sewn object among them
  app.front.design.get(app.front.selection[1])->set_role(design::RoleKind::Reference);
  EXPECT_TRUE(reference(app, none));
  EXPECT_TRUE(held(app, none));
  // Unlocking a single reference clears the mark for the whole selection. role can be reached here
  // because set_role gave this object a role a few lines above.
  app.front.design.get(app.front.selection[1])->role->unlocked = true;
  EXPECT_FALSE(held(app, none));
}

TEST_F(BodiesTest, TabRowsAreCheckedOnTheFrontTab) {
  // Three new designs beside the one open from the start make four tabs, with the fourth in front.
  // Two rows are then marked at once, the one for place 4 and the one for the last.
  for (int i = 0; i < 3; ++i) new_design(app, host);
  const Value none = Value::object();
  EXPECT_TRUE(bodies::checked("window.design.last")(app, none));
  EXPECT_TRUE(bodies::checked("window.design.4")(app, none));
  EXPECT_FALSE(bodies::checked("window.design.1")(app, none));
  switch_tab(app, 0, host);
  EXPECT_TRUE(bodies::checked("window.design.1")(app, none));
  EXPECT_FALSE(bodies::checked("window.design.last")(app, none));
}

// ---- labels ----

TEST_F(BodiesTest, LabelsFollowTheSelection) {
  const auto array = bodies::label("object.array");
  const auto convert = bodies::label("object.convert.stitches");
  EXPECT_EQ(array(app), "Array…");
  EXPECT_EQ(bodies::label("object.skip_copy")(app), "Skip this copy");
  select_squares(1);
  design::ArrayRec record;
  // The label changes because the selected square is now a member of an array record; nothing
  // about the square itself is different.
  record.members = app.front.selection;
  record.offsets = {{0, 0}, {200, 0}};
  app.front.design.arrays.push_back(record);
  EXPECT_EQ(array(app), "Edit array…");

  EXPECT_EQ(convert(app), "To plain stitches");
  // An empty list still counts as hand edits: the label asks whether manual is set, not whether it
  // holds stitches.
  app.front.design.get(app.front.selection[0])->manual = std::vector<design::ManualStitch>{};
  EXPECT_EQ(convert(app), "To plain stitches (keeps hand edits)");
  // The new square joins the hand-edited one in the selection. With one object that has no hand
  // edits among them, the label goes back to the plain wording.
  select_squares(1);
  EXPECT_EQ(convert(app), "To plain stitches");
}

// ---- told bodies ----

TEST_F(BodiesTest, ZoomingIsAboutTheViewByAQuarterOrAFifth) {
  app.front.camera.zoom = 2.0;
  EXPECT_TRUE(told(app, "view.zoom_in").ok);
  // Zooming in multiplies by 1.25, so 2.0 becomes 2.5.
  EXPECT_DOUBLE_EQ(app.front.camera.zoom, 2.5);
  EXPECT_TRUE(told(app, "view.zoom_out").ok);
  // Single precision's 0.8, as the toolkit's zoom steps are.
  EXPECT_DOUBLE_EQ(app.front.camera.zoom, 2.5 * 0.800000011920929);
}

TEST_F(BodiesTest, TabRowsPickAPlaceOrTheLast) {
  // Four tabs in all, so the indices run from 0 to 3.
  for (int i = 0; i < 3; ++i) new_design(app, host);
  switch_tab(app, 0, host);
  EXPECT_TRUE(told(app, "window.design.last").ok);
  EXPECT_EQ(app.front_index, 3u);
  // There is no sixth tab. The run still answers ok and the front stays at index 3, where the row
  // before left it.
  EXPECT_TRUE(told(app, "window.design.6").ok);
  EXPECT_EQ(app.front_index, 3u);
  // Row names count from 1 and front_index from 0, so place 2 is index 1.
  EXPECT_TRUE(told(app, "window.design.2").ok);
  EXPECT_EQ(app.front_index, 1u);
}

TEST_F(BodiesTest, SewOutSteps) {
  struct Case {
    std::string_view id;
    bool held;
    std::size_t position;
    std::size_t expected;
  };
  // The position runs from 0 to 500, both included, and stops at the ends: 495 + 10 gives 500 and
  // 5 - 10 gives 0. When the sew-out was not held, the stored position is ignored: back starts
  // from the end, 500 - 1 = 499 and 500 - 10 = 490, and forward starts from 0, so a stored 300
  // still gives 1.
  const std::vector<Case> cases = {
      {"play.step_back", false, 0, 499}, {"play.step_forward", false, 300, 1}, {"play.forward_10", true, 495, 500},
      {"play.back_10", true, 5, 0},      {"play.back_10", false, 0, 490},      {"play.step_back", true, 0, 0},
  };
  for (const Case& c : cases) {
    BodyCase t;
    t.app.front.plan.stitches.resize(500);
    t.app.front.replan = false;  // the plan is current: settling keeps it
    t.app.front.sewout.held = c.held;
    t.app.front.sewout.position = c.position;
    // Starts as playing so that the check below proves that a step stops playback.
    t.app.front.sewout.playing = true;
    if (!c.held) {
      // The rows need the sew-out shown; the body itself starts from the end or the start.
      const auto body = bodies::run(c.id);
      const Value none = Value::object();
      ASSERT_TRUE(body(t.app, {c.id, none, Origin::Window}));
    } else {
      ASSERT_TRUE(told(t.app, c.id).ok);
    }
    EXPECT_EQ(t.app.front.sewout.position, c.expected) << c.id << " from " << c.position;
    // Holds for the cases that began without it as well, so stepping is itself a way into the
    // sew-out.
    EXPECT_TRUE(t.app.front.sewout.held);
    EXPECT_FALSE(t.app.front.sewout.playing);
  }
  // Back on the fixture's own app, which the loop never touched. The row is refused unless the
  // sew-out is shown, so held has to be set first.
  app.front.sewout.held = true;
  EXPECT_TRUE(told(app, "play.toggle").ok);
  EXPECT_TRUE(app.front.sewout.playing);
  EXPECT_TRUE(told(app, "play.toggle").ok);
  EXPECT_FALSE(app.front.sewout.playing);
}

TEST_F(BodiesTest, ToolRowsChooseTheToolAsSetToolDoes) {
  select_squares(3);
  // Leaves a half-drawn line behind, to show that choosing a tool by its row also clears the draft
  // and cuts the three selected squares down to one.
  app.front.draft.points = {{1, 1}};
  EXPECT_TRUE(told(app, "tool.points").ok);
  EXPECT_EQ(app.tool, Tool::Points);
  EXPECT_EQ(app.front.selection.size(), 1u);
  EXPECT_TRUE(app.front.draft.empty());
  EXPECT_TRUE(told(app, "tool.pan").ok);
  EXPECT_EQ(app.tool, Tool::Pan);
}

TEST_F(BodiesTest, AngleRowsTurnTheFills) {
  const ObjectId id = select_new(square(0, 0, 10));
  // The far row turns by 15 and the plain one by 1, so the angle goes from 30 to 45 and then to
  // 44.
  app.front.design.get(id)->params.angle = 30.0;
  EXPECT_TRUE(told(app, "object.angle.plus_far").ok);
  EXPECT_EQ(app.front.design.get(id)->params.angle, 45.0);
  EXPECT_TRUE(told(app, "object.angle.minus").ok);
  EXPECT_EQ(app.front.design.get(id)->params.angle, 44.0);
  // A satin has no direction to turn: the run fails with the edit's own sentence.
  app.front.selection = {add(path(0, false), Style::Satin)};
  const Answer refused = told(app, "object.angle.plus");
  EXPECT_EQ(
      refused.text,
      "The selected objects have no stitch direction to turn (satins follow their column, contours their outline)");
}

TEST_F(BodiesTest, PasteTakesTheEventsTextAndLeavesForeignTextAlone) {
  app.press_text = "text from another program";
  const Value none = Value::object();
  // Called directly, because with nothing copied and no typing the registry would refuse the row
  // before its body could see the text.
  EXPECT_TRUE(bodies::run("edit.paste")(app, {"edit.paste", none, Origin::Window}));
  // The text is used up even though nothing is pasted from it, so it can't be picked up again by a
  // later paste. Foreign text also raises no message.
  EXPECT_FALSE(app.press_text);
  EXPECT_TRUE(app.toasts.empty());
  app.typing = true;  // the row is available while typing
  EXPECT_TRUE(told(app, "edit.paste").ok) << "with nothing copied, pasting while typing changes nothing";
  EXPECT_TRUE(app.front.design.objects.empty());
}

TEST_F(BodiesTest, AppearanceModesAreTheExactLowerCaseWords) {
  // The stored mode is the system's: "Dark" asks for it again, which is no change.
  for (const char* mode : {"Dark", "DARK", "system", ""}) {
    // Emptied on each pass, so a message from one word is not counted against the next.
    app.toasts.clear();
    EXPECT_TRUE(told(app, "view.appearance", Value::parse(std::string(R"({"mode": ")") + mode + "\"}")).ok);
    EXPECT_TRUE(app.toasts.empty()) << mode;
  }
  using tavelo::production::Appearance;
  EXPECT_EQ(app.library.appearance, Appearance::System);
  for (const auto& [mode, chosen] : {std::pair{"dark", Appearance::Dark}, std::pair{"light", Appearance::Light}}) {
    EXPECT_TRUE(told(app, "view.appearance", Value::parse(std::string(R"({"mode": ")") + mode + "\"}")).ok);
    EXPECT_EQ(app.library.appearance, chosen) << mode;
  }
  // After the loop the stored mode is Light, so this shows what the first loop could not: an
  // unknown word selects the system's mode and does not keep the current one.
  EXPECT_TRUE(told(app, "view.appearance", Value::parse(R"({"mode": "Dark"})")).ok);
  EXPECT_EQ(app.library.appearance, Appearance::System);
}

TEST_F(BodiesTest, ThePaletteOpensOnlyFromTheWindow) {
  EXPECT_TRUE(window(app, "app.command_search").ok);
  // This flag is enough to hold back told runs, whose refusal speaks of a sheet or Preferences
  // although it is the palette that is open.
  EXPECT_TRUE(app.command_search_open);
  // With it open every told run waits.
  EXPECT_EQ(told(app, "design.centre").text, "design.centre waits: a sheet or Preferences is open in Tavelo's window");
}

TEST_F(BodiesTest, StepRowsReplyWhetherTheyMovedOn) {
  app.tool = Tool::Points;
  select_new(path(0, true));
  // Onto a point first, then round the ring until the steps run out.
  EXPECT_EQ(window(app, "edit.previous_point").text, R"({"stepped":true})");
  // Counts the run above as the first step. The loop ends on the first reply that is not
  // stepped:true, and the bound of 50, far more than the ring's three points need, keeps a ring
  // that never ends from hanging the test.
  int steps = 1;
  while (window(app, "edit.previous_point").text == R"({"stepped":true})" && steps < 50) ++steps;
  EXPECT_LT(steps, 50) << "stepping never ends";
  EXPECT_EQ(window(app, "edit.previous_point").text, R"({"stepped":true})") << "a new round starts after the end";
}

}  // namespace
