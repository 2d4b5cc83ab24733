/*
 * Checks how a command body behaves when it is run as `Origin::Told` and as `Origin::Window`,
 * against a fake app that counts settles and keeps notices. A told run is refused while the window
 * waits for the person; otherwise the body runs, and an error notice or an opened dialog becomes
 * the reply's error. A window run skips these checks. One test goes through the registry, and the
 * last covers the trace line.
 */
#include "zorl/commands/told.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_app.hpp"

namespace told_test {

namespace {

namespace reg = zorl::commands::registry;
namespace told = zorl::commands::told;
using reg::Call;
using reg::Origin;
using reg::Value;
using RunFn = reg::CommandSpec<fake::App>::RunFn;

// A static object, so the reference stays valid however long a `Call` holds on to it.
const Value& empty() {
  static const Value v = Value::object();
  return v;
}

reg::Reply run(const RunFn& fn, fake::App& app, Origin origin) { return fn(app, Call{"edit.thing", empty(), origin}); }

TEST(Told, WaitsWhileTheWindowWaitsForThePerson) {
  // The palette makes the window wait too, though the text names sheets and Preferences.
  for (int which = 0; which < 3; ++which) {
    // Each round sets exactly one of the three flags on a fresh app, which shows that each is
    // enough on its own.
    fake::App app;
    app.sheet = which == 0;
    app.preferences = which == 1;
    app.palette = which == 2;
    const auto reply = run(told::does<fake::App>("plain"), app, Origin::Told);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "edit.thing waits: a sheet or Preferences is open in Tavelo's window");
    EXPECT_TRUE(app.ran.empty());
    EXPECT_EQ(app.settles, 0);
    // The refusal must leave open whatever the person had open.
    EXPECT_TRUE(app.sheet || app.preferences || app.palette);
  }
}

TEST(Told, ReportsTheFirstErrorNoticePostedDuringTheRun) {
  struct Case {
    std::vector<std::string> actions;
    std::optional<std::string> failure;
  };
  const Case cases[] = {
      {{"plain"}, std::nullopt},
      {{"note:Saved"}, std::nullopt},
      {{"error:The file is locked"}, "The file is locked"},
      {{"note:Working", "error:First", "error:Second"}, "First"},
  };
  for (const Case& c : cases) {
    fake::App app;
    app.notices.push_back({"An old failure", true});  // before the run: never counts
    const auto body = [&](fake::App& a, const Call&) {
      for (const std::string& action : c.actions) zorl::commands::told::Exec<fake::App>::exec(a, action);
    };
    const auto reply = run(told::telling<fake::App>(body), app, Origin::Told);
    if (c.failure) {
      ASSERT_FALSE(reply);
      EXPECT_EQ(reply.error(), *c.failure);
    } else {
      ASSERT_TRUE(reply);
      EXPECT_TRUE(reply->is_null());
    }
    // The app settles once even when the run fails. The notices are the old one plus one per
    // action, except that `plain` posts none: the last row gives 1 + 3 = 4, the first 1 + 1 - 1 =
    // 1.
    EXPECT_EQ(app.settles, 1);
    EXPECT_EQ(app.notices.size(), 1 + c.actions.size() - (c.actions[0] == "plain" ? 1 : 0));  // notices stay
  }
}

TEST(Told, ABodyThatOpensADialogFailsWithTheDialogClosedAndItsOtherChangesKept) {
  fake::App app;
  const auto reply = run(told::does<fake::App>("sheet"), app, Origin::Told);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "edit.thing would open a dialog: it runs from the window");
  EXPECT_FALSE(app.sheet);
  // The action's change to `value` is not rolled back; only the dialog is closed, and the run ends
  // without settling.
  EXPECT_EQ(app.value, 1);
  EXPECT_EQ(app.settles, 0);
}

TEST(Told, AWindowRunJustRunsTheBody) {
  fake::App app;
  app.sheet = true;
  // An error notice would fail a told run; here it doesn't reach the reply, and the open sheet
  // doesn't hold the body back.
  const auto reply = run(told::does<fake::App>("error:Ignored here"), app, Origin::Window);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->is_null());
  EXPECT_EQ(app.ran, (std::vector<std::string>{"error:Ignored here"}));
  EXPECT_EQ(app.settles, 0);
  EXPECT_TRUE(app.sheet);
  // `told` itself, the same way.
  fake::App other;
  other.palette = true;
  int ran = 0;
  EXPECT_FALSE(told::told(other, Call{"x.y", empty(), Origin::Window}, [&](fake::App&) { ++ran; }));
  EXPECT_EQ(ran, 1);
}

TEST(Told, DialogRowsRunOnlyFromTheWindowWithACopyOfTheirAction) {
  const RunFn fn = told::dialog<fake::App>("open the sheet");
  fake::App app;
  const auto refused = run(fn, app, Origin::Told);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "edit.thing opens a dialog: it runs from the window");
  EXPECT_TRUE(app.ran.empty());
  EXPECT_TRUE(run(fn, app, Origin::Window));
  // The second run shows that the first didn't move the action out of the stored function.
  EXPECT_TRUE(run(fn, app, Origin::Window));
  EXPECT_EQ(app.ran, (std::vector<std::string>{"open the sheet", "open the sheet"}));
  EXPECT_EQ(app.settles, 0);
}

TEST(Told, RowsMadeHereRunThroughTheRegistry) {
  using Spec = reg::CommandSpec<fake::App>;
  std::vector<Spec> specs;
  specs.push_back(Spec{.id = "edit.nudge"}.run(told::does<fake::App>("error:Nothing is selected")));
  const reg::Registry<fake::App> r(std::move(specs));
  fake::App app;
  const auto reply = r.run_inner(app, "edit.nudge", Value(), Origin::Told);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().text(), "Nothing is selected");
  const auto window = r.run_inner(app, "edit.nudge", Value(), Origin::Window);
  ASSERT_TRUE(window);
  // The body's null reply comes out of the registry as `{}`. The notice left by the first run
  // doesn't fail this one.
  EXPECT_EQ(window->text(), "{}");
}

// Params appear only for an object that has members. Names are sorted at every level and blanks
// dropped, so the order in which they were written doesn't change the line.
TEST(TraceLine, ShowsParamsOnlyWhenThereAreAny) {
  struct Case {
    std::string params;
    std::string line;
  };
  const Case cases[] = {
      {"{}", "file.open"},
      {"null", "file.open"},
      {"[1]", "file.open"},
      {"3", "file.open"},
      {R"({"path":"a"})", R"(file.open {"path":"a"})"},
      {R"({"z":1, "a":{"y":[{"d":1,"c":2}],"b":null}})", R"(file.open {"a":{"b":null,"y":[{"c":2,"d":1}]},"z":1})"},
  };
  for (const Case& c : cases) EXPECT_EQ(told::trace_line("file.open", Value::parse(c.params)), c.line) << c.params;
}

}  // namespace

}  // namespace told_test
