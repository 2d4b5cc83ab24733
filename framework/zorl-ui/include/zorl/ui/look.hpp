// The product's theme catalogue and the application's look hooks.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "zorl/theme/documents.hpp"
#include "zorl/theme/options.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/theme_picker.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::look {

// The tuning the product applies to every token set the catalogue resolves.
using Tune = theme::Tokens (*)(const theme::Tokens&);

struct Themes {
  std::vector<theme::files::ThemeFile> files;           // in display order
  std::vector<theme_picker::ThemeChoice> choices;       // one per file
  std::array<theme::Tokens, 2> pair;                    // the dark Classic theme's, then the light one's
  std::string_view dark_id;
  std::string_view light_id;
  Tune tune = nullptr;

  // The product's Classic pair (`classic`, the sources the product embeds) by "order",
  // the light and dark mode themes, then the shared themes by "order". `product_id`
  // names the product in the messages. The texts are part of the program, so a failure
  // to read them or a missing Classic id is a programming error and aborts.
  static Themes create(std::string_view product_id, const std::vector<theme::files::Source>& classic,
                       std::string_view dark_id, std::string_view light_id, Tune tune);
};

namespace app {

// Returns the application's catalogue, which lives until the process ends.
using ThemesFn = const Themes& (*)();
// Adjusts the toolkit's style from a token record.
using StyleFn = void (*)(Style& style, const theme::Tokens& tokens);

struct Hooks {
  ThemesFn themes = nullptr;
  StyleFn style = nullptr;
};

// Stores the hooks unless some are stored already: the first registration wins.
void register_hooks(ThemesFn themes, StyleFn style);
// The registered hooks; aborts when nothing was registered.
const Hooks& hooks();

}  // namespace app

}  // namespace zorl::ui::look
