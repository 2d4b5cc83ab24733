#include "zorl/commands/registry.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_app.hpp"

// The window's confirmation for agents owns the key to grants; the tests stand in for it.
struct zorl::commands::registry::PersonConfirmation {
  static PersonKey key() { return {}; }
};

namespace registry_test {

namespace {

namespace reg = zorl::commands::registry;
namespace schema = zorl::commands::schema;
using reg::Call;
using reg::Effect;
using reg::Json;
using reg::Origin;
using reg::Reply;
using reg::Value;
using Spec = reg::CommandSpec<fake::App>;
using Registry = reg::Registry<fake::App>;

Value parse(std::string_view text) { return Value::parse(text); }

// A run body that records the params it saw and replies them back under "seen".
Spec::RunFn echo() {
  return [](fake::App& app, const Call& call) -> Reply {
    ++app.value;
    Value out = Value::object();
    out["seen"] = call.params;
    out["told"] = call.origin == Origin::Told;
    return Json(std::move(out));
  };
}

Registry sample() {
  std::vector<Spec> specs;
  specs.push_back(Spec{.id = "file.new",
                       .label = "New design",
                       .help = "Start a new design in a tab of its own.",
                       .icon = "file_plus",
                       .group = "File",
                       .keys = {"Cmd+N"},
                       .effect = Effect::File,
                       .headless = true}
                      .run(echo()));
  specs.push_back(Spec{.id = "file.open",
                       .label = "Open design\u2026",
                       .help = "Open a design.",
                       .group = "File",
                       .keys = {"Cmd+O"},
                       .params = schema::Schema().required_prop("path", schema::Text{.min_len = 1}),
                       .examples = {Json(parse(R"({"path":"/Users/maker/Designs/badge.tavel"})"))}}
                      .run(echo()));
  specs.push_back(Spec{.id = "edit.undo",
                       .label = "Undo",
                       .group = "Edit",
                       .keys = {"Cmd+Z", "bogus+"},
                       .enabled = [](const fake::App& app) -> std::optional<std::string> {
                         if (app.value == 0) return "There's nothing to undo";
                         return std::nullopt;
                       }}
                      .run(echo()));
  specs.push_back(Spec{.id = "machine.send",
                       .label = "Send to machine",
                       .group = "Machine",
                       .effect = Effect::Device,
                       .params = schema::Schema().prop("copies", schema::Integer{.min = 1})}
                      .run(echo()));
  specs.push_back(Spec{.id = "view.grid",
                       .label = "Grid",
                       .group = "View",
                       .scope = "canvas",
                       .locked = true,
                       .params = schema::Schema().prop("size", schema::Number{}),
                       .menu_enabled = [](const fake::App&) -> std::optional<std::string> { return "Open a design first"; },
                       .checked = [](const fake::App& app, const Value& params) {
                         return app.value > 0 && params.empty();
                       },
                       .live_label = [](const fake::App& app) { return "Grid (" + std::to_string(app.value) + ")"; }}
                      .run(echo()));
  specs.push_back(Spec{.id = "help.secret", .label = "Secret", .agents = false, .palette = false}.run(echo()));
  specs.push_back(Spec{.id = "help.unwired", .label = "Unwired"});
  specs.push_back(Spec{.id = "file.new", .label = "Second row, never found"});
  specs.push_back(Spec{.id = "dummy.null", .label = "Null"}.run(
      [](fake::App&, const Call&) -> Reply { return Json(); }));
  specs.push_back(Spec{.id = "dummy.fail", .label = "Fail"}.run(
      [](fake::App&, const Call&) -> Reply { return std::unexpected(std::string("The disk is full")); }));
  specs.push_back(Spec{.id = "helpx.secretz", .label = "Hidden too", .agents = false});
  return Registry(std::move(specs));
}

TEST(Registry, GetFindsTheFirstRowAndRowDefaultsHold) {
  const Registry r = sample();
  ASSERT_NE(r.get("file.new"), nullptr);
  EXPECT_EQ(r.get("file.new")->label, "New design");
  EXPECT_EQ(r.get("File.New"), nullptr);
  const Spec plain{.id = "x"};
  EXPECT_TRUE(plain.agents && plain.palette);
  EXPECT_EQ(plain.effect, Effect::Edit);
  EXPECT_FALSE(plain.headless || plain.locked || plain.edits_text || plain.not_while_typing);
  EXPECT_EQ(plain.params.to_json(), parse(R"({"additionalProperties":false,"properties":{},"type":"object"})"));
}

TEST(Registry, RunInnerChecksInOrderWithTheirTexts) {
  struct Case {
    std::string_view id;
    std::string params;
    Origin origin;
    std::string text;
  };
  const Case cases[] = {
      {"File.New", "{}", Origin::Window, "there's no command File.New (did you mean file.new?)"},
      {"zz", "{}", Origin::Window, "there's no command zz"},
      // A teller is never pointed at an id not offered to agents.
      {"help.secrets", "{}", Origin::Window, "there's no command help.secrets (did you mean help.secret?)"},
      {"help.secrets", "{}", Origin::Told, "there's no command help.secrets"},
      // Not offered to agents beats bad params.
      {"help.secret", R"({"x":1})", Origin::Told, "help.secret isn't offered to agents"},
      {"file.open", R"({"path":"","extra":true})", Origin::Window,
       "the params don't fit: params.path is shorter than 1 character; params has no member extra"},
      {"file.open", "null", Origin::Window, "the params don't fit: params is missing path"},
      // Bad params beat a disabled command.
      {"edit.undo", R"({"a":1})", Origin::Window, "the params don't fit: params has no member a"},
      {"edit.undo", "{}", Origin::Window, "it can't run now: There's nothing to undo"},
      // Bad params beat the need for a person.
      {"machine.send", R"({"copies":0})", Origin::Told, "the params don't fit: params.copies is less than 1"},
      {"machine.send", "{}", Origin::Told,
       "machine.send works a machine or sends work out: a person confirms it in the window"},
      {"help.unwired", "{}", Origin::Window, "help.unwired isn't wired to anything"},
      {"dummy.fail", "{}", Origin::Told, "The disk is full"},
  };
  for (const Case& c : cases) {
    const Registry r = sample();
    fake::App app;
    const auto reply = r.run_inner(app, c.id, parse(c.params), c.origin);
    ASSERT_FALSE(reply) << c.id;
    if (c.text.starts_with("the params don't fit")) {
      // The schema's own sentences; only their number and the frame are fixed here.
      EXPECT_TRUE(reply.error().text().starts_with("the params don't fit: ")) << reply.error().text();
      EXPECT_EQ(std::ranges::count(reply.error().text(), ';'), std::ranges::count(c.text, ';')) << reply.error().text();
      EXPECT_TRUE(std::holds_alternative<reg::Params>(reply.error().reason));
    } else {
      EXPECT_EQ(reply.error().text(), c.text);
    }
    EXPECT_EQ(app.value, 0) << c.id;  // nothing ran
  }
}

// A row a person may press to no effect runs from the window as ever, while a teller is
// told why it would change nothing, and so is an agent that lists it.
TEST(Registry, AToldRunIsRefusedWhileItsToldReasonHolds) {
  std::vector<Spec> specs;
  specs.push_back(Spec{.id = "edit.redo",
                       .label = "Redo",
                       .told_enabled = [](const fake::App& app) -> std::optional<std::string> {
                         if (app.value == 0) return "Nothing to redo";
                         return std::nullopt;
                       }}
                      .run(echo()));
  const Registry r(std::move(specs));
  fake::App app;
  const auto told = r.run_inner(app, "edit.redo", Value::object(), Origin::Told);
  ASSERT_FALSE(told);
  EXPECT_EQ(told.error().text(), "it can't run now: Nothing to redo");
  EXPECT_TRUE(std::holds_alternative<reg::Disabled>(told.error().reason));
  EXPECT_EQ(r.get("edit.redo")->why_not_told(app), "Nothing to redo");
  EXPECT_EQ(app.value, 0);
  ASSERT_TRUE(r.run_inner(app, "edit.redo", Value::object(), Origin::Window));
  EXPECT_EQ(app.value, 1);
  // Once there is something to do, the teller's run goes through too.
  EXPECT_EQ(r.get("edit.redo")->why_not_told(app), std::nullopt);
  ASSERT_TRUE(r.run_inner(app, "edit.redo", Value::object(), Origin::Told));
  EXPECT_EQ(app.value, 2);
}

TEST(Registry, RunsWithNullParamsAsAnEmptyObjectAndNullRepliesAsEmpty) {
  const Registry r = sample();
  fake::App app;
  const auto reply = r.run_inner(app, "file.new", Value(), Origin::Told);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->text(), R"({"seen":{},"told":true})");
  const auto null_reply = r.run_inner(app, "dummy.null", Value(), Origin::Window);
  ASSERT_TRUE(null_reply);
  EXPECT_EQ(null_reply->text(), "{}");
  // The menu-only test never holds a run back.
  EXPECT_TRUE(r.run_inner(app, "view.grid", Value::object(), Origin::Told));
  EXPECT_TRUE(r.run_inner(app, "edit.undo", Value::object(), Origin::Window));
}

// Whether a caller could claim a grant with a plain flag.
template <class R>
concept takes_grant_flag = requires(const R& reg, fake::App& a, const Value& v) {
  reg.run_inner(a, "machine.send", v, Origin::Told, true);
};

TEST(Registry, ADeviceCommandRunsToldOnlyWithTheGrantItsPersonGave) {
  const Registry r = sample();
  fake::App app;
  const Value params = parse(R"({"copies":2})");
  // From the window it runs without a grant.
  EXPECT_TRUE(r.run_inner(app, "machine.send", params, Origin::Window));
  // An agent-like caller has no way to pass a grant flag of its own.
  static_assert(!takes_grant_flag<Registry>);
  static_assert(!std::is_default_constructible_v<reg::PersonKey>);
  static_assert(!std::is_copy_constructible_v<reg::Grant>);
  EXPECT_FALSE(r.run_inner(app, "machine.send", params, Origin::Told));

  auto grant = reg::Grant::person_allowed(reg::PersonConfirmation::key(), "machine.send", params, 7);
  EXPECT_EQ(grant.ask(), 7u);
  const auto reply = r.run_granted(app, std::move(grant));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->text(), R"({"seen":{"copies":2},"told":true})");
  // A grant still needs fitting params and an agents row.
  const auto bad = r.run_granted(
      app, reg::Grant::person_allowed(reg::PersonConfirmation::key(), "machine.send", parse(R"({"copies":0})"), 8));
  ASSERT_FALSE(bad);
  EXPECT_TRUE(std::holds_alternative<reg::Params>(bad.error().reason));
  const auto secret =
      r.run_granted(app, reg::Grant::person_allowed(reg::PersonConfirmation::key(), "help.secret", Value(), 9));
  ASSERT_FALSE(secret);
  EXPECT_EQ(secret.error().text(), "help.secret isn't offered to agents");
}

TEST(Registry, DescribeListsTenMembersInKeyOrder) {
  const Registry r = sample();
  EXPECT_EQ(r.get("file.new")->describe().text(),
            R"({"effect":"file","examples":[],"group":"File","headless":true,)"
            R"("help":"Start a new design in a tab of its own.","id":"file.new","keys":["Cmd+N"],)"
            R"("label":"New design","params":{"additionalProperties":false,"properties":{},"type":"object"},)"
            R"("reply":{"additionalProperties":false,"properties":{},"type":"object"}})");
  const Json open = r.get("file.open")->describe();
  EXPECT_EQ(open->at("examples").dump(), R"([{"path":"/Users/maker/Designs/badge.tavel"}])");
  EXPECT_EQ(open->at("effect"), "edit");
  // The table's label and keys, never the live label.
  EXPECT_EQ(r.get("view.grid")->describe()->at("label"), "Grid");
  EXPECT_EQ(r.get("edit.undo")->describe()->at("keys").dump(), R"(["Cmd+Z","bogus+"])");
  EXPECT_EQ(r.get("machine.send")->describe()->at("effect"), "device");
}

TEST(Registry, RowsAreComputedAfreshFromTheKeyMap) {
  const Registry r = sample();
  auto map = r.keymap();
  map.set("file.new", {*zorl::commands::keys::Chord::parse("F2")});
  fake::App app;
  auto rows = r.rows(app, map);
  ASSERT_EQ(rows.size(), r.specs().size());
  EXPECT_EQ(rows[0].keys.size(), 1u);
  EXPECT_EQ(rows[0].keys[0].text(), "F2");
  // The later file.new row left the key map's file.new without defaults.
  EXPECT_TRUE(rows[0].defaults.empty());
  ASSERT_EQ(rows[2].defaults.size(), 1u);
  EXPECT_EQ(rows[2].defaults[0].text(), "Cmd+Z");
  EXPECT_EQ(rows[2].keys, rows[2].defaults);
  EXPECT_TRUE(rows[0].no_params && rows[0].palette);
  // Required params: no palette.
  EXPECT_FALSE(rows[1].no_params || rows[1].palette);
  EXPECT_EQ(rows[2].enabled, "There's nothing to undo");
  // Properties but none required: listed, with a tick state asked with {}.
  const reg::Row& grid = rows[4];
  EXPECT_TRUE(grid.no_params && grid.palette && grid.locked);
  EXPECT_EQ(grid.label, "Grid (0)");
  EXPECT_EQ(grid.checked, false);
  EXPECT_EQ(grid.enabled, "Open a design first");
  EXPECT_EQ(grid.scope, "canvas");
  EXPECT_FALSE(rows[5].palette || rows[5].agents);
  EXPECT_FALSE(rows[0].checked);
  app.value = 3;
  rows = r.rows(app, map);
  EXPECT_EQ(rows[4].label, "Grid (3)");
  EXPECT_EQ(rows[4].checked, true);
  EXPECT_FALSE(rows[2].enabled);
}

TEST(Registry, KeymapTakesDefaultsScopesAndLocks) {
  const auto map = sample().keymap();
  EXPECT_EQ(map.defaults("edit.undo").size(), 1u);
  EXPECT_EQ(map.scope("view.grid"), "canvas");
  EXPECT_TRUE(map.is_locked("view.grid"));
  EXPECT_FALSE(map.is_locked("file.new"));
  // A later row with the same id replaces the keys: the second file.new has none.
  EXPECT_TRUE(map.defaults("file.new").empty());
}

TEST(Call, ReadsIntegersAndTextsOnly) {
  struct Case {
    std::string params;
    std::optional<std::int64_t> i64;
    std::optional<std::string> str;
  };
  const Case cases[] = {
      {R"({"n":2})", 2, std::nullopt},
      {R"({"n":-3})", -3, std::nullopt},
      {R"({"n":2.0})", std::nullopt, std::nullopt},
      {R"({"n":2.5})", std::nullopt, std::nullopt},
      {R"({"n":"2"})", std::nullopt, "2"},
      {R"({"n":9223372036854775807})", INT64_MAX, std::nullopt},
      {R"({"n":9223372036854775808})", std::nullopt, std::nullopt},
      {R"({"n":-9223372036854775808})", INT64_MIN, std::nullopt},
      {R"({"m":2})", std::nullopt, std::nullopt},
      {R"([2])", std::nullopt, std::nullopt},
      {R"({"n":true})", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const Value params = parse(c.params);
    const Call call{"x", params, Origin::Window};
    EXPECT_EQ(call.i64("n"), c.i64) << c.params;
    EXPECT_EQ(call.str("n"), c.str) << c.params;
  }
}

}  // namespace

}  // namespace registry_test
