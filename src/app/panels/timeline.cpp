// The timeline under the canvas: the sew-out player at the left, the design's figures as
// chips that fold away when the bar is short of room, a separator and the light/dark
// switch at the right end. The figures come from the state's cache; this only lays out.
#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/panels/panels.hpp"
#include "app/state/panels/timeline_model.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/feedback.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/widgets.hpp"
#include "production/production.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;

namespace {
namespace timeline_detail {

constexpr float chip_height = 28.0f;
constexpr float switch_side = 28.0f;
constexpr float value_size = 12.5f;
constexpr float label_size = 11.0f;
constexpr float value_inset = 7.0f;   // from the chip's left edge to the value
constexpr float label_gap = 5.0f;     // from the value to the label
constexpr float end_padding = 14.0f;  // the value's inset and the room after the label

std::shared_ptr<const gui::Galley> value_text(gui::Context& ctx, std::string_view text) {
  gui::TextFormat format;
  format.font = {value_size, "ui-semibold"};
  return gui::layout(ctx, text, format);
}

std::shared_ptr<const gui::Galley> label_text(gui::Context& ctx, std::string_view text) {
  gui::TextFormat format;
  format.font = {label_size, ""};
  return gui::layout(ctx, text, format);
}

// The icon font's character for an icon of the set, as text for an icon button.
std::string glyph(std::string_view name) {
  const auto resolved = ui::kit::look::ICONS.resolve(name);
  std::string out;
  if (const auto* g = std::get_if<zorl::look::icons::Glyph>(&resolved.icon)) zorl::core::utf8::append(out, g->ch);
  return out;
}

}  // namespace timeline_detail
}  // namespace

float stat_width(gui::Region& row, std::string_view value, std::string_view label) {
  using namespace timeline_detail;
  gui::Context& ctx = row.ctx();
  return value_text(ctx, value)->size().x + label_gap + label_text(ctx, label)->size().x + end_padding;
}

StatResponse stat(gui::Region& row, std::string_view value, std::string_view label, std::string_view tip,
                  bool clickable) {
  using namespace timeline_detail;
  gui::Context& ctx = row.ctx();
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const auto value_galley = value_text(ctx, value);
  const auto label_galley = label_text(ctx, label);
  const float width = value_galley->size().x + label_gap + label_galley->size().x + end_padding;
  const gui::Response r = row.allocate({width, chip_height}, clickable ? gui::Sense::clicks() : gui::Sense::hover());
  zorl::ui::widgets::name(row, r, clickable ? gui::Role::Button : gui::Role::Label, std::nullopt,
                          std::string(value) + " " + std::string(label));

  const gui::Painter& painter = row.painter();
  if (clickable && r.hovered) painter.rect_filled(r.rect, gui::CornerRadii::same(6.0f), t.hover);
  if (r.has_focus) {
    painter.rect_stroke(gui::expanded(r.rect, 2.0f), gui::CornerRadii::same(8.0f), {2.0f, t.accent},
                        gui::StrokeKind::Middle);
  }
  const bool warning = label == timeline::larger_label;
  const float middle = (r.rect.min.y + r.rect.max.y) * 0.5f;
  const float value_x = r.rect.min.x + value_inset;
  painter.text({value_x, middle - value_galley->size().y * 0.5f}, value_galley, warning ? t.warning : t.text);
  painter.text({value_x + value_galley->size().x + label_gap, middle - label_galley->size().y * 0.5f + 1.0f},
               label_galley, warning ? t.warning : t.text_dim);
  (void)gui::tooltip(row, r, tip);
  return {r.clicked, r.hovered};
}

void appearance_switch(gui::Region& row, App& app) {
  using namespace timeline_detail;
  // The toolkit's preference, or the system's theme from the desktop portal while the
  // preference follows it (the fallback when the system says nothing).
  const bool dark = row.ctx().theme() == gui::Theme::Dark;
  const std::string hover = std::string(dark ? "Light appearance" : "Dark appearance") +
                            "  (View \u25b8 Appearance can follow the system instead)";
  const gui::Response r =
      tavelo::ui::widgets::icon_button_sized(row, glyph(dark ? "sun" : "moon"), hover, 2, switch_side);
  if (r.clicked && app.host != nullptr) {
    app.set_appearance(*app.host, dark ? production::Appearance::Light : production::Appearance::Dark);
  }
}

void timeline(gui::Region& ui, App& app) {
  using namespace timeline_detail;
  const gui::Rect room = ui.available();
  const gui::Rect bar_rect = ui.place({std::max(room.width(), 0.0f), chip_height});
  auto bar = ui.child_at(bar_rect, gui::Layout::right_to_left().centred(), "timeline");
  bar->style_mut().spacing.item_spacing.x = timeline::item_gap;

  appearance_switch(*bar, app);
  vsep(*bar);

  const timeline::Figures& figures = timeline::front_figures(app);
  const std::vector<timeline::Stat> chips =
      timeline::stats(figures, app.front.design.hoop, app.library.units, app.machine().spm, app.show_commands);
  std::vector<float> widths;
  widths.reserve(chips.size());
  for (const timeline::Stat& c : chips) widths.push_back(stat_width(*bar, c.value, c.label));
  const float chip_room = timeline::chip_room(bar->available().width(), app.front.sewout.held);
  const std::vector<bool> on = timeline::shown(chips, widths, chip_room);

  // Placed from the right, so the last chip goes first and they read in table order.
  std::optional<timeline::StatAction> clicked;
  for (std::size_t k = chips.size(); k-- > 0;) {
    if (!on[k]) continue;
    const timeline::Stat& c = chips[k];
    if (stat(*bar, c.value, c.label, c.tip, c.action.has_value()).clicked && c.action) clicked = c.action;
  }

  // The player takes what is left at the left, the chips' gap and 6 points away.
  const float player_right = std::max(bar->cursor().x - timeline::player_gap, bar_rect.min.x);
  const gui::Rect player_rect{bar_rect.min, {player_right, bar_rect.max.y}};
  {
    auto row = bar->child_at(player_rect, gui::Layout::across().centred(), "player");
    player(*row, app, app.front.plan.stitches.size());
  }
  bar.reset();

  if (clicked) timeline::run(app, *clicked);
}

}  // namespace tavelo::app::panels
