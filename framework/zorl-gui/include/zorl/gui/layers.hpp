// Layered areas over the root region: each area paints its own layer, layers are drawn
// by order and, within an order, the one brought to the top last on top; the pointer
// belongs to the topmost area under it. A modal puts a backdrop under its layer and
// keeps hover, clicks, keys and Tab from every layer below; popups open by id below a
// widget and close on a click outside or Escape.
#pragma once

#include <functional>
#include <optional>

#include "zorl/gui/context.hpp"

namespace zorl::gui {

struct Area {
  WidgetId id;
  Vec2 position;
  // Which point of the area sits at the position, as fractions of its size (0.5, 0.5
  // centres it).
  Vec2 pivot{0, 0};
  Order order = Order::Middle;
  // An area that is not interactable lets the pointer through to what lies below.
  bool interactable = true;
  // A fixed size; none lays out in what the screen leaves and sizes by the contents.
  std::optional<Vec2> size;
};

// Shows the contents in the area's layer (first shown on top of its order) and answers
// the rect they placed. The layer's node has the role given, under the window's.
Rect show_area(Context& ctx, const Area& area, const std::function<void(Region&)>& contents,
               Role layer_role = Role::GenericContainer);
// The rect the area's contents took last frame; none before it was shown.
std::optional<Rect> area_last_rect(const Context& ctx, WidgetId id);

// Where an area of `size` goes beside `anchor` so that it lies inside `screen`: after the
// anchor along each axis (its left edge `gap.x` past the anchor's right, its top `gap.y`
// below its bottom), flipped to before it along an axis where it would run past the
// screen's far edge and the near side has room, and moved inside the screen where neither
// side has. A point anchor is an empty rect.
Vec2 place_beside(const Rect& anchor, Vec2 size, const Rect& screen, Vec2 gap);
// The same for an area that hangs below its anchor from the anchor's left edge, as a
// popup under its button does: it flips above, and moves left (never past the screen's
// left edge) where it would run past the screen's right.
Vec2 place_below(const Rect& anchor, Vec2 size, const Rect& screen, float gap);

struct ModalResponse {
  bool backdrop_clicked = false;
  bool escape_pressed = false;  // an Escape the contents left
  bool close_requested() const { return backdrop_clicked || escape_pressed; }
};

// A modal layer over a backdrop of one colour, its contents centred on the screen.
// What the contents do not take of a backdrop click and Escape comes back as a request
// to close; the caller decides.
ModalResponse modal(Context& ctx, WidgetId id, Color backdrop, const std::function<void(Region&)>& contents);

// Popups: open state by id.
void open_popup(Context& ctx, WidgetId id);
void close_popup(Context& ctx, WidgetId id);
bool is_popup_open(const Context& ctx, WidgetId id);
// Shows an open popup right below the widget, in the foreground; a press outside it and
// the widget, or an Escape the contents left, closes it. Answers whether it was shown.
bool popup_below(Context& ctx, WidgetId popup_id, const Response& widget, const std::function<void(Region&)>& contents);

}  // namespace zorl::gui
