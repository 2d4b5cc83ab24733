// The worksheet the command line writes beside a machine file: for the first machine
// family, in millimetres, with no threads known to be loaded.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::design {
struct Design;
}

namespace tavelo {

struct Sheet {
  std::string html;               // the page
  std::vector<std::uint8_t> png;  // the stitch picture it shows
  std::vector<std::uint8_t> needles;  // the needle of each step of the needle plan on that machine
  std::vector<std::uint8_t> block_needles;  // the needle of every colour block, what a DSB selects
};

// The needle of every colour block on the machine the worksheet is for, from the same
// needle plan: every DSB the command line writes selects these.
Result<std::vector<std::uint8_t>> dsb_needles(const design::Design& design, const pattern::Pattern& pattern);

// `clock` gives today's date; empty: the system clock.
Result<Sheet> make_sheet(const design::Design& design, const pattern::Pattern& pattern,
                         std::string_view machine_file,
                         const std::function<std::chrono::system_clock::time_point()>& clock);

}  // namespace tavelo
