// Parameters for lettering too small to sew with ordinary settings: denser satins,
// lighter pull compensation, lighter or no underlay, and stitch-font satins so thin
// that they become running lines.
#pragma once

#include "design/params/params.hpp"
#include "lettering/glyph/glyph.hpp"

namespace tavelo::stitch::small {

using design::params::Params;

// The parameters adjusted for lettering `height` mm high; `outline` is true for the
// object's own parameters and false for a vector stitch-font piece's.
Params params(const Params& params, double height, bool outline);
// A satin piece narrower than 0.8 mm everywhere becomes a run along its centre line;
// any other piece comes back unchanged.
lettering::GlyphPiece thin_to_run(lettering::GlyphPiece piece);

}  // namespace tavelo::stitch::small
