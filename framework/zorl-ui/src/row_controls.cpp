/*
 * Builds the text inputs and dropdowns used in rows and ties each one to focus tracking,
 * accessibility and the published click points. Text editors share margins, fill and ink, and
 * editor_with runs the fixed sequence of steps that follows the edit itself. Every dropdown goes
 * through dropdown_menu_width, which shows the combo, handles Escape and focus, and runs a
 * callback that adds the options. The callers' callbacks record the pick, either in a returned
 * Picked or directly in the caller's index.
 */
#include "zorl/ui/row_controls.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "zorl/gui/bevels.hpp"
#include "zorl/gui/combo.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/feedback.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/look/text.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/settings_search.hpp"
#include "zorl/ui/surface.hpp"
#include "zorl/ui/value_focus.hpp"

namespace zorl::ui::fields {

namespace m = theme::measure;
using gui::Vec2;
using theme::Tokens;

namespace {

// The left and right inner margin of every field (9 in both token sets).
float field_margin(const Tokens& t) { return t.metric_08; }

// An unbounded or NaN width becomes 0 rather than the widest possible field, and a negative one is
// raised to 0.
float usable_width(float w) { return std::isfinite(w) ? std::fmax(w, 0.0f) : 0.0f; }

// Clamped before the cast, because converting an out-of-range float to an integer is undefined:
// 9.4 gives 9, 200 gives 127. NaN passes through clamp unchanged, hence the separate test.
std::int8_t toolkit_margin(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int8_t>(std::clamp(std::round(v), -128.0f, 127.0f));
}

Color field_fill(const Tokens& t) { return t.borders.bevel ? t.field : t.control_fill; }

// Does nothing in themes without bevels. Otherwise the bevel is drawn one unit inside the field's
// rectangle on every side, over the field already painted, so it must follow the edit.
void sunken_bevel(Region& ui, const Tokens& t, const Response& r) {
  if (!t.borders.bevel) return;
  theme::WidgetState state = gui::widget_state(ui.ctx(), r);
  state.rect = {{r.rect.min.x + 1, r.rect.min.y + 1}, {r.rect.max.x - 1, r.rect.max.y - 1}};
  t.input_bevel(ui.painter(), state);
}

void announce_text(Region& ui, const Response& r, gui::Role role, std::string_view text) {
  gui::AccessNode& node = ui.ctx().publish_node(r.id, role);
  node.label = std::string(layout::label(ui));
  node.value = std::string(text);
  node.disabled = !ui.enabled();
  node.focusable = true;
  node.bounds = r.rect;
}

// True for empty text too, which lets a caller treat a missing label and a blank one alike.
bool only_blanks(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Releases and presses with any modifier held do not match, so those events stay in the input when
// this is used as a filter for take.
bool unmodified_press(const gui::InputEvent& e, gui::Key key) {
  const auto* k = std::get_if<gui::event::Key>(&e);
  return k != nullptr && k->pressed && k->key == key && !k->modifiers.any();
}

// Label "Units" and option "mm" give "dialog:Units:mm". Two options with the same text under one
// label share a name, and a lookup by name then finds the one published last.
std::string option_name(std::string_view label, std::string_view option) {
  std::string name = "dialog:";
  name += label;
  name += ':';
  name += option;
  return name;
}

}  // namespace

// Built from a fixed name and not from a region's id, so code that has no region at hand can reach
// the same memory slot.
WidgetId focused_editor_id() { return WidgetId::named("zorl_focused_editor"); }
WidgetId value_fields_id() { return WidgetId::named("zorl_value_fields"); }

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): the two bytes of "é", C3 A9,
// count as 1. Malformed text is not detected.
std::size_t scalar_count(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

gui::TextMargins rise_margins(float rise) {
  // Twice the rise, because extra margin on one side moves centred text by only half of it. A rise
  // of 1.5 gives 3 at the bottom and 0 at the top; a rise of -1 gives 2 at the top.
  const float e = std::isnan(rise) ? 0.0f : std::clamp(std::round(2 * rise), -24.0f, 24.0f);
  gui::TextMargins out;
  out.top = static_cast<std::int8_t>(std::fmax(-e, 0.0f));
  out.bottom = static_cast<std::int8_t>(std::fmax(e, 0.0f));
  return out;
}

std::int8_t reserved_right_margin(float margin, float reserve) {
  const int h = toolkit_margin(margin);
  if (!(reserve > 0)) return static_cast<std::int8_t>(h);
  // Added as int and then capped, so the sum cannot wrap in eight bits: 9 + 125 is 134 and becomes
  // 127. A zero, negative or NaN reserve leaves the plain margin.
  return static_cast<std::int8_t>(std::min(127, h + toolkit_margin(reserve)));
}

gui::TextEdit text_input(Region& ui, gui::TextEdit edit, const gui::FontId& font) {
  const Tokens t = Tokens::get();
  const std::int8_t h = toolkit_margin(field_margin(t));
  const gui::TextMargins v = rise_margins(::zorl::look::text::cap_ink_rise(ui.ctx(), font));
  edit.margins = {h, h, v.top, v.bottom};
  edit.min_height = m::control_height(t);
  return edit;
}

// Runs the edit first, since the steps after it need its response and the text as typed this
// frame. The callback must edit the same string that is passed here, because the counts, the menu
// and the announced value are all read from it.
EditorResult editor_with(Region& ui, std::string& text, bool numeric, const AddEdit& add_edit) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  gui::TextEditOutput out = add_edit(ui);
  Response& r = out.response;
  const bool focused = ctx.has_focus(r.id);
  if (focused) {
    ctx.memory().temp<WidgetId>(focused_editor_id()) = r.id;
    keyboard_focus::note_focused_text(ctx, r.id, scalar_count(text));
  }
  text_menu::menu(ui, r, text, false);
  if (focused) settings_search::note_key_sink(ctx);
  // Fields are collected only if the list already exists in memory; find_temp is the test, so that
  // an ordinary frame does not start a list nobody asked for.
  if (numeric && ui.enabled() && ctx.memory().find_temp<ValueFields>(value_fields_id()) != nullptr) {
    ctx.memory().temp<ValueFields>(value_fields_id()).emplace_back(r.id, scalar_count(text));
  }
  gui::number_focus(ui, r);
  sunken_bevel(ui, t, r);
  announce_text(ui, r, gui::Role::TextInput, text);
  layout::publish_geometry(ui, r);
  bool completed = false;
  // Completion comes before note_numeric_edit because its result is an argument there. It is
  // skipped when no expression language is set for the context.
  if (numeric) {
    if (const auto language = expressions(ctx)) completed = language->complete(ui, r, text);
    value_focus::note_numeric_edit(ui, r, text, out.changed, completed);
    value_focus::note_value_focus(ctx, r);
  }
  // A submit in the frame of a completion is dropped, so accepting a suggestion does not also
  // commit the field. The response's own changed flag is read last, to include a mark made after
  // the edit returned.
  return {!completed && out.submitted, out.changed || r.changed, r};
}

EditorResult editor_reserving(Region& ui, std::string& text, std::string_view hint, bool numeric, float reserve) {
  return editor_with(ui, text, numeric, [&](Region& region) {
    const Tokens t = Tokens::get();
    const gui::FontId font{m::control_text_size(t), "monospace"};
    gui::TextEdit edit = text_input(region, gui::TextEdit{}, font);
    edit.hint = std::string(hint);
    edit.font = font;
    const Color fill = field_fill(t);
    edit.fill = fill;
    edit.text_color = theme::readability::typed_ink(fill, t.text);
    // Must follow text_input, which sets both side margins; the right one is widened here so that
    // typed text stays clear of whatever the caller draws over the reserved strip.
    edit.margins.right = reserved_right_margin(field_margin(t), reserve);
    edit.width = usable_width(region.available().width());
    return gui::text_edit(region, text, edit);
  });
}

Edited text_field(Region& region, std::string& text, std::string_view hint) {
  const EditorResult r = editor_reserving(region, text, hint, false, 0);
  return {r.submitted, r.changed};
}

Response text_box(Region& ui, std::string& text, const TextBox& box) {
  const Tokens t = Tokens::get();
  const gui::FontId font = box.font.value_or(gui::FontId{m::control_text_size(t), "monospace"});
  const float available = ui.available().width();
  const float limit = box.width.value_or(std::numeric_limits<float>::infinity());
  // The smaller of the asked and available widths: 200 asked with 150 free gives 150. With no
  // width asked and unbounded room the result is 0, not infinity.
  const float w = usable_width(std::isnan(available) ? limit : std::fmin(limit, available));
  gui::TextEdit edit;
  // A single row takes the margins that centre its capitals and the control's minimum height;
  // several rows take equal top and bottom margins and get their height from the row count.
  if (box.rows <= 1) {
    edit = text_input(ui, edit, font);
  } else {
    edit.rows = box.rows;
    const std::int8_t h = toolkit_margin(field_margin(t));
    const auto v = static_cast<std::int8_t>(std::trunc(m::space_6(t)));
    edit.margins = {h, h, v, v};
  }
  edit.hint = box.hint;
  edit.font = font;
  const Color fill = field_fill(t);
  edit.fill = fill;
  edit.text_color = theme::readability::typed_ink(fill, t.text);
  edit.width = w;
  edit.char_limit = box.max_chars;
  Response r = gui::text_edit(ui, text, edit).response;
  text_menu::menu(ui, r, text, false);
  if (ui.ctx().has_focus(r.id)) settings_search::note_key_sink(ui.ctx());
  sunken_bevel(ui, t, r);
  announce_text(ui, r, box.rows >= 2 ? gui::Role::MultilineTextInput : gui::Role::TextInput, text);
  layout::publish_geometry(ui, r);
  return r;
}

// ---- dropdowns ----

void dropdown_arrow(const gui::Painter& painter, const Rect& rect, const gui::WidgetVisuals&, bool) {
  // The arrow is the theme's dim chevron in every state of the button.
  gui::paint_chevron(painter, rect, Tokens::get().text_dim);
}

// Shared by all dropdowns here. The list callback adds the options and notes the pick itself; the
// response returned is that of the closed button, not of an option.
Response dropdown_menu_width(Region& ui, WidgetId id, std::string_view shown, bool keyboard_close,
                             const std::function<void(gui::ComboList&)>& list) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const std::string label(layout::label(ui));
  gui::Combo combo;
  combo.id = id;
  combo.shown = std::string(shown);
  combo.width = usable_width(ui.available().width());
  combo.max_list_height = 14 * m::space_24(t);
  combo.arrow = dropdown_arrow;
  combo.close_on_keyboard_pick = keyboard_close;
  const container::ShownCombo out = container::show_combo(combo, ui, list);
  const Response& r = out.response;
  if (out.shown) {
    // With the list showing, a plain Escape is taken out of the input, so that code later in the
    // frame does not act on it too, and focus goes back to the button.
    const auto escapes = ctx.take([](const gui::InputEvent& e) { return unmodified_press(e, gui::Key::Escape); });
    if (!escapes.empty()) ctx.request_focus(r.id);
  }
  const gui::Style& style = ui.style();
  // Drawn only when the theme gives active and inactive buttons the same outline, as focus would
  // otherwise not show in it.
  if (ctx.has_focus(r.id) && style.visuals.widgets.active.bg_stroke == style.visuals.widgets.inactive.bg_stroke) {
    ui.painter().rect_stroke(r.rect, gui::CornerRadii::same(t.control_radius), style.visuals.selection.stroke,
                             gui::StrokeKind::Inside);
  }
  layout::publish(ui, r, gui::Role::ComboBox);
  if (gui::AccessNode* node = ctx.access_node(r.id)) {
    // A dropdown without a usable label is announced by its shown value instead of by an empty
    // name.
    node->label = only_blanks(label) ? std::string(shown) : label;
    node->value = std::string(shown);
    node->focusable = true;
    node->clickable = true;
  }
  return r;
}

namespace {

Picked list_in_cell(Region& ui, WidgetId id, std::string_view shown, float width, std::span<const std::string> labels,
                    std::span<const std::string> tips, std::optional<std::size_t> current) {
  const Tokens t = Tokens::get();
  const std::string label(layout::label(ui));
  Picked out;
  const Rect cell = ui.place({usable_width(width), m::control_height(t)});
  auto in = ui.child_at(cell, gui::Layout::across().centred());
  in->style_mut().wrap_mode = gui::WrapMode::Truncate;
  out.response = dropdown_menu_width(*in, id, shown, false, [&](gui::ComboList& list) {
    // The button's text is cut to the cell, but the options are set to extend, so that long labels
    // stay whole in the list.
    list.region().style_mut().wrap_mode = gui::WrapMode::Extend;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const gui::ComboPick pick = list.option(labels[i], current == i);
      // Tips may be fewer than labels or empty; those options simply get no hover text.
      if (i < tips.size() && !tips[i].empty()) container::backing_on_hover_text(list.region(), pick.response, tips[i]);
      registry::publish_target(option_name(label, labels[i]), pick.response.rect);
      if (pick.picked) out.picked = i;
    }
  });
  return out;
}

}  // namespace

Picked dropdown_list(Region& ui, std::string_view id, std::string_view shown, float width,
                     std::span<const std::string> labels, std::span<const std::string> tips,
                     std::optional<std::size_t> current) {
  return list_in_cell(ui, ui.id().with(id), shown, width, labels, tips, current);
}

Picked dropdown_list(Region& ui, std::pair<std::string_view, std::size_t> id, std::string_view shown, float width,
                     std::span<const std::string> labels, std::span<const std::string> tips,
                     std::optional<std::size_t> current) {
  return list_in_cell(ui, ui.id().with_all(id.first, static_cast<std::uint64_t>(id.second)), shown, width, labels, tips,
                      current);
}

Response dropdown_indexed(Region& ui, std::string_view id, std::size_t& index, std::span<const std::string> labels,
                          bool keyboard_close) {
  gui::Context& ctx = ui.ctx();
  const std::string label(layout::label(ui));
  const std::size_t before = index;
  // An index past the end shows an empty button and marks no option, and it stays as it is until
  // something is picked.
  const std::string shown = index < labels.size() ? labels[index] : std::string();
  bool by_keyboard = false;
  Response r = dropdown_menu_width(ui, ui.id().with(id), shown, keyboard_close, [&](gui::ComboList& list) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const gui::ComboPick pick = list.option(labels[i], index == i);
      registry::publish_target(option_name(label, labels[i]), pick.response.rect);
      // Written during the loop, so options after the picked one are already compared with the new
      // index in this frame.
      if (pick.picked) index = i;
      if (keyboard_close && pick.by_keyboard && !pick.response.clicked) by_keyboard = true;
    }
  });
  // Picking the option already chosen is not a change. The response is a local copy, so the mark
  // is also passed to the context.
  if (index != before) {
    r.mark_changed();
    ctx.update_response(r);
  }
  // After a keyboard pick the focus returns to the button, and the plain Enter is consumed so that
  // it cannot act again on a widget handled later in the frame.
  if (by_keyboard) {
    ctx.request_focus(r.id);
    (void)ctx.take([](const gui::InputEvent& e) { return unmodified_press(e, gui::Key::Enter); });
  }
  return r;
}

Response dropdown(Region& region, std::string_view id_text, std::size_t& chosen, std::span<const std::string> options) {
  return dropdown_indexed(region, id_text, chosen, options, false);
}

}  // namespace zorl::ui::fields

