// The reference point picker: a small square button that shows which of the nine points
// of a selection's bounding box the position and size fields refer to, and opens a
// three-by-three grid in a popover to pick another. Runs on the window's thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "zorl/gui/id.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::widgets {

// Every picker opens this one popover: "reference point picker".
WidgetId anchor_popup_id();

// `anchor` counts the points row by row from the top left (0 to 8); a value above 8
// shows and announces as 8 and stays as it is until a pick. `texts` name the nine points
// in the same order. A button `size` points square; its response reports changed in the
// frame of a pick, which is written, closes the popover, even when it equals the value.
Response anchor_picker(Region& ui, std::uint8_t& anchor, std::span<const std::string_view, 9> texts, float size);

}  // namespace zorl::ui::widgets
