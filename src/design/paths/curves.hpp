// Automatic handles of the Catmull-Rom node kinds (Curve, Symmetric, Tangent), which
// `design::paths::segment` asks for whenever it builds a segment.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "design/paths/node_path.hpp"

namespace tavelo::design::paths {

using geom::Pt;

// Handle offsets from the node point; absent means the side has no handle.
struct Handles {
  std::optional<Pt> in;
  std::optional<Pt> out;
  friend bool operator==(const Handles&, const Handles&) = default;
};

// The handles node i gets for the kinds Curve, Symmetric and Tangent, stored handles
// overriding per side; (none, none) for Corner and Smooth. The index must lie inside
// the list (an index outside it gives (none, none)).
Handles handles(std::span<const Node> nodes, std::size_t i, bool closed);
// Whether the straight line of a Tangent node comes in from the previous node (true) or
// goes out to the next one (false).
bool tangent_line_before(std::span<const Node> nodes, std::size_t i, bool closed);

}  // namespace tavelo::design::paths
