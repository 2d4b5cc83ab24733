/*
 * Checks the cutting-line, worksheet and preview exports from the save panel to the bytes on disk.
 * An export call opens a panel on the fake host and returns; `answer` then queues a path and
 * polls, which is when the writing happens, so the export has to come first. Results show up as
 * toasts, files in a scratch folder, and paths caught by a recorder standing in for the external
 * opener. Other tests call the `write_*` functions directly to skip the panel. The one plain
 * `TEST` starts a real child process, using a fake `xdg-open` found through PATH.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/documents/export.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/export_support.hpp"
#include "app/state/production/worksheet.hpp"
#include "formats/formats.hpp"
#include "preview/preview.hpp"
#include "app/state/state_support.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace {

using namespace export_test;
using formats::Format;

// Every test starts with a design named "logo" already shown and an empty output folder, so
// default file names and folder listings can be compared exactly.
class SideFiles : public state_test::StateTest, public ::testing::Test {
 protected:
  fs::path out = scratch / "out";
  std::vector<fs::path> opened;

  SideFiles() {
    fs::create_directories(out);
    // Replaces the opener with a recorder, so a saved worksheet leaves its path in `opened` and no
    // browser starts.
    open_externally(app) = [this](const fs::path& path) { opened.push_back(path); };
    show(lines("logo", 2));
  }

  void show(design::Design d) {
    app.front.design = std::move(d);
    // The design is swapped without an edit command, so the stitch plan has to be flagged as out
    // of date by hand.
    app.front.replan = true;
  }

  // Stands for the person choosing `path` in the panel that is already open; polling hands the
  // answer to the waiting export.
  void answer(fs::path path) {
    host.panel_answers.push_back({panel::Status::Chosen, {std::move(path)}});
    poll_panels(app, host);
  }
};

TEST_F(SideFiles, ThePanelsOfferTheDesignsName) {
  struct Case {
    const char* what;
    std::function<void(App&)> action;
    panel::Filter filter;
    std::string name;
  };
  const Case cases[] = {
      {"cut lines", [](App& a) { export_cut_lines(a); }, {"SVG", {"svg"}}, "logo cut.svg"},
      {"worksheet", [](App& a) { export_worksheet(a); }, {"Worksheet (HTML)", {"html"}}, "logo.worksheet.html"},
      {"preview", [](App& a) { export_png(a); }, {"PNG image", {"png"}}, "logo.png"},
  };
  design::Design d = lines("logo", 2);
  // A piece without a role counts as something to cut. Without it the first case would end in an
  // error toast and open no panel.
  add_piece(d, std::nullopt);
  show(std::move(d));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the record makes index 0 this case's panel; the panels themselves stay unanswered
    // until after the loop.
    host.panels_opened.clear();
    c.action(app);
    ASSERT_EQ(host.panels_opened.size(), 1u);
    EXPECT_EQ(host.panels_opened[0].kind, panel::Kind::Save);
    EXPECT_EQ(host.panels_opened[0].filters, std::vector<panel::Filter>{c.filter});
    EXPECT_EQ(host.panels_opened[0].save_name, c.name);
  }
  // Cancelled panels write nothing and say nothing.
  for (std::size_t i = 0; i < std::size(cases); ++i) host.panel_answers.push_back({panel::Status::Cancelled, {}});
  // Three cancellations are waiting by now, one for each panel the loop opened.
  poll_panels(app, host);
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_TRUE(listing(out).empty());
  EXPECT_TRUE(opened.empty());
}

// ---- cut lines ----

TEST_F(SideFiles, CutLineIdsAreTheSelectionElseWhatNeedsCutting) {
  design::Design d = lines("logo", 1);
  const ObjectId run = d.objects[0].id;
  const ObjectId applique = add_piece(d, std::nullopt, 20.0);
  const ObjectId cut = add_piece(d, design::RoleKind::CutLine, 40.0);
  const ObjectId reference = add_piece(d, design::RoleKind::Reference, 60.0);
  show(std::move(d));
  struct Case {
    std::vector<ObjectId> selection;
    std::vector<ObjectId> ids;
  };
  // With nothing selected, the role-less piece and the cut line are taken, while the run and the
  // reference are left out. A selection is taken as it stands, in its own order: {reference, run}
  // comes back that way round although the run was made first, and neither would be picked by
  // default.
  const Case cases[] = {
      {{}, {applique, cut}},
      {{run}, {run}},
      {{reference, run}, {reference, run}},
  };
  for (const Case& c : cases) {
    app.front.selection = c.selection;
    EXPECT_EQ(cut_line_ids(app), c.ids);
  }
}

TEST_F(SideFiles, CutLinesAreWrittenAndCounted) {
  design::Design d = lines("logo", 1);
  const ObjectId a = add_piece(d, std::nullopt, 20.0);
  const ObjectId b = add_piece(d, design::RoleKind::CutLine, 40.0);
  show(std::move(d));
  struct Case {
    std::vector<ObjectId> selection;
    std::string toast;
  };
  // One selected piece gives the singular "1 shape"; the empty selection falls back to both pieces
  // and gives "2 shapes". Both cases save to the same path, so the second also covers replacing an
  // existing file.
  const Case cases[] = {
      {{a}, "Saved cutting lines for 1 shape (millimetres, hoop-centred)"},
      {{}, "Saved cutting lines for 2 shapes (millimetres, hoop-centred)"},
  };
  for (const Case& c : cases) {
    app.toasts.clear();
    app.front.selection = c.selection;
    export_cut_lines(app);
    answer(out / "logo cut.svg");
    EXPECT_EQ(toast_texts(app), std::vector<std::string>{c.toast});
    const std::string svg = text_of(out / "logo cut.svg");
    EXPECT_EQ(svg.find("<path") != std::string::npos, true);
    // The external tools are optional: where one isn't installed its check is skipped and the test
    // can still pass.
    if (have("xmllint")) {
      EXPECT_EQ(run("xmllint --noout " + quoted(out / "logo cut.svg")), 0) << svg;
    }
    if (have("rsvg-convert")) {
      EXPECT_EQ(run("rsvg-convert -o " + quoted(out / "drawn.png") + " " + quoted(out / "logo cut.svg")), 0);
    }
  }
  (void)b;

  app.toasts.clear();
  write_cut_lines(app, out / "missing" / "x" / "y.svg", std::vector<ObjectId>{a});
  ASSERT_TRUE(fs::exists(out / "missing" / "x" / "y.svg")) << "missing folders are made";
  // A folder sitting at the target path makes the write fail even for a user with full
  // permissions, which removing write access would not.
  fs::create_directories(out / "taken.svg");
  app.toasts.clear();
  write_cut_lines(app, out / "taken.svg", std::vector<ObjectId>{a});
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't save: ")) << app.toasts[0].text;
}

TEST_F(SideFiles, NothingToCutAsksNothing) {
  design::Design d = lines("logo", 2);
  // A reference piece alone doesn't count as something to cut, so the export stops before opening
  // a panel.
  add_piece(d, design::RoleKind::Reference);
  show(std::move(d));
  export_cut_lines(app);
  EXPECT_EQ(toast_texts(app),
            std::vector<std::string>{"error: Select the shapes to cut, or add an applique or a cut line."});
  EXPECT_TRUE(host.panels_opened.empty());
}

// ---- the worksheet ----

TEST_F(SideFiles, TheWorksheetNamesTheFileToExportAndOpens) {
  // The page must name the design with this format's extension, "logo.jef", not the name of the
  // HTML file being saved.
  app.export_format() = Format::Jef;
  app.library.units = production::Units::Inches;
  app.library.needles = {"1801"};
  app.sheet = SheetKind::Export;
  export_worksheet(app);
  answer(out / "sheet.html");
  EXPECT_EQ(toast_texts(app), std::vector<std::string>{"Saved the worksheet; it opens in your browser to print"});
  EXPECT_EQ(opened, std::vector<fs::path>{out / "sheet.html"});
  EXPECT_EQ(app.sheet, SheetKind::Export) << "the worksheet leaves the sheet open";
  const std::string page = text_of(out / "sheet.html");
  EXPECT_NE(page.find("logo.jef"), std::string::npos) << "the file the person is expected to export";
  EXPECT_NE(page.find(app.machine().label), std::string::npos);
  EXPECT_NE(page.find(" in"), std::string::npos) << "the library's unit";
  EXPECT_NE(page.find("1801"), std::string::npos) << "the library's needles";

  if (have("xmllint")) {
    EXPECT_EQ(html_complaints(out / "sheet.html"), "");
  }
  // The embedded picture is the stitch list at 6 pixels a millimetre, read by Python's zlib.
  if (have("python3")) {
    ASSERT_TRUE(python_extract_preview(out / "sheet.html", out / "embedded.png"));
    // Uses the plan as the export left it, so the expected size comes from the same stitches the
    // page shows.
    const preview::Image image = preview::render(app.front.plan, 6.0f, app.front.design.fabric);
    EXPECT_EQ(python_png_size(out / "embedded.png", out / "size.txt"),
              std::to_string(image.width) + " " + std::to_string(image.height));
  }
}

TEST_F(SideFiles, AWorksheetThatCannotBeSavedIsNotOpened) {
  fs::create_directories(out / "taken.html");
  export_worksheet(app);
  answer(out / "taken.html");
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't save the worksheet: ")) << app.toasts[0].text;
  EXPECT_TRUE(opened.empty());
  // Called directly, the writer reports success or failure through its result, with the same
  // blocked path as the failing case.
  EXPECT_TRUE(write_worksheet(app, out / "ok.html", "logo.dst").has_value());
  EXPECT_FALSE(write_worksheet(app, out / "taken.html", "logo.dst").has_value());
}

// The opener is started without a shell: a file name full of shell syntax reaches it as
// one argument, absolute, and runs nothing. A missing opener is passed over.
TEST(DefaultProgram, TheOpenerGetsThePathAsItsOneArgument) {
  test_support::Scratch scratch;
  const fs::path bin = scratch / "bin";
  fs::create_directories(bin);
  const fs::path record = scratch / "argv.txt";
  // The fake opener records its argument count, then each argument on a line. It writes to a
  // ".part" file and renames it, so the polling loop below can't see a half-written record.
  test_support::write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " + quoted(record) +
                                                 ".part\nmv " + quoted(record) + ".part " + quoted(record) + "\n");
  ::chmod((bin / "xdg-open").c_str(), 0755);
  // If a shell parsed this name, the text after the semicolon would run `touch pwned` in the
  // current folder, which is the scratch folder during the call.
  const fs::path odd = scratch / "a b; touch $(echo pwned) `x`.html";
  test_support::write_file(odd, "<html></html>");
  {
    // The fake comes first in the search, but the system folders stay because its script needs
    // `mv`.
    test_support::ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
    const fs::path previous = fs::current_path();
    fs::current_path(scratch.path());
    // Passing a relative path while the record expects the full one shows that the path is made
    // absolute. The working folder belongs to the whole process, so it is put back straight after.
    open_with_default_program(fs::relative(odd, scratch.path()));
    fs::current_path(previous);
  }
  // The opener runs on its own, so the record is awaited for up to 200 × 10 ms, about two seconds.
  for (int i = 0; i < 200 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(text_of(record), "1\n" + odd.string() + "\n");
  EXPECT_FALSE(fs::exists(scratch / "pwned"));

  test_support::ScopedEnv nowhere("PATH", (scratch / "empty").string());
  open_with_default_program(odd);  // nothing to start: nothing happens
}

// ---- the preview picture ----

TEST_F(SideFiles, ThePreviewIsEncodedAsItsExtensionSays) {
  const preview::Image image = preview::render(
      [&] {
        // The plan must be rebuilt before it is read, or the reference image would not be drawn
        // from the current design.
        app.rebuild();
        return app.front.plan;
      }(),
      12.0f, app.front.design.fabric);
  struct Case {
    std::string file;
    std::string magic;
  };
  // Each format is recognised by its leading bytes, and "logo.PNG" shows that the extension's case
  // doesn't matter.
  const Case cases[] = {
      {"logo.png", "\x89PNG"},      {"logo.PNG", "\x89PNG"},       {"logo.bmp", "BM"},
      {"logo.jpg", "\xFF\xD8\xFF"}, {"logo.jpeg", "\xFF\xD8\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    app.toasts.clear();
    write_preview(app, out / c.file);
    EXPECT_EQ(toast_texts(app), std::vector<std::string>{"Saved preview image"});
    EXPECT_TRUE(text_of(out / c.file).starts_with(c.magic));
  }
  if (have("python3")) {
    EXPECT_EQ(python_png_size(out / "logo.png", out / "size.txt"),
              std::to_string(image.width) + " " + std::to_string(image.height))
        << "12 pixels a millimetre with the renderer's margin";
  }

  export_png(app);
  answer(out / "asked.png");
  EXPECT_TRUE(fs::is_regular_file(out / "asked.png"));
}

TEST_F(SideFiles, APreviewThatCannotBeSavedSaysWhy) {
  fs::create_directories(out / "taken.png");
  struct Case {
    std::string file;
    std::string toast;
  };
  // The first two names fail on their extension; the last has a valid one but is blocked by a
  // folder, so only the toast's opening is fixed.
  const Case cases[] = {
      {"logo.gif", "Couldn't save preview: \".gif\" is not an image format Tavelo writes"},
      {"logo", "Couldn't save preview: the file name has no image extension"},
      {"taken.png", "Couldn't save preview: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    app.toasts.clear();
    write_preview(app, out / c.file);
    ASSERT_EQ(app.toasts.size(), 1u);
    EXPECT_TRUE(app.toasts[0].error);
    EXPECT_TRUE(app.toasts[0].text.starts_with(c.toast)) << app.toasts[0].text;
  }
  // Only the blocking folder remains, so a failed save leaves no partial file behind.
  EXPECT_EQ(listing(out), std::vector<std::string>{"taken.png"});
}

TEST_F(SideFiles, NoFlowChangesTheDesign) {
  design::Design d = lines("logo", 2);
  add_piece(d, std::nullopt);
  show(std::move(d));
  app.rebuild();
  // Cleared after the setup and rebuild, so a flag found set at the end can only come from the
  // three writers.
  app.front.edited = false;
  const design::Design before = app.front.design;
  write_preview(app, out / "p.png");
  (void)write_worksheet(app, out / "w.html", "logo.dst");
  write_cut_lines(app, out / "c.svg", cut_line_ids(app));
  EXPECT_EQ(app.front.design.objects.size(), before.objects.size());
  EXPECT_FALSE(app.front.edited);
  EXPECT_FALSE(app.front.history.changed);
}

}  // namespace
}  // namespace tavelo::app
