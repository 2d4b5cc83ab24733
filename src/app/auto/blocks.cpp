/*
 * Draws the small pieces that the automatic digitizing columns are put together from: headings, a
 * round colour chip and the note about a patch's twill. Each piece goes straight into the region
 * handed in, and nothing is kept between frames. Both headings share one title helper and end with
 * the same 2-point gap, and the patch note draws its swatch with chip.
 */
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/auto/auto.hpp"
#include "app/dialogs/sheet.hpp"
#include "formats/charts.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app {
namespace auto_ {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace blocks_detail {

constexpr float title_size = 12.5f;

void title(gui::Region& ui, std::string_view text) {
  (void)dialogs::text_label(ui, text, {title_size, "ui-semibold"}, zorl::theme::Tokens::get().text, false);
}

}  // namespace blocks_detail
}  // namespace

void section(gui::Region& ui, std::string_view title) {
  blocks_detail::title(ui, title);
  zui::sections::add_space(ui, 2.0f);
}

void section_with_note(gui::Region& ui, std::string_view title, std::string_view note) {
  {
    auto row = ui.child(gui::Layout::wrapping());
    blocks_detail::title(*row, title);
    (void)dialogs::info(*row, note);
  }
  zui::sections::add_space(ui, 2.0f);
}

// Takes a square of the layout and paints the disc 1 point inside it, so that the border stroke
// stays within the square: a size of 14 gives a radius of 14 * 0.5 - 1 = 6. The size has to be
// above 2 for any radius to be left.
void chip(gui::Region& ui, Rgb colour, float size) {
  const gui::Response r = ui.allocate({size, size}, gui::Sense::hover());
  const gui::Vec2 centre = gui::centre_of(r.rect);
  const float radius = size * 0.5f - 1.0f;
  gui::Painter painter = ui.painter();
  painter.circle_filled(centre, radius, gui::Color{colour.r, colour.g, colour.b, 255});
  painter.circle_stroke(centre, radius, {1.0f, zorl::theme::Tokens::get().control_border});
}

void patch_row(gui::Region& ui, Rgb colour) {
  const std::string name(formats::charts::nearest_name(colour).name);
  auto row = ui.child(gui::Layout::across());
  // The sentence wraps beside the chip instead of running on past the column.
  row->style_mut().wrap_mode = gui::WrapMode::Wrap;
  chip(*row, colour, 14.0f);
  (void)zui::widgets::faint(
      *row, fmt::format("The {} is the twill: it isn't sewn. The edge becomes a border, sewn last over a precut blank; "
                        "the cutting line is in the export.",
                        name));
}

}  // namespace auto_
}  // namespace tavelo::app
