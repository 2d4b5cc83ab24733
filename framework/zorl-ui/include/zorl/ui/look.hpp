// The runtime look: the person's appearance preferences as a `Look`, the tokens a look
// means in the product's theme catalogue, pushing them into the toolkit's styles, the
// product's look at start-up, the per-frame sync, and a façade over all of it for the one
// application of the process, which registers its catalogue and style function once.
// Everything here runs on the window's thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/product/prefs.hpp"
#include "zorl/product/product.hpp"

#include "zorl/theme/documents.hpp"
#include "zorl/theme/options.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/theme_picker.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::look {

// The coarse choice of the library file, in its stored order. The engine keeps its own
// copy of this enumeration (it links no GUI); the application converts by name.
enum class Appearance : std::uint8_t { System, Light, Dark };
// "System", "Light", "Dark": the JSON texts of the library file.
std::string_view appearance_name(Appearance appearance);
std::optional<Appearance> appearance_named(std::string_view name);

// The appearance preferences, read from and written to the stored preference values.
struct Look {
  std::string theme;        // "appearance.theme": the theme unless it follows the system
  std::string theme_day;    // "appearance.theme_day"
  std::string theme_night;  // "appearance.theme_night"
  std::uint32_t accent = 0; // "appearance.accent": the theme's swatch, 0 to 7
  bool follow_system = false;                              // "appearance.follow_system"
  theme::ColorVision color_vision = theme::ColorVision::Off;  // "appearance.color_vision"

  // Never fails: a missing key or a value of another kind gives the field's default, an
  // accent is taken toward zero (NaN as 0, saturating) and held to 0 … 7, the colour
  // vision must be "off", "protan", "deutan" or "tritan" exactly.
  static Look of(const product::prefs::Values& values);
  static Look one(std::string_view theme, std::string_view theme_day, std::string_view theme_night);
  // Writes the six keys through the schema; a key the schema refuses keeps its old value
  // and the others are still written.
  void put(const product::prefs::Schema& schema, product::prefs::Values& values) const;
  friend bool operator==(const Look&, const Look&) = default;
};

// The tuning the product applies to every token set the catalogue resolves.
using Tune = theme::Tokens (*)(const theme::Tokens&);

struct Themes {
  std::vector<theme::files::ThemeFile> files;           // in display order
  std::vector<theme_picker::ThemeChoice> choices;       // one per file
  std::array<theme::Tokens, 2> pair;                    // the dark Classic theme's, then the light one's
  std::string_view dark_id;
  std::string_view light_id;
  Tune tune = nullptr;
  // Who this catalogue is for the accent-choice cache: a number given at creation, since
  // an address can be reused by a later catalogue.
  std::uint64_t serial = 0;

  // The first file with the id, or none.
  const theme::files::ThemeFile* file(std::string_view id) const;
  // The tokens of a theme at an accent: the stored Classic pair for the Classic ids at
  // accent 0 (no resolution), else the theme resolved with that accent and tuned; the
  // dark Classic tokens for an id no file has.
  theme::Tokens tokens(std::string_view id, std::uint32_t accent) const;
  struct Pair {
    theme::Tokens dark;
    theme::Tokens light;
    gui::ThemePreference preference = gui::ThemePreference::Dark;
  };
  // Night and day themes that follow the system, or one theme in both members with the
  // preference of its base (dark for an unknown id).
  Pair pair_for(const Look& look) const;
  // The picker's accents for a theme, cached per thread for the last catalogue and id asked.
  std::vector<theme_picker::AccentChoice> accent_choices(std::string_view id) const;
  // How many lists `accent_choices` has built on this thread (its cache misses).
  static std::uint64_t accent_choice_builds();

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
}  // namespace app

// The style function the application registers: the text styles, spacing, sizes and
// margins from the tokens; every other setting stays.
void style(Style& style, const theme::Tokens& tokens);

// The interface fonts plus the family "keys" (a copy of the monospace list) that key
// chords are drawn in.
gui::FontDefinitions fonts();

// Installs the pair as the toolkit's visual settings, runs the style function on the dark
// and the light style (so its spacing wins), and keeps the pair for `sync`.
void put_pair(gui::Context& ctx, const theme::Tokens& dark, const theme::Tokens& light, app::StyleFn style);
// The pair last installed on this thread.
const std::optional<std::array<theme::Tokens, 2>>& installed_pair();

// At start-up: the fonts with "keys", the catalogue's Classic pair, then a sync. The
// theme preference and the colour-vision mode stay as they are.
void install_classic(gui::Context& ctx, const Themes& themes, app::StyleFn style);
// At start-up: the theme sources with the product's Classic pair (`classic`), the fonts,
// the product accent, the icon set and the expression language. Tokens and styles are
// `install_classic`'s.
void install_product(gui::Context& ctx, const product::Product& product,
                     const std::vector<theme::files::Source>& classic, const zorl::look::icons::IconSet& icons);
// Every frame: the dark flag and custom tokens from the stored pair (the catalogue's pair
// before one was installed); never resolves a theme.
void sync(gui::Context& ctx, const Themes& themes);

namespace app {

struct Hooks {
  ThemesFn themes = nullptr;
  StyleFn style = nullptr;
};

// Stores the hooks unless some are stored already: the first registration wins.
void register_hooks(ThemesFn themes, StyleFn style);
// The registered hooks; aborts when nothing was registered.
const Hooks& hooks();

// The operations below read the registered catalogue and style function.
const theme::files::ThemeFile* theme_file(std::string_view id);
// System follows the system with the Classic light theme by day and the dark one by
// night; Light and Dark pin one Classic theme.
Look classic_look(Appearance appearance);
Appearance appearance_of(const Look& look);
const std::vector<theme_picker::ThemeChoice>& theme_choices();
std::vector<theme_picker::AccentChoice> accent_choices(std::string_view id);
// Sets the colour-vision mode, installs the look's pair and sets the theme preference.
void apply_look(gui::Context& ctx, const Look& look);
void set_appearance(gui::Context& ctx, Appearance appearance);
void sync(gui::Context& ctx);

}  // namespace app

}  // namespace zorl::ui::look
