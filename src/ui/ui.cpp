#include "ui/ui.hpp"

#include "themes/themes.hpp"

namespace tavelo::ui::theme {

void style(zorl::gui::Style& style, const zorl::theme::Tokens& tokens) { zorl::ui::look::style(style, tokens); }

}  // namespace tavelo::ui::theme

namespace tavelo::ui::kit::look {

const zorl::ui::look::Themes& themes() {
  // The Classic tokens are used as the files give them.
  static const zorl::ui::look::Themes catalogue =
      zorl::ui::look::Themes::create("Tavelo", classic_themes(), classic_dark_theme, classic_light_theme, nullptr);
  return catalogue;
}

void register_hooks() { zorl::ui::look::app::register_hooks(&themes, &ui::theme::style); }

}  // namespace tavelo::ui::kit::look
