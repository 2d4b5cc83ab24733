// The text layout that stitch generation asks for the letters of a text object, and
// the font cache it runs on.
#pragma once

#include <vector>

#include "design/lettering.hpp"
#include "lettering/glyph/glyph.hpp"

namespace tavelo::lettering {

// The fonts a window or a command-line run has loaded. Layout takes the cache
// exclusively; a worker thread needs a cache of its own.
class FontCache {
 public:
  FontCache() = default;

  // The letters of the lettering in text order, in design millimetres; characters
  // that make no letter have no entry. Never fails: a font that cannot be used gives
  // fewer or no letters.
  std::vector<Glyph> layout_text(const design::Lettering& lettering);
};

}  // namespace tavelo::lettering
