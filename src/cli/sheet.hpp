// The worksheet the command line writes beside a machine file: for the first machine
// family, in millimetres, with no threads known to be loaded. The page itself is made
// by the worksheet module, the same as the window's.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "pattern/pattern.hpp"
#include "worksheet/worksheet.hpp"

namespace tavelo::design {
struct Design;
}

namespace tavelo {

using worksheet::Sheet;

// The needle of every colour block on the machine the worksheet is for, from the same
// needle plan: every DSB the command line writes selects these.
Result<std::vector<std::uint8_t>> dsb_needles(const design::Design& design, const pattern::Pattern& pattern);

// `clock` gives today's date; empty: the system clock.
Result<Sheet> make_sheet(const design::Design& design, const pattern::Pattern& pattern, std::string_view machine_file,
                         const std::function<std::chrono::system_clock::time_point()>& clock);

}  // namespace tavelo
