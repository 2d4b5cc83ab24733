// Themes and accents as the preference pages show them: small fixed summaries built
// once from the catalogue's theme files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zorl/theme/accent_option.hpp"
#include "zorl/theme/options.hpp"

namespace zorl::ui::theme_picker {

// app_bar, panel, viewport_top, viewport_bottom, control_fill, control_border,
// form_primary, on_accent, form_ink, form_dim, selected_bg, dialog_border.
using SampleColours = std::array<theme::Color, 12>;

struct ThemeChoice {
  std::string id;
  std::string name;
  SampleColours colours{};
  bool dark = false;
  bool high_contrast = false;  // form_ink on dialog_footer reaches 20:1
  bool imported = false;

  // Resolved with no option values and no tab.
  static ThemeChoice from_file(const theme::files::ThemeFile& file, bool imported);
  friend bool operator==(const ThemeChoice&, const ThemeChoice&) = default;
};

struct AccentChoice {
  std::string name;
  std::array<std::uint8_t, 3> rgb{};

  // One choice per swatch of the theme's accent option, or the theme's own accent
  // alone when it has none; never empty. Resolves the theme once per swatch.
  static std::vector<AccentChoice> for_theme(const theme::files::ThemeFile& file);
  friend bool operator==(const AccentChoice&, const AccentChoice&) = default;
};

std::string swatch_label(const theme::accent_option::AccentSwatch& swatch);

}  // namespace zorl::ui::theme_picker
