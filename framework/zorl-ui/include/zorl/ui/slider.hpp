// The framework's horizontal slider over the toolkit's slider mapping: the track takes
// the row's free width, arrow keys step by the caller's step (ten steps with Shift),
// typed value text applies only when the person really typed, and the track, filled part
// and ring-shaped knob are painted from the theme.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::slider {

struct Slider {
  std::optional<double> step;  // none: no snapping and no arrow-key stepping
  std::function<std::string(double)> formatter;
  bool show_value = false;
  bool integer = false;
  bool logarithmic = false;
  bool tab_accent = false;      // the current tab's accent instead of the token accent
  bool hollow_at_zero = false;  // an empty ring at exactly 0
  bool keep_outside = false;    // a value outside the range stays until edited

  // The plain formatter: the shortest decimal text that reads back to the same value,
  // never in exponent notation.
  static Slider standard();
};

struct Range {
  double start = 0;
  double end = 1;
};

// The shortest round-tripping decimal text of a value, without an exponent.
std::string plain_number(double value);
// The text without its white space, U+2212 as "-", read as a decimal floating-point
// number (inf, infinity and nan in any case too); anything else gives none.
std::optional<double> typed_number(std::string_view text);

// The stepped value held between the smaller and the larger end (a NaN end is ignored).
double stepped(double value, long long steps, double step, Range range);

// One frame of the slider; the value changes in place and the response is marked
// changed when it did, the arrow keys included.
Response slider(Region& ui, double& value, Range range, const Slider& slider);

}  // namespace zorl::ui::slider
