/*
 * Checks the table of interface texts and the functions that read it. A lookup answers the row's
 * text, or the key itself when no row has it, so a missing key yields visible text rather than an
 * error. Filling placeholders builds on that lookup: format starts from the text of a key, while
 * interpolate does the same filling on a text handed in directly.
 */
#include "zorl/ui/ui_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

namespace ui_text = zorl::ui::ui_text;
using ui_text::Pair;

TEST(UiText, TableIsStrictlySortedAndEveryRowIsFound) {
  const auto rows = ui_text::table();
  ASSERT_EQ(rows.size(), 88u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // Strictly less, so a key that appears twice fails here just as a misplaced one does.
    EXPECT_LT(rows[i - 1].key, rows[i].key) << "row " << i << " is out of order: " << rows[i].key;
  }
  for (const auto& row : rows) {
    EXPECT_EQ(ui_text::tr(row.key), row.text) << row.key;
    // The text comes from the table, not a copy of the caller's key.
    EXPECT_EQ(ui_text::tr_by_id(std::string(row.key)).data(), row.text.data()) << row.key;
  }
}

TEST(UiText, RowsHoldTheirTextsWordForWord) {
  struct Case {
    std::string_view key, text;
  };
  const Case cases[] = {
      {"commands.persons_own", "Only you"},
      {"prefs.no_match", "No setting matches \u201c{query}\u201d."},
      {"prefs.restore_page_defaults_hint", "Puts this page's settings back as they were when the app was new."},
      {"search.keys", "{count} commands \u00b7 Up and Down choose \u00b7 Return runs \u00b7 Esc closes"},
      {"shortcuts.clear", "Take {command}'s keys away"},
      {"shortcuts.press", "Press a key\u2026 (Esc to stop)"},
      {"shortcuts.taken", "{key} runs {command} now. Use it here instead?"},
      {"ui.hide", "Hide {name}"},
      {"ui.hide_named", "Hide {name}"},
      {"ui.mixed", "Mixed"},
      {"ui.needle", "Needle {n}"},
      {"ui.progress", "{name}, {percent} percent"},
      {"ui.reset_to_default", "Back to the default, {value}"},
      {"ui.select_all", "Select All"},
      {"ui.unreadable_number",
       "Couldn't read \u201c{text}\u201d. Type a number, like 3.5, 1/8in, 2*1.6 or +0.2."},
      {"ui.working", "{name}, working {percent} percent"},
  };
  for (const auto& c : cases) EXPECT_EQ(ui_text::tr_by_id(c.key), c.text) << c.key;
  EXPECT_EQ(ui_text::table().front().key, "commands.persons_own");
  EXPECT_EQ(ui_text::table().back().key, "ui.working");
}

TEST(UiText, KeysMatchExactlyOrComeBackUnchanged) {
  // The misses lie close around "ui.ok": other letter case, a trailing blank, a letter short and a
  // letter over. The empty key and "a" sort before the first row and "zzz" after the last, so both
  // ends of a search are covered too.
  const std::string_view misses[] = {"shortcuts.keys", "UI.OK", "ui.ok ", "ui.o", "ui.okk", "", "zzz", "a"};
  for (const auto key : misses) {
    const auto text = ui_text::tr(key);
    EXPECT_EQ(text, key);
    EXPECT_EQ(text.data(), key.data()) << "the caller's own key comes back";
  }
  EXPECT_EQ(ui_text::tr("ui.ok"), "OK");
}

TEST(UiText, FormatFillsTheTextOfAKey) {
  EXPECT_EQ(ui_text::format("ui.more_tabs", {{"count", "3"}}), "3 more");
  EXPECT_EQ(ui_text::format("ui.more_tabs", {}), "{count} more");
  EXPECT_EQ(ui_text::format("ui.progress", {{"name", "Export"}, {"percent", "40"}}), "Export, 40 percent");
  // The order of the pairs does not matter, and of two pairs with one name the first counts: 40 is
  // used, 99 is not.
  EXPECT_EQ(ui_text::format("ui.progress", {{"percent", "40"}, {"name", "Export"}, {"percent", "99"}}),
            "Export, 40 percent");
  EXPECT_EQ(ui_text::format("no.such_key", {{"count", "3"}}), "no.such_key");
}

TEST(UiText, InterpolateScansOnceWithNoEscapes) {
  struct Case {
    std::string_view text;
    std::vector<Pair> pairs;
    std::string_view want;
  };
  // A name runs from an opening brace to the next closing one. In "{{name}}" that makes it
  // "{name", so a pair of that name gives "y" and the leftover brace, and without one the text
  // stays as it was. An inserted value is not scanned again: "{b}" put in for a remains "{b}"
  // although b has a pair.
  const Case cases[] = {
      {"", {{"a", "x"}}, ""},
      {"plain", {{"a", "x"}}, "plain"},
      {"{a}{b}{a}", {{"a", "1"}, {"b", "2"}}, "121"},
      {"Hi {name", {{"name", "x"}}, "Hi {name"},
      {"{a} and {b", {{"a", "1"}, {"b", "2"}}, "1 and {b"},
      {"{{name}}", {{"name", "x"}, {"{name", "y"}}, "y}"},
      {"{{name}}", {{"name", "x"}}, "{{name}}"},
      {"{}", {{"a", "x"}}, "{}"},
      {"[{}]", {{"", "empty"}}, "[empty]"},
      {"{unknown} {name}", {{"name", "x"}}, "{unknown} x"},
      {"{name}", {{"name", "{name}"}}, "{name}"},
      {"{a}", {{"a", "{b}"}, {"b", "no"}}, "{b}"},
      {"} {a} }", {{"a", "1"}}, "} 1 }"},
      {"{NAME}", {{"name", "x"}}, "{NAME}"},
      {"\u201c{query}\u201d", {{"query", "\u00e9"}}, "\u201c\u00e9\u201d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui_text::interpolate(c.text, c.pairs), c.want) << c.text;
  }
}

}  // namespace
