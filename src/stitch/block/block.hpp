// Stitch blocks: the runs of needle points that stitch generation makes for an object
// and the stitch plan turns into the machine stitch list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ids.hpp"
#include "geom/geom.hpp"

namespace tavelo::stitch {

// What a run of stitches is for, kept per block and per planned stitch. Stored as one
// byte; Travel and Tie are made only by the stitch plan.
enum class StitchKind : std::uint8_t {
  Underlay = 0,
  Top = 1,
  Travel = 2,
  Tie = 3,
  Placement = 4,
  TackDown = 5,
  Cover = 6,
  FoamCap = 7,
  HandEdited = 8,
};

// One run of stitches of one object. Never changed after it was made: an object's
// cache shares its blocks read-only with worker threads.
struct Block {
  std::vector<geom::Pt> points;              // needle points in sewing order, mm; never empty in a kept list
  StitchKind kind = StitchKind::Top;
  std::optional<ThreadIndex> thread;         // a design thread used instead of the object's own
  std::optional<std::string> stop;           // a machine stop before this block, with its pause note
  bool trim_before = false;
  bool reversible = false;                   // the plan may sew the points backwards
  bool closed = false;                       // a ring: the plan may rotate its start instead
  std::optional<std::vector<geom::Pt>> route;   // hidden travel inside the object to the first point
  std::optional<std::vector<geom::Pt>> region;  // the ring of area the stitches lie in

  friend bool operator==(const Block&, const Block&) = default;
};

}  // namespace tavelo::stitch
