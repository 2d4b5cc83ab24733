// The hex notation of theme colours: "#rrggbb" or "#rrggbbaa", unmultiplied.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorl::theme::hex {

struct HexColor {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::optional<std::uint8_t> a;  // absent for six digits
  friend bool operator==(const HexColor&, const HexColor&) = default;
};

// Exactly 6 or 8 hex digits (either case), nothing else.
std::optional<HexColor> parse_digits(std::string_view digits);

// "#" then the digits; no blanks trimmed, nothing premultiplied.
std::optional<HexColor> parse(std::string_view text);

}  // namespace zorl::theme::hex
