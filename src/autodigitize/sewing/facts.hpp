// What the sewing-order search knows about every object it orders: boxes, the area its
// stitches cover, which objects must come first, which same-thread objects touch, the
// ends of objects that may be sewn either way and the price of their own travel, and the
// small questions asked of them again and again (on the object? how much travel shows?
// where does the needle enter and leave?).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "autodigitize/build/made.hpp"
#include "base/ids.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"

namespace tavelo::autodigitize::sewing {

using geom::BBox;
using geom::Pt;
using geom::Rings;

inline constexpr std::size_t no_region = static_cast<std::size_t>(-1);

// One object to be ordered: the made object with its stitch caches, the ids of the
// objects it covers and the artwork region it was made from.
using Sewable = Made;

// The price of a trim (or of travel that cannot stay hidden) and of a colour change.
inline constexpr double trim_cost = 40.0;
inline constexpr double change_cost = 400.0;

// A stretch of consecutive points of one line or ring with the box round them, so that
// a question about a point can pass over the stretches that cannot answer it. A stretch
// with a coordinate that is not a number is never passed over.
struct Stretch {
  std::size_t line = 0;
  std::size_t from = 0;  // the first point; for a ring, its segment starts at the point before
  std::size_t to = 0;    // one past the last point
  BBox box;
  bool always = false;
};

// One edge of a fill's rings, from q to v, with its lower and upper y.
struct FillEdge {
  Pt q, v;
  double lo = 0.0, hi = 0.0;
};

// Every edge of a fill's rings whose ends' y are numbers (no other edge can flip an
// inside test), by lower y, and their order by upper y, highest first: a sweep along a
// travel takes them in from either end without sorting.
struct FillEdges {
  std::vector<FillEdge> by_lo;
  std::vector<std::uint32_t> by_hi;
  // The edges (by their place in by_lo) filed by the bands of y they span, so that a
  // sweep can start at its first point without passing over every edge below it. No
  // bands for few edges or where filing would take too much.
  double band_from = 0.0;
  double band_to = 0.0;
  double band_height = 0.0;
  std::vector<std::vector<std::uint32_t>> bands;
  std::size_t band(double y) const;
};
FillEdges fill_edges(const Rings& rings);

// Items (objects, stretches) filed by box in the cells of a grid, so that those near a
// travel are found along it rather than among all of them. An item whose box is not
// finite or spans too many cells is asked about everywhere.
struct CellFile {
  Pt origin;
  double cell = 0.0;
  std::size_t cols = 0;
  std::size_t rows = 0;
  std::vector<std::vector<std::uint32_t>> cells;  // ascending
  std::vector<std::uint32_t> everywhere;          // ascending
  bool empty() const { return cols == 0; }
  // Every item filed in a cell that some point within `reach` of a-b falls in (a
  // superset of the items whose filed box holds such a point), ascending, each once.
  void along(Pt a, Pt b, double reach, std::vector<std::uint32_t>& out) const;
};
// Files item i by boxes[i] grown by grow[i]; none when the boxes have no finite extent.
CellFile file_boxes(const std::vector<BBox>& boxes, const std::vector<double>& grow, const std::vector<std::uint32_t>& ids);

// Cells over a fill's rings: one that no edge comes near lies wholly inside or outside
// them, so a point there needs no crossing count. Empty where a coordinate is not finite.
struct InsideGrid {
  Pt origin;
  double cell = 0.0;
  std::size_t cols = 0;
  std::size_t rows = 0;
  std::vector<std::uint8_t> state;  // 0: edges near, ask the rings; 1: outside; 2: inside
  std::uint8_t at(Pt p) const;
};
InsideGrid inside_grid(const Rings& rings, const FillEdges& edges);

struct Facts {
  std::vector<BBox> node_box;
  std::vector<Rings> coverage;
  std::vector<std::vector<std::size_t>> abutting;
  std::vector<std::vector<std::size_t>> before;
  std::vector<std::optional<Rings>> fill_rings;
  std::vector<std::vector<std::size_t>> touching;
  std::vector<std::vector<std::vector<Pt>>> outline;
  std::vector<BBox> boxes;
  std::vector<std::optional<std::pair<Pt, Pt>>> ends;
  std::vector<std::pair<double, double>> dir_cost;
  std::vector<double> margin;
  std::vector<std::vector<Stretch>> outline_stretches;  // segments [from, to) of each outline line
  std::vector<std::vector<Stretch>> ring_stretches;     // of each fill ring, with the segment into `from`
  std::vector<FillEdges> fill_edges;                    // of each object with fill rings
  // The threads in order of first use and the objects of each, lowest first: questions
  // about one thread's objects need not pass over all the others.
  std::vector<ThreadIndex> threads;
  std::vector<std::vector<std::size_t>> thread_objects;
  std::vector<std::size_t> thread_place;  // each object's place among its thread's
  // Each thread's objects filed by box grown by their margin, and the widest margin.
  std::vector<CellFile> thread_cells;
  std::vector<double> thread_reach;
  std::vector<InsideGrid> inside;           // of each object with fill rings
  std::vector<CellFile> outline_cells;      // each outline's stretches, by box grown by the margin
  // The position in `threads` of the thread `t`; threads.size() when no object has it.
  std::size_t thread_slot(ThreadIndex t) const;
};

// The facts of the objects; the pairs of touching objects are sought on up to `workers`
// threads, which changes nothing in the answer.
Facts object_facts(const std::vector<Sewable>& objects, double travel_limit, unsigned workers = 1);

// Shared geometric rules.
bool boxes_overlap(const BBox& a, const BBox& b, double m);
bool inside_even_odd(Pt p, const Rings& rings);
double distance_to_outline(Pt p, const std::vector<std::vector<Pt>>& outline);
// The stretches of lines (segments between their points) or of rings (with the closing one).
std::vector<Stretch> stretches(const std::vector<std::vector<Pt>>& lines, bool ring);
// The same answers as inside_even_odd(p, rings) and distance_to_outline(p, outline) <= d,
// passing over the stretches that cannot change them.
bool inside_even_odd(Pt p, const Rings& rings, const std::vector<Stretch>& stretches);
bool outline_within(Pt p, const std::vector<std::vector<Pt>>& outline, const std::vector<Stretch>& stretches, double d);

// The answers `Predicates::exposed` has given the searches of one grouping. An answer
// depends only on the travel, the thread, the object travelled to and which of the
// objects near the travel are placed, and the searches ask the same again and again as
// their orders grow. Searches on several threads may share one.
class ExposedMemo {
 public:
  struct Key {
    std::uint64_t ends[4] = {};          // the bits of a.x, a.y, b.x, b.y
    std::size_t thread = 0;
    std::size_t object = 0;
    std::vector<std::uint64_t> near;  // each object near the travel, times two, plus one when placed
    friend bool operator==(const Key&, const Key&) = default;
  };
  std::optional<double> find(const Key& key) const;
  void keep(Key key, double answer);

 private:
  struct Hash {
    std::size_t operator()(const Key& key) const;
  };
  mutable std::mutex mutex_;
  std::unordered_map<Key, double, Hash> answers_;
};

// The predicates, over the facts and the objects they were made from (both borrowed).
class Predicates {
 public:
  Predicates(const std::vector<Sewable>& objects, const Facts& facts) : objects_(&objects), facts_(&facts) {}

  bool near(Pt p, std::size_t k, double d) const;
  // How much of the travel from a to b shows, in mm, for an object `o` of thread `c`
  // with the objects `placed` sewn; with a memo, an answer given before is not sought
  // again.
  double exposed(Pt a, Pt b, const std::vector<bool>& placed, ThreadIndex c, std::size_t o,
                 ExposedMemo* memo = nullptr) const;
  std::pair<Pt, Pt> entry_exit(std::size_t k, bool reversed) const;
  // The end finder of the stitch plan from `from`, or the box centre twice.
  std::pair<Pt, Pt> ends_from(std::size_t k, std::optional<Pt> from) const;
  Pt centre(std::size_t k) const;

 private:
  double exposed_along(Pt a, Pt b, const std::vector<bool>& placed, std::size_t o,
                       const std::vector<std::size_t>& nearby, double len, double m, bool finite) const;

  const std::vector<Sewable>* objects_;
  const Facts* facts_;
};

}  // namespace tavelo::autodigitize::sewing
