// The controls the form rows are built from: a single-line text field, a drop-down over
// option texts and the hover tooltip of a widget. Each takes its accessible name from
// the nearest enclosing "zorl_form_label", so inside a row it is the row's label. They
// are drawn with the toolkit layer's own regions, focus, popups and tooltips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>
#include <span>
#include <string>
#include <string_view>

#include "zorl/gui/combo.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/ui/container.hpp"  // the backing tooltips and show_combo row controls use
#include "zorl/ui/text_menu.hpp"  // the edit menu every text field shows
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::fields {

using gui::Color;
using gui::Rect;

// What a text field did this frame.
struct Edited {
  bool committed = false;  // it lost the keyboard focus with Enter
  bool changed = false;    // the text was edited
  friend bool operator==(const Edited&, const Edited&) = default;
};

// What the single-line editor did this frame, and its response.
struct EditorResult {
  bool submitted = false;  // focus lost with an Enter this frame, and no completion took it
  bool changed = false;
  Response response;
};

// "zorl_focused_editor": the id of the editor that last held the keyboard focus.
WidgetId focused_editor_id();
// "zorl_value_fields": a list (id, characters) a caller places before drawing; every
// enabled numeric editor appends to it. The editors never create it.
WidgetId value_fields_id();
using ValueFields = std::vector<std::pair<WidgetId, std::size_t>>;

// The number of Unicode scalar values of a UTF-8 text.
std::size_t scalar_count(std::string_view text);

// The vertical margins that raise a line by `rise` points: e = 2 × rise rounded and held
// to ±24 (NaN 0); a positive e is the bottom margin, a negative one the top.
gui::TextMargins rise_margins(float rise);
// The right margin with room kept free: field margin plus the rounded reserve, each
// held to the toolkit's −128 … 127, the sum saturating at 127. No reserve unless > 0.
std::int8_t reserved_right_margin(float field_margin, float reserve);

// The framework's single-line look put on a toolkit edit for `font`: field margins at
// the sides, the capitals' rise as a vertical margin, one control high at least.
gui::TextEdit text_input(Region& ui, gui::TextEdit edit, const gui::FontId& font);

using AddEdit = std::function<gui::TextEditOutput(Region& ui)>;
// Adds the edit through `add_edit`, then notes the focus, attaches the edit menu, paints
// the bevel, announces and publishes the field; a numeric field also notes its typing.
EditorResult editor_with(Region& ui, std::string& text, bool numeric, const AddEdit& add_edit);
// The single-line editor of form rows, as wide as the region's available width, keeping
// `reserve` points free at its right end.
EditorResult editor_reserving(Region& ui, std::string& text, std::string_view hint, bool numeric, float reserve);
// A single-line editor as wide as the region's available width and one row high; the
// hint shows while the text is empty. It is the toolkit's text edit, with its cursor,
// selection, clipboard and undo; a click or Tab gives it the focus and Enter commits.
Edited text_field(Region& region, std::string& text, std::string_view hint);

struct TextBox {
  std::optional<std::size_t> max_chars = {};
  std::optional<gui::FontId> font = {};  // none: the monospace family at the control text size
  std::optional<float> width = {};       // the widest it may be; none: unbounded
  std::string hint = {};
  std::size_t rows = 1;             // 2 or more: a multi-line box of that many rows
};
// A single-line or multi-line text box; answers its response.
Response text_box(Region& ui, std::string& text, const TextBox& box);

// Runs `draw` with `hint_ink` as the weak text colour, then puts the old one back
// (absent when it was absent).
template <class F>
decltype(auto) hinted(Region& ui, Color hint_ink, F&& draw) {
  const std::optional<Color> kept = ui.style().visuals.weak_text_color;
  ui.style_mut().visuals.weak_text_color = hint_ink;
  struct Restore {
    Region& ui;
    std::optional<Color> kept;
    ~Restore() { ui.style_mut().visuals.weak_text_color = kept; }
  } restore{ui, kept};
  return std::forward<F>(draw)(ui);
}

// ---- dropdowns ----

// The arrow of every dropdown: the icon set's "chevron" in `text_dim`, whatever the
// state of the button.
void dropdown_arrow(const gui::Painter& painter, const Rect& rect, const gui::WidgetVisuals& look, bool open);
// The combo box of the dropdowns under `id`, as wide as the region's available width, its
// list at most 14 × space_24 high; Escape while open gives the button the focus.
Response dropdown_menu_width(Region& ui, WidgetId id, std::string_view shown, bool keyboard_close,
                             const std::function<void(gui::ComboList&)>& list);

struct Picked {
  std::optional<std::size_t> picked;  // an index inside the labels
  Response response;
};
// A dropdown in a cell `width` wide and one control high; the caller keeps the value.
Picked dropdown_list(Region& ui, std::string_view id, std::string_view shown, float width,
                     std::span<const std::string> labels, std::span<const std::string> tips,
                     std::optional<std::size_t> current);
Picked dropdown_list(Region& ui, std::pair<std::string_view, std::size_t> id, std::string_view shown, float width,
                     std::span<const std::string> labels, std::span<const std::string> tips,
                     std::optional<std::size_t> current);
// A pick writes `index` and marks the response changed. With `keyboard_close` a
// keyboard pick closes the list, gives the button the focus and takes the Enter.
Response dropdown_indexed(Region& ui, std::string_view id, std::size_t& index, std::span<const std::string> labels,
                          bool keyboard_close);
// A drop-down as wide as the region's available width whose face shows the chosen
// option (nothing when the index is out of range); a pick writes the index and marks
// the response changed. `id_text` salts its identity within the region.
Response dropdown(Region& region, std::string_view id_text, std::size_t& chosen, std::span<const std::string> options);

}  // namespace zorl::ui::fields

