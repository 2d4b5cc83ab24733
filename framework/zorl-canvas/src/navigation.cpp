#include "zorl/canvas/navigation.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zorl::canvas::nav {

namespace {
namespace nav_detail {

// The stored text under `id`, or none when the entry is missing or not a text.
std::optional<std::string> stored_text(const product::prefs::Values& values, std::string_view id) {
  const auto value = values.get(id);
  if (!value) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&*value)) return *text;
  return std::nullopt;
}

// A whole or decimal number as a 64-bit float; none for any other kind of value.
std::optional<double> stored_number(const product::prefs::Values& values, std::string_view id) {
  const auto value = values.get(id);
  if (!value) return std::nullopt;
  if (const auto* whole = std::get_if<std::int64_t>(&*value)) return static_cast<double>(*whole);
  if (const auto* number = std::get_if<double>(&*value)) return *number;
  return std::nullopt;
}

}  // namespace nav_detail
}  // namespace

Navigation Navigation::from_values(const product::prefs::Values& values, const Navigation& defaults) {
  Navigation nav = defaults;
  // Texts are matched exactly: a stored "Pan" is not one the preferences ever write.
  if (const auto wheel = nav_detail::stored_text(values, "navigation.wheel")) {
    if (*wheel == "pan") nav.wheel_pans = true;
    if (*wheel == "zoom") nav.wheel_pans = false;
  }
  if (const auto direction = nav_detail::stored_text(values, "navigation.zoom_direction")) {
    if (*direction == "up_in") nav.zoom_up_in = true;
    if (*direction == "up_out") nav.zoom_up_in = false;
  }
  if (const auto speed = nav_detail::stored_number(values, "navigation.zoom_speed")) {
    // Zero or less would stop or reverse the wheel; a positive extreme is only too much.
    if (std::isfinite(*speed) && *speed > 0) {
      nav.zoom_speed = *speed < min_zoom_speed ? min_zoom_speed : (*speed > max_zoom_speed ? max_zoom_speed : *speed);
    }
  }
  nav.command_zooms = defaults.command_zooms;
  return nav;
}

}  // namespace zorl::canvas::nav
