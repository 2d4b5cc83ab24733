#include "diagnostics/diagnostics.hpp"

#include "lettering/font.hpp"
#include "lettering/lettering.hpp"

namespace tavelo::diagnostics {

// The cache loads the folder once and remembers a failure, so asking for every text
// object of a design costs one load per font.
std::optional<StitchFontFacts> stitch_font_facts(lettering::FontCache& fonts, std::string_view name, double height) {
  const lettering::StitchFont* font = fonts.stitch_font(name);
  if (font == nullptr) return std::nullopt;
  return StitchFontFacts{font->size_problem(height), font->min_height_mm, font->design_height, font->is_vector()};
}

}  // namespace tavelo::diagnostics
