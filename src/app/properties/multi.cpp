/*
 * Draws the shared cards from one MultiView, a summary of the front design and its selection. A
 * pick is applied before the next card is drawn, and the view is built again after a change of
 * stitch type so the settings card matches the objects. That card edits a working copy of the
 * reference parameters and notes the rows changed in a Mixed; write_back receives both at the end.
 * Picking a group member ends the frame early.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/properties/cards.hpp"
#include "app/state/properties/properties_multi.hpp"
#include "production/units.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::properties {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace multi_rows_detail {

gui::Response text_line(gui::Region& ui, std::string_view text, const gui::FontId& font, gui::Color colour) {
  gui::TextFormat format;
  format.font = font;
  // The floor of 40 keeps the wrap width usable in a narrow region: with 25 points left the text
  // still wraps at 40.
  format.wrap_width = std::fmax(ui.available().width(), 40.0f);
  const auto galley = gui::layout(ui.ctx(), text, format);
  const gui::Response r = ui.allocate(galley->size(), gui::Sense::hover());
  ui.painter().text(r.rect.min, galley, colour);
  // The text is painted straight onto the region, so it has to be named here for accessibility
  // tools to find it.
  zui::widgets::name(ui, r, gui::Role::Label, std::nullopt, text);
  return r;
}

void heading(gui::Region& ui, const MultiView& view) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  {
    auto row = ui.child(gui::Layout::wrapping());
    (void)text_line(*row, view.title, {15.0f, "ui-semibold"}, t.text);
    (void)text_line(*row, view.stitches, {11.0f, ""}, t.text_dim);
  }
  zui::sections::add_space(ui, 4.0f);
  (void)zui::sections::divider(ui, "hairline");
}

// The group members card; the member picked, if any.
std::optional<ObjectId> members_card(gui::Region& ui, const MultiView& view) {
  // Only noted while the buttons are drawn; the caller changes the selection once the card is
  // complete.
  std::optional<ObjectId> picked;
  (void)tavelo::ui::widgets::card_showing(ui, "card_group_members", "In this group", "", true, [&](gui::Region& body) {
    outcome(body, "Pick one to change its own settings; it stays in the group.");
    for (const Member& m : view.members) {
      const gui::Response r = zui::widgets::secondary_button(body, m.label);
      (void)zui::container::backing_on_hover_text(body, r, m.tooltip);
      if (r.clicked) picked = m.id;
    }
  });
  return picked;
}

std::optional<Style> style_card(gui::Region& ui, const MultiView& view) {
  const std::optional<std::optional<Style>> chosen = tavelo::ui::widgets::card_showing(
      ui, "card_style_multi", "Stitch type", view.style_summary, true,
      [&](gui::Region& body) { return style_tiles(body, view.allowed, view.common_style); });
  // The outer optional is empty when the card gave no result, the inner one when no tile was
  // clicked; the caller sees both as no pick.
  return chosen ? *chosen : std::nullopt;
}


}  // namespace multi_rows_detail

bool multi_selection(Region& ui, App& app) {
  const bool inches = app.library.units == production::Units::Inches;
  MultiView view = multi_view(app.front.design, app.front.selection, inches);
  multi_rows_detail::heading(ui, view);

  if (view.one_group) {
    if (const std::optional<ObjectId> picked = multi_rows_detail::members_card(ui, view)) {
      pick_member(app, *picked);
      // The view still describes the selection before the pick, so drawing or writing back any
      // further would act on the wrong objects.
      return false;
    }
  }

  thread_card(ui, app);

  if (!view.allowed.empty()) {
    if (const std::optional<Style> style = multi_rows_detail::style_card(ui, view)) {
      (void)apply_style(app, *style);
      // The settings card below shows the objects as they now are.
      view = multi_view(app.front.design, app.front.selection, inches);
    }
  }

  if (!view.settings_card) return true;
  // The rows change this copy and never the objects; touched starts clear and tells write_back
  // which values were really set.
  Params working = view.reference;
  Mixed touched;
  const std::vector<design::Thread> threads = app.front.design.threads;
  std::optional<SettingsAction> action;
  if (view.shared_style) {
    action = tavelo::ui::widgets::card_showing(
        ui, "card_stitch_multi", "Stitch settings", view.settings_summary, true, [&](gui::Region& body) {
          zui::sections::add_space(body, 2.0f);
          // Relies on common_style holding a value whenever shared_style is true.
          const SettingsAction a = settings_rows(body, *view.common_style, view.all_paths, view.direction, working,
                                                 threads, inches, view.mixed, touched, view.any_guide, std::nullopt);
          (void)zui::widgets::faint(body, "Changes apply to every selected object.");
          zui::sections::add_space(body, 6.0f);
          return a;
        });
  } else {
    (void)tavelo::ui::widgets::card_showing(ui, "card_stitch_multi", "Stitch settings", "", true, [&](gui::Region& body) {
      zui::sections::add_space(body, 2.0f);
      // Objects of different stitch types share only the angle row here, and its slider covers the
      // whole allowed range.
      const AngleRow row = direction_angle_row();
      zui::widgets::Param param;
      param.default_value = row.default_value;
      param.slider_range = {row.low, row.high};
      param.value_range = {row.low, row.high};
      param.label = std::string(row.label);
      param.help = std::string(row.tooltip);
      param.step = row.step;
      param.unit = zui::widgets::ParamUnit::Angle;
      // held_angle is true only for a change the person made, so drawing the row can't by itself
      // spread one angle over objects whose angles differ.
      if (held_angle(body, working.angle, param, view.mixed.angle)) touched.angle = true;
      (void)zui::widgets::faint(body, view.direction_note);
      zui::sections::add_space(body, 6.0f);
    });
  }

  // A button's action runs before the edited rows are written back. It is empty when the settings
  // rows weren't drawn.
  if (action) (void)apply_action(app, view, *action);
  (void)write_back(app, view, working, touched);
  return true;
}

}  // namespace tavelo::app::properties
