// Role colours of the tokens in force under short names, read afresh on every call so
// they follow the theme, dark mode, colour-vision mode and any panel override. Several
// names deliberately differ from the token they return (`text_dim` is "form_dim",
// `text_faint` is "text_dim"): do not align them by name.
#pragma once

#include "zorl/theme/color.hpp"

namespace zorl::ui::palette {

using Color = theme::Color;

Color bg();           // "field"
Color panel();        // "panel"
Color faint_bg();     // "panel_header"
Color canvas();       // "viewport_top"
Color line();         // "control_border"
Color seam();         // "border"
Color text();         // "text"
Color text_dim();     // "form_dim"
Color text_faint();   // "text_dim"
Color accent();       // "accent"
Color accent_deep();  // "selected_bg"
Color on_accent();    // "on_accent"
Color hover();        // "hover"
Color guide();        // "sheet_ink"
Color warn();         // "warning"
Color danger();       // "error"

// Whether the dark variant of the theme is in force on this thread.
bool is_dark();

}  // namespace zorl::ui::palette
