// Lettering objects for the words lifted out of artwork: the word's text laid out in the
// built-in font, sized and spaced to fill the word's box and turned to its baseline.
#pragma once

#include <string_view>

#include "autodigitize/options/options.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/object.hpp"

namespace tavelo::autodigitize {

// Whether any character has the Unicode Lowercase property.
bool has_lowercase(std::string_view text);
// Characters that are not Unicode White_Space, minus one; 1 for fewer than two such.
std::size_t letter_gaps(std::string_view text);

// The lettering object of one lifted word in `thread`, with the saved lettering style for
// its height. It passes through the design to take its id and defaults and is taken out
// again, so the object list is unchanged.
design::EmbObject lettering_for(design::Design& design, const Rebuild& word, ThreadIndex thread);

}  // namespace tavelo::autodigitize
