// What click-to-stitch asks of analysed artwork, and what it keeps while the pointer is
// over a region: the drawing tools read only these queries, so they run the same over
// the real analysis and over a small fake in tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geom/geom.hpp"

namespace tavelo::app {
namespace clickstitch {

// One straight piece of a region's outline, mm.
using Segment = std::pair<geom::Pt, geom::Pt>;

// A region's extent (mm) and how many holes it has.
struct RegionSize {
  double width = 0.0;
  double height = 0.0;
  std::size_t holes = 0;
  friend bool operator==(const RegionSize&, const RegionSize&) = default;
};

// Analysed artwork as click-to-stitch reads it; positions in mm on the design.
class ArtMap {
 public:
  virtual ~ArtMap() = default;
  // The region under the point; none off the artwork or on its background.
  virtual std::optional<std::size_t> region_at(geom::Pt p) const = 0;
  virtual RegionSize size_of(std::size_t region) const = 0;
  virtual std::vector<Segment> outline(std::size_t region) const = 0;
  // The name of the thread swatch the region's colour was matched to.
  virtual std::string swatch_name(std::size_t region) const = 0;
};

// The region a click would stitch: its outline, the words the options bar shows, and
// which region it is, so a pointer moving inside it does not rebuild it.
struct Hovered {
  std::vector<Segment> segments;
  std::string label;
  std::size_t region = 0;
  friend bool operator==(const Hovered&, const Hovered&) = default;
};

}  // namespace clickstitch
}  // namespace tavelo::app
