/*
 * Lays out the placeholder for an empty view (icon, title, explanation and optional buttons in one
 * centred column) and a plain coloured status line. `empty_state` measures each piece first,
 * places it through `centred_item` and then paints into the rect it got back. `used` gathers those
 * rects along the way, and their union is what gets published at the end. Both public functions
 * share the size guards and the accessibility helper in `empty_detail`.
 */
#include <cmath>
#include <memory>
#include <string>

#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/sections.hpp"

namespace zorl::ui::sections {

using theme::Tokens;
namespace m = theme::measure;

namespace {
namespace empty_detail {

// An explanation wider than this reads as a wall of text, even in a wide window.
constexpr float explanation_width = 380;

// Turns a measured size that is infinite, negative or not a number into 0, so it never reaches the
// layout as an extent.
float finite_or_zero(float v) { return std::isfinite(v) ? std::fmax(v, 0.0f) : 0.0f; }
// An unbounded region lets text run on; one of no width still wraps at every word.
float wrap_width_of(float available) {
  if (std::isnan(available)) return 0;
  return std::fmax(available, 0.0f);
}

// The wrap a label takes in the region: what the style says, else wrapping in a column.
gui::WrapMode wrap_of(const Region& ui) {
  const gui::Layout& flow = ui.layout();
  return ui.style().wrap_mode.value_or(flow.flow == gui::Flow::Down || flow.wrap ? gui::WrapMode::Wrap
                                                                                 : gui::WrapMode::Extend);
}

// `Extend` leaves the format as it was, so such text runs on without a limit. `Truncate` keeps one
// row and may cut inside a word.
void wrap_into(gui::TextFormat& format, gui::WrapMode mode, float width) {
  if (mode == gui::WrapMode::Wrap) {
    format.wrap_width = width;
  } else if (mode == gui::WrapMode::Truncate) {
    format.wrap_width = width;
    format.max_rows = 1;
    format.break_anywhere = true;
  }
}

// Places an item of `size` centred across the column and registers it under the id the
// column gives its next item.
Response centred_item(Region& column, gui::Vec2 size, Rect& used) {
  const WidgetId id = column.next_auto_id();
  const float offset = centred_offset(column.available().width(), size.x);
  // The space taken runs from the column's left edge to the item's right edge. With an offset of
  // 60 and an item 80 wide the strip is 140 wide and the item fills its last 80.
  const Rect strip = column.place({offset + size.x, size.y});
  const Rect item = gui::rect_from_size({strip.min.x + offset, strip.min.y}, size);
  // Grows by the item and not by the strip, so the empty space to its left stays out of the
  // published bounds.
  used = gui::union_of(used, item);
  return column.interact(id, item, gui::Sense::hover());
}

void publish_label(Region& ui, const Response& r, gui::Role role, std::string_view text, bool disabled) {
  if (!ui.ctx().accessibility()) return;
  gui::AccessNode& node = ui.ctx().publish_node(r.id, role);
  node.role = role;
  node.label = std::string(text);
  node.disabled = disabled;
  node.bounds = r.rect;
}

// Paints each row of the laid-out text centred in `rect`, as a centred column sets a
// paragraph, laying each row out again on its own.
void paint_rows_centred(Region& ui, const Rect& rect, const std::shared_ptr<const gui::Galley>& laid_out,
                        const gui::TextFormat& format, Color colour) {
  const gui::Galley& galley = *laid_out;
  // One row is centred with its rect; a cut text keeps the "…" only its own galley has.
  if (galley.rows.size() <= 1 || galley.elided) {
    ui.painter().text(rect.min, laid_out, colour);
    return;
  }
  // No wrap width is set here: the rows were broken already, and a limit could break one a second
  // time.
  gui::TextFormat single{format.font};
  single.overflow_character = format.overflow_character;
  float top = rect.min.y;
  for (std::size_t i = 0; i < galley.rows.size(); ++i) {
    const gui::GalleyRow& row = galley.rows[i];
    const float height = row.rect.height();
    // A row without glyphs is a blank line: it paints nothing but still moves `top` down below.
    if (!row.glyphs.empty()) {
      // The row's text runs up to the first glyph of the next row that has one, or to the end of
      // the text. In "one two\n\nthree" the first row starts at byte 0 and the next glyphs at byte
      // 9, so the part is "one two\n\n". The trimming that follows leaves "one two", as trailing
      // blanks would pull the row off centre.
      std::size_t end = galley.text.size();
      for (std::size_t k = i + 1; k < galley.rows.size(); ++k) {
        if (!galley.rows[k].glyphs.empty()) {
          end = galley.rows[k].glyphs.front().byte;
          break;
        }
      }
      std::string_view part = std::string_view(galley.text).substr(row.glyphs.front().byte);
      part = part.substr(0, end - row.glyphs.front().byte);
      while (!part.empty() && (part.back() == ' ' || part.back() == '\n')) part.remove_suffix(1);
      const auto shown = gui::layout(ui.ctx(), part, single);
      const float offset = centred_offset(rect.width(), shown->size().x);
      ui.painter().text({rect.min.x + offset, top}, shown, colour);
    }
    // Steps by the height from the first layout, so the rows fill exactly the rect that was
    // measured for them.
    top += height;
  }
}

// The width the buttons take side by side in `row`, as its style pads and spaces them,
// so that the row stands centred under the text.
float button_row_width(const Region& row, std::span<const std::string_view> labels) {
  // Padding and spacing are read from the row the buttons will stand in; a width measured with
  // another style would put them off centre.
  const gui::Spacing& spacing = row.style().spacing;
  const gui::FontId font = row.style().font(gui::TextStyle::Button);
  float total = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    gui::TextFormat format{font};
    format.max_rows = 1;
    const float label = gui::layout(row.ctx(), labels[i], format)->size().x;
    // Labels 40 and 60 wide with a padding of 8 and a spacing of 6 give 40 + 16, then 60 + 16 + 6,
    // so 138. The first button has no spacing before it.
    total += finite_or_zero(label) + 2 * spacing.button_padding.x + (i > 0 ? spacing.item_spacing.x : 0.0f);
  }
  return total;
}

}  // namespace empty_detail
}  // namespace

Color tone_colour(const Tokens& t, StatusTone tone) {
  switch (tone) {
    case StatusTone::Neutral: return t.text_dim;
    case StatusTone::Warning: return actions::tone_ink(t, t.warning);
    case StatusTone::Error: return actions::tone_ink(t, t.error);
    case StatusTone::Success: return actions::tone_ink(t, t.form_success);
  }
  // Reached when the value is none of the listed tones; it then reads as neutral.
  return t.text_dim;
}

// Answers the index in `actions` of the button clicked in this frame, or nothing. Just the first
// button can be the primary one, and `first_primary` has no effect when there are no actions.
std::optional<std::size_t> empty_state(Region& ui, std::string_view icon, std::string_view title,
                                       std::string_view text, std::span<const std::string_view> actions,
                                       bool first_primary) {
  using namespace empty_detail;
  const Tokens t = Tokens::get();
  gui::Context& ctx = ui.ctx();
  auto column = ui.child(gui::Layout::down());
  column->style_mut().spacing.item_spacing.y = m::space_6(t);
  // The union starts from the empty rect, so the first item alone sets the bounds.
  Rect used = gui::nothing_rect();

  const float side = m::space_8(t) + m::space_24(t);
  const Response glyph = centred_item(*column, {side, side}, used);
  look::icons::draw(ctx, column->painter(), glyph.rect, look::icons::in_use(ctx).resolve(icon).icon, t.form_dim);

  const float width = wrap_width_of(column->available().width());
  gui::TextFormat heading{look::fonts::semibold(t.size_10)};
  // The title follows the region's wrap mode, so it may wrap, be cut or run on. The explanation
  // below wraps in every mode.
  wrap_into(heading, wrap_of(*column), width);
  const auto title_text = gui::layout(ctx, title, heading);
  const gui::Vec2 title_size = title_text->size();
  const Response title_r =
      centred_item(*column, {finite_or_zero(title_size.x), finite_or_zero(title_size.y)}, used);
  paint_rows_centred(*column, title_r.rect, title_text, heading, t.form_ink);
  publish_label(*column, title_r, gui::Role::Heading, title, false);

  gui::TextFormat body{gui::FontId{m::body_size(t), ""}};
  // The smaller of the two limits wins: a column 600 wide wraps at 380, one 300 wide at 300. An
  // unbounded column also gets 380.
  body.wrap_width = std::fmin(width, explanation_width);
  const auto body_text = gui::layout(ctx, text, body);
  const gui::Vec2 body_size = body_text->size();
  const Response body_r = centred_item(*column, {finite_or_zero(body_size.x), finite_or_zero(body_size.y)}, used);
  paint_rows_centred(*column, body_r.rect, body_text, body, t.form_dim);
  publish_label(*column, body_r, gui::Role::Label, text, !body_r.enabled);

  std::optional<std::size_t> clicked;
  if (!actions.empty()) {
    add_space(*column, m::space_6(t));
    const Rect free = column->available();
    // Both edges are rounded to 1/32 before the width is taken from them, so the row's width is a
    // difference of two such steps: 10.02 becomes 10.03125. A free width that is not finite counts
    // as 0.
    const float left = std::round(free.min.x * 32.0f) / 32.0f;
    const float right = std::round((free.min.x + finite_or_zero(free.width())) * 32.0f) / 32.0f;
    const Rect row = column->place({right - left, column->style().spacing.interact_size.y});
    used = gui::union_of(used, row);
    // The direction is asked of `ui` because the column itself runs down. In a right-to-left
    // region the first action stands rightmost.
    const gui::Layout flow =
        ui.layout().flow == gui::Flow::RightToLeft ? gui::Layout::right_to_left() : gui::Layout::across();
    auto across = column->child_at(row, flow.centred());
    // The leading space goes on whichever side the flow starts from, so the group is centred in
    // both directions.
    add_space(*across, centred_offset(row.width(), button_row_width(*across, actions)));
    for (std::size_t i = 0; i < actions.size(); ++i) {
      const Response b = i == 0 && first_primary ? actions::primary_button(*across, actions[i])
                                                 : actions::button(*across, actions[i], actions::ButtonKind::Secondary);
      // The position in the span is reported, so two actions with the same label can still be told
      // apart.
      if (b.clicked) clicked = i;
    }
  }
  std::string name("empty:");
  name += title;
  registry::publish_rect(name, used);
  return clicked;
}

// Takes its place in the region's own flow instead of being centred, and wraps at the available
// width whatever the style says. The rect is published under the text itself, so a new message
// gets a new name.
Response status_line(Region& ui, std::string_view text, StatusTone tone) {
  const Tokens t = Tokens::get();
  gui::TextFormat format{gui::FontId{m::body_size(t), ""}};
  format.wrap_width = empty_detail::wrap_width_of(ui.available().width());
  const auto galley = gui::layout(ui.ctx(), text, format);
  const gui::Vec2 size = galley->size();
  const Response r =
      ui.allocate({empty_detail::finite_or_zero(size.x), empty_detail::finite_or_zero(size.y)}, gui::Sense::hover());
  ui.painter().text(r.rect.min, galley, tone_colour(t, tone));
  empty_detail::publish_label(ui, r, gui::Role::Label, text, !r.enabled);
  std::string name("dialog:status:");
  name += text;
  registry::publish_rect(name, r.rect);
  return r;
}

}  // namespace zorl::ui::sections
