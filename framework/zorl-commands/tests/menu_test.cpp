#include "zorl/commands/menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_app.hpp"

namespace menu_test {

namespace {

namespace reg = zorl::commands::registry;
namespace menu = zorl::commands::menu;
namespace schema = zorl::commands::schema;
using menu::Cmd;
using menu::Def;
using menu::MenuDef;
using menu::Note;
using menu::Sep;
using reg::Json;
using reg::Value;
using Spec = reg::CommandSpec<fake::App>;

reg::Registry<fake::App> sample() {
  std::vector<Spec> specs;
  specs.push_back(Spec{.id = "edit.undo", .label = "Undo", .icon = "undo", .keys = {"Cmd+Z"}});
  specs.push_back(Spec{.id = "edit.copy", .label = "Copy", .keys = {"Cmd+C"}, .edits_text = true});
  specs.push_back(Spec{.id = "file.open_recent",
                       .label = "Open recent",
                       .keys = {"Cmd+Shift+O"},
                       .params = schema::Schema().required_prop("index", schema::Integer{.min = 0})});
  specs.push_back(Spec{.id = "view.grid",
                       .label = "Grid",
                       .keys = {"Cmd+G"},
                       .check_style = 1,
                       .not_while_typing = true,
                       .params = schema::Schema().prop("size", schema::Number{}),
                       .checked = [](const fake::App& app, const Value& params) {
                         return params.contains("size") ? params["size"] == app.value : app.value > 0;
                       },
                       .live_label = [](const fake::App& app) { return "Grid " + std::to_string(app.value); }});
  specs.push_back(Spec{.id = "file.save",
                       .label = "Save",
                       .enabled = [](const fake::App& app) -> std::optional<std::string> {
                         if (app.value == 0) return "Nothing to save";
                         return std::nullopt;
                       },
                       .checked = [](const fake::App&, const Value&) { return false; }});
  return reg::Registry<fake::App>(std::move(specs));
}

std::vector<MenuDef> defs() {
  return {
      menu::menu("File", {Cmd{"file.save"}, Sep{},
                          menu::sub("Recent", {menu::cmd_with("file.open_recent", Json(Value::parse(R"({"index":0})")), "a.tavel"),
                                               menu::cmd_with("file.open_recent", Json(Value::parse(R"({"index":1})")), "b.tavel"),
                                               Note{"No more"}}),
                          Cmd{"file.open_recent"}}),
      menu::menu("Edit", {Cmd{"edit.undo"}, Cmd{"edit.copy"}, Cmd{"edit.undo", std::nullopt, "Undo again"},
                          Cmd{"no.such"}, Cmd{"no.other", std::nullopt, "Other"}}),
      menu::menu("View", {Cmd{"view.grid"}, menu::cmd_with("view.grid", Json(Value::parse(R"({"size":2})")), "Grid 2")}),
  };
}

struct Expect {
  std::string path;
  std::string label;
  std::optional<std::string> disabled;
  std::optional<std::string> chord;
  int check;
  std::optional<bool> checked;
};

TEST(Menus, ResolveRowsAgainstTheTable) {
  const auto r = sample();
  auto map = r.keymap();
  map.set("edit.undo", {*zorl::commands::keys::Chord::parse("F3")});
  fake::App app;
  const auto items_of = [&](bool typing) {
    const auto d = defs();
    return r.menus(app, map, d, false, typing);
  };
  const menu::MenuBar bar = items_of(false);
  const Expect expected[] = {
      {"file.save", "Save", "Nothing to save", std::nullopt, 1, false},
      {"file.open_recent#1", "a.tavel", std::nullopt, std::nullopt, 0, std::nullopt},
      {"file.open_recent#2", "b.tavel", std::nullopt, std::nullopt, 0, std::nullopt},
      {"file.open_recent#3", "Open recent", "file.open_recent needs values its item doesn't give", std::nullopt, 0,
       std::nullopt},
      {"edit.undo", "Undo", std::nullopt, "F3", 0, std::nullopt},
      {"edit.copy", "Copy", std::nullopt, "Cmd+C", 0, std::nullopt},
      {"edit.undo#2", "Undo again", std::nullopt, std::nullopt, 0, std::nullopt},
      {"no.such", "no.such", "there's no command no.such", std::nullopt, 0, std::nullopt},
      {"no.other", "Other", "there's no command no.other", std::nullopt, 0, std::nullopt},
      {"view.grid", "Grid 0", std::nullopt, "Cmd+G", 2, false},
      {"view.grid#2", "Grid 2", std::nullopt, std::nullopt, 2, false},
  };
  const auto items = bar.items();
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const menu::MenuItem& item = items[i];
    const Expect& e = expected[i];
    EXPECT_EQ(item.path, e.path);
    EXPECT_EQ(item.label, e.label) << e.path;
    EXPECT_EQ(item.disabled, e.disabled) << e.path;
    EXPECT_EQ(item.chord ? std::optional(item.chord->text()) : std::nullopt, e.chord) << e.path;
    EXPECT_EQ(item.check, e.check) << e.path;
    EXPECT_EQ(item.checked, e.checked) << e.path;
  }
  EXPECT_EQ(items[4].get().icon, "undo");
  EXPECT_EQ(items[7].get().icon, "");
  EXPECT_TRUE(items[5].get().edits_text);
  // The submenu keeps its place between the separator and the last row.
  ASSERT_EQ(bar.menus[0].entries.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<Sep>(bar.menus[0].entries[1].entry));
  const auto& recent = std::get<menu::SubEntries>(bar.menus[0].entries[2].entry);
  EXPECT_EQ(recent.title, "Recent");
  EXPECT_EQ(std::get<Note>(recent.entries[2].entry).text, "No more");

  app.value = 2;
  const menu::MenuBar later = items_of(true);
  EXPECT_EQ(later.find("view.grid")->disabled, "Finish typing first");
  EXPECT_EQ(later.find("view.grid")->label, "Grid 2");
  EXPECT_EQ(later.find("view.grid")->checked, true);
  EXPECT_EQ(later.find("view.grid#2")->checked, true);
  EXPECT_FALSE(later.find("file.save")->disabled);
}

TEST(Menus, PickRunsOnlyWhatCanBeChosen) {
  const auto r = sample();
  const auto map = r.keymap();
  fake::App app;
  const auto d = defs();
  const menu::MenuBar bar = r.menus(app, map, d, false, false);
  const auto recent = bar.pick("file.open_recent#2");
  ASSERT_TRUE(recent);
  EXPECT_EQ(recent->id, "file.open_recent");
  EXPECT_EQ(recent->params.text(), R"({"index":1})");
  const auto undo = bar.pick("edit.undo");
  ASSERT_TRUE(undo);
  EXPECT_EQ(undo->params.text(), "{}");
  EXPECT_FALSE(bar.pick("file.save"));  // disabled
  EXPECT_FALSE(bar.pick("no.such"));
  EXPECT_FALSE(bar.pick("file.open_recent"));  // rows with params never get the bare id
  EXPECT_FALSE(bar.pick("edit.undo#3"));
  EXPECT_FALSE(menu::MenuBar{}.find("edit.undo"));
  EXPECT_TRUE(menu::MenuBar{}.items().empty());
}

TEST(Menus, AnOpenDialogBlocksAllButTextEditingWhileTyping) {
  const auto r = sample();
  const auto map = r.keymap();
  fake::App app;
  const auto d = defs();
  for (const bool typing : {true, false}) {
    const menu::MenuBar bar = r.menus(app, map, d, true, typing);
    for (const menu::MenuItem& item : bar.items()) {
      if (typing && item.id == "edit.copy") {
        EXPECT_FALSE(item.disabled);
      } else {
        EXPECT_EQ(item.disabled, "Finish the open dialog first") << item.path;
      }
    }
  }
  // Allowed ids stay as they were, own sentences included.
  menu::MenuBar bar = r.menus(app, map, d, false, true);
  const std::string_view allowed[] = {"file.save", "edit.undo"};
  bar.block(false, allowed);
  EXPECT_EQ(bar.find("file.save")->disabled, "Nothing to save");
  EXPECT_FALSE(bar.find("edit.undo#2")->disabled);
  EXPECT_EQ(bar.find("view.grid")->disabled, "Finish the open dialog first");
  bar.block_because(true, {}, "Wait");
  EXPECT_EQ(bar.find("file.save")->disabled, "Wait");
  EXPECT_EQ(bar.find("edit.undo")->disabled, "Wait");
  // A text-editing item kept now keeps the sentence an earlier block gave it.
  EXPECT_EQ(bar.find("edit.copy")->disabled, "Finish the open dialog first");
}

}  // namespace

}  // namespace menu_test
