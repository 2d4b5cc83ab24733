/*
 * Checks that Key values run in the same order as the command key table, with the keypad keys
 * after it, and that names convert both ways. A second table test fixes which key and modifier
 * pairs mean copy, cut or paste.
 */
#include "zorl/gui/input.hpp"

#include <gtest/gtest.h>

#include "zorl/commands/keys.hpp"

namespace zorl::gui {
namespace {

TEST(Keys, CoverTheCommandKeyTableInItsOrderThenTheKeypad) {
  const auto table = commands::keys::key_table();
  // Strictly less, so that the second loop has at least one key to check, and asserted because the
  // first loop casts every table index to a Key.
  ASSERT_LT(table.size(), key_count);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto key = static_cast<Key>(i);
    EXPECT_EQ(key_name(key), table[i].name) << i;
    EXPECT_EQ(key_from_name(table[i].name), key);
  }
  for (std::size_t i = table.size(); i < key_count; ++i) {
    const std::string_view name = key_name(static_cast<Key>(i));
    EXPECT_TRUE(name.starts_with("Keypad")) << name;
    // A keypad name must be unknown to the command table, though key_from_name still finds it.
    EXPECT_EQ(commands::keys::key_named(name), nullptr) << name;
    EXPECT_EQ(key_from_name(name), static_cast<Key>(i));
  }
  EXPECT_EQ(key_from_name("enter"), std::nullopt);  // exact names only
}

TEST(Keys, ClipboardChords) {
  struct Case {
    Key key;
    Modifiers mods;
    ClipboardAction want;
  };
  // The ctrl sets switch on command as well, so these cases don't tell which of the two flags
  // decides.
  const Modifiers ctrl{.ctrl = true, .command = true};
  const Modifiers shift{.shift = true};
  const Modifiers ctrl_shift{.ctrl = true, .shift = true, .command = true};
  const Modifiers ctrl_alt{.alt = true, .ctrl = true, .command = true};
  const Case cases[] = {
      {Key::C, ctrl, ClipboardAction::Copy},         {Key::Insert, ctrl, ClipboardAction::Copy},
      {Key::X, ctrl, ClipboardAction::Cut},          {Key::Delete, shift, ClipboardAction::Cut},
      {Key::V, ctrl, ClipboardAction::Paste},        {Key::Insert, shift, ClipboardAction::Paste},
      {Key::C, {}, ClipboardAction::None},           {Key::C, ctrl_shift, ClipboardAction::None},
      {Key::V, ctrl_alt, ClipboardAction::None},     {Key::Delete, ctrl, ClipboardAction::None},
      {Key::Insert, {}, ClipboardAction::None},      {Key::Delete, {}, ClipboardAction::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clipboard_action(c.key, c.mods), c.want) << key_name(c.key);
  }
}

}  // namespace
}  // namespace zorl::gui
