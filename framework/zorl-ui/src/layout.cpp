/*
 * Builds a form from rows of a label cell and a control cell, and publishes where each part landed
 * under names made from the row's label. A row reserves its whole rectangle first, splits it,
 * paints the label, then opens a child region over the control cell; finish_row closes that region
 * and publishes the rectangles. The label travels as a tag on the control's region, so a widget
 * drawn there can be published under the row's name without being handed it.
 */
#include "zorl/ui/layout.hpp"

#include <cmath>

#include "zorl/gui/bevels.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/settings_search.hpp"
#include "zorl/ui/text.hpp"

namespace zorl::ui::layout {

namespace m = theme::measure;
using gui::Vec2;
using theme::Tokens;

namespace {

// Joins "dialog:row:" and "Width" into "dialog:row:Width"; the reserve lets both parts go in
// without growing the string again.
std::string named(std::string_view prefix, std::string_view name) {
  std::string out;
  out.reserve(prefix.size() + name.size());
  out += prefix;
  out += name;
  return out;
}

// The theme's own line wins with its width and colour; a theme that sets none gets one point in
// the fallback colour.
gui::Stroke outline(const std::optional<theme::BorderLine>& role, gui::Color fallback) {
  if (role) return {role->width, role->color};
  return {1.0f, fallback};
}

}  // namespace

// Writes straight into the style of the region it is given, so open_form_scope passes a child
// region and not the caller's own.
void form_look(Region& ui, const Tokens& tokens) {
  gui::Style& style = ui.style_mut();
  style.spacing.interact_size.y = metrics::row_height();
  style.spacing.button_padding = {m::space_8(tokens), m::space_4(tokens)};
  style.text_styles[gui::TextStyle::Body] = {m::body_size(tokens), ""};
  style.text_styles[gui::TextStyle::Button] = {m::body_size(tokens), ""};
  style.text_styles[gui::TextStyle::Monospace] = {m::mono_size(tokens), "monospace"};

  gui::Visuals& v = style.visuals;
  // Both inks below are picked against the ground the text sits on, which depends on whether the
  // theme draws bevels. The typed ink comes first because the hint ink is worked out from it.
  const gui::Color ground = tokens.borders.bevel ? tokens.field : tokens.control_fill;
  const gui::Color typed = theme::readability::typed_ink(ground, tokens.text);
  v.weak_text_color = theme::readability::hint_ink(tokens, ground, typed);

  // A ratio that is not a number counts as too close.
  const bool apart = theme::contrast_ratio(tokens.form_primary, tokens.selected_bg) >= 1.5;
  // At a ratio of 1.4 the stroke turns to selected_ink; at 1.5 it keeps form_primary.
  v.selection.stroke = {1.0f, apart ? tokens.form_primary : tokens.selected_ink};
  v.selection.bg_fill = tokens.selected_bg;

  v.widgets.noninteractive.bg_stroke = outline(tokens.borders.tertiary, tokens.dialog_rule);
  const gui::Stroke control = outline(tokens.borders.control, tokens.control_border);
  // All four states get the same frame, ink and fill, and no expansion, so a control keeps its
  // size and outline when hovered, pressed or opened.
  for (gui::WidgetVisuals* w : {&v.widgets.inactive, &v.widgets.hovered, &v.widgets.active, &v.widgets.open}) {
    w->bg_stroke = control;
    w->fg_stroke.color = tokens.form_ink;
    w->bg_fill = tokens.control_fill;
    w->weak_bg_fill = tokens.control_fill;
    w->corner_radius = gui::CornerRadii::same(tokens.control_radius);
    w->expansion = 0;
  }
}

namespace detail {

// The caller owns the returned region and draws the form's rows in it. Item spacing is set here
// because form_look leaves it alone.
std::unique_ptr<Region> open_form_scope(Region& ui) {
  auto child = ui.child(ui.layout());
  child->set_tag(std::string(metrics::dense_form_tag));
  const Tokens tokens = Tokens::get();
  child->style_mut().spacing.item_spacing = {m::space_4(tokens), m::row_gap(tokens)};
  form_look(*child, tokens);
  child->style_mut().wrap_mode = gui::WrapMode::Truncate;
  return child;
}

// The name goes in twice: to the child itself, and as the tag that label() reads back when a
// widget is published.
std::unique_ptr<Region> open_named(Region& ui, std::string_view name) {
  auto child = ui.child(ui.layout(), name);
  child->set_tag(std::string(form_label_tag), std::string(name));
  return child;
}

std::unique_ptr<Region> open_tagged(Region& ui, std::string_view key, gui::TagValue value) {
  auto child = ui.child(ui.layout());
  child->set_tag(std::string(key), std::move(value));
  return child;
}

}  // namespace detail

// The view points into the region's tag, so it must not outlive that tag. Without a tag it is
// empty, and names built from it are the bare prefix.
std::string_view label(const Region& ui) {
  const std::string* name = ui.text_tag(form_label_tag);
  return name == nullptr ? std::string_view() : std::string_view(*name);
}

float fixed_label_width(float width) { return std::isfinite(width) ? std::fmax(width, 0.0f) : 0.0f; }

// Infinity and NaN become 0, and so does -5, while 120 stays 120. The finite test is needed
// because fmax alone would let infinity through.
float row_width(float available) { return std::isfinite(available) ? std::fmax(available, 0.0f) : 0.0f; }

// For a row from x 10 to 210 with a column of 80 and a gap of 8, the label spans 10 to 90 and the
// control 98 to 210. With a column of 0 the gap is dropped and the control takes the whole row.
// The fmin stops the control from starting past the row's right edge, so its width does not go
// negative.
RowCells row_cells(const Rect& row, float column, float gap) {
  RowCells cells;
  cells.row = row;
  cells.label = {row.min, {row.min.x + column, row.max.y}};
  const float g = column > 0 ? gap : 0.0f;
  // A right edge that is not a number leaves the control's left edge unbounded.
  cells.control = {{std::fmin(row.min.x + column + g, row.max.x), row.min.y}, row.max};
  return cells;
}

// In a strip starting at x 10, a column of 80 and a gap of 8 start the caption at 98, the same x
// row_cells gives the control.
Rect caption_cell(const Rect& strip, float column, float gap) {
  return {{std::fmin(strip.min.x + column + gap, strip.max.x), strip.min.y}, strip.max};
}

float row_height_now() { return metrics::row_height(); }

namespace {

// The row's label: one line in "dialog_label", cut with "…", its tooltip the row label
// tooltip in force or the whole label.
void paint_label(Region& ui, const Rect& cell, std::string_view label) {
  const Tokens tokens = Tokens::get();
  auto cell_region = ui.child_at(cell, gui::Layout::across().centred());
  gui::TextFormat format{{m::body_size(tokens), ""}};
  format.wrap_width = cell.width();
  format.max_rows = 1;
  // With a single row allowed, breaking inside a word lets a long word fill the cell up to the
  // cut.
  format.break_anywhere = true;
  const auto galley = gui::layout(ui.ctx(), label, format);
  const Vec2 size = galley->size();
  const Response r = cell_region->allocate(
      {std::isfinite(size.x) ? std::fmax(size.x, 0.0f) : 0.0f, std::isfinite(size.y) ? size.y : 0.0f},
      gui::Sense::hover());
  // Cut to the cell's width already: no clip of its own, which would cost a draw call a row.
  cell_region->painter().text(r.rect.min, galley, tokens.dialog_label);
  // The node carries the whole label, even where the painted text is cut.
  gui::AccessNode& node = ui.ctx().publish_node(r.id, gui::Role::Label);
  node.label = std::string(label);
  node.bounds = r.rect;
  const std::string* tip = ui.text_tag(row_label_tooltip_tag);
  container::backing_on_hover_text(*cell_region, r, tip != nullptr ? std::string_view(*tip) : label);
}

}  // namespace

namespace detail {

// The full height is reserved before anything is drawn, so the control cannot change the row's
// size. The result owns the open control region and has to go to finish_row once the control is
// drawn.
OpenRow sized_row(Region& ui, std::string_view label, float height) {
  const float w = row_width(ui.available().width());
  const Response reserved = ui.allocate({w, height}, gui::Sense::hover());
  const float column = metrics::label_column(ui, label, w);
  float gap = 0;
  if (column > 0) gap = metrics::label_gap(ui, w);
  OpenRow open;
  open.ui = &ui;
  open.name = label;
  open.cells = row_cells(reserved.rect, column, gap);
  if (column > 0) paint_label(ui, open.cells.label, label);
  open.control = ui.child_at(open.cells.control, gui::Layout::across().centred(), label);
  Region& control = *open.control;
  control.set_tag(std::string(form_label_tag), std::string(label));
  // The clip keeps a control from painting over the label or the next row, and the edit width
  // below makes a text field fill its cell.
  control.narrow_clip(open.cells.control);
  control.style_mut().spacing.text_edit_width = open.cells.control.width();
  return open;
}

// The control's region is closed before anything is published. The handle is the row's middle: x
// from 10 to 210 gives 110.
void finish_row(OpenRow& row) {
  row.control.reset();
  registry::publish_rect(named("dialog:row:", row.name), row.cells.row);
  registry::publish_rect(named("dialog:label:", row.name), row.cells.label);
  registry::publish_rect(named("dialog:control:", row.name), row.cells.control);
  const Rect& r = row.cells.row;
  registry::publish_handle(named("dialog:row:", row.name), {(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f});
}

}  // namespace detail

fields::Edited text_row(Region& ui, std::string_view label, std::string& text, std::string_view hint) {
  return row(ui, label, [&](Region& control) { return fields::text_field(control, text, hint); });
}

Response choice_row(Region& ui, std::string_view label, std::string_view id_text, std::size_t& chosen,
                    std::span<const std::string> options) {
  return row(ui, label, [&](Region& control) { return fields::dropdown(control, id_text, chosen, options); });
}

// The row's height must be known before it is reserved, so the value is laid out once to measure
// and again to paint. With a width of 300, a column of 100 and a gap of 8 it wraps at 192; the
// column and gap are taken as sized_row takes them, or the two layouts would wrap differently.
Response value_row(Region& ui, std::string_view label, std::string_view value) {
  const Tokens tokens = Tokens::get();
  const float w = row_width(ui.available().width());
  const float column = metrics::label_column(ui, label, w);
  const float gap = column > 0 ? metrics::label_gap(ui, w) : 0.0f;
  gui::TextFormat format{{m::body_size(tokens), ""}};
  format.wrap_width = std::fmax(w - column - gap, 0.0f);
  const auto galley = gui::layout(ui.ctx(), value, format);
  // A short value keeps the normal row height; a tall one grows the row by its text height plus
  // space_8.
  const float height = std::fmax(metrics::row_height(), galley->size().y + m::space_8(tokens));
  return sized_row(ui, label, height, [&](Region& control) {
    // Laid out again at the control's own width, which is the width measured above.
    gui::TextFormat wrapped = format;
    wrapped.wrap_width = control.available().width();
    const auto shown = gui::layout(ui.ctx(), value, wrapped);
    const Vec2 size = shown->size();
    const Response r = control.allocate(
        {std::isfinite(size.x) ? std::fmax(size.x, 0.0f) : 0.0f, std::isfinite(size.y) ? size.y : 0.0f},
        gui::Sense::hover());
    control.painter().text(r.rect.min, shown, tokens.form_ink);
    gui::AccessNode& node = ui.ctx().publish_node(r.id, gui::Role::Label);
    node.label = std::string(value);
    node.bounds = r.rect;
    return r;
  });
}

// The column is measured with the name of the row the note belongs to, so the note lines up with
// that row's control.
void caption_in(Region& ui, std::string_view name, std::string_view note, Color colour) {
  const Tokens tokens = Tokens::get();
  const float w = row_width(ui.available().width());
  const Response strip = ui.allocate({w, m::caption_height(tokens)}, gui::Sense::hover());
  const float column = metrics::label_column(ui, name, w);
  const float gap = metrics::label_gap(ui, w);
  const Rect cell = caption_cell(strip.rect, column, gap);
  text::paint_text_aligned_elided(ui, cell, note, {m::caption_size(tokens), ""}, colour, false, false);
  registry::publish_rect(named("dialog:caption:", name), cell);
}

void caption(Region& ui, std::string_view name, std::string_view note) {
  caption_in(ui, name, note, Tokens::get().form_dim);
}

// The rectangle is published in any case, the handle only if visible_centre finds a point within
// the clip. The region must carry the row's label tag.
void publish_geometry(Region& ui, const Response& response) {
  const std::string_view name = label(ui);
  registry::publish_rect(named("dialog:widget:", name), response.rect);
  if (const auto point = registry::visible_centre(response.rect, ui.clip_rect())) {
    registry::publish_handle(named("dialog:", name), *point);
  }
}

// Takes the response of a widget already allocated, as the bevels are painted from it. Only a text
// input that holds the focus is noted as a key sink.
void publish(Region& ui, const Response& response, gui::Role role) {
  const Tokens tokens = Tokens::get();
  if (role == gui::Role::Button || role == gui::Role::ComboBox) gui::button_bevel(ui, tokens, response, false);
  if (role == gui::Role::TextInput) {
    gui::input_bevel(ui, tokens, response);
    if (ui.ctx().has_focus(response.id)) settings_search::note_key_sink(ui.ctx());
  }
  gui::AccessNode& node = ui.ctx().publish_node(response.id, role);
  node.label = std::string(label(ui));
  node.disabled = !ui.enabled();
  node.bounds = response.rect;
  publish_geometry(ui, response);
}

}  // namespace zorl::ui::layout
