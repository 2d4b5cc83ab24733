// Theme resolution: a theme file and option values into one tokens record. Order is
// behaviour here: palette, colours, the primary fill copy, radii, borders, card fill;
// then tab colours, surface brightness, option effects, the readable panel, the accent.
#include <array>

#include <nlohmann/json.hpp>

#include "zorl/theme/documents.hpp"
#include "zorl/theme/readability.hpp"

namespace zorl::theme::files {
namespace {

using core::json::Value;

// Unwraps stored values into a plain JSON object, so parse_tabs and parse_borders can read a
// loaded theme as they read a document.
Value object_of(const JsonMap& map) {
  Value out = Value::object();
  for (const auto& [key, v] : map) out[key] = v.get();
  return out;
}

// Merges key by key: a key in `layer` replaces the one in `into`, and keys it lacks stay. Later
// calls therefore win.
void lay_over(ThemeLayer& into, const ThemeLayer& layer) {
  for (const auto& [k, v] : layer.colors) into.colors.insert_or_assign(k, v);
  for (const auto& [k, v] : layer.radii) into.radii.insert_or_assign(k, v);
  for (const auto& [k, v] : layer.borders) into.borders.insert_or_assign(k, v);
  for (const auto& [k, v] : layer.icon_palette) into.icon_palette.insert_or_assign(k, v);
}

// Sets the tab's colours; answers whether it set the panel.
bool apply_tab(Tokens& tokens, const ThemeFile& file, std::string_view tab, const TabTable& known) {
  Value tabs = Value::object();
  for (const auto& [name, surfaces] : file.tabs) tabs[name] = object_of(surfaces);
  const auto read = parse_tabs(&tabs, false, known);
  // A read failure anywhere in the tabs leaves the tokens untouched, even if the requested tab
  // itself is fine.
  if (!read) return false;
  const auto entry = read->find(std::string(tab));
  if (entry == read->end()) return false;
  bool panel = false;
  for (const auto& [key, value] : entry->second) {
    Color* target = slot(tokens, key);
    if (!target) continue;
    if (const auto colors = colors_of(value.get(), 1)) *target = colors->front();
    if (key == "panel") panel = true;
  }
  return panel;
}

// Runs last in both paths of resolve_for_tab, so the accent choice sees finished tokens. Without
// an accent spec or an effective `accent` value they pass through unchanged.
Tokens accent_step(const ThemeFile& file, const OptionValues& values, Tokens tokens) {
  const auto spec = accent_spec(file);
  if (!spec) return tokens;
  const auto effective = effective_values(file, values).values;
  const auto it = effective.find("accent");
  if (it == effective.end()) return tokens;
  return accent_option::choose(*spec, it->second, tokens, file.dark()).tokens;
}

}  // namespace

// Starts from the built-in dark or light record and replaces what the file names. Unknown colour
// keys and unreadable values are skipped, leaving the built-in colour in place.
Tokens resolve_base(const ThemeFile& file) {
  Tokens t = file.dark() ? Tokens::dark() : Tokens::light();
  const auto& colors = file.layer.colors;
  for (const auto& [key, value] : colors) {
    Color* target = slot(t, key);
    if (!target) continue;
    if (const auto read = colors_of(value.get(), 1)) *target = read->front();
  }
  // Must follow the colour loop, so that the fill copies the file's form_primary and not the
  // built-in one.
  if (!colors.contains("form_primary_fill")) t.form_primary_fill = t.form_primary;
  const std::array<std::pair<std::string_view, std::uint8_t Tokens::*>, 5> radii{
      {{"radius_sm", &Tokens::radius_sm}, {"radius_md", &Tokens::radius_md}, {"radius_lg", &Tokens::radius_lg},
       {"radius_xl", &Tokens::radius_xl}, {"control_radius", &Tokens::control_radius}}};
  for (const auto& [name, member] : radii) {
    const auto it = file.layer.radii.find(std::string(name));
    // A radius above 32 is ignored rather than clamped, so the built-in radius stays.
    if (it != file.layer.radii.end() && it->second <= 32) t.*member = it->second;
  }
  const auto borders = parse_borders(object_of(file.layer.borders));
  // Borders that do not parse fall back to a default Borders as a whole; no single line is kept.
  t.borders = borders ? *borders : Borders{};
  // The derivation reads dialog_body and form_ink, so it needs the final colours. A file with no
  // colours keeps the built-in card fill.
  if (!colors.empty() && !colors.contains("card_fill")) t.card_fill = t.derived_card_fill();
  return t;
}

Tokens resolve_for_tab(const ThemeFile& file, const OptionValues& values, std::optional<std::string_view> tab) {
  return resolve_for_tab(file, values, tab, installed_tabs());
}

Tokens resolve_for_tab(const ThemeFile& file, const OptionValues& values, std::optional<std::string_view> tab,
                       const TabTable& known) {
  // The limit of 32 matches the one in parse_overlays. Files that fail this test get only the base
  // tokens and the accent step; tab colours are not applied to them.
  const bool option_path = file.requires_level <= 3 && (!file.options.empty() || !file.overlays.empty()) &&
                           file.overlays.size() <= 32;
  if (!option_path) return accent_step(file, values, resolve_base(file));

  const auto usable = usable_options(file);
  // Read again against the usable options: one overlay naming an option that is not
  // usable takes every overlay out.
  const Value written = write_overlays(file.overlays);
  auto in_force = parse_overlays(&written, usable);
  const auto effective = effective_values(file, values).values;

  // Overlays go onto a copy, so the later steps that take `file` still read the theme as it was
  // written.
  ThemeFile copy = file;
  if (in_force) {
    for (const auto& overlay : *in_force) {
      if (holds(overlay.when, usable, effective)) lay_over(copy.layer, overlay.layer);
    }
  }
  // Resolving after the overlays are merged lets the primary fill copy and the derived card fill
  // follow overlay colours.
  Tokens tokens = resolve_base(copy);

  bool tab_panel = false;
  if (tab && options::tab_settings(file, effective).on) tab_panel = apply_tab(tokens, file, *tab, known);

  for (const auto& def : usable) {
    if (!def.effect || !is_live(def, usable, effective)) continue;
    const auto it = effective.find(def.id);
    if (it == effective.end()) continue;
    // Brightness options compound: 110 and then 90 scale by about 0.99 in total. Values that are
    // not numbers have no effect here.
    if (const auto* n = std::get_if<float>(&it->second)) tokens.apply_surface_brightness(*n);
  }
  options::apply(file, effective, tokens);
  // Checked after the options, since they may have changed both the panel and its inks. A panel
  // that did not come from the tab is left alone.
  if (tab_panel) {
    const std::array<Color, 4> inks{tokens.text, tokens.text_dim, tokens.form_ink, tokens.dialog_label};
    tokens.panel = readable_fill(tokens.panel, inks, 1.0f);
  }
  return accent_step(file, values, tokens);
}

Tokens resolve_with(const ThemeFile& file, const OptionValues& values) {
  return resolve_for_tab(file, values, std::nullopt);
}

// No option values are passed, so whatever effective_values yields for an empty set applies.
Tokens resolve(const ThemeFile& file) { return resolve_for_tab(file, {}, std::nullopt); }

}  // namespace zorl::theme::files
