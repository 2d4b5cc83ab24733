// Counts as the panels and toasts write them: "12,345". The panels reach it as their own
// `format_thousands`; it lives here because the import texts need it below the screens.
#pragma once

#include <cstddef>
#include <string>

#include "zorl/core/text.hpp"

namespace tavelo::app {

// The decimal digits with "," between every three from the right; zero gives "0".
inline std::string format_thousands(std::size_t count) { return zorl::core::digit_groups(count); }

}  // namespace tavelo::app
