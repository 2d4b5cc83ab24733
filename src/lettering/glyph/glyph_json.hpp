// JSON entry points of the laid-out letter records; light to include. The forms are in
// glyph_form.hpp, compiled once in glyph_json.cpp.
#pragma once

#include "lettering/glyph/glyph.hpp"
#include "zorl/core/json.hpp"

ZORL_JSON_DECLARE_ROOT(tavelo::lettering::PieceShape);
ZORL_JSON_DECLARE_ROOT(tavelo::lettering::GlyphPiece);
ZORL_JSON_DECLARE_ROOT(tavelo::lettering::Glyph);
