// The keyboard shortcuts page in the real window, on the X server that scripts/with-xvfb.sh
// starts for this test, in the product's two Classic themes: two commands sharing a key
// (the conflict line at the top), a locked command, one only a person runs, and the first
// key of Save clicked, so that its cap waits for a key with the prompt.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window_support.hpp"
#include "zorl/commands/keys.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/prefs_shortcuts.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::prefs_pages {
namespace {

namespace pp = product::prefs;
using theme::Tokens;

// The given keys become both the defaults and the current keys, so a row starts out with nothing
// rebound. `agents = false` marks a command that only a person runs.
CommandRow command(std::string_view id, std::string label, std::string_view group,
                   std::vector<std::string_view> keys, bool locked = false, bool agents = true) {
  CommandRow row;
  row.id = id;
  row.label = std::move(label);
  row.group = group;
  // The result of `parse` is dereferenced without a test, so a key text passed here must be one
  // that `Chord::parse` accepts.
  for (std::string_view k : keys) row.defaults.push_back(*Chord::parse(k));
  row.keys = row.defaults;
  row.locked = locked;
  row.no_params = true;
  row.agents = agents;
  return row;
}

// Owns what the page needs from frame to frame: the environment with its rows and schema, the
// state with the recording, and the values. `draw` builds a new context from them on every call,
// so anything that must outlast a frame has to live here.
struct Window {
  prefs::PrefsEnv env;
  prefs::PrefsState state;
  pp::Values values;

  Window() {
    // Knot and Kerning share Ctrl+K, the one key given twice, and so make the conflict. Knot
    // stands before Kerning here, while the tests expect Kerning first in the conflict line and in
    // the list of other commands, so neither follows the row order. Save has two keys, so that a
    // cap at rest stands beside the waiting one.
    env.shortcut_rows = {
        command("file.save", "Save", "File", {"Ctrl+S", "F2"}),
        command("file.export", "Export design", "File", {"Ctrl+E"}),
        command("app.quit", "Quit", "File", {"Ctrl+Q"}, true),
        command("edit.knot", "Knot", "Edit", {"Ctrl+K"}),
        command("edit.kern", "Kerning", "Edit", {"Ctrl+K"}),
        command("machine.send", "Send to machine", "Machine", {}, false, false),
    };
    pp::Field field;
    field.id = "shortcuts.keys";
    field.label = "Keyboard shortcuts";
    field.page = "shortcuts";
    field.section = "Shortcuts";
    field.kind = pp::kind::Text{200'000};
    field.default_value = pp::Def::text("");
    field.control = pp::Control::Custom;
    env.schema.add_page({"shortcuts", "Shortcuts", "prefs_shortcuts", "Every command's keys.", {"keys"}, 3});
    env.schema.add_fields({field});
    state.open_at("shortcuts");
  }

  void draw(Region& root) {
    const Tokens t = Tokens::get();
    // The page is drawn without its dialog, so the dialog's background is painted first and the
    // column is then laid over it, inside the 640 by 480 window.
    root.painter().rect_filled(root.max_rect(), {}, t.dialog_body);
    auto column = root.child_at({{20, 16}, {620, 464}}, gui::Layout::down());
    layout::form_look(*column, t);
    prefs::Cx cx(state, values, env, root.ctx().time());
    shortcuts(*column, cx);
  }
};

class ShortcutsWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ShortcutsWindow, AKeyBeingRecordedUnderTheConflictLine) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  Window window;
  // Empty until a drawn frame has registered the cap. `input` tests it before clicking, and the
  // first position found is kept, so the page must not shift between that frame and the click.
  std::optional<gui::Vec2> cap;
  forms_test::WindowRun run{.title = "shortcuts", .size = {640, 480}, .tokens = tokens};
  run.input = [&](int frame, gui::RawInput& raw) {
    if (frame == 4 && cap) forms_test::press_at(raw, *cap);
    if (frame == 5 && cap) forms_test::release_at(raw, *cap);
    // Away from the caps, so the picture shows no hover.
    if (frame == 6) raw.events.emplace_back(gui::event::PointerMoved{{630, 470}});
  };
  run.frame = [&](Region& root, int frame) {
    window.draw(root);
    if (!cap) cap = registry::handle_at("shortcuts:key:file.save:0");
    // True asks for the picture. Frame 12 is six frames after the pointer moved away, so the click
    // and the hover are both over by then.
    return frame == 12;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images.front();
  ASSERT_TRUE(forms_test::save_png(shot, "prefs-shortcuts-" + id + ".png"));

  ASSERT_TRUE(window.state.shortcuts.recording);
  EXPECT_EQ(window.state.shortcuts.recording->slot, KeySlot(0));
  // A copy that can be changed, because `operator[]` on a map is not const. It would also add an
  // empty rect for a missing name, which is why the loop below asserts that the names are there
  // before any rect is read.
  std::map<std::string, gui::Rect> rects = caught->rects;
  const std::string conflict = "dialog:status:Ctrl+K runs Kerning and Knot. Give one of them another key.";
  for (const std::string& name : {conflict, std::string("shortcuts:filter"), std::string("shortcuts:key:file.save:0"),
                                  std::string("shortcuts:key:file.save:1"), std::string("shortcuts:persons_own:machine.send")}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  EXPECT_LT(rects[conflict].max.y, rects["shortcuts:filter"].min.y) << "conflicts stand above the filter";

  using forms_test::near;
  const forms_test::Pixels at{shot};
  // The waiting cap: `accent_soft` inside its `form_primary` frame.
  const gui::Rect waiting = rects["shortcuts:key:file.save:0"];
  // Two and a half points in from the corner is past the one-point frame and still close to the
  // corner, away from the text in the middle of the cap.
  EXPECT_TRUE(near(at(waiting.min.x + 2.5f, waiting.min.y + 2.5f), tokens.accent_soft, 12)) << id;
  // Its one-point frame on whole pixels.
  const float mid = std::round(waiting.min.x + waiting.width() * 0.5f);
  EXPECT_TRUE(near(at(mid, std::round(waiting.min.y)), tokens.form_primary, 16)) << id;
  // The lower edge is where the rect ends, so its last row of pixels is one less: a cap from 40 to
  // 62 has its bottom frame at 61.
  EXPECT_TRUE(near(at(mid, std::round(waiting.max.y) - 1), tokens.form_primary, 16)) << id;
  // The next cap at rest: `dialog_footer` inside a `dialog_rule` frame.
  const gui::Rect rest = rects["shortcuts:key:file.save:1"];
  EXPECT_TRUE(near(at(rest.min.x + 2.5f, rest.min.y + 2.5f), tokens.dialog_footer, 12)) << id;
  EXPECT_GT(rest.min.x, waiting.max.x) << "the prompt widens its cap; the next follows it";
}

// The page inside the whole Preferences window: the first key of Save clicked (the
// recording), Escape stops it and leaves the window open, then Ctrl+K, which two other
// commands use, asks whether to take it over.
TEST_P(ShortcutsWindow, InThePreferencesWindowEscapeStopsOnlyTheRecordingAndATakenKeyAsks) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  // Lends its environment for the shortcut rows. The schema is replaced below by the product's
  // shared one, and the test keeps its own state and values.
  Window page;
  prefs::PrefsEnv env = page.env;
  env.schema = pp::shared({id, "tavelo-chambray", "tavelo-denim"});
  env.words = {"Tavelo", "tavelo.example", "designs"};
  pp::Values values = env.schema.defaults();
  prefs::PrefsState state;
  state.open_at("shortcuts");
  std::optional<gui::Vec2> cap;
  // Has to be noted while the run goes on: the cap is clicked again at frame 20, so the state left
  // at the end can't tell whether Escape stopped the first recording.
  bool stopped_in_open_window = false;
  // Sets `ctrl` and `command` together, as the platform-neutral shortcut modifier is reported
  // beside the real Ctrl key outside the Mac.
  const auto key_with_ctrl = [](gui::Key k, bool pressed) {
    gui::event::Key e;
    e.key = k;
    e.physical_key = k;
    e.pressed = pressed;
    e.modifiers.ctrl = true;
    e.modifiers.command = true;
    return e;
  };
  forms_test::WindowRun run{.title = "prefs-shortcuts", .size = {1000, 720}, .tokens = tokens, .shots = 2};
  // The script by frames: 6 to 8 click the cap and move away, 12 and 13 tap Escape, 16 notes the
  // result, 20 to 22 click again, 26 takes the first picture, 30 to 33 press and let go Ctrl+K,
  // and 40 takes the second. A new step must keep this order, since both pictures and the check at
  // 16 depend on it.
  run.input = [&](int frame, gui::RawInput& raw) {
    if ((frame == 6 || frame == 20) && cap) forms_test::press_at(raw, *cap);
    if ((frame == 7 || frame == 21) && cap) forms_test::release_at(raw, *cap);
    if (frame == 8 || frame == 22) raw.events.emplace_back(gui::event::PointerMoved{{990, 710}});
    if (frame == 12) raw.events.push_back(forms_test::key(gui::Key::Escape, true));
    if (frame == 13) raw.events.push_back(forms_test::key(gui::Key::Escape, false));
    if (frame == 30) raw.events.emplace_back(gui::event::ModifiersChanged{key_with_ctrl(gui::Key::K, true).modifiers});
    if (frame == 31) raw.events.push_back(key_with_ctrl(gui::Key::K, true));
    if (frame == 32) raw.events.push_back(key_with_ctrl(gui::Key::K, false));
    if (frame == 33) raw.events.emplace_back(gui::event::ModifiersChanged{});
  };
  run.frame = [&](Region& root, int frame) {
    root.painter().rect_filled(root.max_rect(), {}, tokens.panel);
    (void)prefs::preferences(root.ctx(), state, values, env);
    if (!cap) cap = registry::handle_at("shortcuts:key:file.save:0");
    if (frame == 16) stopped_in_open_window = state.open && !state.shortcuts.recording;
    // Two frames answer true, which must agree with `shots = 2` above.
    return frame == 26 || frame == 40;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  ASSERT_EQ(caught->images.size(), 2u);
  ASSERT_TRUE(forms_test::save_png(caught->images[0], "prefs-window-shortcuts-recording-" + id + ".png"));
  ASSERT_TRUE(forms_test::save_png(caught->images[1], "prefs-window-shortcuts-taken-" + id + ".png"));
  EXPECT_TRUE(stopped_in_open_window) << "Escape stops the recording, not the window";
  EXPECT_TRUE(state.open);
  ASSERT_TRUE(state.shortcuts.taken);
  // Save itself is not among the others: the list holds the commands that would lose the key, not
  // the one being given it.
  EXPECT_EQ(state.shortcuts.taken->others, (std::vector<std::string>{"edit.kern", "edit.knot"}));
  EXPECT_EQ(state.shortcuts.taken->slot, KeySlot(0));
  EXPECT_EQ(values.text("shortcuts.keys"), "") << "nothing bound before the answer";
}

// Both tests run once for each theme. The theme's id is part of the picture names, so one run
// doesn't write over the other's files.
INSTANTIATE_TEST_SUITE_P(Themes, ShortcutsWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui::prefs_pages
