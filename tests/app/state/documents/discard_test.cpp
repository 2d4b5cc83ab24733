// The discard-changes question's answers on a fake window: closing one tab and quitting,
// each answer with a file, without one and with a save that fails; the name the save
// panel proposes; and the update hand-over a cancelled quit drops.
#include "app/state/documents/discard.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/state/documents/imports.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"
#include "app/state/documents/quitting.hpp"
#include "zorl/update/updater.hpp"
#include "zorl/workflow/flags.hpp"

namespace {

using namespace state_test;
namespace fs = std::filesystem;
namespace discard = tavelo::app::discard;

TEST(DiscardQuestion, TitleAndTheProposedName) {
  EXPECT_EQ(discard::title("logo.tavel"), "Save changes to \u201clogo.tavel\u201d?");
  const std::pair<std::string, std::string> names[] = {
      {"Badge", "Badge.tavel"},
      {"a/b", "a_b.tavel"},                // no folder hidden in the name
      {"line\nbreak\t", "line_break_.tavel"},
      {std::string("nul\0x", 5), "nul_x.tavel"},
      {"caf\u00e9 \u2605", "caf\u00e9 \u2605.tavel"},  // letters of any script stay
      {"", "Untitled.tavel"},
  };
  for (const auto& [name, proposed] : names) EXPECT_EQ(discard::proposed_name(name), proposed) << name;
}

TEST(DiscardQuestion, TheProposedStemIsTheDesignsNameElseTheArtworksElseUntitled) {
  struct Case {
    std::string design;
    std::string artwork;
    std::string stem;
  };
  const Case cases[] = {
      {"Heart", "/home/ann/art/rose.png", "Heart"},  // a name the person gave wins
      {"Untitled 3", "/home/ann/art/rose.png", "rose"},
      {"Untitled", "C:\\Users\\ann\\tulip.final.jpg", "tulip.final"},
      {"", "/art/.hidden", ".hidden"},
      {"Untitled 3", "", "Untitled"},
      {"Untitled", "", "Untitled"},
      // Only the new tabs' own names give way.
      {"Untitled heart", "/art/rose.png", "Untitled heart"},
      {"Untitled 2b", "/art/rose.png", "Untitled 2b"},
      {"Untitled ", "/art/rose.png", "Untitled "},
      {"", "/art/a\nb.png", "a_b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(discard::proposed_stem(c.design, c.artwork), c.stem) << c.design << " / " << c.artwork;
  }
}

class Discard : public StateTest, public ::testing::Test {
 protected:
  // The front tab "work", changed, with one object.
  void SetUp() override {
    // Workflow tests earlier in this process leave a script "running" on this thread;
    // here the person answers the save panel.
    zorl::workflow::end_running();
    app.front.design = design_with("work", 1);
    app.front.edited = true;
    app.updater().replace_on_quit = scratch / "staged";
  }
  fs::path folder() {
    const fs::path f = scratch / "designs";
    fs::create_directories(f);
    return f;
  }
};

TEST_F(Discard, AnswersWhenClosingOneTab) {
  enum class File { Kept, None, Unwritable };
  struct Case {
    const char* name;
    DiscardAnswer answer;
    File file;
    std::optional<panel::Status> panel;  // the save panel's answer, when it opens
    bool removed;
  };
  const Case cases[] = {
      {"save to its file", DiscardAnswer::Save, File::Kept, std::nullopt, true},
      {"save, never saved, a path chosen", DiscardAnswer::Save, File::None, panel::Status::Chosen, true},
      {"save, never saved, the panel cancelled", DiscardAnswer::Save, File::None, panel::Status::Cancelled, false},
      {"save failing", DiscardAnswer::Save, File::Unwritable, std::nullopt, false},
      {"don't save", DiscardAnswer::DontSave, File::None, std::nullopt, true},
      {"cancel", DiscardAnswer::Cancel, File::Kept, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    new_design(app, host);
    app.front.design = design_with("work", 1);
    app.front.edited = true;
    app.updater().replace_on_quit = scratch / "staged";
    const std::uint64_t id = app.front.id;
    const std::size_t tabs = app.tab_count();
    if (c.file == File::Kept) app.front.path = folder() / "work.tavel";
    if (c.file == File::Unwritable) {
      // A plain file where the folder should be: nothing can be written there.
      { std::ofstream(scratch / "blocker") << "not a folder"; }
      app.front.path = scratch / "blocker" / "work.tavel";
    }
    if (c.panel) host.panel_answers.push_back(panel::Answer{*c.panel, {folder() / "chosen.tavel"}});

    close_tab(app, app.front_index, host);
    ASSERT_EQ(app.sheet, SheetKind::ConfirmDiscard);
    answer_discard(app, c.answer, host);
    poll_panels(app, host);

    EXPECT_EQ(app.sheet, SheetKind::None);
    EXPECT_FALSE(app.pending_close);
    EXPECT_EQ(app.position_of(id).has_value(), !c.removed);
    EXPECT_EQ(app.tab_count(), c.removed ? tabs - 1 : tabs);
    if (!c.removed) {
      // Nothing unsaved is lost: the tab stays changed, and a quit it began is over.
      EXPECT_TRUE(app.doc_at(*app.position_of(id))->edited);
      EXPECT_FALSE(app.updater().replace_on_quit);
    }
    if (c.panel) {
      ASSERT_FALSE(host.panels_opened.empty());
      EXPECT_EQ(host.panels_opened.back().save_name, "work.tavel");
    }
  }
  EXPECT_TRUE(fs::exists(folder() / "work.tavel"));
  EXPECT_TRUE(fs::exists(folder() / "chosen.tavel"));
  // The failing save told why.
  bool told = false;
  for (const auto& [text, error] : toasts()) told = told || error;
  EXPECT_TRUE(told);
}

TEST_F(Discard, QuitWithTwoChangedDocumentsDontSaveThenCancelKeepsBoth) {
  const std::uint64_t first = app.front.id;
  new_design(app, host);
  app.front.design = design_with("second", 1);
  app.front.edited = true;
  const std::uint64_t second = app.front.id;

  host.close_asked = true;
  close_request(app, host);
  ASSERT_EQ(app.front.id, first);
  answer_discard(app, DiscardAnswer::DontSave, host);
  EXPECT_EQ(app.quit_ids, std::vector<std::uint64_t>{first});
  ASSERT_EQ(app.front.id, second);
  ASSERT_EQ(app.sheet, SheetKind::ConfirmDiscard);
  answer_discard(app, DiscardAnswer::Cancel, host);

  EXPECT_EQ(app.tab_count(), 2u);
  EXPECT_TRUE(app.doc_at(*app.position_of(first))->edited);
  EXPECT_TRUE(app.doc_at(*app.position_of(second))->edited);
  EXPECT_TRUE(app.quit_ids.empty());
  EXPECT_FALSE(app.quit_confirmed);
  EXPECT_EQ(host.closes_sent, 0);
  // The update that started the quit does not relaunch by itself later.
  EXPECT_FALSE(app.updater().replace_on_quit);

  // A later quit asks about both again, from the first.
  host.close_asked = true;
  close_request(app, host);
  EXPECT_EQ(app.front.id, first);
  EXPECT_EQ(app.sheet, SheetKind::ConfirmDiscard);
}

TEST_F(Discard, AQuitThatEndsKeepsTheHandOverForTheHelper) {
  host.close_asked = true;
  close_request(app, host);
  answer_discard(app, DiscardAnswer::DontSave, host);
  EXPECT_TRUE(app.quit_confirmed);
  EXPECT_EQ(host.closes_sent, 1);
  EXPECT_TRUE(app.updater().replace_on_quit);
}

}  // namespace
