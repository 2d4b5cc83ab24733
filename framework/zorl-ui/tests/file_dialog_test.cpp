#include "zorl/ui/file_dialog.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <stdlib.h>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::file_dialog {
namespace {

namespace fs = std::filesystem;
using test_support::TokensInForce;

// A folder of designs, a note, hidden names and two sub-folders, made for each test.
class FileDialogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/zorl-file-dialog-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    root_ = name;
    for (const char* f : {"Designs", "archive", ".hidden", "Designs/deeper"}) fs::create_directory(root_ / f);
    for (const char* f : {"rose.tavel", "Bee.TAVEL", "notes.txt", "zeta.json", ".secret.tavel", "Designs/inner.tavel",
                          "tavel"}) {
      std::ofstream(root_ / f) << "x";
    }
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

std::vector<std::string> names(const std::vector<Entry>& entries) {
  std::vector<std::string> out;
  for (const Entry& e : entries) out.push_back(e.folder ? e.name + "/" : e.name);
  return out;
}

TEST_F(FileDialogFolder, ListsFoldersFirstThenTheFiltersFiles) {
  using V = std::vector<std::string>;
  const std::vector<std::string> designs{"tavel", "json"};
  const std::vector<std::string> notes{"txt"};
  struct Case {
    std::vector<std::string> extensions;
    bool folders_only;
    V want;
  };
  const std::vector<Case> cases{
      // Extensions in any case; a file named only "tavel" has no extension.
      {designs, false, {"../", "archive/", "Designs/", "Bee.TAVEL", "rose.tavel", "zeta.json"}},
      {notes, false, {"../", "archive/", "Designs/", "notes.txt"}},
      {{}, false, {"../", "archive/", "Designs/", "Bee.TAVEL", "notes.txt", "rose.tavel", "tavel", "zeta.json"}},
      {designs, true, {"../", "archive/", "Designs/"}},
  };
  for (const Case& c : cases) {
    const auto got = list_entries(root_, c.extensions, c.folders_only);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(names(*got), c.want);
  }
  // The root has nowhere to go up to.
  const auto top = list_entries("/", designs, true);
  ASSERT_TRUE(top);
  ASSERT_FALSE(top->empty());
  EXPECT_NE(top->front().name, "..");

  const auto missing = list_entries(root_ / "gone", designs, false);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message.starts_with("Couldn't read this folder")) << missing.error().message;
}

TEST(FileDialogName, OnlyANameInTheFolderCanBeSavedUnder) {
  for (const char* ok : {"rose.tavel", "a", "my design (2).png", ".profile"}) EXPECT_TRUE(valid_save_name(ok)) << ok;
  for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                std::string("/abs"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(valid_save_name(bad)) << bad;
  }
}

// Drives the dialog headless, one frame per call, and clicks what it published.
class Driver {
 public:
  explicit Driver(State& state) : state_(state) {}

  Answer frame() {
    Answer out;
    driver_.frame([&](gui::Region& root) {
      registry::clear_handles();
      auto column = root.child_at({{0, 0}, {500, 800}}, gui::Layout::down());
      out = show(*column, state_);
    });
    return out;
  }
  std::optional<gui::Rect> rect(std::string_view name) {
    // Two frames: the list takes its height from the frame before.
    frame();
    frame();
    return test_support::published_rect(name);
  }
  // Clicks the centre of what was published under `name`; the answer of the release.
  Answer click(std::string_view name) {
    const auto r = rect(name);
    if (!r) {
      std::string all;
      registry::visit_rects([&](std::string_view n, const gui::Rect&) { all.append(n).append(" | "); });
      ADD_FAILURE() << "nothing published as " << name << "; there are " << all;
    }
    if (!r) return {};
    driver_.move_to(gui::centre_of(*r));
    // At a person's pace: never the second half of a double-click.
    driver_.wait(1.0);
    frame();
    driver_.press();
    frame();
    driver_.release();
    return frame();
  }
  // Two presses and releases on the centre of what was published under `name`.
  Answer double_click(std::string_view name) {
    const auto r = rect(name);
    EXPECT_TRUE(r) << name;
    if (!r) return {};
    driver_.move_to(gui::centre_of(*r));
    driver_.wait(1.0);
    frame();
    Answer out;
    for (int i = 0; i < 2 && out.status == Status::Waiting; ++i) {
      driver_.press();
      out = frame();
      if (out.status != Status::Waiting) break;
      driver_.release();
      out = frame();
    }
    return out;
  }
  // A key tapped while nothing else has the keyboard; the answer of the press.
  Answer tap(gui::Key key) {
    driver_.key(key, true);
    const Answer out = frame();
    driver_.key(key, false);
    frame();
    return out;
  }
  std::vector<std::string> listed() { return names(state_.entries); }
  gui::FrameDriver& raw() { return driver_; }

 private:
  State& state_;
  gui::FrameDriver driver_;
};

Request open_design() { return {Kind::OpenOne, {{"Tavelo design", {"tavel", "json"}}, {"Notes", {"txt"}}}, "", ""}; }

TEST_F(FileDialogFolder, PicksAFileAndOpensIt) {
  TokensInForce force(theme::Tokens::light());
  State state = start(open_design(), root_);
  Driver d(state);
  // Nothing picked yet: Open does nothing.
  EXPECT_EQ(d.click("dialog:button:Open").status, Status::Waiting);
  EXPECT_EQ(d.click("dialog:list:rose.tavel").status, Status::Waiting);
  EXPECT_EQ(state.picked, std::vector<std::string>{"rose.tavel"});
  // One file only: a second pick replaces the first.
  d.click("dialog:list:Bee.TAVEL");
  EXPECT_EQ(state.picked, std::vector<std::string>{"Bee.TAVEL"});
  EXPECT_EQ(d.click("dialog:button:Open"), (Answer{Status::Chosen, {root_ / "Bee.TAVEL"}}));
  // Hidden names are not offered.
  EXPECT_FALSE(d.rect("dialog:list:.secret.tavel"));
  EXPECT_FALSE(d.rect("dialog:list:.hidden/"));
}

TEST_F(FileDialogFolder, GoesIntoAFolderAndBackUp) {
  TokensInForce force(theme::Tokens::light());
  State state = start(open_design(), root_ / "archive" / "..");  // starts in the tidy form of the folder
  EXPECT_EQ(state.folder, root_);
  Driver d(state);
  d.click("dialog:list:rose.tavel");
  // One click only marks a folder; a double-click goes in.
  d.click("dialog:list:Designs/");
  EXPECT_EQ(state.folder, root_);
  d.double_click("dialog:list:Designs/");
  EXPECT_EQ(state.folder, root_ / "Designs");
  EXPECT_EQ(d.listed(), (std::vector<std::string>{"../", "deeper/", "inner.tavel"}));
  // A pick in another folder is not carried along.
  EXPECT_TRUE(state.picked.empty());
  d.click("dialog:list:inner.tavel");
  EXPECT_EQ(d.click("dialog:button:Open"), (Answer{Status::Chosen, {root_ / "Designs" / "inner.tavel"}}));
  d.double_click("dialog:list:..");
  EXPECT_EQ(state.folder, root_);
  EXPECT_EQ(d.listed().at(1), "archive/");
}

TEST_F(FileDialogFolder, TheFilterChangesWhatIsListed) {
  TokensInForce force(theme::Tokens::light());
  State state = start(open_design(), root_);
  Driver d(state);
  d.frame();
  EXPECT_EQ(d.listed(), (std::vector<std::string>{"../", "archive/", "Designs/", "Bee.TAVEL", "rose.tavel", "zeta.json"}));
  d.click("dialog:list:rose.tavel");
  d.click("dialog:widget:Filter");
  d.click("dialog:Filter:Notes");
  EXPECT_EQ(state.filter, 1u);
  EXPECT_EQ(d.listed(), (std::vector<std::string>{"../", "archive/", "Designs/", "notes.txt"}));
  // What the old filter showed is no longer picked.
  EXPECT_TRUE(state.picked.empty());
}

TEST_F(FileDialogFolder, SavesUnderTheTypedName) {
  TokensInForce force(theme::Tokens::light());
  State state = start({Kind::Save, {{"PNG image", {"png"}}}, "rose.png", ""}, root_);
  Driver d(state);
  EXPECT_EQ(state.name, "rose.png");
  // One filter: no filter control.
  EXPECT_FALSE(d.rect("dialog:widget:Filter"));
  // The name field: select all and type a new name.
  const auto field = d.rect("dialog:widget:Name");
  ASSERT_TRUE(field);
  d.click("dialog:widget:Name");
  d.raw().key(gui::Key::A, true, gui::Modifiers{.ctrl = true});
  d.frame();
  d.raw().key(gui::Key::A, false);
  d.raw().text("bee.png");
  d.frame();
  EXPECT_EQ(state.name, "bee.png");
  EXPECT_EQ(d.click("dialog:button:Save"), (Answer{Status::Chosen, {root_ / "bee.png"}}));

  // A name that is no name: Save does nothing.
  state.name = "a/b";
  EXPECT_EQ(d.click("dialog:button:Save").status, Status::Waiting);
  state.name.clear();
  EXPECT_EQ(d.click("dialog:button:Save").status, Status::Waiting);
}

TEST_F(FileDialogFolder, PicksSeveralFilesInTheListsOrder) {
  TokensInForce force(theme::Tokens::light());
  State state = start({Kind::OpenMany, {{"Everything", {}}}, "", ""}, root_);
  Driver d(state);
  d.click("dialog:list:zeta.json");
  d.click("dialog:list:notes.txt");
  d.click("dialog:list:Bee.TAVEL");
  d.click("dialog:list:zeta.json");  // a second click lets go again
  EXPECT_EQ(d.click("dialog:button:Open"), (Answer{Status::Chosen, {root_ / "Bee.TAVEL", root_ / "notes.txt"}}));
}

TEST_F(FileDialogFolder, ChoosesTheFolderItIsIn) {
  TokensInForce force(theme::Tokens::light());
  State state = start({Kind::Folder, {{"Tavelo design", {"tavel"}}}, "", ""}, root_);
  Driver d(state);
  d.frame();
  EXPECT_EQ(d.listed(), (std::vector<std::string>{"../", "archive/", "Designs/"}));
  d.click("dialog:list:Designs/");
  EXPECT_EQ(d.click("dialog:button:Choose"), (Answer{Status::Chosen, {root_ / "Designs"}}));
}

TEST_F(FileDialogFolder, CancelAndEscapeAnswerCancelled) {
  TokensInForce force(theme::Tokens::light());
  State state = start(open_design(), root_);
  Driver d(state);
  d.click("dialog:list:rose.tavel");
  EXPECT_EQ(d.click("dialog:button:Cancel"), (Answer{Status::Cancelled, {}}));

  // On its card in a modal layer: Escape cancels; a click beside the card does not.
  gui::FrameDriver modal;
  Answer out;
  const auto frame = [&] {
    modal.frame([&](gui::Region& root) { out = show_modal(root.ctx(), state); });
    return out;
  };
  EXPECT_EQ(frame().status, Status::Waiting);
  modal.move_to({2, 2});
  frame();
  modal.press();
  frame();
  modal.release();
  EXPECT_EQ(frame().status, Status::Waiting);
  modal.key(gui::Key::Escape, true);
  EXPECT_EQ(frame(), (Answer{Status::Cancelled, {}}));
}

TEST_F(FileDialogFolder, AFolderThatCannotBeReadSaysSoAndLeavesAWayUp) {
  TokensInForce force(theme::Tokens::light());
  State state = start(open_design(), root_ / "gone");
  Driver d(state);
  d.frame();
  EXPECT_EQ(d.listed(), std::vector<std::string>{"../"});
  EXPECT_TRUE(state.error.starts_with("Couldn't read this folder")) << state.error;
  d.double_click("dialog:list:..");
  EXPECT_EQ(state.folder, root_);
  EXPECT_TRUE(state.error.empty());
}

TEST_F(FileDialogFolder, TheLocationTakesAFolderOrAWholePath) {
  const char* kept_home = std::getenv("HOME");
  const std::string home_before = kept_home != nullptr ? kept_home : "";
  ::setenv("HOME", (root_ / "Designs").c_str(), 1);
  struct Case {
    Kind kind;
    std::string typed;
    fs::path folder;                 // where the dialog is afterwards
    std::optional<fs::path> chosen;  // what it answers, if anything
    std::string error;               // the start of what it says, if anything
  };
  const Case cases[] = {
      {Kind::OpenOne, "Designs", root_ / "Designs", std::nullopt, ""},
      {Kind::OpenOne, "  Designs/deeper/ ", root_ / "Designs" / "deeper", std::nullopt, ""},
      {Kind::OpenOne, (root_ / "archive").string(), root_ / "archive", std::nullopt, ""},
      {Kind::OpenOne, "~", root_ / "Designs", std::nullopt, ""},
      {Kind::OpenOne, (root_ / "Designs/inner.tavel").string(), root_, root_ / "Designs" / "inner.tavel", ""},
      {Kind::OpenOne, "~/inner.tavel", root_, root_ / "Designs" / "inner.tavel", ""},
      {Kind::OpenMany, "rose.tavel", root_, root_ / "rose.tavel", ""},
      {Kind::OpenOne, "nowhere.tavel", root_, std::nullopt, "There's no file or folder at "},
      {Kind::Save, "Designs/new.tavel", root_, root_ / "Designs" / "new.tavel", ""},
      {Kind::Save, "missing/new.tavel", root_, std::nullopt, "There's no folder at "},
      {Kind::Save, "Designs", root_ / "Designs", std::nullopt, ""},
      {Kind::OpenOne, "", root_, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    State state = start({c.kind, {{"Tavelo design", {"tavel"}}}, "", ""}, root_);
    state.location = c.typed;
    const std::optional<Answer> answer = enter_location(state);
    EXPECT_EQ(state.folder, c.folder);
    if (c.chosen) {
      EXPECT_EQ(answer, (Answer{Status::Chosen, {*c.chosen}}));
    } else {
      EXPECT_FALSE(answer);
    }
    EXPECT_TRUE(state.error.starts_with(c.error)) << state.error;
    if (c.error.empty()) {
      EXPECT_TRUE(state.error.empty()) << state.error;
    }
    // A folder gone into shows in the field, ready for the next part of the path.
    if (!answer && c.error.empty() && !c.typed.empty()) {
      EXPECT_EQ(state.location, c.folder.string());
    }
  }
  ::setenv("HOME", home_before.c_str(), 1);

  // In the dialog itself: Enter in the field goes there, then opens the file typed.
  TokensInForce force(theme::Tokens::light());
  State state = start(open_design(), root_);
  Driver d(state);
  d.click("dialog:widget:Location");
  d.raw().key(gui::Key::A, true, gui::Modifiers{.ctrl = true});
  d.frame();
  d.raw().key(gui::Key::A, false);
  d.raw().text("Designs/deeper/..");
  d.frame();
  EXPECT_EQ(d.tap(gui::Key::Enter).status, Status::Waiting);
  EXPECT_EQ(state.folder, root_ / "Designs");
  d.click("dialog:widget:Location");
  d.raw().key(gui::Key::End, true);
  d.frame();
  d.raw().key(gui::Key::End, false);
  d.raw().text("/inner.tavel");
  d.frame();
  EXPECT_EQ(d.tap(gui::Key::Enter), (Answer{Status::Chosen, {root_ / "Designs" / "inner.tavel"}}));
}

TEST_F(FileDialogFolder, DoubleClickEnterAndTypingOpenBackspaceGoesUp) {
  TokensInForce force(theme::Tokens::light());
  State state = start(open_design(), root_);
  Driver d(state);
  // A folder opens at a double-click, a file answers.
  EXPECT_EQ(d.double_click("dialog:list:Designs/").status, Status::Waiting);
  EXPECT_EQ(state.folder, root_ / "Designs");
  EXPECT_EQ(d.double_click("dialog:list:inner.tavel"), (Answer{Status::Chosen, {root_ / "Designs" / "inner.tavel"}}));
  // Backspace goes up; the root stays the root.
  d.tap(gui::Key::Backspace);
  EXPECT_EQ(state.folder, root_);
  // Letters typed over the list pick the first name they begin, case folded; Enter opens.
  d.raw().text("b");
  d.frame();
  EXPECT_EQ(state.picked, std::vector<std::string>{"Bee.TAVEL"});
  d.raw().text("o");  // "bo" begins nothing: the pick stays
  d.frame();
  EXPECT_EQ(state.picked, std::vector<std::string>{"Bee.TAVEL"});
  d.raw().wait(2.0).text("R");
  d.frame();
  EXPECT_EQ(state.picked, std::vector<std::string>{"rose.tavel"});
  EXPECT_EQ(d.tap(gui::Key::Enter), (Answer{Status::Chosen, {root_ / "rose.tavel"}}));
  // Typing a folder's name and Enter goes into it.
  d.raw().wait(2.0).text("des");
  d.frame();
  EXPECT_EQ(d.tap(gui::Key::Enter).status, Status::Waiting);
  EXPECT_EQ(state.folder, root_ / "Designs");

  // Saving, a double-click on a file takes its name and never writes over it at once.
  State save = start({Kind::Save, {{"Tavelo design", {"tavel"}}}, "new.tavel", ""}, root_);
  Driver s(save);
  EXPECT_EQ(s.double_click("dialog:list:rose.tavel").status, Status::Waiting);
  EXPECT_EQ(save.name, "rose.tavel");
  // A whole path typed as the name saves there.
  save.name = (root_ / "Designs" / "other.tavel").string();
  EXPECT_EQ(s.click("dialog:button:Save"), (Answer{Status::Chosen, {root_ / "Designs" / "other.tavel"}}));
}

TEST_F(FileDialogFolder, EachFolderOpensAtItsTopAndTheDialogKeepsItsSize) {
  for (int i = 0; i < 60; ++i) std::ofstream(root_ / "archive" / ("file" + std::to_string(100 + i) + ".tavel")) << "x";
  TokensInForce force(theme::Tokens::light());
  State state = start(open_design(), root_ / "archive");
  Driver d(state);
  const auto cancel_at_start = d.rect("dialog:button:Cancel");
  const auto top = d.rect("dialog:list:..");
  ASSERT_TRUE(cancel_at_start && top);
  // Scrolled down the long folder, the first rows leave the view.
  d.raw().move_to({400, top->max.y + 40});
  for (int i = 0; i < 6; ++i) {
    d.raw().scroll({0, -200});
    d.frame();
  }
  const auto scrolled = d.rect("dialog:list:file110.tavel");
  ASSERT_TRUE(scrolled);
  EXPECT_LT(scrolled->min.y, top->min.y);
  // Up into a short folder: it shows from its top, and nothing moved (the rows lose only
  // the scroll bar's width).
  d.tap(gui::Key::Backspace);
  ASSERT_EQ(state.folder, root_);
  EXPECT_EQ(d.rect("dialog:list:..")->min, top->min);
  EXPECT_EQ(d.rect("dialog:button:Cancel"), cancel_at_start);
  // And back into the long one: at its top again.
  d.double_click("dialog:list:archive/");
  ASSERT_EQ(state.folder, root_ / "archive");
  EXPECT_EQ(d.rect("dialog:list:.."), top);
  EXPECT_EQ(d.rect("dialog:button:Cancel"), cancel_at_start);
}

TEST(FileDialogFilters, OpeningOffersEveryFileToo) {
  const std::vector<Filter> designs{{"Tavelo design", {"tavel"}}};
  const std::vector<Filter> with_all{{"Tavelo design", {"tavel"}}, {"All files", {}}};
  EXPECT_EQ(start({Kind::OpenOne, designs, "", ""}, "/").request.filters, with_all);
  EXPECT_EQ(start({Kind::OpenMany, designs, "", ""}, "/").request.filters, with_all);
  // A filter of every file already, a save (which writes its own kind) and a folder
  // panel get none.
  EXPECT_EQ(start({Kind::OpenOne, {{"Everything", {}}}, "", ""}, "/").request.filters.size(), 1u);
  EXPECT_EQ(start({Kind::Save, designs, "a.tavel", ""}, "/").request.filters, designs);
  EXPECT_EQ(start({Kind::Folder, designs, "", ""}, "/").request.filters, designs);
}

}  // namespace
}  // namespace zorl::ui::file_dialog
