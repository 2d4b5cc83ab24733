// Bevels and separator lines as plain shapes: the ring geometry and colours of a bevel
// and the solid or dotted separator, handed to a painter that draws line segments and
// filled circles. The GUI toolkit supplies a painter over its draw list; tests record.
#pragma once

#include <cstdint>
#include <vector>

#include "zorl/theme/tokens.hpp"

namespace zorl::theme {

struct Vec2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

// From `min` (top left, y grows down) to `max`.
struct Rect {
  Vec2 min;
  Vec2 max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Rect shrunk(float by) const { return {{min.x + by, min.y + by}, {max.x - by, max.y - by}}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A closed range of floats.
struct Range {
  float min = 0;
  float max = 0;
};

// A radius per corner: north-west, north-east, south-west, south-east.
struct CornerRadii {
  float nw = 0;
  float ne = 0;
  float sw = 0;
  float se = 0;
  static CornerRadii same(float r) { return {r, r, r, r}; }
  friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

// What a bevel needs to know of a widget this frame.
struct WidgetState {
  Rect rect;
  bool enabled = true;
  bool pointer_held = false;      // the pointer button is down on the widget
  bool focused = false;           // the window is focused and the widget holds the focus
  bool activate_key_held = false; // Space or Enter is down
};

class Painter {
 public:
  virtual ~Painter() = default;
  virtual void line_segment(Vec2 a, Vec2 b, float width, Color color) = 0;
  virtual void circle_filled(Vec2 centre, float radius, Color color) = 0;
};

// The outline of a rounded rectangle, clockwise from the top-left corner's arc, each
// corner an arc of its own radius (0 gives the corner point itself). Not closed: the
// first point is not repeated. Radii are used as given; callers clamp them.
std::vector<Vec2> rounded_rect_path(const Rect& rect, const CornerRadii& radius);

}  // namespace zorl::theme
