/*
 * Converts six or eight hex digits into a colour; parse strips the required '#' and hands the rest
 * to parse_digits.
 */
#include "zorl/theme/hex.hpp"

namespace zorl::theme::hex {
namespace {

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<HexColor> parse_digits(std::string_view digits) {
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
  std::uint8_t bytes[4] = {};
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int hi = digit(digits[i]);
    const int lo = digit(digits[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The pair "80" gives 8 * 16 + 0 = 128, stored at index i / 2.
    bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  HexColor c{bytes[0], bytes[1], bytes[2], std::nullopt};
  // Six digits leave alpha empty, which differs from an explicit 00.
  if (digits.size() == 8) c.a = bytes[3];
  return c;
}

std::optional<HexColor> parse(std::string_view text) {
  if (text.empty() || text.front() != '#') return std::nullopt;
  return parse_digits(text.substr(1));
}

}  // namespace zorl::theme::hex
