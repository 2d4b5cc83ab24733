// The one place where the forms of the letter records are compiled.
#include "lettering/glyph/glyph_json.hpp"

#include "lettering/glyph/glyph_form.hpp"

ZORL_JSON_DEFINE_ROOT(tavelo::lettering::PieceShape);
ZORL_JSON_DEFINE_ROOT(tavelo::lettering::GlyphPiece);
ZORL_JSON_DEFINE_ROOT(tavelo::lettering::Glyph);
