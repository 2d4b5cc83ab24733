// The small grammars of SVG attributes: numbers and lengths, coordinate lists, the
// transform list as one 2×3 matrix, and path data as absolute move, line, quadratic,
// cubic and close segments (relative forms, shorthands and arcs already resolved).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavelo::formats::svg {

// White space as SVG's grammars take it (XML's four and form feed).
inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A point in some SVG user space (not millimetres).
struct Point {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

// (x, y) maps to (a·x + c·y + e, b·x + d·y + f), SVG's matrix(a b c d e f).
struct Transform {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

  // This transform applied after `inner`: (this ∘ inner)(p) = this(inner(p)).
  Transform then_inner(const Transform& inner) const;
  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  static Transform translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Transform scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
  friend bool operator==(const Transform&, const Transform&) = default;
};

// One number (sign, digits, fraction, exponent); the whole text must be the number,
// blanks around it aside. Overflow and "inf" or "nan" are not numbers.
std::optional<double> parse_number(std::string_view text);

// The numbers of a list split at white space and commas, up to the first piece that is
// not a number.
std::vector<double> parse_numbers(std::string_view text);

enum class Unit : std::uint8_t { None, Px, Mm, Cm, In, Pt, Pc, Em, Ex, Percent };

struct Length {
  double value = 0.0;
  Unit unit = Unit::None;
  friend bool operator==(const Length&, const Length&) = default;
};

// A number with an optional unit, as in width="210mm" or stroke-width="2.5px".
std::optional<Length> parse_length(std::string_view text);

// A transform list ("translate(10 20) rotate(45 5 5) matrix(...)"), composed left to
// right as SVG does. None when the text does not parse: the caller ignores the attribute.
std::optional<Transform> parse_transform(std::string_view text);

enum class SegmentKind : std::uint8_t { Move, Line, Quad, Cubic, Close };

// `p` is the end point (the start of a subpath for Move, unused for Close); `c1` is the
// control of a quadratic, `c1` and `c2` those of a cubic.
struct Segment {
  SegmentKind kind = SegmentKind::Move;
  Point p;
  Point c1;
  Point c2;
  friend bool operator==(const Segment&, const Segment&) = default;
};

struct PathData {
  std::vector<Segment> segments;
  // False when an error stopped the reading; the segments before it stand, as SVG
  // renders a path up to its first error.
  bool complete = true;
};

// Reads path data into at most `max_segments` segments (further ones are dropped and
// the result marked incomplete). Every subpath starts with a Move: a drawing command
// after a close starts a new subpath at the closed one's start. Elliptical arcs become
// cubics of at most a quarter turn each; a zero radius makes a line and an arc to its own
// start point is left out.
PathData parse_path(std::string_view d, std::size_t max_segments);

// The cubics (as Cubic segments) of the arc from `from` to `to`, radii, x-axis
// rotation in degrees and the two flags, by the endpoint parameterisation of SVG, radii
// scaled up when they cannot reach.
void append_arc(std::vector<Segment>& out, Point from, double rx, double ry, double rotation_deg, bool large_arc,
                bool sweep, Point to);

}  // namespace tavelo::formats::svg
