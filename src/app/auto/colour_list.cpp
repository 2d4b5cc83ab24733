/*
 * Draws a row for each colour of the preview's analysis, then the merges already made, then the
 * thread picker while one is open. The rows don't change the settings themselves: they fill in one
 * ColourRequests, which is applied after the last row, so the lists being walked stay as they are
 * during the loops. The picker follows the same pattern with a PickerAnswer. The colour it is open
 * for and its filter text live in the AutoState, and so last from frame to frame.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/auto/auto.hpp"
#include "app/state/auto/auto_column.hpp"
#include "app/state/auto/auto_state.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/menu.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/swatches.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app {
namespace auto_ {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace colour_list_detail {

using autodigitize::ColourEdit;
using tavelo::ui::widgets::Lines;
using tavelo::ui::widgets::text_label;

constexpr float chip_size = 16.0f;
constexpr float small_size = 11.0f;
constexpr float label_size = 12.5f;
constexpr float menu_button = 26.0f;
constexpr float picker_height = 180.0f;

constexpr float line = 26.0f;  // the rows' height: the menu button's

zui::Rgb ui_rgb(Rgb c) { return {c.r, c.g, c.b}; }

// Draws an item `size` high centred in a slot `width` by `height` of the row: rows in a
// scroll area have no height of their own to centre their items in.
template <class F>
decltype(auto) centred(gui::Region& row, float width, float size, float height, F&& draw) {
  // The whole slot is reserved first, so the row moves on by `width` whatever `draw` puts in the
  // cell. The cell then starts lower by half the spare height: a 16-point item in a 26-point row
  // drops (26 - 16) / 2 = 5 points. Rounding keeps the drop a whole number of points.
  const gui::Rect slot = row.place({width, height});
  const float drop = std::round((height - size) / 2.0f);
  auto cell = row.child_at({{slot.min.x, slot.min.y + drop}, {slot.max.x, slot.max.y}}, gui::Layout::down());
  return std::forward<F>(draw)(*cell);
}

void centred_chip(gui::Region& row, Rgb colour, float size, float height) {
  centred(row, size, size, height, [&](gui::Region& cell) { chip(cell, colour, size); });
}

// Text needs no cell of its own: text_label is given the row's height and places the line within
// it.
gui::Response centred_text(gui::Region& row, std::string_view text, float size, gui::Color colour, float height) {
  return text_label(row, text, {size, ""}, colour, Lines::One, height);
}

// A one-line label `width` wide, cut short with an ellipsis when it does not fit.
void cut_label(gui::Region& row, std::string_view text, float width) {
  // The label gets a child region of exactly the slot, so that the cut falls at `width` and not at
  // the end of the row, where the menu button still has to go.
  const gui::Rect slot = row.place({width, line});
  auto cell = row.child_at(slot, gui::Layout::down());
  (void)text_label(*cell, text, {label_size, ""}, zorl::theme::Tokens::get().text, Lines::Cut, line);
}

// The thread's swatch, its label and the menu of what else may be done with the colour.
void thread_part(gui::Region& row, const autodigitize::Analysis& analysis, const std::vector<ColourIndex>& targets,
                 const ColourRow& colour, ColourRequests& requests) {
  // The swatch's cell is its size and 6 points more.
  const gui::Response swatch = centred(row, 16.0f, 16.0f, line, [&](gui::Region& cell) {
    // The drawn size of 10 and the 6 points more make up the 16-point slot asked for above, so
    // these numbers have to change together.
    return zui::swatches::swatch(cell, ui_rgb(colour.thread.rgb), 10.0f, false, colour.label);
  });
  (void)zui::container::backing_on_hover_text(row, swatch, "Choose another thread");
  if (swatch.clicked) requests.picker = colour.colour;

  // Holds back 70 points for the menu button and the gaps: with 300 points left the label gets
  // 230. Below 130 points of room the floor of 60 takes over, so the label never shrinks to
  // nothing.
  cut_label(row, colour.label, std::max(row.available().width() - 70.0f, 60.0f));

  const gui::Rect at = row.place({menu_button, menu_button});
  zui::actions::IconItem item;
  item.icon = "chevron";
  item.label = fmt::format("More for {}", colour.label);
  item.tooltip = "More for this colour";
  // The id is salted with the colour's index, which gives each row's menu button an id of its own.
  const gui::Response more = zui::actions::icon_button_with_id(row, at, row.id().with("colour more").with(colour.index),
                                                               item);

  // Each entry's id comes back as the chosen id when it is picked, and menu_request turns it into
  // a request. The ids are therefore what ties a menu line to its effect; the labels are only
  // shown.
  std::vector<zui::menu::Item> merges;
  for (const MenuEntry& entry : merge_entries(analysis, targets, colour.index)) {
    merges.push_back(zui::menu::Item::action(entry.id, entry.label, ""));
  }
  const std::vector<zui::menu::Item> items = {
      zui::menu::Item::action(std::string(pick_id), "Choose another thread\u2026", ""),
      zui::menu::Item::submenu(std::string(merge_menu_id), "Sew it as part of", "", std::move(merges)),
      zui::menu::Item::action(std::string(drop_id), "Don't sew this colour", ""),
  };
  const zui::menu::MenuOutput out = zui::menu::Menu::button_items_output(row.ctx(), more, items);
  if (out.chosen) menu_request(requests, analysis, colour, out.chosen->id);
}

void colour_row(gui::Region& ui, const autodigitize::Analysis& analysis, const std::vector<ColourIndex>& targets,
                const ColourRow& colour, ColourRequests& requests) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  auto row = ui.child(gui::Layout::wrapping(), fmt::format("colour {}", colour.index));
  centred_chip(*row, colour.colour, chip_size, line);
  (void)centred_text(*row, "\uE13A", small_size, t.text_dim, line);
  // Only a sewn colour has a thread to change or merge. An unsewn one gets a dimmed label and a
  // button that brings it back.
  if (!colour.unsewn) {
    thread_part(*row, analysis, targets, colour, requests);
    return;
  }
  (void)centred_text(*row, colour.label, label_size, t.form_dim, line);
  if (zui::widgets::secondary_button(*row, "Sew it").clicked) {
    // The background is asked for with a plain flag, while any other colour has to say which one
    // it is.
    if (colour.background) {
      requests.background = true;
    } else {
      requests.sew_again = colour.colour;
    }
  }
}

// Walks the edits in the options, not the analysis, and shows only those that hold a Merge. Other
// edits are skipped without using up a number: for a different edit followed by two merges, the
// rows are named "merge 0" and "merge 1".
void merge_rows(gui::Region& ui, const autodigitize::AutoOpts& opts, ColourRequests& requests) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  std::size_t n = 0;
  for (const ColourEdit& e : opts.colour_edits) {
    const auto* merge = std::get_if<ColourEdit::Merge>(&e.edit);
    if (merge == nullptr) continue;
    auto row = ui.child(gui::Layout::wrapping(), fmt::format("merge {}", n++));
    centred_chip(*row, merge->from, chip_size, line);
    (void)centred_text(*row, "sews as part of", small_size, t.form_dim, line);
    centred_chip(*row, merge->into, chip_size, line);
    // Undoing a merge makes the same request as "Sew it" does for an unsewn colour, naming the
    // colour that was merged away.
    if (zui::widgets::secondary_button(*row, "Undo").clicked) requests.sew_again = merge->from;
  }
}

}  // namespace colour_list_detail
}  // namespace

void colour_list(gui::Region& ui, App& app) {
  namespace d = colour_list_detail;
  AutoState& state = app.front.auto_state();
  // The analysis lives inside the preview, so without one neither the rows nor the picker can be
  // drawn.
  if (!state.preview) return;
  const autodigitize::Analysis& analysis = state.preview->analysis;
  const std::vector<ColourIndex> targets = merge_targets(analysis);
  ColourRequests requests;
  for (const ColourRow& row : colour_rows(analysis)) d::colour_row(ui, analysis, targets, row, requests);
  d::merge_rows(ui, app.auto_settings, requests);
  // Comes after the last use of `analysis` and `targets`, because it is given the state that holds
  // the analysis. It also comes before the picker check, so whatever it changes in picker_colour
  // already counts this frame.
  apply_requests(app.auto_settings, state, requests);

  if (!state.picker_colour) return;
  const production::Palette* chart = preferred_chart(app);
  if (!chart) return;
  const Rgb colour = *state.picker_colour;
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  // Filled in by the callback below and acted on once the row is finished. Without a click it
  // keeps its defaults, and apply_pick is still called with them.
  PickerAnswer answer;
  tavelo::ui::widgets::filled_row(ui, t.nav_field, std::nullopt, 10.0f, 10.0f,
                                  [&](gui::Region& inner) { answer = thread_picker(inner, app, colour, *chart); });
  apply_pick(app.auto_settings, state, answer.thread, answer.close);
}

// Reports a close from the header or a thread from the list, and leaves applying either to the
// caller. The filter text is the one thing it edits in place; since the box comes before the
// candidates are worked out, the list already follows what was typed this frame.
PickerAnswer thread_picker(gui::Region& ui, App& app, Rgb colour, const production::Palette& chart) {
  namespace d = colour_list_detail;
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  AutoState& state = app.front.auto_state();
  PickerAnswer answer;
  {
    auto header = ui.child(gui::Layout::across());
    // Chip, title and button are all given this height so that they line up: the 16-point chip
    // drops (32 - 16) / 2 = 8 points.
    constexpr float close_size = 32.0f;
    d::centred_chip(*header, colour, d::chip_size, close_size);
    (void)d::text_label(*header, fmt::format("A thread from {}", chart.name), {d::label_size, "ui-semibold"}, t.text,
                        d::Lines::One, close_size);
    if (tavelo::ui::widgets::icon_button_sized(*header, "\uE4F6", "Close", 2, close_size).clicked) answer.close = true;
  }
  {
    zui::fields::TextBox box;
    box.hint = "Name or number";
    // Negative room becomes 0, and so does NaN, since std::fmax returns the operand that is a
    // number.
    box.width = std::fmax(ui.available().width(), 0.0f);
    box.font = ui.style().font(gui::TextStyle::Body);
    const gui::Response r = zui::widgets::text_box(ui, state.picker_filter, box);
    zui::widgets::name_with_text(ui, r, gui::Role::TextInput, "Find a thread by name or number", state.picker_filter);
  }
  const std::vector<Candidate> candidates = picker_candidates(chart, colour, state.picker_filter);
  gui::ScrollArea area;
  area.id_salt = "thread-pick";
  // At 26 points a row, fewer than seven candidates show before the list scrolls.
  area.max_height = d::picker_height;
  (void)gui::scroll_area(ui, area, [&](gui::Region& list) {
    for (const Candidate& c : candidates) {
      auto row = list.child(gui::Layout::across());
      d::centred_chip(*row, c.entry->rgb, 14.0f, d::line);
      // Measured after the chip has taken its place, so the choice fills the rest of the row and
      // can be clicked along all of it.
      const float width = std::fmax(row->available().width(), 0.0f);
      if (tavelo::ui::widgets::list_choice(*row, candidate_text(c), false, width).clicked) {
        answer.thread = chart.thread(*c.entry);
      }
    }
  });
  return answer;
}

}  // namespace auto_
}  // namespace tavelo::app
