/*
 * Checks what a command row answers and changes when it is run by a teller, such as an agent, and
 * when the person runs it from the window. Tests call told or window with a row's id and compare
 * the Answer with the toasts, the open sheet, the design and its history; some call Told's
 * functions directly. A long table fixes the order in which reasons for refusing are tried, and
 * the tests after it cover window-only rows, missing values, undo steps and file replies. Table
 * tests build a new app for each row, so one row's state can't decide the next one's answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/state/command_support.hpp"
#include "app/state/commands/command_table.hpp"
#include "formats/formats.hpp"
#include "ops/boolean.hpp"
#include "pattern/pattern.hpp"
#include "project/project.hpp"
#include "zorl/product/product.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/documents/files.hpp"
#include "app/state/shapes/offset_form.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace {

using namespace command_test;
using tavelo::ObjectId;
using tavelo::ThreadIndex;
using tavelo::design::Node;
namespace design = tavelo::design;
namespace fs = std::filesystem;
using Told = zorl::commands::told::Told<App>;

using state_test::square;

Value told_params(std::string_view text) { return Value::parse(text); }

// The helpers are kept apart from ::testing::Test so that a table test can make a new case as a
// plain local for each row; ToldTest joins the two for the ordinary tests.
struct ToldCase : state_test::StateTest {
  // x is the square's left edge: in the undo test below, the first point of a square added at 0
  // reads 0.
  ObjectId add_square(double x) { return app.front.design.add(square(x, 0, 10), Style::Tatami, ThreadIndex{0}); }
  // Artwork of one grey level and opacity behind the design, placed for digitizing.
  void lay_artwork(std::uint8_t grey, std::uint8_t alpha) {
    // Four bytes a pixel, so 24 * 16 * 4 = 1536 bytes, which has to agree with the size given to
    // RgbaImage.
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 24 * 16; ++i) pixels.insert(pixels.end(), {grey, grey, grey, alpha});
    app.front.artwork = tavelo::image::RgbaImage{24, 16, std::move(pixels)};
    app.front.design.backdrop = design::Backdrop{"art.png", {0.0, 0.0}, 60.0, 0.55f, true};
  }
  // A design saved where the test can open it again.
  fs::path saved_design(std::string name, int objects) {
    const fs::path path = scratch / (name + ".tavel");
    // The name serves as both file name and design name, which is why opening the file made from
    // "Rose" answers with the design "Rose". EXPECT is used because ASSERT can't stand in a
    // function that returns a value.
    EXPECT_TRUE(tavelo::project::save(state_test::design_with(name, objects), path, "test"));
    return path;
  }
  // A machine file with one colour block per entry.
  fs::path machine_file(std::string name, std::size_t blocks) {
    using tavelo::pattern::Cmd;
    tavelo::pattern::Pattern p;
    for (std::size_t b = 0; b < blocks; ++b) {
      // The change goes between blocks and not before the first: three blocks have two changes,
      // and importing them gives three objects.
      if (b > 0) p.stitches.push_back({0, 0, Cmd::ColorChange});
      // Thirty stitches in three rows of ten: i = 0 lies at (0, 0), i = 10 at (0, 1) and i = 29 at
      // (9, 2).
      for (std::int32_t i = 0; i < 30; ++i) p.stitches.push_back({i % 10, i / 10, Cmd::Stitch});
      // The shade must fit in a byte. Blocks 0 to 4 give 0, 60, 120, 180 and 240; a sixth block
      // would give 300, which wraps to 44.
      const auto shade = static_cast<std::uint8_t>(60 * b);
      p.colours.push_back({tavelo::Rgb{shade, 20, 200}, "Block " + std::to_string(b)});
    }
    p.stitches.push_back({0, 0, Cmd::End});
    auto bytes = tavelo::formats::write(tavelo::formats::Format::Dst, p, "test");
    EXPECT_TRUE(bytes);
    const fs::path path = scratch / (name + ".dst");
    // The string is built from the byte range, so zero bytes in the machine file don't cut it
    // short.
    test_support::write_file(path, std::string(bytes->begin(), bytes->end()));
    return path;
  }
};

struct ToldTest : ::testing::Test, ToldCase {};

// ---- the application's answers to the told wrapper ----

TEST_F(ToldTest, ErrorSinceFindsTheFirstErrorAtOrAfterTheMark) {
  // The four notices take the indexes 0 to 3, and a mark counts plain ones too. Mark 1 therefore
  // passes over "plain" and finds "first" at index 2, and a mark at or past the end finds nothing.
  app.toast_err("before the mark");
  app.toast("plain");
  app.toast_err("first");
  app.toast_err("second");
  EXPECT_EQ(Told::error_since(app, 0), "before the mark");
  EXPECT_EQ(Told::error_since(app, 1), "first");
  EXPECT_EQ(Told::error_since(app, 2), "first");
  EXPECT_EQ(Told::error_since(app, 3), "second");
  EXPECT_EQ(Told::error_since(app, 4), std::nullopt);
  EXPECT_EQ(Told::error_since(app, 40), std::nullopt);
  EXPECT_EQ(Told::notice_count(app), 4u);
}

TEST_F(ToldTest, SheetsPreferencesAndThePaletteMakeTheWindowWait) {
  EXPECT_FALSE(Told::waiting_window(app));
  for (const SheetKind kind : {SheetKind::Export, SheetKind::Preferences, SheetKind::ConfirmDiscard}) {
    app.open_sheet(kind);
    EXPECT_TRUE(Told::waiting_window(app));
    Told::close_waiting_windows(app);
    EXPECT_FALSE(Told::waiting_window(app));
    EXPECT_EQ(app.sheet, SheetKind::None);
  }
  // The palette is a flag of its own and not a sheet, so closing the waiting windows has to clear
  // it as well.
  app.command_search_open = true;
  EXPECT_TRUE(Told::waiting_window(app));
  Told::close_waiting_windows(app);
  EXPECT_FALSE(app.command_search_open);
}

TEST_F(ToldTest, TheWaitingSentenceNamesTheProduct) {
  // The pointer is asserted because the next line reads through it.
  ASSERT_NE(app.product, nullptr);
  EXPECT_EQ(Told::name, app.product->name);
}

TEST_F(ToldTest, SettlingPlansTheFrontDocumentOnce) {
  app.front.design = state_test::design_with("Lines", 2);
  // The design was put in directly and not through an edit, so the request for a new plan is made
  // by hand.
  app.front.replan = true;
  const std::uint64_t generation = app.front.plan_generation;
  Told::settle(app);
  EXPECT_FALSE(app.front.replan);
  EXPECT_EQ(app.front.plan_generation, generation + 1);
  EXPECT_FALSE(app.front.plan.stitches.empty());
  // After planning, the sew-out stands at the end of the plan, with the whole design shown as
  // sewn.
  EXPECT_EQ(app.front.sewout.position, app.front.plan.stitches.size());
  // With replan already cleared, the second settle must leave the plan and its generation alone.
  Told::settle(app);
  EXPECT_EQ(app.front.plan_generation, generation + 1);
}

// ---- the two action wrappers ----

TEST_F(ToldTest, AWindowRunOfADialogRowPerformsItsAction) {
  // A second design is opened so that the refused close and the performed one differ in the tab
  // count: it stays 2, then becomes 1.
  new_design(app, host);
  ASSERT_EQ(app.tab_count(), 2u);
  const Answer refused = told(app, "file.close");
  EXPECT_EQ(refused.text, dialog_refusal("file.close"));
  EXPECT_EQ(app.tab_count(), 2u);
  const Answer closed = window(app, "file.close");
  EXPECT_TRUE(closed.ok);
  EXPECT_EQ(app.tab_count(), 1u);
}

TEST_F(ToldTest, AWindowRunNeverWaitsOrClosesWhatItOpened) {
  app.front.design = state_test::design_with("Lines", 2);
  // The table below runs the same row told, and there the sheet is closed again and the answer is
  // a refusal; from the window it stays open and counts as success.
  const Answer answer = window(app, "design.optimize");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(app.sheet, SheetKind::Optimize);
  // With the sheet open, a person's run still runs.
  EXPECT_TRUE(window(app, "design.regenerate").ok);
}

// ---- the reasons, in the order they are tried ----

struct ReasonCase {
  // Rows use designated initializers, so their fields must come in the order declared here. What a
  // row leaves out keeps its default: no parameters, no setup, a refusal, and a row that isn't
  // disabled.
  std::string name;
  std::string_view id;
  std::string params = "{}";
  // Runs on the new case before the command, after the sample files have been written.
  std::function<void(ToldCase&)> setup = [](ToldCase&) {};
  bool ok = false;
  std::string text;  // the reply or the sentence; "{id}" and "{file}" stand for the row's id and the file's name
  bool disabled = false;
  // Runs last, on the same case, to see what the command left behind.
  std::function<void(ToldCase&)> check = [](ToldCase&) {};
};

std::string waits(std::string_view id) {
  return std::string(id) + " waits: a sheet or Preferences is open in Tavelo's window";
}

TEST_F(ToldTest, FailuresComeInTheirOrder) {
  // A row shows its place in the order by having a later reason as well. "undo before the wait"
  // has a sheet open, which alone would make it wait, and still answers that there is nothing to
  // undo.
  const std::vector<ReasonCase> cases = {
      // 1. The enabled predicate refuses before anything else.
      {.name = "nothing to undo", .id = "edit.undo", .text = "Nothing to undo", .disabled = true},
      {.name = "undo before the wait",
       .id = "edit.undo",
       .setup = [](ToldCase& t) { t.app.open_sheet(SheetKind::Export); },
       .text = "Nothing to undo",
       .disabled = true},
      {.name = "one design", .id = "window.next_design", .text = "Only one design is open", .disabled = true},
      {.name = "no artwork", .id = "view.show.artwork", .text = "The design has no artwork", .disabled = true},
      {.name = "no curves to upgrade",
       .id = "object.upgrade_curves",
       .text = "Its curves are already 0.3.0's",
       .disabled = true},
      // 2. Window-only rows, and rows missing the value only a panel could give.
      {.name = "close stays open",
       .id = "file.close",
       .setup = [](ToldCase& t) { t.app.open_sheet(SheetKind::Export); },
       .text = dialog_refusal("file.close"),
       .check = [](ToldCase& t) { EXPECT_EQ(t.app.sheet, SheetKind::Export); }},
      {.name = "open without a path",
       .id = "file.open",
       .setup = [](ToldCase& t) { t.app.open_sheet(SheetKind::Export); },
       .text = dialog_refusal("file.open")},
      {.name = "appearance without a mode", .id = "view.appearance", .text = dialog_refusal("view.appearance")},
      // 3. The body's own refusals, before the wait.
      {.name = "never saved",
       .id = "file.save",
       .setup = [](ToldCase& t) { t.app.open_sheet(SheetKind::Export); },
       .text = "a design never saved asks where: give file.save_as a path",
       .check = [](ToldCase& t) { EXPECT_EQ(t.app.front.design.info.revision, 0u); }},
      {.name = "recent index past the list",
       .id = "file.open_recent",
       .params = R"({"index": 2})",
       .setup =
           [](ToldCase& t) {
             // The two entries take the indexes 0 and 1, so 2 is the first one past the end. The
             // files need not exist, because the index is refused before either is opened.
             t.app.library.recent = {"/a.tavel", "/b.tavel"};
           },
       .text = "File ▸ Open recent has 2 designs"},
      {.name = "recent with no list", .id = "file.open_recent", .text = "File ▸ Open recent has 0 designs"},
      {.name = "recent with one design",
       .id = "file.open_recent",
       .params = R"({"index": 1})",
       .setup = [](ToldCase& t) { t.app.library.recent = {"/a.tavel"}; },
       .text = "File ▸ Open recent has 1 design"},
      {.name = "no shapes to cut",
       .id = "file.export_cut_lines",
       .params = R"({"path": "/tmp/cut.svg"})",
       .setup = [](ToldCase& t) { t.add_square(0); },
       .text = "Select the shapes to cut, or add an applique or a cut line."},
      {.name = "no artwork to digitize",
       .id = "design.auto_digitize",
       .text = "design.auto_digitize needs artwork behind the design: bring a picture in with "
               "file.import_artwork and a path"},
      // A page with nothing to sew is named before any job starts.
      {.name = "a white page",
       .id = "design.auto_digitize",
       .setup = [](ToldCase& t) { t.lay_artwork(255, 255); },
       .text = "design.auto_digitize has nothing to sew: the artwork is all white or near white, which is left "
               "unsewn as the fabric; bring in a picture with shapes to sew with file.import_artwork and a path",
       .check = [](ToldCase& t) { EXPECT_FALSE(t.app.front.job); }},
      {.name = "a transparent page",
       .id = "design.auto_digitize",
       .setup = [](ToldCase& t) { t.lay_artwork(40, 0); },
       .text = "design.auto_digitize has nothing to sew: the artwork is empty or fully transparent; bring in a "
               "picture with shapes to sew with file.import_artwork and a path",
       .check = [](ToldCase& t) { EXPECT_FALSE(t.app.front.job); }},
      {.name = "the palette",
       .id = "app.command_search",
       .text = "app.command_search opens a dialog: it runs from the window",
       .check = [](ToldCase& t) { EXPECT_FALSE(t.app.command_search_open); }},
      // 4. The window waits for the person.
      {.name = "regenerate waits",
       .id = "design.regenerate",
       .setup = [](ToldCase& t) { t.app.open_sheet(SheetKind::Export); },
       .text = waits("design.regenerate"),
       .check = [](ToldCase& t) { EXPECT_FALSE(t.app.front.edited); }},
      {.name = "undo waits and undoes nothing",
       .id = "edit.undo",
       .setup =
           [](ToldCase& t) {
             // The added square and the marked change give undo something to take back. Without
             // them the row would be refused as disabled and never reach the wait.
             t.add_square(0);
             t.app.mark_changed();
             t.app.open_sheet(SheetKind::Export);
           },
       .text = waits("edit.undo"),
       .check = [](ToldCase& t) { EXPECT_EQ(t.app.front.design.objects.size(), 1u); }},
      {.name = "preferences open",
       .id = "design.centre",
       .setup = [](ToldCase& t) { t.app.open_sheet(SheetKind::Preferences); },
       .text = waits("design.centre")},
      {.name = "palette open",
       .id = "view.fit_hoop",
       .setup = [](ToldCase& t) { t.app.command_search_open = true; },
       .text = waits("view.fit_hoop")},
      {.name = "a path row waits too",
       .id = "file.save_as",
       .params = R"({"path": "/tmp/never.tavel"})",
       .setup = [](ToldCase& t) { t.app.open_sheet(SheetKind::Limits); },
       .text = waits("file.save_as")},
      // 5. The body opened a dialog: it is closed again, and what the body did stays.
      {.name = "optimize opens its sheet",
       .id = "design.optimize",
       .setup = [](ToldCase& t) { t.app.front.design = state_test::design_with("Lines", 2); },
       .text = "design.optimize would open a dialog: it runs from the window",
       .check =
           [](ToldCase& t) {
             EXPECT_EQ(t.app.sheet, SheetKind::None);
             EXPECT_TRUE(document_forms(t.app).optimize.proposal);
           }},
      // 6. The first error toast the run raised, word for word.
      {.name = "an operation's own sentence",
       .id = "object.break_apart",
       .setup =
           [](ToldCase& t) {
             // A single line has no parts to separate, so the operation refuses. Its exact
             // sentence is worked out in the loop below instead of being copied here.
             t.app.front.design = state_test::design_with("Lines", 1);
             t.app.front.selection = {t.app.front.design.objects[0].id};
           },
       .text = "{break}",
       .check = [](ToldCase& t) { EXPECT_EQ(t.app.front.selection.size(), 1u); }},
      {.name = "a combine with nothing to combine",
       .id = "object.combine.union",
       .text = "Select two or more filled shapes or closed outlines."},
      {.name = "an import that fails",
       .id = "file.import_stitches",
       .params = R"({"path": "{missing}"})",
       .text = "{missing error}"},
      // 7. Success, after settling.
      {.name = "regenerate",
       .id = "design.regenerate",
       .setup =
           [](ToldCase& t) {
             t.app.front.design = state_test::design_with("Lines", 2);
             // This error is older than the run, so it must not be taken for the run's own: errors
             // count from a mark made when the run starts.
             t.app.toast_err("an older error");
           },
       .ok = true,
       .text = "{}",
       .check =
           [](ToldCase& t) {
             EXPECT_TRUE(t.app.front.edited);
             EXPECT_FALSE(t.app.front.replan);
             EXPECT_FALSE(t.app.front.plan.stitches.empty());
           }},
      {.name = "digitize a grey page",
       .id = "design.auto_digitize",
       .setup = [](ToldCase& t) { t.lay_artwork(128, 255); },
       .ok = true,
       .text = R"({"digitizing":true})"},
      {.name = "open a design",
       .id = "file.open",
       .params = R"({"path": "{rose}"})",
       .ok = true,
       .text = R"({"design":"Rose"})"},
      {.name = "save as",
       .id = "file.save_as",
       .params = R"({"path": "{target}"})",
       .ok = true,
       .text = R"({"path":"{target}"})",
       .check = [](ToldCase& t) { EXPECT_TRUE(fs::exists(*t.app.front.path)); }},
      {.name = "import three colours",
       .id = "file.import_stitches",
       .params = R"({"path": "{three}"})",
       .ok = true,
       .text = R"({"objects":3})"},
      {.name = "recent in range",
       .id = "file.open_recent",
       .params = R"({"index": 0})",
       .setup = [](ToldCase& t) { t.app.library.recent = {t.saved_design("Tulip", 1).string()}; },
       .ok = true,
       .text = "{}",
       .check = [](ToldCase& t) { EXPECT_EQ(t.app.front.tab_name(), "Tulip"); }},
      // The bodies that act at once answer whatever is open and whatever they post.
      {.name = "show design under a sheet",
       .id = "window.show_design",
       .params = R"({"index": 0})",
       .setup =
           [](ToldCase& t) {
             // The new design comes to the front, so index 0 is no longer the front one and the
             // row has something to change.
             new_design(t.app, t.host);
             t.app.open_sheet(SheetKind::Export);
           },
       .ok = true,
       .text = "{}",
       .check = [](ToldCase& t) { EXPECT_EQ(t.app.front_index, 0u); }},
      {.name = "key object under a sheet",
       .id = "object.key_object",
       .params = R"({"id": 7})",
       .setup = [](ToldCase& t) { t.app.open_sheet(SheetKind::Export); },
       .ok = true,
       .text = "{}",
       .check = [](ToldCase& t) { EXPECT_EQ(t.app.front.key_object, ObjectId{7}); }},
      {.name = "appearance under a sheet",
       .id = "view.appearance",
       .params = R"({"mode": "dark"})",
       .setup = [](ToldCase& t) { t.app.open_sheet(SheetKind::Export); },
       .ok = true,
       .text = "{}",
       .check =
           [](ToldCase& t) {
             EXPECT_EQ(t.app.library.appearance, tavelo::production::Appearance::Dark);
             EXPECT_EQ(t.app.sheet, SheetKind::Export);
           }},
      {.name = "point stepping",
       .id = "edit.next_point",
       .setup =
           [](ToldCase& t) {
             // Stepping needs both the Points tool and a selected object whose points can be
             // stepped through.
             t.app.tool = Tool::Points;
             t.app.front.selection = {t.add_square(0)};
           },
       .ok = true,
       .text = R"({"stepped":true})"},
  };

  for (const ReasonCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app and scratch folder for each row, so toasts, sheets, recent files and selections
    // don't carry over.
    ToldCase t;
    const fs::path rose = t.saved_design("Rose", 2);
    const fs::path three = t.machine_file("three", 3);
    // Neither this file nor the target is created: the import has to fail on the one, and saving
    // has to make the other.
    const fs::path missing = t.scratch / "missing.dst";
    const fs::path target = t.scratch / "saved as.tavel";
    // Puts this row's real paths in place of the marks. The paths lie in the case's own scratch
    // folder, so they can't be written into the table in advance.
    auto fill = [&](std::string text) {
      for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{{"{rose}", rose.string()},
                                                                                     {"{three}", three.string()},
                                                                                     {"{missing}", missing.string()},
                                                                                     {"{target}", target.string()}}) {
        // Each round replaces one occurrence until none is left. The loop ends because the path
        // put in doesn't itself contain the mark.
        for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
      }
      return text;
    };
    // The setup must come before the expected text is worked out, since "{break}" reads the design
    // and the selection that it makes.
    c.setup(t);
    std::string expected = fill(c.text);
    if (expected == "{break}") {
      // The operation is tried on a clone, so the command still meets the design as the setup left
      // it.
      Design copy = t.app.front.design.clone();
      expected = tavelo::ops::break_apart(copy, t.app.front.selection[0]).error().message;
    }
    // Taken after the setup and before the run, so the toast at this index is the first one the
    // run posted.
    const std::size_t before = t.app.toasts.size();
    const Answer answer = told(t.app, c.id, told_params(fill(c.params)));
    if (expected == "{missing error}") {
      // The index is read next, so a run that posted nothing has to stop here. This ends the whole
      // test, with the rows still to come.
      ASSERT_GT(t.app.toasts.size(), before);
      expected = t.app.toasts[before].text;
      // The expected text was taken from the app itself, so this makes sure that it is about the
      // missing file and not some other error.
      EXPECT_NE(expected.find("missing.dst"), std::string::npos) << expected;
    }
    EXPECT_EQ(answer.ok, c.ok);
    EXPECT_EQ(answer.disabled, c.disabled);
    EXPECT_EQ(answer.text, expected);
    c.check(t);
  }
}

// Every row that a teller can never run from here.
TEST_F(ToldTest, WindowOnlyRowsRefuseEveryTellerAndChangeNothing) {
  const std::vector<std::string_view> ids = {
      "file.open_sample",   "file.close",          "file.print_worksheet", "app.quit",
      "edit.move_by",       "object.space_by_gap", "object.array",         "object.remove_overlaps",
      "object.offset",      "object.simplify",     "object.new_patch",     "design.threads",
      "design.personalize", "design.library",      "view.guides.add",      "help.setup_guide",
      "help.tutorials",     "help.limits",         "help.support_file",    "app.check_updates",
      "app.preferences",
  };
  for (const std::string_view id : ids) {
    SCOPED_TRACE(std::string(id));
    ASSERT_TRUE(bodies::refuses_told(id));
    state_test::StateTest t;
    // Enough for every row's predicate, so the refusal is the row's own.
    for (double x : {0.0, 20.0, 40.0}) {
      t.app.front.selection.push_back(t.app.front.design.add(square(x, 0, 10), Style::Tatami, ThreadIndex{0}));
    }
    t.app.front.edited = true;
    // A clone, so the comparison after the run covers the whole design and not just the number of
    // objects.
    const Design before = t.app.front.design.clone();
    const Answer answer = told(t.app, id);
    EXPECT_FALSE(answer.ok);
    EXPECT_FALSE(answer.disabled);
    EXPECT_EQ(answer.text, dialog_refusal(id));
    // Agents' listings say it before any agent tries.
    const auto* listed = tavelo::app::commands::registry().get(id);
    // The listing gives the same sentence without running the row, so an agent can read the
    // refusal in advance.
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->why_not_told(t.app), dialog_refusal(id));
    // A refusal must come before the body acts. If the row had opened its dialog and closed it
    // again, changes or toasts could remain, and the checks from here on look for them.
    EXPECT_EQ(t.app.sheet, SheetKind::None);
    EXPECT_TRUE(t.app.toasts.empty());
    EXPECT_EQ(t.app.front.design, before);
    EXPECT_EQ(t.app.tab_count(), 1u);
    EXPECT_EQ(t.host.closes_sent, 0);
  }
  // The upgrade sheet's row is refused one step earlier while no curve needs it.
  EXPECT_TRUE(bodies::refuses_told("object.upgrade_curves"));
  // No other row is listed as opening a dialog: the palette refuses tellers in its own
  // body, and the rows missing a path or a mode run once an agent gives one.
  std::vector<std::string_view> marked;
  // The comparison works both ways: a row newly marked window-only fails the test, and so does a
  // listed row that loses its mark.
  for (const auto& spec : tavelo::app::commands::registry().specs()) {
    if (spec.window_only) marked.push_back(spec.id);
  }
  std::vector<std::string_view> expected = ids;
  expected.insert(expected.end(), {"object.upgrade_curves", "app.command_search"});
  // Both lists are sorted because the registry keeps an order of its own.
  std::ranges::sort(marked);
  std::ranges::sort(expected);
  EXPECT_EQ(marked, expected);
  state_test::StateTest t;
  EXPECT_EQ(told(t.app, "app.command_search").text, dialog_refusal("app.command_search"));
}

// Undo with nothing to undo, or redo with nothing to redo, would change nothing: the real
// table tells an agent so instead of that it ran, and the person's press still goes
// through.
TEST_F(ToldTest, RowsThatWouldChangeNothingTellTheTellerWhy) {
  const auto& table = tavelo::app::commands::registry();
  // Goes to the table itself and not through the told and window helpers, so the error text is the
  // one the table words.
  const auto run = [&](App& a, std::string_view id, Origin origin) {
    return table.run_inner(a, id, Value::object(), origin);
  };
  struct Case {
    std::string_view id;
    std::string text;
  };
  // The table puts "it can't run now: " in front of the reason. The told helper gives the bare
  // reason and sets disabled instead, as the first rows of the long table show.
  const std::vector<Case> cases = {
      {"edit.undo", "it can't run now: Nothing to undo"},
      {"edit.redo", "it can't run now: Nothing to redo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    state_test::StateTest t;
    // Inside this loop the name hides the helper function told.
    const auto told = run(t.app, c.id, Origin::Told);
    ASSERT_FALSE(told.has_value());
    EXPECT_EQ(told.error().text(), c.text);
    // The same app, still with nothing to undo or redo, so the origin is the one thing that
    // differs from the refused run.
    EXPECT_TRUE(run(t.app, c.id, Origin::Window).has_value());
  }
  // With a step to take back, the teller's runs go through.
  app.front.selection = {add_square(0)};
  // The added square is committed as a step of its own, so the undo below takes back just the
  // nudge and the object stays.
  app.mark_changed();
  app.front.history.commit(app.front.design);
  ASSERT_TRUE(run(app, "edit.nudge.right", Origin::Told).has_value());
  // Measured after the nudge: undo must bring the edge back to the left of this, and redo must
  // return to exactly this value.
  const double moved = design::outline_bbox(app.front.design.objects[0]).min.x;
  ASSERT_TRUE(run(app, "edit.undo", Origin::Told).has_value());
  ASSERT_EQ(app.front.design.objects.size(), 1u);
  EXPECT_LT(design::outline_bbox(app.front.design.objects[0]).min.x, moved);
  ASSERT_TRUE(run(app, "edit.redo", Origin::Told).has_value());
  EXPECT_EQ(design::outline_bbox(app.front.design.objects[0]).min.x, moved);
}

TEST_F(ToldTest, RowsWithoutTheirValueRefuseTellersAndOpenThePanelForThePerson) {
  struct Row {
    std::string_view id;
    std::string_view value;
  };
  const std::vector<Row> rows = {
      {"file.open", "path"},
      {"file.save_as", "path"},
      {"file.import_artwork", "path"},
      {"file.import_stitches", "path"},
      {"file.insert_design", "path"},
      {"file.export", "path"},
      {"file.export_cut_lines", "path"},
      {"file.export_preview", "path"},
      {"view.appearance", "mode"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.id));
    state_test::StateTest t;
    const Answer answer = told(t.app, r.id);
    EXPECT_EQ(answer.text, dialog_refusal(r.id));
    EXPECT_EQ(t.app.sheet, SheetKind::None);
    // The teller's run is refused before the host is asked for a panel, not cancelled after one
    // has opened.
    EXPECT_TRUE(t.host.panels_opened.empty());
    // The same row on the same app counts as a success from the window, where opening a panel is
    // what the person wants.
    EXPECT_TRUE(window(t.app, r.id).ok);
  }
}

TEST_F(ToldTest, ImportingArtworkAndExportingWithAPathRunForTellersAndTheSheetStaysThePersons) {
  // With a path these rows run told: each answers its own failure, not the dialog refusal.
  const fs::path art = scratch / "art.png";
  // The raw strings close around the path to give {"path": "<path>"}. The picture is never
  // written, so the row gets past the dialog refusal and fails on the missing file.
  const Answer imported = told(app, "file.import_artwork", told_params(R"({"path": ")" + art.string() + R"("})"));
  EXPECT_EQ(imported.text, "There's no file at " + art.string());
  const Answer exported = told(app, "file.export", told_params(R"({"path": ")" + (scratch / "x.dst").string() + R"("})"));
  // The design is empty, so the export stops at its own check and no file is written.
  EXPECT_EQ(exported.text, "Nothing to export yet. Add or auto-digitize some stitches first.");
  EXPECT_EQ(app.sheet, SheetKind::None);
  // For the person even a given path leads to the Export sheet, so nothing is exported until they
  // confirm it there.
  EXPECT_TRUE(window(app, "file.export", told_params(R"({"path": "/tmp/x.dst"})")).ok);
  EXPECT_EQ(app.sheet, SheetKind::Export);
}

TEST_F(ToldTest, ReadingRowsRefuseAPathWithANulAndReadNothing) {
  // Each path names a file that reads well up to the NUL, so a row that handed the path
  // to the system would open that file instead of failing.
  const fs::path svg = scratch / "shape.svg";
  // A real picture, so opening the part of the path before the NUL would succeed and be noticed.
  test_support::write_file(svg, R"(<svg xmlns="http://www.w3.org/2000/svg" width="20mm" height="20mm" )"
                                R"(viewBox="0 0 20 20"><rect x="2" y="2" width="16" height="16"/></svg>)");
  struct Row {
    std::string_view id;
    fs::path file;
    std::string_view after_nul;
  };
  const std::vector<Row> rows = {
      {"file.open", saved_design("opened", 2), ".tavel"},
      {"file.insert_design", saved_design("inserted", 2), ".tavel"},
      {"file.import_stitches", machine_file("stitches", 2), ".dst"},
      {"file.import_artwork", svg, ".svg"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.id));
    state_test::StateTest t;
    Value params = Value::object();
    // The NUL is made by count, because a "\0" literal would be read as an empty string. The path
    // looks like "opened.tavel", a NUL, then ".tavel": the ending is right on both sides, so a
    // check of the extension can't be what refuses it.
    params["path"] = r.file.string() + std::string(1, '\0') + std::string(r.after_nul);
    const Answer answer = told(t.app, r.id, params);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, std::string(r.id) + " can't read a path with a NUL character in it");
    // No new tab, no objects and no path on the front design together show that the file was
    // neither opened nor inserted.
    EXPECT_EQ(t.app.tab_count(), 1u);
    EXPECT_TRUE(t.app.front.design.objects.empty());
    EXPECT_FALSE(t.app.front.path);
  }
}

// Requests served one after another in one frame, with no idle frame between them to
// commit, are still one undo step each.
TEST_F(ToldTest, EachToldRunIsItsOwnUndoStepWithoutAFrameBetween) {
  const ObjectId id = add_square(0);
  // Resetting after the square is added keeps it out of the history, so the depth starts at 0 and
  // the two runs below are the only steps.
  app.front.history.reset(app.front.design);
  app.front.selection = {id};
  // The object is looked up by its id at every call, since an undo may put other objects in the
  // design and a kept pointer would go stale.
  const auto left = [&] { return app.front.design.get(id)->edit_points().front().x; };
  const auto angle = [&] { return app.front.design.get(id)->params.angle; };
  const double start_angle = angle();
  ASSERT_TRUE(told(app, "edit.nudge.right_far").ok);
  ASSERT_TRUE(told(app, "object.angle.plus").ok);
  ASSERT_NE(angle(), start_angle);

  // Just the later of the two runs is taken back: the angle returns, while the left edge stays at
  // 1.0 from the nudge. Had the runs shared a step, the edge would already be at 0.
  ASSERT_TRUE(told(app, "edit.undo").ok);
  EXPECT_EQ(angle(), start_angle);
  EXPECT_NEAR(left(), 1.0, 1e-9);
  ASSERT_TRUE(told(app, "edit.undo").ok);
  EXPECT_NEAR(left(), 0.0, 1e-9);
  EXPECT_EQ(app.front.history.undo_depth(), 0u);

  // A drag the script still holds is not cut in two by a run during it.
  app.front.drag = Drag{Drag::Move{}};
  // With a drag in progress settle must not commit, so the depth stays 0 and the history still has
  // the change pending.
  app.mark_changed();
  Told::settle(app);
  EXPECT_EQ(app.front.history.undo_depth(), 0u);
  EXPECT_TRUE(app.front.history.changed);
}

// The step a told run records already holds what the frame would have made of the edit:
// a linked offset follows its moved source in the snapshot, as it does on the canvas.
TEST_F(ToldTest, AToldRunsUndoStepHoldsTheLinkedOffsetsThatFollowedIt) {
  const ObjectId source = select_new(square(0, 0, 10));
  tavelo::app::shape_forms(app).offset.distance = 2.0;
  app.open_sheet(SheetKind::Offset);
  // Applying the offset leaves the new object as the one selected, which is how its id is found
  // two lines down.
  tavelo::app::offset_form::primary(app);
  ASSERT_EQ(app.front.selection.size(), 1u);
  const ObjectId offset = app.front.selection.at(0);
  // The links, the plan and the history are brought up to date first, so the step recorded below
  // holds the nudge alone.
  refresh_links(app);
  app.rebuild();
  app.front.history.commit(app.front.design);
  // The offset is left out of the selection, so it can move only by following its source.
  app.front.selection = {source};

  ASSERT_TRUE(told(app, "edit.nudge.right_far").ok);
  const design::Design recorded = app.front.history.base();
  ASSERT_NE(recorded.get(offset), nullptr);
  // The recorded snapshot and the live design must agree. A step recorded before the link was
  // followed would still hold the offset at its old place.
  EXPECT_EQ(recorded.get(offset)->shape, app.front.design.get(offset)->shape);
  // The source's edge was at 0, so an offset of 2 starts at -2, and the nudge by 1 brings it to
  // -1. The tolerance allows for an outline that is approximated.
  EXPECT_NEAR(design::outline_bbox(*recorded.get(offset)).min.x, -1.0, 0.05);
}

TEST_F(ToldTest, SaveToItsOwnPathAndSaveAsReplies) {
  const fs::path path = scratch / "own.tavel";
  app.front.design = state_test::design_with("Own", 1);
  // The first save gives the design its path, without which file.save would ask where, and takes
  // its revision from 0 to 1; the told save makes it 2.
  save_project_to(app, path);
  ASSERT_EQ(app.front.path, path);
  app.mark_changed();
  const Answer saved = told(app, "file.save");
  EXPECT_TRUE(saved.ok) << saved.text;
  EXPECT_FALSE(app.front.edited);
  EXPECT_EQ(app.front.design.info.revision, 2u);

  // A save that fails answers the save's own sentence.
  const Answer failed = told(app, "file.save_as", told_params(R"({"path": "/proc/no/such/place.tavel"})"));
  // /proc takes no new folders, so this save fails whatever rights the test runs with.
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.text.starts_with("Couldn't save: ")) << failed.text;
}

TEST_F(ToldTest, CutLinesGoToTheSelectionOrTheDesignsCutLines) {
  const ObjectId cut = add_square(0);
  app.front.design.get(cut)->set_role(design::RoleKind::CutLine);
  const ObjectId applique = add_square(20);
  app.front.design.get(applique)->style = Style::Applique;
  // An ordinary filled square, neither a cut line nor an applique. Nothing is selected, so the
  // design's own cut shapes are exported, and the answer counts 2 of the 3 objects.
  add_square(40);
  const fs::path out = scratch / "cut.svg";
  // fmt reads a doubled brace as a plain one, so the format string gives {"path": "<path>"}.
  const Answer answer = told(app, "file.export_cut_lines", told_params(fmt::format(R"({{"path": "{}"}})", out.string())));
  EXPECT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(answer.text, R"({"shapes":2})");
  EXPECT_TRUE(fs::exists(out));
}

TEST_F(ToldTest, AutoDigitizingWithArtworkOpensTheSheetForThePerson) {
  // With no backdrop even the person's run opens nothing.
  window(app, "design.auto_digitize");
  EXPECT_EQ(app.sheet, SheetKind::None);
  // A backdrop alone is enough to open the sheet for the person, though no artwork pixels have
  // been loaded.
  app.front.design.backdrop = design::Backdrop{};
  window(app, "design.auto_digitize");
  EXPECT_EQ(app.sheet, SheetKind::AutoDigitize);
}

}  // namespace
