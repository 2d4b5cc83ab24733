// JSON forms of the geometry values. Include only from .cpp files and other form headers.
#pragma once

#include "geom/geom.hpp"
#include "zorl/core/json_form.hpp"

template <>
struct zorl::core::json::Form<tavelo::geom::Pt> : Record<tavelo::geom::Pt> {
  static constexpr auto fields = std::tuple{field("x", &tavelo::geom::Pt::x), field("y", &tavelo::geom::Pt::y)};
};
