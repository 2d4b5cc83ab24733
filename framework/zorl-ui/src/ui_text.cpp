/*
 * Looks English texts up by id and fills their named places. The texts sit in one constant table
 * that tr_by_id searches by halves; interpolate swaps each {name} for the value paired with it,
 * and format does both in turn. Neither step reports a bad id or a missing pair: the id, or the
 * place with its braces, shows up in the text instead.
 */
#include "zorl/ui/ui_text.hpp"

#include <algorithm>
#include <array>

namespace zorl::ui::ui_text {
namespace {

// Sorted by key bytes: a new row goes in at its sorted place, or lookups miss it.
constexpr std::array<Row, 88> rows{{
    {"commands.persons_own", "Only you"},
    {"commands.persons_own_help", "Only you run this: it works a machine, or sends work to a printer or cutter. An agent never runs it by itself."},
    {"prefs.count_commands", "{count} commands"},
    {"prefs.no_match", "No setting matches “{query}”."},
    {"prefs.restore_page_defaults", "Restore page defaults"},
    {"prefs.restore_page_defaults_hint", "Puts this page's settings back as they were when the app was new."},
    {"prefs.search", "Search preferences"},
    {"prefs.title", "Preferences"},
    {"report.attach", "What to send"},
    {"report.description", "What happened"},
    {"report.kind", "Kind"},
    {"report.send_github", "Open a GitHub issue"},
    {"report.send_mail", "Open an email"},
    {"report.title", "Report a problem"},
    {"report.title_field", "Title"},
    {"search.commands", "Search commands"},
    {"search.keys", "{count} commands · Up and Down choose · Return runs · Esc closes"},
    {"search.no_match", "No command matches “{query}”."},
    {"shortcuts.add", "Add a key to {command}"},
    {"shortcuts.cancel", "Keep it"},
    {"shortcuts.clear", "Take {command}'s keys away"},
    {"shortcuts.conflict", "{key} runs {commands}. Give one of them another key."},
    {"shortcuts.empty", "This app has no commands to give keys to yet."},
    {"shortcuts.filter", "Filter commands or keys"},
    {"shortcuts.kept", "{key} stays with {command}, whatever else is held with it."},
    {"shortcuts.locked", "Always this key"},
    {"shortcuts.no_match", "No command or key matches “{query}”."},
    {"shortcuts.none", "No key"},
    {"shortcuts.press", "Press a key… (Esc to stop)"},
    {"shortcuts.reset", "Put {command}'s keys back"},
    {"shortcuts.take_over", "Use it here"},
    {"shortcuts.taken", "{key} runs {command} now. Use it here instead?"},
    {"ui.apply", "Apply"},
    {"ui.blue", "Blue"},
    {"ui.cancel", "Cancel"},
    {"ui.close", "Close"},
    {"ui.close_named", "Close {name}"},
    {"ui.collapse", "Collapse"},
    {"ui.copy", "Copy"},
    {"ui.cut", "Cut"},
    {"ui.discord", "Discord"},
    {"ui.dismiss", "Dismiss"},
    {"ui.donate", "Donate"},
    {"ui.drag_to_move", "Drag to move {name}"},
    {"ui.edited", "{name}, edited"},
    {"ui.error", "Error"},
    {"ui.expand", "Expand"},
    {"ui.green", "Green"},
    {"ui.help", "Help"},
    {"ui.hex_colour", "Hex colour"},
    {"ui.hex_named", "{name} hex code"},
    {"ui.hide", "Hide {name}"},
    {"ui.hide_named", "Hide {name}"},
    {"ui.history", "History"},
    {"ui.history_back", "Step back"},
    {"ui.history_first", "First step"},
    {"ui.history_forward", "Step forward"},
    {"ui.history_last", "Last step"},
    {"ui.hue", "Hue"},
    {"ui.lock", "Lock {name}"},
    {"ui.menu", "Menu"},
    {"ui.mixed", "Mixed"},
    {"ui.more_items", "More"},
    {"ui.more_options", "{label} options"},
    {"ui.more_tabs", "{count} more"},
    {"ui.more_tabs_named", "{count} more documents"},
    {"ui.needle", "Needle {n}"},
    {"ui.new_tab", "New"},
    {"ui.ok", "OK"},
    {"ui.open_documents", "Open documents"},
    {"ui.paste", "Paste"},
    {"ui.progress", "{name}, {percent} percent"},
    {"ui.red", "Red"},
    {"ui.report_problem", "Report a problem"},
    {"ui.reset_to_default", "Back to the default, {value}"},
    {"ui.saturation_brightness", "Saturation and brightness"},
    {"ui.search", "Search"},
    {"ui.select_all", "Select All"},
    {"ui.settings", "Settings"},
    {"ui.show", "Show {name}"},
    {"ui.unlock", "Unlock {name}"},
    {"ui.unreadable_number", "Couldn't read “{text}”. Type a number, like 3.5, 1/8in, 2*1.6 or +0.2."},
    {"ui.warning", "Warning"},
    {"ui.window_maximize", "Maximize"},
    {"ui.window_minimize", "Minimize"},
    {"ui.window_move", "Move the window"},
    {"ui.window_restore", "Restore"},
    {"ui.working", "{name}, working {percent} percent"},}};

}  // namespace

// The rows are constant and last as long as the program, so the span may be kept.
std::span<const Row> table() noexcept { return rows; }

// Gives "OK" for ui.ok, and the key itself for an id the table lacks. In that second case the view
// points into the caller's key, so it must not outlive that string.
std::string_view tr_by_id(std::string_view key) noexcept {
  const auto it = std::lower_bound(rows.begin(), rows.end(), key,
                                   [](const Row& row, std::string_view k) { return row.key < k; });
  // lower_bound stops at the first key not below the one asked for, which may be a different one:
  // ui.clos stops at ui.close. Hence the comparison before the text is used.
  return it != rows.end() && it->key == key ? it->text : key;
}

std::string_view tr(std::string_view key) noexcept { return tr_by_id(key); }

// Goes through the text once, from left to right: "Close {name}" with name as Plan gives "Close
// Plan". Values are appended without being searched again, so a name that itself holds braces
// comes out as it is.
std::string interpolate(std::string_view text, std::span<const Pair> pairs) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) {
      // The text before the brace is already in out, so pos moves up to the brace and the last
      // append copies the rest once: "a {b" stays "a {b".
      pos = open;
      break;
    }
    const std::string_view name = text.substr(open + 1, close - open - 1);
    // The first pair wins if a name is given twice.
    const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.first == name; });
    if (pair != pairs.end()) {
      out.append(pair->second);
    } else {
      // A place with no pair keeps its braces: "{count} more" without a count stays as written.
      out.append(text.substr(open, close - open + 1));
    }
    pos = close + 1;
  }
  // Copies what follows the last place, or the whole text if it has none; a text that ends in a
  // place adds nothing here.
  out.append(text.substr(std::min(pos, text.size())));
  return out;
}

// Lets a call write its pairs in braces. The list lives until the call returns, and the result is
// a string of its own, so the span is not left dangling.
std::string interpolate(std::string_view text, std::initializer_list<Pair> pairs) {
  return interpolate(text, std::span<const Pair>(pairs.begin(), pairs.size()));
}

std::string format(std::string_view key, std::span<const Pair> pairs) { return interpolate(tr_by_id(key), pairs); }

std::string format(std::string_view key, std::initializer_list<Pair> pairs) {
  return interpolate(tr_by_id(key), pairs);
}

}  // namespace zorl::ui::ui_text
