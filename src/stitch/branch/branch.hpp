// Travel hidden inside shapes: which areas can cover a travel and their union, how
// much of a route shows, the router inside covering areas and the travel between the
// sections of one fill. Answers are kept in per-thread caches keyed by the geometry
// itself, so no lock is needed and no answer goes stale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geom/geom.hpp"

namespace tavelo::stitch::branch {

using geom::Pt;
using geom::Ring;
using geom::Rings;

// A shape is a ring set: outer boundaries and holes alike, read even-odd.
using Shape = Rings;
// A travel path: first point the asked start, last point the asked end, exactly.
using Route = std::vector<Pt>;

// ---- reachability, joins and shape caches ----

// Axis-aligned box; overlap and containment are closed tests.
struct Box {
  Pt min;
  Pt max;

  friend bool operator==(const Box&, const Box&) = default;
};

// A cheap summary of a shape's boundary: boxes around stretches of about 5 mm of
// outline grown by 0.5 mm, and the shape's extent grown by 0.5 mm.
struct Outline {
  std::vector<Box> boxes;
  Pt min;
  Pt max;

  friend bool operator==(const Outline&, const Outline&) = default;
};

// The members of `shapes` connected to the path or to `others` by chains of touching
// shapes, in their input order.
std::vector<Shape> reachable(std::vector<Shape> shapes, std::span<const Pt> path, std::span<const Shape> others);
// The union of all the shapes; empty for none.
Rings union_all(std::vector<Shape> shapes);
// The length of the route that is not hidden under `covering`, mm.
double shown_length(std::span<const Pt> route, const Rings& covering);
// Whether the two shapes touch; symmetric. Keys as `shape_key` gives them.
bool joined(const Shape& a, std::uint64_t key_a, const Shape& b, std::uint64_t key_b);
std::shared_ptr<const Outline> outline_of(const Shape& shape, std::uint64_t key);
// A 64-bit value standing for the shape's exact geometry.
std::uint64_t shape_key(const Shape& shape);

// ---- routing inside covering areas ----

// The regions of one travel question: the areas whose stitches will hide the travel,
// and further areas it may cross where it counts as not hidden.
struct Cover {
  Rings covering;
  Rings passable;

  friend bool operator==(const Cover&, const Cover&) = default;
};

// A raster of flags over the allowed region: cells of 0.25 mm, row by row.
struct Grid {
  static constexpr std::uint8_t allowed = 1;
  static constexpr std::uint8_t hidden = 2;

  std::vector<std::uint8_t> cells;  // cell (c, r) at c + cols·r
  Pt origin;                        // lower corner of cell (0, 0)
  std::size_t cols = 0;             // at most 4000
  std::size_t rows = 0;             // at most 4000

  // Sets `bits` in every cell whose centre lies inside the ring set (even-odd).
  void fill(const Rings& rings, std::uint8_t bits);
};

// A travel from `from` to `to` inside the cover, preferring paths under the covering
// areas; none when no hidden travel is possible. Deterministic, cached per thread.
std::optional<Route> route_cached(Pt from, Pt to, const Cover& cover);
// The same, adding to `samples` the raster samples the answer took to find (the same
// count whether it was computed now or found in the cache), so that a caller asking
// many questions can bound its work deterministically.
std::optional<Route> route_cached(Pt from, Pt to, const Cover& cover, std::uint64_t& samples);
// The number of answers this thread's route cache holds.
std::size_t route_cache_size();

// A search that has drawn this many raster samples stops and answers no route. Only a
// region near the raster's 1000 mm limit with long edges between most of its nodes
// comes close; the bound keeps one question below about a tenth of a second.
inline constexpr std::uint64_t route_sample_limit = 32'000'000;

// ---- travel between the sections of one fill ----

// What is prepared once per fill to answer the travel before any of its sections.
struct SectionRoutes {
  std::vector<std::int32_t> owner;  // per cell: the highest section whose grown ring holds the centre; −1 none
  std::vector<bool> inside;         // per cell: the centre lies in the allowed region
  std::vector<Pt> nodes;            // contour vertices used as turning points, at most 64
  Pt origin;
  std::size_t cols = 0;
  std::size_t rows = 0;

  // From one closed ring per section, in sewing order. (`new` itself is a C++ keyword.)
  static SectionRoutes make(Rings sections);
  // The travel before section i, accepted only when at most 0.3 mm of it lies on bare
  // fabric and at most 1.0 mm shows in all; none otherwise.
  std::optional<Route> route(std::size_t i, Pt from, Pt to) const;

  // The raster samples `route` has drawn so far. One travel stops at 4,000,000 samples
  // and the record answers no route once 64,000,000 are spent, so that a fill of
  // thousands of sections over a huge area cannot keep generation busy: real fills
  // stay far below both.
  mutable std::uint64_t samples = 0;
  static constexpr std::uint64_t travel_sample_limit = 4'000'000;
  static constexpr std::uint64_t total_sample_limit = 64'000'000;
};

}  // namespace tavelo::stitch::branch
