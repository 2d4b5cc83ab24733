// JSON forms of the geometry values. Include only from the .cpp files that compile forms
// and from other form headers; callers use geom_json.hpp.
#pragma once

#include "geom/geom.hpp"
#include "geom/geom_json.hpp"
#include "zorl/core/json_form.hpp"

template <>
struct zorl::core::json::Form<tavelo::geom::Pt> : Record<tavelo::geom::Pt> {
  static constexpr auto fields = std::tuple{field("x", &tavelo::geom::Pt::x), field("y", &tavelo::geom::Pt::y)};
};
