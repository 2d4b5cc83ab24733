// The input a workflow step adds to the frame, frame by frame: the pointer is moved onto
// its target and left there until the window itself says it hovers the control, press and
// release fall in different frames, a click the window didn't take is clicked again, and
// 0.4 s pass between one click or tap and the next press.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zorl/workflow/driver.hpp"
#include "zorl/workflow/port.hpp"
#include "zorl/workflow/script.hpp"
#include "zorl/workflow/tree.hpp"

namespace zorl::workflow::inject {

using driver::Turn;

// The sentences that name the toolkit.
std::string clicked_again(std::uint8_t retries);
std::string no_click(std::string_view name, unsigned tries);

// Press, release (more presses for a double click), then the frame after: the window must
// show a click, else the step starts over, up to 10 s. `name` names the control in the
// failure.
void pointer_click(Turn& turn, ScreenPos at, port::Button button, std::uint8_t clicks, std::string_view name);
// Brings the pointer onto the control (at `point`, or its centre) and clicks it.
void click_through(Turn& turn, const tree::Control& control, std::optional<ScreenPos> point, port::Button button,
                   std::uint8_t clicks);
// The captured controls the window says the pointer hovers, as "Role \"name\"".
std::vector<std::string> hovered_names(const Turn& turn);
bool hovered(const Turn& turn, const tree::Control& control);
// Whether the control's widget held the pointer in the last frame.
bool under_pointer(const Turn& turn, const tree::Control& control);
// A tap: the pointer goes down, then up and away; a quick one does both in one frame.
void tap(Turn& turn, ScreenPos at, bool quick);
// Presses on the control at `from`, moves in eight steps to `to` and lets go there, or
// keeps the button down with `hold`.
void drag(Turn& turn, const tree::Control& control, ScreenPos from, ScreenPos to, bool hold);
// Drags a control by its centre to where the step says, in ten moves.
void drag_control(Turn& turn, const tree::Control& control, const script::step::DragControl& step);
// Types the value into the field after the label: click, select all, text, Enter.
void set_field(Turn& turn, const tree::Control& field, std::string_view label, std::string_view value);
// The modifiers as this layer reports them: "command" is Ctrl, both set together, and the
// Mac's command key is never set.
script::Modifiers layer_modifiers(script::Modifiers modifiers);
// Announces modifiers as held (only at a step's start, and only some).
void hold_modifiers(Turn& turn, const script::Modifiers& modifiers);
void let_go_of_modifiers(Turn& turn);
// The clipboard events a key combination stands for, or none for a plain key, which is
// injected itself. The paste text is the clipboard's, which a scripted run doesn't read,
// so a paste stands for no events at all.
std::optional<std::vector<port::Event>> clipboard_events(script::Key key, const script::Modifiers& modifiers,
                                          std::string_view paste_text = {});
// A screen point as "[x.x y.y]".
std::string point_text(ScreenPos at);

}  // namespace zorl::workflow::inject
