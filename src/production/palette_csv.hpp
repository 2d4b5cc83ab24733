// Thread charts as comma-separated text: one thread a line, "code,name,#rrggbb" or
// "code,name,r,g,b", with no quoting. Read as a palette of the person's own or as
// corrections of a built-in chart, and written from any palette.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "production/palettes.hpp"

namespace tavelo::production {

// The palette the text lists, named and branded by the caller. The first fault ends the
// reading with one sentence naming its line.
Result<Palette> palette_from_csv(std::string_view name, std::string_view brand, std::string_view text);

struct PaletteFixes {
  std::vector<PaletteFix> fixes;  // in line order, each with the chart's own code
  std::size_t matching = 0;       // lines that already agree with the chart
};

// The text read as corrections of `base`, a built-in palette without stored corrections.
// Codes match with their leading zeros removed; a code the chart lacks is an error.
Result<PaletteFixes> palette_fixes_from_csv(const Palette& base, std::string_view text);

// "code,name,hex", then one line per thread, every line ending in a line feed.
std::string palette_to_csv(const Palette& palette);

}  // namespace tavelo::production
