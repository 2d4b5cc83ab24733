// Choosing a colour: the colour well (a swatch that opens a picker in a popover), the
// picker itself (saturation and brightness square, hue strip, channel fields, hex field),
// the hex field on its own, the reading of typed "#RRGGBB" text and the HSV model the
// picker works in. Everything runs on the window's thread while a frame is drawn.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zorl/gui/context.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::color {

// ---- the HSV model ----

// Hue, saturation and value, each in 0..1. Hue and saturation are those of the linear
// (decoded) channels; value is the largest linear channel encoded back to sRGB, so a
// value slider moves in steps that look even.
struct Hsv {
  float h = 0;
  float s = 0;
  float v = 0;
  friend bool operator==(const Hsv&, const Hsv&) = default;
};

// The colour's HSV; hue 0 for greys, saturation 0 for black.
Hsv hsv_of(Rgb colour);
// The colour of an HSV: hue wrapped into 0..1, saturation and value held to 0..1 (NaN
// as 0), each channel encoded to sRGB and rounded to the nearest step.
Rgb rgb_of(Hsv hsv);

// ---- hex text ----

// "#" and two upper-case hexadecimal digits per channel: (10, 143, 60) is "#0A8F3C".
std::string hex_text(Rgb colour);
// White space trimmed from both ends, then every leading "#" dropped; the rest must be
// exactly six hexadecimal digits. Anything else reads as nothing.
std::optional<Rgb> parse_hex(std::string_view text);

// ---- the picker ----

// The picker of a well: the identity of ("zorl_colour_well", name), whatever region the
// well is drawn in, so wells of one name share their popover and picker state.
WidgetId picker_id(std::string_view name);
// Where the picker under `picker` keeps its HSV between frames.
WidgetId picker_state_id(WidgetId picker);
// The HSV the picker kept in the last frame it was drawn; none before.
std::optional<Hsv> picker_state(const gui::Context& ctx, WidgetId picker);

// For a control holding the keyboard focus: keeps the four arrows with it and answers
// this frame's direction, x from Left (-1) and Right (+1), y from Up (-1) and Down (+1).
// Any number of presses (repeats too) of one key in a frame counts once. (0, 0) when the
// control has no focus.
gui::Vec2 arrows(Region& ui, const Response& response);

// Draws the picker into `ui` (normally the popover): the square, the hue strip, the
// red, green and blue fields and a hex field, 240 points wide. Answers whether the colour
// differs at the end of the frame from what it was at its start.
bool colour_picker(Region& ui, WidgetId id, Rgb& colour);

// A single-line "#RRGGBB" field `width` points wide. What is typed stays as typed while
// the field has the focus; a text that reads as a colour other than `colour` is written
// at once. Published as "colour:" + id source + ":hex". Answers whether it wrote.
bool hex_field(Region& ui, Rgb& colour, std::string_view id_source, std::string_view label, float width);

// ---- the well ----

// The swatch, opening the picker in a popover, and with `hex` a hex field beside it.
// The response is changed when the popover or the hex field changed the colour.
Response well(Region& ui, Rgb& colour, std::string_view name, bool hex);
// The well without its hex field.
Response colour_well_compact(Region& ui, Rgb& colour, std::string_view name);

}  // namespace zorl::ui::color
