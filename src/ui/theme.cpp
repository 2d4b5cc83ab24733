/*
 * Joins the product's theme catalogue to the framework's look and reads colours back from the
 * tokens. `install` sets up the context, registers the hooks and then applies the Classic pair.
 * The small colour functions ask for the current tokens on each call, so a result kept across a
 * theme change goes stale, while `classic` reads the product's own pair.
 */
#include "ui/theme.hpp"

#include "ui/look.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::ui::theme {

namespace zlook = zorl::ui::look;
using zorl::theme::Tokens;

void style(zorl::gui::Style& style, const Tokens& tokens) { zlook::style(style, tokens); }

// Passes the catalogue's accessor, not the catalogue itself.
void register_hooks() { zlook::app::register_hooks(&kit::look::themes, &theme::style); }

void install(zorl::gui::Context& ctx) {
  kit::look::install_look(ctx);
  register_hooks();
  const zlook::Themes& catalogue = kit::look::themes();
  zlook::install_classic(ctx, catalogue, &theme::style);
}

Color brass() { return Tokens::get().accent; }
Color brass_deep() { return Tokens::get().selected_bg; }
Color knob() {
  const Tokens t = Tokens::get();
  return zorl::theme::is_dark() ? t.text : t.control_fill;
}
Color raised() { return Tokens::get().nav_field; }

ClassicPalette classic(bool dark) {
  // The pair holds dark at 0 and light at 1. The reference points into the catalogue, which this
  // call builds if nothing has yet.
  const Tokens& t = kit::look::classic()[dark ? 0 : 1];
  return {
      .field = t.field,
      .viewport_top = t.viewport_top,
      .panel = t.panel,
      .raised = t.nav_field,
      .hover = t.hover,
      .border = t.border,
      .text = t.text,
      .form_dim = t.form_dim,
      .text_dim = t.text_dim,
      .control_border = t.control_border,
      .brass = t.accent,
      .brass_deep = t.selected_bg,
      .chosen = t.chosen.fill.value_or(t.selected_bg),
      .on_accent = t.on_accent,
      .knob = dark ? t.text : t.control_fill,
      .error = t.error,
      .warning = t.warning,
      .success = t.form_success,
      .panel_header = t.panel_header,
      .sheet_ink = t.sheet_ink,
  };
}

}  // namespace tavelo::ui::theme
