#include "app/properties/cards.hpp"

namespace tavelo::app::properties {

SettingsAction satin_rows(Region&, bool, Params&, bool, const Mixed&, Mixed&, std::optional<bool>,
                          const std::optional<BorderBend>&) {
  return {};
}

bool auto_spacing_rows(Region&, design::params::AutoSpacing&, bool) { return false; }

}  // namespace tavelo::app::properties
