// Small read-outs in the theme: round colour swatches (clickable or not), pill-shaped
// chips with a text or a needle number, a progress bar with its percentage, and the
// announcement that makes a widget speak a changing text. Drawn anew every frame on the
// window's thread; nothing is kept between frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "zorl/gui/painter.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::swatches {

using gui::Rect;
using gui::Vec2;

// A chip's frame as allocated: its rectangle and its (hover only) response.
struct ChipFrame {
  Rect rect;
  Response response;
};

// Allocates and paints a chip's rounded frame around content `content_width` wide:
// that width plus the chip's margins by 18 points.
ChipFrame chip_frame(Region& ui, float content_width);
// A chip showing the text, announced as a label.
Response chip(Region& ui, std::string_view text);
// A chip with the needle icon and the needle's number, "Needle n" as label and tooltip.
Response needle_chip(Region& ui, std::uint8_t needle);

// The edge a colour needs to be seen on `ground`: none when the two stand apart (1.5:1),
// else the colour itself made into an ink that reads on the ground, as typed text would
// be. Swatches, and whatever else shows a thread's colour on a surface, draw it.
std::optional<gui::Color> readable_edge(gui::Color colour, gui::Color ground);

// A round colour dot in a `size` square cell that senses hovering only.
Response swatch_mark(Region& ui, Rgb colour, float size);
// A round swatch painted with the painter alone; `selected` adds the selection ring.
void paint_swatch(const gui::Painter& painter, Vec2 centre, float radius, Rgb colour, bool selected);
// A clickable, focusable swatch in a (size + 6) square cell, `size` being the dot's
// diameter plus 2; published under "swatch:" and the name, which is also its label.
Response swatch(Region& ui, Rgb colour, float size, bool selected, std::string_view name);

// Makes the response's accessible node an assertive live region holding the text.
// Linux has no screen-reader bridge: the politeness lives in the layer's tree, where
// workflows and agents read it.
void announce(Region& ui, const Response& response, std::string_view text);

// A bar filled to the fraction (NaN as 0, held to 0 … 1) with its whole percentage after
// it; the bar is announced as a progress indicator and published under "progress:" and
// the name. Answers the bar's response.
Response progress(Region& ui, float fraction, std::string_view name);

}  // namespace zorl::ui::swatches
