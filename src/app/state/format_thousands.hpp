// Counts as the panels and toasts write them: "12,345".
#pragma once

#include <cstddef>
#include <string>

#include "zorl/core/text.hpp"

namespace tavelo::app::panels {

// The decimal digits with "," between every three from the right; zero gives "0".
inline std::string format_thousands(std::size_t count) { return zorl::core::digit_groups(count); }

}  // namespace tavelo::app::panels
