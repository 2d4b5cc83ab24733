/*
 * Exercises the workflow scripting of the application state: `Scripted` parses checks, runs
 * commands, reads state and maps design points to the screen, and file panels take answers queued
 * by a script. The tests change `app` directly and read it back through `Scripted`, so expected
 * texts are compared word for word. Run marks belong to a thread, so the panel tests play a script
 * on a thread of their own. The last group makes whole windows with a script named in the
 * environment, steps them frame by frame on a hand-moved clock, and turns a process exit into an
 * exception whose status can be checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "app/state/commands/command_table.hpp"
#include "app/state/core/menu_action.hpp"
#include "app/state/agents/workflow.hpp"
#include "app/state/documents/artwork.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/documents/export.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/production/worksheet.hpp"
#include "lettering/lettering.hpp"
#include "product/tavelo.hpp"
#include "project/project.hpp"
#include "app/state/state_support.hpp"
#include "zorl/workflow/flags.hpp"
#include "app/state/commands/exec.hpp"
#include "app/state/commands/support.hpp"
#include "app/state/documents/files.hpp"
#include "app/state/documents/quitting.hpp"

namespace {

using namespace state_test;
using tavelo::ThreadIndex;
using tavelo::app::workflow::Check;
using tavelo::app::workflow::Scripted;
using zorl::workflow::Point;
using zorl::workflow::ScreenPos;
using Value = zorl::core::json::Value;
namespace design = tavelo::design;

// `scripted` is built over the `app` of the `StateTest` base, which exists first because bases are
// constructed before members. The commands are attached in the constructor body, before a test
// body runs.
struct WorkflowApp : ::testing::Test, StateTest {
  WorkflowApp() { tavelo::app::commands::attach(app); }
  Scripted scripted{app};
};

// ---- the script forms of the application's checks ----

TEST_F(WorkflowApp, ExpectLinesOfTheApplicationsOwnParse) {
  using Parsed = zorl::workflow::CheckParse<Check>;
  // A parse has three outcomes: a check the application owns, an error sentence for words it owns
  // but cannot read, and an empty optional that leaves the words to the library. `check`, `error`
  // and `theirs` build one of each, so a row shows which side answers.
  const auto check = [](Check c) -> Parsed { return std::optional<Check>{c}; };
  const auto error = [](std::string text) -> Parsed { return std::unexpected(std::move(text)); };
  const Parsed theirs = std::optional<Check>{};
  struct Case {
    std::vector<std::string> words;
    Parsed want;
  };
  // Whether a malformed line is an error here or is passed on depends on its leading words.
  // "stitches >" with no number is the application's error, while "stitches >= 5" and "stitches 5"
  // are handed on because the ">" is not matched. Matching is case-sensitive, so "Angle 45" is
  // handed on too.
  const std::vector<Case> cases = {
      // Degrees in the script's number forms; words after them are passed over.
      {{"angle", "45"}, check(Check{Check::Angle{45.0}})},
      {{"angle", "-12.5"}, check(Check{Check::Angle{-12.5}})},
      {{"angle", "+7"}, check(Check{Check::Angle{7.0}})},
      {{"angle", "1e2"}, check(Check{Check::Angle{100.0}})},
      {{"angle", ".5"}, check(Check{Check::Angle{0.5}})},
      {{"angle", "30", "degrees", "please"}, check(Check{Check::Angle{30.0}})},
      {{"angle"}, error("expect angle wants degrees")},
      {{"angle", "north"}, error("expect angle wants degrees")},
      {{"angle", "45°"}, error("expect angle wants degrees")},
      {{"angle", "45,5"}, error("expect angle wants degrees")},  // no locale's comma
      {{"angle", "0x10"}, error("expect angle wants degrees")},
      {{"angle", "+-5"}, error("expect angle wants degrees")},
      {{"angle", ""}, error("expect angle wants degrees")},
      // Counts: digits with one optional "+", within 64 bits.
      {{"stitches", ">", "1000"}, check(Check{Check::Stitches{1000}})},
      {{"stitches", ">", "+500"}, check(Check{Check::Stitches{500}})},
      {{"stitches", ">", "0"}, check(Check{Check::Stitches{0}})},
      {{"stitches", ">", "18446744073709551615"}, check(Check{Check::Stitches{18446744073709551615u}})},
      {{"stitches", ">", "18446744073709551616"}, error("18446744073709551616: expected a number")},
      {{"stitches", ">", "-5"}, error("-5: expected a number")},
      {{"stitches", ">", "++5"}, error("++5: expected a number")},
      {{"stitches", ">", "5.0"}, error("5.0: expected a number")},
      {{"stitches", ">", "1e3"}, error("1e3: expected a number")},
      {{"stitches", ">", "x"}, error("x: expected a number")},
      {{"stitches", ">"}, error("expect stitches > wants a number")},
      // Object names in sewing order.
      {{"order", "Fill 2", "Satin 1"}, check(Check{Check::Order{{"Fill 2", "Satin 1"}}})},
      {{"order"}, error("expect order wants object names")},
      // Everything else is the library's to read, malformed or not.
      {{"stitches", "5"}, theirs},
      {{"stitches", ">=", "5"}, theirs},
      {{"stitches"}, theirs},
      {{"Angle", "45"}, theirs},
      {{"objects", "3"}, theirs},
      {{"objects", ">", "0"}, theirs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.words, " ")));
    EXPECT_EQ(Scripted::parse_check(c.words), c.want);
  }
}

// ---- commands ----

TEST_F(WorkflowApp, CommandsRunAsThePersonOrOnTheirBehalfByTheCallerKind) {
  // `kind` is the caller: `workflow_caller` for the script, 0 for a menu pick. An empty `text` on
  // a failing row asks just for some sentence, without fixing its wording.
  struct Case {
    std::string name;
    std::string id;
    Value params;
    std::uint8_t kind;
    bool ok;
    std::string text;  // the reply's compact JSON, or the sentence
    std::size_t tabs;  // open afterwards
  };
  const std::vector<Case> cases = {
      {"a new design on the script's behalf", "file.new", Value::object(), zorl::workflow::workflow_caller, true, "{}",
       2},
      {"a window-only row refused to the script", "file.close", Value::object(), zorl::workflow::workflow_caller, false,
       "file.close opens a dialog: it runs from the window", 1},
      {"the same row as a menu pick", "file.new", Value::object(), 0, true, "{}", 2},
      {"an unknown id names the nearest", "file.nwe", Value::object(), zorl::workflow::workflow_caller, false, "", 1},
      {"parameters the row does not take", "file.new", Value{{"path", 3}}, zorl::workflow::workflow_caller, false, "",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own application, because `file.new` leaves a second tab open and the tab
    // counts are taken from a start of one.
    StateTest t;
    tavelo::app::commands::attach(t.app);
    Scripted s{t.app};
    const Value before = c.params;
    const auto reply = s.run_command(c.id, c.params, c.kind);
    // This has to be fatal: the branches below read the value or the error according to `c.ok`,
    // and reading the wrong side of the `expected` is undefined.
    ASSERT_EQ(reply.has_value(), c.ok) << (reply ? reply->dump() : reply.error());
    if (c.ok) {
      EXPECT_EQ(reply->dump(), c.text);
    } else if (!c.text.empty()) {
      EXPECT_EQ(reply.error(), c.text);
    } else {
      EXPECT_FALSE(reply.error().empty());
    }
    // Running a command must leave the caller's parameters as they were, on success and on refusal
    // alike.
    EXPECT_EQ(c.params, before);
    EXPECT_EQ(t.app.tab_count(), c.tabs);
  }
}

TEST_F(WorkflowApp, AnUnknownCommandsSentenceNamesTheNearestId) {
  const auto reply = scripted.run_command("file.nwe", Value::object(), zorl::workflow::workflow_caller);
  ASSERT_FALSE(reply);
  // Two letters are swapped in the id asked for, and the sentence has to contain the real id. The
  // rest of the wording stays free.
  EXPECT_NE(reply.error().find("file.new"), std::string::npos) << reply.error();
}

// ---- what the library's checks read ----

TEST_F(WorkflowApp, TheStateIsReadFromTheFrontDocument) {
  // First the values of an untouched start: one open document, nothing in it, nothing selected and
  // no unsaved change.
  EXPECT_EQ(scripted.tool(), "Select");
  EXPECT_EQ(scripted.front(), app.front.tab_name());
  EXPECT_EQ(scripted.object_count(), 0u);
  EXPECT_EQ(scripted.selected_count(), 0u);
  EXPECT_FALSE(scripted.unsaved());
  EXPECT_EQ(scripted.open_documents(), 1u);
  EXPECT_TRUE(scripted.toasts().empty());

  set_tool(app, tavelo::app::Tool::Measure);
  select_squares(2);
  // Added without being selected, so that the object count (3) and the selected count (2) differ
  // and a mix-up of the two would show.
  add(square(60, 0, 10));
  app.front.edited = true;
  app.toast("first");
  app.toast_err("second");
  EXPECT_EQ(scripted.tool(), "Measure");
  EXPECT_EQ(scripted.object_count(), 3u);
  EXPECT_EQ(scripted.selected_count(), 2u);
  EXPECT_TRUE(scripted.unsaved());
  EXPECT_EQ(scripted.toasts(), (std::vector<std::string>{"first", "second"}));

  // A second tab comes to the front: the counts and the name are the new one's.
  app.push_tab(app.blank_doc(design_with("Roses", 1)), host);
  // The first tab still holds three objects, two selected, and an edit, so the values below can
  // come only from the new front document.
  EXPECT_EQ(scripted.open_documents(), 2u);
  EXPECT_EQ(scripted.front(), "Roses");
  EXPECT_EQ(scripted.object_count(), 1u);
  EXPECT_EQ(scripted.selected_count(), 0u);
  EXPECT_FALSE(scripted.unsaved());
}

TEST_F(WorkflowApp, EveryToolHasItsName) {
  using tavelo::app::Tool;
  // The names are what a script compares with, so they are written out here. A new tool is covered
  // only once it has a row in this table.
  const std::vector<std::pair<Tool, std::string>> tools = {
      {Tool::Select, "Select"}, {Tool::Points, "Points"}, {Tool::Stitches, "Stitches"}, {Tool::Run, "Run"},
      {Tool::Satin, "Satin"},   {Tool::Width, "Width"},   {Tool::Fill, "Fill"},         {Tool::Shape, "Shape"},
      {Tool::Text, "Text"},     {Tool::Angle, "Angle"},   {Tool::Measure, "Measure"},   {Tool::Pan, "Pan"},
  };
  for (const auto& [tool, name] : tools) {
    app.tool = tool;
    EXPECT_EQ(scripted.tool(), name);
  }
}

TEST_F(WorkflowApp, FontsOfTheSelectedLettering) {
  EXPECT_EQ(scripted.font(), std::nullopt) << "nothing selected";
  select_new(square(0, 0, 10));
  EXPECT_EQ(scripted.font(), std::nullopt) << "not lettering";

  // Adds a lettering object with the given font and makes it the whole selection. Earlier ones
  // stay in the design, unselected, so each call changes which font is asked for.
  const auto lettering = [&](std::optional<std::string> font) {
    design::Lettering l = design::Lettering::make("Ab", {0, 0}, 10.0);
    l.font = std::move(font);
    app.front.selection = {app.front.design.add(design::Text{std::move(l)}, Style::SatinFill, ThreadIndex{0})};
  };
  lettering(std::nullopt);
  EXPECT_EQ(scripted.font(), "Built-in Sans");
  lettering("/usr/share/fonts/Serif.ttf");
  EXPECT_EQ(scripted.font(), "/usr/share/fonts/Serif.ttf");
  // A stitch font the cache has not loaded is named as stored; asking never loads it.
  lettering("stitched:script-a");
  EXPECT_EQ(scripted.font(), "stitched:script-a");
  // The application may have no font cache at all, which also means that nothing was loaded. If
  // there is one, its table must still be empty after the question.
  if (app.fonts) {
    EXPECT_TRUE(app.fonts->stitch_font_table().empty());
  }

  // A stitch font the cache holds is named as its folder names it.
  const std::filesystem::path folder = scratch / "script-a";
  test_support::write_file(folder / "font.json", R"({"name":"Flowing Script","cap_height_mm":10})");
  test_support::write_file(
      folder / "U+0041.json",
      R"({"pieces":[{"shape":{"Run":{"pts":[{"x":0,"y":0},{"x":2,"y":-5}]}},"style":"Run","params":{}}]})");
  // A cache is made here only if the application has none. Its callback returns no folders, so the
  // font has to be found by the full path given below.
  if (!app.fonts) app.fonts = std::make_unique<tavelo::lettering::FontCache>([] { return std::vector<std::filesystem::path>{}; });
  // Loads the font into the cache, which has to happen before `font()` is asked: that call does
  // not load, and would give the stored "stitched:" text instead of the name in `font.json`.
  ASSERT_NE(app.fonts->stitch_font(folder.string()), nullptr);
  lettering("stitched:" + folder.string());
  EXPECT_EQ(scripted.font(), "Flowing Script");
  // One that failed to load keeps its stored text.
  ASSERT_EQ(app.fonts->stitch_font((scratch / "missing").string()), nullptr);
  lettering("stitched:" + (scratch / "missing").string());
  EXPECT_EQ(scripted.font(), "stitched:" + (scratch / "missing").string());
}

// ---- where a design point is on screen ----

TEST_F(WorkflowApp, DesignPointsMapThroughTheCanvasAndItsCamera) {
  // `want` follows from the canvas centre plus the pan plus zoom times the distance from `centre`.
  // In the zoom row x is 300 + (14 - 10) * 2.5 = 310 and y is 200 + (18 - 20) * 2.5 = 195. In the
  // flipped row y is subtracted: 200 - 4 * 2 = 192.
  struct Case {
    std::string name;
    double zoom;
    zorl::canvas::Point pan;
    zorl::canvas::Point centre;
    bool flip;
    Point at;
    ScreenPos want;
  };
  // The canvas spans (100, 50) to (500, 350): its centre is (300, 200).
  const std::vector<Case> cases = {
      {"the world centre at the canvas centre", 1.0, {0, 0}, {0, 0}, false, {0, 0}, {300.0f, 200.0f}},
      {"zoom scales the distance from the world centre", 2.5, {0, 0}, {10, 20}, false, {14, 18}, {310.0f, 195.0f}},
      {"the pan moves everything", 1.0, {-40, 12}, {0, 0}, false, {5, 5}, {265.0f, 217.0f}},
      {"a flipped camera turns y over", 2.0, {0, 0}, {0, 0}, true, {3, 4}, {306.0f, 192.0f}},
  };
  app.canvas_rect = tavelo::app::Rect{100.0f, 50.0f, 500.0f, 350.0f};
  // The same rectangle as `canvas_rect`, in the type the camera takes. The two must be changed
  // together, or the comparison with the drawn point would be between different canvases.
  const zorl::canvas::Box screen{{100.0, 50.0}, {500.0, 350.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.front.camera.zoom = c.zoom;
    app.front.camera.pan = c.pan;
    app.front.camera.centre = c.centre;
    app.front.camera.flip_y = c.flip;
    const auto got = scripted.screen_at(c.at);
    ASSERT_TRUE(got);
    EXPECT_FLOAT_EQ(got->x, c.want.x);
    EXPECT_FLOAT_EQ(got->y, c.want.y);
    // The same place the canvas draws the point at.
    const zorl::canvas::Point drawn = app.front.camera.world_to_screen(screen, c.at.x, c.at.y);
    // A looser tolerance than above, because a float screen position is compared with the camera's
    // double result.
    EXPECT_NEAR(got->x, drawn.x, 1e-3);
    EXPECT_NEAR(got->y, drawn.y, 1e-3);
  }
}

TEST_F(WorkflowApp, NoScreenPointBeforeTheCanvasHasAPlaceOrForNoNumber) {
  app.canvas_rect = tavelo::app::Rect::empty();
  EXPECT_EQ(scripted.screen_at({0, 0}), std::nullopt);
  app.canvas_rect = tavelo::app::Rect{0.0f, 0.0f, 400.0f, 300.0f};
  // Shows that the rectangle is now good enough to map a point, so the two refusals that follow
  // are due to the coordinates and not to the canvas.
  EXPECT_TRUE(scripted.screen_at({0, 0}));
  EXPECT_EQ(scripted.screen_at({std::numeric_limits<double>::quiet_NaN(), 0}), std::nullopt);
  EXPECT_EQ(scripted.screen_at({std::numeric_limits<double>::infinity(), 0}), std::nullopt);
}

// ---- the application's checks ----

TEST_F(WorkflowApp, StitchDirectionsCompareAroundTheCircle) {
  EXPECT_EQ(scripted.check(Check{Check::Angle{45}}), std::unexpected(std::string("nothing is selected")));
  // `result` holds the angle found, as stored and not brought into one turn, to one decimal. On
  // failure the sentence adds the wanted angle.
  struct Case {
    double angle;
    double wanted;
    std::expected<std::string, std::string> result;
  };
  // The difference is taken around the circle, and half a degree still passes. For 0.2 and 359.8
  // the plain difference is 359.6, which is 0.4 the short way round. For 404.8 and 45 it is 359.8,
  // so 0.2. An angle of 45.6 is 0.6 from 45 and fails, and 10 against 190 is as far off as two
  // directions can be.
  const std::vector<Case> cases = {
      {45.0, 45.0, "45.0°"},
      {45.0, 45.5, "45.0°"},
      {45.0, 44.4, std::unexpected(std::string("the stitch direction is 45.0°, not 44.4°"))},
      {0.2, 359.8, "0.2°"},        // across 0
      {359.8, 0.2, "359.8°"},
      {180.0, -180.0, "180.0°"},   // one turn apart
      {90.0, 810.0, "90.0°"},      // two turns apart
      {10.0, 190.0, std::unexpected(std::string("the stitch direction is 10.0°, not 190°"))},  // opposite
      {12.25, 90.0, std::unexpected(std::string("the stitch direction is 12.2°, not 90°"))},  // half to even
      // Within half a degree either way, also a turn away; the found angle to one decimal.
      {44.6, 45.0, "44.6°"},
      {404.8, 45.0, "404.8°"},
      {45.6, 45.0, std::unexpected(std::string("the stitch direction is 45.6°, not 45°"))},
      {44.96, 45.0, "45.0°"},
      {44.5, 45.0, "44.5°"},  // exactly half a degree off
      {359.7, 0.0, "359.7°"},
      {-0.4, 0.0, "-0.4°"},
      {-359.8, 0.0, "-359.8°"},
      {0.0, -359.6, "0.0°"},
      {-180.2, 180.0, "-180.2°"},
      {-179.0, 180.0, std::unexpected(std::string("the stitch direction is -179.0°, not 180°"))},
      // The wanted angle as the script wrote it, no digits added.
      {10.0, 12.5, std::unexpected(std::string("the stitch direction is 10.0°, not 12.5°"))},
      {10.0, -0.25, std::unexpected(std::string("the stitch direction is 10.0°, not -0.25°"))},
      {10.0, 720.0, std::unexpected(std::string("the stitch direction is 10.0°, not 720°"))},
  };
  // Of the two squares the loop changes the angle of this one alone, so the expected texts hold
  // only if the check reads this object and not the other.
  const tavelo::ObjectId id = select_new(square(0, 0, 10));
  select_new(square(20, 0, 10));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    SCOPED_TRACE(c.wanted);
    // The object is looked up by id on every pass, so no pointer into the design is kept while the
    // checks run.
    app.front.design.get(id)->params.angle = c.angle;
    EXPECT_EQ(scripted.check(Check{Check::Angle{c.wanted}}), c.result);
  }
  // Comparisons with NaN are false, so a test written as "too far off" would let this angle
  // through. It has to count as a mismatch; the sentence itself is left open.
  app.front.design.get(id)->params.angle = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(scripted.check(Check{Check::Angle{0}}));
  // A selection whose first id names no object any more (deleted under it) is none.
  app.front.selection = {tavelo::ObjectId{9999}, id};
  // The second id still names a live object, yet the check does not fall back to it: the first id
  // decides.
  EXPECT_EQ(scripted.check(Check{Check::Angle{45}}), std::unexpected(std::string("nothing is selected")));
}

TEST_F(WorkflowApp, StitchCountsRebuildFirstAndCountPlainStitchesOnly) {
  // With no objects the count is 0, and since the count has to be greater than the number, even
  // "over 0" fails.
  EXPECT_EQ(scripted.check(Check{Check::Stitches{0}}), std::unexpected(std::string("0 stitches, not over 0")));
  add(square(0, 0, 20));
  // Marks the plan as out of date. Without a new plan the check would count the stitches of the
  // empty design and fail.
  app.front.replan = true;
  // The check plans the new object itself.
  const auto counted = scripted.check(Check{Check::Stitches{0}});
  ASSERT_TRUE(counted) << counted.error();
  std::uint64_t plain = 0;
  // Counts the needle drops independently of the check, leaving out every other kind of record.
  for (const auto& s : app.front.plan.stitches) plain += s.cmd == tavelo::pattern::Cmd::Stitch ? 1u : 0u;
  // Makes sure the plan does hold other records. Otherwise a check that counted every record would
  // give the same number and go unnoticed.
  EXPECT_LT(plain, app.front.plan.stitches.size());
  EXPECT_EQ(*counted, std::to_string(plain));
  // The tightest pass and the tightest failure: one below the count succeeds, the count itself
  // does not. `plain` is unsigned, so `plain - 1` relies on the count over 0 having passed above.
  EXPECT_EQ(scripted.check(Check{Check::Stitches{plain - 1}}), std::to_string(plain));
  EXPECT_EQ(scripted.check(Check{Check::Stitches{plain}}),
            std::unexpected(std::to_string(plain) + " stitches, not over " + std::to_string(plain)));
}

TEST_F(WorkflowApp, OrderComparesTheLeadingObjectsByName) {
  app.front.design.objects.clear();
  // Appends a square and names it. The order of these calls is the sewing order the checks below
  // compare with.
  const auto named = [&](std::string name) { app.front.design.get(add(square(0, 0, 5)))->name = std::move(name); };
  named("B");
  named("C");
  named("A");
  // A shorter list is compared with the start of the design, so the third object, A, plays no part
  // here.
  EXPECT_EQ(scripted.check(Check{Check::Order{{"B", "C"}}}), std::string("B, C"));
  EXPECT_EQ(scripted.check(Check{Check::Order{{"B", "C", "A"}}}), std::string("B, C, A"));
  // The same three names in another order fail, and the sentence gives the order the design really
  // has.
  EXPECT_EQ(scripted.check(Check{Check::Order{{"A", "B", "C"}}}),
            std::unexpected(std::string("the design sews B, C, A first")));
  // Asking for more objects than the design holds fails although the first three match, and the
  // sentence lists the three there are.
  EXPECT_EQ(scripted.check(Check{Check::Order{{"B", "C", "A", "D"}}}),
            std::unexpected(std::string("the design sews B, C, A first")));
}

TEST_F(WorkflowApp, StitchCountsMustBeStrictlyOverTheNumber) {
  using tavelo::pattern::Cmd;
  add(square(0, 0, 20));
  // Brings the plan up to date for the square first, so that `plan_of` then only swaps the stitch
  // records inside a finished plan.
  app.rebuild();
  // A plan of 1001 needle drops among the other records, already current.
  const auto plan_of = [&](std::size_t drops) {
    std::vector<tavelo::pattern::Stitch> records;
    for (std::size_t i = 0; i < drops; ++i) {
      records.push_back({static_cast<std::int32_t>(i), 0, Cmd::Stitch});
      // Puts four other records after every hundredth drop, starting with the first. For 1001
      // drops that is 11 groups, 44 records, and with the end record 1046 in all. For 1000 drops
      // it is 1041, so a check that counted everything would wrongly pass the "1000 over 1000"
      // row.
      if (i % 100 == 0) {
        records.push_back({0, 0, Cmd::Jump});
        records.push_back({0, 0, Cmd::Trim});
        records.push_back({0, 0, Cmd::ColorChange});
        records.push_back({0, 0, Cmd::Stop});
      }
    }
    records.push_back({0, 0, Cmd::End});
    app.front.plan.stitches = std::move(records);
    // Keeps the hand-made records: with the flag set, the check would plan the square again and
    // replace them.
    app.front.replan = false;
  };
  struct Case {
    std::size_t drops;
    std::uint64_t over;
    std::expected<std::string, std::string> want;
  };
  // The rows stand on both sides of the limit and exactly on it. The last one uses the largest
  // 64-bit number, where a comparison written as "at least one more" would wrap round to 0 and
  // pass.
  const std::vector<Case> cases = {
      {1001, 1000, "1001"},
      {1000, 1000, std::unexpected(std::string("1000 stitches, not over 1000"))},
      {999, 1000, std::unexpected(std::string("999 stitches, not over 1000"))},
      {1, 0, "1"},
      {1001, 18446744073709551615u, std::unexpected(std::string("1001 stitches, not over 18446744073709551615"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drops);
    plan_of(c.drops);
    EXPECT_EQ(scripted.check(Check{Check::Stitches{c.over}}), c.want);
  }
}

// ---- file panels while a script drives the run ----

// The run marks belong to the thread that sets them; a script's run is played on a thread
// of its own so that the other tests still see no script.
void on_a_scripted_thread(const std::function<void()>& body) {
  // The run is marked as started before `body`, so panels opened in it look for queued answers.
  // Joining keeps everything `body` refers to alive and means the caller and the script do not
  // touch the application at the same time. An exception leaving `body` would end the process, and
  // a fatal assertion in it returns from `body` alone.
  std::thread([&] {
    zorl::workflow::start_running();
    body();
  }).join();
}

TEST_F(WorkflowApp, EveryFilePanelTakesTheScriptsAnswerAndNoneOpens) {
  // `ask` goes through the same function or menu action that opens the panel outside a script,
  // whatever its other arguments are.
  struct Entry {
    std::string name;
    std::function<void(tavelo::app::App&, FakeHost&)> ask;
  };
  const std::vector<Entry> entries = {
      {"open a design", [](auto& a, auto& h) { open_project_dialog(a, h); }},
      {"insert a design",
       [](auto& a, auto&) { exec(a, tavelo::app::MenuAction{tavelo::app::MenuAction::Tag::InsertDesign}); }},
      {"save as", [](auto& a, auto&) { save_project(a, true); }},
      {"save an untitled design", [](auto& a, auto&) { save_project(a, false); }},
      {"import artwork", [](auto& a, auto&) { pick_artwork(a); }},
      {"import machine files", [](auto& a, auto&) { pick_embroidery(a); }},
      {"export", [](auto& a, auto&) { export_design(a); }},
      {"print the worksheet", [](auto& a, auto&) { export_worksheet(a); }},
      {"export cut lines", [](auto& a, auto&) { export_cut_lines(a); }},
      {"export a preview", [](auto& a, auto&) { export_png(a); }},
      {"save the support file", [](auto& a, auto&) { save_support_file(a); }},
      {"the folder for one file per name", [](auto& a, auto&) { export_per_name(a); }},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    // New for each entry, so what one panel leaves behind cannot affect the next.
    StateTest t;
    t.app.product = &tavelo::product();
    t.select_new(square(0, 0, 20));
    // Two names, one to a line, for the entry that writes a file per name. The design, the names
    // and the stale plan are set up for all entries alike, because an entry that stopped before
    // asking would leave its answer in the queue and fail below.
    sheet_forms(t.app).personalize.names = "Ann\nBo";
    t.app.front.replan = true;
    on_a_scripted_thread([&] {
      // Cancelled: the dialog takes the answer and nothing is written or opened.
      zorl::workflow::queue_answer(std::nullopt);
      // The queued answer is empty, which stands for a cancelled dialog. It must be taken from the
      // queue, and because there was an answer the dialog is not marked as unanswered.
      e.ask(t.app, t.host);
      EXPECT_TRUE(zorl::workflow::ANSWERS.empty()) << "the panel did not ask for the answer";
      EXPECT_FALSE(zorl::workflow::take_unanswered());
      // With nothing queued the dialog is cancelled and marked for the driver.
      e.ask(t.app, t.host);
      EXPECT_TRUE(zorl::workflow::take_unanswered());
    });
    // Covers both calls, the answered one and the unanswered one: neither the host nor the
    // application may have been given a panel.
    EXPECT_TRUE(t.host.panels_opened.empty());
    EXPECT_TRUE(t.app.panels.empty());
  }
}

TEST_F(WorkflowApp, AnswersGoToTheDialogsInTheOrderQueued) {
  const std::filesystem::path first = scratch / "Roses.tavel";
  const std::filesystem::path second = scratch / "Tulips.tavel";
  // Fatal, because the openings below need real files. The design names differ from each other, so
  // the tab name tells which file was opened.
  ASSERT_TRUE(tavelo::project::save(design_with("Roses", 2), first, "test"));
  ASSERT_TRUE(tavelo::project::save(design_with("Tulips", 3), second, "test"));
  on_a_scripted_thread([&] {
    // Queued long before the dialogs open, and two dialogs in one go.
    zorl::workflow::queue_answer(first);
    zorl::workflow::queue_answer(std::nullopt);
    zorl::workflow::queue_answer(second);
    // Takes the oldest answer. The queue holds Roses, a cancel and Tulips, and each dialog uses up
    // exactly one of them.
    open_project_dialog(app, host);
    EXPECT_EQ(app.front.tab_name(), "Roses");
    open_project_dialog(app, host);  // cancelled
    // Still one tab: Roses took the place of the empty start document, and the cancelled dialog
    // added nothing. Tulips then opens beside Roses, which makes two.
    EXPECT_EQ(app.tab_count(), 1u);
    open_project_dialog(app, host);
    EXPECT_EQ(app.front.tab_name(), "Tulips");
    EXPECT_EQ(app.tab_count(), 2u);
    EXPECT_FALSE(zorl::workflow::take_unanswered());
  });
  EXPECT_TRUE(host.panels_opened.empty());
}

TEST_F(WorkflowApp, WithoutAScriptThePanelsOpenAndNothingIsMarked) {
  open_project_dialog(app, host);
  save_project(app, true);
  // Fatal, since both entries are indexed below. The panels are listed in the order they were
  // asked for, open before save.
  ASSERT_EQ(host.panels_opened.size(), 2u);
  EXPECT_EQ(host.panels_opened[0].filters.front().label, "Tavelo design");
  EXPECT_EQ(host.panels_opened[1].kind, tavelo::app::panel::Kind::Save);
  EXPECT_FALSE(zorl::workflow::take_unanswered());
}

// ---- the run's start and end in the state ----

// How a run's port ended the process; thrown so that the test goes on.
struct Exited {
  // In the tests below it is 2 for a script that does not parse and 1 for a run that failed.
  int status = 0;
};

// What the test and the port share. The port is handed over as a `unique_ptr`, so the test keeps
// its own hold on this record to move the clock and read the errors.
struct RunLog {
  std::string errors;
  double now = 50.0;
};

// The least a run needs from its window: a clock, a place for errors and a way to exit. Everything
// else does nothing or reports nothing, so scripts driven by this port should keep to steps that
// need no controls.
class TestPort final : public zorl::workflow::port::Port {
 public:
  explicit TestPort(std::shared_ptr<RunLog> log) : log_(std::move(log)) {}
  double now() const override { return log_->now; }
  void install_capture() override {}
  std::vector<zorl::workflow::tree::Control> controls() const override { return {}; }
  void raise_click_time(double) override {}
  std::function<void()> waker() const override {
    return [] {};
  }
  void error(std::string_view text) override { log_->errors += text; }
  // A `[[noreturn]]` function must not return, so throwing is the way back to the test. `create`,
  // `frames` and `quit` catch it and hand on the status.
  [[noreturn]] void exit(int status) override { throw Exited{status}; }

 private:
  std::shared_ptr<RunLog> log_;
};

// A frame that takes no input and shows nothing. A step that waits for a screenshot would not get
// one from it.
class TestFrame final : public zorl::workflow::port::Frame {
 public:
  void drop_person_input() override {}
  void add(zorl::workflow::port::Event) override {}
  void add_dropped_file(const std::filesystem::path&) override {}
  std::optional<zorl::workflow::port::Image> take_screenshot() override { return std::nullopt; }
  zorl::workflow::port::Interaction interaction() const override { return {}; }
  std::optional<std::uint64_t> focused() const override { return std::nullopt; }
  bool editing_text() const override { return false; }
  void repaint() override {}
  void repaint_after(double) override {}
  void request_screenshot() override {}
};

struct RunOnState {
  // The window made with the script `text` named by the environment.
  std::optional<int> create(const std::string& text) {
    // The file has to be there before the window is created, because creation is when the named
    // script is read.
    test_support::write_file(script, text);
    // The callback captures `this`, so a `RunOnState` has to stay where it was built for as long
    // as its host may ask for a port.
    host.make_workflow_port = [this] { return std::make_unique<TestPort>(log); };
    try {
      app.emplace(tavelo::app::App::create(host));
    } catch (const Exited& e) {
      // The exit comes out of `App::create`, before `emplace` is entered, so `app` stays empty.
      // `frames` and `quit` dereference it and must not be called after a status was returned
      // here.
      return e.status;
    }
    return std::nullopt;
  }
  // Frames of the run until `frames` have gone or the process would end.
  std::optional<int> frames(int count) {
    TestFrame frame;
    try {
      for (int i = 0; i < count; ++i) {
        // The clock moves only here. Twelve frames take it from 50.0 to 50.24, so a run does not
        // depend on how fast the machine is.
        log->now += 0.02;
        tavelo::app::workflow::Slot::drive_in(*app, frame);
      }
    } catch (const Exited& e) {
      return e.status;
    }
    return std::nullopt;
  }
  std::optional<int> quit() {
    try {
      // Runs the window's exit steps, where the run gives its verdict. No status means the process
      // was left to end in the usual way.
      on_exit(*app);
    } catch (const Exited& e) {
      return e.status;
    }
    return std::nullopt;
  }
  std::string report() const { return test_support::read_file(report_path); }

  // The order of these members matters. The paths are built from `scratch`, and the environment is
  // set before `app` can be created. Destruction goes the other way, so the application goes
  // before its host, and the scratch folder goes last.
  test_support::Scratch scratch;
  std::filesystem::path script = scratch / "run.workflow";
  std::filesystem::path report_path = scratch / "run.log";
  test_support::ScopedEnv data{"TAVELO_DATA_DIR", (scratch / "data").string()};
  test_support::ScopedEnv staging{"TAVELO_SNAPSHOT", std::nullopt};
  test_support::ScopedEnv named{"TAVELO_WORKFLOW", script.string()};
  test_support::ScopedEnv log_named{"TAVELO_WORKFLOW_LOG", report_path.string()};
  std::shared_ptr<RunLog> log = std::make_shared<RunLog>();
  FakeHost host;
  std::optional<tavelo::app::App> app;

  // A started script marks this thread as driven for the rest of the process; the tests
  // after this one on the same thread answer their own file panels.
  ~RunOnState() { zorl::workflow::end_running(); }
};

// The run's state is a struct of its own rather than part of the fixture, so that a test can make
// a second run beside the first.
struct ScriptedRun : ::testing::Test, RunOnState {};

TEST_F(ScriptedRun, TheWindowsCreationStartsTheNamedScript) {
  EXPECT_EQ(create("expect tabs 1\n"), std::nullopt);
  EXPECT_TRUE(app->workflow());
  // A window no script can drive starts none.
  FakeHost plain;
  // The environment still names the script at this point, so the missing `make_workflow_port` is
  // what keeps the run from starting.
  EXPECT_FALSE(tavelo::app::App::create(plain).workflow());
}

TEST_F(ScriptedRun, NoScriptNamedStartsNone) {
  // Hides the name the fixture has set. `create` still writes the script and offers a port, so the
  // missing variable alone is what the result rests on.
  test_support::ScopedEnv unnamed{"TAVELO_WORKFLOW", std::nullopt};
  EXPECT_EQ(create("expect tabs 1\n"), std::nullopt);
  EXPECT_FALSE(app->workflow());
}

TEST_F(ScriptedRun, AScriptThatDoesNotParseEndsTheStartWithStatus2) {
  // The second line is the one that does not parse, and that line number has to appear after the
  // script's path in the error.
  EXPECT_EQ(create("expect tabs 1\ntap-dance now\n"), 2);
  EXPECT_NE(log->errors.find(script.string() + ": line 2:"), std::string::npos) << log->errors;
  // No run was started, so there is no verdict to write: the errors go to the port and not to a
  // report.
  EXPECT_FALSE(std::filesystem::exists(report_path));
}

TEST_F(ScriptedRun, QuittingAfterExpectExitPassesAndBeforeItFails) {
  ASSERT_EQ(create("expect tabs 1\nexpect-exit\nwait \"never\" 60\n"), std::nullopt);
  // Gives the run time to get past `expect-exit` and into the wait. Quitting before that step was
  // reached would count as a failure.
  EXPECT_EQ(frames(12), std::nullopt);
  // The window's own exit steps run, and the verdict leaves the process to end as usual.
  EXPECT_EQ(quit(), std::nullopt);
  EXPECT_NE(report().find("PASSED"), std::string::npos) << report();
  EXPECT_NE(report().find("the app quit, as expected"), std::string::npos) << report();

  // A second run with its own folder, script and report; its environment settings replace those of
  // the first while it lives.
  RunOnState early;
  ASSERT_EQ(early.create("expect tabs 1\nwait \"never\" 60\n"), std::nullopt);
  EXPECT_EQ(early.frames(12), std::nullopt);
  EXPECT_EQ(early.quit(), 1);
  EXPECT_NE(early.report().find("FAILED at line 2"), std::string::npos) << early.report();
  EXPECT_NE(early.report().find("the app quit before the script expected it to"), std::string::npos);
}

}  // namespace
