// Where the framework's controls were drawn this frame, under stable names: named
// rectangles, named numbers and named click points, so that code driving the window
// finds a control by name rather than by pixel. Three per-thread tables, emptied by the
// look's per-frame step before anything is drawn; until then they hold what the last
// finished frame published, which is what the next frame's raw-input hook reads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zorl/gui/geometry.hpp"

namespace zorl::ui::registry {

using gui::Rect;
using gui::Vec2;

// Appends (a copy of the name, the rectangle) to the rectangles.
void publish_rect(std::string_view name, const Rect& rect);
// Appends (a copy of the name, the value) to the numbers.
void publish_count(std::string_view name, double value);
// Appends (one shared copy of the name, the point) to the click points.
void publish_handle(std::string_view name, Vec2 point);
// The rectangle's centre as a click point, then the rectangle, under one name.
void publish_target(std::string_view name, const Rect& rect);
// The same with the point under `handle_name` and the rectangle under `rect_name`.
void publish_target_as(std::string_view handle_name, std::string_view rect_name, const Rect& rect);

// The point of the newest click point whose name has the same bytes; none when no
// entry has.
std::optional<Vec2> handle_at(std::string_view name);

// Empties the click points, then the rectangles, then the numbers; each table keeps
// its storage, so a steady screen stops allocating after its first frame.
void clear_handles();

// ---- reading the tables back (tests, diagnostics) ----

// Each table in publication order. Publishing into a table from inside its own visit
// is a programming error and aborts: the visit is a borrow of the table.
void visit_rects(const std::function<void(std::string_view name, const Rect& rect)>& visit);
void visit_counts(const std::function<void(std::string_view name, double value)>& visit);
void visit_handles(const std::function<void(const std::shared_ptr<const std::string>& name, Vec2 point)>& visit);

struct TableSizes {
  std::size_t rects = 0;
  std::size_t counts = 0;
  std::size_t handles = 0;
  std::size_t rect_capacity = 0;
  std::size_t count_capacity = 0;
  std::size_t handle_capacity = 0;
};
TableSizes sizes();

// The click point of a control clipped to `clip`: the centre of the part still
// visible, or none when no part of positive width and height is left.
std::optional<Vec2> visible_centre(const Rect& rect, const Rect& clip);

}  // namespace zorl::ui::registry
