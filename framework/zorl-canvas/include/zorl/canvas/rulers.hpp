// The arithmetic of a canvas's rulers: which tick spacing reads at the current zoom, where
// the ticks fall between two screen coordinates and how their values are written. The
// painter lives with the toolkit; this half is testable without a window.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "zorl/canvas/camera.hpp"

namespace zorl::canvas::rulers {

// A ruler's unit: candidate spacings in the unit (smallest first), its short name and
// how many world units (millimetres) one of it is.
struct RulerUnit {
  std::vector<double> steps;
  std::string name;
  double mm = 1.0;

  // A tick value as the ruler writes it: whole numbers without a point, others with up
  // to three decimals and no trailing zeros (an eighth of an inch reads "0.125").
  static std::string label(double value);

  static RulerUnit millimetres();
  static RulerUnit inches();
};

struct Tick {
  double pos = 0;    // screen coordinate along the ruler
  double value = 0;  // the number shown, in the unit
  bool major = false;  // carries a label
  friend bool operator==(const Tick&, const Tick&) = default;
};

// Labels stand at least this far apart on screen, ticks at least `min_tick_points`.
inline constexpr double min_label_points = 60.0;
inline constexpr double min_tick_points = 7.0;
// Whatever the zoom, one ruler never has more ticks than this.
inline constexpr std::size_t max_ticks = 2000;

// The spacing (world units) between labelled and between plain ticks at `zoom`.
struct Spacing {
  double label = 1;
  double tick = 1;
};
Spacing spacing(const RulerUnit& unit, double zoom);

// The ticks of one ruler between the screen coordinates lo and hi (x for the horizontal
// ruler, y for the vertical one), counted from `origin` (world), the other way round when
// `reverse`; sorted by position.
std::vector<Tick> ticks_counting(const Camera2d& camera, const Box& screen, bool vertical, double lo, double hi,
                                 Point origin, const RulerUnit& unit, bool reverse);

}  // namespace zorl::canvas::rulers
