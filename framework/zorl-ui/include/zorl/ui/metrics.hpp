// The sizes every form lays out with, from the design tokens in force at each call: row
// and header heights, the width of a label in the form font, a row's label column and
// the gap between label and control. A dense form's rows share one column, carried
// from pass to pass in the toolkit's memory because a row cannot see its siblings'
// labels; a settings form fixes the column. `fits_steadily` keeps a fitting decision
// from flickering as a scroll bar comes and goes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "zorl/theme/tokens.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::metrics {

// The region tags the label metrics read.
inline constexpr std::string_view fixed_label_width_tag = "zorl_fixed_label_width";
inline constexpr std::string_view dense_form_tag = "zorl_dense_form";

float row_height();
float header_height();

// The width of the text on one line in the proportional font at the body size, rounded
// up to a whole point; leading blanks count.
float label_width(Region& region, std::string_view text);

// The gap between a row's label column and its control.
float label_gap(Region& region, float available);

// The width of the label column for this label in a row `available` wide; in a dense
// form it remembers the widest label of this pass.
float label_column(Region& region, std::string_view label, float available);

// Whether content needing `needed` points fits in `available`; once it fits it keeps
// fitting until it overflows by more than one scroll bar's allotment. `key` tells the
// decisions of one region apart.
bool fits_steadily(Region& region, std::string_view key, float needed, float available);

// ---- the decisions themselves, over plain inputs ----

// What a dense form remembers between passes: the pass it was last written in, the widest
// label of that pass so far and the widest of the pass before (padding not included).
struct ColumnRecord {
  std::uint64_t pass = 0;
  float widest = 0;
  float previous = 0;
  friend bool operator==(const ColumnRecord&, const ColumnRecord&) = default;
};

// What the region's tags say about its rows' label column.
struct ColumnForm {
  bool fixed_tag = false;            // a "zorl_fixed_label_width" anywhere outwards, with any value
  std::optional<float> fixed_width;  // the nearest one that holds a number
  // The record of the nearest dense form, none there when it was never written; a null
  // pointer when no dense form encloses the row.
  std::optional<ColumnRecord>* dense = nullptr;
  std::uint64_t pass = 0;  // the pass being drawn
};

using Measure = std::function<float(std::string_view)>;

// A row is wide from 2 × space_24 + panel_width (312) on; NaN is narrow.
bool is_wide(const theme::Tokens& tokens, float available);
float label_gap(const theme::Tokens& tokens, const ColumnForm& form, float available);
float label_column(const theme::Tokens& tokens, const ColumnForm& form, std::string_view label, float available,
                   const Measure& measure);
// The extra room a decision that fitted before may use: a scroll bar's width and margins
// (bars take room beside the content in this toolkit, they do not float over it).
float scroll_allowance(const Style& style);
bool fits(std::optional<bool> stored, float allowance, float needed, float available);

}  // namespace zorl::ui::metrics
