#include "app/auto/part_card.hpp"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "app/auto/auto.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app {
namespace auto_ {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace kit = tavelo::ui::widgets;

namespace {
namespace card_detail {

constexpr float title_size = 12.5f;
constexpr float small_size = 11.0f;
constexpr float chip_size = 14.0f;
constexpr float step_button = 32.0f;
constexpr std::string_view next_glyph = "\uE13A";      // chevron_right
constexpr std::string_view previous_glyph = "\uE138";  // chevron_left

gui::FontId small_font(const gui::Region& ui) { return {small_size, ui.style().font(gui::TextStyle::Body).family}; }

// The title on the left, the two step buttons at the right end of the row, the title
// centred down their height. Rows here are never laid out centred: a centred row centres
// in all the height left, which in a scrolling body has no end.
std::optional<Step> header(gui::Region& ui, std::string_view title) {
  std::optional<Step> step;
  auto row = ui.child(gui::Layout::across(), "part card header");
  (void)kit::text_label(*row, title, {title_size, "ui-semibold"}, zorl::theme::Tokens::get().text, kit::Lines::One,
                        step_button);
  const float gap = row->style().spacing.item_spacing.x;
  const float room = row->available().width() - 2.0f * step_button - 2.0f * gap;
  if (std::isfinite(room) && room > 0.0f) (void)row->allocate({room, 1.0f}, gui::Sense::hover());
  if (kit::icon_button_sized(*row, previous_glyph, "Previous part", 2, step_button).clicked) step = Step::Previous;
  if (kit::icon_button_sized(*row, next_glyph, "Next part", 2, step_button).clicked) step = Step::Next;
  return step;
}

}  // namespace card_detail
}  // namespace

CardReport part_card(gui::Region& ui, const Preview& preview, std::span<const std::size_t> order,
                     std::optional<std::size_t> picked) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const autodigitize::Analysis& analysis = preview.analysis;
  if (picked && *picked >= analysis.regions.size()) picked.reset();
  CardReport report;

  if (const auto step = card_detail::header(ui, card_title(order, picked)))
    report.stepped = step_part(order, picked, *step);
  if (!picked) {
    (void)zui::widgets::faint(ui, none_picked_line);
    return report;
  }
  const autodigitize::Region& part = analysis.regions[*picked];

  {
    auto row = ui.child(gui::Layout::wrapping(), "part info");
    const Rgb rgb = part.colour < analysis.threads.size() ? analysis.threads[part.colour].rgb : Rgb{128, 128, 128};
    chip(*row, rgb, card_detail::chip_size);
    (void)kit::text_label(*row, info_text(analysis, part), card_detail::small_font(*row), t.text);
  }

  const std::array<std::string, 4> labels = kind_labels(part);
  std::array<std::string_view, 4> views{};
  for (std::size_t i = 0; i < labels.size(); ++i) views[i] = labels[i];
  const auto chosen = zui::widgets::segments(ui, "Sew this part as", views, {}, {}, kind_position(part.kind));
  // One report a frame: a step taken this frame wins, the card then shows another part.
  if (chosen && !report.stepped) report.choice = kind_choice(part, *chosen);

  if (const auto line = outside_subject_line(part)) (void)zui::widgets::faint(ui, *line);

  if (const auto text = gradient_text(part)) {
    auto row = ui.child(gui::Layout::wrapping(), "part gradient");
    chip(*row, part.ramp->rgb_a, card_detail::chip_size);
    chip(*row, part.ramp->rgb_b, card_detail::chip_size);
    (void)kit::text_label(*row, *text, card_detail::small_font(*row), t.form_dim);
  }
  return report;
}

}  // namespace auto_
}  // namespace tavelo::app
