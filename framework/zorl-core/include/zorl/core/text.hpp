// Small text and variant helpers shared by every library.
#pragma once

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

// The set of lambdas `std::visit` takes as one visitor.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace zorl::core
