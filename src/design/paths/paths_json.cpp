// The one place where the forms of path nodes and parametric shape specs are compiled.
#include "design/paths/node_path_form.hpp"
#include "design/paths/node_path_json.hpp"
#include "design/paths/parametric_form.hpp"
#include "design/paths/parametric_json.hpp"

ZORL_JSON_DEFINE_ROOT(tavelo::design::geometry::NodeKind);
ZORL_JSON_DEFINE_ROOT(tavelo::design::geometry::Node);
ZORL_JSON_DEFINE_ROOT(tavelo::shapes::ShapeKind);
ZORL_JSON_DEFINE_ROOT(tavelo::shapes::ShapeSpec);
