// The cut-line SVG: the outlines of the fabric pieces a design needs (applique fabric
// cut before sewing, shapes marked as cut lines), in millimetres the size of the hoop,
// centred like the hoop, for a cutting machine or scissors.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/ids.hpp"
#include "design/design.hpp"

namespace tavelo::formats {

// The whole document. With `ids`, exactly the objects holding those ids; without, every
// cut-line object and every applique without a role (visibility plays no part). An
// object in an array gives one piece per sewn copy. With nothing to cut the document
// holds the centre cross only. Never fails.
std::string cut_lines(const design::Design& design, std::optional<std::span<const ObjectId>> ids);

// Text for XML and HTML: "&", "<", ">" and the double quote as entities, the ampersand
// first so that nothing is escaped twice; apostrophes stay.
std::string xml(std::string_view text);

}  // namespace tavelo::formats
