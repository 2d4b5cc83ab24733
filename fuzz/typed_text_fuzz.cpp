// Fuzz target of what a person types into the command palette, the Preferences window's
// search and its shortcuts filter, and edits through a text field's menu, and of the tab
// strip's menu picks: the palette's label match and ranking, the settings' search hits,
// the shortcuts filter, the edit menu's commands on a text and a selection, and "tab:"
// picks. A crash, hang or
// sanitizer report is a finding, and so is a broken promise: a match outside its label,
// more rows than the palette lists, a valid text that an edit leaves invalid, or a copy
// that is not a piece of the text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "zorl/commands/registry.hpp"
#include "zorl/product/prefs.hpp"
#include "zorl/ui/command_palette.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/prefs_shortcuts.hpp"
#include "zorl/ui/settings_search.hpp"
#include "zorl/ui/tabs.hpp"
#include "zorl/ui/text_menu.hpp"

namespace {

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1Fu;
    else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0Fu;
    else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07u;
    else return false;
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3Fu);
    }
    constexpr std::array<std::uint32_t, 4> least{0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Two bytes place the selection, the third picks the command; the rest, cut at the
  // first newline, is the typed query and the field's text.
  const std::size_t cursor = data[0];
  const std::size_t anchor = data[1];
  const std::uint8_t mode = data[2];
  const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t cut = rest.find('\n');
  const std::string_view query = rest.substr(0, cut);
  const std::string_view body = cut == std::string_view::npos ? rest : rest.substr(cut + 1);

  namespace palette = zorl::ui::command_palette;
  if (const auto m = palette::label_match(query, body)) {
    check(m->first <= m->second && m->second <= body.size());
  }
  std::vector<zorl::commands::registry::Row> rows(70);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].label = std::string(body.substr(0, i % (body.size() + 1)));
    rows[i].palette = true;
    if (i % 7 == 0) rows[i].enabled = "Not now";
  }
  const std::vector<std::string> recent{std::string(query), "missing"};
  const auto listed = palette::listed(query, rows, recent);
  check(listed.size() <= 60);
  for (const std::size_t at : listed) check(at < rows.size());

  (void)zorl::ui::tabs::more_pick(query);

  // The settings' search over a small schema whose texts hold the field's text too: every
  // hit names a page of the schema and fields of that page.
  namespace prefs = zorl::product::prefs;
  static const zorl::ui::prefs::PrefsEnv env = [] {
    zorl::ui::prefs::PrefsEnv e;
    e.schema.add_page({"appearance", "Appearance", "prefs_appearance", "Theme and size", {"look"}, 1});
    e.schema.add_page({"navigation", "Navigation", "prefs_navigation", "The wheel", {}, 3});
    e.schema.add_fields({{"appearance.ui_scale", "Interface scale", "Größe", "appearance", "Scale", {"zoom"},
                          prefs::kind::Number{}, prefs::Def::number(100)},
                         {"navigation.wheel", "The wheel", "Zoom or pan", "navigation", "", {},
                          prefs::kind::Bool{}, prefs::Def::boolean(true)}});
    return e;
  }();
  const auto pages = env.schema.pages();
  for (const auto& hit : zorl::ui::prefs::search_hits(query, env, pages)) {
    check(env.schema.page(hit.page) != nullptr);
    for (const auto& id : hit.fields) {
      const auto* field = env.schema.field(id);
      check(field != nullptr && field->page == hit.page);
    }
  }

  namespace pp = zorl::ui::prefs_pages;
  const std::string filter = pp::query_of(query);
  std::vector<zorl::commands::registry::Row> commands(2);
  commands[0].id = "file.save";
  commands[0].label = std::string(body.substr(0, 40));
  commands[1].id = "edit.knot";
  commands[1].label = "Knot";
  const auto bindable = pp::bindable_rows(commands);
  const auto map = pp::keymap_of(bindable, body);
  for (const auto* row : bindable) (void)pp::row_matches(*row, map, filter, (mode & 32) != 0);

  namespace text_menu = zorl::ui::text_menu;
  std::string text(body);
  const bool was_valid = valid_utf8(text);
  const auto edit = static_cast<text_menu::Edit>(mode & 3);
  const std::optional<text_menu::Range> selection =
      (mode & 4) != 0 ? std::nullopt : std::optional<text_menu::Range>({cursor, anchor});
  const auto outcome = text_menu::apply(text, selection, edit, (mode & 8) != 0, (mode & 16) == 0);
  if (was_valid) check(valid_utf8(text));
  if (outcome.copy) check(std::string_view(body).find(*outcome.copy) != std::string_view::npos);
  return 0;
}
