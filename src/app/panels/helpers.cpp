/*
 * Draws the small pieces the panels' bars are built from: text, dividers, tooltips, check rows and
 * an object's icon. The text helpers stack, so a hint is ordinary bar text in the form's dim
 * colour, and the check row takes its tooltip through the helper that ignores empty text. Colours
 * and the text height come from the theme tokens at each call, and nothing is kept between calls.
 */
#include <variant>

#include "app/panels/panels.hpp"
#include "app/state/core/format_thousands.hpp"
#include "design/design.hpp"
#include "ui/icons.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/checks.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;

std::string format_thousands(std::uint64_t count) { return ::tavelo::app::format_thousands(count); }

void vsep(gui::Region& row) {
  const gui::Response r = row.allocate({13.0f, 20.0f}, gui::Sense::hover());
  // The line runs down the middle of a 13 point wide space, which leaves about 6 points clear on
  // either side.
  const float x = (r.rect.min.x + r.rect.max.x) * 0.5f;
  row.painter().line_segment({x, r.rect.min.y}, {x, r.rect.max.y}, 1.0f, zorl::theme::Tokens::get().border);
}

gui::Response bar_text(gui::Region& row, std::string_view text, gui::Color colour) {
  // The text's box is as high as a control, so words line up with the fields beside them.
  const float box = zorl::theme::measure::control_height(zorl::theme::Tokens::get());
  return ui::widgets::text_label(row, text, row.style().font(gui::TextStyle::Body), colour, ui::widgets::Lines::One,
                                 box);
}

gui::Response bar_hint(gui::Region& row, std::string_view text) {
  return bar_text(row, text, zorl::theme::Tokens::get().form_dim);
}

void bar_tip(gui::Region& row, const gui::Response& r, std::string_view text) {
  // Empty text attaches no tooltip, so callers can pass an optional tip straight through.
  if (!text.empty()) (void)zorl::ui::container::backing_on_hover_text(row, r, text);
}

gui::Response bar_check(gui::Region& row, bool& value, std::string_view label, std::string_view tip) {
  const gui::Response r = zorl::ui::layout::form_styled(
      row, [&](gui::Region& styled) { return zorl::ui::checks::check_row(styled, label, "", value, false); });
  bar_tip(row, r, tip);
  return r;
}

void kind_icon(gui::Context& ctx, const gui::Painter& painter, const gui::Rect& rect, const design::EmbObject& object,
               gui::Color colour) {
  // The painter arrives const, and drawing goes through this copy.
  gui::Painter p = painter;
  // Text and imported stitches are told apart by their shape and get a fixed glyph; other objects
  // are drawn from their style.
  const bool text = std::holds_alternative<design::Text>(object.shape);
  if (text || std::holds_alternative<design::Stitches>(object.shape)) {
    // The glyph at 0.7 of the rectangle's height, centred in it.
    const float side = 0.7f * rect.height();
    const gui::Vec2 c = gui::centre_of(rect);
    const gui::Rect glyph{{c.x - side / 2.0f, c.y - side / 2.0f}, {c.x + side / 2.0f, c.y + side / 2.0f}};
    const auto resolved = ui::kit::look::ICONS.resolve(text ? "text" : "needle");
    zorl::look::icons::draw(ctx, p, glyph, resolved.icon, colour);
    return;
  }
  ui::icons::paint_style(ctx, p, rect, object.style, colour);
}

}  // namespace tavelo::app::panels
