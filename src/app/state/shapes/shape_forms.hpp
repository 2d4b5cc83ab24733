// What was typed into the shape tools' sheets (offset, simplify, move by, space by a gap
// and guide), kept in the window's slots for the run so a sheet reopens as it was left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "design/records.hpp"

namespace tavelo::app {

class App;

struct ShapeForms {
  struct Offset {
    enum class Mode : std::uint8_t { Offset, RemoveOverlaps };
    Mode mode = Mode::Offset;  // which of its two jobs the Offset sheet opens for
    double distance = 1.0;     // mm, positive grows
    std::uint32_t rows = 1;    // 0 counts as 1
    double spacing = 1.5;      // mm between rows
    double overlap = 0.4;      // mm kept where overlaps are removed
    design::OffsetCorners corners = design::OffsetCorners::Round;
    bool holes = true;
    design::OffsetSides sides = design::OffsetSides::Both;
    design::OffsetEnds ends = design::OffsetEnds::Round;
    bool replace = false;  // reshape the selection itself instead of adding linked offsets
    static constexpr double mitre_limit = 4.0;
  } offset;
  struct Simplify {
    double tolerance = 0.1;  // mm
  } simplify;
  struct MoveBy {
    double dx = 10.0;  // mm
    double dy = 0.0;
  } move_by;
  // The Space by a gap and guide sheets' values, kept for the run.
  struct Spacing {
    double gap = 6.0;  // mm of bare fabric between units
  } spacing;
  struct Guide {
    std::optional<std::size_t> edit;  // the guide being moved; none while adding
    double at = 0.0;                  // mm from the hoop's centre
    bool down = true;                 // a line at x = `at`, else at y = `at`
  } guide;
};

ShapeForms& shape_forms(App& app);
const ShapeForms& shape_forms(const App& app);

}  // namespace tavelo::app
