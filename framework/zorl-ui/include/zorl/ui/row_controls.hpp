// The controls the form rows are built from: a single-line text field, a drop-down over
// option texts and the hover tooltip of a widget. Each takes its accessible name from
// the nearest enclosing "zorl_form_label", so inside a row it is the row's label. They
// are drawn with the toolkit layer's own regions, focus, popups and tooltips.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::fields {

// What a text field did this frame.
struct Edited {
  bool committed = false;  // it lost the keyboard focus with Enter
  bool changed = false;    // the text was edited
  friend bool operator==(const Edited&, const Edited&) = default;
};

// A single-line editor as wide as the region's available width and one row high; the
// hint shows while the text is empty. It is the toolkit's text edit, with its cursor,
// selection, clipboard and undo; a click or Tab gives it the focus and Enter commits.
Edited text_field(Region& region, std::string& text, std::string_view hint);

// A drop-down as wide as the region's available width whose face shows the chosen
// option (nothing when the index is out of range); a pick writes the index and marks
// the response changed. `id_text` salts its identity within the region.
Response dropdown(Region& region, std::string_view id_text, std::size_t& chosen, std::span<const std::string> options);

}  // namespace zorl::ui::fields

namespace zorl::ui::container {

// Records the text as the widget's accessible description and shows it in a tooltip
// once the widget has been hovered for the tooltip delay; answers the same response.
Response backing_on_hover_text(Region& region, const Response& response, std::string_view text);
// The same for a disabled widget: the tooltip shows although the widget is disabled.
Response backing_on_disabled_hover_text(Region& region, const Response& response, std::string_view text);

}  // namespace zorl::ui::container
