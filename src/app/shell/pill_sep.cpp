/*
 * Claims a hover-only slot in the row, then paints at that slot's middle: a slot from 100 to 109
 * puts the line at 104.5.
 */
#include "app/shell/pill_sep.hpp"

#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/theme/tokens.hpp"

namespace tavelo::app::shell::canvas {

void sep(zorl::gui::Region& area) {
  const zorl::gui::Response r = area.allocate({sep_width, sep_height}, zorl::gui::Sense::hover());
  const float x = (r.rect.min.x + r.rect.max.x) * 0.5f;
  area.painter().line_segment({x, r.rect.min.y}, {x, r.rect.max.y}, 1.0f, zorl::theme::Tokens::get().border);
}

}  // namespace tavelo::app::shell::canvas
