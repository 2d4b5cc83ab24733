#include "app/properties/cards.hpp"

namespace tavelo::app::properties {

SettingsAction settings_rows(Region& ui, Style style, bool centre_line, DirectionMode, Params& params,
                             std::span<const design::Thread>, bool inches, const Mixed& mixed, Mixed& touched,
                             std::optional<bool> guides, const std::optional<BorderBend>& border) {
  if (style == Style::Satin) return satin_rows(ui, centre_line, params, inches, mixed, touched, guides, border);
  return {};
}

bool spacing_steps(Region&, Style, Params&) { return false; }

}  // namespace tavelo::app::properties
