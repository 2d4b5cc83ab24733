/*
 * Shows a square button whose three-by-three dots mark the current reference point, and opens a
 * popover of nine larger cells to choose another. The cells report a pick in the frame of the
 * click; the button's code then writes it to the caller's anchor, closes the popover and marks its
 * response as changed. Dots, cells and texts share one index from 0 to 8, and for the dots it runs
 * row by row from the top left.
 */
#include "zorl/ui/anchor_picker.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::ui::widgets {

using theme::Tokens;

namespace {
namespace anchor_detail {

constexpr std::size_t last_point = 8;
constexpr float dot_pitch = 6;
constexpr float chosen_dot = 2.08f;
constexpr float other_dot = 1.3f;
constexpr float cell_side = 24;
constexpr float cell_gap = 2;

void heading(Region& ui, std::string_view text, gui::Color ink) {
  const auto galley = gui::layout(ui.ctx(), text, gui::TextFormat{ui.style().font(gui::TextStyle::Body)});
  const Response r = ui.allocate(galley->size(), gui::Sense::hover());
  ui.painter().text(r.rect.min, galley, ink);
  name(ui, r, gui::Role::Label, std::nullopt, text);
}

// The nine cells; answers the point picked this frame.
std::optional<std::uint8_t> grid(Region& ui, std::size_t chosen, std::span<const std::string_view, 9> texts) {
  const Tokens t = Tokens::get();
  heading(ui, "X and Y place", t.form_dim);
  std::optional<std::uint8_t> picked;
  auto cells = ui.child(gui::Layout::grid(3), "reference point grid");
  cells->style_mut().spacing.item_spacing = {cell_gap, cell_gap};
  for (std::size_t k = 0; k <= last_point; ++k) {
    const Response cell = cells->allocate({cell_side, cell_side}, gui::Sense::clicks());
    const bool selected = k == chosen;
    name(*cells, cell, gui::Role::RadioButton, selected, "Reference point " + std::string(texts[k]));
    paint_button_bg(*cells, cell.rect, cell, selected);
    const gui::Vec2 c = gui::centre_of(cell.rect);
    if (selected) {
      cells->painter().circle_filled(c, 4, t.accent);
    } else {
      cells->painter().circle_filled(c, 2.5f, cell.hovered ? t.text : t.text_dim);
    }
    container::backing_on_hover_text(*cells, cell, "The selection's " + std::string(texts[k]));
    // Clicking the cell that is already chosen counts as a pick too, so the caller sees a change
    // even when the number stays the same.
    if (cell.clicked) picked = static_cast<std::uint8_t>(k);
  }
  return picked;
}

}  // namespace anchor_detail
}  // namespace

WidgetId anchor_popup_id() { return WidgetId::named("reference point picker"); }

Response anchor_picker(Region& ui, std::uint8_t& anchor, std::span<const std::string_view, 9> texts, float size) {
  namespace d = anchor_detail;
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  // A value above 8 is shown as 8, which keeps texts[shown] in range. The caller's anchor keeps
  // its own value until a point is picked.
  const std::size_t shown = std::min<std::size_t>(anchor, d::last_point);
  Response r = ui.allocate({size, size}, gui::Sense::clicks());
  name_choice(ui, r, "Reference point", texts[shown]);

  const WidgetId popup = anchor_popup_id();
  paint_button_bg(ui, r.rect, r, container::is_open(ctx, popup));
  const gui::Vec2 c = gui::centre_of(r.rect);
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t col = 0; col < 3; ++col) {
      // Taking 1 from row and column gives -1, 0 or 1 steps from the centre: index 5 is row 1,
      // column 2, drawn 6 points right of centre.
      const gui::Vec2 at{c.x + d::dot_pitch * (static_cast<float>(col) - 1), c.y + d::dot_pitch * (static_cast<float>(row) - 1)};
      if (3 * row + col == shown) {
        ui.painter().circle_filled(at, d::chosen_dot, r.enabled ? t.text : t.text_dim);
      } else {
        ui.painter().circle_filled(at, d::other_dot, t.text_dim);
      }
    }
  }

  container::BackingPopup p = container::Container::make(ctx, container::ContainerKind::Popover).popover(r);
  p.id = popup;
  std::optional<std::uint8_t> picked;
  p.show(ui, [&](Region& inner) { picked = d::grid(inner, shown, texts); });
  if (picked) {
    anchor = *picked;
    container::close(ctx, popup);
    // r was made before the popover ran, so the change is marked on this copy and then handed to
    // the context.
    r.mark_changed();
    ctx.update_response(r);
  }
  container::backing_on_hover_text(
      ui, r, "X and Y place the selection's " + std::string(texts[shown]) + ", and resizing keeps it still");
  return r;
}

}  // namespace zorl::ui::widgets
