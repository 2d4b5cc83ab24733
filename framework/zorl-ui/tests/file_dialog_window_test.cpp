// The window's own file dialog in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes: a
// folder with two files picked under a filter of two, and the save form with its name.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include <stdlib.h>

#include "window_support.hpp"
#include "zorl/ui/file_dialog.hpp"

namespace zorl::ui {
namespace {

namespace fs = std::filesystem;
using file_dialog::Kind;
using theme::Tokens;

// Owns a fresh temporary directory for one test run: the constructor fills it and the destructor
// deletes the whole tree. The test declares it ahead of both dialog states, so it is destroyed
// after them.
struct Folder {
  fs::path root;
  Folder() {
    // mkdtemp writes the unique suffix over the six X characters in place, so the name has to be a
    // writable array and not a pointer to a literal.
    char name[] = "/tmp/zorl-file-dialog-window-XXXXXX";
    EXPECT_NE(::mkdtemp(name), nullptr);
    root = name;
    for (const char* f : {"Archive", "Customers", "Samples"}) fs::create_directory(root / f);
    for (const char* f : {"rose.tavel", "bee.tavel", "monogram.json", "notes.txt", "a very long design name that "
                                                                                   "needs room to show.tavel"}) {
      std::ofstream(root / f) << "x";
    }
  }
  ~Folder() { fs::remove_all(root); }
};

class FileDialogWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(FileDialogWindow, PickedFilesAndTheSaveForm) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::theme_tokens(id);
  const Folder folder;
  file_dialog::State open = file_dialog::start(
      {Kind::OpenMany, {{"Tavelo design", {"tavel", "json"}}, {"Notes", {"txt"}}}, "", ""}, folder.root);
  file_dialog::State save = file_dialog::start({Kind::Save, {{"PNG image", {"png"}}}, "rose.png", ""}, folder.root);
  // Written by the frame callback and read by the input callback of a later frame. They stay empty
  // until the rows have been published, hence the checks before a click.
  std::optional<gui::Rect> rose, bee;
  forms_test::WindowRun run{.title = "file dialog", .size = {640, 560}, .tokens = tokens, .shots = 2,
                            .frame_limit = 200};
  // A press and its release go in separate frames, rose at 6 and 7, bee at 9 and 10. The pointer
  // then leaves for the corner, so that it rests on neither row when frame 15 is captured.
  run.input = [&](int frame, gui::RawInput& raw) {
    if (frame == 6 && rose) forms_test::press_at(raw, gui::centre_of(*rose));
    if (frame == 7 && rose) forms_test::release_at(raw, gui::centre_of(*rose));
    if (frame == 9 && bee) forms_test::press_at(raw, gui::centre_of(*bee));
    if (frame == 10 && bee) forms_test::release_at(raw, gui::centre_of(*bee));
    if (frame == 11) raw.events.emplace_back(gui::event::PointerMoved{{4, 4}});
  };
  run.frame = [&](Region& root, int frame) {
    root.painter().rect_filled(root.max_rect(), {}, Tokens::get().app_bar);
    // Frames up to 16 show the open form and later ones the save form, so the capture at 15 is
    // images[0] and the one at 22 is images[1].
    const bool saving = frame > 16;
    const file_dialog::Answer a = file_dialog::show_modal(root.ctx(), saving ? save : open);
    EXPECT_EQ(a.status, file_dialog::Status::Waiting) << id;
    if (!saving) {
      rose = test_support::published_rect("dialog:list:rose.tavel");
      bee = test_support::published_rect("dialog:list:bee.tavel");
    }
    return frame == 15 || frame == 22;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  // Rose is clicked first but bee is expected first, so the list does not follow the order of the
  // clicks.
  EXPECT_EQ(open.picked, (std::vector<std::string>{"bee.tavel", "rose.tavel"})) << id;
  ASSERT_TRUE(forms_test::save_png(caught->images[0], "file_dialog_open_" + id + ".png"));
  ASSERT_TRUE(forms_test::save_png(caught->images[1], "file_dialog_save_" + id + ".png"));

  // The card's own ground shows beside the Location field, and a picked row on the
  // selection ground.
  const forms_test::Pixels px{caught->images[0]};
  const auto folder_line = caught->rects.at("dialog:file:folder");
  EXPECT_TRUE(forms_test::near(px(folder_line.min.x - 3, folder_line.min.y + 2), tokens.dialog_body, 6)) << id;
  ASSERT_TRUE(rose);
  // Sampled 6 points in from the row's right end at mid height, clear of the short file name. A
  // theme without a fill of its own for chosen rows falls back to selected_bg.
  EXPECT_TRUE(forms_test::near(px(rose->max.x - 6, rose->min.y + rose->height() / 2),
                               tokens.chosen.fill.value_or(tokens.selected_bg), 8))
      << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, FileDialogWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui
