/*
 * Draws the zoom and view pills as floating bars of icon buttons over the canvas. Zoom buttons
 * mostly go through the app's named commands, while the percentage changes the camera directly and
 * the view toggles flip flags in the app in place. State is read afresh on each pass, so enabled,
 * checked and percentage displays follow it without being stored here.
 */
#include "app/shell/pills.hpp"

#include <optional>
#include <string>
#include <vector>

#include "app/shell/canvas_areas.hpp"
#include "app/shell/pill_sep.hpp"
#include "app/shell/sheet_text.hpp"
#include "app/state/canvas/area_rules.hpp"
#include "ui/look.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/menu.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace rules = ::tavelo::app::canvas;

namespace {
namespace pills_detail {

// A fixed slot, so the buttons beside the percentage do not shift when its text grows from two
// digits to three.
constexpr gui::Vec2 percent_slot{52.0f, 30.0f};

// A command button of the zoom pill, greyed and inert unless `enabled`.
void command_button(gui::Region& row, App& app, std::string_view icon, std::string_view label,
                    std::string_view command, bool enabled) {
  const std::string hover = rules::hover_text(label, areas::key_text(app, command));
  bool clicked = false;
  if (enabled) {
    clicked = areas::icon_button(row, icon, hover, 2).clicked;
  } else {
    (void)row.scope(row.layout(), [&](gui::Region& off) {
      // Disabled inside a scope of its own, so the buttons drawn after it in the same row stay
      // usable. `clicked` is not touched on this path, so the command cannot run.
      off.disable();
      (void)areas::icon_button(off, icon, hover, 2);
    });
  }
  if (clicked) app.command(command);
}

void percentage(gui::Region& row, App& app) {
  zorl::canvas::Camera2d& camera = app.front.camera;
  const std::string text = rules::zoom_text(camera.zoom);
  // The slot only reserves space and senses hovering; the button drawn into its rectangle is the
  // one that reports the click.
  const gui::Response slot = row.allocate(percent_slot, gui::Sense::hover());
  const gui::Response r = zui::actions::button_at(row, "zoom percentage", slot.rect, text, zui::actions::ButtonKind::Ghost);
  // There may be no access node for the button, hence the test. When there is one, the label puts
  // "Zoom" before the bare percentage.
  if (gui::AccessNode* node = row.ctx().access_node(r.id)) node->label = "Zoom " + text;
  (void)zui::container::backing_on_hover_text(row, r, "Reset to 100%");
  if (r.clicked) rules::reset_zoom(camera);
}

}  // namespace pills_detail
}  // namespace

void zoom_pill(gui::Region& ui, App& app) {
  using namespace pills_detail;
  areas::floating_bar(ui, "zoom_pill", 4.0f, 4.0f, [&](gui::Region& row) {
    command_button(row, app, "zoom_out", "Zoom out", "view.zoom_out", true);
    percentage(row, app);
    command_button(row, app, "zoom_in", "Zoom in", "view.zoom_in", true);
    canvas::sep(row);
    // Needs a selection to fit, just as the previous view further down needs an entry in the
    // camera's history; otherwise the button stays in place but greyed, so the pill keeps its
    // width.
    command_button(row, app, "fit_selection", "Fit the selection", "view.fit_selection",
                   !app.front.selection.empty());
    command_button(row, app, "fit_content", "Fit the design", "view.fit_design", true);
    command_button(row, app, "fit", "Fit the hoop", "view.fit_hoop", true);
    command_button(row, app, "previous_view", "Previous view", "view.previous", !app.front.camera.history.empty());
  });
}

void view_pill(gui::Region& ui, App& app, bool compact) {
  areas::floating_bar(ui, "view_pill", 4.0f, 4.0f, [&](gui::Region& row) {
    if (!compact) {
      for (const rules::ViewToggle& v : rules::view_toggles) {
        // A reference into the app's state, so the assignment after the click is the whole update.
        // The icon was drawn with the old value and shows the new one on the next pass.
        bool& flag = rules::view_flag(app, v.flag);
        if (areas::icon_button(row, v.icon, v.hover, flag ? 1 : 0).clicked) flag = !flag;
      }
      // Leaves only the function that fills the bar; the menu form below is for compact mode.
      return;
    }
    const std::string text =
        sheet_text::glyph_of("eye") + "  View " + sheet_text::glyph_of("chevron");
    const gui::Response r = zui::widgets::ghost_button(row, text);
    if (gui::AccessNode* node = row.ctx().access_node(r.id)) node->label = "View";
    std::vector<zui::menu::Item> items;
    for (std::size_t i = 0; i < rules::view_toggles.size(); ++i) {
      const rules::ViewToggle& v = rules::view_toggles[i];
      // The toggle's index travels through the menu as the item's id, and view_item_index turns
      // the chosen id back into it. Both ends must use the same view_toggles order.
      zui::menu::Item item = zui::menu::Item::action(
          rules::view_item_id(i), std::string(rules::menu_label(v.hover)),
          std::string(ui::kit::look::ICONS.glyph_name(sheet_text::glyph_of(v.icon))));
      item.checked = rules::view_flag(app, v.flag);
      items.push_back(std::move(item));
    }
    const zui::menu::MenuOutput out = zui::menu::Menu::button_items_output(row.ctx(), r, items);
    if (out.chosen) {
      // An id that maps to no toggle gives an empty result and changes nothing.
      if (const auto index = rules::view_item_index(out.chosen->id)) {
        bool& flag = rules::view_flag(app, rules::view_toggles[*index].flag);
        flag = !flag;
      }
    }
  });
}

}  // namespace tavelo::app::shell
