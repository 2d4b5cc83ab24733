/*
 * Draws chips, colour dots and a progress row into a Region, styled from the current theme tokens.
 * A control that shows text lays it out first, because its width decides how much room to ask for;
 * it then paints into the rect of the Response it was given. The chips share one frame that they
 * fill in themselves, and the dots share one rule for an outline that stays visible against the
 * panel. Accessibility nodes reuse the id of that Response, so they describe the same widget that
 * was painted. No state is kept here between calls.
 */
#include "zorl/ui/swatches.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/look/text.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::swatches {

using gui::Color;
using theme::Tokens;
namespace m = theme::measure;

namespace {
namespace swatch_detail {

// The one-line text of chips and the percentage: proportional, small, `form_dim`.
std::shared_ptr<const gui::Galley> small_line(Region& ui, const Tokens& t, std::string_view text) {
  gui::TextFormat format;
  format.font = gui::FontId{m::small_text_size(t), ""};
  return gui::layout(ui.ctx(), text, format);
}

// Turns a NaN, infinite or negative width into 0, so the sizes added up from it stay usable for
// allocation.
float width_of(const gui::Galley& galley) {
  const float w = galley.size().x;
  return std::isfinite(w) ? std::fmax(w, 0.0f) : 0.0f;
}

// The outline of chips and progress tracks: the theme's container border when it has
// one, else a point of the fallback colour.
gui::Stroke container_stroke(const Tokens& t, Color fallback) {
  if (t.borders.container) return {t.borders.container->width, t.borders.container->color};
  return {1.0f, fallback};
}

// Does nothing while accessibility is off, which also spares the label copy. The node takes the id
// and rect of `r`, so the control must have been allocated first.
void label_node(Region& ui, const Response& r, gui::Role role, std::string_view label) {
  if (!ui.ctx().accessibility()) return;
  gui::AccessNode& node = ui.ctx().publish_node(r.id, role);
  node.label = std::string(label);
  node.disabled = !ui.enabled();
  node.bounds = r.rect;
}

void disc(const gui::Painter& painter, Vec2 centre, float radius, Color fill, gui::Stroke stroke) {
  painter.add(gui::shape::Circle{centre, radius, fill, stroke});
}

void ring(const gui::Painter& painter, Vec2 centre, float radius, gui::Stroke stroke) {
  painter.add(gui::shape::Circle{centre, radius, Color{}, stroke});
}

}  // namespace swatch_detail
}  // namespace

// Allocates and paints the empty chip; the caller draws its content over it afterwards. The width
// gains space_10 in total, so content begins half of that in from the left edge, a figure
// needle_chip repeats when it places its icon.
ChipFrame chip_frame(Region& ui, float content_width) {
  const Tokens t = Tokens::get();
  const Vec2 size{content_width + m::space_10(t), m::space_16(t) + m::space_2(t)};
  const Response r = ui.allocate(size, gui::Sense::hover());
  const float radius = static_cast<float>(t.radius_sm) + 1.0f;
  ui.painter().add(gui::shape::Rect{r.rect, gui::CornerRadii::same(radius), t.dialog_footer,
                                    swatch_detail::container_stroke(t, t.dialog_rule), gui::StrokeKind::Inside});
  return {r.rect, r};
}

// The galley is laid out before the frame, since the frame is as wide as the text. Empty text
// still gives an allocated, painted chip with nothing drawn in it.
Response chip(Region& ui, std::string_view text) {
  const Tokens t = Tokens::get();
  const auto galley = swatch_detail::small_line(ui, t, text);
  const ChipFrame frame = chip_frame(ui, swatch_detail::width_of(*galley));
  if (!galley->text.empty()) {
    const Vec2 centre = gui::centre_of(frame.rect);
    ui.painter().text(text::centred_in(ui.ctx(), *galley, centre.x, centre.y), galley, t.form_dim);
  }
  swatch_detail::label_node(ui, frame.response, gui::Role::Label, text);
  return frame.response;
}

Response needle_chip(Region& ui, std::uint8_t needle) {
  const Tokens t = Tokens::get();
  const std::string number = std::to_string(needle);
  const auto galley = swatch_detail::small_line(ui, t, number);
  const float icon = m::space_12(t);
  // The content is icon, gap, number: this sum has to match the offsets used below, or the number
  // will no longer sit evenly between the chip's sides.
  const ChipFrame frame = chip_frame(ui, swatch_detail::width_of(*galley) + icon + m::space_3(t));
  const float cy = gui::centre_of(frame.rect).y;
  // A square of side `icon`, half the chip's total padding in from the left and centred on its
  // height.
  const Rect icon_rect{{frame.rect.min.x + m::space_10(t) * 0.5f, cy - icon * 0.5f},
                       {frame.rect.min.x + m::space_10(t) * 0.5f + icon, cy + icon * 0.5f}};
  const zorl::look::icons::IconSet& set = zorl::look::icons::in_use(ui.ctx());
  zorl::look::icons::draw(ui.ctx(), ui.painter(), icon_rect, set.resolve("needle").icon, t.form_dim);
  // The number is raised by the galley's cap ink rise on top of half its height, the same vertical
  // rule as text::centred_in. Only x differs, because the number follows the icon instead of being
  // centred.
  const float rise = zorl::look::text::galley_cap_ink_rise(ui.ctx(), *galley);
  const float height = galley->size().y;
  ui.painter().text({icon_rect.max.x + m::space_3(t), cy - (std::isfinite(height) ? height : 0.0f) * 0.5f - rise},
                    galley, t.form_dim);
  // One string serves as both the accessible label and the hover text, so the two cannot drift
  // apart.
  const std::string label = ui_text::interpolate(ui_text::tr_by_id("ui.needle"), {{"n", number}});
  swatch_detail::label_node(ui, frame.response, gui::Role::Label, label);
  container::backing_on_hover_text(ui, frame.response, label);
  return frame.response;
}

// Returns nothing when the colour stands apart from the ground by itself, at a contrast ratio of
// 1.5 or more, and the caller then picks its ordinary border. Below that it returns a replacement
// edge. A colour equal to its ground has a ratio of 1, so it gets the edge.
std::optional<Color> readable_edge(Color colour, Color ground) {
  if (theme::contrast_ratio(colour, ground) >= 1.5) return std::nullopt;
  return theme::readability::typed_ink(ground, colour);
}

namespace {

// A dot's outline: the control border, or the readable edge where the dot would sink into
// the panel it stands on.
Color dot_edge(const Tokens& t, Rgb colour) { return readable_edge(opaque(colour), t.panel).value_or(t.control_border); }

}  // namespace

// A dot that takes hover but no clicks. The radius stays a point inside the cell to leave room for
// the outline: at size 16 the disc has radius 7, and its 1-point stroke ends at 7.5 of the 8
// available.
Response swatch_mark(Region& ui, Rgb colour, float size) {
  const Tokens t = Tokens::get();
  const Response r = ui.allocate({size, size}, gui::Sense::hover());
  swatch_detail::disc(ui.painter(), gui::centre_of(r.rect), size * 0.5f - 1.0f, opaque(colour),
                      {1.0f, dot_edge(t, colour)});
  return r;
}

void paint_swatch(const gui::Painter& painter, Vec2 centre, float radius, Rgb colour, bool selected) {
  const Tokens t = Tokens::get();
  swatch_detail::disc(painter, centre, radius, opaque(colour), {1.0f, dot_edge(t, colour)});
  if (selected) swatch_detail::ring(painter, centre, radius + 2.5f, {1.5f, t.form_ink});
}

// A clickable dot in a cell 6 points larger than `size`, the extra being room for its rings. At
// size 20 the cell is 26 wide and the disc has radius 9; the selection ring ends at 12.25 and the
// focus ring at 13, half the cell. The name keys the registry entries, so swatches shown together
// need distinct names.
Response swatch(Region& ui, Rgb colour, float size, bool selected, std::string_view name) {
  const Tokens t = Tokens::get();
  const Response r = ui.allocate({size + 6.0f, size + 6.0f}, gui::Sense::clicks());
  if (ui.ctx().accessibility()) {
    gui::AccessNode& node = ui.ctx().publish_node(r.id, gui::Role::Button);
    node.label = std::string(name);
    node.selected = selected;
    node.disabled = !ui.enabled();
    node.bounds = r.rect;
  }
  const Vec2 centre = gui::centre_of(r.rect);
  // Hover borrows the look of selection; the accessibility node above still reports the real
  // `selected` value.
  paint_swatch(ui.painter(), centre, size * 0.5f - 1.0f, colour, r.hovered || selected);
  // Stroked about its radius, the 2-point ring reaches the cell's edge exactly.
  if (ui.ctx().has_focus(r.id)) swatch_detail::ring(ui.painter(), centre, size * 0.5f + 2.0f, {2.0f, t.form_primary});
  std::string published = "swatch:";
  published += name;
  registry::publish_handle(published, centre);
  registry::publish_rect(published, r.rect);
  if (r.hovered) ui.ctx().set_cursor(gui::CursorIcon::PointingHand);
  return r;
}

// Makes assistive technology speak `text` at once by marking the response's node as an assertive
// live region. Call it after the control has published its node: that node is then reused and
// keeps its role and label, whereas a control without one gets a new node of unknown role.
void announce(Region& ui, const Response& response, std::string_view text) {
  gui::Context& ctx = ui.ctx();
  if (!ctx.accessibility()) return;
  gui::AccessNode* node = ctx.access_node(response.id);
  if (node == nullptr) node = &ctx.publish_node(response.id, gui::Role::Unknown);
  node->live = gui::Live::Assertive;
  node->value = std::string(text);
}

Response progress(Region& ui, float fraction, std::string_view name) {
  const Tokens t = Tokens::get();
  // std::clamp passes NaN through, so it is turned into 0 first.
  const float f = std::clamp(std::isnan(fraction) ? 0.0f : fraction, 0.0f, 1.0f);
  // Rounded down, so 100 appears only at completion: 0.999 reads as 99. The visible figure, the
  // hover text and the accessible value all come from `p`.
  const float p = std::floor(f * 100.0f);
  const std::string percent = std::to_string(static_cast<int>(p));
  const auto galley = swatch_detail::small_line(ui, t, percent + "%");
  const float text_width = swatch_detail::width_of(*galley);
  const float text_height = std::isfinite(galley->size().y) ? std::fmax(galley->size().y, 0.0f) : 0.0f;

  // The row: one line as high as the bar (or the region's interaction height), items
  // centred in it, 6 points apart.
  const float available = ui.available().width();
  const float row_height = std::fmax(ui.style().spacing.interact_size.y, m::control_height(t));
  // The row is laid out in a child region placed at the parent's cursor; the parent's own layout
  // is advanced by ui.place further down.
  const Rect row_rect = gui::rect_from_size(ui.cursor(),
                                            {std::isfinite(available) ? std::fmax(available, 0.0f) : 0.0f, row_height});
  auto row = ui.child_at(row_rect, gui::Layout::across().centred());
  row->style_mut().spacing.item_spacing.x = m::space_6(t);
  // fmax leaves the first term when the least width is NaN, and the least width when
  // the available one is.
  const float bar_width = std::fmax(available - text_width - m::space_6(t), 2.0f * m::space_24(t));
  // With 300 points available, a 30-point figure and a 6-point gap, the bar gets 264. In a narrow
  // region it stops shrinking at twice space_24, so the row may then be wider than the room
  // available.
  const Response bar = row->allocate({bar_width, m::control_height(t)}, gui::Sense::hover());
  const float track_height = m::space_6(t);
  const float cy = gui::centre_of(bar.rect).y;
  const Rect track{{bar.rect.min.x, cy - track_height * 0.5f}, {bar.rect.max.x, cy + track_height * 0.5f}};
  const gui::CornerRadii radius = gui::CornerRadii::same(std::clamp(std::round(m::space_3(t)), 0.0f, 255.0f));
  row->painter().add(gui::shape::Rect{track, radius, t.control_fill,
                                      swatch_detail::container_stroke(t, t.control_border), gui::StrokeKind::Inside});
  // At zero nothing is filled, which avoids a rounded rect of no width. The fill grows from the
  // left: at 0.25 a track of 200 points is covered for 50.
  if (f > 0) {
    const Rect filled{track.min, {track.min.x + f * track.width(), track.max.y}};
    row->painter().rect_filled(filled, radius, t.form_primary_fill);
  }
  const Response figure = row->allocate({text_width, text_height}, gui::Sense::hover());
  row->painter().text(figure.rect.min, galley, t.form_dim);
  // The used size has to be read before row.reset(), which destroys the child region.
  const float used_height = row->used_rect().height();
  const float used_width = row->used_rect().width();
  row.reset();
  // Reserves in the parent what the row really used, and never less than row_height in height, so
  // that following items start below it.
  ui.place({std::isfinite(used_width) ? used_width : 0.0f,
            std::isfinite(used_height) ? std::fmax(used_height, row_height) : row_height});

  const std::string tip = ui_text::interpolate(ui_text::tr_by_id("ui.progress"), {{"name", name}, {"percent", percent}});
  if (ui.ctx().accessibility()) {
    gui::AccessNode& node = ui.ctx().publish_node(bar.id, gui::Role::ProgressIndicator);
    node.label = std::string(name);
    node.numeric_value = static_cast<double>(p);
    node.disabled = !ui.enabled();
    node.bounds = bar.rect;
  }
  registry::publish_rect(std::string("progress:") + std::string(name), bar.rect);
  // The hover text and the returned response belong to the bar alone; the percentage beside it has
  // a separate response that is not passed on.
  return container::backing_on_hover_text(ui, bar, tip);
}

}  // namespace zorl::ui::swatches
