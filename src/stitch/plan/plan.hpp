// The stitch plan: turns a whole design into its machine stitch list. The assembler is
// the write head (move splitting, ties, travel runs, the crowd grid); block entry and
// exit decide where each block is sewn from; `assemble` walks the design.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "design/design.hpp"
#include "design/object.hpp"
#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "block/block.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::stitch::plan {

using geom::Pt;

// A position in machine units (0.1 mm).
struct Units {
  std::int32_t x = 0;
  std::int32_t y = 0;

  friend bool operator==(const Units&, const Units&) = default;
};

Units to_units(Pt mm) noexcept;
Pt to_mm(Units u) noexcept;
// The stitch list's conversions of single numbers, beside those of points.
using pattern::to_mm;
using pattern::to_units;

// ---- the assembler ----

// Per cell of the crowd grid, the last point filed there. An open table by the cell's
// key: the grid is asked nine cells at a time for every rev satin's points.
class CellHeads {
 public:
  static constexpr std::uint32_t none = 0xFFFFFFFFu;

  // The cell's head, `none` when nothing was filed there.
  std::uint32_t find(std::uint64_t key) const;
  // The cell's head to write, `none` in a cell not met before.
  std::uint32_t& at(std::uint64_t key);

 private:
  std::size_t slot(std::uint64_t key) const;

  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> heads_;
  std::vector<std::uint8_t> used_;
  std::size_t count_ = 0;
};

// The write head of one planning run. Coordinates of `push`, `last` and `prev` are
// relative to `offset`; the records and the crowd grid hold absolute positions.
struct Asm {
  std::vector<pattern::Stitch> stitches;
  std::vector<pattern::Meta> metas;
  Units last;
  Units offset;
  double max_step = 121.0;  // units: clamp(max_move, 1, 12.1) x 10
  bool open = false;        // thread sewn since the last trim
  std::optional<Pt> prev;   // mm: the direction of the next tie-off
  std::optional<std::size_t> pending_stop;
  // Every sewn point written by `push`, absolute, in order. Only rev satins ask how
  // crowded a spot is, so the points are filed into the grid by cell of 5 units when
  // the first question comes, and the ones sewn since at every later question.
  std::vector<Units> sewn;
  // The grid holds, per cell, the last point filed there, and for every filed point the
  // one filed before it in its cell: a chain through `sewn` with no list per cell.
  static constexpr std::uint32_t no_point = CellHeads::none;
  mutable CellHeads crowd;
  mutable std::vector<std::uint32_t> crowd_next;
  mutable std::size_t filed = 0;  // how many of `sewn` the grid holds

  // An assembler whose longest record is `max_move` mm, clamped to 1 ... 12.1.
  explicit Asm(double max_move = 12.1);

  // Moves the needle to (x, y) in steps of at most `max_step`; a Stitch onto the
  // needle's own position writes nothing. Sewn steps enter the crowd grid.
  void push(std::int32_t x, std::int32_t y, pattern::Cmd cmd, std::uint32_t object, StitchKind kind);
  void push(Units u, pattern::Cmd cmd, std::uint32_t object, StitchKind kind) { push(u.x, u.y, cmd, object, kind); }
  // Tie stitches at p (mm) towards `towards`: Small four, Lock six, 0.6 mm long.
  void tie(Pt p, std::optional<Pt> towards, design::params::Tie kind, std::uint32_t object);
  // Travel stitches of at most 2.5 mm from the needle along the route (its first point
  // is the needle); with a positive spacing the inner points are thinned to it.
  void travel_along(std::span<const Pt> route, std::uint32_t object, double spacing);
  // Tie-off towards `prev` (when ties are on) and a trim, when thread is open.
  void finish_thread(design::params::Tie kind, bool ties, std::uint32_t object);
  // Sewn points within sqrt(r2) units of the absolute position (x, y), counted up to
  // `enough` at most: a caller asking whether there are that many needs no more.
  std::size_t crowd_at(std::int32_t x, std::int32_t y, double r2,
                       std::size_t enough = static_cast<std::size_t>(-1)) const;
  // Keeps the first `count` sewn points, in the list and in the crowd grid.
  void keep_sewn(std::size_t count);
  // A record at the needle, without splitting, dropping or filing.
  void raw(pattern::Cmd cmd, std::uint32_t object, StitchKind kind);
  // Re-expresses the needle in a new placement frame; absolute positions stay.
  void set_offset(Units offset);
};

// ---- block entry and exit ----

struct Stats {
  unsigned stitches = 0;
  unsigned colour_changes = 0;
  unsigned stops = 0;
  unsigned trims = 0;
  double jump_mm = 0.0;

  friend bool operator==(const Stats&, const Stats&) = default;
};

// (entry, exit) of a block with points, sewn from the reference.
std::pair<Pt, Pt> block_ends(const Block& block, std::optional<Pt> reference);
// Starts a ring of more than two points at its point nearest the target.
void rotate_to(std::vector<Pt>& points, Pt target);
// The object's non-empty blocks, each turned to its sewing direction from the object's
// entry point or the needle position, and the single block towards its exit.
std::vector<Block> orient(std::span<const Block> blocks, const design::EmbObject& object, std::optional<Pt> position);
// (entry, exit) of the whole object as `orient` would sew it; none without points.
std::optional<std::pair<Pt, Pt>> ends(std::span<const Block> blocks, const design::EmbObject& object,
                                      std::optional<Pt> position);
// The moves between consecutive non-empty blocks as `orient` would sew them.
std::vector<std::pair<Pt, Pt>> inner_moves(std::span<const Block> blocks, const design::EmbObject& object,
                                           std::optional<Pt> position);
// Whether the segment a-b lies inside the rings (even-odd), sampled every 0.8 mm.
bool covered(Pt a, Pt b, const geom::Rings& rings);
// Rings grown by `d` mm with round joins, asked only what `covered` would ask of the
// whole grown set. The grown region at a point depends only on the rings whose box,
// grown by d, holds that point, so each stretch of a segment grows just the rings near
// it, and each such group once: an object of hundreds of letters is never grown whole,
// and a run across one letter costs that letter.
class GrownRings {
 public:
  GrownRings(geom::Rings rings, double d);
  // covered(a, b, polyops::offset_joined(rings, d, round joins)).
  bool covers(Pt a, Pt b);

 private:
  const geom::Rings& grown(const std::vector<std::uint32_t>& near);

  geom::Rings rings_;
  double d_;
  bool broken_ = false;  // a point the offset refuses: nothing is covered
  std::vector<geom::BBox> boxes_;
  // A grid of cells `cell_` wide over the boxes, each listing the rings whose box meets it.
  geom::BBox extent_;
  double cell_ = 4.0;
  std::size_t cols_ = 0, rows_ = 0;
  std::vector<std::vector<std::uint32_t>> cells_;
  std::vector<std::uint32_t> stamp_;
  std::uint32_t search_ = 0;
  std::vector<std::pair<std::vector<std::uint32_t>, geom::Rings>> made_;  // by the rings grown
};
// The rings an object hides travel under: its area rings (design::area_rings), each
// thinned to the points that stray more than `hiding_tolerance_mm` from the line through
// those kept. None when the object has no area rings.
std::optional<geom::Rings> hiding_area(const design::EmbObject& object);
inline constexpr double hiding_tolerance_mm = 0.01;
Stats stats(const pattern::Pattern& pattern);

// ---- plan assembly ----

// Told the share of a run done, 0 to 1, rising; answers false to stop it (the same
// shape as the generation's progress).
using Progress = std::function<bool(float done)>;

// Replaces `out` with the stitch list of the design under `sewing`. Reads the design
// and the objects' cached blocks only; objects without a cache sew nothing. Safe to
// run on several threads at once over shared designs.
void assemble(pattern::Pattern& out, const design::Design& design, const design::params::Sewing& sewing);

// The plan of one design planned again and again while only its later objects change,
// as trying sewing orders does: each run sews again from the first object a change can
// reach and keeps the travel regions of the objects before the first whose shape may
// have changed. Every run gives what `assemble` gives. Borrows the design and settings.
class Assembly {
 public:
  Assembly(const design::Design& design, const design::params::Sewing& sewing);
  // Objects before `unchanged` are as at the last run; those before `reshaped` differ at
  // most in their sewing sequence settings (`seq`). The first run plans everything.
  void run(pattern::Pattern& out, std::size_t unchanged, std::size_t reshaped);
  // The same, telling `progress` the share of the items to sew again that are sewn. When
  // it answers false the run stops before the next item and `out` is left as it was;
  // the assembly stays whole, and the next run sews on from where this one stopped.
  bool run(pattern::Pattern& out, std::size_t unchanged, std::size_t reshaped, const Progress& progress);

 private:
  std::shared_ptr<void> run_;  // the planner's own state, of a type of its own file
};

}  // namespace tavelo::stitch::plan
