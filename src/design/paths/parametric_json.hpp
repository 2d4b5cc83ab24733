// JSON entry points of parametric shape specs; light to include. The forms are in
// parametric_form.hpp, compiled once in paths_json.cpp.
#pragma once

#include "design/paths/parametric.hpp"
#include "zorl/core/json.hpp"

ZORL_JSON_DECLARE_ROOT(tavelo::design::paths::ShapeKind);
ZORL_JSON_DECLARE_ROOT(tavelo::design::paths::ShapeSpec);
