// Figures drawn with shapes instead of a font character, at a chosen centre and unit:
// the caption buttons, the media-transport buttons, the pin, the badges, the cross and
// the breadcrumb chevron. The painted icons of the base set call these with the unit of
// their rectangle (its shorter side / 16); widgets can draw them at any size.
#pragma once

#include <string_view>

#include "zorl/gui/painter.hpp"

namespace zorl::look::glyphs {

using theme::Color;

// The unit of a rectangle: its shorter side / 16 (the width when the height is not a number).
float unit_of(const gui::Rect& rect);

// Caption figures: kind 0 minimize, 1 maximize (restore when `restored`), anything else close.
void paint_glyph_scaled(gui::Painter& p, int kind, bool restored, gui::Vec2 centre, gui::Stroke stroke, float unit);
void paint_glyph(gui::Painter& p, int kind, bool restored, gui::Vec2 centre, gui::Stroke stroke);
// "back", "play", "forward", "first" or "pause"; any other name draws the last-frame figure.
void transport_glyph_scaled(gui::Painter& p, gui::Vec2 centre, std::string_view name, Color ink, float unit);
// The pin (upright when pinned, turned 45° and hollow when not), centred in the rect.
void pin_icon_scaled(gui::Painter& p, const gui::Rect& rect, bool pinned, Color ink, float unit);
// A "lock" or "pin" badge in its own box; any other name draws nothing.
void badge_scaled(gui::Painter& p, const gui::Rect& box, std::string_view name, Color ink, float unit);
void breadcrumb_scaled(gui::Painter& p, gui::Vec2 centre, Color ink, float unit);
// The two diagonals of the rect.
void cross(gui::Painter& p, const gui::Rect& rect, gui::Stroke stroke);

}  // namespace zorl::look::glyphs
