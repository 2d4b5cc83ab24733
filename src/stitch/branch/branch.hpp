// Travel hidden inside shapes: which areas can cover a travel and their union, how
// much of a route shows, the router inside covering areas and the travel between the
// sections of one fill. Answers are kept in per-thread caches keyed by the geometry
// itself, so no answer goes stale; routes found are also shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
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
// The window `reachable` keeps shapes in along a path, and a box grown as `reachable`
// grows a shape's before meeting that window: a shape whose grown box misses the window
// is never kept, so a caller need not gather it.
geom::BBox reach_window(std::span<const Pt> path);
geom::BBox reach_box(const geom::BBox& box);
// The union of all the shapes; empty for none.
Rings union_all(std::vector<Shape> shapes);
// Whether `p` lies too far from every shape for a route to start or end there: further
// than the router's 0.5 mm growth of its allowed region, with room to spare for the
// growth's arc steps and grid. `route_cached` over a cover whose covering and passable
// areas together are these shapes then has no route, so their union need not be made.
bool beyond_reach(std::span<const Shape> shapes, Pt p);
// The length of the route that is not hidden under `covering`, mm.
double shown_length(std::span<const Pt> route, const Rings& covering);
// Whether every route `route_cached` can give from `from` to `to` over the cover of the
// union of these shapes, with nothing passable, shows more than `limit` mm as
// `shown_length` measures it against that union; false when that cannot be told
// cheaply. The route's inner corners lie well inside the union, so each stretch that
// shows crosses bare fabric between two shapes and is at least as long as the gap, less
// one of `shown_length`'s samples; from an end on bare fabric it must also reach the
// hidden inside, the inset further in. The shortest chain of such gaps bounds the route
// from below, and no union, offset or search is made.
bool shows_more_than(std::span<const Shape> shapes, Pt from, Pt to, double limit);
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
  // Clears `bits` in every cell whose centre lies nearer than `d` to an edge of the rings:
  // with `fill`, the cells of the rings' inset by `d`, without making the inset.
  void clear_near(const Rings& rings, double d, std::uint8_t bits);
};

// A travel from `from` to `to` inside the cover, preferring paths under the covering
// areas; none when no hidden travel is possible. Deterministic, cached per thread and
// shared with other threads.
std::optional<Route> route_cached(Pt from, Pt to, const Cover& cover);
// The same, adding to `samples` the raster samples the answer took to find (the same
// count whether it was computed now or found in the cache), so that a caller asking
// many questions can bound its work deterministically.
std::optional<Route> route_cached(Pt from, Pt to, const Cover& cover, std::uint64_t& samples);
// `route_cached(from, to, Cover{union_all(shapes), {}})` without growing the union: the
// region the router may use is the shapes grown each on its own, which is the same
// region, and they are kept per thread; only the union's insets are made. Answers are
// kept by the shapes themselves, so a question asked before makes no union.
std::optional<Route> route_across(Pt from, Pt to, std::span<const Shape> shapes);
// `route_across` when its route shows at most `limit` mm as `shown_length` measures it
// against the union; none when it shows more or there is none. `shows_more_than`
// answers first, so most refusals make no union.
std::optional<Route> hidden_route_across(Pt from, Pt to, std::span<const Shape> shapes, double limit);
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

// What the section travel of every candidate order of one fill shares: the union of
// the sections, the allowed raster and the turning points, and each section grown for
// ownership. Only the ownership depends on the order, so the orders of one fill build
// the rest once.
class SectionShapes {
 public:
  // The same record as `SectionRoutes::make(sections)`.
  SectionRoutes routes(Rings sections);

 private:
  std::optional<SectionRoutes> base_;        // without ownership
  std::vector<std::uint64_t> sorted_keys_;   // the sections `base_` was made from
  std::unordered_map<std::uint64_t, Rings> grown_;  // by section key
};

// ---- travel between the blocks of one area object ----

// Travel inside one area object between its blocks, prepared once per object and plan
// so that every travel question of the object costs lookups only. The search runs on
// the raster itself rather than on a few contour vertices, so travel finds its way
// between many holes; it stays `rim` inside the area's rims, since travel in the band
// along a hole's edge shows beside the stitches that end there.
struct InnerRoutes {
  // Per cell: the highest block whose region holds the centre; -1 when none does.
  std::vector<std::int32_t> owner;
  std::vector<bool> inside;  // per cell: the centre lies in the area shrunk by `rim`
  // Per cell: which piece of the inside cells (joined through their eight neighbours)
  // it belongs to, 0 outside; a travel between pieces is refused before any search.
  std::vector<std::uint32_t> piece;
  // The search walks cells of 0.5 mm, each four of the above, wherever they join the
  // ends: open when all four are inside, owned by the lowest owner among them, so that
  // what the search counts as hidden is hidden on the fine raster too. Routes are
  // straightened and measured on the fine raster.
  std::vector<std::int32_t> coarse_owner;
  std::vector<bool> coarse_inside;
  std::vector<std::uint32_t> coarse_piece;
  std::size_t coarse_cols = 0;
  std::size_t coarse_rows = 0;
  Pt origin;
  std::size_t cols = 0;
  std::size_t rows = 0;

  static constexpr double rim = 0.2;  // mm: half a thread width
  // A search settles at most this many cells; beyond it the travel gets no route.
  static constexpr std::uint64_t cell_limit = 4'000'000;
  // An area whose raster would pass this many cells (about 500 by 500 mm) gets none, and
  // its travel goes the general way.
  static constexpr std::uint64_t raster_limit = 4'000'000;

  // From the area and each block's region (none for a block without one), in sewing order.
  static InnerRoutes make(const Rings& area, std::span<const std::optional<Ring>> regions);
  struct Found {
    Route route;
    double shown = 0.0;  // mm of the route that no block from the asked one on covers
  };
  // The travel before block k: the way that shows least, then the shortest, staying
  // inside; none when the ends are not joined inside the area by a way that shows at
  // most about `most_shown` mm (the search gives up on ways that show more, so a
  // question without an answer costs no more than the hidden area around the start).
  // The ends themselves may lie on the rims (rows end there): the band of 0.75 mm
  // around them is open. The search walks cells of 0.5 mm where they join the ends;
  // `thorough` walks the fine cells as well when that finds no way, for the hidden ways
  // too narrow for the coarse cells (it looks at four times the cells); with
  // `fine_only` too, it walks the fine cells alone.
  std::optional<Found> route(std::size_t k, Pt from, Pt to, double most_shown, bool thorough = false,
                             bool fine_only = false) const;
  // Whether the polyline keeps inside the rims (apart from the open bands around its
  // ends), sampled at 4 per mm on the raster.
  bool clear(std::span<const Pt> route) const;
  // The mm of the polyline that no block from k on covers, sampled as `route` measures
  // its answers.
  double shown(std::size_t k, std::span<const Pt> route) const;
  // Whether the two points are joined inside the rims at all, whatever shows.
  bool connected(Pt from, Pt to) const;
  // The mm of the segment from a to b that no block from k on covers, sampled at 4 per
  // mm as `route` measures its answers; none when a sample leaves the inside, where the
  // open bands around the travel's ends `from` and `to` count as inside. Also none as
  // soon as more than `most` shows.
  std::optional<double> segment_shown(std::size_t k, Pt a, Pt b, Pt from, Pt to,
                                      double most = std::numeric_limits<double>::infinity()) const;

  // A walk of the search and the shown allowances that give the very same walk: it
  // depends on the allowance only through which steps it gives up for showing too
  // much, so any allowance from the most a kept step showed up to below the least a
  // step given up showed walks alike. The travel before one block asks the same ends
  // again with other allowances, and most of those are answered from the walks kept.
  struct Walk {
    std::size_t k = 0;
    Pt from;
    Pt to;
    bool fine = false;
    float most_kept = 0.0f;
    float least_given_up = 0.0f;
    std::optional<std::vector<Pt>> chain;  // from the end back to the start; none when it found no way
  };
  mutable std::vector<Walk> walks_;  // the last few, the newest last

  // Working state of the search per cell, kept between questions and reset by stamp,
  // beside a copy of the cell's owner: one record per cell, so that a step reads one
  // place in memory. The way back is the step taken into the cell (an index into the
  // eight neighbours), which leaves room for the owner.
  struct Reached {
    float cost;
    float shown;
    std::uint32_t mark;  // the search's stamp times 8 plus the step
    std::int32_t owner;
  };
  static constexpr std::uint32_t stamp_limit = std::uint32_t{1} << 29;
  mutable std::vector<Reached> fine_reached_;    // empty until a walk needs it
  mutable std::vector<Reached> coarse_reached_;  // likewise
  mutable std::uint32_t search_ = 0;
  // The working state of the search from the end that tells a walk it cannot reach the
  // end: the least shown per cell, valid where the mark is the search's stamp. As large
  // as the fine raster once either raster needed it, and kept between questions. The
  // least shown is read only where the mark is set, so it is left unwritten until then:
  // memory never touched costs nothing, and a copy starts without any of it.
  struct Unwritten {
    std::unique_ptr<double[]> values;
    std::size_t size = 0;
    Unwritten() = default;
    Unwritten(const Unwritten&) {}
    Unwritten& operator=(const Unwritten&) {
      values.reset();
      size = 0;
      return *this;
    }
    Unwritten(Unwritten&&) noexcept = default;
    Unwritten& operator=(Unwritten&&) noexcept = default;
    ~Unwritten() = default;
  };
  mutable Unwritten probe_least_;
  mutable std::vector<std::uint32_t> probe_mark_;
  mutable std::uint32_t probe_ = 0;
  // To be called whenever the owners change: the walks kept and the copies of the
  // owners are theirs. The state of the search from the end goes too, so that a copy
  // does not carry it.
  void forget_walks() const {
    walks_.clear();
    fine_reached_.clear();
    coarse_reached_.clear();
    probe_least_ = Unwritten{};
    probe_mark_.clear();
  }
};

// Travel between the sections of a fill with more holes than `SectionRoutes` has turning
// points: with one for a stretch of the plate, its travel cannot go round the holes and
// is left to the plan's search on the raster, which for hundreds of holes takes seconds.
// Here every hole keeps its own turning points, set in from the rims far enough that a
// line between neighbours on one rim stays inside them, and a travel weighs only those
// near its ends. Cover and rims are those of the plan's `InnerRoutes` over the same
// blocks, so a travel found here is one the plan takes as it is.
class HoledRoutes {
 public:
  // The old structure's 64 turning points cannot go round more holes than that.
  static constexpr std::size_t least_holes = 65;
  // Whether an area of these rings (its outlines and holes) is one for this structure:
  // more rings than an outline and `least_holes` - 1 holes.
  static bool wanted(const Rings& area) { return area.size() > least_holes; }
  // Whether at least `least_holes` of the rings are holes: rings inside an odd number of
  // the others. The letters of a long text are many rings but few holes.
  static bool many_holes(const Rings& area);

  // From the area and each section's outline in sewing order; `usable()` is false when
  // the area's raster would pass `InnerRoutes::raster_limit`.
  HoledRoutes(const Rings& area, std::span<const std::optional<Ring>> regions);
  bool usable() const { return routes_.cols != 0; }
  // The same record for another sewing order of the very same sections.
  void reorder(std::span<const std::optional<Ring>> regions);
  // Offers the raster, owned by these sections in this order (reordered first when it
  // is not), to the plan's `InnerTravel` of the same area and sections, which then
  // need not build it again. The sections may come among blocks without one.
  void share(std::span<const std::optional<Ring>> regions);
  // The travel before section k: the way of least cost, counting what shows 30 times
  // its length; accepted only when at most `InnerRoutes` 1.0 mm shows, none otherwise.
  std::optional<Route> route(std::size_t k, Pt from, Pt to) const;
  // A travel before section k, from `from` to `to`.
  struct Gap {
    std::size_t k = 0;
    Pt from;
    Pt to;
  };
  // `route` of each gap in turn, the same answers, found side by side over the cores.
  std::vector<std::optional<Route>> routes(std::span<const Gap> gaps) const;

  static constexpr double most_shown = 1.0;  // mm
  static constexpr std::size_t most_nodes = 160;  // turning points weighed for one travel
  // Raster samples one travel and the whole record may draw before they answer no route.
  static constexpr std::uint64_t travel_sample_limit = 4'000'000;
  static constexpr std::uint64_t total_sample_limit = 64'000'000;

 private:
  InnerRoutes routes_;
  Rings area_;
  std::uint64_t key_ = 0;  // of the area and of the sections the owners are of
  std::vector<Pt> nodes_;
  // The turning points by buckets of `bucket` mm from `routes_.origin`: bucket b holds
  // `order_[start_[b]]` up to `order_[start_[b + 1]]`.
  std::vector<std::uint32_t> start_;
  std::vector<std::uint32_t> order_;
  std::size_t bucket_cols_ = 0;
  std::size_t bucket_rows_ = 0;
  static constexpr double bucket = 4.0;
  mutable std::uint64_t samples_ = 0;
  // `route` without the record's total, adding the samples drawn to `samples`.
  std::optional<Route> route_counted(std::size_t k, Pt from, Pt to, std::uint64_t& samples) const;
};

// The travel questions of one object, answered from per-thread caches keyed by its
// geometry, so that planning the same object again asks the raster nothing; the raster
// is built only when a question is new. Same answers as `InnerRoutes`, but for a fill
// with many holes (`HoledRoutes::many_holes`): there a coarse walk allowed little of what
// shows finds no way for hundreds of thousands of cells before it gives up, where one
// allowed `wide_allowance` reaches the end at once. So a question allowing less is
// asked with `wide_allowance` and takes that way, whatever it shows (the caller asks
// again with more allowed when it shows too much); where that finds none, no way with
// less allowed exists either. A `thorough` question walks the fine cells alone, the
// coarse walk having given up before. Its raster is the one the fill offered
// (`HoledRoutes::share`) when there is one.
class InnerTravel {
 public:
  static constexpr double wide_allowance = 8.0;  // mm

  InnerTravel(Rings area, std::vector<std::optional<Ring>> regions);

  // Whether there is a raster to travel on (an area, not beyond `raster_limit`).
  bool usable() const { return usable_; }
  std::optional<InnerRoutes::Found> route(std::size_t k, Pt from, Pt to, double most_shown, bool thorough = false);
  // A travel the caller expects to ask about: before block k, from `from` to `to`.
  struct Ask {
    std::size_t k = 0;
    Pt from;
    Pt to;
    // The block's own route, which the caller keeps unless it leaves the rims or shows
    // more than `enough`; none asked for then.
    const Route* own_route = nullptr;
    // Without an own route: whether the caller sews straight across when the line
    // keeps inside the rims; none asked for then.
    bool straight = false;
  };
  // Answers ahead, spread over the cores, the questions the caller expects to ask of
  // each travel: `route` with each of `limits` in turn until one shows at most
  // `enough`, then a `thorough` one allowed `enough`. Each answer depends on its own
  // question alone, so `route` then gives what it would have found itself, whatever
  // the order or the thread; a question not foreseen is searched as before. Only a
  // fill with many holes, whose walks are long, is worth the threads and the copies of
  // its raster they work on.
  void foresee(std::span<const Ask> asks, std::span<const double> limits, double enough);
  // Whether the polyline keeps `InnerRoutes::rim` inside the rims (apart from the open
  // bands around its ends), sampled at 4 per mm.
  bool clear(std::span<const Pt> route);
  // As `InnerRoutes::shown`; none without a raster.
  std::optional<double> shown(std::size_t k, std::span<const Pt> route);
  bool connected(Pt from, Pt to);

 private:
  // The raster, counted as asked for; `raster` makes it without that.
  const InnerRoutes& routes();
  const InnerRoutes& raster();

  Rings area_;
  std::vector<std::optional<Ring>> regions_;
  std::uint64_t key_ = 0;
  bool usable_ = false;
  bool many_holes_ = false;
  std::optional<InnerRoutes> built_;
  bool raster_used_ = false;
  std::unordered_map<std::uint64_t, std::optional<InnerRoutes::Found>> foreseen_;  // by `route`'s key
};

// Threads a search spread over the cores may use besides the calling one: what is left
// of one per usable core, less the helpers other spread searches hold at the moment, so
// that searches started on many threads at once (a digitizer's workers) add no more
// threads than the cores. At most `wanted`; each call's helpers are given back by
// `give_back_helpers`.
unsigned take_helpers(unsigned wanted);
void give_back_helpers(unsigned count);

}  // namespace tavelo::stitch::branch
