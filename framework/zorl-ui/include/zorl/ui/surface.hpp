// Which surface a region is drawn on, the primary actions noted on a surface in the
// current pass, and the note a focused text widget leaves of its length. Everything
// here runs on the window's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::surface {

// The tag whose widget id names the surface of a region.
inline constexpr std::string_view surface_tag = "zorl_surface";

// The names noted as primary actions of one surface during the pass `pass`.
struct Primaries {
  std::uint64_t pass = 0;
  std::vector<std::string> names;
};

// The surface a region belongs to: the nearest "zorl_surface" tag, else the layer
// surface ("zorl_layer_surface" with the region's layer) of the layer it paints in.
WidgetId of(const Region& ui);
// Tags a region as lying on `surface`.
void tag(Region& ui, WidgetId surface);

// Runs `add` in a child of `ui` that is the surface `surface`: every control inside finds
// it as its surface, up to the next surface opened within. Draws nothing itself; the
// parent takes up the space the content used. Answers what `add` answered.
template <class F>
decltype(auto) surface_scope(Region& ui, WidgetId surface, F&& add) {
  auto child = ui.child(ui.layout());
  tag(*child, surface);
  return std::forward<F>(add)(*child);
}
// ("zorl_surface_primaries", surface): where the surface's Primaries are kept.
WidgetId key(WidgetId surface);
// Appends the name to the surface's primaries; the first note of a pass drops the
// names of the pass before.
void note_primary(Region& ui, std::string_view name);
// The surface's record, or none when nothing was ever noted on it.
const Primaries* primaries(const gui::Context& ctx, WidgetId surface);

}  // namespace zorl::ui::surface

namespace zorl::ui::keyboard_focus {

// What the focused text widget of a pass noted: its length in Unicode scalar values.
struct FocusedText {
  std::uint64_t pass = 0;
  WidgetId id;
  std::size_t count = 0;
  friend bool operator==(const FocusedText&, const FocusedText&) = default;
};

// "zorl_keyboard_focus_text": where the note is kept.
WidgetId focused_text_id();
void note_focused_text(gui::Context& ctx, WidgetId id, std::size_t count);
const FocusedText* focused_text(const gui::Context& ctx);

}  // namespace zorl::ui::keyboard_focus
