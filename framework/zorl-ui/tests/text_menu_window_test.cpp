// The edit menu of a text box in the real window, on the X server scripts/with-xvfb.sh
// starts: the open menu in the product's two Classic themes, and Copy and Paste through
// the X clipboard as another program (xclip) sees and fills it.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>

#include "window_support.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/ui/menu.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/text_menu.hpp"

namespace zorl::ui::text_menu {
namespace text_menu_window_test {
namespace {

using theme::Tokens;

// The box is 240 by 28 points, and `in_box` lies at its mid-height, (24 + 52) / 2 = 38. The same
// point serves for the click into the box and for the secondary click, so the menu's left edge is
// expected at x = 150.
const gui::Rect box_at{{24, 24}, {264, 52}};
const gui::Vec2 in_box{150, 38};

// The shell answers 0 when it finds the program. The redirections keep the probe out of the test's
// output.
bool have_xclip() { return std::system("command -v xclip >/dev/null 2>&1") == 0; }

// What a shell command prints.
std::string output_of(const std::string& command) {
  std::string out;
  // A pipe that cannot be opened leaves `out` empty, which a caller cannot tell from a command
  // that printed nothing.
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 256> buf{};
    while (const std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    // Waits for the command to end. Its exit status is dropped, so the printed bytes are the whole
    // answer.
    pclose(p);
  }
  return out;
}

// A text box at `box_at`: frame 2 clicks into it, frame 5 selects `select`, frames 7
// and 8 click it with the secondary button, which opens the menu.
struct MenuScript {
  std::string text;
  // Counted in characters, and it may run backwards: {11, 6} on "héllo wörld" covers "wörld",
  // although that text has 13 bytes.
  Range select;
  // Empty until the first draw, since the id comes back from `text_box`.
  std::optional<WidgetId> field = std::nullopt;
  void input(int frame, gui::RawInput& raw) const {
    if (frame == 2) forms_test::press_at(raw, in_box);
    if (frame == 3) forms_test::release_at(raw, in_box);
    if (frame == 7) raw.events.emplace_back(gui::event::PointerButton{in_box, gui::PointerButton::Secondary, true, {}});
    if (frame == 8) raw.events.emplace_back(gui::event::PointerButton{in_box, gui::PointerButton::Secondary, false, {}});
  }
  void draw(gui::Region& root, int frame) {
    const Tokens t = Tokens::get();
    root.painter().rect_filled(root.max_rect(), {}, t.panel);
    auto column = root.child_at(box_at, gui::Layout::down());
    fields::TextBox box;
    box.width = box_at.width();
    field = fields::text_box(*column, text, box).id;
    // Set after the box is drawn, because that call supplies the id. Frame 5 lies between the
    // first click's release in frame 3 and the secondary press in frame 7, so the first click
    // cannot undo the selection.
    if (frame == 5) gui::set_edit_selection(root.ctx(), *field, select);
  }
};

class TextMenuWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(TextMenuWindow, TheOpenEditMenu) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::theme_tokens(id);
  MenuScript script{"Satin column 3.5 mm", {5, 0}};
  forms_test::WindowRun run{.title = "text menu", .size = {420, 260}, .tokens = tokens, .frame_limit = 200};
  run.input = [&](int frame, gui::RawInput& raw) { script.input(frame, raw); };
  run.frame = [&](gui::Region& root, int frame) {
    script.draw(root, frame);
    // Frame 14 leaves six frames after the secondary release for the menu to open and publish its
    // rows.
    return frame == 14;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  EXPECT_TRUE(forms_test::save_png(caught->images[0], "text-menu-" + id + ".png"));
  // A mutable copy, since `operator[]` cannot be used on the map inside the const result. That
  // operator would also add an empty rectangle for an unknown name, so the loop below asserts the
  // names first.
  std::map<std::string, gui::Rect> rects = caught->rects;
  for (const char* name : {"menu:level:0", "menu:text_cut", "menu:text_copy", "menu:text_paste", "menu:text_select_all"}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  // Opened at the pointer, rows in the menu's order.
  EXPECT_NEAR(rects["menu:level:0"].min.x, in_box.x, 1);
  EXPECT_LT(rects["menu:text_cut"].min.y, rects["menu:text_copy"].min.y);
  EXPECT_LT(rects["menu:text_copy"].min.y, rects["menu:text_paste"].min.y);
  EXPECT_LT(rects["menu:text_paste"].min.y, rects["menu:text_select_all"].min.y);
  const forms_test::Pixels at{caught->images[0]};
  const gui::Rect level = rects["menu:level:0"];
  // Samples the menu's ground 3 in from its left edge at half its height, with a tolerance of 6 on
  // the colour.
  EXPECT_TRUE(forms_test::near(at(level.min.x + 3, (level.min.y + level.max.y) / 2), tokens.dialog_body, 6)) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, TextMenuWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

// Chooses an entry of the open menu: onto it, press, release, from frame `from` on.
void choose(gui::RawInput& raw, int frame, int from, const char* entry) {
  // An entry that is not on screen has no position, and the step is then skipped. With `from` = 12
  // the pointer moves in frame 12, presses in 13 and releases in 14.
  const auto p = registry::handle_at(std::string("menu:") + entry);
  if (!p) return;
  if (frame == from) raw.events.emplace_back(gui::event::PointerMoved{*p});
  if (frame == from + 1) forms_test::press_at(raw, *p);
  if (frame == from + 2) forms_test::release_at(raw, *p);
}

TEST(TextMenuClipboard, PasteAsksTheHostForTheClipboard) {
  // The window's own clipboard stands in for another program's, so this runs without xclip.
  MenuScript script{"satin", {0, 0}};
  forms_test::WindowRun run{.title = "paste", .size = {420, 260}, .tokens = forms_test::theme_tokens("tavelo-denim"),
                            .frame_limit = 120};
  run.input = [&](int frame, gui::RawInput& raw) {
    script.input(frame, raw);
    choose(raw, frame, 12, "text_paste");
  };
  std::optional<int> pasted_at;
  run.frame = [&](gui::Region& root, int frame) {
    if (frame == 1) root.ctx().copy_text("fill ");
    // Looked at before this frame's draw, so the box has not yet handled the release that chooses
    // the entry.
    if (frame == 14) {
      EXPECT_EQ(script.text, "satin") << "nothing yet in the frame of the click";
    }
    script.draw(root, frame);
    // Read after the draw, which is where the box changes the text. The first such frame is kept.
    if (!pasted_at && script.text != "satin") pasted_at = frame;
    // Frame 110 comes before the limit of 120, so a paste that does not arrive ends the run here
    // and the text comparison below reports it.
    return pasted_at.has_value() || frame == 110;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  EXPECT_EQ(script.text, "fill satin");
  // `value_or(0)` makes a run without a paste fail here as well.
  EXPECT_GT(pasted_at.value_or(0), 14);
}

TEST(TextMenuClipboard, CopyReachesOtherPrograms) {
  if (!have_xclip()) GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh adds it)";
  MenuScript script{"héllo wörld", {11, 6}};
  std::future<std::string> read;
  std::optional<std::string> printed;
  // The run waits for another process to start and answer, hence a far higher limit than in the
  // paste tests.
  forms_test::WindowRun run{.title = "copy", .size = {420, 260}, .tokens = forms_test::theme_tokens("tavelo-denim"),
                            .frame_limit = 600};
  run.input = [&](int frame, gui::RawInput& raw) {
    script.input(frame, raw);
    choose(raw, frame, 12, "text_copy");
  };
  run.frame = [&](gui::Region& root, int frame) {
    script.draw(root, frame);
    // The window owns the clipboard and must keep answering while xclip asks it.
    if (frame == 20) read = std::async(std::launch::async, [] { return output_of("xclip -o -selection clipboard"); });
    // Waiting zero seconds only polls, so frames go on while the command runs. `get` leaves the
    // future invalid, and the `valid()` test then keeps it from being read a second time.
    if (read.valid() && read.wait_for(std::chrono::seconds(0)) == std::future_status::ready) printed = read.get();
    return printed.has_value();
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  EXPECT_EQ(printed, "wörld");
}

TEST(TextMenuClipboard, TextPutByAnotherProgramPastesIn) {
  if (!have_xclip()) GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh adds it)";
  // xclip goes on serving the selection from the background, so the shell returns while the text
  // stays available to the window.
  ASSERT_EQ(std::system("printf 'fill ' | xclip -selection clipboard -i"), 0);
  MenuScript script{"satin", {0, 0}};
  forms_test::WindowRun run{.title = "paste", .size = {420, 260}, .tokens = forms_test::theme_tokens("tavelo-denim"),
                            .frame_limit = 120};
  run.input = [&](int frame, gui::RawInput& raw) {
    script.input(frame, raw);
    choose(raw, frame, 12, "text_paste");
  };
  run.frame = [&](gui::Region& root, int frame) {
    script.draw(root, frame);
    return script.text != "satin" || frame == 110;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  EXPECT_EQ(script.text, "fill satin");
}

}  // namespace
}  // namespace text_menu_window_test
}  // namespace zorl::ui::text_menu
