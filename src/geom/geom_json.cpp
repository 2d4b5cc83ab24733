// The one place where the forms of the geometry values are compiled.
#include "geom/geom_json.hpp"

#include "geom/geom_form.hpp"

ZORL_JSON_DEFINE_ROOT(tavelo::geom::Pt);
