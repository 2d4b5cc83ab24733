#include "stitch/plan/diagnostics/diagnostics.hpp"

namespace tavelo::diagnostics {

// The font cache does not load stitch fonts yet, so every stitch font counts as
// missing and lettering gets the general small-lettering rule.
std::optional<StitchFontFacts> stitch_font_facts(lettering::FontCache&, std::string_view, double) {
  return std::nullopt;
}

}  // namespace tavelo::diagnostics
