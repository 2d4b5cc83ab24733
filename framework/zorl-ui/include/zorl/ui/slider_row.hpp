// Rows that edit one number of a form: a label that can be dragged, a slider, a value
// field that reads typed numbers and expressions, and a button back to the default. A
// field row is the same without the slider. Both can stand for a selection of differing
// values ("Mixed"), showing no value until the person sets one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zorl/ui/expr.hpp"
#include "zorl/ui/slider.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::slider_row {

struct SliderRow {
  std::optional<double> drag_step;      // per point of drag on the label or field; none: `step`
  std::optional<double> default_value;  // what the reset button restores; none: no button
  slider::Range slider_range;
  slider::Range value_range{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  std::string label;
  std::string tooltip;
  std::string suffix;  // written right after the number (" mm", "°")
  std::vector<std::string> extra_suffixes;  // removed from the end of an entry before reading
  double step = 1;
  std::uint16_t decimals = 0;
  double display_scale = 1;
  expr::FieldUnit unit = expr::Suffix{};
  std::optional<std::pair<std::string, std::string>> ends;  // words under the slider's ends
  bool mixed = false;

  // The number announced: x × display_scale rounded to min(decimals, 12) decimals.
  static double shown(const SliderRow& row, double x);
};

// x × display_scale with exactly `decimals` decimals (the exact binary value rounded,
// ties to even), then the suffix.
std::string number_text(const SliderRow& row, double x);

// The value field's width: the text's width plus margins, at least `least`, and never
// narrower than the widest this label has needed.
float field_width(Region& ui, double value, const SliderRow& row, float least);
Response row_label(Region& ui, std::string_view label, std::string_view tooltip);
// Applies a drag on the label; true when the value changed.
bool label_scrub(Region& ui, const Response& response, double& value, const SliderRow& row);
Response value_field(Region& ui, double& value, const SliderRow& row, float width);
Response reset_button(Region& ui, double& value, const SliderRow& row);
Response row_slider(Region& ui, double& value, const SliderRow& row);
void publish_field(const SliderRow& row, const Response& response);

Response slider_row(Region& ui, double& value, const SliderRow& row);
Response field_row(Region& ui, double& value, const SliderRow& row);

// The one-line layout fits: the label column holds the label and the width holds the
// column, the slider's least room, the field and the button; any NaN stacks.
bool fits_one_line(float width, float column, float label_width, float field, const theme::Tokens& tokens);

}  // namespace zorl::ui::slider_row
