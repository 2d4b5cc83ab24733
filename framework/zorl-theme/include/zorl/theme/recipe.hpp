// How one accent colour is spread over the accent family of the tokens: the recipe the
// accent option hands to the tokens record.
#pragma once

#include <cstdint>
#include <optional>

namespace zorl::theme {

// The ink written on accent fills.
enum class OnAccentInk : std::uint8_t { Light, Dark, Auto };

// The families an accent reaches, a set of bits.
struct AccentReach {
  static constexpr std::uint8_t controls = 1;
  static constexpr std::uint8_t selection = 2;
  static constexpr std::uint8_t viewport = 4;
  static constexpr std::uint8_t logo = 8;
  static constexpr std::uint8_t icons = 16;
  static constexpr std::uint8_t file = 32;
  static constexpr std::uint8_t all = 63;

  std::uint8_t bits = 0;

  constexpr bool has(std::uint8_t family) const { return (bits & family) != 0; }
  friend constexpr bool operator==(const AccentReach&, const AccentReach&) = default;
};

struct AccentRecipe {
  std::optional<float> soft;  // share of the accent in the soft fill
  double text_floor = 4.5;    // contrast the selected ink must reach (never below 4.5)
  float edge_lift = 0;
  OnAccentInk on_accent = OnAccentInk::Auto;
  AccentReach reach{AccentReach::all};
  friend bool operator==(const AccentRecipe&, const AccentRecipe&) = default;
};

}  // namespace zorl::theme
