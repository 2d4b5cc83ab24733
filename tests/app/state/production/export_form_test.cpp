// The Export for machine sheet's model on a fake window: what the view shows for the
// choices, the design, its plan and checks and a needle plan made by hand; what the
// machine and type picks, the sewing controls and "Review" change; and the files the
// sheet's Export writes, read back against what the sheet showed.
#include "app/state/production/export_form.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/format_thousands.hpp"
#include "app/state/documents/export.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/export_support.hpp"
#include "formats/formats.hpp"
#include "pattern/pattern.hpp"
#include "app/state/state_support.hpp"
#include "diagnostics/diagnostics.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace {

using namespace export_test;
using formats::Format;
using pattern::Cmd;
namespace ef = export_form;

// Shared ground for the tests below: a design goes in through show(), a test sets choices on app,
// and view() reads back what the sheet would display. GoogleTest builds a new fixture per test, so
// choices carry over between the cases of a table but not between tests.
class ExportForm : public state_test::StateTest, public ::testing::Test {
 protected:
  fs::path out = scratch / "out";

  // The export tests list and write into this folder, so it has to exist before a test body runs.
  ExportForm() { fs::create_directories(out); }

  // Takes the design by value and moves it into the front document. Setting replan before
  // rebuild() makes the stitch plan follow the new design; callers that moved their design in must
  // read it from app.front.design afterwards.
  void show(design::Design d) {
    app.front.design = std::move(d);
    app.front.replan = true;
    app.rebuild();
  }
  // Works out the needle plan afresh on each call, so a View is a snapshot: after a pick or a
  // rebuild, call it again.
  ef::View view() { return ef::view(app, needle_plan(app)); }
  // Takes steps made by hand, so a test can have 201 steps without designing them. Thread indices
  // in the steps still refer to the front design's threads.
  ef::View view(const std::vector<production::NeedleStop>& stops) { return ef::view(app, stops); }
  // Gives the first selected row, or "" when no row is selected. A second selected row would go
  // unnoticed here, which is why the picks test also counts them.
  std::string selected_machine() {
    for (const ef::MachineRow& row : view().machines) {
      if (row.selected) return row.text;
    }
    return "";
  }
};

// A design with `count` threads, thread k coloured (k, 2k, 3k).
design::Design with_threads(std::size_t count) {
  // Starts from a real one-line design and replaces just its thread list, so the colours are
  // known: thread 15 is (15, 30, 45).
  design::Design d = lines("logo", 1);
  d.threads.clear();
  for (std::size_t k = 0; k < count; ++k) {
    // The channels are 8 bits wide, so 3k wraps from k = 86 on (258 becomes 2). The counts used
    // here stop at 16, well below that.
    const auto v = static_cast<std::uint8_t>(k);
    d.threads.push_back(design::Thread::make(
        "T" + std::to_string(k), Rgb{v, static_cast<std::uint8_t>(2 * k), static_cast<std::uint8_t>(3 * k)}));
  }
  return d;
}

// One step per entry: thread `threads[i]` (negative: none), 10 stitches, needle 1.
std::vector<production::NeedleStop> steps(const std::vector<int>& threads) {
  std::vector<production::NeedleStop> out;
  for (const int t : threads) {
    production::NeedleStop s;
    // The sign is tested before the cast; otherwise -1 would turn into thread 4294967295 instead
    // of leaving the step without a thread.
    if (t >= 0) s.thread = ThreadIndex{static_cast<std::uint32_t>(t)};
    s.stitches = 10;
    out.push_back(s);
  }
  return out;
}

// Cycles through the thread indices: counting(12, 6) is 0 to 5 twice over. distinct must not be 0
// when n is positive, because of the remainder.
std::vector<int> counting(int n, int distinct) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(i % distinct);
  return out;
}

// Order matters as much as wording: the other tests pick machines by position, such as 0 for the
// EOX, 2 for Brother, 3 for Janome and 4 for Tajima.
TEST_F(ExportForm, TheRowsNameTheMachinesAndTypesAsTheEngineDoes) {
  const ef::View v = view();
  std::vector<std::string> machines;
  for (const ef::MachineRow& row : v.machines) machines.push_back(row.text);
  EXPECT_EQ(machines, (std::vector<std::string>{
                          "Poolin EOX (15 needles)   DST",
                          "Poolin EOC05 / 06 / 07   DST",
                          "Brother / Baby Lock   PES",
                          "Janome / Elna   JEF",
                          "Tajima / other multi-needle   DST",
                          "Bernina / Melco   EXP",
                      }));
  // Each text opens with its three-letter type, which the picks test cuts out to compare with the
  // button.
  EXPECT_EQ(v.types, (std::vector<std::string>{
                         "DST  Tajima DST (Poolin EOX/EOC, most commercial machines)",
                         "DSB  Barudan DSB (Poolin EOX; untested on hardware)",
                         "PES  Brother / Babylock / Deco PES",
                         "PEC  Brother PEC",
                         "EXP  Melco / Bernina EXP",
                         "JEF  Janome / Elna JEF",
                         "SVG  SVG preview image",
                     }));
}

// Picking a machine also sets the file type, while picking a type leaves the machine alone. The
// cases run such picks in sequence and compare the selected row, button text, extra control and
// note.
TEST_F(ExportForm, MachineAndTypePicks) {
  const auto machine = [](std::size_t i) { return production::machines()[i]; };
  struct Case {
    const char* what;
    std::function<void(App&)> picks;
    std::string machine;  // the selected row
    std::string primary;
    ef::TypeExtra extra;
    std::optional<std::string_view> note;
  };
  const Case cases[] = {
      {"the defaults", [](App&) {}, "Poolin EOX (15 needles)   DST", "Export DST\u2026", ef::TypeExtra::TcCheckbox,
       ef::dst_note},
      {"Brother brings PES", [&](App& a) { ef::pick_machine(a, machine(2)); }, "Brother / Baby Lock   PES",
       "Export PES\u2026", ef::TypeExtra::None, std::nullopt},
      {"SVG after Brother keeps the machine",
       [&](App& a) {
         // The machine goes first, because picking it brings its own type and would overwrite an
         // SVG chosen earlier.
         ef::pick_machine(a, machine(2));
         ef::pick_type(a, Format::Svg);
       },
       "Brother / Baby Lock   PES", "Export SVG\u2026", ef::TypeExtra::SvgText, std::nullopt},
      {"the chosen machine picked again brings its type back",
       [&](App& a) {
         ef::pick_machine(a, machine(2));
         ef::pick_type(a, Format::Svg);
         // The machine is already Brother at this point, so this pick proves that choosing the
         // current row again still resets the type from SVG to PES.
         ef::pick_machine(a, machine(2));
       },
       "Brother / Baby Lock   PES", "Export PES\u2026", ef::TypeExtra::None, std::nullopt},
      {"DSB on a Janome",
       [&](App& a) {
         ef::pick_machine(a, machine(3));
         ef::pick_type(a, Format::Dsb);
       },
       "Janome / Elna   JEF", "Export DSB\u2026", ef::TypeExtra::DsbWarning, ef::dsb_note},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one app, so machine and type are put back by direct assignment before each
    // one. Without this, a case would start from the previous case's picks.
    app.machine() = production::machines().front();
    app.export_format() = Format::Dst;
    c.picks(app);
    const ef::View v = view();
    EXPECT_EQ(selected_machine(), c.machine);
    // selected_machine() stops at the first match, so this count is what rules out two highlighted
    // rows.
    EXPECT_EQ(std::ranges::count_if(v.machines, &ef::MachineRow::selected), 1);
    EXPECT_EQ(v.primary, c.primary);
    EXPECT_EQ(v.types[v.type].substr(0, 3), c.primary.substr(7, 3)) << "the dropdown shows the chosen type";
    EXPECT_EQ(v.type_extra, c.extra);
    EXPECT_EQ(v.type_note, c.note);
  }
  // A fresh state: TC lines off and the worksheet on.
  EXPECT_FALSE(App::with_library(host, production::Library{}).write_options().tc);
  EXPECT_TRUE(App::with_library(host, production::Library{}).worksheet);
}

// The rethreading note compares distinct threads used by the steps with the machine's needles, and
// the steps note compares the number of steps with 200. The cases sit on both sides of each limit:
// 15 and 16 threads, 200 and 201 steps.
TEST_F(ExportForm, TheNeedlePlanColumnsNotes) {
  struct Case {
    const char* what;
    std::size_t machine;
    std::size_t threads;
    // Thread index of each step, with -1 for none. The indices have to stay below the case's
    // thread count.
    std::vector<int> steps;
    bool single;
    std::optional<std::string> rethread;
    std::optional<std::string> many;
  };
  const Case cases[] = {
      {"a single needle shows no grid, however many threads", 2, 16, counting(16, 16), true, std::nullopt, std::nullopt},
      {"six threads on fifteen needles", 0, 6, counting(12, 6), false, std::nullopt, std::nullopt},
      {"sixteen threads on fifteen needles", 0, 16, counting(16, 16), false,
       "16 threads but 15 needles: some needles need rethreading mid-design.", std::nullopt},
      {"a thread used twice counts once", 0, 15, counting(30, 15), false, std::nullopt, std::nullopt},
      {"steps without a thread are not counted", 0, 15,
       [] {
         // Fifteen threads fill fifteen needles exactly. If the five threadless steps counted as
         // one more thread, the total would be 16 and the note would appear.
         std::vector<int> s = counting(15, 15);
         for (int i = 0; i < 5; ++i) s.push_back(-1);
         return s;
       }(),
       false, std::nullopt, std::nullopt},
      {"exactly 200 steps", 4, 2, counting(200, 2), false, std::nullopt, std::nullopt},
      {"201 steps", 4, 2, counting(201, 2), false, std::nullopt, "201 colour steps: the EOX takes at most 200."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    show(with_threads(c.threads));
    app.machine() = production::machines()[c.machine];
    const ef::View v = view(steps(c.steps));
    EXPECT_EQ(v.single_needle, c.single);
    // On a single-needle machine the plan is empty even though steps were passed in: 16 steps go
    // in and 0 rows come out.
    EXPECT_EQ(v.plan.size(), c.single ? 0u : c.steps.size());
    EXPECT_EQ(v.rethread_note, c.rethread);
    EXPECT_EQ(v.steps_note, c.many);
  }
}

// The four steps cover the combinations of thread and note: thread alone, note alone, neither, and
// both. With both, the note takes the cell while the swatch still shows the thread's colour.
TEST_F(ExportForm, PlanRowsSayThreadPauseOrTheWord) {
  design::Design d = with_threads(2);
  d.threads[1].code = "1805";
  show(std::move(d));
  // Builds a step by hand; nullopt for the thread or the note leaves that part unset.
  auto stop = [](std::optional<std::uint32_t> thread, std::optional<std::string> note, std::uint64_t stitches,
                 std::uint8_t needle) {
    production::NeedleStop s;
    if (thread) s.thread = ThreadIndex{*thread};
    s.note = std::move(note);
    s.stitches = stitches;
    s.needle = needle;
    return s;
  };
  const std::vector<production::NeedleStop> plan{
      stop(1, std::nullopt, 12345, 3),
      stop(std::nullopt, "Place the fabric", 0, 3),
      stop(std::nullopt, std::nullopt, 7, 1),
      stop(0, "Trim the applique", 1234567, 2),
  };
  const ef::View v = view(plan);
  ASSERT_EQ(v.plan.size(), 4u);
  // The colours with_threads(2) gives its threads: k = 1 makes (1, 2, 3) and k = 0 makes black.
  const Rgb one{1, 2, 3};
  const Rgb zero{0, 0, 0};
  using C = ef::CellText;
  struct Row {
    std::optional<Rgb> swatch;
    C cell;
    std::string text;
    std::string stitches;
    std::uint8_t needle;
  };
  // The thread label row has empty text because its label comes from the row's thread field,
  // checked after the loop. Counts are grouped in thousands, so 1234567 reads "1,234,567".
  const Row rows[] = {
      {one, C::ThreadLabel, "", "12,345", 3},
      {std::nullopt, C::Pause, "Place the fabric", "0", 3},
      {std::nullopt, C::Word, "Thread", "7", 1},
      {zero, C::Pause, "Trim the applique", "1,234,567", 2},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Rows are numbered from 1, unlike the thread indices.
    EXPECT_EQ(v.plan[i].number, i + 1);
    EXPECT_EQ(v.plan[i].swatch, rows[i].swatch);
    EXPECT_EQ(v.plan[i].cell, rows[i].cell);
    EXPECT_EQ(v.plan[i].text, rows[i].text);
    EXPECT_EQ(v.plan[i].stitches, rows[i].stitches);
    EXPECT_EQ(v.plan[i].needle, rows[i].needle);
  }
  EXPECT_EQ(v.plan[0].thread, app.front.design.threads[1]) << "the label is of the step's own thread";
  EXPECT_TRUE(v.pause_note);
  // Steps 0 and 2 are the two without a note, so a missing thread alone does not bring up the
  // pause note.
  EXPECT_FALSE(view({plan[0], plan[2]}).pause_note) << "no pause text, no pause note";
}

// n stops give n + 1 files, so stops {0, 1} read "3 files". The warning needs three things
// together: at least one stop, split switched on, and no return to the start.
TEST_F(ExportForm, TheSplitCheckCountsTheFiles) {
  struct Case {
    const char* what;
    std::vector<int> stops;
    bool split;
    bool return_to_start;
    std::optional<std::string> label;
    bool warning;
  };
  const Case cases[] = {
      {"no pauses, no check box", {}, true, false, std::nullopt, false},
      {"two stops make three files", {0, 1}, false, false, "Split at pauses: 3 files, each from the hoop centre", false},
      {"one stop, split on, back to the start",
       {0},
       true,
       true,
       "Split at pauses: 2 files, each from the hoop centre",
       false},
      {"split without coming back warns", {0}, true, false, "Split at pauses: 2 files, each from the hoop centre", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    design::Design d = lines("logo", 3, c.stops);
    // Set before show(), so that the rebuild there plans with the right value.
    d.sewing.return_to_start = c.return_to_start;
    show(std::move(d));
    app.split_at_stops = c.split;
    const ef::View v = view();
    EXPECT_EQ(v.split_label, c.label);
    EXPECT_EQ(v.split_warning, c.warning);
    EXPECT_EQ(app.split_at_stops, c.split) << "the choice keeps its value while hidden";
  }
}

// Errors alone count as failing; Info and Warn do not. With no errors there is no text at all
// rather than a zero, and the wording changes from "1 check" to "2 checks".
TEST_F(ExportForm, FailingChecksAreTheErrors) {
  using diagnostics::Severity;
  struct Case {
    std::vector<Severity> warnings;
    std::optional<std::string> failing;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{Severity::Info, Severity::Warn}, std::nullopt},
      {{Severity::Error, Severity::Warn}, "1 check failing"},
      {{Severity::Error, Severity::Info, Severity::Error}, "2 checks failing"},
  };
  show(lines("logo", 1));
  for (const Case& c : cases) {
    // Drops what the rebuild or the previous case left. No rebuild follows inside the loop, so the
    // view sees exactly the warnings put in by hand.
    app.front.warnings.clear();
    for (const Severity s : c.warnings) {
      diagnostics::Warning w;
      w.message = "x";
      w.severity = s;
      app.front.warnings.push_back(w);
    }
    EXPECT_EQ(view().failing, c.failing);
  }
}

// A piece added without a role is an applique and counts as something to cut. A role set on it
// afterwards decides instead: Reference takes it out of the cutting, CutLine keeps it in.
TEST_F(ExportForm, TheCuttingLinesTextFollowsTheCutParts) {
  using design::RoleKind;
  struct Case {
    const char* what;
    std::function<void(design::Design&)> add;
    bool shown;
  };
  const Case cases[] = {
      {"nothing to cut", [](design::Design&) {}, false},
      {"an applique", [](design::Design& d) { add_piece(d, std::nullopt); }, true},
      {"a cut line", [](design::Design& d) { add_piece(d, RoleKind::CutLine); }, true},
      {"an applique that is a reference",
       [](design::Design& d) { d.get(add_piece(d, std::nullopt))->set_role(RoleKind::Reference); }, false},
      {"an applique that is a cut line",
       [](design::Design& d) { d.get(add_piece(d, std::nullopt))->set_role(RoleKind::CutLine); }, true},
      {"a reference", [](design::Design& d) { add_piece(d, RoleKind::Reference); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    design::Design d = lines("logo", 1);
    c.add(d);
    show(std::move(d));
    EXPECT_EQ(view().cut_text, c.shown);
  }
}

// end_sewing_edit() compares the settings from before an edit with those now in the design and
// marks the document when they differ. The first case guards the other direction: closing an edit
// that changed nothing must leave no mark.
TEST_F(ExportForm, AnyOfTheSixSewingFieldsMarksTheChange) {
  using Sewing = design::params::Sewing;
  struct Case {
    const char* what;
    std::function<void(Sewing&)> edit;
    bool marks;
  };
  // The switches are flipped, so they differ whatever their defaults are. The lengths are fixed
  // numbers and work as edits only while the design does not already hold them.
  const Case cases[] = {
      {"nothing changed", [](Sewing&) {}, false},
      {"trim length", [](Sewing& s) { s.trim_len = 8.0; }, true},
      {"ties", [](Sewing& s) { s.ties = !s.ties; }, true},
      {"hidden travel", [](Sewing& s) { s.hidden_travel = !s.hidden_travel; }, true},
      {"sew gap", [](Sewing& s) { s.sew_gap = 1.0; }, true},
      {"longest move", [](Sewing& s) { s.max_move = 8.0; }, true},
      {"return to start", [](Sewing& s) { s.return_to_start = !s.return_to_start; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    show(lines("logo", 2));
    // Loading the design may leave marks of its own, so they are cleared last and marks() reports
    // the sewing edit alone.
    clear_marks();
    // This has to be a copy: a reference would follow the edit, and the comparison would find no
    // difference.
    const Sewing before = app.front.design.sewing;
    c.edit(app.front.design.sewing);
    ef::end_sewing_edit(app, before);
    EXPECT_EQ(marks(), c.marks);
  }
}

TEST_F(ExportForm, ATrimChangeReachesThePlanRows) {
  // Two squares far apart on two threads: the move between them trims under 3 mm and
  // is sewn as travel under 30 mm, and the plan's counts say so.
  design::Design d = lines("logo", 0);
  d.add(design::Path{square(0, 0, 6), true}, design::Style::Run, ThreadIndex{0});
  d.add(design::Path{square(20, 0, 6), true}, design::Style::Run, ThreadIndex{0});
  d.sewing.hidden_travel = false;
  show(std::move(d));
  const std::vector<ef::PlanRow> before = view().plan;
  clear_marks();
  const design::params::Sewing was = app.front.design.sewing;
  // Raises the trim length above the distance between the squares, so the move that was trimmed is
  // now sewn and adds stitches.
  app.front.design.sewing.trim_len = 30.0;
  ef::end_sewing_edit(app, was);
  EXPECT_EQ(marks(), true);
  // The rows are read from the plan, so it must be rebuilt before the second look. Unlike show(),
  // the test sets no replan flag here.
  app.rebuild();
  const std::vector<ef::PlanRow> after = view().plan;
  // The number of steps stays the same, so the difference checked next has to lie inside the rows.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_NE(after, before) << "the counts follow the new plan";
  // Adding up the steps must give the plan's own stitch total, so no stitch is lost or counted
  // twice between the two, sewn travel included.
  std::uint64_t sewn = 0;
  for (const production::NeedleStop& s : needle_plan(app)) sewn += s.stitches;
  EXPECT_EQ(sewn, app.front.plan.count(Cmd::Stitch));
}

TEST_F(ExportForm, ReviewOpensTheChecksAndCloses) {
  // Both fields start at values other than the expected ones, so the test passes only if review()
  // changes them both.
  app.sheet = SheetKind::Export;
  app.left_tab = LeftTab::Sequence;
  ef::review(app);
  EXPECT_EQ(app.left_tab, LeftTab::Checks);
  EXPECT_EQ(app.sheet, SheetKind::None);
}

// ---- what the sheet's Export writes ----

// The stitches of each colour block of a machine file read back.
std::vector<std::string> block_stitches(const pattern::Pattern& p) {
  // Starts with one open block, since the first stitches come before any colour change. Three
  // stitches, a change and two stitches give "3" and "2".
  std::vector<std::uint64_t> counts{0};
  for (const pattern::Stitch& s : p.stitches) {
    if (s.cmd == Cmd::Stitch) ++counts.back();
    // A stop opens a block just as a colour change does, matching the sheet's steps. Other
    // commands neither count nor split.
    if (s.cmd == Cmd::ColorChange || s.cmd == Cmd::Stop) counts.push_back(0);
  }
  std::vector<std::string> out;
  // Formatted with thousands separators so the result can be compared directly with the row texts.
  for (const std::uint64_t n : counts) out.push_back(format_thousands(n));
  return out;
}

std::vector<std::string> shown_stitches(const ef::View& v) {
  std::vector<std::string> out;
  for (const ef::PlanRow& row : v.plan) out.push_back(row.stitches);
  return out;
}

// Runs the whole export for several machines: take the view, press Export, answer the save panel,
// then read the file back and hold it against that view.
TEST_F(ExportForm, TheMachineFileSewsThePlanTheSheetShows) {
  struct Case {
    const char* what;
    std::size_t machine;
    // nullopt keeps the type that the machine pick brought.
    std::optional<Format> type;
    bool tc;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"the EOX with TC lines", 0, std::nullopt, true, {"logo.dst", "logo.worksheet.html", "logo.cut.svg"}},
      {"the EOX without", 0, std::nullopt, false, {"logo.dst", "logo.worksheet.html", "logo.cut.svg"}},
      {"a Tajima writing DSB", 4, Format::Dsb, false, {"logo.dsb", "logo.worksheet.html", "logo.cut.svg"}},
      {"a Brother", 2, std::nullopt, false, {"logo.pes", "logo.worksheet.html", "logo.cut.svg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the folder for each case, since the listing must hold this case's files and no
    // others.
    fs::remove_all(out);
    fs::create_directories(out);
    design::Design d = lines("logo", 3, {1});
    // Adds a second thread for the third line to use. Together with the stop, this gives the plan
    // both kinds of break between blocks.
    d.threads.push_back(design::Thread::make("Gold", Rgb{200, 160, 40}));
    d.objects[2].color = ThreadIndex{1};
    add_piece(d, std::nullopt, 40.0);
    show(std::move(d));
    ef::pick_machine(app, production::machines()[c.machine]);
    // Comes after the machine pick, which would otherwise replace DSB with the machine's own type.
    if (c.type) ef::pick_type(app, *c.type);
    app.write_options().tc = c.tc;
    app.sheet = SheetKind::Export;
    // Taken before the export, so the file is compared with what was on display when the button
    // was pressed.
    const ef::View v = view();
    ASSERT_TRUE(v.cut_text);

    // The host keeps the panels of earlier cases, so the check is for one more than before, not
    // for a total of one.
    const std::size_t asked = host.panels_opened.size();
    export_design(app);  // the primary button
    ASSERT_EQ(host.panels_opened.size(), asked + 1);
    const Format format = app.export_format();
    const std::string name = "logo." + std::string(formats::ext(format));
    EXPECT_EQ(host.panels_opened.back().save_name, name);
    // The export waits for a path: export_design() opens the panel, and the files are written once
    // poll_panels() collects this answer.
    host.panel_answers.push_back({panel::Status::Chosen, {out / name}});
    poll_panels(app, host);
    EXPECT_EQ(listing(out), [&] {
      std::vector<std::string> sorted = c.written;
      std::ranges::sort(sorted);
      return sorted;
    }());
    EXPECT_EQ(app.sheet, SheetKind::None);

    const std::vector<std::uint8_t> bytes = bytes_of(out / name);
    auto back = formats::read(format, bytes);
    ASSERT_TRUE(back) << back.error().message;
    // A multi-needle plan is compared block by block. A single-needle view has no rows to compare,
    // so there the stitch total stands in.
    if (!v.single_needle) {
      EXPECT_EQ(block_stitches(*back), shown_stitches(v)) << "one colour block per step, as many stitches";
    } else {
      std::uint64_t sum = 0;
      for (const auto& s : needle_plan(app)) sum += s.stitches;
      EXPECT_EQ(back->count(Cmd::Stitch), sum);
    }
    if (format == Format::Dst) {
      // A DST file opens with a 512-byte text header. Searching that part alone keeps stitch bytes
      // from being taken for a TC line.
      const std::string header(bytes.begin(), bytes.begin() + 512);
      std::size_t lines_found = 0;
      // Each search resumes one character past the last hit, so every "TC:#" is counted once and
      // the loop ends at npos.
      for (std::size_t at = header.find("TC:#"); at != std::string::npos; at = header.find("TC:#", at + 1))
        ++lines_found;
      EXPECT_EQ(lines_found, c.tc ? back->colours.size() : 0u) << "a TC line per colour block, or none";
    }
    // The two outside tools are optional: where one is not installed, its check is skipped and the
    // test can still pass.
    if (have("xmllint")) {
      EXPECT_EQ(html_complaints(out / "logo.worksheet.html"), "");
    }
    if (have("rsvg-convert")) {
      // cut.png lands in the same folder, which is harmless because the listing was compared
      // earlier and the next case empties the folder.
      EXPECT_EQ(run("rsvg-convert -o " + quoted(out / "cut.png") + " " + quoted(out / "logo.cut.svg")), 0);
      EXPECT_GT(fs::file_size(out / "cut.png"), 0u);
    }
  }
}

// Two stops cut four lines into three stages. Each file must begin sewing where that stage begins
// in the whole plan, and come back to the hoop centre at its end.
TEST_F(ExportForm, ASplitExportWritesTheFilesTheCheckBoxCounted) {
  design::Design d = lines("logo", 4, {0, 2});
  d.sewing.return_to_start = true;
  show(std::move(d));
  app.split_at_stops = true;
  // With the worksheet off, the folder should hold the numbered parts alone.
  app.worksheet = false;
  const ef::View v = view();
  ASSERT_EQ(v.split_label, "Split at pauses: 3 files, each from the hoop centre");
  app.sheet = SheetKind::Export;
  export_design(app);
  // The chosen name is a pattern for the parts: "logo.dst" becomes "logo-1.dst" and so on, and no
  // plain "logo.dst" is written.
  host.panel_answers.push_back({panel::Status::Chosen, {out / "logo.dst"}});
  poll_panels(app, host);
  EXPECT_EQ(listing(out), (std::vector<std::string>{"logo-1.dst", "logo-2.dst", "logo-3.dst"}));

  // Where each stage starts sewing in the whole plan, in hoop-centred units.
  std::vector<std::pair<std::int32_t, std::int32_t>> starts;
  // True at the start so that the first stage is recorded too. After that, a stop or colour change
  // sets it again, and the next stitch clears it.
  bool fresh = true;
  for (const pattern::Stitch& s : app.front.plan.stitches) {
    if (s.cmd == Cmd::Stop || s.cmd == Cmd::ColorChange) fresh = true;
    // Waits for a real stitch, so moves between a stop and the next sewing are not taken for the
    // stage's start.
    if (s.cmd == Cmd::Stitch && fresh) {
      starts.emplace_back(s.x, s.y);
      fresh = false;
    }
  }
  ASSERT_EQ(starts.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k + 1);
    const auto bytes = bytes_of(out / ("logo-" + std::to_string(k + 1) + ".dst"));
    auto part = formats::read(Format::Dst, bytes);
    ASSERT_TRUE(part);
    // A DST counts from where the needle stands when the file starts: the hoop centre
    // for every stage, so its first stitch lands where the whole design has it.
    const auto first = std::ranges::find(part->stitches, Cmd::Stitch, &pattern::Stitch::cmd);
    // Stops here if the part has no stitches, since the next line reads through the iterator.
    ASSERT_NE(first, part->stitches.end());
    EXPECT_EQ(std::make_pair(first->x, first->y), starts[k]);
    const auto end = std::ranges::find(part->stitches, Cmd::End, &pattern::Stitch::cmd);
    // Guards std::prev below: with End as the very first command there would be nothing before it
    // to read.
    ASSERT_NE(end, part->stitches.begin());
    // The command just before End carries the needle's last position, which must be (0, 0), the
    // hoop centre.
    EXPECT_EQ(std::make_pair(std::prev(end)->x, std::prev(end)->y), std::make_pair(0, 0)) << "and it ends there";
  }
}

}  // namespace
}  // namespace tavelo::app
