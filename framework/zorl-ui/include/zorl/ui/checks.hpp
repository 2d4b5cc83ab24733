// Boolean settings as a check box with its label (optionally with an icon and a mixed
// state for rows that stand for several objects at once) or as a switch, drawn in the
// theme's tokens with the whole row clickable; and the tick the menus share. Nothing is
// kept between frames: the caller's boolean is read and written in place.
#pragma once

#include <string_view>

#include "zorl/gui/painter.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::checks {

using gui::Color;
using gui::Rect;

// How a check box looks in one state: its fill, its border drawn inside its edge, and
// the ink of its mark (transparent when it shows none).
struct BoxLook {
  Color fill;
  Color border;
  float border_width = 1;
  Color mark;
  friend bool operator==(const BoxLook&, const BoxLook&) = default;
};
// The look for the tokens (flat, or bevelled when they carry a bevel). A marked box
// wins over hovering, hovering over focus; only the idle box takes `borders.control`.
BoxLook box_look(const theme::Tokens& tokens, bool marked, bool hovered, bool focused);

// `check_row` with no icon and no mixed state.
Response checkbox(Region& ui, std::string_view text, bool& value);
// A check box, an optional icon (an icon name, or "") and the label, clickable as one
// row. A click sets `value` true when `mixed`, else flips it, and marks the response
// changed; while mixed and not clicked this frame the box shows a dash and announces
// no checked state. The label wraps only when the region's wrap mode is Wrap.
Response check_row(Region& ui, std::string_view text, std::string_view icon, bool& value, bool mixed);

// A switch row for the label, drawn by `switch_in` over a rect sized to it (named so
// because `switch` is a keyword).
Response switch_row(Region& ui, std::string_view text, bool& value);
// The switch over `rect`: its track, knob and label; a click flips `value` and marks the
// response changed. Its identity is the region's with ("switch", text).
Response switch_in(Region& ui, const Rect& rect, std::string_view text, bool& value);

// A tick, or a horizontal dash when `dash`, inside `rect` shrunk by `space_3`, stroked
// `space_2` wide in `colour`; nothing for a transparent colour or a stroke not above 0.
void paint_check_glyph(const gui::Painter& painter, const Rect& rect, bool dash, Color colour);

}  // namespace zorl::ui::checks
