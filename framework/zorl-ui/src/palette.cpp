/*
 * Maps the colour names used by the widgets to theme tokens, reading the token set again on each
 * call and keeping nothing here.
 */
#include "zorl/ui/palette.hpp"

#include "zorl/theme/tokens.hpp"

namespace zorl::ui::palette {

using theme::Tokens;

Color bg() { return Tokens::get().field; }
Color panel() { return Tokens::get().panel; }
Color faint_bg() { return Tokens::get().panel_header; }
Color canvas() { return Tokens::get().viewport_top; }
Color line() { return Tokens::get().control_border; }
Color seam() { return Tokens::get().border; }
Color text() { return Tokens::get().text; }
Color text_dim() { return Tokens::get().form_dim; }
// The names are shifted against the tokens: this one reads the token text_dim, while the function
// text_dim reads form_dim.
Color text_faint() { return Tokens::get().text_dim; }
Color accent() { return Tokens::get().accent; }
Color accent_deep() { return Tokens::get().selected_bg; }
Color on_accent() { return Tokens::get().on_accent; }
Color hover() { return Tokens::get().hover; }
Color guide() { return Tokens::get().sheet_ink; }
Color warn() { return Tokens::get().warning; }
Color danger() { return Tokens::get().error; }

bool is_dark() { return theme::is_dark(); }

}  // namespace zorl::ui::palette
