// The toolkit's types as the framework's interfaces name them: those of the toolkit
// layer (zorl-gui).
#pragma once

#include "zorl/gui/id.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/style.hpp"

#include <cstdint>

namespace zorl::ui {

// A layout region of the toolkit: where a widget is placed and drawn.
using Region = gui::Region;
// What a widget reports back for the frame: its rectangle and its hovered, focused and
// changed state.
using Response = gui::Response;
// The toolkit's style: spacing, rounding and colours of its own widgets.
using Style = gui::Style;
// The identifier under which the toolkit keeps a widget's memory between frames.
using WidgetId = gui::WidgetId;

// A colour the person edits or picks: three sRGB channels, drawn opaque.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};
// The colour to paint it with.
constexpr gui::Color opaque(Rgb c) { return {c.r, c.g, c.b, 255}; }

}  // namespace zorl::ui
