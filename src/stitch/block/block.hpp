// Stitch blocks: the runs of needle points that stitch generation makes for an object
// and the stitch plan turns into the machine stitch list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geom/geom.hpp"

namespace tavelo::stitch {

// One run of stitches of one object. Never changed after it was made: an object's
// cache shares its blocks read-only with worker threads.
struct Block {
  std::vector<geom::Pt> points;              // needle points in sewing order, mm; never empty in a kept list
  std::uint8_t kind = 1;                     // 0 Underlay, 1 Top stitching, 4 Placement, 5 Tack-down, 6 Cover, 7 Foam cap, 8 Hand-edited
  std::optional<std::size_t> thread;         // a design thread used instead of the object's own
  std::optional<std::string> stop;           // a machine stop before this block, with its pause note
  bool trim_before = false;
  bool reversible = false;                   // the plan may sew the points backwards
  bool closed = false;                       // a ring: the plan may rotate its start instead
  std::optional<std::vector<geom::Pt>> route;   // hidden travel inside the object to the first point
  std::optional<std::vector<geom::Pt>> region;  // the ring of area the stitches lie in

  friend bool operator==(const Block&, const Block&) = default;
};

}  // namespace tavelo::stitch
