// The application's colours as its painters read them: the style function the look layer
// runs, its registration and installation, a few named colours of the tokens in force and
// the classic palette of the Classic pair.
#pragma once

#include "zorl/gui/context.hpp"
#include "zorl/gui/style.hpp"
#include "zorl/theme/tokens.hpp"

namespace tavelo::ui::theme {

using zorl::theme::Color;

// Sets the toolkit's style from the tokens: the framework's own style function, unchanged.
void style(zorl::gui::Style& style, const zorl::theme::Tokens& tokens);

// Hands the catalogue and the style function to the framework's look. The first
// registration of the process stays, so calling it again does nothing.
void register_hooks();

// The look's installation when the application state is built: the product look, the
// registration, the catalogue, then the Classic pair applied to the context's dark and
// light styles.
void install(zorl::gui::Context& ctx);

// Colours of the tokens in force.
Color brass();       // `accent`
Color brass_deep();  // `selected_bg`
Color knob();        // `text` under a dark theme, `control_fill` under a light one
Color raised();      // `nav_field`

// Twenty colours of one theme of the Classic pair, whatever theme is in force.
struct ClassicPalette {
  Color field;
  Color viewport_top;
  Color panel;
  Color raised;
  Color hover;
  Color border;
  Color text;
  Color form_dim;
  Color text_dim;
  Color control_border;
  Color brass;
  Color brass_deep;
  Color chosen;  // the chosen-control fill when the tokens set one, else `selected_bg`
  Color on_accent;
  Color knob;
  Color error;
  Color warning;
  Color success;
  Color panel_header;
  Color sheet_ink;
  friend bool operator==(const ClassicPalette&, const ClassicPalette&) = default;
};
// The dark Classic theme's palette when `dark`, else the light one's.
ClassicPalette classic(bool dark);

}  // namespace tavelo::ui::theme
