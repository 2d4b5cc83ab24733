// Combo boxes: a button showing one text that opens a list below it in the popup layer.
// The list is open by the combo's id and stays open until a pick, a press outside it,
// Escape or the button closes it.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/style.hpp"

namespace zorl::gui {

// Paints the arrow into its rect, given the button's look this frame and whether the
// list is open.
using ComboArrow = std::function<void(const Painter& painter, const Rect& rect, const WidgetVisuals& look, bool open)>;

struct Combo {
  WidgetId id;
  std::string shown;
  // The width of the button and of the list; none: what the region has left.
  std::optional<float> width;
  // The list scrolls past this height.
  float max_list_height = std::numeric_limits<float>::infinity();
  // None: the combo's own chevron in the button's text colour.
  ComboArrow arrow;
  // An option picked with the keyboard (Space or Enter on it) closes the list, gives
  // the focus back to the button and takes the Enter from the frame; otherwise the list
  // stays open. A pointer pick always closes it.
  bool close_on_keyboard_pick = false;
};

struct ComboPick {
  Response response;
  bool picked = false;       // clicked with the pointer or activated with the keyboard
  bool by_keyboard = false;
};

// The open list as its contents see it.
class ComboList {
 public:
  ComboList(Region& region, const Combo& combo, WidgetId button) : region_(region), combo_(combo), button_(button) {}
  Region& region() { return region_; }
  // A selectable option of the list's width.
  ComboPick option(std::string_view label, bool selected);
  // The options of this frame in order, and the selected one's place among them.
  const std::vector<WidgetId>& option_ids() const { return ids_; }
  std::optional<std::size_t> selected_index() const { return selected_; }

 private:
  Region& region_;
  const Combo& combo_;
  WidgetId button_;
  std::vector<WidgetId> ids_;
  std::optional<std::size_t> selected_;
};

struct ComboOutput {
  Response response;          // the button's
  bool list_shown = false;    // the list was shown this frame
  bool escape_taken = false;  // an Escape closed the list: later code does not see it
};

ComboOutput combo(Region& region, const Combo& combo, const std::function<void(ComboList&)>& contents);

// The combo's own arrow: a chevron pointing down, in the look's text colour.
void paint_chevron(const Painter& painter, const Rect& rect, Color color);

}  // namespace zorl::gui
