// The app bar's menus as rows of command ids, written out from the application state
// every frame, and the tool table the tool rows and the tool rail are made from.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/commands/menus.hpp"
#include "ops/align.hpp"

namespace tavelo::app {

enum class Tool : std::uint8_t;

namespace commands {

struct ToolRow {
  std::string_view id;
  std::string_view label;
  std::uint8_t tool;  // the `Tool` value
  std::string_view key;
};
// In the order of `Tool`.
inline constexpr std::array<ToolRow, 12> tool_rows{{
    {"tool.select", "Select and transform", 0, "V"},
    {"tool.points", "Edit points and curves", 1, "A"},
    {"tool.stitches", "Edit single stitches", 2, "E"},
    {"tool.run", "Run stitch", 3, "R"},
    {"tool.satin", "Satin column", 4, "S"},
    {"tool.width", "Width", 5, "W"},
    {"tool.fill", "Fill area", 6, "F"},
    {"tool.shape", "Shapes", 7, "U"},
    {"tool.text", "Lettering", 8, "T"},
    {"tool.angle", "Stitch direction tool", 9, "D"},
    {"tool.measure", "Measure", 10, "M"},
    {"tool.pan", "Hand", 11, "H"},
}};

// The command of a tool; every value past the table's first eleven is the hand's.
std::string_view tool_id(Tool tool);
// The command of an alignment; every value past the first five is the bottom edges'.
std::string_view align_id(ops::AlignTo to);

// "Interface size (125%)" for a zoom factor of 1.25: the percentage rounded to a whole
// number, so 1.1 shows 110 however the factor is stored.
std::string interface_size_title(float zoom);

// The six menus of the app bar in display order, for the state as it is now. Nothing is
// kept between frames: the recent list, the selection, its stage groups, the artwork and
// the zoom are read afresh each call.
std::vector<menu::MenuDef> layout(const App& app);

}  // namespace commands
}  // namespace tavelo::app
