// A stand-in for the theme library's tokens in force, until that library is part of the
// build: the few names the palette reads, spelled as the theme library spells them
// (`Tokens::get`, `is_dark`, `set_dark`, `set_panel_tokens`), so that replacing this
// header by "zorl/theme/tokens.hpp" changes only the namespace. Nothing but the palette
// and its test uses it.
#pragma once

#include <cstdint>
#include <optional>

namespace zorl::ui::stand_in {

// Four 8-bit channels with premultiplied alpha, as the tokens hold them.
struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

// The colours of the tokens record that the palette reads, by their theme keys.
struct Tokens {
  Color field, panel, panel_header, viewport_top, control_border, border, text, form_dim, text_dim, accent,
      selected_bg, on_accent, hover, sheet_ink, warning, error;
  friend bool operator==(const Tokens&, const Tokens&) = default;

  static Tokens light();
  static Tokens dark();
  // The panel override when one is set, else the built-in set for the thread's dark flag.
  static Tokens get();
};

// Per-thread look state; a thread that never set it is dark.
bool is_dark();
void set_dark(bool dark);
void set_panel_tokens(std::optional<Tokens> tokens);

}  // namespace zorl::ui::stand_in
