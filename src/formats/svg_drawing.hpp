// The stitch drawing: a stitch list as an SVG of the sewn thread, one stroke per run of
// stitches in its block's colour, sized in millimetres, for previews and printing.
#pragma once

#include <string>

#include "formats/codec/codec.hpp"

namespace tavelo::formats {

// The drawing of `working`, whose stops are already colour changes (formats::write
// passes that copy). User units are the list's 0.1 mm with y downwards; the view is the
// Stitch and Jump records' box grown by 2 mm. Jumps and trims are never drawn, and a
// run of one point leaves no mark. A block without a colour entry is drawn black.
std::string write_svg(const Pattern& working);

}  // namespace tavelo::formats
