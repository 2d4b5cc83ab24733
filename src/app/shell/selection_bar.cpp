/*
 * Draws the floating bar for the front document's selection. The canvas rules answer which items
 * stand in its head and its tail, and each item becomes the thread swatch, a separator or a
 * command button. Commands run in the middle of drawing, so the selection can change between head
 * and tail. A pick in the thread menu is held back until the menu's rows are all drawn.
 */
#include "app/shell/selection_bar.hpp"

#include <optional>
#include <string>
#include <vector>

#include "app/canvas/paint.hpp"
#include "app/shell/canvas_areas.hpp"
#include "app/shell/pill_sep.hpp"
#include "app/state/canvas/area_rules.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/swatches.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace rules = ::tavelo::app::canvas;

namespace {
namespace selection_bar_detail {

constexpr float swatch_side = 30.0f;
// A disc 16 points across in the 30 point button leaves 7 points of button on each side.
constexpr float disc_radius = 8.0f;
constexpr float menu_swatch = 10.0f;
constexpr float menu_row_width = 220.0f;

zui::Rgb rgb_of(const tavelo::Rgb& c) { return {c.r, c.g, c.b}; }

// The thread's rows: a swatch and a list row each; answers the row clicked, if any.
std::optional<std::size_t> thread_rows(gui::Region& menu, const design::Design& design, ThreadIndex current) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  zui::layout::form_look(menu, t);
  menu.style_mut().spacing.item_spacing = {zorl::theme::measure::space_4(t), zorl::theme::measure::space_5(t)};
  std::optional<std::size_t> picked;
  for (std::size_t i = 0; i < design.threads.size(); ++i) {
    const design::Thread& thread = design.threads[i];
    const std::string label = ::tavelo::app::canvas::thread_label(thread);
    // Marked by index and not by colour, so of two threads with the same colour just the current
    // one is marked.
    const bool marked = i == current.value;
    (void)menu.scope(gui::Layout::across().centred(), [&](gui::Region& row) {
      const gui::Response swatch = zui::swatches::swatch(row, rgb_of(thread.rgb), menu_swatch, marked, label);
      (void)zui::container::backing_on_hover_text(row, swatch, label);
      // The swatch and the row beside it answer alike. The index is only noted here, as the loop
      // is still reading the design's threads.
      if (swatch.clicked) picked = i;
      if (ui::widgets::list_choice(row, label, marked, menu_row_width).clicked) picked = i;
    });
  }
  return picked;
}

void thread_swatch(gui::Region& row, App& app) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const design::Design& design = app.front.design;
  const ThreadIndex current = rules::current_thread(design, app.front.selection);
  const gui::Response r = row.allocate({swatch_side, swatch_side}, gui::Sense::clicks());
  zui::widgets::paint_button_bg(row, r.rect, r, false);
  const gui::Vec2 c = gui::centre_of(r.rect);
  const tavelo::Rgb colour = design.thread(current).rgb;
  row.painter().add(gui::shape::Circle{c, disc_radius, gui::Color{colour.r, colour.g, colour.b, 255}, {}});
  // An outline without a fill over the filled disc, so that a thread coloured like the button
  // still shows an edge.
  row.painter().add(gui::shape::Circle{c, disc_radius, {}, {1.0f, t.control_border}});
  zui::widgets::name(row, r, gui::Role::Button, std::nullopt, "Thread");
  (void)zui::container::backing_on_hover_text(row, r, "Thread");

  const zui::container::Container kind = zui::container::Container::make(row.ctx(), zui::container::ContainerKind::Pill);
  zui::container::BackingPopup popup = kind.menu(r);
  // Declared outside the menu's drawing, so the pick is still there once the menu is done.
  std::optional<std::size_t> picked;
  (void)popup.show(row, [&](gui::Region& menu) { picked = thread_rows(menu, design, current); });
  // After every row, so a click on the current thread applies it all the same.
  if (picked) {
    set_selected_color(app, ThreadIndex{*picked});
    // The popup is closed by hand after a pick; without one it is left as it was.
    zui::container::close(row.ctx(), popup.id);
  }
}

void command_button(gui::Region& row, App& app, rules::BarItem item) {
  const auto b = rules::bar_button(item);
  // An item the rules have no button for draws nothing.
  if (!b) return;
  std::vector<std::string> keys;
  for (const std::string_view id : b->keys) {
    // An empty id adds no key, so the hint joins only those that are set.
    if (!id.empty()) keys.push_back(areas::key_text(app, id));
  }
  const std::string hover = rules::hover_text(b->label, rules::joined_hint(keys));
  if (areas::icon_button(row, b->icon, hover, b->state).clicked) app.command(b->command);
}

void item(gui::Region& row, App& app, rules::BarItem it) {
  switch (it) {
    case rules::BarItem::Thread: thread_swatch(row, app); return;
    case rules::BarItem::Separator: canvas::sep(row); return;
    // An item other than these two needs no case here, just its row in bar_button.
    default: command_button(row, app, it); return;
  }
}

}  // namespace selection_bar_detail
}  // namespace

void selection_bar(gui::Region& ui, App& app) {
  using namespace selection_bar_detail;
  areas::floating_bar(ui, "selection_bar", 6.0f, 4.0f, [&](gui::Region& row) {
    // This list is made from the selection as it stood before any click in the bar. If a command
    // here leaves two of five objects selected, the head still finishes as made for five, while
    // the tail is made for two.
    for (const rules::BarItem it : rules::bar_head(app.front.selection.size(), selection_is_one_group(app))) {
      item(row, app, it);
    }
    // Read again: Group or Ungroup may have changed the selection in this frame.
    for (const rules::BarItem it : rules::bar_tail(app.front.selection.size())) item(row, app, it);
  });
}

}  // namespace tavelo::app::shell
