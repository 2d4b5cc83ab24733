// Read-only surveys of a planned stitch list: how densely the needle points pile up,
// how much travel would show on the finished piece, and how each object is reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geom/geom.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::stitch::plan {

// Sewn stitches per square cell over the extent of a stitch list. Cell (c, r) is entry
// c + cols * r; column c covers x from origin.x + c * cell up to the next column, and y
// grows downwards.
struct DensityMap {
  std::vector<std::uint32_t> counts;
  geom::Pt origin;
  double cell = 2.0;  // mm
  std::uint32_t cols = 3;
  std::uint32_t rows = 3;

  // Builds the map with cells of `cell` mm (above 0). A stitch list with far-flung
  // points would ask for an unbounded grid; beyond `max_density_cells` the cell side
  // grows until the grid fits, so `cell` may come back larger than asked.
  static DensityMap make(const pattern::Pattern& pattern, double cell);

  // Stitches per mm² of one cell.
  double density(std::uint32_t col, std::uint32_t row) const;
};

inline constexpr std::uint64_t max_density_cells = 16'000'000;

// Travel that would be seen, per object index, in mm.
struct TravelShowing {
  double before = 0.0;  // reaching the object, before its first sewn stitch
  double after = 0.0;   // travel within it, after its first sewn stitch

  friend bool operator==(const TravelShowing&, const TravelShowing&) = default;
};

// One list entry per object index: max(objects, 1 + the largest valid index the metas
// name). The working grids hold one cell per 0.1 mm unit; when the extent would need
// more than `max_travel_cells` cells per grid, the grid coarsens by a whole factor so
// that far-flung coordinates cannot make it allocate without bound.
std::vector<TravelShowing> travel_showing(const pattern::Pattern& pattern, std::size_t objects);

// `travel_showing` for a caller that surveys many stitch lists, such as trial sewing:
// the working grids are kept between surveys, and each survey cleans only the rows it
// wrote, so a survey costs what its stitches cost rather than the extent of the design.
// The answers are those of `travel_showing`. One survey at a time per object.
class TravelSurvey {
 public:
  std::vector<TravelShowing> measure(const pattern::Pattern& pattern, std::size_t objects);

 private:
  std::vector<std::uint32_t> latest_;
  std::vector<std::uint32_t> sewn_;
  std::vector<std::pair<std::int64_t, std::int64_t>> written_;  // per row: the columns written
};

inline constexpr std::uint64_t max_travel_cells = 16'000'000;

// How one object is entered: what lies between the previous object's last sewn stitch
// and this object's first.
struct Arrival {
  std::uint64_t trims = 0;
  double jump = 0.0;    // mm of Jump records
  double travel = 0.0;  // mm of travel stitches
  bool first = false;   // no object had sewn before
  bool color_change = false;
  bool stop = false;

  friend bool operator==(const Arrival&, const Arrival&) = default;

  // The sentence the sequence card shows, lengths in mm or, with `inches`, in inches.
  static std::string describe(const Arrival& arrival, bool inches);
};

// One entry per object index below `objects`; objects that never sew stay empty, and an
// object sewn in several visits keeps the arrival of its first.
std::vector<std::optional<Arrival>> arrivals(const pattern::Pattern& pattern, std::size_t objects);

}  // namespace tavelo::stitch::plan
