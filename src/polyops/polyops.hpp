// Polygon regions: resolving loose rings into shapes, booleans, offsets, strokes,
// one-sided parallel lines and polyline clipping. The one door to the polygon library.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "geom/geom.hpp"

namespace tavelo::polyops {

// The library-side form of a ring: plain [x, y] pairs in millimetres, last joins first.
using Contour = std::vector<std::array<double, 2>>;

// One connected piece of region: the outer boundary first, then its holes.
using PolyShape = std::vector<Contour>;

// A PolyShape with rings of points: the outer boundary first, then its holes.
using Island = std::vector<geom::Ring>;

// The boolean operation, stored as one byte. Other byte values give an empty result.
enum class BoolOp : std::uint8_t {
  Union = 0,
  Difference = 1,    // the first operand minus the second
  Intersection = 2,
  Xor = 3,           // the area covered by exactly one operand
};

// How a moved boundary is closed around a convex corner. Kind numbers other than
// 0 to 2 act as Bevel.
struct Join {
  enum class Kind : std::uint8_t { Round = 0, Mitre = 1, Bevel = 2 };

  Kind kind = Kind::Round;
  // Mitre only: the longest allowed ratio of mitre length to offset distance;
  // corners that would need more are cut flat between the two moved edge ends.
  double mitre_limit = 0.0;

  static constexpr Join round() { return {Kind::Round, 0.0}; }
  static constexpr Join mitre(double limit) { return {Kind::Mitre, limit}; }
  static constexpr Join bevel() { return {Kind::Bevel, 0.0}; }

  friend constexpr bool operator==(const Join&, const Join&) = default;
};

// Every region result (shapes, normalize, islands, from_nonzero, boolean, offsets and
// strokes) comes shape by shape, outer boundary first, holes running the other way,
// rings of at least three points with no repeated, duplicate or collinear vertices,
// nothing crossing, coordinates snapped to the call's integer grid. Regions are read
// under the even-odd rule. Input with a coordinate that is not finite or whose
// magnitude exceeds 2^500 gives an empty result.

// A ring of points, a copy of the pairs in the same order.
geom::Ring ring(const Contour& pairs);

// The rings of at least three points, in input order, as contours.
std::vector<Contour> contours(const geom::Rings& rings);

// Every contour of every shape, shape by shape, keeping those of at least three points.
geom::Rings rings_of(std::vector<PolyShape> shapes);

// The even-odd region of the rings, resolved into shapes.
std::vector<PolyShape> shapes(const geom::Rings& rings);

// rings_of(shapes(rings)).
geom::Rings normalize(const geom::Rings& rings);

// The shapes of the rings as rings of points.
std::vector<Island> islands(const geom::Rings& rings);

// The nonzero-winding region of the rings, resolved (the direction of a ring counts).
geom::Rings from_nonzero(const geom::Rings& rings);

// a op b under the even-odd rule. An empty a gives b resolved for union and xor.
geom::Rings boolean(const geom::Rings& a, const geom::Rings& b, BoolOp op);

// Area of the even-odd region in square millimetres: holes subtract, a ring listed
// twice cancels itself.
double area(const geom::Rings& rings);

// offset_joined with round joins.
geom::Rings offset(const geom::Rings& rings, double d);

// The region grown (d > 0) or shrunk (d < 0) by |d| mm, each shape on its own; grown
// shapes that then overlap are merged. |d| below 1e-6 gives the region resolved.
geom::Rings offset_joined(const geom::Rings& rings, double d, Join join);
// offset_joined, the same region, for rings resolved already as a union's are: where
// they neither cross nor run along each other, touching at most at points, they are
// only sorted into shapes, where offset_joined would resolve them again through the
// library. Other rings are resolved as offset_joined resolves them.
geom::Rings offset_resolved(const geom::Rings& rings, double d, Join join);

// The band a path sweeps at half-width w (full width 2w), with round or flat ends;
// a path crossing itself gives the union of its band, holes where it encloses bare
// areas. Empty for fewer than two points or w not above 1e-6.
geom::Rings stroke_line(std::span<const geom::Pt> path, double w, bool round_ends, Join join);

// The side of the flat-ended band at |d| as an open line in the path's direction:
// d > 0 lies along (-u.y, u.x) of the direction u, the right-hand side on screen.
std::optional<std::vector<geom::Pt>> parallel_line(std::span<const geom::Pt> path, double d, Join join);

// The parts of the line strictly inside the even-odd region (stretches along the
// boundary with region on one side only are dropped), each running in the line's
// direction, ordered by where the line reaches them.
std::vector<std::vector<geom::Pt>> clip_polyline(std::span<const geom::Pt> line, const geom::Rings& rings);

// A region prepared once for clipping many lines: its rings, their extent and an index of
// their edges, so that a line only visits edges it can reach. clip(line) gives exactly
// clip_polyline(line, rings), grid and all. The prepared data is shared by copies and
// never changes, so one region may serve several threads at once.
class ClipRegion {
 public:
  ClipRegion() = default;  // no region: every clip is empty
  explicit ClipRegion(const geom::Rings& rings);

  std::vector<std::vector<geom::Pt>> clip(std::span<const geom::Pt> line) const;

 private:
  struct Data;
  std::shared_ptr<const Data> data_;
};

}  // namespace tavelo::polyops
