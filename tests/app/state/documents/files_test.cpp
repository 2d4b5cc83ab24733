#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"
#include "app/state/documents/files.hpp"
#include "lettering/lettering.hpp"
#include "production/library.hpp"
#include "project/project.hpp"

namespace {

using namespace state_test;
using tavelo::design::Design;
namespace fs = std::filesystem;

class Files : public ::testing::Test, public StateTest {
 protected:
  Files() { fs::create_directories(scratch / "designs"); }

  // A design file the project's writer made, with a revision already counted.
  fs::path write(const std::string& file, const std::string& name, int objects, std::uint32_t revision = 0) {
    Design design = design_with(name, objects);
    design.info.revision = revision;
    const fs::path path = scratch / "designs" / file;
    EXPECT_TRUE(tavelo::project::save(design, path, "test"));
    return path;
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& t : app.toasts) out.push_back((t.error ? "error: " : "") + t.text);
    return out;
  }

  // The library as it was written to the data folder.
  tavelo::production::Library stored() const {
    return tavelo::production::Library::load_from(scratch / "data" / "library.json").library;
  }
};

TEST_F(Files, OpeningFillsTheUntouchedTabThenAddsTabs) {
  const auto rose = write("rose.tavel", "rose", 2);
  const auto tulip = write("tulip.qdx", "tulip", 1);

  open_project(app, rose, host);
  EXPECT_EQ(app.tab_count(), 1u);
  EXPECT_EQ(app.front.id, 1u);
  EXPECT_EQ(app.front.design.name, "rose");
  EXPECT_EQ(app.front.path, rose);
  EXPECT_FALSE(app.front.edited);

  open_project(app, tulip, host);
  EXPECT_EQ(app.tab_count(), 2u);
  EXPECT_EQ(app.front.design.name, "tulip");
  EXPECT_EQ(texts(), (std::vector<std::string>{"Opened rose.tavel", "Opened tulip.qdx"}));
  EXPECT_EQ(app.library.recent, (std::vector<std::string>{tulip.string(), rose.string()}));
  EXPECT_EQ(stored().recent, app.library.recent);
}

TEST_F(Files, AFileAlreadyOpenIsBroughtForwardNotReread) {
  const auto rose = write("rose.tavel", "rose", 2);
  const auto tulip = write("tulip.tavel", "tulip", 1);
  open_project(app, rose, host);
  app.front.edited = true;  // unsaved changes that a reread would lose
  app.front.design.objects.pop_back();
  open_project(app, tulip, host);
  app.toasts.clear();

  // Another spelling of the same path.
  const fs::path old_cwd = fs::current_path();
  fs::current_path(scratch.path());
  open_project(app, fs::path("designs") / ".." / "designs" / "rose.tavel", host);
  fs::current_path(old_cwd);

  EXPECT_EQ(app.tab_count(), 2u);
  EXPECT_EQ(app.front_index, 0u);
  EXPECT_TRUE(app.front.edited);
  EXPECT_EQ(app.front.design.objects.size(), 1u);
  EXPECT_EQ(texts(), (std::vector<std::string>{"rose.tavel is already open"}));
  EXPECT_EQ(app.library.recent, (std::vector<std::string>{tulip.string(), rose.string()}));
}

TEST_F(Files, AFileThatDoesNotLoadChangesNothing) {
  const auto broken = scratch / "designs" / "broken.tavel";
  { std::ofstream(broken) << "{ not a design"; }
  const auto missing = scratch / "designs" / "missing.tavel";
  for (const auto& path : {broken, missing}) {
    app.toasts.clear();
    open_project(app, path, host);
    ASSERT_EQ(app.toasts.size(), 1u);
    EXPECT_TRUE(app.toasts[0].error);
    EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't open the design: ")) << app.toasts[0].text;
    EXPECT_GT(app.toasts[0].text.size(), std::string("Couldn't open the design: ").size());
    EXPECT_EQ(app.tab_count(), 1u);
    EXPECT_TRUE(front_untouched(app));
    EXPECT_TRUE(app.library.recent.empty());
  }
}

TEST_F(Files, AnOlderFormatSaysItWasUpgraded) {
  auto text = tavelo::project::to_json(design_with("old", 1), "test");
  ASSERT_TRUE(text);
  const auto at = text->find("\"version\": ");
  ASSERT_NE(at, std::string::npos);
  const auto end = text->find_first_of(",\n}", at + 11);
  text->replace(at, end - at, "\"version\": 2");
  const auto old = scratch / "designs" / "old.tavel";
  { std::ofstream(old) << *text; }
  open_project(app, old, host);
  EXPECT_EQ(texts(),
            (std::vector<std::string>{"Opened old.tavel (upgraded from format 2; saving keeps the new format)"}));
}

TEST_F(Files, AFontFoundNowhereIsNamedOnceAndTheLetteringKeepsItsFont) {
  { std::ofstream(scratch / "Rose.ttf") << "installed"; }
  app.fonts = std::make_unique<tavelo::lettering::FontCache>(
      [] { return std::vector<fs::path>{}; }, [this] { return std::vector<fs::path>{scratch / "Rose.ttf"}; });
  const std::vector<std::string> stored = {"/home/ann/.fonts/Rose.ttf", "C:\\Fonts\\Gone.ttf",
                                           "C:\\Fonts\\Gone.ttf", "stitched:/ann/fonts/Script/"};
  const auto lettering_file = [&](const std::string& file) {
    Design design = design_with("letters", 0);
    for (const std::string& font : stored) {
      auto lettering = tavelo::design::Lettering::make("Ann", {0, 0}, 10);
      lettering.font = font;
      design.add(tavelo::design::Text(std::move(lettering)), tavelo::design::params::Style::SatinFill,
                 tavelo::ThreadIndex{0});
    }
    const fs::path path = scratch / "designs" / file;
    EXPECT_TRUE(tavelo::project::save(design, path, "test"));
    return path;
  };
  open_project(app, lettering_file("a.tavel"), host);
  EXPECT_EQ(texts(), (std::vector<std::string>{
                         "Opened a.tavel",
                         "Couldn't find the font Gone.ttf on this computer: its lettering keeps its text and settings "
                         "and shows in Built-in Sans until the font is installed.",
                         "Couldn't find the stitch font Script on this computer: its lettering keeps its text and "
                         "settings but shows no letters until the font is there.",
                     }));
  // The lettering keeps the font as stored, so saving keeps the file's form.
  ASSERT_EQ(app.front.design.objects.size(), stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const auto& text = std::get<tavelo::design::Text>(app.front.design.objects[i].shape);
    EXPECT_EQ(text.lettering().font, stored[i]);
    EXPECT_EQ(text.lettering().text, "Ann");
  }
  // Another design with the same fonts names them no more.
  app.toasts.clear();
  open_project(app, lettering_file("b.tavel"), host);
  EXPECT_EQ(texts(), std::vector<std::string>{"Opened b.tavel"});
}

TEST_F(Files, EverySaveCountsARevisionAndAFailedOneDoesNot) {
  const auto rose = write("rose.qdx", "rose", 1, 3);
  const auto blocked = scratch / "a-file" / "rose.tavel";  // its folder is a file
  { std::ofstream(scratch / "a-file") << "x"; }
  open_project(app, rose, host);
  app.toasts.clear();

  struct Step {
    std::optional<fs::path> to;  // none: Save to the document's own path
    std::string toast;
    std::uint32_t revision;
  };
  const std::vector<Step> steps = {
      {std::nullopt, "Saved rose.qdx (revision 4)", 4},
      {std::nullopt, "Saved rose.qdx (revision 5)", 5},
      {blocked, "", 5},
      {std::nullopt, "Saved rose.qdx (revision 6)", 6},
  };
  for (const auto& step : steps) {
    app.front.edited = true;
    app.toasts.clear();
    if (step.to) {
      save_project_to(app, *step.to);
    } else {
      save_project(app, false);
    }
    EXPECT_EQ(app.front.design.info.revision, step.revision);
    ASSERT_EQ(app.toasts.size(), 1u);
    if (step.to) {
      // The failure keeps the revision, the edited mark and the old path, and says so.
      EXPECT_TRUE(app.toasts[0].error);
      EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't save: ")) << app.toasts[0].text;
      EXPECT_TRUE(app.front.edited);
      EXPECT_EQ(app.front.path, rose);
      continue;
    }
    EXPECT_EQ(app.toasts[0].text, step.toast);
    EXPECT_FALSE(app.toasts[0].error);
    EXPECT_FALSE(app.front.edited);
    // Saved back to the file it came from, whatever its extension.
    auto reread = tavelo::project::load(rose);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->design.info.revision, step.revision);
  }
  EXPECT_EQ(app.library.recent, (std::vector<std::string>{rose.string()}));
}

// Undo and redo mark the document by whether it is back at the state its file holds:
// undoing to it clears the changed mark (tab, title and close question go with it),
// redo away sets it again, and a step past it is changed too. A save takes the state
// it wrote as the saved one, its own count included.
TEST_F(Files, UndoBackToTheSavedStateLeavesTheDocumentUnchanged) {
  const auto rose = write("rose.tavel", "rose", 1, 3);
  open_project(app, rose, host);
  ASSERT_FALSE(app.front.edited);
  // An edit as the window makes one: changed, then committed on a quiet frame.
  const auto edit = [&](const std::string& name) {
    app.front.design.name = name;
    app.mark_changed();
    app.front.history.commit(app.front.design);
  };
  struct Step {
    const char* what;
    void (*act)(tavelo::app::App&);
    bool edited;
    const char* name;
  };
  const auto undo = [](tavelo::app::App& a) { a.undo(); };
  const auto redo = [](tavelo::app::App& a) { a.redo(); };
  edit("one");
  edit("two");
  for (const Step& s : {Step{"one step back", undo, true, "one"}, Step{"back at the file", undo, false, "rose"},
                        Step{"forward again", redo, true, "one"}, Step{"and back", undo, false, "rose"}}) {
    s.act(app);
    EXPECT_EQ(app.front.design.name, s.name) << s.what;
    EXPECT_EQ(app.front.edited, s.edited) << s.what;
    EXPECT_EQ(app.document_title().ends_with(" (edited)"), s.edited) << s.what;
  }
  // Closing the tab at the saved state asks nothing.
  app.redo();
  app.undo();
  const std::size_t tabs = app.tab_count();
  close_tab(app, app.front_index, host);
  EXPECT_EQ(app.sheet, tavelo::app::SheetKind::None);
  EXPECT_EQ(app.tab_count(), tabs - (tabs > 1 ? 1 : 0));

  // After a save, the state written is the saved one, with the revision it counted.
  open_project(app, rose, host);
  edit("three");
  save_project(app, false);
  ASSERT_FALSE(app.front.edited);
  EXPECT_EQ(app.front.design.info.revision, 4u);
  edit("four");
  app.undo();
  EXPECT_FALSE(app.front.edited);
  EXPECT_EQ(app.front.design.name, "three");
  EXPECT_EQ(app.front.design.info.revision, 4u);
  app.undo();  // the state before the save is not what the file holds
  EXPECT_TRUE(app.front.edited);
  EXPECT_EQ(app.front.design.name, "rose");

  // Saved while an edit was pending, no state of the history is known to be the file's:
  // the document stays changed whatever undo does.
  app.redo();
  app.redo();
  app.front.design.name = "pending";
  app.mark_changed();
  save_project(app, false);
  ASSERT_FALSE(app.front.edited);
  app.undo();
  EXPECT_TRUE(app.front.edited);
  app.redo();
  EXPECT_TRUE(app.front.edited);
}

TEST_F(Files, SavingOverTheFileOfAnotherTabIsRefusedAndItsFileKept) {
  const auto rose = write("rose.tavel", "rose", 2);
  open_project(app, rose, host);
  const std::string before = test_support::read_file(rose);
  new_design(app, host);
  app.front.design = design_with("tulip", 1);
  app.front.edited = true;
  app.toasts.clear();

  // The same file by another spelling too.
  for (const fs::path& to : {rose, scratch / "designs" / ".." / "designs" / "rose.tavel"}) {
    SCOPED_TRACE(to.string());
    save_project_to(app, to);
    ASSERT_EQ(app.toasts.size(), 1u);
    EXPECT_TRUE(app.toasts[0].error);
    EXPECT_EQ(app.toasts[0].text, "Couldn't save: rose.tavel is open in another tab; close that tab or choose another name");
    EXPECT_EQ(test_support::read_file(rose), before);
    EXPECT_FALSE(app.front.path);
    EXPECT_TRUE(app.front.edited);
    EXPECT_EQ(app.front.design.info.revision, 0u);
    app.toasts.clear();
  }

  // The tab's own file is saved as ever.
  switch_tab(app, 0, host);
  app.front.edited = true;
  save_project_to(app, rose);
  EXPECT_FALSE(app.front.edited);
  EXPECT_EQ(app.toasts.back().text, "Saved rose.tavel (revision 1)");
}

TEST_F(Files, SavingDeletesTheRecoveryCopyAndAFailureKeepsIt) {
  app.front.design = design_with("rose", 1);
  app.front.edited = true;
  const std::string tag = app.front.recovery_tag(app.session_id);
  const tavelo::project::AppInfo info{"test", *app.data_dir, {}};
  ASSERT_TRUE(tavelo::project::write_recovery(info, tag, app.front.design, std::nullopt));
  const auto copy = tavelo::project::recovery_file(*app.data_dir, tag);

  { std::ofstream(scratch / "a-file") << "x"; }
  save_project_to(app, scratch / "a-file" / "rose.tavel");
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_FALSE(app.front.path);

  const auto target = scratch / "designs" / "rose.tavel";
  save_project_to(app, target);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(app.front.path, target);
  EXPECT_EQ(app.document_title(), "rose.tavel");
  EXPECT_EQ(app.front.tab_name(), "rose");
  EXPECT_EQ(app.toasts.back().text, "Saved rose.tavel (revision 1)");
}

TEST_F(Files, AnUnnamedDesignTakesTheNameOfItsFile) {
  { std::ofstream(scratch / "a-file") << "x"; }
  struct Case {
    std::string name;
    fs::path to;
    std::string after;  // the design's name, in the window and in the file
  };
  const std::vector<Case> cases = {
      {"Untitled", scratch / "designs" / "team.tavel", "team"},
      {"Untitled 3", scratch / "designs" / "Team Kit.v2.tavel", "Team Kit.v2"},
      {"", scratch / "designs" / "blank.tavel", "blank"},
      // A name the person gave is theirs, whatever the file is called.
      {"Rose", scratch / "designs" / "team.tavel", "Rose"},
      {"Untitled draft", scratch / "designs" / "team.tavel", "Untitled draft"},
      {"Untitled 2b", scratch / "designs" / "team.tavel", "Untitled 2b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " -> " + c.to.filename().string());
    app.front.design = design_with(c.name, 1);
    app.front.path.reset();
    // A save that fails leaves the name as it was.
    save_project_to(app, scratch / "a-file" / "team.tavel");
    EXPECT_EQ(app.front.design.name, c.name);
    save_project_to(app, c.to);
    EXPECT_EQ(app.front.design.name, c.after);
    auto reread = tavelo::project::load(c.to);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->design.name, c.after);
  }
}

TEST_F(Files, SaveAsAsksThroughAPanelThatAnswersLater) {
  // An untitled document named "Untitled" is offered as Untitled.tavel.
  app.front.design = design_with("Untitled", 1);
  app.front.edited = true;
  save_project(app, false);
  ASSERT_EQ(host.panels_opened.size(), 1u);
  const panel::Request& asked = host.panels_opened[0];
  EXPECT_EQ(asked.kind, panel::Kind::Save);
  EXPECT_EQ(asked.filters, (std::vector<panel::Filter>{{"Tavelo design", {"tavel"}}}));
  EXPECT_EQ(asked.save_name, "Untitled.tavel");

  // While the panel is open nothing is written, and another tab may come to the front.
  poll_panels(app, host);
  EXPECT_TRUE(app.front.edited);
  const std::uint64_t asking = app.front.id;
  new_design(app, host);

  const auto target = scratch / "designs" / "mine.tavel";
  host.panel_answers = {panel::Answer{panel::Status::Chosen, {target}}};
  poll_panels(app, host);
  // The answer saves the document that asked, not the one in front at the time.
  EXPECT_EQ(app.front.id, asking);
  EXPECT_EQ(app.front.path, target);
  EXPECT_FALSE(app.front.edited);
  ASSERT_TRUE(tavelo::project::load(target));
  EXPECT_EQ(tavelo::project::load(target)->design.objects.size(), 1u);
  EXPECT_TRUE(app.panels.empty());

  // Save As on a document with a path asks again; a cancel changes nothing.
  app.toasts.clear();
  save_project(app, true);
  ASSERT_EQ(host.panels_opened.size(), 2u);
  EXPECT_EQ(host.panels_opened[1].save_name, "mine.tavel");
  host.panel_answers.push_back(panel::Answer{panel::Status::Cancelled, {}});
  poll_panels(app, host);
  EXPECT_EQ(app.front.path, target);
  EXPECT_EQ(app.front.design.info.revision, 1u);
  EXPECT_TRUE(app.toasts.empty());
}

TEST_F(Files, TheOpenPanelAsksForADesignFile) {
  const auto rose = write("rose.tavel", "rose", 1);
  open_project_dialog(app, host);
  ASSERT_EQ(host.panels_opened.size(), 1u);
  EXPECT_EQ(host.panels_opened[0].kind, panel::Kind::OpenOne);
  EXPECT_EQ(host.panels_opened[0].filters,
            (std::vector<panel::Filter>{{"Tavelo design", {"tavel", "qdx", "json"}}}));
  host.panel_answers = {panel::Answer{panel::Status::Chosen, {rose}}};
  poll_panels(app, host);
  EXPECT_EQ(app.front.design.name, "rose");
}

TEST_F(Files, TheRecentListKeepsTheTenNewestByExactText) {
  std::vector<std::string> names;
  for (int i = 1; i <= 11; ++i) names.push_back((scratch / ("f" + std::to_string(i) + ".tavel")).string());
  for (const auto& name : names) note_recent(app, name);
  ASSERT_EQ(app.library.recent.size(), 10u);
  EXPECT_EQ(app.library.recent.front(), names[10]);
  EXPECT_EQ(app.library.recent.back(), names[1]);  // the first one dropped out

  // Noting the fifth again moves it to the front without a second entry.
  note_recent(app, names[4]);
  ASSERT_EQ(app.library.recent.size(), 10u);
  EXPECT_EQ(app.library.recent[0], names[4]);
  EXPECT_EQ(std::count(app.library.recent.begin(), app.library.recent.end(), names[4]), 1);
  EXPECT_EQ(app.library.recent[1], names[10]);

  // Text that differs only in case is another entry.
  const std::string upper = (scratch / "F11.tavel").string();
  note_recent(app, upper);
  EXPECT_EQ(app.library.recent[0], upper);
  EXPECT_EQ(app.library.recent[2], names[10]);
  EXPECT_EQ(stored().recent, app.library.recent);

  clear_recent(app);
  EXPECT_TRUE(app.library.recent.empty());
  EXPECT_TRUE(stored().recent.empty());
}

TEST_F(Files, ALibraryThatCannotBeWrittenStillKeepsTheList) {
  // The data folder is a file, so the library cannot be written there.
  { std::ofstream(scratch / "data") << "x"; }
  note_recent(app, scratch / "rose.tavel");
  EXPECT_EQ(app.library.recent, (std::vector<std::string>{(scratch / "rose.tavel").string()}));
  EXPECT_TRUE(app.toasts.empty());
}

TEST(RecentLabel, TheFileNameWithItsExtension) {
  EXPECT_EQ(menu::recent_label("/home/ann/designs/rose.tavel"), "rose.tavel");
  EXPECT_EQ(menu::recent_label("rose.qdx"), "rose.qdx");
  EXPECT_EQ(menu::recent_label("/"), "/");
  EXPECT_EQ(menu::recent_label(""), "");
}

}  // namespace
