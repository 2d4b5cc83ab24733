// JSON entry points of path nodes; light to include. The forms are in
// node_path_form.hpp, compiled once in paths_json.cpp.
#pragma once

#include "design/paths/node_path.hpp"
#include "zorl/core/json.hpp"

ZORL_JSON_DECLARE_ROOT(tavelo::design::paths::NodeKind);
ZORL_JSON_DECLARE_ROOT(tavelo::design::paths::Node);
