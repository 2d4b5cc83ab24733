// Millimetre points and boxes, and the pure functions over polylines and rings that
// all design geometry rests on. The origin is the hoop centre; Y grows downwards.
#pragma once

#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavelo::geom {

// A point or a vector, in millimetres. Equality is exact: no tolerance.
struct Pt {
  double x = 0.0;
  double y = 0.0;

  friend constexpr bool operator==(const Pt&, const Pt&) = default;
  friend constexpr Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Pt operator-(Pt a) { return {-a.x, -a.y}; }
  friend constexpr Pt operator*(Pt a, double s) { return {a.x * s, a.y * s}; }
  friend constexpr Pt operator*(double s, Pt a) { return {a.x * s, a.y * s}; }
  friend constexpr Pt operator/(Pt a, double s) { return {a.x / s, a.y / s}; }
  constexpr Pt& operator+=(Pt b) { x += b.x; y += b.y; return *this; }
  constexpr Pt& operator-=(Pt b) { x -= b.x; y -= b.y; return *this; }

  double len() const { return std::hypot(x, y); }
  static double dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }
  // The unit vector; (0, 0) when the length is below 1e-12, so callers never divide by zero.
  Pt norm() const {
    const double l = len();
    if (!(l >= 1e-12)) return {};
    return {x / l, y / l};
  }
};

using Ring = std::vector<Pt>;          // last point joins the first; the first is not repeated
using Rings = std::vector<Ring>;       // a region under the even-odd rule

constexpr double dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
// Positive when b turns clockwise from a on screen (Y down).
constexpr double cross(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }

// An axis-aligned box. The default is the empty box, min (+inf, +inf) and max
// (-inf, -inf), so the first real point replaces the infinities; NaN coordinates never
// enter a box (each coordinate is folded with fmin/fmax on its own).
struct BBox {
  Pt min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  Pt max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

  friend constexpr bool operator==(const BBox&, const BBox&) = default;

  bool is_empty() const { return !(min.x <= max.x) || !(min.y <= max.y); }
  double width() const { return max.x - min.x; }
  double height() const { return max.y - min.y; }
  Pt center() const { return (min + max) * 0.5; }

  void include(Pt p) {
    min.x = std::fmin(min.x, p.x);
    min.y = std::fmin(min.y, p.y);
    max.x = std::fmax(max.x, p.x);
    max.y = std::fmax(max.y, p.y);
  }
  // Folds each bound with its own kind (min with min, max with max): merging an empty
  // or half-empty box must leave the other unchanged, which including its corners would not.
  void merge(const BBox& b) {
    min.x = std::fmin(min.x, b.min.x);
    min.y = std::fmin(min.y, b.min.y);
    max.x = std::fmax(max.x, b.max.x);
    max.y = std::fmax(max.y, b.max.y);
  }

  // The box of any sequence of points: points, pointers or references to points,
  // records with a point `p` (nodes, hand-placed stitches), records with a point list
  // `points` (stitch blocks), (polyline, closed) pairs, (copy index, blocks) pairs,
  // shared lists, and lists of any of these.
  template <class Seq>
  static BBox of(const Seq& seq);
};

namespace detail {

template <class T>
struct is_reference_wrapper : std::false_type {};
template <class T>
struct is_reference_wrapper<std::reference_wrapper<T>> : std::true_type {};

template <class T>
concept PairLike = requires(const T& v) {
  v.first;
  v.second;
};

template <class T>
void box_add(BBox& box, const T& v) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, Pt>) {
    box.include(v);
  } else if constexpr (std::is_pointer_v<U>) {
    if (v != nullptr) box_add(box, *v);
  } else if constexpr (is_reference_wrapper<U>::value) {
    box_add(box, v.get());
  } else if constexpr (requires { typename U::element_type; v.get(); }) {
    if (v) box_add(box, *v);  // shared_ptr / unique_ptr
  } else if constexpr (PairLike<U>) {
    // (copy index, blocks) boxes the blocks; (polyline, closed) boxes the polyline.
    if constexpr (std::is_arithmetic_v<std::remove_cvref_t<decltype(v.first)>>) {
      box_add(box, v.second);
    } else {
      box_add(box, v.first);
    }
  } else if constexpr (requires { v.points; }) {
    box_add(box, v.points);
  } else if constexpr (requires { { v.p } -> std::convertible_to<Pt>; }) {
    box.include(v.p);
  } else {
    static_assert(std::ranges::input_range<const U&>, "BBox::of: not a sequence of points");
    for (const auto& e : v) box_add(box, e);
  }
}

}  // namespace detail

template <class Seq>
BBox BBox::of(const Seq& seq) {
  BBox box;
  detail::box_add(box, seq);
  return box;
}

// A position on a polyline with the unit direction of travel there.
struct PolylinePoint {
  Pt p;
  Pt dir;
  friend constexpr bool operator==(const PolylinePoint&, const PolylinePoint&) = default;
};

// Sum of the segment lengths; no closing segment; 0 for fewer than 2 points.
double polyline_len(std::span<const Pt> pts);
// Distance from p to the closed segment a-b; a segment shorter than 1e-6 counts as the point a.
double dist_to_segment(Pt p, Pt a, Pt b);
Pt nearest_on_segment(Pt p, Pt a, Pt b);
// Shortest distance to the polyline (ring when closed); +inf for no points.
double dist_to_polyline(Pt p, std::span<const Pt> pts, bool closed);
// The point at arc length s; s below 0 extrapolates before the start, s past the end
// gives the last point; no points give ((0, 0), (1, 0)).
PolylinePoint sample_polyline(std::span<const Pt> pts, double s);
// Even-odd over all rings together: a point in a hole is outside. Rings of fewer than 3 points are skipped.
bool point_in_rings(Pt p, std::span<const Ring> rings);
// Douglas-Peucker without recursion; keeps a point only when strictly farther than tol.
// A negative or NaN tolerance counts as 0.
std::vector<Pt> simplify(std::span<const Pt> pts, double tol);
// Simplifies a ring split at its point farthest from the first; the result starts at
// the same first point and does not repeat it at the end.
Ring simplify_ring(std::span<const Pt> ring, double tol);
// One pass of Chaikin corner cutting (quarter points): 2n points for a ring of n >= 3.
Ring chaikin_ring(std::span<const Pt> ring);

}  // namespace tavelo::geom
