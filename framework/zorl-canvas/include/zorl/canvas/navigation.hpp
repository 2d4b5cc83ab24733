// How the person's mouse wheel moves a canvas, read from the stored preferences.
#pragma once

#include "zorl/product/prefs.hpp"

namespace zorl::canvas::nav {

// The defaults are the usual behaviour: the wheel zooms, up zooms in, at the plain rate.
struct Navigation {
  static constexpr double min_zoom_speed = 0.25;
  static constexpr double max_zoom_speed = 4.0;

  double zoom_speed = 1.0;    // multiplier of every wheel zoom rate
  bool wheel_pans = false;    // the plain wheel pans instead of zooming
  bool zoom_up_in = true;     // turning the wheel up (away from the person) zooms in
  bool command_zooms = true;  // while the wheel zooms: a turn with the command key zooms too

  // "navigation.wheel" ("zoom" or "pan"), "navigation.zoom_direction" ("up_in" or
  // "up_out") and "navigation.zoom_speed" (a positive number, clamped into
  // min_zoom_speed .. max_zoom_speed). An entry that is missing or unreadable keeps its
  // field of `defaults`, as `command_zooms` always does.
  static Navigation from_values(const product::prefs::Values& values, const Navigation& defaults);
};

}  // namespace zorl::canvas::nav
