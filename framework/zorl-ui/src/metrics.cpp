/*
 * Works out label columns, label gaps and whether content fits, for rows of a form. The overloads
 * taking a Region collect tags, the pass number and stored records from the toolkit's memory, hand
 * them to overloads that compute from plain values, and write the new record back. The records
 * carried from one pass to the next are what keep a dense form's column and a fit answer from
 * flickering.
 */
#include "zorl/ui/metrics.hpp"

#include <cmath>

#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"

namespace zorl::ui::metrics {

namespace m = theme::measure;
using theme::Tokens;

float row_height() { return m::row_height(Tokens::get()); }
float header_height() { return m::header_height(Tokens::get()); }

float label_width(Region& region, std::string_view text) {
  const Tokens tokens = Tokens::get();
  gui::TextFormat format;
  format.font = {m::body_size(tokens), ""};
  const auto galley = gui::layout(region.ctx(), text, format);
  const float w = galley->size().x;
  // Rounded up so that the column is not a fraction narrower than its text; a width that is not
  // finite counts as 0.
  return std::isfinite(w) ? std::ceil(std::fmax(w, 0.0f)) : 0.0f;
}

namespace {

// The memory id of the nearest dense form's record, none outside dense forms.
std::optional<WidgetId> nearest_dense(const Region& region) {
  // The search starts at the region itself and stops at the first tagged one, so all rows inside
  // one dense form share its record and a nested form keeps its own.
  for (const Region* r = &region; r != nullptr; r = r->parent()) {
    for (const auto& [key, value] : r->tags()) {
      if (key == dense_form_tag) return r->id().with("label_column");
    }
  }
  return std::nullopt;
}

}  // namespace

float label_gap(Region& region, float available) {
  ColumnForm form;
  form.fixed_tag = region.has_tag(fixed_label_width_tag);
  return label_gap(Tokens::get(), form, available);
}

float label_column(Region& region, std::string_view label, float available) {
  gui::Memory& memory = region.ctx().memory();
  ColumnForm form;
  form.pass = region.ctx().pass();
  form.fixed_tag = region.has_tag(fixed_label_width_tag);
  form.fixed_width = region.number_tag(fixed_label_width_tag);
  // The optional says "never written"; the toolkit's memory holds the record itself.
  std::optional<ColumnRecord> slot;
  const std::optional<WidgetId> dense = nearest_dense(region);
  if (dense) {
    if (const auto* stored = memory.find_temp<ColumnRecord>(*dense)) slot = *stored;
    // Set even when nothing is stored yet: a non-null pointer means "dense form", an empty
    // optional behind it means "first label".
    form.dense = &slot;
  }
  const float column = label_column(Tokens::get(), form, label, available,
                                    [&](std::string_view text) { return label_width(region, text); });
  if (dense && slot) memory.temp<ColumnRecord>(*dense) = *slot;
  return column;
}

bool fits_steadily(Region& region, std::string_view key, float needed, float available) {
  // The id mixes region and key, so two questions asked in one region keep separate answers.
  const WidgetId id = region.id().with_all(std::string_view("fits_steadily"), key);
  auto& memory = region.ctx().memory();
  const bool* stored = memory.find_temp<bool>(id);
  const bool answer = fits(stored ? std::optional<bool>(*stored) : std::nullopt, scroll_allowance(region.style()),
                           needed, available);
  memory.temp<bool>(id) = answer;
  return answer;
}

bool is_wide(const Tokens& tokens, float available) {
  return available >= 2.0f * m::space_24(tokens) + m::panel_width(tokens);
}

float label_gap(const Tokens& tokens, const ColumnForm& form, float available) {
  if (form.fixed_tag) return m::space_14(tokens);
  return is_wide(tokens, available) ? m::space_10(tokens) : m::space_8(tokens);
}

float label_column(const Tokens& tokens, const ColumnForm& form, std::string_view label, float available,
                   const Measure& measure) {
  // A fixed width skips both the measuring and the dense record. With 200 available, a fixed 150
  // is cut to 120.
  if (form.fixed_width) return std::fmin(*form.fixed_width, 0.6f * available);
  const float minimum = is_wide(tokens, available) ? m::space_24(tokens) + m::label_min(tokens) + m::space_10(tokens)
                                                   : m::label_min(tokens);
  float w = measure(label);
  if (form.dense != nullptr) {
    float current = 0;
    float previous = 0;
    if (const auto& record = *form.dense) {
      // Within one pass the widest label grows; in the pass right after, it becomes the previous
      // width; after a longer gap both start at 0. If pass 7 saw labels of 40 and 70, the first
      // label of pass 8, 40 wide, already gets 70.
      if (record->pass == form.pass) {
        current = record->widest;
        previous = record->previous;
      } else if (record->pass + 1 == form.pass) {
        previous = record->widest;
      }
    }
    current = std::fmax(current, w);
    *form.dense = ColumnRecord{form.pass, current, previous};
    w = std::fmax(current, previous);
  }
  w += m::space_4(tokens);
  w = std::fmin(std::fmax(w, minimum), 1.6f * minimum);
  // Applied last, so half the room wins even over the minimum: with a minimum of 80, a label of
  // 150 is cut to 128, and to 100 when 200 is available.
  return std::fmin(w, 0.5f * available);
}

float scroll_allowance(const Style& style) {
  const gui::ScrollStyle& s = style.spacing.scroll;
  return s.bar_width + s.bar_inner_margin + s.bar_outer_margin;
}

bool fits(std::optional<bool> stored, float allowance, float needed, float available) {
  // Only a stored "no" loses the allowance. With an allowance of 10 and 100 needed, content goes
  // on fitting down to 90, but once it has failed it needs the full 100 to fit again.
  const float bonus = stored && !*stored ? 0.0f : allowance;
  return available + bonus >= needed;
}

}  // namespace zorl::ui::metrics
