/*
 * Reads typed numbers and draws number fields, then publishes what was drawn. A length field works
 * in millimetres and looks in the context's memory on each call: with an expression language
 * stored there, that language formats and reads the text, otherwise plain decimal text is used.
 * Drawing comes first, because the accessibility node, the edit note and the published geometry
 * are all filled from the response it returns.
 */
#include "zorl/ui/fields.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "entry.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/bevels.hpp"
#include "zorl/gui/number.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/settings_search.hpp"
#include "zorl/ui/value_focus.hpp"

namespace zorl::ui::fields {

std::optional<double> parse_number(std::string_view text) {
  if (text.size() > max_entry_bytes || !core::utf8::valid(text)) return std::nullopt;
  const std::string bare = entry::without_white_space(text);
  constexpr std::string_view minus = "\u2212";
  std::string t;
  t.reserve(bare.size());
  for (std::size_t i = 0; i < bare.size();) {
    if (std::string_view(bare).substr(i).starts_with(minus)) {
      t.push_back('-');
      i += minus.size();
    } else {
      t.push_back(bare[i++]);
    }
  }
  if (t.find('.') == std::string::npos) {
    const std::size_t comma = t.find(',');
    if (comma != std::string::npos && t.find(',', comma + 1) == std::string::npos) t[comma] = '.';
  }
  const auto value = entry::decimal(t);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// The step is a hundredth of the value's power of ten, sign ignored: 250 has floor(log10) 2, so
// steps[2] gives 1.0. Sizes below 10, zero and NaN give 0.01; 1e8 and above, infinity too, give
// 1e6.
double scrub_step(double value) noexcept {
  static constexpr std::array<double, 9> steps{0.01, 0.1, 1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6};
  if (std::isnan(value)) value = 1.0;
  // Clamped while still a double: the logarithm of infinity is infinite, and no cast of
  // it to an integer is defined.
  const double k = std::clamp(std::floor(std::log10(std::fmax(std::fabs(value), 1.0))), 0.0, 8.0);
  return steps[static_cast<std::size_t>(k)];
}

gui::WidgetId expressions_id() { return gui::WidgetId::named("zorl_kit_expressions"); }

// Null when nothing is installed. The caller gets a share of the ownership, so the language
// outlives a replacement made while it is in use.
std::shared_ptr<const Expressions> expressions(const gui::Context& ctx) {
  const auto* stored = ctx.memory().find_temp<std::shared_ptr<const Expressions>>(expressions_id());
  return stored == nullptr ? nullptr : *stored;
}

void install_expressions(gui::Context& ctx, std::shared_ptr<const Expressions> language) {
  if (!language) {
    ctx.memory().remove_temp(expressions_id());
    return;
  }
  ctx.memory().lasting<std::shared_ptr<const Expressions>>(expressions_id()) = std::move(language);
}

void name_number(Region& ui, const Response& response, double value) {
  gui::AccessNode& node = ui.ctx().publish_node(response.id, gui::Role::SpinButton);
  node.label = std::string(layout::label(ui));
  node.disabled = !ui.enabled();
  node.numeric_value = value;
  node.bounds = response.rect;
  node.focusable = true;
}

namespace detail {

Response draw_number_field(Region& ui, double& number, double lowest, double highest, bool integer,
                           const NumberFormat& format, bool clamp_existing) {
  gui::DragValue drag;
  drag.min = lowest;
  drag.max = highest;
  drag.speed = format.speed;
  drag.clamp_existing = clamp_existing;
  drag.prefix = format.prefix;
  drag.suffix = format.suffix;
  // An integer field ignores format.max_decimals. With neither given, the DragValue keeps its own
  // default.
  if (integer) {
    drag.max_decimals = 0;
  } else if (format.max_decimals) {
    drag.max_decimals = *format.max_decimals;
  }
  return value_focus::add_plain_number(ui, number, std::move(drag), parse_number);
}

void finish_number_field(Region& ui, Response& response, double stored) {
  gui::Context& ctx = ui.ctx();
  if (ctx.has_focus(response.id)) settings_search::note_key_sink(ctx);
  gui::input_bevel(ui, theme::Tokens::get(), response);
  ctx.update_response(response);
  name_number(ui, response, stored);
  layout::publish_geometry(ui, response);
}

}  // namespace detail

Response bounded_length_field(Region& ui, double& value, std::string_view unit, std::uint8_t decimals,
                              Range<double> range, double speed) {
  gui::Context& ctx = ui.ctx();
  const std::size_t shown_decimals = std::min<std::size_t>(decimals, 8);
  gui::DragValue drag;
  drag.min = range.lowest;
  drag.max = range.highest;
  drag.speed = speed;
  // Filled by the reader only when it reads: the text the person typed this frame.
  std::optional<std::string> recorded;
  Response r;
  // Both lambdas borrow the language and the scale by reference, and those end with this branch,
  // so the field has to be drawn inside it.
  if (const auto language = expressions(ctx)) {
    const UnitScale scale = language->unit_scale(unit);
    drag.suffix = " " + scale.label;
    const auto format = [&](double mm, std::size_t, std::size_t) {
      return language->length_number(mm, scale.label, static_cast<std::uint8_t>(shown_decimals));
    };
    const auto read = [&](std::string_view text) {
      recorded = std::string(text);
      return language->parse_length_mm(text, scale.factor);
    };
    r = value_focus::add_number(ui, value, std::move(drag), format, read);
  } else {
    drag.suffix = " mm";
    const auto format = [&](double mm, std::size_t, std::size_t) {
      return gui::number_text(mm, shown_decimals, shown_decimals);
    };
    r = value_focus::add_number(ui, value, std::move(drag), format, parse_number);
  }
  // The drag value reads the text in every frame it edits; only a text that differs from
  // the note's is a change, so the note keeps the time the text last changed.
  const auto* note = ctx.memory().find_temp<value_focus::NumericEdit>(value_focus::numeric_edit_id());
  // Without a language nothing fills recorded, so this stays false there. The note must be looked
  // up before note_numeric_edit is called below, since the test compares with the earlier text.
  const bool text_changed = recorded && (note == nullptr || note->id != r.id || note->text != *recorded);
  // The last flag marks a value that changed in a frame where no text was read through the
  // language.
  value_focus::note_numeric_edit(ui, r, recorded, text_changed, r.changed && !recorded);
  name_number(ui, r, value);
  // A label "Width" is published as "dialog:length:Width", so two fields with one label share a
  // name.
  const std::string name = "dialog:length:" + std::string(layout::label(ui));
  registry::publish_handle(name, gui::centre_of(r.rect));
  registry::publish_rect(name, r.rect);
  return r;
}

}  // namespace zorl::ui::fields
