// Counts as the panels and toasts write them: "12,345". The panels reach it as their own
// `format_thousands`; it lives here because the import texts need it below the screens.
#pragma once

#include <cstdint>
#include <string>

namespace tavelo::app {

// The decimal digits with "," between every three from the right; zero gives "0". Takes
// the full 64-bit range whatever the width of the platform's sizes.
inline std::string format_thousands(std::uint64_t count) {
  const std::string digits = std::to_string(count);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace tavelo::app
