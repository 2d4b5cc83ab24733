#include "zorl/workflow/checks.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "workflow_fakes.hpp"

namespace zorl::workflow {
namespace {

using fakes::FakeApp;
using tree::Role;

checks::Outcome ok(std::string note = {}) { return checks::Outcome(std::move(note)); }
checks::Outcome no(std::string message) { return std::unexpected(std::move(message)); }

std::vector<tree::Control> screen() {
  using fakes::control;
  const std::array<float, 4> box{0, 0, 10, 10};
  std::vector<tree::Control> c;
  c.push_back(control(1, "Save", Role::Button, box));
  auto ghost = control(2, "Ghost", Role::Button, std::nullopt);  // captured, not placed
  c.push_back(ghost);
  auto print_hidden = control(3, "Print", Role::Button, std::nullopt);
  print_hidden.disabled = true;  // skipped: no bounds
  c.push_back(print_hidden);
  c.push_back(control(4, "Print", Role::Button, box));
  auto export_hidden = control(5, "Export", Role::Button, std::nullopt);
  export_hidden.disabled = true;
  c.push_back(export_hidden);
  auto del = control(6, "Delete", Role::Button, box);
  del.disabled = true;
  c.push_back(del);
  c.push_back(control(10, "Width", Role::Label, box));
  auto width = control(11, "", Role::SpinButton, box);
  width.number = 10.000004;
  width.value = "10.000004";
  c.push_back(width);
  c.push_back(control(12, "Name", Role::Label, box));
  auto name = control(13, "", Role::TextInput, box);
  name.value = "Rose garden";
  c.push_back(name);
  c.push_back(control(14, "Empty", Role::Label, box));
  c.push_back(control(15, "", Role::TextInput, box));
  auto combo = control(16, "Metric", Role::ComboBox, box);
  combo.value = "Metric";
  c.push_back(combo);
  auto title = control(21, "Title", Role::TextInput, box);
  c.push_back(title);
  return c;
}

script::CheckOf<FakeApp> parse_check(const std::string& words) {
  auto lines = script::parse<FakeApp>("expect " + words);
  if (!lines || lines->size() != 1) {
    ADD_FAILURE() << words << ": " << (lines ? "not one line" : lines.error().message);
    return script::check::Menu{"?"};
  }
  return std::get<script::step::Expect<FakeApp::Check>>((*lines)[0].step).check;
}

TEST(Checks, EveryKind) {
  const auto dir = fakes::temp_dir("zorl_workflow_checks");
  const auto empty = dir / "empty.txt";
  std::ofstream(empty).close();
  const auto full = dir / "full.txt";
  std::ofstream(full) << "12345";
  const auto missing = dir / "missing.txt";

  struct Case {
    std::string check;
    checks::Outcome want;
    std::optional<std::uint64_t> focused = std::nullopt;
    std::function<void(FakeApp&)> tweak = {};
  };
  const std::vector<Case> cases = {
      {"focused Title", ok(), 21},
      {"focused Title", no("nothing has the keyboard (wanted \"Title\")")},
      {"focused Title", no("nothing has the keyboard (wanted \"Title\")"), 999},
      {"focused Save", no("\"Title\" has the keyboard, not \"Save\""), 21},
      {"objects 3", ok()},
      {"objects 2", no("3 objects, not 2")},
      {"objects > 2", ok("3")},
      {"objects > 3", no("3 objects, not over 3")},
      {"selected 1", ok()},
      {"selected 0", no("1 selected, not 0")},
      {"shown Save", ok()},
      {"shown \"  Save \"", ok()},
      {"shown \"Rose garden\"", ok()},
      {"shown Metric", ok()},
      {"shown Sav", no("\"Sav\" isn't on screen")},
      {"hidden Ghost", no("\"Ghost\" is still on screen")},  // names count, placed or not
      {"hidden Nothing", ok()},
      {"contains \"ose gar\"", ok()},
      {"contains Sav", ok()},
      {"contains xyz", no("no text on screen contains \"xyz\"")},
      {"lacks xyz", ok()},
      {"lacks Sav", no("\"Save\" is on screen")},
      {"lacks garden", no("\"\" is on screen")},
      {"disabled Delete", ok()},
      {"disabled Print", no("\"Print\" can be used")},
      {"disabled Export", no("\"Export\" isn't on screen")},
      {"value Width 10", no("the field after \"Width\" holds \"10.000004\", not \"10\"")},
      {"value Width 10 within 0.001", ok("10.000004")},
      {"value Width 10.0000035", ok("10.000004")},  // within the default 1e-6
      {"value Width abc", no("the field after \"Width\" holds \"10.000004\", not \"abc\"")},
      {"value Name \"Rose garden\"", ok("Rose garden")},
      {"value Name Tulip", no("the field after \"Name\" holds \"Rose garden\", not \"Tulip\"")},
      {"value Empty x", no("the field after \"Empty\" holds \"\", not \"x\"")},
      {"value Nowhere 1", no("no field after \"Nowhere\"")},
      {"saved", no("the document has unsaved changes"), std::nullopt, [](FakeApp& a) { a.changed = true; }},
      {"saved", ok()},
      {"unsaved", ok(), std::nullopt, [](FakeApp& a) { a.changed = true; }},
      {"unsaved", no("the document has no unsaved changes")},
      {"file " + full.string(), ok("5 bytes")},
      {"file " + empty.string(), no(empty.string() + " wasn't written")},
      {"file " + missing.string(), no(missing.string() + " wasn't written")},
      {"tool select", ok()},
      {"tool SELECT", ok()},
      {"tool Points", no("the select tool is active")},
      {"tool Points", no("this app doesn't say which tool is active"), std::nullopt,
       [](FakeApp& a) { a.tool_name.reset(); }},
      {"toast Saved", ok()},
      {"toast saved", no("no message saying \"saved\"; showing: [\"Saved rose.tavel\", \"Done\"]")},
      {"font Arial", no("no lettering is selected")},
      {"font Arial", no("the selected lettering uses \"Built-in Sans\""), std::nullopt,
       [](FakeApp& a) { a.font_name = "Built-in Sans"; }},
      {"font \"Built-in Sans\"", ok(), std::nullopt, [](FakeApp& a) { a.font_name = "Built-in Sans"; }},
      {"tabs 2", ok()},
      {"tabs 1", no("2 documents open, not 1")},
      {"front Untitled", ok()},
      {"front untitled", no("\"Untitled\" is in front, not \"untitled\"")},
      {"front Untitled", no("this app doesn't say which document is in front"), std::nullopt,
       [](FakeApp& a) { a.front_name.reset(); }},
      {"menu File", no("the menu bar has no \"File\"")},
      {"checked Grid", no("the menu bar has no \"Grid\"")},
      {"unchecked Grid", no("the menu bar has no \"Grid\"")},
      {"greyed Grid", no("the menu bar has no \"Grid\"")},
      {"fake yes", ok("fine")},
      {"fake no", no("not fine")},
  };
  const auto controls = screen();
  for (const auto& c : cases) {
    SCOPED_TRACE("expect " + c.check);
    FakeApp app;
    app.objects = 3;
    app.selected = 1;
    app.documents = 2;
    app.toast_texts = {"Saved rose.tavel", "Done"};
    if (c.tweak) c.tweak(app);
    const auto got = checks::check_one(app, parse_check(c.check), controls, c.focused);
    EXPECT_EQ(got, c.want) << (got ? "note " + *got : "message " + got.error());
  }
  std::filesystem::remove_all(dir);
}

// The driver repeats a failing check for 3 s and reports the check's note on a pass.
TEST(Checks, TheDriverRetriesForThreeSecondsAndShowsTheNote) {
  fakes::Rig rig("expect objects > 2");
  rig.app.objects = 2;
  rig.frame(2.0);
  rig.frame(1.0);
  EXPECT_FALSE(rig.state().done);
  rig.app.objects = 3;
  rig.frame(0.5);
  ASSERT_EQ(rig.state().current, 1u);
  EXPECT_EQ(rig.state().report[0].rfind("ok      1  expect objects > 2  (3)  [3.50 s]", 0), 0u)
      << rig.state().report[0];
}

}  // namespace
}  // namespace zorl::workflow
