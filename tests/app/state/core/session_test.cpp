#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/state/agents/agents.hpp"
#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/core/session.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/production/library_form.hpp"
#include "app/state/state_support.hpp"
#include "formats/formats.hpp"
#include "pattern/pattern.hpp"
#include "project/project.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/documents/files.hpp"
#include "app/state/documents/session_steps.hpp"

namespace {

using namespace state_test;
namespace fs = std::filesystem;
using tabs::Session;

// ---- the file's text ----

TEST(SessionText, ReadsWhatTheFileMayHoldAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    std::optional<Session> expected;
  };
  const std::vector<Case> cases = {
      // Only untitled work was open.
      {R"({"files": [], "front": null})", Session{{}, std::nullopt}},
      // "front" may be missing; other keys are ignored.
      {R"({"files": ["/a/rose.tavel"]})", Session{{"/a/rose.tavel"}, std::nullopt}},
      {R"({"files": ["a.tavel", "b.qdx"], "front": 1, "window": {"x": 3}})", Session{{"a.tavel", "b.qdx"}, 1}},
      // An index past the list still reads; it names no tab.
      {R"({"front": 7, "files": ["a.tavel"]})", Session{{"a.tavel"}, 7}},
      // A key given twice makes the whole file unusable.
      {R"({"files": ["a.tavel"], "files": []})", std::nullopt},
      {R"({"files": [], "front": 0, "front": null})", std::nullopt},
      // "files" must be there, as a list of strings.
      {R"({"front": 0})", std::nullopt},
      {R"({"files": "a.tavel"})", std::nullopt},
      {R"({"files": ["a.tavel", 3]})", std::nullopt},
      {R"({"files": [null]})", std::nullopt},
      // "front" is a whole number from 0, or null.
      {R"({"files": ["a"], "front": -1})", std::nullopt},
      {R"({"files": ["a"], "front": 0.0})", std::nullopt},
      {R"({"files": ["a"], "front": "0"})", std::nullopt},
      {R"({"files": ["a"], "front": true})", std::nullopt},
      // Not an object, or not JSON at all.
      {R"(["a.tavel"])", std::nullopt},
      {R"({"files": [})", std::nullopt},
      {"", std::nullopt},
      {"{\"files\": [\"\xff\"]}", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tabs::parse_session(c.text), c.expected);
  }
}

TEST(SessionText, WritesFilesThenFrontAsPrettyJson) {
  EXPECT_EQ(tabs::session_text(Session{{"/home/ann/rose.tavel", "tulip.qdx"}, 1}),
            "{\n  \"files\": [\n    \"/home/ann/rose.tavel\",\n    \"tulip.qdx\"\n  ],\n  \"front\": 1\n}");
  const auto untitled = tabs::session_text(Session{});
  ASSERT_TRUE(untitled);
  EXPECT_EQ(tabs::parse_session(*untitled), Session{});
  EXPECT_NE(untitled->find("\"front\": null"), std::string::npos);
  // A path that is not UTF-8 would reopen some other file: nothing is written.
  EXPECT_EQ(tabs::session_text(Session{{"ok.tavel", fs::path("bad\xff.tavel")}, 0}), std::nullopt);
  // Quotes, backslashes and other scripts come back as they went.
  const Session odd{{"a \"b\"\\c.tavel", "r\xc3\xb6se/\xe6\xa4\xbf.tavel"}, 0};
  EXPECT_EQ(tabs::parse_session(*tabs::session_text(odd)), odd);
}

TEST(SessionText, PythonsJsonReadsTheWrittenFile) {
  if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  test_support::Scratch dir;
  test_support::write_file(dir / "session.json", *tabs::session_text(Session{{"/a/rose.tavel", "r\xc3\xb6se.qdx"}, 0}));
  const std::string command =
      "python3 -c 'import json, sys\n"
      "d = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
      "assert list(d) == [\"files\", \"front\"], d\n"
      "assert d == {\"files\": [\"/a/rose.tavel\", \"r\\u00f6se.qdx\"], \"front\": 0}, d' " +
      (dir / "session.json").string();
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(SessionText, AFileTooLargeOrMissingReadsAsNone) {
  test_support::Scratch dir;
  EXPECT_EQ(tabs::read_session(dir / "none.json"), std::nullopt);
  std::string big = R"({"files": [")";
  big.append(tabs::max_session_bytes, 'a');
  big += R"("]})";
  test_support::write_file(dir / "big.json", big);
  EXPECT_EQ(tabs::read_session(dir / "big.json"), std::nullopt);
  EXPECT_EQ(tabs::read_session(dir.path()), std::nullopt);  // a folder
  test_support::write_file(dir / "ok.json", R"({"files": ["x.tavel"], "front": 0})");
  EXPECT_EQ(tabs::read_session(dir / "ok.json"), (Session{{"x.tavel"}, 0}));
  EXPECT_EQ(tabs::session_file(std::nullopt), fs::path(".") / "session.json");
  EXPECT_EQ(tabs::session_file(dir.path()), dir / "session.json");
}

// ---- the window's list and when it is written ----

class SessionFile : public ::testing::Test, public StateTest {
 protected:
  fs::path file() const { return scratch / "data" / "session.json"; }
  fs::path saved(const std::string& name, int objects = 1) {
    fs::create_directories(scratch / "designs");
    const fs::path path = scratch / "designs" / (name + ".tavel");
    EXPECT_TRUE(tavelo::project::save(design_with(name, objects), path, "test"));
    return path;
  }
  std::optional<Session> on_disk() const { return tabs::read_session(file()); }
};

TEST_F(SessionFile, TheListSkipsUntitledTabsAndCountsOnlyFiles) {
  EXPECT_EQ(session(app), Session{});
  const fs::path rose = saved("rose");
  const fs::path tulip = saved("tulip");
  open_project(app, rose, host);  // takes the untouched start-up tab
  new_design(app, host);
  app.front.edited = true;  // touched, so the next file gets a tab of its own
  open_project(app, tulip, host);
  // Tabs: rose, Untitled 2, tulip (front).
  ASSERT_EQ(app.tab_count(), 3u);
  EXPECT_EQ(session(app), (Session{{rose, tulip}, 1}));
  switch_tab(app, 1, host);
  EXPECT_EQ(session(app), (Session{{rose, tulip}, std::nullopt}));
  switch_tab(app, 0, host);
  EXPECT_EQ(session(app), (Session{{rose, tulip}, 0}));
}

TEST_F(SessionFile, WrittenOnlyOnceRestoredAndOnlyWhenTheListChanged) {
  const fs::path rose = saved("rose");
  const fs::path tulip = saved("tulip");
  // Before the restore (screen staging, the headless run) nothing is written.
  write_session(app);
  EXPECT_FALSE(fs::exists(file()));

  app.session_restored = true;
  write_session(app);
  EXPECT_EQ(on_disk(), Session{});

  open_project(app, rose, host);
  open_project(app, tulip, host);
  write_session(app);
  EXPECT_EQ(on_disk(), (Session{{rose, tulip}, 1}));

  // A frame in which nothing changed leaves the file alone.
  fs::remove(file());
  write_session(app);
  EXPECT_FALSE(fs::exists(file()));

  // Switching between files rewrites "front"; an untitled tab in front writes null.
  switch_tab(app, 0, host);
  write_session(app);
  EXPECT_EQ(on_disk(), (Session{{rose, tulip}, 0}));
  new_design(app, host);
  write_session(app);
  EXPECT_EQ(on_disk(), (Session{{rose, tulip}, std::nullopt}));
}

TEST_F(SessionFile, AFailedWriteIsNotRetriedUntilTheListChanges) {
  app.session_restored = true;
  // A folder where the file should be: the write fails, quietly.
  fs::create_directories(file());
  write_session(app);
  ASSERT_TRUE(last_session(app));
  EXPECT_EQ(*last_session(app), Session{});
  EXPECT_TRUE(app.toasts.empty());
  fs::remove(file());
  write_session(app);
  EXPECT_FALSE(fs::exists(file()));
  open_project(app, saved("rose"), host);
  write_session(app);
  EXPECT_TRUE(on_disk());
}

// ---- reopening at start ----

class Reopen : public SessionFile {
 protected:
  void write_session_file(const std::string& text) {
    fs::create_directories(scratch / "data");
    test_support::write_file(file(), text);
  }
  std::string list_of(const std::vector<fs::path>& paths, std::optional<std::size_t> front) {
    return *tabs::session_text(Session{paths, front});
  }
  std::vector<std::string> toast_texts(const App& a) {
    std::vector<std::string> out;
    for (const auto& t : a.toasts) {
      EXPECT_TRUE(t.error) << t.text;
      out.push_back(t.text);
    }
    return out;
  }
};

TEST_F(Reopen, MissingFilesAreNamedInOneToast) {
  struct Case {
    std::vector<std::string> gone;
    std::string toast;
  };
  const std::vector<Case> cases = {
      {{"a.tavel"}, "Couldn't reopen a.tavel: it was moved, renamed or deleted"},
      {{"a.tavel", "b.tavel"}, "Couldn't reopen a.tavel and b.tavel: they were moved, renamed or deleted"},
      {{"a.tavel", "b.tavel", "c.tavel"},
       "Couldn't reopen a.tavel, b.tavel and c.tavel: they were moved, renamed or deleted"},
  };
  const fs::path rose = saved("rose");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    std::vector<fs::path> listed;
    for (const auto& name : c.gone) listed.push_back(scratch / "gone" / name);
    listed.insert(listed.begin() + 1, rose);
    write_session_file(list_of(listed, 1));
    App started = App::create(host);
    EXPECT_TRUE(started.session_restored);
    EXPECT_EQ(toast_texts(started), std::vector<std::string>{c.toast});
    ASSERT_EQ(started.tab_count(), 1u);
    EXPECT_EQ(started.front.path, rose);
    EXPECT_FALSE(started.front.edited);
    // The restored list is what the file holds now, so nothing is written back at once.
    EXPECT_EQ(last_session(started), (Session{{rose}, 0}));
  }
}

TEST_F(Reopen, AFileThatFailsToLoadGetsItsOwnToast) {
  const fs::path rose = saved("rose");
  const fs::path tulip = saved("tulip");
  const fs::path broken = scratch / "designs" / "broken.tavel";
  test_support::write_file(broken, "{ not a design");
  // The same file twice opens once; "front" names the broken one, so the last file that
  // opened stays in front.
  write_session_file(list_of({rose, broken, rose, tulip}, 1));
  App started = App::create(host);
  ASSERT_EQ(started.toasts.size(), 1u);
  EXPECT_TRUE(started.toasts[0].error);
  EXPECT_TRUE(started.toasts[0].text.starts_with("Couldn't reopen broken.tavel: ")) << started.toasts[0].text;
  ASSERT_EQ(started.tab_count(), 2u);
  EXPECT_EQ(started.doc_at(0)->path, rose);
  EXPECT_EQ(started.doc_at(1)->path, tulip);
  EXPECT_EQ(started.front.path, tulip);
}

TEST_F(Reopen, TheFrontFileComesToTheFront) {
  const fs::path rose = saved("rose");
  const fs::path tulip = saved("tulip", 2);
  write_session_file(list_of({rose, tulip}, 0));
  App started = App::create(host);
  EXPECT_TRUE(started.toasts.empty());
  ASSERT_EQ(started.tab_count(), 2u);
  EXPECT_EQ(started.front_index, 0u);
  EXPECT_EQ(started.front.path, rose);
  EXPECT_EQ(started.doc_at(1)->design.objects.size(), 2u);
  // Nothing changed since the start: the first frame does not write the file.
  fs::remove(file());
  write_session(started);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Reopen, FilesNamedOnTheCommandLineOpenAfterTheSessionOnceNoSheetIsOpen) {
  const fs::path rose = saved("rose");
  const fs::path tulip = saved("tulip");
  write_session_file(list_of({rose}, 0));
  const std::vector<fs::path> named = {tulip};
  before_launch(named);
  App started = App::create(host);
  ASSERT_EQ(started.sheet, SheetKind::Setup);  // holds them back
  handle_drops(started, host);
  open_queue(started, host);
  EXPECT_EQ(started.tab_count(), 1u);
  started.close_sheet();
  open_queue(started, host);
  ASSERT_EQ(started.tab_count(), 2u);
  EXPECT_EQ(started.doc_at(0)->path, rose);
  EXPECT_EQ(started.doc_at(1)->path, tulip);
  EXPECT_EQ(started.front.path, tulip);
}

TEST_F(Reopen, AnUnusableFileRestoresNothingAndSaysNothing) {
  for (const std::string text : {"", "{\"files\": [], \"files\": []}", "{\"front\": 0}", "[]"}) {
    SCOPED_TRACE(text);
    write_session_file(text);
    App started = App::create(host);
    EXPECT_TRUE(started.toasts.empty());
    EXPECT_EQ(started.tab_count(), 1u);
    EXPECT_TRUE(started.session_restored);
    EXPECT_FALSE(last_session(started));
  }
  // With no file at all: one untitled tab, and the setup sheet on a fresh library.
  fs::remove(file());
  App fresh = App::create(host);
  EXPECT_EQ(fresh.tab_count(), 1u);
  EXPECT_EQ(fresh.sheet, SheetKind::Setup);
}

// ---- the open queue ----

class Queue : public SessionFile {
 protected:
  fs::path file_named(const std::string& name, const std::string& content = "x") {
    fs::create_directories(scratch / "drop");
    const fs::path path = scratch / "drop" / name;
    test_support::write_file(path, content);
    return path;
  }
  // A small machine file of the format its extension names.
  fs::path machine(const std::string& name) {
    using tavelo::pattern::Cmd;
    tavelo::pattern::Pattern p;
    for (std::int32_t i = 0; i < 30; ++i) p.stitches.push_back({i * 3, (i % 5) * 4, Cmd::Stitch});
    p.stitches.push_back({0, 0, Cmd::End});
    p.colours.push_back({tavelo::Rgb{200, 30, 40}, "Red"});
    const auto ext = fs::path(name).extension().string().substr(1);
    auto bytes = tavelo::formats::write(*tavelo::formats::from_ext(ext), p, "test");
    EXPECT_TRUE(bytes);
    return file_named(name, std::string(bytes->begin(), bytes->end()));
  }
  void drop(std::vector<fs::path> paths) {
    host.dropped = std::move(paths);
    handle_drops(app, host);
    open_queue(app, host);
  }
};

TEST_F(Queue, FilesOpenByExtensionUntilOneOpensASheet) {
  const fs::path rose = saved("rose");
  const fs::path png = file_named("ROSE.PNG", tiny_png);
  const fs::path a = machine("a.dst");
  const fs::path b = machine("b.PES");
  const fs::path svg = file_named("logo.Svg");
  const fs::path c = machine("c.dst");

  // A design opens in a tab; the PNG (in any case) is artwork, whose sheet holds the rest.
  drop({rose, png, a, b, svg, c});
  EXPECT_EQ(app.front.path, rose);
  EXPECT_EQ(app.sheet, SheetKind::AutoDigitize);
  EXPECT_EQ(app.dropped_files, (std::vector<fs::path>{a, b, svg, c}));
  drop({});
  EXPECT_EQ(app.dropped_files.size(), 4u);

  // DST and PES go to the machine import as one batch, up to the SVG; a batch of two asks
  // how to place them.
  app.close_sheet();
  drop({});
  EXPECT_EQ(app.sheet, SheetKind::ImportFiles);
  EXPECT_EQ(document_forms(app).import_files.files, (std::vector<fs::path>{a, b}));
  EXPECT_EQ(app.dropped_files, (std::vector<fs::path>{svg, c}));

  // The SVG drawing waits on its import sheet.
  app.close_sheet();
  drop({});
  EXPECT_EQ(app.sheet, SheetKind::ImportSvg);
  EXPECT_EQ(document_forms(app).import_svg.file, svg);

  // A single machine file imports at once, without a sheet.
  app.close_sheet();
  const std::size_t before = app.front.design.objects.size();
  drop({});
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_TRUE(app.dropped_files.empty());
  EXPECT_GT(app.front.design.objects.size(), before);
}

TEST_F(Queue, AThreadChartFillsTheLibrarySheetFirst) {
  const fs::path csv = file_named("My Reds.csv", "code,name,hex\n1,Red,#ff0000\n");
  const fs::path rose = saved("rose");
  drop({csv, rose});
  EXPECT_EQ(app.sheet, SheetKind::Library);
  EXPECT_EQ(library_sheet(app).section, 1u);
  EXPECT_EQ(library_sheet(app).chart_name, "My Reds");
  EXPECT_EQ(library_sheet(app).chart_csv, "code,name,hex\n1,Red,#ff0000\n");
  EXPECT_EQ(app.dropped_files, (std::vector<fs::path>{rose}));
  app.close_sheet();
  drop({});
  EXPECT_EQ(app.front.path, rose);

  // An unreadable chart opens the form with no text.
  drop({scratch / "drop" / "gone.CSV"});
  EXPECT_EQ(app.sheet, SheetKind::Library);
  EXPECT_EQ(library_sheet(app).chart_csv, "");
  EXPECT_EQ(library_sheet(app).chart_name, "gone");
}

TEST_F(Queue, AnythingElseGoesToTheMachineImportWhichReportsIt) {
  struct Case {
    const char* name;
  };
  for (const Case c : {Case{"notes.txt"}, Case{"README"}, Case{".hidden"}, Case{"..."}}) {
    SCOPED_TRACE(c.name);
    app.toasts.clear();
    drop({file_named(c.name)});
    EXPECT_EQ(app.sheet, SheetKind::None);
    EXPECT_TRUE(app.dropped_files.empty());
    ASSERT_FALSE(app.toasts.empty());
    EXPECT_TRUE(app.toasts.back().error);
  }
}

}  // namespace
