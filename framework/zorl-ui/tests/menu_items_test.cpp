/*
 * Pins down how a menu Item behaves as a value, with no window or drawing involved. An item's kind
 * is read from its id, and whether it can be chosen from that kind together with its enabled flag.
 * The builders fill in both, a submenu works out its flag from the children it is given, and the
 * with_ calls return an adjusted item. The tests share no state: each walks a table of cases, with
 * SCOPED_TRACE naming the case that failed.
 */
#include "zorl/ui/menu_items.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zorl::ui::menu {
namespace {

// Clears the flag directly, so the row is off without carrying a reason in off_because.
Item disabled_row(std::string id) {
  Item item = Item::action(std::move(id), "Off", "");
  item.enabled = false;
  return item;
}

TEST(MenuItems, KindAndChoosableFollowTheIdAndEnabled) {
  struct Case {
    const char* name;
    Item item;
    ItemKind kind;
    bool choosable;
    bool note;
  };
  Item enabled_sep = Item::sep();
  enabled_sep.enabled = true;  // a caller setting the field can't make a separator choosable
  Item enabled_note = Item::note("n");
  enabled_note.enabled = true;
  Item enabled_heading = Item::heading("h");
  enabled_heading.enabled = true;
  // A separator needs the whole id to be "-", so "-x" and "--" stay rows. Notes and headings go by
  // the first character instead: "~" alone is still a note, while "a~" is a row. An empty id is a
  // row too.
  const std::vector<Case> cases = {
      {"plain row", Item::action("file.save", "Save", "save"), ItemKind::Row, true, false},
      {"empty id", Item::action("", "Blank", ""), ItemKind::Row, true, false},
      {"dash x", Item::action("-x", "Dash x", ""), ItemKind::Row, true, false},
      {"two dashes", Item::action("--", "Dashes", ""), ItemKind::Row, true, false},
      {"disabled row", disabled_row("file.close"), ItemKind::Row, false, false},
      {"separator", Item::sep(), ItemKind::Separator, false, false},
      {"enabled separator", enabled_sep, ItemKind::Separator, false, false},
      {"note", Item::note("Nothing here"), ItemKind::Note, false, true},
      {"empty note", Item::note(""), ItemKind::Note, false, true},
      {"enabled note", enabled_note, ItemKind::Note, false, true},
      {"heading", Item::heading("Recent"), ItemKind::Heading, false, false},
      {"empty heading", Item::heading(""), ItemKind::Heading, false, false},
      {"enabled heading", enabled_heading, ItemKind::Heading, false, false},
      {"tilde later", Item::action("a~", "A", ""), ItemKind::Row, true, false},
      {"hash later", Item::action("a#", "A", ""), ItemKind::Row, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.item.kind(), c.kind);
    EXPECT_EQ(c.item.choosable(), c.choosable);
    EXPECT_EQ(c.item.is_note(), c.note);
    // The expected value comes from the kind column, so these two predicates can't drift from
    // kind().
    EXPECT_EQ(c.item.is_separator(), c.kind == ItemKind::Separator);
    EXPECT_EQ(c.item.is_heading(), c.kind == ItemKind::Heading);
  }
}

TEST(MenuItems, BuildersSetIdsLabelsAndDefaults) {
  const Item row = Item::action("edit.copy", "Copy", "copy");
  EXPECT_EQ(row.id, "edit.copy");
  EXPECT_EQ(row.label, "Copy");
  EXPECT_EQ(row.icon, "copy");
  EXPECT_EQ(row.key, "");
  EXPECT_TRUE(row.children.empty());
  // Unset is not the same as an empty reason, which would disable the row.
  EXPECT_FALSE(row.off_because.has_value());
  EXPECT_TRUE(row.enabled);
  EXPECT_FALSE(row.radio);
  EXPECT_FALSE(row.danger);
  EXPECT_FALSE(row.keep_open);
  // Three states: unset here, against false for a row that is checkable but unchecked.
  EXPECT_FALSE(row.checked.has_value());

  struct Case {
    Item item;
    const char* id;
    const char* label;
  };
  // The text is repeated in the id behind its mark, so heading "Recent" gets "#Recent" and an
  // empty one just "#". Two headings with equal text therefore share an id, as all separators do.
  const std::vector<Case> inert = {
      {Item::heading("Recent"), "#Recent", "Recent"}, {Item::heading(""), "#", ""},
      {Item::note("No files"), "~No files", "No files"}, {Item::note(""), "~", ""},
      {Item::sep(), "-", ""},
  };
  for (const Case& c : inert) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.item.id, c.id);
    EXPECT_EQ(c.item.label, c.label);
    EXPECT_FALSE(c.item.enabled);
    EXPECT_TRUE(c.item.icon.empty());
    EXPECT_TRUE(c.item.children.empty());
  }
}

TEST(MenuItems, SubmenuIsEnabledExactlyWhenADirectChildIsChoosable) {
  // A grandchild that could be chosen doesn't count: the child holding it is disabled.
  Item dead_branch = Item::submenu("deep", "Deep", "", {Item::sep()});
  // The flag was settled when the submenu was built from a lone separator. Adding a child later
  // doesn't recompute it, which gives a disabled branch holding a choosable row.
  dead_branch.children.push_back(Item::action("inner", "Inner", ""));
  ASSERT_FALSE(dead_branch.enabled);

  struct Case {
    const char* name;
    std::vector<Item> children;
    bool enabled;
  };
  // The last case shows a reason counting too: "busy" disables the only child, and so its parent.
  const std::vector<Case> cases = {
      {"no children", {}, false},
      {"only inert", {Item::sep(), Item::note("n"), Item::heading("h"), disabled_row("x")}, false},
      {"one enabled last",
       {Item::sep(), Item::heading("h"), disabled_row("x"), Item::action("y", "Y", "")},
       true},
      {"one enabled first", {Item::action("y", "Y", ""), Item::sep()}, true},
      {"grandchild only", {dead_branch}, false},
      {"reasoned child", {Item::action("y", "Y", "").with_off_because("busy")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Item item = Item::submenu("open_recent", "Open Recent", "folder", c.children);
    EXPECT_EQ(item.enabled, c.enabled);
    EXPECT_EQ(item.children.size(), c.children.size());
    EXPECT_EQ(item.label, "Open Recent");
    EXPECT_EQ(item.icon, "folder");
    // Even a disabled submenu is a Row, since the kind ignores enabled.
    EXPECT_EQ(item.kind(), ItemKind::Row);
  }
  // Without children it's a plain row again: disabled, so never chosen.
  const Item empty = Item::submenu("s", "S", "", {});
  EXPECT_FALSE(empty.has_children());
  EXPECT_FALSE(empty.choosable());
}

TEST(MenuItems, WithKeyAndWithOffBecauseChain) {
  const Item keyed = Item::action("file.save", "Save", "").with_key("Ctrl+S");
  EXPECT_EQ(keyed.key, "Ctrl+S");
  EXPECT_EQ(keyed.with_key("").key, "");

  struct Case {
    const char* name;
    bool enabled_before;
    // Optional, so that no reason and an empty one stay distinct: nullopt leaves enabled alone, ""
    // turns it off.
    std::optional<std::string> reason;
    bool enabled_after;
    std::optional<std::string> off_after;
  };
  const std::vector<Case> cases = {
      {"no reason keeps enabled", true, std::nullopt, true, std::nullopt},
      {"no reason keeps disabled", false, std::nullopt, false, std::nullopt},
      {"reason disables", true, "Nothing is selected", false, "Nothing is selected"},
      {"empty reason disables", true, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is set first to show that adding a reason carries the other fields along.
    Item item = Item::action("a", "A", "").with_key("K");
    item.enabled = c.enabled_before;
    const Item kept = item;
    const Item out = item.with_off_because(c.reason);  // the const& form leaves `item` as it was
    EXPECT_EQ(item, kept);
    EXPECT_EQ(out.enabled, c.enabled_after);
    EXPECT_EQ(out.off_because, c.off_after);
    EXPECT_EQ(out.key, "K");
    // Must stay the last use of item, which may be left moved-from. Both forms have to give equal
    // results.
    EXPECT_EQ(std::move(item).with_off_because(c.reason), out);
  }
}

TEST(MenuItems, CopiesAreDeep) {
  Item leaf = Item::action("leaf", "Leaf", "");
  leaf.checked = true;
  Item source = Item::submenu("top", "Top", "", {Item::submenu("mid", "Mid", "", {leaf})});
  source.off_because = "why";
  Item copy = source;
  // Equality is required first, so any difference found later comes from the edits below.
  ASSERT_EQ(copy, source);
  copy.children[0].children[0].label = "Changed";
  copy.children[0].children[0].checked = false;
  copy.children[0].id = "other";
  *copy.off_because = "else";
  // The edits reached the child, the grandchild and the reason; a copy sharing any of them would
  // show here.
  EXPECT_EQ(source.children[0].id, "mid");
  EXPECT_EQ(source.children[0].children[0].label, "Leaf");
  EXPECT_EQ(source.children[0].children[0].checked, std::optional<bool>(true));
  EXPECT_EQ(source.off_because, std::optional<std::string>("why"));
}

}  // namespace
}  // namespace zorl::ui::menu
