#include "zorl/ui/file_dialog.hpp"

#include <gtest/gtest.h>

#include <fstream>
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
    frame();
    driver_.press();
    frame();
    driver_.release();
    return frame();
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
  d.click("dialog:list:Designs/");
  EXPECT_EQ(state.folder, root_ / "Designs");
  EXPECT_EQ(d.listed(), (std::vector<std::string>{"../", "deeper/", "inner.tavel"}));
  // A pick in another folder is not carried along.
  EXPECT_TRUE(state.picked.empty());
  d.click("dialog:list:inner.tavel");
  EXPECT_EQ(d.click("dialog:button:Open"), (Answer{Status::Chosen, {root_ / "Designs" / "inner.tavel"}}));
  d.click("dialog:list:..");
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
  d.click("dialog:list:..");
  EXPECT_EQ(state.folder, root_);
  EXPECT_TRUE(state.error.empty());
}

}  // namespace
}  // namespace zorl::ui::file_dialog
