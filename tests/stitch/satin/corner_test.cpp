// Satin lines cover the corners they turn. The stitches are drawn at thread width onto
// a fine grid and compared with the band the line stands for: its centre line grown by
// half the width on each side, with a round (Blunt) or a point cut at twice the half
// width (Miter) on the outside of every turn. GEOS draws the band, independently of
// the rails the stitches were laid on.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "stitch/satin/satin.hpp"
#include "stitch/satin/support.hpp"
#include "support/geos.hpp"

namespace corner_test {

namespace {

using tavelo::Block;
using tavelo::StitchKind;
using tavelo::design::params::Corner;
using tavelo::design::params::Params;
using tavelo::design::params::UnderlayKind;
using tavelo::geom::Pt;
using test_support::Geos;
namespace satin = tavelo::stitch::satin;

constexpr double thread = 0.4;  // mm, the width a stitch covers
constexpr double cell = 0.05;   // mm, the grid the cover is measured on

// ---- the grid ----

struct Grid {
  double x0 = 0.0;
  double y0 = 0.0;
  int nx = 0;
  int ny = 0;
  std::vector<std::uint8_t> on;

  Grid(Pt lo, Pt hi) : x0(lo.x), y0(lo.y) {
    nx = static_cast<int>(std::ceil((hi.x - lo.x) / cell)) + 1;
    ny = static_cast<int>(std::ceil((hi.y - lo.y) / cell)) + 1;
    on.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0);
  }
  Pt centre(int i, int j) const { return {x0 + (i + 0.5) * cell, y0 + (j + 0.5) * cell}; }
  std::size_t index(int i, int j) const {
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
  }
  std::uint8_t& at(int i, int j) { return on[index(i, j)]; }
  std::uint8_t at(int i, int j) const { return on[index(i, j)]; }
  int col(double x) const { return std::clamp(static_cast<int>(std::floor((x - x0) / cell)), 0, nx - 1); }
  int row(double y) const { return std::clamp(static_cast<int>(std::floor((y - y0) / cell)), 0, ny - 1); }
};

double segment_distance(Pt p, Pt a, Pt b) {
  const Pt d = b - a;
  const double l2 = tavelo::geom::dot(d, d);
  const double t = l2 > 0.0 ? std::clamp(tavelo::geom::dot(p - a, d) / l2, 0.0, 1.0) : 0.0;
  return Pt::dist(p, a + d * t);
}

// Every cell whose centre lies within half the thread width of a stitch.
void draw_stitches(Grid& g, const std::vector<Pt>& points) {
  const double r = thread / 2.0;
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    const Pt a = points[k];
    const Pt b = points[k + 1];
    for (int j = g.row(std::min(a.y, b.y) - r); j <= g.row(std::max(a.y, b.y) + r); ++j) {
      for (int i = g.col(std::min(a.x, b.x) - r); i <= g.col(std::max(a.x, b.x) + r); ++i) {
        if (segment_distance(g.centre(i, j), a, b) <= r) g.at(i, j) = 1;
      }
    }
  }
}

// Every cell whose centre lies inside the polygon (even-odd over all its rings).
void draw_polygon(Grid& g, const Geos& geos, const GEOSGeometry* shape) {
  std::vector<std::pair<Pt, Pt>> edges;
  const auto add_ring = [&](const GEOSGeometry* ring) {
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(geos.ctx(), ring);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(geos.ctx(), seq, &n);
    for (unsigned k = 0; k + 1 < n; ++k) {
      Pt a, b;
      GEOSCoordSeq_getXY_r(geos.ctx(), seq, k, &a.x, &a.y);
      GEOSCoordSeq_getXY_r(geos.ctx(), seq, k + 1, &b.x, &b.y);
      edges.emplace_back(a, b);
    }
  };
  const int parts = GEOSGetNumGeometries_r(geos.ctx(), shape);
  for (int p = 0; p < parts; ++p) {
    const GEOSGeometry* poly = GEOSGetGeometryN_r(geos.ctx(), shape, p);
    add_ring(GEOSGetExteriorRing_r(geos.ctx(), poly));
    for (int h = 0; h < GEOSGetNumInteriorRings_r(geos.ctx(), poly); ++h)
      add_ring(GEOSGetInteriorRingN_r(geos.ctx(), poly, h));
  }
  std::vector<double> xs;
  for (int j = 0; j < g.ny; ++j) {
    const double y = g.centre(0, j).y;
    xs.clear();
    for (const auto& [a, b] : edges) {
      if ((a.y <= y) != (b.y <= y)) xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      for (int i = g.col(xs[k]); i <= g.col(xs[k + 1]); ++i) {
        const double x = g.centre(i, j).x;
        if (x >= xs[k] && x <= xs[k + 1]) g.at(i, j) = 1;
      }
    }
  }
}

// The band a satin line of this width stands for, in the corner style.
GEOSGeometry* band_shape(const Geos& geos, const std::vector<Pt>& centre, double width, Corner corner) {
  const int join = corner == Corner::Miter ? GEOSBUF_JOIN_MITRE : GEOSBUF_JOIN_ROUND;
  const double h = width / 2.0;
  const bool closed = centre.size() > 2 && Pt::dist(centre.front(), centre.back()) < 1e-6;
  if (!closed) return geos.buffer(geos.line(centre), h, join, GEOSBUF_CAP_FLAT, 2.0);
  // The ring grown and shrunk: the join style then shapes the outside of every turn.
  const tavelo::geom::Ring ring(centre.begin(), centre.end() - 1);
  GEOSGeometry* outer = geos.buffer(geos.polygon({ring}), h, join, GEOSBUF_CAP_FLAT, 2.0);
  GEOSGeometry* inner = geos.buffer(geos.polygon({ring}), -h, join, GEOSBUF_CAP_FLAT, 2.0);
  GEOSGeometry* band = GEOSDifference_r(geos.ctx(), outer, inner);
  geos.destroy(outer);
  geos.destroy(inner);
  return band;
}

// How far the needle point lies outside the band (0 inside it).
double outside(const Geos& geos, const GEOSGeometry* band, Pt p) {
  GEOSGeometry* point = geos.line({p, p});
  double d = 0.0;
  GEOSDistance_r(geos.ctx(), band, point, &d);
  geos.destroy(point);
  return d;
}

// ---- the corners of a centre line ----

struct Turn {
  Pt at;
  double degrees = 0.0;
  Pt inward;  // unit, from the vertex towards the inside of the turn
};

std::vector<Turn> turns(const std::vector<Pt>& centre) {
  const bool closed = Pt::dist(centre.front(), centre.back()) < 1e-6;
  const std::size_t n = closed ? centre.size() - 1 : centre.size();
  std::vector<Turn> out;
  for (std::size_t k = closed ? 0 : 1; k < (closed ? n : n - 1); ++k) {
    const Pt v = centre[k];
    const Pt din = (v - centre[(k + n - 1) % n]).norm();
    const Pt dout = (centre[(k + 1) % n] - v).norm();
    const double deg = std::acos(std::clamp(tavelo::geom::dot(din, dout), -1.0, 1.0)) * 180.0 / std::numbers::pi;
    if (deg >= 19.0) out.push_back({v, deg, (dout - din).norm()});
  }
  return out;
}

// ---- the measure ----

struct Measure {
  double cover = 1.0;         // of the whole band
  double corner_cover = 1.0;  // the worst corner's
  double bare = 0.0;          // mm, the widest bare spot
  double longest = 0.0;       // mm, the longest stitch at a corner
  double shortest = 1e300;    // mm, the shortest stitch at a corner
  int pile = 0;               // needle points within 0.3 mm of one on the inside of a turn
  double out = 0.0;           // mm, the furthest a needle point lies outside the band grown by pull
  double closest = 1e300;     // mm, the nearest two needle points at a corner come
};

// `pull` is the pull compensation on each side: the needle may reach that much past the
// band. A column gives its own outline as the band; a line's is grown from its centre.
Measure measure(const std::vector<Pt>& centre, const std::vector<Pt>& stitches, double width, double pull,
                Corner corner, const tavelo::geom::Ring* outline = nullptr) {
  Pt lo{1e300, 1e300};
  Pt hi{-1e300, -1e300};
  const auto take_in = [&](Pt p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  };
  for (const Pt p : centre) take_in(p);
  // A column's mitred point may reach far past its centre line at a hairpin turn.
  if (outline) {
    for (const Pt p : *outline) take_in(p);
  }
  const double margin = 2.0 * width;
  lo = lo - Pt{margin, margin};
  hi = hi + Pt{margin, margin};
  Grid band(lo, hi);
  Grid sewn(lo, hi);
  const Geos geos;
  GEOSGeometry* shape = outline ? geos.polygon({*outline}) : band_shape(geos, centre, width, corner);
  draw_polygon(band, geos, shape);
  draw_stitches(sewn, stitches);
  Measure m;
  GEOSGeometry* grown = outline ? geos.buffer(shape, pull + 1e-6, GEOSBUF_JOIN_MITRE, GEOSBUF_CAP_FLAT, 10.0)
                                : band_shape(geos, centre, width + 2.0 * pull, corner);
  if (!outline) geos.destroy(shape);
  for (const Pt p : stitches) m.out = std::max(m.out, outside(geos, grown, p));
  geos.destroy(grown);

  const std::vector<Turn> corners = turns(centre);
  const double h = width / 2.0;
  // Near a corner: round its vertex, round its inner corner, and between them.
  const auto near = [&](const Turn& t, Pt p) {
    const Pt inner = t.at + t.inward * (h / std::cos(t.degrees * std::numbers::pi / 360.0));
    return Pt::dist(p, t.at) <= 1.1 * width || segment_distance(p, t.at, inner) <= 0.5 * width;
  };

  std::size_t in = 0;
  std::size_t covered = 0;
  std::vector<std::size_t> corner_in(corners.size(), 0);
  std::vector<std::size_t> corner_covered(corners.size(), 0);
  for (int j = 0; j < band.ny; ++j) {
    for (int i = 0; i < band.nx; ++i) {
      if (!band.at(i, j)) continue;
      ++in;
      covered += sewn.at(i, j);
      for (std::size_t c = 0; c < corners.size(); ++c) {
        if (!near(corners[c], band.centre(i, j))) continue;
        ++corner_in[c];
        corner_covered[c] += sewn.at(i, j);
      }
    }
  }
  m.cover = static_cast<double>(covered) / static_cast<double>(std::max<std::size_t>(in, 1));
  for (std::size_t c = 0; c < corners.size(); ++c) {
    m.corner_cover = std::min(m.corner_cover, static_cast<double>(corner_covered[c]) /
                                                  static_cast<double>(std::max<std::size_t>(corner_in[c], 1)));
  }

  // A bare spot is as wide as the largest disc of band cells without a stitch in it.
  for (double r = cell; r <= 2.0; r += cell) {
    const int reach = static_cast<int>(std::ceil(r / cell));
    bool found = false;
    for (int j = 0; j < band.ny && !found; ++j) {
      for (int i = 0; i < band.nx && !found; ++i) {
        if (!band.at(i, j) || sewn.at(i, j)) continue;
        bool bare = true;
        for (int dj = -reach; dj <= reach && bare; ++dj) {
          for (int di = -reach; di <= reach && bare; ++di) {
            if ((di * di + dj * dj) * cell * cell > r * r) continue;
            const int x = i + di;
            const int y = j + dj;
            if (x < 0 || y < 0 || x >= band.nx || y >= band.ny) continue;
            if (band.at(x, y) && sewn.at(x, y)) bare = false;
          }
        }
        found = bare;
      }
    }
    if (!found) break;
    m.bare = 2.0 * r;
  }

  for (std::size_t k = 0; k + 1 < stitches.size(); ++k) {
    for (const Turn& t : corners) {
      if (!near(t, stitches[k]) && !near(t, stitches[k + 1])) continue;
      m.longest = std::max(m.longest, Pt::dist(stitches[k], stitches[k + 1]));
      m.shortest = std::min(m.shortest, Pt::dist(stitches[k], stitches[k + 1]));
    }
  }
  for (std::size_t k = 0; k < stitches.size(); ++k) {
    const Pt p = stitches[k];
    for (const Turn& t : corners) {
      if (!near(t, p)) continue;
      for (std::size_t q = 0; q < stitches.size(); ++q) {
        if (q != k) m.closest = std::min(m.closest, Pt::dist(p, stitches[q]));
      }
      if (tavelo::geom::dot(p - t.at, t.inward) < -0.3) continue;  // the inside and the bisector
      const auto crowd = std::count_if(stitches.begin(), stitches.end(), [&](Pt q) { return Pt::dist(p, q) <= 0.3; });
      m.pile = std::max(m.pile, static_cast<int>(crowd));
    }
  }
  return m;
}

// ---- the shapes ----

std::vector<Pt> closed_polygon(std::vector<Pt> pts) {
  pts.push_back(pts.front());
  return pts;
}

std::vector<Pt> star(double outer, double inner) {
  std::vector<Pt> pts;
  for (int k = 0; k < 10; ++k) {
    const double a = -std::numbers::pi / 2.0 + k * std::numbers::pi / 5.0;
    const double r = k % 2 == 0 ? outer : inner;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return closed_polygon(pts);
}

// Legs `leg` mm long meeting at `inside` degrees, alternately up and down.
std::vector<Pt> zigzag(double inside, double leg, int legs) {
  const double half = inside / 2.0 * std::numbers::pi / 180.0;
  std::vector<Pt> pts{{0.0, 0.0}};
  for (int k = 0; k < legs; ++k) {
    const double dy = (k % 2 == 0 ? 1.0 : -1.0) * leg * std::cos(half);
    pts.push_back(pts.back() + Pt{leg * std::sin(half), dy});
  }
  return pts;
}

// Two legs, the second turned by `turn` degrees from the first.
std::vector<Pt> bend(double turn, double leg) {
  const double a = turn * std::numbers::pi / 180.0;
  return {{-leg, 0.0}, {0.0, 0.0}, {leg * std::cos(a), leg * std::sin(a)}};
}

Params badge_frame() {
  Params p;  // the new satin line's settings the sample badge keeps
  p.underlay = {{UnderlayKind::Edge, 0.4, 2.0, 0.0, 2.5}, {UnderlayKind::Zigzag, 0.5, 2.0, 0.0, 2.5}};
  return p;
}

Params with(double width, double spacing, double pull, bool short_stitch) {
  Params p;
  p.width = width;
  p.spacing = spacing;
  p.pull_comp = pull;
  p.short_stitch = short_stitch;
  return p;
}

struct Shape {
  std::string name;
  std::vector<Pt> centre;
  Params params;
};

std::vector<Shape> shapes() {
  const double side = 30.0;
  const double tri_h = side * std::sqrt(3.0) / 2.0;
  std::vector<Shape> out{
      {"badge frame", closed_polygon({{-20, -14}, {20, -14}, {20, 14}, {-20, 14}}), badge_frame()},
      {"square frame", closed_polygon({{0, 0}, {30, 0}, {30, 30}, {0, 30}}), with(5.0, 0.35, 0.0, false)},
      {"triangle", closed_polygon({{0, 0}, {side, 0}, {side / 2, tri_h}}), with(3.0, 0.4, 0.1, true)},
      {"star", star(25.0, 25.0 * 0.381966), with(2.5, 0.4, 0.2, true)},
      {"zigzag 30", zigzag(30.0, 15.0, 5), with(3.0, 0.4, 0.2, true)},
      // The seam inside a leg, which is then sewn in two parts, first and last.
      {"square frame, seam mid-side", closed_polygon({{15, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}}),
       with(5.0, 0.35, 0.0, false)},
  };
  Params newer = with(3.0, 0.4, 0.1, true);
  newer.rev = 1;  // the newer short-stitch rule
  out.push_back({"triangle, newer short stitches", closed_polygon({{0, 0}, {side, 0}, {side / 2, tri_h}}), newer});
  for (double turn : {20.0, 45.0, 90.0, 120.0, 135.0, 150.0, 170.0})
    out.push_back({"bend " + std::to_string(static_cast<int>(turn)), bend(turn, 25.0), Params{}});
  return out;
}

std::vector<Pt> top_points(const std::vector<Block>& blocks) {
  std::vector<Pt> out;
  for (const Block& b : blocks) {
    if (b.kind == StitchKind::Top) out.insert(out.end(), b.points.begin(), b.points.end());
  }
  return out;
}

std::string describe(const Measure& m) {
  return "cover " + std::to_string(m.cover) + ", worst corner " + std::to_string(m.corner_cover) + ", bare " +
         std::to_string(m.bare) + " mm, stitches " + std::to_string(m.shortest) + " to " +
         std::to_string(m.longest) + " mm, pile " + std::to_string(m.pile) + ", closest " +
         std::to_string(m.closest) + " mm, out " + std::to_string(m.out) + " mm";
}

// What lines and columns share: the band covered, no bare spot, no pile, no needle hole
// used twice, and the corner in the shape the setting names, widened by pull only.
void expect_covered(const Measure& m) {
  EXPECT_GE(m.cover, 0.97);
  EXPECT_GE(m.corner_cover, 0.97);
  EXPECT_LE(m.bare, 0.5);
  EXPECT_LE(m.pile, 3);
  EXPECT_GE(m.closest, 0.1);
  EXPECT_LE(m.out, 0.01);
}

TEST(SatinCorners, LinesCoverTheBandAtEveryCornerInBothStyles) {
  for (const Shape& s : shapes()) {
    for (const Corner corner : {Corner::Blunt, Corner::Miter}) {
      Params p = s.params;
      p.corner = corner;
      const std::vector<Pt> stitches = top_points(satin::path(s.centre, p));
      const Measure m = measure(s.centre, stitches, p.width, p.pull_comp, corner);
      SCOPED_TRACE(s.name + (corner == Corner::Miter ? " mitred: " : " rounded: ") + describe(m));
      expect_covered(m);
      EXPECT_LE(m.longest, 1.5 * p.width);
      // Shorter stitches pile up; the newer rule's shortened ones may come a little under.
      EXPECT_GE(m.shortest, p.rev == 0 ? p.min_len : 0.2);
    }
  }
}

// The two edges of a column that stands for the same band as a satin line: the centre
// line offset by half the width on each side, its corners mitred.
std::pair<std::vector<Pt>, std::vector<Pt>> column_edges(const std::vector<Pt>& centre, double width) {
  std::vector<Pt> left;
  std::vector<Pt> right;
  const auto normal = [](Pt a, Pt b) {
    const Pt d = (b - a).norm();
    return Pt{-d.y, d.x};
  };
  for (std::size_t i = 0; i < centre.size(); ++i) {
    const Pt n0 = normal(centre[i == 0 ? 0 : i - 1], centre[i == 0 ? 1 : i]);
    const Pt n1 = i + 1 < centre.size() ? normal(centre[i], centre[i + 1]) : n0;
    const Pt n = (n0 + n1).norm();
    const double reach = width / 2.0 / tavelo::geom::dot(n, n0);
    left.push_back(centre[i] + n * reach);
    right.push_back(centre[i] - n * reach);
  }
  return {left, right};
}

// A column whose two edges turn together is sewn as two columns meeting on the line
// from its inner corner to its outer one: the rung that line draws, the mitre's
// diagonal, would be a stitch far wider than the column at a sharp turn.
TEST(SatinCorners, ColumnsCoverTheirCorners) {
  struct Case {
    std::string name;
    std::vector<Pt> centre;
    Params params;
    bool rung_at_corners = false;  // tied there by a stored rung, as lettering columns are
  };
  std::vector<Case> cases;
  for (double turn : {20.0, 45.0, 90.0, 120.0, 135.0, 150.0, 170.0})
    cases.push_back({"bend " + std::to_string(static_cast<int>(turn)), bend(turn, 25.0), Params{}});
  // Corners turning either way, each leg's inner edge the next one's outer edge.
  cases.push_back({"zigzag 30", zigzag(30.0, 15.0, 5), with(3.0, 0.4, 0.2, true)});
  cases.push_back({"zigzag 30, rungs at the corners", zigzag(30.0, 15.0, 5), with(3.0, 0.4, 0.2, true), true});
  cases.push_back({"bend 90, rung at the corner", bend(90.0, 25.0), Params{}, true});
  Params newer;
  newer.rev = 1;  // smoothed rungs and the newer short-stitch rule
  cases.push_back({"bend 120, newer rules", bend(120.0, 25.0), newer});
  Params by_width;
  by_width.auto_spacing = tavelo::design::params::AutoSpacing{};
  by_width.pull_pct = 10.0;
  cases.push_back({"bend 90, spacing by width", bend(90.0, 25.0), by_width});

  for (const Case& c : cases) {
    const Params& p = c.params;
    const auto [left, right] = column_edges(c.centre, p.width);
    tavelo::geom::Ring outline(left.begin(), left.end());
    outline.insert(outline.end(), right.rbegin(), right.rend());
    std::vector<tavelo::SyncPair> syncs;
    for (std::size_t i = 1; c.rung_at_corners && i + 1 < left.size(); ++i) {
      syncs.push_back({tavelo::geom::polyline_len(std::span(left).first(i + 1)),
                       tavelo::geom::polyline_len(std::span(right).first(i + 1))});
    }
    const std::vector<Pt> stitches = top_points(
        satin::column_synced(left, right, syncs, p, tavelo::design::params::Style::Satin));
    const double pull = p.pull_comp + p.pull_pct * p.width / 200.0;
    const Measure m = measure(c.centre, stitches, p.width, pull, Corner::Miter, &outline);
    SCOPED_TRACE("column " + c.name + ": " + describe(m));
    expect_covered(m);
    EXPECT_LE(m.longest, 1.5 * p.width);
    EXPECT_GE(m.shortest, p.min_len);
  }
}

// Random columns turning sharply one way or the other, with every rule that moves their
// needle points: they keep inside their outline grown by pull, no stitch at a corner
// reaches across the mitre, and nothing runs longer than the longest stitch.
TEST(SatinCorners, RandomCornersWithEveryRuleKeepTheirStitchesSound) {
  std::mt19937 rng(20261229);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 20; ++round) {
    Params p;
    p.width = 1.0 + 5.0 * unit(rng);
    p.spacing = 0.25 + 0.5 * unit(rng);
    satin_test::every_rule(p, rng);
    const auto style = unit(rng) < 0.8 ? tavelo::design::params::Style::Satin : tavelo::design::params::Style::Zigzag;
    // Legs long enough for the mitred corners at both their ends.
    std::vector<Pt> centre{{0.0, 0.0}};
    double heading = 0.0;
    const int legs = 2 + static_cast<int>(3.0 * unit(rng));
    for (int k = 0; k < legs; ++k) {
      const double leg = (4.0 * p.width + 4.0) * (1.0 + unit(rng));
      centre.push_back(centre.back() + Pt{std::cos(heading), std::sin(heading)} * leg);
      const double turn = (20.0 + 130.0 * unit(rng)) * std::numbers::pi / 180.0;
      heading += k % 2 == 0 ? turn : -turn;
    }
    const auto [left, right] = column_edges(centre, p.width);
    tavelo::geom::Ring outline(left.begin(), left.end());
    outline.insert(outline.end(), right.rbegin(), right.rend());
    const std::vector<Block> blocks = satin::column_synced(left, right, {}, p, style);
    const std::vector<Pt> stitches = top_points(blocks);
    ASSERT_GE(stitches.size(), 2u) << round;
    const double pull = p.pull_comp + p.pull_pct * p.width / 200.0;
    const Measure m = measure(centre, stitches, p.width, pull, Corner::Miter, &outline);
    SCOPED_TRACE("round " + std::to_string(round) + ": " + describe(m));
    EXPECT_LE(m.out, 0.01);
    EXPECT_LE(m.longest, 1.5 * (p.width + 2.0 * pull));
    for (std::size_t i = 1; i < stitches.size(); ++i) {
      ASSERT_TRUE(std::isfinite(stitches[i].x) && std::isfinite(stitches[i].y));
      EXPECT_LE(Pt::dist(stitches[i], stitches[i - 1]), std::fmax(p.max_len, 2.0) + 1e-9) << i;
    }
  }
}

// A frame whose first point is a corner starts and ends its top stitching beside that
// point, as one without corners does: the underlay ends there, and a start across the
// corner would cost a trim between the two.
TEST(SatinCorners, AFrameStartsAndEndsBesideItsFirstPoint) {
  const std::vector<Pt> frame = closed_polygon({{-20, -14}, {20, -14}, {20, 14}, {-20, 14}});
  for (const Corner corner : {Corner::Blunt, Corner::Miter}) {
    Params p = badge_frame();
    p.corner = corner;
    const std::vector<Pt> stitches = top_points(satin::path(frame, p));
    ASSERT_FALSE(stitches.empty());
    const double reach = p.width / 2.0 + p.pull_comp + p.spacing / 2.0;  // a rung step off the vertex
    EXPECT_LE(Pt::dist(stitches.front(), frame.front()), reach);
    EXPECT_LE(Pt::dist(stitches.back(), frame.front()), reach);
  }
}

}  // namespace

}  // namespace corner_test
