// JSON entry points of the stitch parameters, sequence and sewing settings; light to
// include. The forms are in params_form.hpp, compiled once in params_json.cpp.
#pragma once

#include <vector>

#include "design/params/params.hpp"
#include "zorl/core/json.hpp"

// Each type declared here needs its Form specialised in a header that the compiling .cpp includes,
// so a new root takes two edits: one line here and one form.
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::Style);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::UnderlayKind);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::Corner);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::MotifKind);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::SmallText);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::Tack);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::MerrowLook);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::Tie);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::Trim);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::Travel);
// SpacingRow has a form but no line in this list: a row is reached only through the AutoSpacing
// record that holds it.
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::UnderlayLayer);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::WidthStop);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::Gradient);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::AutoSpacing);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::FollowCurves);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::Applique);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::Merrow);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::Seq);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::Sewing);
ZORL_JSON_DECLARE_ROOT(tavelo::design::params::Params);
// The list of layers is a root in its own right, so underlay can be read or written without a
// whole Params around it.
ZORL_JSON_DECLARE_ROOT(std::vector<tavelo::design::params::UnderlayLayer>);
