/*
 * Fills the canvas's floating areas and holds the pieces their bars share. area_content hands a
 * region to the one function that draws the wanted area, while the helpers in `areas` give a bar
 * its frame, its buttons and the text of its shortcuts. No state is kept here: what is drawn comes
 * from the app and the arguments of each call.
 */
#include "app/shell/canvas_areas.hpp"

#include <cmath>

#include "app/shell/empty_state.hpp"
#include "app/shell/pills.hpp"
#include "app/shell/selection_bar.hpp"
#include "app/shell/sheet_text.hpp"
#include "ui/widgets.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

void area_content(::tavelo::app::canvas::FloatArea area, gui::Region& ui, App& app, bool compact) {
  using A = ::tavelo::app::canvas::FloatArea;
  // There is no default case, so a compiler can warn when an area is added without contents. Only
  // the view pill has a narrow form and takes `compact`.
  switch (area) {
    case A::EmptyState: empty_state(ui, app); return;
    case A::ViewPill: view_pill(ui, app, compact); return;
    case A::ZoomPill: zoom_pill(ui, app); return;
    case A::SelectionBar: selection_bar(ui, app); return;
  }
}

namespace areas {

namespace {
// The tallest item of a bar: the 32-point icon buttons.
constexpr float row_height = 32.0f;
}  // namespace

std::string key_text(const App& app, std::string_view id) {
  if (const auto chord = app.keymap.shortcut(id)) return chord->display(true);
  return {};
}

void floating_bar(gui::Region& ui, std::string_view id, float across, float down,
                  const std::function<void(gui::Region&)>& row) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const zui::container::Container c = zui::container::Container::make(ui.ctx(), zui::container::ContainerKind::Pill);
  zui::container::FrameLook look = c.frame(ui.ctx(), t.panel);
  // The margins are whole points in a signed byte: the cast drops a fraction, so 6.5 becomes 6,
  // and values must stay within 127.
  const auto a = static_cast<std::int8_t>(across);
  const auto d = static_cast<std::int8_t>(down);
  look.inner = zui::container::Margins{a, a, d, d};
  (void)zui::container::show_frame_with(ui, gui::WidgetId::named(id), look, [&](gui::Region& on) {
    // The row is as tall as its tallest item, so the centring has a height to work in.
    const gui::Vec2 at = on.cursor();
    // Stays 0 when the row draws nothing; the bar then still takes the full row height.
    float width = 0.0f;
    {
      auto items = on.child_at({at, {at.x + std::fmax(on.available().width(), 0.0f), at.y + row_height}},
                               gui::Layout::across().centred());
      items->style_mut().spacing.item_spacing = {2.0f, 2.0f};
      row(*items);
      const gui::Rect used = items->used_rect();
      if (gui::is_positive(used)) width = used.max.x - at.x;
    }
    // Claims only the width the items used, not the whole width they were offered, so the frame
    // closes tightly round them.
    on.place({width, row_height});
  });
}

gui::Response icon_button(gui::Region& ui, std::string_view icon, std::string_view hover, std::uint8_t state,
                          float side) {
  return ui::widgets::icon_button_sized(ui, sheet_text::glyph_of(icon), hover, state, side);
}

}  // namespace areas
}  // namespace tavelo::app::shell
