/*
 * Runs the app's exports end to end: a test puts a design in front, calls an export function, then
 * checks the files on disk, the toasts and whether the sheet closed. export_to writes straight to
 * a given path, while export_design and export_per_name first ask the host for a place. For those
 * a test looks at the request in host.panels_opened, queues a reply in host.panel_answers and lets
 * poll_panels carry it out. Table tests run their cases on one app and one folder, so the loops
 * reset whatever an earlier case could have left behind.
 */
#include "app/state/documents/export.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/export_support.hpp"
#include "formats/formats.hpp"
#include "pattern/pattern.hpp"
#include "app/state/state_support.hpp"
#include "app/state/documents/files.hpp"
#include "diagnostics/diagnostics.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace {

using namespace export_test;
using formats::Format;
using pattern::Cmd;

class MachineExport : public state_test::StateTest, public ::testing::Test {
 protected:
  // Paths are compared relative to this folder, so the expected lists don't depend on where the
  // scratch folder lies.
  fs::path out = scratch / "out";

  MachineExport() { fs::create_directories(out); }

  // Puts a design in the front tab and marks its plan as out of date. Nothing is planned here, so
  // a test that needs the plan before it exports has to call app.rebuild() itself.
  void show(design::Design d) {
    app.front.design = std::move(d);
    app.front.replan = true;
  }

  // The file read back by the format's own reader.
  static pattern::Pattern read_back(const fs::path& path, Format format) {
    // The check is an EXPECT because an ASSERT can't be used in a function that returns a value.
    // When reading fails, the caller gets an empty pattern and its stitch counts come out as 0.
    const std::vector<std::uint8_t> bytes = bytes_of(path);
    auto read = formats::read(format, bytes);
    EXPECT_TRUE(read) << path << ": " << (read ? "" : read.error().message);
    return read ? *read : pattern::Pattern{};
  }

  // Keeps the order in which the export returned the paths, so a test can also check what was
  // written first. listing, by contrast, is compared with sorted names.
  std::vector<std::string> names(const std::vector<fs::path>& paths) const {
    std::vector<std::string> out_names;
    for (const fs::path& p : paths) out_names.push_back(fs::relative(p, out).string());
    return out_names;
  }
};

// ---- one machine file and what goes beside it ----

TEST_F(MachineExport, OneFileWithItsSideFilesAndTheToast) {
  struct Case {
    const char* what;
    std::function<void(design::Design&)> extra;
    bool worksheet;
    std::vector<std::string> written;
    std::string toast;
  };
  // The cut lines don't depend on the worksheet setting: a piece with no role or with the CutLine
  // role brings them, a Reference piece doesn't. The names in written stand in the order of
  // writing: machine file, worksheet, cut lines.
  const Case cases[] = {
      {"a worksheet beside the file",
       nullptr,
       true,
       {"logo.dst", "logo.worksheet.html"},
       "Exported logo.dst with worksheet"},
      {"the machine file alone", nullptr, false, {"logo.dst"}, "Exported logo.dst"},
      {"an applique without a role brings the cut lines",
       [](design::Design& d) { add_piece(d, std::nullopt); },
       true,
       {"logo.dst", "logo.worksheet.html", "logo.cut.svg"},
       "Exported logo.dst with worksheet and cutting SVG"},
      {"a cut-line object brings them without a worksheet",
       [](design::Design& d) { add_piece(d, design::RoleKind::CutLine); },
       false,
       {"logo.dst", "logo.cut.svg"},
       "Exported logo.dst with cutting SVG"},
      {"references are never cut",
       [](design::Design& d) { add_piece(d, design::RoleKind::Reference); },
       true,
       {"logo.dst", "logo.worksheet.html"},
       "Exported logo.dst with worksheet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is not made again here, so the export has to create it before it can write.
    fs::remove_all(out);
    app.toasts.clear();
    design::Design d = lines("logo", 2);
    // A case with nullptr holds an empty std::function, and calling that would throw.
    if (c.extra) c.extra(d);
    show(std::move(d));
    app.worksheet = c.worksheet;
    // The sheet is opened first, since otherwise finding it closed afterwards would prove nothing.
    app.sheet = SheetKind::Export;
    const std::vector<fs::path> written = export_to(app, out / "logo.dst", Format::Dst);
    EXPECT_EQ(names(written), c.written);
    // listing gives sorted names, while the case holds them in writing order: logo.dst,
    // logo.worksheet.html, logo.cut.svg becomes logo.cut.svg, logo.dst, logo.worksheet.html.
    std::vector<std::string> sorted = c.written;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listing(out), sorted) << "nothing else is written";
    EXPECT_EQ(toast_texts(app), std::vector<std::string>{c.toast});
    EXPECT_EQ(app.sheet, SheetKind::None) << "a successful export closes its sheet";
    const pattern::Pattern back = read_back(out / "logo.dst", Format::Dst);
    // Counting stitches on both sides shows that the file carries the whole plan, without tying
    // the test to how the format splits moves or rounds positions.
    EXPECT_EQ(back.count(Cmd::Stitch), app.front.plan.count(Cmd::Stitch));
  }
}

// Only the severity matters to these tests; the message is a filler that the expected toasts don't
// contain.
diagnostics::Warning warning(diagnostics::Severity severity) {
  diagnostics::Warning w;
  w.message = "x";
  w.severity = severity;
  return w;
}

TEST_F(MachineExport, FailingChecksAreCountedInTheToast) {
  struct Case {
    std::vector<diagnostics::Severity> warnings;
    std::string toast;
  };
  using diagnostics::Severity;
  // Only errors count as failing checks: Error, Warn, Error gives 2, and Warn with Info adds
  // nothing to the toast. The wording also changes from "1 check" to "2 checks".
  const Case cases[] = {
      {{}, "Exported logo.dst"},
      {{Severity::Warn, Severity::Info}, "Exported logo.dst"},
      {{Severity::Error}, "Exported logo.dst. 1 check still failing"},
      {{Severity::Error, Severity::Warn, Severity::Error}, "Exported logo.dst. 2 checks still failing"},
  };
  app.worksheet = false;
  show(lines("logo", 1));
  // The plan is made before the warnings are set by hand. If planning were left to the export, it
  // could put the design's own warnings in their place.
  app.rebuild();
  for (const Case& c : cases) {
    app.toasts.clear();
    app.front.warnings.clear();
    for (const auto severity : c.warnings) app.front.warnings.push_back(warning(severity));
    (void)export_to(app, out / "logo.dst", Format::Dst);
    EXPECT_EQ(toast_texts(app), std::vector<std::string>{c.toast});
  }
  app.toasts.clear();
  app.worksheet = true;
  // With a side file as well, the toast names the worksheet first and the failing checks after it.
  app.front.warnings = {warning(Severity::Error)};
  (void)export_to(app, out / "logo.dst", Format::Dst);
  EXPECT_EQ(toast_texts(app), std::vector<std::string>{"Exported logo.dst with worksheet. 1 check still failing"});
}

TEST_F(MachineExport, WhatCannotBeWrittenTable) {
  // The three kinds of file fail differently. Without the machine file the export stops, writes
  // nothing and leaves the sheet open. A worksheet that fails gets its own error toast, yet the
  // cut lines are still written and the sheet closes. Cut lines that fail are just missing from
  // the final toast.
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;  // given the output folder
    fs::path target;                             // relative to it
    Format format;
    std::vector<std::string> written;
    std::vector<std::string> toasts;  // the fixed beginnings
    bool sheet_open;
  };
  // Returns a spoiler that puts a folder where a file should go. The name is captured by value
  // because the returned lambda outlives this call.
  const auto folder_at = [](std::string name) {
    return [name](const fs::path& dir) { fs::create_directories(dir / name); };
  };
  const Case cases[] = {
      {"the machine file's folder is a file",
       [](const fs::path& dir) { test_support::write_file(dir / "f", "x"); },
       "f/logo.dst",
       Format::Dst,
       {},
       {"error: Couldn't export: "},
       true},
      {"the machine file's place is a folder",
       folder_at("logo.dst"),
       "logo.dst",
       Format::Dst,
       {},
       {"error: Couldn't export: "},
       true},
      {"the worksheet's place is a folder",
       folder_at("logo.worksheet.html"),
       "logo.dst",
       Format::Dst,
       {"logo.dst", "logo.cut.svg"},
       {"error: Couldn't write the worksheet: ", "Exported logo.dst with cutting SVG"},
       false},
      {"the cut lines' place is a folder: passed over",
       folder_at("logo.cut.svg"),
       "logo.dst",
       Format::Dst,
       {"logo.dst", "logo.worksheet.html"},
       {"Exported logo.dst with worksheet"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    // The spoilers put their file or folder in here, so it is made again before they run.
    fs::create_directories(out);
    c.spoil(out);
    app.toasts.clear();
    design::Design d = lines("logo", 2);
    // A piece without a role gives every case cut lines to write, so the last two cases can show
    // one side file failing while the other is written. app.worksheet is not touched, and the
    // expected files rely on it being on from the start.
    add_piece(d, std::nullopt);
    show(std::move(d));
    app.sheet = SheetKind::Export;
    const std::vector<fs::path> written = export_to(app, out / c.target, c.format);
    EXPECT_EQ(names(written), c.written);
    const std::vector<std::string> toasts = toast_texts(app);
    // This has to be an ASSERT: the loop below uses the same index for both lists and would run
    // past the shorter one.
    ASSERT_EQ(toasts.size(), c.toasts.size());
    for (std::size_t i = 0; i < toasts.size(); ++i) EXPECT_TRUE(toasts[i].starts_with(c.toasts[i])) << toasts[i];
    EXPECT_EQ(app.sheet == SheetKind::Export, c.sheet_open);
  }
}

TEST_F(MachineExport, AWriterThatCannotHoldTheDesignLeavesNoFile) {
  // 257 colour blocks: one more than a PES or PEC colour table holds.
  design::Design d = lines("many", 257);
  // The threads run 0, 1, 0, 1 and so on, so no two neighbours share a colour and the 257 lines
  // stay 257 separate blocks.
  for (std::size_t i = 0; i < d.objects.size(); ++i)
    d.objects[i].color = ThreadIndex{static_cast<std::uint32_t>(i % 2)};
  show(std::move(d));
  for (const Format format : {Format::Pes, Format::Pec}) {
    app.toasts.clear();
    app.sheet = SheetKind::Export;
    const fs::path target = out / ("many." + std::string(formats::ext(format)));
    // A failed export returns no paths at all, and the worksheet is not attempted either.
    EXPECT_TRUE(export_to(app, target, format).empty());
    const std::vector<std::string> toasts = toast_texts(app);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].starts_with("error: Couldn't export: this design has 257 colour blocks")) << toasts[0];
    EXPECT_EQ(app.sheet, SheetKind::Export);
    EXPECT_EQ(listing(out), std::vector<std::string>{}) << "no machine file and no worksheet for it";
  }
  // The same design fits a DST, and a DSB selects the plan's needle for every block.
  app.machine() = production::machines().front();
  // Two files are expected because the worksheet is still on: the DSB and its page.
  ASSERT_EQ(export_to(app, out / "many.dsb", Format::Dsb).size(), 2u);
  const std::vector<std::uint8_t> dsb = bytes_of(out / "many.dsb");
  std::vector<int> needles;
  // Skips the first 512 bytes and then steps through records of three bytes. A first byte from
  // 0xE8 to 0xF7 counts as a needle selection with the number byte minus 0xE8, so 0xE9 selects
  // needle 1. The test on i + 2 leaves out an incomplete record at the end.
  for (std::size_t i = 512; i + 2 < dsb.size(); i += 3) {
    if (dsb[i] >= 0xE8 && dsb[i] <= 0xF7) needles.push_back(dsb[i] - 0xE8);
  }
  EXPECT_EQ(needles.size(), 257u) << "one needle selection per colour block";
}

TEST_F(MachineExport, TheDsbSelectsTheNeedlesOfThePlan) {
  struct Case {
    std::size_t machine;  // index into the built-in families
    std::vector<std::string> loaded;
    std::vector<int> needles;
  };
  // The lines use threads 0, 1 and 0, which is why the first and last needle agree in each row. In
  // the third row code T1 sits at index 3 of the loaded list; needles count from 1, so thread 0
  // sews with needle 4 and thread 1 gets needle 1.
  const Case cases[] = {
      {0, {}, {1, 2, 1}},                  // 15 needles: a needle per thread
      {2, {}, {1, 1, 1}},                  // a single-needle machine
      {0, {"", "", "", "T1"}, {4, 1, 4}},  // a loaded thread keeps its needle
  };
  design::Design d = lines("logo", 3);
  d.objects[1].color = ThreadIndex{1};
  // This code is what ties thread 0 to the loaded needle in the third case.
  d.threads[0].code = "T1";
  show(std::move(d));
  app.worksheet = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    app.machine() = production::machines()[c.machine];
    app.library.needles = c.loaded;
    ASSERT_EQ(export_to(app, out / "logo.dsb", Format::Dsb).size(), 1u);
    const std::vector<std::uint8_t> dsb = bytes_of(out / "logo.dsb");
    std::vector<int> selected;
    for (std::size_t i = 512; i + 2 < dsb.size(); i += 3) {
      if (dsb[i] >= 0xE8 && dsb[i] <= 0xF7) selected.push_back(dsb[i] - 0xE8);
    }
    // The needle plan and the file are each compared with the expected numbers, so a failure shows
    // which of the two has changed.
    std::vector<int> planned;
    for (const production::NeedleStop& stop : needle_plan(app)) planned.push_back(stop.needle);
    EXPECT_EQ(planned, c.needles);
    EXPECT_EQ(selected, c.needles) << "the file selects what the worksheet lists";
  }
}

// ---- split at pauses ----

TEST_F(MachineExport, SplitAtPausesWritesOneFilePerPart) {
  show(lines("logo", 3, {0, 1}));
  app.split_at_stops = true;
  app.worksheet = true;
  app.sheet = SheetKind::Export;
  const std::vector<fs::path> written = export_to(app, out / "logo.dst", Format::Dst);
  // Each part is finished with its worksheet before the next part begins, and the part number goes
  // into the stem of both files.
  EXPECT_EQ(names(written), (std::vector<std::string>{"logo-1.dst", "logo-1.worksheet.html", "logo-2.dst",
                                                      "logo-2.worksheet.html", "logo-3.dst", "logo-3.worksheet.html"}));
  EXPECT_EQ(toast_texts(app), std::vector<std::string>{"Exported 3 files, logo-1.dst, logo-2.dst, logo-3.dst: sew "
                                                       "them in order without moving the frame"});
  EXPECT_EQ(app.sheet, SheetKind::None);

  std::size_t sewn = 0;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const pattern::Pattern part = read_back(out / ("logo-" + std::to_string(k) + ".dst"), Format::Dst);
    sewn += part.count(Cmd::Stitch);
    EXPECT_EQ(part.count(Cmd::ColorChange) + part.count(Cmd::Stop), 0u) << "each part sews between pauses";
    // Every part ends where the next begins: back at the hoop centre.
    std::int32_t x = 0, y = 0;
    // Keeps the position of the last command before End, which is where the needle rests when the
    // part is done.
    for (const auto& s : part.stitches) {
      if (s.cmd == Cmd::End) break;
      x = s.x;
      y = s.y;
    }
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
  }
  EXPECT_EQ(sewn, app.front.plan.count(Cmd::Stitch)) << "no stitch lost or doubled by the split";

  const std::string tail =
      " Don't use the panel's Center, scale or rotate between files: each starts and ends at the hoop centre, so "
      "the files line up.";
  // The first ten characters of tail are " Don't use", so this checks that the warning follows the
  // note directly without fixing its whole wording. A middle part names the file to load next; the
  // last part has none to name.
  EXPECT_NE(text_of(out / "logo-2.worksheet.html")
                .find("Sew file 2 of 3, then load file 3 without moving the frame." + tail.substr(0, 10)),
            std::string::npos);
  const std::string last = text_of(out / "logo-3.worksheet.html");
  EXPECT_NE(last.find("Sew file 3 of 3 last, without moving the frame. Don't use the panel"), std::string::npos)
      << "the last part's note";
  EXPECT_NE(last.find("logo-3.dst"), std::string::npos) << "the page names its own part";
  // The markup check depends on a tool that may not be installed; without it this step is skipped
  // and the rest of the test still counts.
  if (have("xmllint")) {
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(html_complaints(out / ("logo-" + std::to_string(k) + ".worksheet.html")), "");
  }
}

TEST_F(MachineExport, SplitAtPausesSettingsTable) {
  struct Case {
    const char* what;
    std::vector<int> stops;
    bool split;
    bool return_to_start;
    std::vector<std::string> written;
    std::vector<std::string> toasts;
  };
  const Case cases[] = {
      {"no pauses: one plain file", {}, true, true, {"logo.dst"}, {"Exported logo.dst"}},
      {"split off: one plain file with its pauses", {0}, false, true, {"logo.dst"}, {"Exported logo.dst"}},
      {"the needle must come back to the centre",
       {0},
       true,
       false,
       {},
       {"error: Split at pauses needs Sewing \u25B8 Return to the start when done, so each file ends at the hoop "
        "centre where the next begins."}},
      {"two parts and the cut lines by the stem",
       {1},
       true,
       true,
       {"logo-1.dst", "logo-2.dst", "logo.cut.svg"},
       {"Exported 2 files, logo-1.dst, logo-2.dst: sew them in order without moving the frame"}},
  };
  app.worksheet = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    app.toasts.clear();
    design::Design d = lines("logo", 3, c.stops);
    d.sewing.return_to_start = c.return_to_start;
    // The number of expected files picks out the case that needs a piece to cut. Another case that
    // expects three files would get a piece too.
    if (c.written.size() == 3) add_piece(d, design::RoleKind::CutLine);
    show(std::move(d));
    app.split_at_stops = c.split;
    EXPECT_EQ(names(export_to(app, out / "logo.dst", Format::Dst)), c.written);
    EXPECT_EQ(toast_texts(app), c.toasts);
  }
}

TEST_F(MachineExport, ASplitPartThatCannotBeWrittenStopsTheSplit) {
  show(lines("logo", 3, {0, 1}));
  app.split_at_stops = true;
  app.sheet = SheetKind::Export;
  // A folder in the place of part 2 makes the split fail halfway. Part 1 and its worksheet stay on
  // disk, part 3 is not tried, and the toast names the part that failed.
  fs::create_directories(out / "logo-2.dst");
  const std::vector<fs::path> written = export_to(app, out / "logo.dst", Format::Dst);
  EXPECT_EQ(names(written), (std::vector<std::string>{"logo-1.dst", "logo-1.worksheet.html"}));
  const std::vector<std::string> toasts = toast_texts(app);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_TRUE(toasts[0].starts_with("error: Couldn't export logo-2.dst: ")) << toasts[0];
  EXPECT_EQ(app.sheet, SheetKind::Export);
  EXPECT_FALSE(fs::exists(out / "logo-3.dst"));
}

// ---- the Export action ----

TEST_F(MachineExport, NothingToExportAsksNothing) {
  struct Case {
    const char* what;
    std::function<void(design::Design&)> make;
  };
  // References and cut lines hold nothing to sew, so a design with just one of these is turned
  // down like an empty one, before any panel opens.
  const Case cases[] = {
      {"no objects", [](design::Design&) {}},
      {"only a reference", [](design::Design& d) { add_piece(d, design::RoleKind::Reference); }},
      {"only a cut line", [](design::Design& d) { add_piece(d, design::RoleKind::CutLine); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.toasts.clear();
    design::Design d = lines("logo", 0);
    c.make(d);
    show(std::move(d));
    export_design(app);
    EXPECT_EQ(toast_texts(app),
              std::vector<std::string>{"error: Nothing to export yet. Add or auto-digitize some stitches first."});
    // The list of panels is not cleared between cases, so this also covers the cases already run.
    EXPECT_TRUE(host.panels_opened.empty());
  }
}

TEST_F(MachineExport, ANewTabIsOfferedUnderItsArtworksNameNotTheTabs) {
  // With the tab the fixture starts with, two new ones make the third, hence "Untitled 3". The
  // ASSERT below guards that, since the names offered depend on it.
  new_design(app, host);
  new_design(app, host);
  design::Design d = lines(app.front.design.name, 2);
  ASSERT_EQ(d.name, "Untitled 3");
  d.backdrop = design::Backdrop{};
  d.backdrop->path = "/home/ann/art/rose.png";
  show(std::move(d));
  app.export_format() = Format::Dst;
  export_design(app);
  save_project(app, true);
  // A fresh design without a backdrop has no artwork to be named after, so the tab's own name is
  // offered with its number dropped: "Untitled 3" becomes "Untitled".
  d = lines("Untitled 3", 2);
  show(std::move(d));
  export_design(app);
  // No answer is given between the calls, so the three requests stand in calling order. Saving the
  // project offers the same stem as the export, with its own extension.
  ASSERT_EQ(host.panels_opened.size(), 3u);
  EXPECT_EQ(host.panels_opened[0].save_name, "rose.dst");
  EXPECT_EQ(host.panels_opened[1].save_name, "rose.tavel");
  EXPECT_EQ(host.panels_opened[2].save_name, "Untitled.dst");
}

TEST_F(MachineExport, TheSavePanelOffersTheFormatAndTheAnswerExports) {
  show(lines("logo", 2));
  app.export_format() = Format::Pes;
  app.worksheet = false;
  export_design(app);
  ASSERT_EQ(host.panels_opened.size(), 1u);
  // This refers into the host's list, so it is read before another request is added, which could
  // move the entries.
  const panel::Request& asked = host.panels_opened[0];
  EXPECT_EQ(asked.kind, panel::Kind::Save);
  EXPECT_EQ(asked.filters, (std::vector<panel::Filter>{{"Brother / Babylock / Deco PES", {"pes"}}}));
  EXPECT_EQ(asked.save_name, "logo.pes");

  // Another tab is in front when the answer comes: the export is of the one that asked.
  new_design(app, host);
  ASSERT_EQ(app.front_index, 1u);
  host.panel_answers.push_back({panel::Status::Chosen, {out / "chosen.pes"}});
  poll_panels(app, host);
  // Handling the answer brings the tab that asked back to the front, so the plan compared below is
  // that tab's.
  EXPECT_EQ(app.front.design.name, "logo");
  EXPECT_EQ(toast_texts(app).back(), "Exported chosen.pes");
  EXPECT_EQ(read_back(out / "chosen.pes", Format::Pes).count(Cmd::Stitch), app.front.plan.count(Cmd::Stitch));

  // A cancelled panel writes nothing.
  app.toasts.clear();
  export_design(app);
  host.panel_answers.push_back({panel::Status::Cancelled, {}});
  poll_panels(app, host);
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_EQ(listing(out), std::vector<std::string>{"chosen.pes"});
}

// ---- personalised files ----

TEST(PersonalisedNames, NamesAreTrimmedLines) {
  struct Case {
    std::vector<std::string> entries;
    std::vector<std::string> names;
  };
  // An entry may hold several lines. Each line is trimmed and dropped if nothing is left, and
  // trimming also takes off \r, the no-break space and the em space. A byte that isn't valid UTF-8
  // becomes U+FFFD, so the name stays valid text.
  const Case cases[] = {
      {{"Team A", "", "  Team B  "}, {"Team A", "Team B"}},
      {{"Team A\n\n  Team B  \r\n"}, {"Team A", "Team B"}},
      {{"\u00A0Zo\u00EB\u2003", "\t"}, {"Zo\u00EB"}},
      {{" ", "\n\n"}, {}},
      {{"a\xFF"}, {"a\uFFFD"}},
  };
  for (const Case& c : cases) EXPECT_EQ(export_names_of(c.entries), c.names);
}

TEST(PersonalisedNames, FileStemsStayInTheFolder) {
  struct Case {
    std::string name;
    std::string stem;
  };
  // Letters and digits of any script, spaces and hyphens are kept; each other character here
  // becomes one underscore. In "../etc/passwd" the two dots and the slash give "___etc_passwd",
  // which can't lead out of the folder.
  const Case cases[] = {
      {"Team 7: A/B", "Team 7_ A_B"},
      {"\u00D6l\u00E7\u00FC", "\u00D6l\u00E7\u00FC"},
      {"Anna-Lena Smith", "Anna-Lena Smith"},
      {"O'Brien.", "O_Brien_"},
      {"../etc/passwd", "___etc_passwd"},
      {"C:\\x", "C__x"},
      {"\u0661\u0662 \u4E2D\u6587", "\u0661\u0662 \u4E2D\u6587"},
      {"a\tb*?", "a_b__"},
  };
  for (const Case& c : cases) EXPECT_EQ(export_file_stem(c.name), c.stem) << c.name;
}

TEST(PersonalisedNames, StemsThatComeOutAlikeAreNumbered) {
  struct Case {
    std::vector<std::string> stems;
    std::vector<std::string> distinct;
  };
  // Stems are compared without regard to case, accented letters included, because some file
  // systems would let one such file overwrite the other. The number rises until the name is free:
  // "ANN" is taken, "ANN 2" clashes with "ann 2", so it becomes "ANN 3". The last "A 2" in the
  // third case is already used and becomes "A 2 2".
  const Case cases[] = {
      {{"Team A_B", "Team A_B"}, {"Team A_B", "Team A_B 2"}},
      {{"Ann", "ann", "ANN"}, {"Ann", "ann 2", "ANN 3"}},
      {{"A", "A", "A 2"}, {"A", "A 2", "A 2 2"}},
      {{"\u00C9mile", "\u00E9mile"}, {"\u00C9mile", "\u00E9mile 2"}},
      {{"x", "y"}, {"x", "y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(export_distinct_stems(c.stems), c.distinct);
}

// Starts each test with a design of one text object, "{name}". The field chosen in the form is the
// word between the braces, which is how the text gets each person's name.
class PerName : public MachineExport {
 protected:
  PerName() {
    design::Design d = design::Design::make_default();
    d.name = "Tags";
    d.add(design::Text{design::Lettering::make("{name}", {0, 0}, 10.0)}, design::Style::Run, ThreadIndex{0});
    show(std::move(d));
    sheet_forms(app).personalize.field = "name";
  }
};

TEST_F(PerName, OneFilePerNameIntoTheChosenFolder) {
  // Four lines, one of them blank, make three names. Both team names turn into the stem "Team
  // A_B", so the second one gets a 2.
  sheet_forms(app).personalize.names = "Team A/B\nTeam A:B\n\n  Cara  ";
  app.export_format() = Format::Exp;
  app.sheet = SheetKind::Personalize;
  // This call just opens the folder panel; the files are written when poll_panels handles the
  // answer.
  export_per_name(app);
  ASSERT_EQ(host.panels_opened.size(), 1u);
  EXPECT_EQ(host.panels_opened[0].kind, panel::Kind::Folder);
  EXPECT_EQ(host.panels_opened[0].title, "Folder for one EXP file per name") << "the panel says what to pick";
  host.panel_answers.push_back({panel::Status::Chosen, {out}});
  poll_panels(app, host);
  // "Team A_B 2.exp" sorts before "Team A_B.exp" because a space comes before a full stop.
  EXPECT_EQ(listing(out), (std::vector<std::string>{"Cara.exp", "Team A_B 2.exp", "Team A_B.exp"}));
  EXPECT_EQ(toast_texts(app), std::vector<std::string>{"Wrote 3 EXP files"});
  EXPECT_EQ(app.sheet, SheetKind::None);
  // Each file sews its own name: the longer names need more stitches than "Cara".
  const auto cara = read_back(out / "Cara.exp", Format::Exp).count(Cmd::Stitch);
  const auto team = read_back(out / "Team A_B 2.exp", Format::Exp).count(Cmd::Stitch);
  EXPECT_GT(cara, 0u);
  EXPECT_GT(team, cara);
  EXPECT_EQ(app.front.design.objects.size(), 1u) << "the design itself is left as it was";
}

TEST_F(PerName, TheNamesThatFailedAreNamedAndTheOthersWritten) {
  // A folder where a name's file should go cannot be replaced by it.
  struct Case {
    std::string names;
    std::vector<std::string> blocked;
    std::string toast;
    std::vector<std::string> written;
  };
  const std::string reason = " (couldn't replace ";
  // The toast lists up to three failed names and counts the rest, so five failures give three
  // names "and 2 more". It shows the name as typed, A/B, although the file that is blocked is
  // A_B.dst.
  const Case cases[] = {
      {"Anna\nBen\nCara", {"Ben"}, "error: Wrote 2 of 3 DST files: couldn't write the file for Ben", {"Anna", "Cara"}},
      {"Anna\nBen\nCara", {"Anna", "Cara"}, "error: Wrote 1 of 3 DST files: couldn't write the files for Anna and Cara",
       {"Ben"}},
      {"A/B\nBen\nCara\nDan\nEve",
       {"A_B", "Ben", "Cara", "Dan", "Eve"},
       "error: Wrote 0 of 5 DST files: couldn't write the files for A/B, Ben, Cara and 2 more",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    fs::remove_all(out);
    for (const std::string& stem : c.blocked) fs::create_directories(out / (stem + ".dst"));
    app.toasts.clear();
    app.open_sheet(SheetKind::Personalize);
    sheet_forms(app).personalize.names = c.names;
    export_per_name(app);
    host.panel_answers.push_back({panel::Status::Chosen, {out}});
    poll_panels(app, host);
    const auto toasts = toast_texts(app);
    ASSERT_EQ(toasts.size(), 1u);
    // The reason is the writer's own, after the names.
    EXPECT_TRUE(toasts[0].starts_with(c.toast + reason)) << toasts[0];
    // Checks for a regular file, as a folder with the same name would pass a plain test for
    // existence.
    for (const std::string& stem : c.written) EXPECT_TRUE(fs::is_regular_file(out / (stem + ".dst"))) << stem;
    EXPECT_EQ(app.sheet, SheetKind::Personalize) << "the sheet stays open to try again";
  }
}

TEST_F(PerName, NoNamesOrNoFolderWritesNothing) {
  // A space and a line break trim down to no names. Both actions then stop with the same toast,
  // before a panel opens or the design is touched.
  sheet_forms(app).personalize.names = " \n";
  export_per_name(app);
  make_name_grid(app);
  EXPECT_EQ(toast_texts(app), (std::vector<std::string>{"error: Add some names first, one per line.",
                                                        "error: Add some names first, one per line."}));
  EXPECT_TRUE(host.panels_opened.empty());
  EXPECT_EQ(app.front.design.objects.size(), 1u);

  app.toasts.clear();
  sheet_forms(app).personalize.names = "Anna";
  export_per_name(app);
  // Cancelling the folder panel is not an error, so it leaves no toast.
  host.panel_answers.push_back({panel::Status::Cancelled, {}});
  poll_panels(app, host);
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_TRUE(listing(out).empty());
}

TEST_F(PerName, TheNameGridReplacesTheDesign) {
  struct Case {
    // Zero columns is accepted and laid out as a single column, as the first case shows.
    std::uint32_t columns;
    std::size_t distinct_columns;
  };
  // Each pass replaces the front design with its grid, so the single text object is kept here to
  // start the next pass from.
  const design::Design source = app.front.design;
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}}) {
    SCOPED_TRACE(c.columns);
    app.toasts.clear();
    show(source);
    sheet_forms(app).personalize.names = "Anna\n \nBen\nCara";
    sheet_forms(app).personalize.columns = c.columns;
    sheet_forms(app).personalize.gap = 4.0;
    // From here on, the state is set to the opposite of what is expected afterwards: something
    // selected, the sheet open, the flags down and the plan request from show dealt with by
    // rebuild. The checks below then show what make_name_grid itself changed.
    app.front.selection = {app.front.design.objects.front().id};
    app.rebuild();
    app.front.edited = false;
    app.front.fit_view = false;
    app.front.history.changed = false;
    app.sheet = SheetKind::Personalize;
    make_name_grid(app);
    EXPECT_EQ(toast_texts(app), std::vector<std::string>{"Laid out 3 copies"});
    ASSERT_EQ(app.front.design.objects.size(), 3u);
    EXPECT_TRUE(app.front.selection.empty());
    EXPECT_TRUE(app.front.edited && app.front.replan && app.front.fit_view && app.front.history.changed);
    EXPECT_EQ(app.sheet, SheetKind::None);
    for (const auto& o : app.front.design.objects) EXPECT_FALSE(o.cached_blocks) << "caches dropped";
    app.rebuild();
    // Each copy is centred in its cell, so the columns show in the copies' centres.
    std::vector<double> centres;
    for (const auto& o : app.front.design.objects) {
      const geom::BBox box = design::object_bbox(o);
      const double centre = (box.min.x + box.max.x) / 2.0;
      // Centres less than 0.5 apart count as one column, which allows for small differences
      // between the shapes of the names. With two columns the three copies share two centres, so
      // the list ends with two entries.
      if (std::none_of(centres.begin(), centres.end(), [&](double x) { return std::abs(x - centre) < 0.5; }))
        centres.push_back(centre);
    }
    EXPECT_EQ(centres.size(), c.distinct_columns);
  }
}

}  // namespace
}  // namespace tavelo::app
