#include "zorl/ui/row_controls.hpp"

#include <cmath>
#include <utility>

#include "zorl/gui/bevels.hpp"
#include "zorl/gui/combo.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/feedback.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"

namespace zorl::ui::fields {

namespace m = theme::measure;
using gui::Rect;
using gui::Vec2;
using theme::Tokens;

namespace {

constexpr float text_inset = 6;

float available_width(const Region& region) {
  const float w = region.available().width();
  return std::isfinite(w) ? std::fmax(w, 0.0f) : 0.0f;
}

}  // namespace

Edited text_field(Region& region, std::string& text, std::string_view hint) {
  gui::Context& ctx = region.ctx();
  const Tokens tokens = Tokens::get();
  const gui::Visuals& v = region.style().visuals;
  gui::TextEdit edit;
  edit.id = region.id().with("zorl_text_field");
  edit.hint = std::string(hint);
  edit.font = gui::FontId{m::body_size(tokens), ""};
  // The typed text's ground is the field colour, on which the form look's hint ink reads.
  edit.fill = tokens.field;
  edit.text_color = tokens.field_ink();
  edit.hint_color = v.weak_text_color.value_or(tokens.form_dim);
  edit.margins.left = edit.margins.right = static_cast<std::int8_t>(text_inset);
  edit.width = available_width(region);
  edit.min_height = m::row_height(tokens);
  const gui::TextEditOutput out = gui::text_edit(region, text, edit);
  const Response& r = out.response;
  layout::publish(region, r, gui::Role::TextInput);
  if (r.has_focus) gui::paint_focus_ring(region, r);
  if (gui::AccessNode* node = ctx.access_node(r.id)) node->focusable = true;
  return {out.submitted, out.changed};
}

Response dropdown(Region& region, std::string_view id_text, std::size_t& chosen, std::span<const std::string> options) {
  gui::Context& ctx = region.ctx();
  gui::Combo combo;
  combo.id = region.id().with(id_text);
  combo.shown = chosen < options.size() ? options[chosen] : std::string();
  combo.width = available_width(region);
  std::optional<std::size_t> picked;
  const gui::ComboOutput out = gui::combo(region, combo, [&](gui::ComboList& list) {
    for (std::size_t i = 0; i < options.size(); ++i) {
      if (list.option(options[i], i == chosen).picked) picked = i;
    }
  });
  Response r = out.response;
  if (picked && *picked != chosen) {
    chosen = *picked;
    r.mark_changed();
    ctx.update_response(r);
  }
  gui::paint_focus_ring(region, r);
  layout::publish(region, r, gui::Role::ComboBox);
  if (gui::AccessNode* node = ctx.access_node(r.id)) {
    node->value = combo.shown;
    node->focusable = true;
    node->clickable = true;
  }
  return r;
}

}  // namespace zorl::ui::fields

namespace zorl::ui::container {

Response backing_on_hover_text(Region& region, const Response& response, std::string_view text) {
  gui::tooltip(region, response, text);
  return response;
}

Response backing_on_disabled_hover_text(Region& region, const Response& response, std::string_view text) {
  // The toolkit's tooltip follows hovering, which a disabled widget still reports.
  gui::tooltip(region, response, text);
  return response;
}

}  // namespace zorl::ui::container
