// The interface fonts: IBM Plex Sans at four weights, IBM Plex Mono, the Phosphor icon
// font and a symbol fallback, all compiled into the program, registered under fixed keys
// and grouped into the families widgets ask for.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"

namespace zorl::look::fonts {

// The keys the fonts are registered under. The toolkit cannot make instances of the
// variable Plex Sans, so four static files stand in for its weights 400, 500, 600 and 700.
inline constexpr std::string_view sans_key = "plex-sans";
inline constexpr std::string_view medium_key = "ui-medium";
inline constexpr std::string_view semibold_key = "ui-semibold";
inline constexpr std::string_view bold_key = "ui-bold";
inline constexpr std::string_view mono_key = "plex-mono";
inline constexpr std::string_view icon_key = "phosphor";
// DejaVu Sans cut to the symbols of the interface ranges Plex lacks (⌘, ⌥, ⇧, ‰ …).
inline constexpr std::string_view symbol_key = "Hack";

// The families: "" is the toolkit's proportional family, "monospace" its code family.
inline constexpr std::string_view proportional_family = "";
inline constexpr std::string_view monospace_family = "monospace";
inline constexpr std::string_view icon_family_name = "zorl-icons";

// A font file compiled into the program, by key; empty for an unknown key.
std::span<const std::uint8_t> embedded(std::string_view key);

// The code points baked from the text fonts: Latin-1 (no control characters), general punctuation, the arrows
// U+2190 to U+2193, the minus sign, the key symbols ⌃ ⌘ ⌥ ⇧, the small right triangle ▸ and Δ.
std::span<const gui::GlyphRange> text_ranges();
// The code points baked from the icon font: the base set's glyphs and the key-symbol
// replacements, not the whole private-use area (which would bloat every baked size).
std::vector<gui::GlyphRange> icon_ranges();

// The toolkit's defaults as this framework ships them: the symbol font under "Hack" and
// a monospace family of it; no proportional list (the toolkit's own face stands there).
gui::FontDefinitions toolkit_defaults();

// The complete interface definitions over `toolkit_defaults()`, or over other defaults.
gui::FontDefinitions definitions();
gui::FontDefinitions definitions_over(gui::FontDefinitions defaults);

// Proportional, "ui-medium", "ui-semibold", "ui-bold", in this order.
std::array<std::string, 4> sans_families();

// Registers the icon font, sets the family "zorl-icons" to it alone and puts it second
// in every text family that exists (first in one left empty). Running it twice changes nothing.
gui::FontDefinitions with_icon_font(gui::FontDefinitions definitions);
// Puts "Hack" last in each sans family when such a font is registered.
gui::FontDefinitions with_symbol_fallback(gui::FontDefinitions definitions);

// Hands the definitions to the context (in use from its next frame), sets the heading
// style of the theme in force in "ui-semibold" at its size, and tells the cap-height
// cache that the fonts changed in this pass.
void apply(gui::Context& ctx, gui::FontDefinitions definitions);
void install(gui::Context& ctx);

gui::FontId bold(float size);
gui::FontId medium(float size);
gui::FontId semibold(float size);
std::string bold_family();
std::string medium_family();
std::string icon_family();

// The rich text in the family "ui-medium" or "ui-bold"; anything else stays.
gui::RichText medium(gui::RichText text);
gui::RichText bold_face(gui::RichText text);

}  // namespace zorl::look::fonts
