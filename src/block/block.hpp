// Stitch blocks: the runs of needle points that stitch generation makes for an object
// and the stitch plan turns into the machine stitch list, with the few records every
// generator shares (rails, sync pairs) and the caps on the work one object and one design
// may cause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ids.hpp"
#include "geom/geom.hpp"

namespace tavelo {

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

// Turns every reversible open block of at least two points to start at its end when
// that end lies strictly nearer to where the block before it finished. Later blocks
// see the blocks already turned.
void chain(std::vector<Block>& blocks);

// The two rails of a satin: rung i joins left[i] and right[i]. Operations that are
// given rails of unequal length work on the shorter count.
struct Rails {
  std::vector<geom::Pt> left;
  std::vector<geom::Pt> right;

  friend bool operator==(const Rails&, const Rails&) = default;
};

// A place where both rails of a column meet one rung: the distances along the left
// and the right edge from their first points, mm. Sync lists increase strictly in both.
struct SyncPair {
  double left = 0.0;
  double right = 0.0;

  friend bool operator==(const SyncPair&, const SyncPair&) = default;
};

// The caps on what generation makes for one object. A design from outside could
// otherwise ask for a path kilometres long at the shortest stitch, or a fill of a huge
// area, and make generation allocate without bound.
namespace budget {

// The most needle points one object's blocks hold; generation stops there and marks
// the object too large.
inline constexpr std::size_t max_points = 2'000'000;
// The most points the generators of one object may make on the way, the lists between
// their stages included. Ordinary objects use a few times their final count.
inline constexpr std::size_t max_work = 4 * max_points;
// The most needle points the blocks of all objects of one design hold together, so that
// a small file of many huge objects cannot fill the memory either. Objects generated
// once a design has used it up sew nothing and are marked too large; the one that
// reaches it keeps what is left.
inline constexpr std::size_t max_design_points = 4 * max_points;

// Opens the work budget of one object on this thread for as long as it lives; an inner
// scope replaces the outer one until it closes.
class Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  // Whether a generator was refused room while this scope was open.
  bool exceeded() const { return exceeded_; }
  std::size_t used() const { return used_; }

 private:
  friend bool take(std::size_t n);
  Scope* outer_ = nullptr;
  std::size_t used_ = 0;
  bool exceeded_ = false;
};

// Room for n more points of the object being generated. False when they would pass
// max_work: the generator stops appending there, every later request is refused too,
// and the object is marked too large. Outside an open scope every request is granted;
// a single stretch, pass or split still never asks for more than max_points.
bool take(std::size_t n);

}  // namespace budget

}  // namespace tavelo
