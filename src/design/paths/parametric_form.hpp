// JSON form of parametric shape specs. Include only from the .cpp files that compile forms
// and from other form headers; callers use parametric_json.hpp.
#pragma once

#include "design/paths/parametric.hpp"
#include "design/paths/parametric_json.hpp"
#include "zorl/core/json_form.hpp"

template <>
struct zorl::core::json::Form<tavelo::design::paths::ShapeKind> : Enum<tavelo::design::paths::ShapeKind> {
  static constexpr std::array<std::string_view, 4> names{"Rect", "Ellipse", "Polygon", "Star"};
};

// All five keys are always written and all are required on reading.
template <>
struct zorl::core::json::Form<tavelo::design::paths::ShapeSpec> : Record<tavelo::design::paths::ShapeSpec> {
  using ShapeSpec = tavelo::design::paths::ShapeSpec;
  static constexpr auto fields = std::tuple{
      field("kind", &ShapeSpec::kind),   field("sides", &ShapeSpec::sides), field("points", &ShapeSpec::points),
      field("inner", &ShapeSpec::inner), field("curved", &ShapeSpec::curved),
  };
};
