// Personalisation: a design whose lettering holds a placeholder such as "{name}", filled
// with one name after another, as one design per name or as a grid of grouped copies
// in one hooping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/design.hpp"

namespace tavelo::lettering {
class FontCache;
}

namespace tavelo::production {

struct Personalize {
  std::string field;               // the placeholder's name, without its braces
  std::vector<std::string> names;  // one copy each, in order; repeats allowed
  std::uint32_t columns = 1;       // of the grid; 0 counts as 1
  double gap = 0.0;                // mm of bare space between neighbouring cells

  friend bool operator==(const Personalize&, const Personalize&) = default;
};

// Replaces "{field}" by `value` in a text object's lettering and drops the object's
// caches, whether or not anything was replaced; other objects are left alone.
void fill_object(design::EmbObject& object, std::string_view field, std::string_view value);

// One filled copy of the design per name, named "<design> – <name>"; no stitches made.
std::vector<std::pair<std::string, design::Design>> per_value(const design::Design& design, const Personalize& request);

// One filled copy of the design's objects per name, each copy in a group of its own and
// centred in its cell of a grid centred on the hoop, cells filled row by row from the
// top left. Copies are measured by their stitches, so every copy is generated once.
// Named "<design> – grid of <n>".
design::Design grid(const design::Design& design, const Personalize& request, lettering::FontCache& fonts);

}  // namespace tavelo::production
