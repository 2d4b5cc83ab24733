#include <array>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/panels/panels.hpp"
#include "app/state/panels/rail_model.hpp"
#include "ui/widgets.hpp"
#include "ui/look.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/menu.hpp"
#include "zorl/ui/widgets.hpp"
#include "app/state/core/command_registry.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace rail_cpp {

// The icon set's character for an icon name, empty when the name is no glyph.
std::string glyph_text(std::string_view name) { return tavelo::ui::widgets::glyph(name); }

// The row as the framework's rail draws it. A glyph is named as the set names what it
// draws for that character; the application's own icons keep their names. Only tool rows
// carry their command: the drawer finds the two sheet rows' commands by their labels.
zui::actions::RailRow framework_row(const rail::Row& row) {
  zui::actions::RailRow out;
  if (row.tool) out.tool_command = row.command;
  out.icon = row.glyph ? ui::kit::look::icon_name(glyph_text(row.icon)) : row.icon;
  out.caption = row.label;
  out.tip = row.hover;
  return out;
}

// Chords are written with the modifiers spelled out ("Ctrl+Shift+R"), as menus show them.
constexpr bool spelled_out = true;

}  // namespace rail_cpp
}  // namespace

void tool_rail(gui::Region& ui, App& app) {
  const rail::Sizing size = rail::sizing(ui.available().height());
  const std::span<const rail::Row> table = rail::rows();
  std::array<zui::actions::RailRow, rail::row_count> flat;
  for (std::size_t i = 0; i < flat.size() && i < table.size(); ++i) flat[i] = rail_cpp::framework_row(table[i]);
  std::array<std::span<const zui::actions::RailRow>, rail::group_count> spans;
  std::size_t from = 0;
  for (std::size_t g = 0; g < rail::group_count; ++g) {
    const std::size_t n = rail::group(g).size();
    spans[g] = std::span<const zui::actions::RailRow>(flat).subspan(from, n);
    from += n;
  }
  gui::ScrollArea area;
  area.id_salt = "tool rail";
  (void)gui::scroll_area(ui, area, [&](gui::Region& inner) {
    const gui::Vec2 button{inner.available().width(), size.button};
    zui::actions::rail_groups(inner, spans, button, [&](gui::Region& r, const gui::Rect& rect,
                                                        const zui::actions::RailRow& framework) {
      // The drawer hands back the rows it was given, so the place in `flat` is the table's.
      const auto at = static_cast<std::size_t>(&framework - flat.data());
      const bool lit = at < table.size() && rail::active(app, table[at]);
      if (app.key_rows != nullptr) {
        (void)zui::actions::rail_row(r, rect, framework, app.keymap, *app.key_rows, app, lit, size.roomy,
                                     rail_cpp::spelled_out);
      } else {
        // No command table (a bare state): the button shows, a click has nothing to run.
        (void)zui::actions::rail_button(
            r, rect, zui::actions::rail_item(framework, app.keymap, lit, size.roomy, rail_cpp::spelled_out));
      }
    });
  });
}

void snap_controls(gui::Region& row, App& app) {
  const auto zoom = static_cast<float>(app.front.camera.zoom);
  const std::string label = snap::toggle_label(app.snap, app.tool, zoom);
  const gui::Response toggle = zui::widgets::toggle_button(row, rail_cpp::glyph_text("magnet") + "  " + label, app.snap);
  if (gui::AccessNode* node = row.ctx().access_node(toggle.id)) node->label = label;
  (void)zui::container::backing_on_hover_text(row, toggle, snap::toggle_hover(app.tool, zoom));
  if (toggle.clicked) snap::flip(app);

  const gui::Response chevron = zui::widgets::ghost_button(row, rail_cpp::glyph_text("chevron"));
  if (gui::AccessNode* node = row.ctx().access_node(chevron.id)) node->label = "Snap to";
  std::vector<zui::menu::Item> items;
  items.push_back(zui::menu::Item::heading("Snap to"));
  for (const snap::Target& target : snap::targets) {
    zui::menu::Item item = zui::menu::Item::action(snap::item_id(target), std::string(target.label), "");
    item.checked = snap::checked(app.library, target);
    items.push_back(std::move(item));
  }
  const zui::menu::MenuOutput out = zui::menu::Menu::button_items_output(row.ctx(), chevron, items);
  if (out.chosen) snap::pick(app, out.chosen->id);
}

}  // namespace tavelo::app::panels
