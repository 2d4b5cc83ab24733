// JSON entry points of the geometry values; light to include. The forms themselves are
// in geom_form.hpp, compiled once in geom_json.cpp.
#pragma once

#include "geom/geom.hpp"
#include "zorl/core/json.hpp"

ZORL_JSON_DECLARE_ROOT(tavelo::geom::Pt);
