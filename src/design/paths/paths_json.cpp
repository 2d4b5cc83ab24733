// The one place where the forms of path nodes and parametric shape specs are compiled.
#include "design/paths/node_path_form.hpp"
#include "design/paths/node_path_json.hpp"
#include "design/paths/parametric_form.hpp"
#include "design/paths/parametric_json.hpp"

ZORL_JSON_DEFINE_ROOT(tavelo::design::paths::NodeKind);
ZORL_JSON_DEFINE_ROOT(tavelo::design::paths::Node);
ZORL_JSON_DEFINE_ROOT(tavelo::design::paths::ShapeKind);
ZORL_JSON_DEFINE_ROOT(tavelo::design::paths::ShapeSpec);
