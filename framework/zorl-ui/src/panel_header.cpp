// The header band of a sheet and its framed, scrolling body.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "zorl/gui/bevels.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/disclosure.hpp"
#include "zorl/ui/panel.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::panel {

namespace {
namespace header_impl {

namespace m = theme::measure;
using gui::Rect;
using theme::Tokens;

float header_icon(const Tokens& t) { return m::icon_size(t); }
float icon_button(const Tokens& t) { return t.metric_07; }
float footer_height(const Tokens& t) { return t.metric_03; }

// NaN, infinities and negative values all become 0, so the layout sums below stay finite.
float finite_or_zero(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

Rect square_at(float left, float cy, float side) { return {{left, cy - side / 2}, {left + side, cy + side / 2}}; }
Rect square_around(float cx, float cy, float side) {
  return {{cx - side / 2, cy - side / 2}, {cx + side / 2, cy + side / 2}};
}

void publish_button(std::string_view name, const Rect& square) {
  registry::publish_handle(name, gui::centre_of(square));
  registry::publish_rect(name, square);
}

// The tags of `ui` and of every region around it, outermost first, so that setting them
// in order leaves the innermost of each kind.
std::vector<std::pair<std::string, gui::TagValue>> tags_outwards(const Region& ui) {
  std::vector<const Region*> chain;
  for (const Region* r = &ui; r != nullptr; r = r->parent()) chain.push_back(r);
  std::vector<std::pair<std::string, gui::TagValue>> out;
  // The chain was gathered from the inside out, so it is read backwards. A tag set on both an
  // outer and an inner region is listed twice, the inner one last.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const auto& tag : (*it)->tags()) out.push_back(tag);
  }
  return out;
}

}  // namespace header_impl
}  // namespace

bool header_band(Region& ui, std::string_view icon, std::string_view title, bool* collapsed, bool closable) {
  // The title is part of the scope's salt, so headers with different titles under one parent get
  // different ids.
  std::string salt("zorl_header_band:");
  salt += title;
  auto scope = ui.child(ui.layout(), salt);
  return header_band_in(*scope, icon, title, collapsed, closable);
}

bool sheet_header(Region& ui, std::string_view icon, std::string_view title, bool closable) {
  // A null collapsed pointer means there is no collapse button.
  return header_band(ui, icon, title, nullptr, closable);
}

// Reserves the whole band first, then places the parts by absolute position: the icon from the
// left, the buttons from the right, and the title in what remains. The return value reports just
// the close button; collapsing is written through the pointer.
bool header_band_in(Region& ui, std::string_view icon, std::string_view title, bool* collapsed, bool closable) {
  using namespace header_impl;
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const float width = finite_or_zero(ui.available().width());
  const Rect band = ui.allocate({width, m::header_height(t)}, gui::Sense::hover()).rect;
  const float cy = (band.min.y + band.max.y) / 2;

  const Rect icon_square = square_at(band.min.x + m::space_12(t), cy, header_icon(t));
  if (!icon.empty()) {
    const look::icons::Resolved glyph = look::icons::in_use(ctx).resolve(icon);
    look::icons::draw(ctx, ui.painter(), icon_square, glyph.icon, t.icon);
  } else {
    // Without an icon a dot in the accent colour marks the same square, so the title starts at the
    // same place.
    ui.painter().circle_filled(gui::centre_of(icon_square), m::space_3(t), gui::tab_accent_current(ctx).ink);
  }

  const float button = icon_button(t);
  // In a band too narrow for the button, its centre stops at the band's left edge. With a right
  // edge of 300, a gap of 8 and a button of 20, the centre is 282 and the square runs from 272 to
  // 292.
  const float button_cx = std::max(band.max.x - m::space_8(t) - button / 2, band.min.x);
  const Rect button_square = square_around(button_cx, cy, button);
  bool close_clicked = false;
  if (closable) {
    const Response r = actions::icon_button_presentation(ui, button_square, "close", ui_text::tr_by_id("ui.close"),
                                                         std::nullopt, actions::IconPresentation::Plain);
    publish_button("dialog:close", button_square);
    close_clicked = r.clicked;
  }
  // The close button's square bounds the title even when the header is not closable, so title and
  // collapse button keep their places either way.
  Rect leftmost = button_square;
  if (collapsed != nullptr) {
    const Rect collapse_square = square_around(button_cx - button - m::space_4(t), cy, button);
    const std::string_view hover = ui_text::tr_by_id(*collapsed ? "ui.expand" : "ui.collapse");
    // The button takes the open state, hence the negation. It is drawn before the click flips the
    // flag, so the new state shows from the next draw on.
    const Response r = disclosure::disclosure_button_with_hover(ui, collapse_square, !*collapsed, hover, true);
    publish_button("dialog:collapse", collapse_square);
    if (r.clicked) *collapsed = !*collapsed;
    leftmost = collapse_square;
  }

  // Keeps the title's left edge from passing its right one; in a narrow band the title shrinks to
  // zero width.
  const float title_left = std::min(icon_square.max.x + m::space_8(t), leftmost.min.x);
  const Rect title_rect{{title_left, band.min.y}, {leftmost.min.x, band.max.y}};
  const float size = icon.empty() ? m::control_text_size(t) : t.size_09;
  text::paint_text_aligned_elided(ui, title_rect, title, {size, "ui-semibold"}, t.form_ink, false, false);

  // The title is what a screen reader announces for the dialog's heading.
  const WidgetId title_id = ui.id().with("zorl_header_title");
  // Clipped, so the heading's reported bounds cover just the part that can be seen.
  const Rect title_seen = gui::intersect(title_rect, ui.clip_rect());
  (void)ui.interact(title_id, title_seen, gui::Sense::hover());
  if (ctx.accessibility()) {
    gui::AccessNode& node = ctx.publish_node(title_id, gui::Role::Heading);
    node.role = gui::Role::Heading;
    node.label = std::string(title);
    node.disabled = !ui.enabled();
    node.bounds = title_seen;
  }

  registry::publish_rect("dialog:header", band);
  t.secondary_line(ui.painter(), {band.min.x, band.max.y}, band.max, t.dialog_rule);
  return close_clicked;
}

// ---- the body ----

namespace sheet_detail {

float body_limit(float screen_height) {
  namespace m = theme::measure;
  const theme::Tokens t = theme::Tokens::get();
  const float h = header_impl::finite_or_zero(screen_height);
  // Leaves room for header, footer and four large gaps, but never less than one row. A screen of
  // 800 with a header of 40, a footer of 48 and gaps of 24 gives 616; a height that is not finite
  // gives one row.
  return std::max(m::row_height(t), h - m::header_height(t) - header_impl::footer_height(t) - 4 * m::space_24(t));
}

gui::ScrollOutput sheet_body_with(Region& ui, const std::function<void(Region&)>& body) {
  namespace m = theme::measure;
  const theme::Tokens t = theme::Tokens::get();
  const float pad = std::clamp(std::round(m::space_12(t)), -128.0f, 127.0f);
  const gui::Rect room = ui.available();
  // The bottom edge is not padded here; the closing place call adds both paddings to the height.
  const gui::Rect inner{{room.min.x + pad, room.min.y + pad}, {std::max(room.max.x - pad, room.min.x + pad), room.max.y}};
  gui::ScrollOutput out;
  float used_height = 0;
  {
    auto framed = ui.child_at(inner, gui::Layout::down(), "zorl_sheet_body");
    framed->style_mut().spacing.item_spacing.y = m::row_gap(t);
    gui::ScrollArea area;
    area.max_height = body_limit(ui.ctx().screen_rect().height());
    // The scrolled contents start a region of their own: they take the body's style and
    // tags along, so that they still lie on the dialog's surface and in its form.
    const auto tags = header_impl::tags_outwards(*framed);
    // Held as a shared pointer, so the style outlives the call that reads it and is handed over
    // without a copy.
    const std::shared_ptr<const gui::Style> style = framed->shared_style();
    out = gui::scroll_area(*framed, area, [&](Region& inside) {
      inside.set_style(style);
      for (const auto& [key, value] : tags) inside.set_tag(key, value);
      // A null body is allowed and leaves the scroll area empty.
      if (body) body(inside);
    });
    const gui::Rect used = framed->used_rect();
    // Measured from the padded top, and left at 0 when nothing was drawn.
    if (gui::is_positive(used)) used_height = used.max.y - inner.min.y;
  }
  // Claims the framed block in the parent: 200 of used height with a padding of 12 takes 224, and
  // an empty body still takes 24.
  ui.place({std::max(room.width(), 0.0f), std::max(used_height, 0.0f) + 2 * pad});
  return out;
}

}  // namespace sheet_detail

void panel_header_hover(const gui::Painter& painter, const gui::Rect& rect) {
  namespace m = theme::measure;
  const theme::Tokens t = theme::Tokens::get();
  const float radius = std::clamp(static_cast<float>(t.radius_lg), 0.0f, 255.0f);
  // Both sides are cut to whole numbers before the subtraction, so 10.6 and 4.9 give 6, not 5. The
  // clamps and the floor at 0 keep the cast below within a byte.
  const float v = std::max(std::trunc(radius) - std::trunc(std::clamp(m::space_4(t), 0.0f, 255.0f)), 0.0f);
  const auto c = static_cast<std::uint8_t>(v);
  painter.rect_filled(rect, {}, {c, c, c, c});
}

}  // namespace zorl::ui::panel
