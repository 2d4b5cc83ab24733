// The Stitch direction tool's section of the options bar as plain values: the objects it
// turns, the angle it shows and whether their angles differ, and the texts it shows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ids.hpp"

namespace tavelo::app {

class App;

inline constexpr std::string_view direction_hint_empty = "Drag a line across a fill, or select fills first.";
inline constexpr std::string_view direction_hint_none =
    "The selection has no stitch direction: satins follow their column, contours their outline.";
// Angles further apart than this count as different; closer ones are one angle shown.
inline constexpr double direction_mixed_beyond = 1e-6;

struct DirectionSection {
  // When set, the section is this hint and nothing else.
  std::optional<std::string_view> hint;
  std::vector<ObjectId> targets;  // in design order
  double angle = 0.0;             // the first target's, as stored
  bool mixed = false;             // some target's angle lies beyond `direction_mixed_beyond` of it
};

DirectionSection direction_section(const App& app);
// "Mixed" when mixed, else the angle in its shortest decimal form with a degree sign.
std::string direction_value_text(double angle, bool mixed);
// "1 object with a direction", "3 objects with a direction".
std::string direction_count_text(std::size_t targets);

}  // namespace tavelo::app
