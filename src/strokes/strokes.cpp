/*
 * Turns a region's mask into shapes that can be stitched, by two separate routes. On the first,
 * the mask is thinned to a pixel graph, edge ends that continue one another are linked at the
 * nodes, the linked chains become strokes, and those are cut at sharp corners; a stroke then
 * yields a centre line or a satin column. On the second, the mask's boundaries are traced,
 * smoothed and fitted as closed curves. The functions keep no state between calls. Distances stay
 * in pixels until a PixelFrame converts them, so spacing, overlap and reach are pixel values even
 * where the result is in millimetres.
 */
#include "strokes/strokes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "design/paths/trace.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::strokes {

namespace {

// Degrees per radian: acos gives radians, while the angle thresholds below are written in degrees.
constexpr double kDeg = 57.29577951308232;

// Pixel indices name a pixel's corner, so half a pixel is added to reach its middle. Outline
// corners are used without this shift.
Pt centre(raster::Px p) { return Pt{static_cast<double>(p.x) + 0.5, static_cast<double>(p.y) + 0.5}; }
// The floor on the divisor turns a zero vector into a zero vector instead of NaN. Callers rely on
// this: the dot product with a zero direction is 0, which reads as 90 degrees.
Pt unit_floored(Pt v) { return v / std::max(v.len(), 1e-9); }
// Both vectors must have length, since the divisor has no floor here. The clamp absorbs rounding
// just beyond 1, for which acos would give NaN.
double angle_between(Pt u, Pt w) {
  const double c = std::clamp(dot(u, w) / (u.len() * w.len()), -1.0, 1.0);
  return std::acos(c) * kDeg;
}

// The value at index n / 2 of the sorted list (a total order, so NaN cannot break the sort).
double median_of(std::vector<double> v) {
  // An empty list gives 0. For an even count the upper middle value is taken: 1, 2, 3, 4 gives 3.
  // The list is a copy, so sorting leaves the caller's per-point order intact.
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end(), zorl::core::TotalLess{});
  return v[v.size() / 2];
}

double inside_at(const Field& f, raster::Px p) { return f.inside.at(p.x, p.y); }

}  // namespace

Skeleton skeleton(const Mask& mask, const Field& field, bool wide) {
  Mask thinned = raster::thin(mask);
  raster::tidy_skeleton(thinned);
  Skeleton graph = raster::skeleton_graph(thinned);
  // The spur limit grows with the thickness at the junction: 5 px inside the shape it is 1.6 * 5 +
  // 2 = 10 px.
  const raster::SpurRule rule = [&field](const Skeleton& s, std::uint32_t j) {
    return 1.6 * inside_at(field, s.nodes[j]) + 2.0;
  };
  return raster::prune(std::move(graph), rule, wide);
}

// ---- split_corners ----

namespace {

// Walks a point list by index, wrapping at the ends when closed. It refers to the caller's points,
// so they must outlive it and keep their order while it is in use.
struct Walker {
  const std::vector<Pt>& pts;
  bool closed;
  std::size_t n() const { return pts.size(); }
  // The first index from i in direction step at which the walked length reaches dist.
  std::optional<std::size_t> reach(std::size_t i, int step, double dist) const {
    double sum = 0.0;
    std::size_t cur = i;
    for (;;) {
      std::size_t next;
      if (step > 0) {
        if (cur + 1 >= n()) {
          if (!closed) return std::nullopt;
          next = 0;
        } else {
          next = cur + 1;
        }
      } else {
        if (cur == 0) {
          if (!closed) return std::nullopt;
          next = n() - 1;
        } else {
          next = cur - 1;
        }
      }
      // Back at the starting index, a closed list is shorter than the distance asked for. Without
      // this test the loop would circle on past its start.
      if (next == i) return std::nullopt;
      sum += Pt::dist(pts[cur], pts[next]);
      cur = next;
      if (sum >= dist) return cur;
    }
  }
};

}  // namespace

// Measures the turn at each point between two chords about one window long, keeps local maxima
// above the threshold as corners, and cuts there. Neighbouring pieces both contain the corner
// point, so no gap opens between them.
std::vector<Stroke> split_corners(Stroke stroke, const Field& field) {
  const std::size_t n = stroke.pts.size();
  if (n < 5) return {std::move(stroke)};
  std::vector<double> halves(n);
  for (std::size_t i = 0; i < n; ++i) halves[i] = field.half_width(stroke.pts[i].x, stroke.pts[i].y);
  // The window follows the stroke's thickness, so pixel steps on a thick line do not read as
  // corners. A median half width of 4 gives a window of 8; anything below 1.5 gives the minimum of
  // 3.
  const double w = std::fmax(median_of(halves), 1.0);
  const double window = std::fmax(2.0 * w, 3.0);
  const Walker walk{stroke.pts, stroke.closed};
  std::vector<double> turn(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = walk.reach(i, -1, window), f = walk.reach(i, +1, window);
    // Points of an open stroke closer than one window to an end keep a turn of 0 and so cannot
    // become corners.
    if (!b || !f) continue;
    const Pt u = stroke.pts[i] - stroke.pts[*b], v = stroke.pts[*f] - stroke.pts[i];
    if (u.len() < 1e-9 || v.len() < 1e-9) continue;
    turn[i] = angle_between(u, v);
  }
  std::vector<std::size_t> corners;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(turn[i] > 55.0)) continue;
    bool peak = true;
    // Scans up to one window each way and gives up at a sharper point. Of equal turns the lower
    // index wins, so a plateau yields one corner: turns of 70, 90, 90 at indices 4, 5, 6 keep
    // index 5.
    for (int step : {-1, +1}) {
      double sum = 0.0;
      std::size_t cur = i;
      while (peak) {
        std::size_t next;
        if (step > 0) {
          if (cur + 1 >= n) {
            if (!stroke.closed) break;
            next = 0;
          } else {
            next = cur + 1;
          }
        } else {
          if (cur == 0) {
            if (!stroke.closed) break;
            next = n - 1;
          } else {
            next = cur - 1;
          }
        }
        if (next == i) break;
        sum += Pt::dist(stroke.pts[cur], stroke.pts[next]);
        if (sum > window) break;
        cur = next;
        if (turn[cur] > turn[i] || (turn[cur] == turn[i] && cur < i)) peak = false;
      }
    }
    if (peak) corners.push_back(i);
  }
  // The cut runs along the difference of the outgoing and incoming directions, which is the mitre
  // line of the bend. Coming in along (1, 0) and leaving along (0, 1) gives (-1, 1), scaled to
  // unit length. Longer chords are tried first because they are less affected by the rounding near
  // the corner; one window is the fallback.
  auto cut_at = [&](std::size_t c) -> std::optional<Pt> {
    auto back = walk.reach(c, -1, 2.5 * window);
    if (!back) back = walk.reach(c, -1, window);
    auto fwd = walk.reach(c, +1, 2.5 * window);
    if (!fwd) fwd = walk.reach(c, +1, window);
    if (!back || !fwd) return std::nullopt;
    const Pt u_in = unit_floored(stroke.pts[c] - stroke.pts[*back]);
    const Pt u_out = unit_floored(stroke.pts[*fwd] - stroke.pts[c]);
    const Pt d = u_out - u_in;
    if (d.len() > 1e-6) return d / d.len();
    return std::nullopt;
  };
  if (corners.empty()) {
    // A closed stroke without corners is rotated to begin at its straightest point, so that the
    // place where its ends meet lies away from bends.
    if (stroke.closed) {
      std::size_t best = 0;
      for (std::size_t i = 1; i < n; ++i)
        if (turn[i] < turn[best]) best = i;
      std::rotate(stroke.pts.begin(), stroke.pts.begin() + static_cast<std::ptrdiff_t>(best), stroke.pts.end());
    }
    return {std::move(stroke)};
  }
  std::vector<Stroke> out;
  if (stroke.closed) {
    const std::size_t m = corners.size();
    for (std::size_t k = 0; k < m; ++k) {
      const std::size_t a = corners[k], b = corners[(k + 1) % m];
      Stroke piece;
      std::size_t i = a;
      piece.pts.push_back(stroke.pts[i]);
      // The body must run before the test: with a single corner a equals b, and the piece has to
      // go all the way round. Ten points with one corner at 3 give eleven points, the first and
      // last being the same.
      do {
        i = (i + 1) % n;
        piece.pts.push_back(stroke.pts[i]);
      } while (i != b);
      piece.start = piece.end = End::Corner;
      piece.start_cut = cut_at(a);
      piece.end_cut = cut_at(b);
      out.push_back(std::move(piece));
    }
    return out;
  }
  // Corners are in ascending order, so the cuts are too. Corners at 4 and 9 of a 12-point stroke
  // give cuts 0, 4, 9, 11 and pieces of 5, 6 and 3 points.
  std::vector<std::size_t> cuts{0};
  for (std::size_t c : corners)
    if (c != 0 && c != n - 1) cuts.push_back(c);
  cuts.push_back(n - 1);
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const std::size_t r = cuts[k], s = cuts[k + 1];
    if (r == s) continue;
    Stroke piece;
    piece.pts.assign(stroke.pts.begin() + static_cast<std::ptrdiff_t>(r), stroke.pts.begin() + static_cast<std::ptrdiff_t>(s) + 1);
    // The outermost ends keep the kind the whole stroke had there; the ends made by cutting become
    // corners.
    piece.start = k == 0 ? stroke.start : End::Corner;
    piece.end = k + 2 == cuts.size() ? stroke.end : End::Corner;
    if (piece.start == End::Corner) piece.start_cut = cut_at(r);
    if (piece.end == End::Corner) piece.end_cut = cut_at(s);
    out.push_back(std::move(piece));
  }
  return out;
}

// ---- strokes ----

namespace {

constexpr std::size_t kNone = SIZE_MAX;
// Edge end (e, at start) as one index.
std::size_t end_id(std::size_t e, bool at_start) { return 2 * e + (at_start ? 0 : 1); }

// Removes the sideways kink a skeleton gets where a branch joins a line. The directions on both
// sides are compared beyond the disturbed stretch, and if they nearly agree the points between are
// spread evenly along a chord. The point count does not change, so the remaining junction indices
// stay valid, though later junctions see points already moved.
void straighten(std::vector<Pt>& pts, const std::vector<std::size_t>& junctions, const Field& field) {
  const std::size_t n = pts.size();
  if (n == 0) return;
  std::vector<double> halves(n);
  for (std::size_t i = 0; i < n; ++i) halves[i] = field.half_width(pts[i].x, pts[i].y);
  const double limit = 2.5 * median_of(halves);
  for (std::size_t j : junctions) {
    const Pt r = pts[j];
    const double s = field.half_width(r.x, r.y);
    // A junction inside a blob much wider than the rest of the stroke is left as it is.
    if (s > limit) continue;
    // A half width of 4 at the junction ignores the first 5 px on each side and takes the
    // direction from there out to 10 px.
    const double r1 = 1.25 * s, r2 = 2.0 * r1;
    auto back = [&](double d) -> std::optional<std::size_t> {
      for (std::size_t k = j; k-- > 0;)
        if (Pt::dist(pts[k], r) >= d) return k;
      return std::nullopt;
    };
    auto fwd = [&](double d) -> std::optional<std::size_t> {
      for (std::size_t k = j + 1; k < n; ++k)
        if (Pt::dist(pts[k], r) >= d) return k;
      return std::nullopt;
    };
    // If the line ends before r1, both indices on that side fall on its end point. The direction
    // is then zero, the angle comes out as 90 degrees, and the junction is skipped below.
    const std::size_t b2 = back(r2).value_or(0), b1 = back(r1).value_or(0);
    const std::size_t f1 = fwd(r1).value_or(n - 1), f2 = fwd(r2).value_or(n - 1);
    const Pt u = unit_floored(pts[b1] - pts[b2]), v = unit_floored(pts[f2] - pts[f1]);
    const double t = std::acos(std::clamp(dot(u, v), -1.0, 1.0)) * kDeg;
    if (t >= 25.0) continue;
    const std::size_t a = b1, b = f1;
    if (b > a + 1) {
      const Pt pa = pts[a], pb = pts[b];
      for (std::size_t k = a + 1; k < b; ++k)
        pts[k] = pa + (pb - pa) * (static_cast<double>(k - a) / static_cast<double>(b - a));
    }
  }
}

}  // namespace

// Works in three stages: pair the edge ends at each node, walk the resulting chains into strokes,
// then cut the strokes at corners.
std::vector<Stroke> strokes(const Skeleton& skel, const Field& field, bool wide) {
  std::vector<Stroke> kept;
  if (skel.edges.empty()) {
    // With no edges, each node is a lone dot and becomes a one-point stroke, to which column()
    // later gives a short length.
    for (const raster::Px& p : skel.nodes) kept.push_back(Stroke{{}, {}, {centre(p)}, End::Tip, End::Tip, false});
    return kept;
  }
  const std::size_t ne = skel.edges.size(), nn = skel.nodes.size();
  // Incident ends per node, loops left out, in edge order.
  std::vector<std::vector<std::size_t>> incident(nn);
  // A loop adds two to its node's degree but offers no ends for pairing, so its node does not
  // count as a free tip.
  std::vector<std::size_t> deg(nn, 0);
  for (std::size_t e = 0; e < ne; ++e) {
    const raster::SkelEdge& ed = skel.edges[e];
    ++deg[ed.a];
    ++deg[ed.b];
    if (ed.a == ed.b) continue;
    incident[ed.a].push_back(end_id(e, true));
    incident[ed.b].push_back(end_id(e, false));
  }
  // Partner of each edge end, indexed by end_id. Links are set in both directions and an end gets
  // at most one, so the chains cannot branch.
  std::vector<std::size_t> link(2 * ne, kNone);
  std::vector<Pt> dirs;
  struct Pair {
    double dev;
    std::size_t i, j;
  };
  std::vector<Pair> pairs;
  std::vector<std::uint8_t> used;
  for (std::size_t node = 0; node < nn; ++node) {
    const auto& inc = incident[node];
    if (inc.size() < 2) continue;
    dirs.clear();
    for (std::size_t id : inc) {
      const auto& px = skel.edges[id / 2].pixels;
      const bool at_start = id % 2 == 0;
      auto pix = [&](std::size_t k) { return at_start ? px[k] : px[px.size() - 1 - k]; };
      const raster::Px p0 = pix(0);
      const double d = inside_at(field, p0);
      // The direction is measured further from the node where the shape is thicker, since the
      // skeleton bends near a thick junction: 6 px inside looks 18 pixels along. A one-pixel edge
      // gives a zero direction, hence a deviation of 90 degrees, and is not linked.
      auto k = static_cast<std::size_t>(std::clamp(3.0 * d, 3.0, 40.0));
      k = std::min(k, px.size() - 1);
      dirs.push_back(unit_floored(centre(pix(k)) - centre(p0)));
    }
    pairs.clear();
    for (std::size_t i = 0; i < inc.size(); ++i)
      for (std::size_t j = i + 1; j < inc.size(); ++j)
        pairs.push_back({180.0 - std::acos(std::clamp(dot(dirs[i], dirs[j]), -1.0, 1.0)) * kDeg, i, j});
    // Ties fall back to the indices, which makes the pairing independent of how the sort treats
    // equal elements.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
      const auto kx = zorl::core::total_order_key(x.dev), ky = zorl::core::total_order_key(y.dev);
      return std::tie(kx, x.i, x.j) < std::tie(ky, y.i, y.j);
    });
    // The more ends meet at a node, the more chance alignments there are, so the permitted
    // deviation shrinks.
    const double threshold = inc.size() <= 3 ? 50.0 : inc.size() == 4 ? 35.0 : 20.0;
    used.assign(inc.size(), 0);
    // The straightest pair is linked first and uses up both its ends. With deviations of 10, 45
    // and 125 among three ends, the 10 links; the 45 is within the threshold but shares an end
    // with it, so the third end stays loose.
    for (const Pair& p : pairs) {
      if (!(p.dev <= threshold) || used[p.i] || used[p.j]) continue;
      used[p.i] = used[p.j] = 1;
      link[inc[p.i]] = inc[p.j];
      link[inc[p.j]] = inc[p.i];
    }
  }
  std::vector<std::uint8_t> linked_at(nn, 0);
  for (std::size_t e = 0; e < ne; ++e) {
    if (link[end_id(e, true)] != kNone) linked_at[skel.edges[e].a] = 1;
    if (link[end_id(e, false)] != kNone) linked_at[skel.edges[e].b] = 1;
  }
  // A loose end is a Tee where some line passes through the node and a Junction where nothing was
  // linked. linked_at must therefore be complete before the first walk.
  auto kind = [&](std::uint32_t node) {
    if (deg[node] <= 1) return End::Tip;
    return linked_at[node] ? End::Tee : End::Junction;
  };
  std::vector<std::uint8_t> visited(ne, 0);
  // Follows links from edge e, running from a to b when s is true, and marks each edge as visited.
  // Both parameters change along the way, so the first edge and start node are saved beforehand.
  auto walk = [&](std::size_t e, bool s, bool loop_pass) -> std::optional<Stroke> {
    if (visited[e]) return std::nullopt;
    const std::size_t first = e;
    const std::uint32_t start_node = s ? skel.edges[e].a : skel.edges[e].b;
    Stroke st;
    std::vector<std::size_t> junctions;
    for (;;) {
      visited[e] = 1;
      const auto& px = skel.edges[e].pixels;
      // Each later edge begins with the node pixel the previous one ended on, so its first pixel
      // is skipped to avoid a doubled point.
      const std::size_t skip = st.pts.empty() ? 0 : 1;
      for (std::size_t k = skip; k < px.size(); ++k) st.pts.push_back(centre(s ? px[k] : px[px.size() - 1 - k]));
      const std::size_t far = link[end_id(e, !s)];
      if (far == kNone) break;
      const std::size_t e2 = far / 2;
      // Returning to the first edge closes the stroke. The break comes before the junction is
      // recorded, so the point where a loop closes is not straightened.
      if (visited[e2]) {
        st.closed = loop_pass && e2 == first;
        break;
      }
      junctions.push_back(st.pts.size() - 1);
      e = e2;
      // The partner end is where the next edge is entered: an even id means its a end, so its
      // pixels are read forwards.
      s = far % 2 == 0;
    }
    const std::uint32_t end_node = s ? skel.edges[e].b : skel.edges[e].a;
    st.start = kind(start_node);
    st.end = kind(end_node);
    // A loop edge has no links, so the walk ends after it and the closing has to be recognised
    // here.
    if (skel.edges[first].a == skel.edges[first].b && st.pts.size() >= 3) st.closed = true;
    if (wide) straighten(st.pts, junctions, field);
    return st;
  };
  // Chains with a loose end are walked first, from that end, so that each comes out whole. When
  // the loop reaches the chain's other end, the visited mark stops a second copy.
  for (std::size_t e = 0; e < ne; ++e)
    for (bool s : {true, false})
      if (link[end_id(e, s)] == kNone)
        if (auto st = walk(e, s, false)) kept.push_back(std::move(*st));
  // What remains are rings of linked edges with no loose end, where any edge can serve as the
  // start.
  for (std::size_t e = 0; e < ne; ++e)
    if (!visited[e])
      if (auto st = walk(e, true, true)) {
        st->closed = true;
        kept.push_back(std::move(*st));
      }
  std::vector<Stroke> out;
  for (Stroke& st : kept)
    for (Stroke& piece : split_corners(std::move(st), field)) out.push_back(std::move(piece));
  return out;
}

// ---- smoothing and centre lines ----

std::vector<Pt> smooth_resample(const std::vector<Pt>& points, bool closed, double spacing) {
  const std::size_t n = points.size();
  if (n <= 2) return points;
  std::vector<Pt> sm(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (closed) {
      Pt s{};
      // Adding n before subtracting 2 keeps the unsigned index from dropping below zero at the
      // first two points.
      for (std::size_t k = 0; k < 5; ++k) s += points[(i + n - 2 + k) % n];
      sm[i] = s / 5.0;
    } else if (i == 0 || i + 1 == n) {
      sm[i] = points[i];
    } else {
      // Near an open end the radius shrinks equally on both sides, so point 1 averages three
      // points. A lopsided window would drag the line inwards.
      const std::size_t h = std::min({std::size_t{2}, i, n - 1 - i});
      Pt s{};
      for (std::size_t k = i - h; k <= i + h; ++k) s += points[k];
      sm[i] = s / static_cast<double>(2 * h + 1);
    }
  }
  // Repeating the first point lets the closing segment be sampled like the others.
  if (closed) sm.push_back(sm[0]);
  std::vector<Pt> out{sm[0]};
  // A spacing that is not positive would never advance; it gives the smoothed points' ends.
  if (!(spacing > 0.0)) {
    if (!closed) out.push_back(sm.back());
    return out;
  }
  // Distance covered since the last output point, carried across segments. With spacing 1.5 and
  // segments of length 2, the first segment emits at 1.5 and carries 0.5, so the second emits at
  // 1.0.
  double carry = 0.0;
  for (std::size_t k = 0; k + 1 < sm.size(); ++k) {
    const Pt a = sm[k], b = sm[k + 1];
    const double t = Pt::dist(a, b);
    if (!(t > 0.0)) continue;
    double v = spacing - carry;
    while (t >= v) {
      out.push_back(a + (b - a) * (v / t));
      v += spacing;
    }
    carry = t + spacing - v;
  }
  // An open line gets its true end point unless the last sample is within 0.3 of a spacing. A
  // closed one drops a last sample that crowds the first, and does not repeat its first point.
  if (!closed) {
    if (Pt::dist(sm.back(), out.back()) > 0.3 * spacing) out.push_back(sm.back());
  } else if (out.size() > 2 && Pt::dist(out.back(), out.front()) < 0.5 * spacing) {
    out.pop_back();
  }
  return out;
}

std::vector<Pt> centreline(const Stroke& stroke, const PixelFrame& frame) {
  // Resampling happens before the conversion, so 1.5 means pixels whatever the frame's scale.
  std::vector<Pt> pts = smooth_resample(stroke.pts, stroke.closed, 1.5);
  for (Pt& p : pts) p = frame.to_mm(p);
  return pts;
}

// ---- satin columns ----

namespace {

// For u = (1, 0) this gives (0, 1) and right_normal gives (0, -1). Rungs depend on the two being
// opposite, and the side test at corners uses the same sense.
Pt left_normal(Pt u) { return Pt{-u.y, u.x}; }
Pt right_normal(Pt u) { return Pt{u.y, -u.x}; }

// Finds the outline by stepping through the signed field, which is positive inside the shape.
struct Marcher {
  const Field& f;
  double sd(Pt p) const { return f.signed_at(p.x, p.y); }
  // The outline crossing from p along u within limit, by the linear zero between samples.
  std::optional<Pt> march(Pt p, Pt u, double limit) const {
    double prev_v = sd(p);
    // The start must be strictly inside; a point on the outline or beyond it gives no crossing.
    if (!(prev_v > 0.0)) return std::nullopt;
    double prev_d = 0.0;
    for (int k = 1;; ++k) {
      const double d = 0.35 * k;
      // Callers add one step of 0.35 to their reach, so a crossing just short of the reach still
      // has a sample behind it.
      if (!(d <= limit)) return std::nullopt;
      const double v = sd(p + u * d);
      if (v <= 0.0) {
        // With 0.2 at 0.35 and -0.1 at 0.70 the crossing is at 0.35 + 0.35 * 0.2 / 0.3, about
        // 0.583. The divisor is positive because the previous value was above zero and this one is
        // not.
        const double dz = prev_d + (d - prev_d) * prev_v / (prev_v - v);
        return p + u * dz;
      }
      prev_d = d;
      prev_v = v;
    }
  }
};

// The two outline points of one stitch line, in pixels. They coincide where a column ends in a
// point.
struct Rung {
  Pt l, r;
};

}  // namespace

// Resamples the stroke, trims swollen ends, casts a rung to both sides at each point, then extends
// each open end according to its kind. Conversion to millimetres comes last.
std::optional<ColumnGeom> column(const Stroke& stroke, const Field& field, const PixelFrame& frame, double spacing,
                                 double overlap, bool wide) {
  const Marcher mk{field};
  auto half = [&](Pt p) { return field.half_width(p.x, p.y); };
  std::vector<Pt> pts = smooth_resample(stroke.pts, stroke.closed, spacing);
  if (stroke.closed) {
    if (pts.size() <= 3) return std::nullopt;
    // A closed column runs on over its own start for about 2 px: spacing 0.8 repeats ceil(2.5) = 3
    // points.
    const double kk = std::ceil(2.0 / spacing);
    const std::size_t k = std::min(pts.size(), kk > 0.0 ? zorl::core::saturate_cast<std::size_t>(kk) : std::size_t{0});
    for (std::size_t i = 0; i < k; ++i) pts.push_back(pts[i]);
  }
  if (pts.empty()) return std::nullopt;
  // A dot has no direction, so it is replaced by a short vertical line. A half width of 2 gives
  // points 2.4 px apart.
  if (pts.size() == 1) {
    const Pt p = pts[0];
    const double h = 0.6 * std::fmax(half(p), 0.8);
    pts = {Pt{p.x, p.y - h}, Pt{p.x, p.y + h}};
  }
  std::vector<double> widths(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) widths[i] = half(pts[i]);
  // Median half width, the yardstick for the limits below. It is not recomputed after trimming.
  const double m = std::fmax(median_of(widths), 0.5);
  if (!stroke.closed) {
    auto joins = [](End e) { return e == End::Tee || e == End::Junction; };
    // Near a join the measured width includes the other stroke. Points wider than 1.35 times the
    // median are dropped from the end inwards, keeping at least two; widths is cut along with pts
    // so that indices match.
    if (joins(stroke.start)) {
      std::size_t drop = 0;
      while (pts.size() - drop >= 3 && widths[drop] > 1.35 * m) ++drop;
      pts.erase(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(drop));
      widths.erase(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    if (joins(stroke.end)) {
      while (pts.size() >= 3 && widths.back() > 1.35 * m) {
        pts.pop_back();
        widths.pop_back();
      }
    }
  }
  const std::size_t n = pts.size();
  // Direction from the previous to the next point, one-sided at the ends. A single-point list
  // gives the zero vector.
  auto tangent = [&](const std::vector<Pt>& p, std::size_t i) {
    const std::size_t a = i == 0 ? 0 : i - 1, b = std::min(i + 1, p.size() - 1);
    return unit_floored(p[b] - p[a]);
  };
  std::vector<Rung> rungs;
  std::vector<Pt> centres;
  for (std::size_t i = 0; i < n; ++i) {
    const Pt p = pts[i];
    const Pt t = tangent(pts, i);
    // The reach is limited so that a ray escaping down a crossing stroke fails instead of giving a
    // huge rung. With 4 for both half width and median it is 8.4 px.
    const double reach = std::fmax(1.6 * half(p) + 2.0, 1.6 * m + 2.0);
    const auto l = mk.march(p, left_normal(t), reach + 0.35);
    const auto r = mk.march(p, right_normal(t), reach + 0.35);
    if (!l || !r) continue;
    const Pt w = *l - *r;
    // Drops rungs leaning more than about 27 degrees from square to the line (asin 0.45).
    if (w.len() > 1e-6 && std::abs(dot(w, t)) / w.len() > 0.45) continue;
    // Drops a rung if either end falls more than 0.3 px behind the last kept one, as happens
    // inside tight bends, where rungs would cross.
    if (!rungs.empty() && (dot(*l - rungs.back().l, t) < -0.3 || dot(*r - rungs.back().r, t) < -0.3)) continue;
    rungs.push_back({*l, *r});
    centres.push_back(p);
  }
  if (rungs.empty()) return std::nullopt;
  if (!stroke.closed) {
    std::vector<Rung> front_list, back_list;
    // Each list is built from the column outwards, and `out` points away from the stroke at either
    // end.
    for (bool at_start : {true, false}) {
      const End kind = at_start ? stroke.start : stroke.end;
      const std::size_t ci = at_start ? 0 : centres.size() - 1;
      const Pt c = centres[ci];
      const Pt t = tangent(centres, ci);
      const Pt out = at_start ? -t : t;
      const Pt P = at_start ? stroke.pts.front() : stroke.pts.back();
      std::vector<Rung>& list = at_start ? front_list : back_list;
      bool tip = kind == End::Tip, tip_finish = true;
      if (kind == End::Corner) {
        const std::optional<Pt> cut = at_start ? stroke.start_cut : stroke.end_cut;
        std::optional<Pt> a, b;
        if (cut) {
          a = mk.march(P, *cut, 6.0 * m + 4.0 + 0.35);
          b = mk.march(P, -*cut, 6.0 * m + 4.0 + 0.35);
        }
        // The mitre is used when both rays hit and it is at most 5 median half widths long.
        // Otherwise the end is extended like a tip, but without a finishing rung.
        if (a && b && Pt::dist(*a, *b) <= 5.0 * m) {
          // Clears rungs that lie past the corner or within one median half width before it, so
          // they do not cross the mitre. At least one rung stays.
          while (rungs.size() >= 2) {
            const Rung& e = at_start ? rungs.front() : rungs.back();
            const Pt mid = (e.l + e.r) * 0.5;
            if (!(dot(mid - P, out) > -m)) break;
            if (at_start) rungs.erase(rungs.begin());
            else rungs.pop_back();
          }
          const Pt ap = *a - P;
          // The cross product's sign tells which side of the line the first hit is on; mixing them
          // up would twist the rails.
          const bool a_left = t.x * ap.y - t.y * ap.x > 0.0;
          const Pt shift = out * (0.5 * overlap);
          list.push_back(a_left ? Rung{*a + shift, *b + shift} : Rung{*b + shift, *a + shift});
        } else {
          tip = true;
          tip_finish = false;
        }
      } else if (kind == End::Tee || kind == End::Junction) {
        const Rung e = at_start ? rungs.front() : rungs.back();
        const Pt mid = (e.l + e.r) * 0.5;
        // The last rung is copied outwards by the overlap, so the column runs beneath its
        // neighbour. At a Junction no line passes through, so the gap to the stroke's own end
        // point is added.
        double shift = overlap;
        if (kind == End::Junction) shift += std::fmax(dot(P - mid, out), 0.0);
        list.push_back({e.l + out * shift, e.r + out * shift});
      }
      if (tip) {
        Pt C = c;
        // Steps beyond the last centre while there is room inside the shape; the fixed count
        // bounds the work.
        for (int k = 0; k < 201; ++k) {
          C = C + out * spacing;
          if (mk.sd(C) <= 0.2) break;
          const auto l = mk.march(C, left_normal(out), 1.6 * m + 2.0 + 0.35);
          const auto r = mk.march(C, right_normal(out), 1.6 * m + 2.0 + 0.35);
          if (!l || !r) break;
          // `out` points backwards at the start, so its left side is the column's right.
          list.push_back(at_start ? Rung{*r, *l} : Rung{*l, *r});
        }
        if (tip_finish) {
          const Pt W = mk.march(c, out, 4.0 * m + 6.0 + 0.35).value_or(C);
          // A narrowing end closes in a single point on the outline. An end still at least 0.9 of
          // the median half width across is treated as blunt.
          if (list.empty() || Pt::dist(list.back().l, list.back().r) < 0.9 * m) {
            list.push_back({W, W});
          } else {
            const Pt a = list.back().l, b = list.back().r;
            const double ab = Pt::dist(a, b);
            // Rung ends lie on the outline, where march cannot start, so they are moved inwards by
            // up to 1 px, and not past the middle.
            const Pt a1 = a + unit_floored(b - a) * std::min(ab / 2.0, 1.0);
            const Pt b1 = b + unit_floored(a - b) * std::min(ab / 2.0, 1.0);
            const auto A = mk.march(a1, out, 1.5 * spacing + 1.0 + 0.35);
            const auto B = mk.march(b1, out, 1.5 * spacing + 1.0 + 0.35);
            if (A && B && wide) list.push_back({*A, *B});
          }
        }
      }
    }
    // The front list runs from the column outwards and must be reversed for the rungs to follow
    // the stroke's direction.
    std::reverse(front_list.begin(), front_list.end());
    front_list.insert(front_list.end(), rungs.begin(), rungs.end());
    front_list.insert(front_list.end(), back_list.begin(), back_list.end());
    rungs = std::move(front_list);
  }
  ColumnGeom g;
  std::vector<double> lengths;
  for (const Rung& r : rungs) {
    const Pt l = frame.to_mm(r.l), rr = frame.to_mm(r.r);
    g.left.push_back(l);
    g.right.push_back(rr);
    g.rungs.emplace_back(l, rr);
    lengths.push_back(std::hypot(rr.x - l.x, rr.y - l.y));
  }
  std::sort(lengths.begin(), lengths.end(), zorl::core::TotalLess{});
  // Rungs is not empty here, so the index is valid. Zero-length tip rungs count towards the median
  // too.
  g.width = lengths[lengths.size() / 2];
  g.max_width = lengths.back();
  return g;
}

// ---- outlines ----

std::vector<Pt> smooth_ring(const std::vector<Pt>& ring, double sigma) {
  // The negated test also returns the ring unchanged for a NaN sigma.
  if (!(sigma >= 0.25) || ring.empty()) return ring;
  const std::size_t m = ring.size();
  // The radius grows with sigma; beyond the ring's length the weights only wrap around it,
  // so cap it there to keep the work bounded.
  const double rr = std::ceil(3.0 * sigma);
  const auto r = static_cast<std::ptrdiff_t>(std::min(rr, 4.0 * static_cast<double>(m) + 3.0));
  std::vector<double> w(static_cast<std::size_t>(2 * r + 1));
  double total = 0.0;
  for (std::ptrdiff_t k = -r; k <= r; ++k) {
    const double v = std::exp(-static_cast<double>(k * k) / (2.0 * sigma * sigma));
    w[static_cast<std::size_t>(k + r)] = v;
    total += v;
  }
  std::vector<Pt> out(m);
  const auto mm = static_cast<std::ptrdiff_t>(m);
  for (std::ptrdiff_t i = 0; i < mm; ++i) {
    Pt s{};
    for (std::ptrdiff_t k = -r; k <= r; ++k) {
      // The remainder of a negative number is negative or zero, hence the second step: with 5
      // points, index -7 gives -2, then 3.
      const std::ptrdiff_t j = ((i + k) % mm + mm) % mm;
      s += ring[static_cast<std::size_t>(j)] * w[static_cast<std::size_t>(k + r)];
    }
    out[static_cast<std::size_t>(i)] = s / total;
  }
  return out;
}

// Crops the mask, traces its boundaries, resamples each evenly, smooths it and fits curves. Even
// spacing matters because smooth_ring weights by point count, not by distance.
std::vector<std::vector<Node>> outline(const Mask& mask, const PixelFrame& frame, const TraceOpts& opts,
                                       double min_area) {
  std::vector<std::vector<Node>> out;
  const auto box = raster::bounds(mask);
  if (!box) return out;
  // The image covers the box with a clear border one pixel wide.
  Mask image(box->x1 - box->x0 + 2, box->y1 - box->y0 + 2);
  for (std::size_t y = box->y0; y < box->y1; ++y)
    for (std::size_t x = box->x0; x < box->x1; ++x)
      if (mask.at(x, y)) image.set(x - box->x0 + 1, y - box->y0 + 1, true);
  const double keep = std::fmax(min_area, 1e-9);
  // Traced corners are in the cropped image, so the box origin is added and the border taken off:
  // with x0 = 10, corner 1 maps back to 10.
  for (const auto& path : raster::trace_boundaries(image)) {
    std::vector<Pt> ring;
    ring.reserve(path.size());
    for (const raster::CornerPt& c : path)
      ring.push_back(frame.to_mm(Pt{static_cast<double>(c.x + static_cast<std::int64_t>(box->x0) - 1),
                                    static_cast<double>(c.y + static_cast<std::int64_t>(box->y0) - 1)}));
    if (ring.size() < 4) continue;
    const std::size_t n = ring.size();
    std::vector<double> cum(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) cum[i + 1] = cum[i] + Pt::dist(ring[i], ring[(i + 1) % n]);
    const double len = cum[n];
    // Aims at two samples per pixel of length: a 4 by 4 pixel square has a perimeter of 16 px and
    // gets 32. The step is then recomputed so the samples close evenly.
    const double mf = std::round(len / (0.5 * frame.scale));
    const std::size_t m = std::max<std::size_t>(3, zorl::core::saturate_cast<std::size_t>(mf));
    const double step = len / static_cast<double>(m);
    std::vector<Pt> samples;
    samples.reserve(m);
    // Targets only increase, so the segment index moves forward and the ring is crossed once.
    std::size_t seg = 0;
    for (std::size_t k = 0; k < m; ++k) {
      const double target = static_cast<double>(k) * step;
      while (seg + 1 < n && target > cum[seg + 1]) ++seg;
      const Pt a = ring[seg], b = ring[(seg + 1) % n];
      const double sl = cum[seg + 1] - cum[seg];
      const double t = sl < 1e-12 ? 0.0 : std::clamp((target - cum[seg]) / sl, 0.0, 1.0);
      samples.push_back(a + (b - a) * t);
    }
    // Sigma is converted from pixels to samples: at half a pixel per step, 1.0 becomes 2.
    const std::vector<Pt> smooth = smooth_ring(samples, opts.sigma * frame.scale / step);
    std::vector<Node> nodes = design::paths::fit_polyline_snapping(smooth, opts.tolerance * frame.scale, opts.corner_angle,
                                                           opts.min_arm * frame.scale, true, true);
    if (nodes.size() < 2) continue;
    const std::vector<Pt> flat = design::paths::flatten(nodes, true);
    // Shoelace area of the fitted curve, not of the pixels. The absolute value makes the result
    // independent of the direction in which a boundary runs.
    double area = 0.0;
    if (flat.size() >= 3) {
      for (std::size_t i = 0; i < flat.size(); ++i) {
        const Pt a = flat[i], b = flat[(i + 1) % flat.size()];
        area += a.x * b.y - b.x * a.y;
      }
      area = std::abs(area) * 0.5;
    }
    if (area >= keep) out.push_back(std::move(nodes));
  }
  return out;
}

}  // namespace tavelo::strokes
