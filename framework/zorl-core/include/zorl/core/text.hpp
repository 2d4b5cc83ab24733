// Small text and variant helpers shared by every library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorl::core {

// Only A-Z are folded; every other byte, UTF-8 included, stays as it is, so the result
// does not depend on the locale.
inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Compares as `ascii_lower` of both sides would, without building either.
inline bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The text without the ASCII blanks (space, tab, line feed, carriage return, form feed,
// vertical tab) at either end.
inline std::string_view ascii_trim(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  const std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// A count with commas between groups of three digits ("200,000"), for messages.
inline std::string digit_groups(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The set of lambdas `std::visit` takes as one visitor.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace zorl::core
