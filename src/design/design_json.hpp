// JSON entry points of the design, its objects and their shapes: the body of design
// files and recovery copies; light to include. The forms are in design_form.hpp,
// compiled once in design_json.cpp.
//
// A design file is read as a document: inside a design a repeated key keeps its last
// occurrence and keys are visited in byte order (json::from_document, or json::from_value
// on the parsed file). Records read straight from text (json::from_text, e.g. the
// library's hoops) fail on a repeated key instead.
#pragma once

#include "design/design.hpp"
#include "design/paths/node_path_json.hpp"
#include "design/params/params_json.hpp"
#include "design/paths/parametric_json.hpp"
#include "design/records_json.hpp"
#include "geom/geom_json.hpp"
#include "zorl/core/json.hpp"

ZORL_JSON_DECLARE_ROOT(tavelo::design::Shape);
ZORL_JSON_DECLARE_ROOT(tavelo::design::EmbObject);
ZORL_JSON_DECLARE_ROOT(tavelo::design::Design);
