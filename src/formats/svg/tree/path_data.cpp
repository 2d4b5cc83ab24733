/*
 * Reads SVG attribute text into numbers, lengths, transforms and path segments. Each parser runs
 * its own Scanner from left to right, so nothing is shared between calls. Numbers, lengths and
 * transforms are refused whole on bad text, while number lists and paths keep what was read before
 * it. parse_path resolves relative coordinates and shorthand commands as it goes and hands arcs to
 * append_arc, so its output holds absolute Move, Line, Quad, Cubic and Close segments and no arcs.
 */
#include "formats/svg/tree/path_data.hpp"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <system_error>

namespace tavelo::formats::svg {

// The matrix product this * m: a point goes through `m` first and through this transform second. A
// translation by (10, 0) with an inner scale of 2 takes x = 3 to 16, not 26.
Transform Transform::then_inner(const Transform& m) const {
  return {a * m.a + c * m.b,     b * m.a + d * m.b,     a * m.c + c * m.d,
          b * m.c + d * m.d,     a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A cursor over attribute text with the number and separator rules SVG shares.
struct Scanner {
  std::string_view s;
  std::size_t i = 0;

  bool done() const { return i >= s.size(); }
  // The NUL returned at the end matches no sign, digit, comma or bracket, so callers can test the
  // next character without checking bounds first.
  char peek() const { return i < s.size() ? s[i] : '\0'; }
  void skip_space() {
    while (i < s.size() && is_space(s[i])) ++i;
  }
  // White space with at most one comma inside it.
  void skip_separator() {
    skip_space();
    if (peek() == ',') {
      ++i;
      skip_space();
    }
  }

  // The extent of a number at the cursor: "-1.5e3", ".5", "2." — "0.5.5" reads as 0.5 then .5.
  std::optional<double> number() {
    const std::size_t start = i;
    std::size_t j = i;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t digits = 0;
    while (j < s.size() && is_digit(s[j])) ++j, ++digits;
    if (j < s.size() && s[j] == '.') {
      ++j;
      while (j < s.size() && is_digit(s[j])) ++j, ++digits;
    }
    // Digits on both sides of the point count together, so ".5" and "2." pass while "." and a lone
    // sign fail.
    if (digits == 0) return std::nullopt;
    // An exponent only when digits follow, so "2em" stays a number and a unit.
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
      std::size_t k = j + 1;
      if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
      if (k < s.size() && is_digit(s[k])) {
        while (k < s.size() && is_digit(s[k])) ++k;
        j = k;
      }
    }
    // std::from_chars takes a leading minus but not a plus, so the plus is stepped over.
    std::size_t from = start;
    if (s[from] == '+') ++from;
    double v = 0.0;
    const auto r = std::from_chars(s.data() + from, s.data() + j, v);
    // A value out of double's range, such as 1e999, is refused here. The cursor moves only after
    // this test, so a failed read leaves it at the start of the number.
    if (r.ec != std::errc() || r.ptr != s.data() + j || !std::isfinite(v)) return std::nullopt;
    i = j;
    return v;
  }

  // An arc flag: a single 0 or 1, which needs no separator after it.
  std::optional<bool> flag() {
    if (peek() == '0' || peek() == '1') return s[i++] == '1';
    return std::nullopt;
  }
};

}  // namespace

// The whole text must be one number, with white space allowed around it: " 5 " gives 5 and "5px"
// gives nothing.
std::optional<double> parse_number(std::string_view text) {
  Scanner sc{text};
  sc.skip_space();
  const auto v = sc.number();
  sc.skip_space();
  if (!v || !sc.done()) return std::nullopt;
  return v;
}

// Stops at the first thing that is not a number and returns the values before it, so "1,,2" gives
// only 1. Empty text gives an empty list.
std::vector<double> parse_numbers(std::string_view text) {
  std::vector<double> out;
  Scanner sc{text};
  sc.skip_space();
  while (!sc.done()) {
    const auto v = sc.number();
    if (!v) break;
    out.push_back(*v);
    sc.skip_separator();
  }
  return out;
}

// Whatever follows the number must equal a unit name exactly, in lower case and with no space
// before it: "10px" is read, "10 px" and "10PX" are not. Only trailing white space is dropped.
std::optional<Length> parse_length(std::string_view text) {
  Scanner sc{text};
  sc.skip_space();
  const auto v = sc.number();
  if (!v) return std::nullopt;
  std::string_view rest = text.substr(sc.i);
  while (!rest.empty() && is_space(rest.back())) rest.remove_suffix(1);
  struct Name {
    std::string_view text;
    Unit unit;
  };
  static constexpr Name units[] = {{"", Unit::None},   {"px", Unit::Px}, {"mm", Unit::Mm}, {"cm", Unit::Cm},
                                   {"in", Unit::In},   {"pt", Unit::Pt}, {"pc", Unit::Pc}, {"em", Unit::Em},
                                   {"ex", Unit::Ex},   {"%", Unit::Percent}};
  for (const Name& n : units) {
    if (rest == n.text) return Length{*v, n.unit};
  }
  return std::nullopt;
}

// One unknown name, wrong argument count or malformed number refuses the whole list, so a
// half-applied transform never comes out. Names are case sensitive.
std::optional<Transform> parse_transform(std::string_view text) {
  Scanner sc{text};
  Transform total;
  sc.skip_space();
  while (!sc.done()) {
    std::size_t start = sc.i;
    while (!sc.done() && std::isalpha(static_cast<unsigned char>(sc.peek())) != 0) ++sc.i;
    const std::string_view name = text.substr(start, sc.i - start);
    sc.skip_space();
    if (sc.peek() != '(') return std::nullopt;
    ++sc.i;
    sc.skip_space();
    double v[6];
    int n = 0;
    // Text that ends before the bracket closes also leaves this loop: peek gives NUL, the number
    // fails and the list is refused. The count is tested before each store, which keeps writes
    // inside `v`.
    while (sc.peek() != ')') {
      if (n == 6) return std::nullopt;
      const auto x = sc.number();
      if (!x) return std::nullopt;
      v[n++] = *x;
      sc.skip_separator();
    }
    ++sc.i;
    Transform t;
    const double to_rad = std::numbers::pi / 180.0;
    if (name == "matrix" && n == 6) {
      t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && (n == 1 || n == 2)) {
      t = Transform::translate(v[0], n == 2 ? v[1] : 0.0);
    } else if (name == "scale" && (n == 1 || n == 2)) {
      t = Transform::scale(v[0], n == 2 ? v[1] : v[0]);
    } else if (name == "rotate" && (n == 1 || n == 3)) {
      const double r = v[0] * to_rad;
      const Transform rot{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
      // Moves the centre to the origin, turns, and moves it back, read from the innermost call
      // outwards. "rotate(90 10 0)" leaves (10, 0) in place and takes (11, 0) to (10, 1).
      t = n == 3 ? Transform::translate(v[1], v[2]).then_inner(rot).then_inner(Transform::translate(-v[1], -v[2])) : rot;
    } else if (name == "skewX" && n == 1) {
      t = {1, 0, std::tan(v[0] * to_rad), 1, 0, 0};
    } else if (name == "skewY" && n == 1) {
      t = {1, std::tan(v[0] * to_rad), 0, 1, 0, 0};
    } else {
      return std::nullopt;
    }
    // The rightmost entry of the list acts on a point first, so each new one goes inside the total
    // so far.
    total = total.then_inner(t);
    sc.skip_separator();
  }
  return total;
}

// Appends the arc as cubics of at most a quarter turn each, or as one line when it has no usable
// ellipse. Equal end points append nothing, so a caller can't count on a new segment.
void append_arc(std::vector<Segment>& out, Point from, double rx, double ry, double rotation_deg, bool large_arc,
                bool sweep, Point to) {
  if (from == to) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0.0 || ry == 0.0) {
    out.push_back({SegmentKind::Line, to, {}, {}});
    return;
  }
  const double phi = rotation_deg * std::numbers::pi / 180.0;
  const double cp = std::cos(phi), sp = std::sin(phi);
  // The endpoint-to-centre conversion of SVG's implementation notes.
  const double dx = (from.x - to.x) / 2.0, dy = (from.y - to.y) / 2.0;
  const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
  // Above 1 the ellipse is too small to reach both ends, and both radii grow by the root. From (0,
  // 0) to (10, 0) with radii of 1, lambda is 25 and the radii become 5, a half circle about (5,
  // 0).
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1.0) {
    const double k = std::sqrt(lambda);
    rx *= k;
    ry *= k;
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // Rounding can push `num` just below zero when the radii barely reach; the clamp keeps the root
  // from giving NaN.
  double coef = den > 0.0 ? std::sqrt(std::fmax(0.0, num / den)) : 0.0;
  // Two ellipses pass through both ends, and the flags pick the centre. From (1, 0) to (0, 1) with
  // radii of 1 and large_arc off, sweep on gives centre (0, 0) and sweep off gives (1, 1).
  if (large_arc == sweep) coef = -coef;
  const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
  const double cx = cp * cx1 - sp * cy1 + (from.x + to.x) / 2.0;
  const double cy = sp * cx1 + cp * cy1 + (from.y + to.y) / 2.0;
  auto angle = [](double ux, double uy, double vx, double vy) { return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy); };
  const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
  const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
  const double theta = angle(1.0, 0.0, ux, uy);
  double delta = angle(ux, uy, vx, vy);
  // atan2 answers with the shorter way round; a full turn is added or taken off when that runs
  // against the sweep flag.
  if (!sweep && delta > 0.0) delta -= 2.0 * std::numbers::pi;
  if (sweep && delta < 0.0) delta += 2.0 * std::numbers::pi;
  // Must come before the piece count, since converting a non-finite value to int is undefined.
  if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) {
    out.push_back({SegmentKind::Line, to, {}, {}});
    return;
  }
  // The small subtraction stops rounding from adding a piece to an exact quarter or half turn, and
  // the minimum of 1 keeps the division below valid.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2.0) - 1e-9)));
  const double step = delta / pieces;
  // Handle length for a cubic that follows the ellipse, about 0.5523 for a quarter turn. It takes
  // the sign of `step`, so arcs running the other way need no special case.
  const double k = 4.0 / 3.0 * std::tan(step / 4.0);
  auto on = [&](double t) {
    return Point{cx + rx * std::cos(t) * cp - ry * std::sin(t) * sp, cy + rx * std::cos(t) * sp + ry * std::sin(t) * cp};
  };
  auto derivative = [&](double t) {
    return Point{-rx * std::sin(t) * cp - ry * std::cos(t) * sp, -rx * std::sin(t) * sp + ry * std::cos(t) * cp};
  };
  Point p0 = from;
  for (int i = 0; i < pieces; ++i) {
    const double t0 = theta + step * i, t1 = theta + step * (i + 1);
    const Point d0 = derivative(t0), d1 = derivative(t1);
    // The last piece ends exactly on the given end point.
    const Point p1 = i + 1 == pieces ? to : on(t1);
    out.push_back({SegmentKind::Cubic, p1, {p0.x + k * d0.x, p0.y + k * d0.y}, {p1.x - k * d1.x, p1.y - k * d1.y}});
    p0 = p1;
  }
}

// On an error or at the limit, the segments read so far are returned with `complete` false.
// `current` changes only after a command's arguments have all been read, so every relative point
// in one curve is measured from the curve's start.
PathData parse_path(std::string_view d, std::size_t max_segments) {
  PathData out;
  Scanner sc{d};
  Point current, start;
  // The reflection sources of the shorthand curves: the last cubic's second control and
  // the last quadratic's control, valid only right after such a segment.
  Point last_c2, last_q;
  char previous = 0;
  char command = 0;
  bool open_after_close = false;
  auto fail = [&] { out.complete = false; };

  sc.skip_space();
  while (true) {
    sc.skip_space();
    if (sc.done()) break;
    // Tested after the end of text, so a path of exactly `max_segments` still counts as complete.
    if (out.segments.size() >= max_segments) {
      fail();
      break;
    }
    const char c = sc.peek();
    if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
      command = c;
      ++sc.i;
      sc.skip_space();
    } else if (command == 0 || command == 'z' || command == 'Z') {
      // A number needs a command to repeat, and a close takes no arguments to repeat with.
      fail();
      break;
    } else if (command == 'M') {
      command = 'L';  // coordinates after a move are lines
    } else if (command == 'm') {
      command = 'l';
    }
    if (out.segments.empty() && command != 'M' && command != 'm') {
      fail();
      break;
    }
    const bool rel = std::islower(static_cast<unsigned char>(command)) != 0;
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    auto num = [&]() -> std::optional<double> {
      const auto v = sc.number();
      if (v) sc.skip_separator();
      return v;
    };
    auto pt = [&]() -> std::optional<Point> {
      const auto x = num();
      if (!x) return std::nullopt;
      const auto y = num();
      if (!y) return std::nullopt;
      return rel ? Point{current.x + *x, current.y + *y} : Point{*x, *y};
    };
    // A drawing command right after a close begins a new subpath where the closed one began.
    if (up != 'M' && up != 'Z' && open_after_close) {
      out.segments.push_back({SegmentKind::Move, start, {}, {}});
      open_after_close = false;
    }
    bool ok = true;
    switch (up) {
      case 'M': {
        const auto p = pt();
        if (!p) { ok = false; break; }
        out.segments.push_back({SegmentKind::Move, *p, {}, {}});
        current = start = *p;
        open_after_close = false;
        break;
      }
      case 'L': {
        const auto p = pt();
        if (!p) { ok = false; break; }
        out.segments.push_back({SegmentKind::Line, *p, {}, {}});
        current = *p;
        break;
      }
      case 'H': case 'V': {
        const auto v = num();
        if (!v) { ok = false; break; }
        Point p = current;
        if (up == 'H') p.x = rel ? current.x + *v : *v;
        else p.y = rel ? current.y + *v : *v;
        out.segments.push_back({SegmentKind::Line, p, {}, {}});
        current = p;
        break;
      }
      case 'C': case 'S': {
        Point c1;
        if (up == 'C') {
          const auto p1 = pt();
          if (!p1) { ok = false; break; }
          c1 = *p1;
        } else {
          const bool after_cubic = previous == 'C' || previous == 'S';
          // Mirrors the last control through the current point: with current (10, 0) and last
          // control (8, 3), the new one is (12, -3). After any other command the control sits on
          // the current point.
          c1 = after_cubic ? Point{2 * current.x - last_c2.x, 2 * current.y - last_c2.y} : current;
        }
        const auto c2 = pt();
        if (!c2) { ok = false; break; }
        const auto p = pt();
        if (!p) { ok = false; break; }
        out.segments.push_back({SegmentKind::Cubic, *p, c1, *c2});
        last_c2 = *c2;
        current = *p;
        break;
      }
      case 'Q': case 'T': {
        Point q;
        if (up == 'Q') {
          const auto p1 = pt();
          if (!p1) { ok = false; break; }
          q = *p1;
        } else {
          const bool after_quad = previous == 'Q' || previous == 'T';
          // `last_q` is stored for T as well, so a run of T commands keeps reflecting the control
          // it worked out before.
          q = after_quad ? Point{2 * current.x - last_q.x, 2 * current.y - last_q.y} : current;
        }
        const auto p = pt();
        if (!p) { ok = false; break; }
        out.segments.push_back({SegmentKind::Quad, *p, q, {}});
        last_q = q;
        current = *p;
        break;
      }
      case 'A': {
        // Each read depends on the one before, so the first missing value fails the command. Flags
        // are read as single characters: in "5 5 0 0110 0" the "0110" is flag 0, flag 1 and then x
        // = 10.
        const auto rx = num();
        const auto ry = rx ? num() : std::nullopt;
        const auto rot = ry ? num() : std::nullopt;
        std::optional<bool> large, sweep;
        if (rot) {
          large = sc.flag();
          if (large) sc.skip_separator();
        }
        if (large) {
          sweep = sc.flag();
          if (sweep) sc.skip_separator();
        }
        const auto p = sweep ? pt() : std::nullopt;
        if (!p) { ok = false; break; }
        append_arc(out.segments, current, *rx, *ry, *rot, *large, *sweep, *p);
        current = *p;
        break;
      }
      case 'Z': {
        // The pen returns to the subpath's start, so a relative move after the close is measured
        // from there.
        out.segments.push_back({SegmentKind::Close, start, {}, {}});
        current = start;
        open_after_close = true;
        sc.skip_separator();
        break;
      }
      default:
        ok = false;
    }
    if (!ok) {
      fail();
      break;
    }
    // Kept in upper case, so the shorthand curves need not test for relative forms.
    previous = up;
  }
  // One pass can add several segments, from an arc's pieces or the Move put in after a close, and
  // so overshoot the limit tested at the top of the loop.
  if (out.segments.size() > max_segments) {
    out.segments.resize(max_segments);
    out.complete = false;
  }
  return out;
}

}  // namespace tavelo::formats::svg
