#include "lettering/lettering.hpp"

namespace tavelo::lettering {

std::vector<Glyph> FontCache::layout_text(const design::Lettering& lettering) {
  (void)lettering;
  return {};
}

}  // namespace tavelo::lettering
