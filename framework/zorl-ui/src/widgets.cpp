#include "zorl/ui/widgets.hpp"

#include <algorithm>
#include <cmath>

#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/row_controls.hpp"

namespace zorl::ui::widgets {

using theme::Tokens;
namespace m = theme::measure;

// ---- options ----

WidgetId options_id() { return WidgetId::named("zorl_ui::widgets::Options"); }

void set_options(gui::Context& ctx, const Options& options) { ctx.memory().temp<Options>(options_id()) = options; }

Options options(const gui::Context& ctx) {
  const Options* stored = ctx.memory().find_temp<Options>(options_id());
  return stored != nullptr ? *stored : Options{};
}

// ---- painting ----

void focus_ring(Region& ui, const Rect& rect, const Response& response, float radius) {
  if (!ui.ctx().has_focus(response.id)) return;
  const Tokens t = Tokens::get();
  const float r = std::clamp(std::round(radius + 2.0f), 0.0f, 255.0f);
  ui.painter().rect_stroke(gui::expanded(rect, 2.0f), gui::CornerRadii::same(r), {2.0f, t.accent}, gui::StrokeKind::Outside);
}

void paint_button_bg(Region& ui, const Rect& rect, const Response& response, bool selected) {
  const Tokens t = Tokens::get();
  const float radius = static_cast<float>(t.control_radius);
  if (selected) {
    ui.painter().rect_filled(rect, gui::CornerRadii::same(radius), t.chosen.fill.value_or(t.selected_bg));
  } else if (response.enabled && response.hovered) {
    ui.painter().rect_filled(rect, gui::CornerRadii::same(radius), t.hover);
  }
  focus_ring(ui, rect, response, radius);
}

// ---- announcements ----

namespace {

gui::AccessNode& node_for(Region& ui, const Response& response, gui::Role role, std::string_view label) {
  gui::AccessNode& node = ui.ctx().publish_node(response.id, role);
  node.role = role;
  node.label = std::string(label);
  node.disabled = !response.enabled;
  node.bounds = response.rect;
  if (response.sense.interactive()) node.clickable = true;
  if (response.sense.focusable) node.focusable = true;
  return node;
}

}  // namespace

void name(Region& ui, const Response& response, gui::Role role, std::optional<bool> selected, std::string_view label) {
  if (!ui.ctx().accessibility()) return;
  node_for(ui, response, role, label).selected = selected;
}

void name_value(Region& ui, const Response& response, std::string_view label, double value) {
  if (!ui.ctx().accessibility()) return;
  node_for(ui, response, gui::Role::SpinButton, label).numeric_value = value;
}

void name_choice(Region& ui, const Response& response, std::string_view label, std::string_view current) {
  if (!ui.ctx().accessibility()) return;
  node_for(ui, response, gui::Role::ComboBox, label).value = std::string(current);
}

void name_with_text(Region& ui, const Response& response, gui::Role role, std::string_view label,
                    std::optional<std::string> text) {
  if (!ui.ctx().accessibility()) return;
  gui::AccessNode& node = node_for(ui, response, role, label);
  if (text) node.value = std::move(*text);
}

// ---- labelled rows ----

float row_label_width(float available) { return std::fmin(0.42f * available, 112.0f); }

Response row_label(Region& ui, std::string_view label, float width) {
  const Tokens t = Tokens::get();
  const Response cell = ui.allocate({width, 22}, gui::Sense::hover());
  name(ui, cell, gui::Role::Label, std::nullopt, label);
  gui::TextFormat format;
  format.font = gui::FontId{m::control_text_size(t), ""};
  format.wrap_width = width;
  format.max_rows = 1;
  format.break_anywhere = true;
  const auto galley = gui::layout(ui.ctx(), label, format);
  if (!galley->rows.empty() && !galley->text.empty()) {
    const float top = (cell.rect.min.y + cell.rect.max.y) * 0.5f - galley->size().y * 0.5f;
    ui.painter().text({cell.rect.min.x, top}, galley, t.dialog_label);
  }
  if (galley->elided) container::backing_on_hover_text(ui, cell, label);
  return cell;
}

namespace detail {

OpenRow::OpenRow(Region& ui, std::string_view label) : ui_(ui) {
  const Rect free = ui.available();
  const float width = std::fmax(free.width(), 0.0f);
  rect_ = gui::rect_from_size(ui.cursor(), {width, ui.style().spacing.interact_size.y});
  const gui::Layout flow =
      ui.layout().flow == gui::Flow::RightToLeft ? gui::Layout::right_to_left().centred() : gui::Layout::across().centred();
  across_ = ui.child_at(rect_, flow);
  row_label(*across_, label, row_label_width(width));
}

OpenRow::~OpenRow() {
  const float height = std::fmax(rect_.height(), across_->used_rect().height());
  across_.reset();
  ui_.place({rect_.width(), std::isfinite(height) ? height : rect_.height()});
}

}  // namespace detail

}  // namespace zorl::ui::widgets
