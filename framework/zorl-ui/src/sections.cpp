#include "zorl/ui/sections.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "zorl/gui/memory_form.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/disclosure.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/text.hpp"

namespace zorl::ui::sections {

using theme::Tokens;
namespace m = theme::measure;

namespace {
namespace section_detail {

// A width the layout offers, as a row may take it: 0 when unbounded or not a number.
float usable_width(float available) { return std::isfinite(available) ? std::fmax(available, 0.0f) : 0.0f; }

float on_32nds(float points) { return std::round(points * 32.0f) / 32.0f; }

gui::FontId caption_font(const Tokens& t) { return look::fonts::semibold(t.size_05); }
gui::FontId small_font(const Tokens& t) { return gui::FontId{m::small_text_size(t), ""}; }

std::string named(std::string_view prefix, std::string_view name, std::string_view suffix = {}) {
  std::string out;
  out.reserve(prefix.size() + name.size() + suffix.size());
  out.append(prefix).append(name).append(suffix);
  return out;
}

}  // namespace section_detail
}  // namespace

SectionDensity density_of(std::uint8_t byte) {
  return byte <= 2 ? static_cast<SectionDensity>(byte) : SectionDensity::Spacious;
}

float heading_row_height(const Tokens& t, SectionDensity density) {
  switch (density) {
    case SectionDensity::Regular: return m::row_height(t);
    case SectionDensity::Dense: return m::row_height(t) - m::space_4(t);
    case SectionDensity::Spacious: break;
  }
  return m::row_height(t) + m::space_2(t);
}

float section_text_inset(const Tokens& t) {
  // The chevron box and the item gap after it.
  return m::chevron_size(t) + m::space_5(t);
}

float card_text_inset(const Tokens& t) { return m::chevron_size(t) + t.size_05; }

float centred_offset(float available, float content) {
  const float offset = (available - content) * 0.5f;
  if (!std::isfinite(offset) || !(offset > 0)) return 0;
  return section_detail::on_32nds(offset);
}

void add_space(Region& ui, float points) {
  const float step = section_detail::on_32nds(points);
  if (!(step > 0) || !std::isfinite(step)) return;
  // The space alone, without the item spacing `place` adds after every item.
  const std::shared_ptr<const Style> kept = ui.shared_style();
  ui.style_mut().spacing.item_spacing = {0, 0};
  ui.place(ui.layout().flow == gui::Flow::Down ? gui::Vec2{0, step} : gui::Vec2{step, 0});
  ui.set_style(kept);
}

// ---- painting ----

std::string caption_of(std::string_view title) {
  icu::UnicodeString wide =
      icu::UnicodeString::fromUTF8(icu::StringPiece(title.data(), static_cast<std::int32_t>(title.size())));
  wide.toUpper(icu::Locale::getRoot());
  std::string out;
  wide.toUTF8String(out);
  return out;
}

float paint_caption_with_count(Region& ui, const Rect& row, const Rect& text_rect, std::string_view title,
                               std::optional<std::string_view> count, std::string_view name) {
  const Tokens t = Tokens::get();
  const std::string caption = caption_of(title);
  const float chip_width = count ? metrics::label_width(ui, *count) + m::space_12(t) : 0.0f;
  const float reserve = count ? m::space_12(t) + chip_width : 0.0f;
  const gui::FontId font = section_detail::caption_font(t);
  gui::TextFormat format{font};
  format.letter_spacing = m::tracking(t) * font.size;
  const float measured = gui::layout(ui.ctx(), caption, format)->size().x;
  const float room = std::fmax(text_rect.width() - reserve, 0.0f);
  const float caption_width = std::fmin(std::ceil(measured), room);
  const Rect caption_rect{text_rect.min, {text_rect.min.x + caption_width, text_rect.max.y}};
  // The measured width puts the last glyph where it snaps to a pixel, the wrap test
  // where it falls unsnapped: a caption with room to spare gets that half pixel (and
  // the gap after it keeps clear of it), so that it is never cut by its own width.
  Rect painted = caption_rect;
  if (std::ceil(measured) <= room) painted.max.x += 1.0f / std::fmax(ui.ctx().pixels_per_point(), 0.5f);
  text::paint_text_aligned_elided(ui, painted, caption, font, t.form_dim, true, false);
  float x = caption_rect.max.x + m::space_12(t);
  if (count) {
    const float cy = (row.min.y + row.max.y) * 0.5f;
    const float left = std::fmin(x, row.max.x);
    const float width = std::fmax(std::fmin(chip_width, row.max.x - left), 0.0f);
    const Rect chip{{left, cy - m::space_10(t)}, {left + width, cy + m::space_10(t)}};
    paint_count_chip(ui, chip, *count);
    registry::publish_rect(section_detail::named("dialog:section:", name, ":count"), chip);
    x = chip.max.x + m::space_12(t);
  }
  return x;
}

void paint_count_chip(Region& ui, const Rect& rect, std::string_view text) {
  const Tokens t = Tokens::get();
  ui.painter().rect_filled(rect, gui::CornerRadii::same(static_cast<float>(t.radius_xl)), t.dialog_footer);
  const gui::Painter clipped = ui.painter().narrowed(rect);
  text::paint_anchored(ui.ctx(), clipped, gui::centre_of(rect), {text::Align::Centre, text::Align::Centre}, text,
                       section_detail::small_font(t), t.form_dim);
}

float paint_summary(Region& ui, const Rect& row, float x, std::string_view summary, std::string_view name) {
  const Tokens t = Tokens::get();
  const float free = row.max.x - m::space_6(t) - x;
  // Below its least width a summary would be a stub of "…": it is left out.
  if (!(m::space_6(t) + m::space_24(t) <= free)) return x;
  gui::TextFormat format{section_detail::small_font(t)};
  format.wrap_width = free;
  format.max_rows = 1;
  format.break_anywhere = true;
  format.overflow_character = U'\u2026';
  const auto galley = gui::layout(ui.ctx(), summary, format);
  const gui::Vec2 size = galley->size();
  const float cy = (row.min.y + row.max.y) * 0.5f;
  const Rect placed{{x, cy - size.y * 0.5f}, {x + size.x, cy + size.y * 0.5f}};
  if (!galley->text.empty()) ui.painter().text(placed.min, galley, t.form_dim);
  registry::publish_rect(section_detail::named("dialog:section:", name, ":summary"), placed);
  return placed.max.x + m::space_12(t);
}

// ---- collapsible sections ----

bool is_open(const gui::Context& ctx, WidgetId id, bool default_open) {
  return gui::persisted<bool>(ctx.memory(), id).value_or(default_open);
}

namespace detail {

bool heading_row(Region& ui, const Heading& heading) {
  const Tokens t = Tokens::get();
  gui::Context& ctx = ui.ctx();
  add_space(ui, m::space_2(t));
  // Everything painted below shows the state as it was before this frame's click.
  const std::optional<bool> stored = gui::persisted<bool>(ctx.memory(), heading.id);
  const bool open = stored.value_or(heading.default_open);
  const float width = section_detail::usable_width(ui.available().width());
  // Keyed by the section and its title, not by its place, so that a focused heading
  // keeps its focus when a section above it opens or closes.
  const WidgetId row_id = heading.id.with_all(std::string_view("zorl_section_row"), heading.title);
  const Response r = ui.allocate_with_id(row_id, {width, heading_row_height(t, heading.density)}, gui::Sense::clicks());
  const Rect& row = r.rect;
  const float cy = (row.min.y + row.max.y) * 0.5f;
  gui::Painter& painter = ui.painter();
  if (r.hovered || r.has_focus) {
    painter.rect_filled({{row.min.x, row.min.y + 1}, {row.max.x, row.max.y - 1}},
                        gui::CornerRadii::same(static_cast<float>(t.radius_sm)), t.hover);
  }
  const float chevron = m::chevron_size(t);
  disclosure::paint_chevron(painter, {row.min.x + chevron * 0.5f, cy}, chevron, open, t.form_dim);
  const Rect text_rect{{std::fmin(row.min.x + heading.text_inset, row.max.x), row.min.y}, row.max};
  float end = paint_caption_with_count(ui, row, text_rect, heading.title, heading.count, heading.title);
  const bool summarised = !open && heading.summary && !heading.summary->empty();
  if (summarised) end = paint_summary(ui, row, end, *heading.summary, heading.title);
  if (end < row.max.x) t.secondary_hline(painter, {end, row.max.x}, cy, t.dialog_rule);
  if (ctx.accessibility()) {
    gui::AccessNode& node = ctx.publish_node(r.id, gui::Role::DisclosureTriangle);
    node.role = gui::Role::DisclosureTriangle;
    node.label = std::string(heading.title);
    if (heading.count) node.label.append(", ").append(*heading.count);
    node.disabled = !r.enabled;
    node.selected = open;
    node.expanded = open;
    node.bounds = row;
  }
  // The whole summary, which the heading may have cut or left out.
  if (summarised) container::backing_on_hover_text(ui, r, *heading.summary);
  registry::publish_target(section_detail::named("dialog:section:", heading.title), row);
  const bool now_open = r.clicked ? !open : open;
  // A click stores the person's choice for good. Unclicked, the default is written back
  // the first time, so that cards sharing one id with other defaults read what the first
  // showed, as they always did; but only for this run: a default is not saved in the
  // file, where every document would have left its cards' defaults behind.
  if (r.clicked) {
    gui::persist(ctx.memory(), heading.id, now_open);
  } else if (!stored) {
    gui::persist(ctx.memory(), heading.id, now_open, gui::Memory::Keep::ThisRun);
  }
  return now_open;
}

std::unique_ptr<Region> body_scope(Region& ui, const Heading& heading) {
  auto scope = ui.child(ui.layout(), heading.id.hex());
  if (heading.density == SectionDensity::Dense) scope->style_mut().spacing.item_spacing.y = m::space_6(Tokens::get());
  return scope;
}

}  // namespace detail

void section_heading(Region& ui, std::string_view title) {
  const Tokens t = Tokens::get();
  const float width = section_detail::usable_width(ui.available().width());
  const Response r = ui.allocate({width, m::space_16(t)}, gui::Sense::hover());
  text::paint_text_aligned_elided(ui, r.rect, caption_of(title), section_detail::caption_font(t), t.form_dim, true,
                                  false);
  if (ui.ctx().accessibility()) {
    gui::AccessNode& node = ui.ctx().publish_node(r.id, gui::Role::Heading);
    node.role = gui::Role::Heading;
    node.label = std::string(title);
    node.disabled = !r.enabled;
    node.bounds = r.rect;
  }
  registry::publish_rect(section_detail::named("dialog:heading:", title), r.rect);
}

Response divider(Region& ui, std::string_view name) {
  const float width = section_detail::usable_width(ui.available().width());
  const Response r = ui.allocate({width, 1.0f}, gui::Sense::hover());
  const Tokens tokens = Tokens::get();
  tokens.secondary_hline(ui.painter(), {r.rect.min.x, r.rect.max.x}, r.rect.min.y, tokens.dialog_rule);
  registry::publish_rect(section_detail::named("dialog:divider:", name), r.rect);
  return r;
}

}  // namespace zorl::ui::sections
