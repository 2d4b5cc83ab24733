// White space as the updater trims it from versions and signed entries: the Unicode
// White_Space characters, read from UTF-8 text.
#pragma once

#include <cstddef>
#include <string_view>

namespace zorl::update::detail {

// The length in bytes of the white-space character at the start of `s`, or 0.
inline std::size_t space_at(std::string_view s) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0d)) return 1;
  if (s.size() >= 2 && b0 == 0xc2) {
    const auto b1 = static_cast<unsigned char>(s[1]);
    return b1 == 0x85 || b1 == 0xa0 ? 2 : 0;
  }
  if (s.size() < 3) return 0;
  const auto b1 = static_cast<unsigned char>(s[1]);
  const auto b2 = static_cast<unsigned char>(s[2]);
  if (b0 == 0xe1 && b1 == 0x9a && b2 == 0x80) return 3;  // U+1680
  if (b0 == 0xe3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
  if (b0 == 0xe2 && b1 == 0x80 && (b2 <= 0x8a || b2 == 0xa8 || b2 == 0xa9 || b2 == 0xaf)) return 3;
  if (b0 == 0xe2 && b1 == 0x81 && b2 == 0x9f) return 3;  // U+205F
  return 0;
}

// The length of the white-space character that ends `s`, or 0.
inline std::size_t space_before_end(std::string_view s) {
  for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
    if (space_at(s.substr(s.size() - n)) == n) return n;
  }
  return 0;
}

inline std::string_view trim_space(std::string_view s) {
  while (const std::size_t n = space_at(s)) s.remove_prefix(n);
  while (const std::size_t n = space_before_end(s)) s.remove_suffix(n);
  return s;
}

}  // namespace zorl::update::detail
