/*
 * Turns theme files into the entries a picker shows: a theme with its sample colours and filter
 * flags, and a list of accents with names and colours. Both resolve the file to concrete colours
 * first, and `swatch_label` puts the accent swatches into words.
 */
#include "zorl/ui/theme_picker.hpp"

#include <fmt/format.h>

#include "zorl/core/numeric.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/theme/readability.hpp"

namespace zorl::ui::theme_picker {

namespace files = theme::files;
using theme::accent_option::AccentSwatch;
using theme::accent_option::FullSwatch;
using theme::accent_option::HueVividness;

// The colours are given by position, in the same order as `tokens_colours` in the settings page; a
// change to one order has to be made in both.
ThemeChoice ThemeChoice::from_file(const files::ThemeFile& file, bool imported) {
  const theme::Tokens t = files::resolve_for_tab(file, {}, std::nullopt);
  return {file.id,
          file.name,
          {t.app_bar, t.panel, t.viewport_top, t.viewport_bottom, t.control_fill, t.control_border, t.form_primary,
           t.on_accent, t.form_ink, t.form_dim, t.selected_bg, t.dialog_border},
          file.dark(),
          theme::contrast_ratio(t.form_ink, t.dialog_footer) >= 20.0,
          imported};
}

// The result has at least one entry: a file without an accent option, or with an empty swatch
// list, yields the theme's own accent.
std::vector<AccentChoice> AccentChoice::for_theme(const files::ThemeFile& file) {
  auto rgb_of = [](theme::Color c) { return std::array<std::uint8_t, 3>{c.r, c.g, c.b}; };
  const auto spec = files::accent_spec(file);
  if (!spec) return {{"The theme's own", rgb_of(files::resolve(file).accent)}};
  std::vector<AccentChoice> out;
  const auto swatches = spec->swatch_list();
  for (std::size_t i = 0; i < swatches.size(); ++i) {
    // The option's value is the swatch's index, so entry 2 shows the accent resolved with "accent"
    // at 2.0, and the order of the list must stay that of the swatches.
    const theme::Tokens t = files::resolve_with(file, {{"accent", static_cast<float>(i)}});
    out.push_back({swatch_label(swatches[i]), rgb_of(t.accent)});
  }
  if (out.empty()) out.push_back({"The theme's own", rgb_of(files::resolve(file).accent)});
  return out;
}

std::string swatch_label(const AccentSwatch& swatch) {
  if (const auto* text = std::get_if<std::string>(&swatch)) {
    if (*text == "own") return "The theme's own";
    if (*text == "product") return "The app's own";
    return *text;
  }
  if (const auto* hv = std::get_if<HueVividness>(&swatch)) {
    // Tested before the hue, because a colour without vividness is grey at whatever hue it has.
    if (hv->vividness == 0.0f) return "Grey";
    // The names are matched on the whole-number hue; one without a name, such as 200, reads "Hue
    // 200°".
    const auto hue = core::saturate_cast<std::uint32_t>(hv->hue);
    switch (hue) {
      case 145: return "Green";
      case 190: return "Teal";
      case 250: return "Light blue";
      case 300: return "Lilac";
      default: return fmt::format("Hue {}\u00b0", hue);
    }
  }
  // A full swatch has no label of its own in the document format: its colour names it.
  return std::get<FullSwatch>(swatch).colour;
}

}  // namespace zorl::ui::theme_picker
