// The accent of each accent ramp with an ink that reads on its soft background.
#pragma once

#include <cstdint>

#include "zorl/theme/tokens.hpp"

namespace zorl::theme {

// Ramp numbers 0 to 6, in the order of the tokens' accent families.
enum class AccentRamp : std::uint8_t { Accent, Sketch, Surface, Mesh, Form, Sheet, Render };

struct TabAccent {
  Color accent;
  Color ink;   // reads on `soft`
  Color soft;

  // The ramp's fill and soft colour, with the first of the ramp's ink, its fill and
  // `text` that reaches 4.5 on the soft colour (else black or white, black on a tie).
  static TabAccent for_ramp(const Tokens& tokens, AccentRamp ramp);

  friend bool operator==(const TabAccent&, const TabAccent&) = default;
};

}  // namespace zorl::theme
