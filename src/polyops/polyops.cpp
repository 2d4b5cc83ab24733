// Resolution and booleans go through Clipper on a per-call integer grid; the nonzero
// union of many simple rings is built in small groups of neighbours. Offsets and strokes
// build their own raw outline (Clipper's offsetter cannot give mitre limits below 2 nor
// a true bevel) and resolve it by winding with Clipper, skipping the input's resolution
// when it comes resolved. Polyline clipping is exact integer code of its own, because
// Clipper keeps stretches along an edge.
#include "polyops/polyops.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <tuple>
#include <utility>

#include <polyclipping/clipper.hpp>

#include "zorl/core/numeric.hpp"

namespace tavelo::polyops {
namespace {

namespace cl = ClipperLib;
using geom::Pt;
using geom::Ring;
using geom::Rings;
using IPt = cl::IntPoint;
using IPath = cl::Path;
using IPaths = cl::Paths;
using IShapes = std::vector<IPaths>;  // per shape: the outer boundary, then its holes
__extension__ typedef __int128 i128;  // a GCC and Clang extension: exact products of grid coordinates

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;
constexpr double kArcStep = 0.05;          // radians per segment of round joins and ends
constexpr double kTinyDistance = 1e-6;     // mm: offsets and half-widths at most this do nothing
constexpr double kMaxMagnitude = 0x1p500;  // coordinates beyond this cannot be fitted to a grid
constexpr double kOverlapArea = 1e-9;      // mm²: grown shapes overlapping by more get merged
// Relative size of a cross product below which three mapped-back vertices count as
// collinear. It only catches the rounding of the way back from the grid: a vertex it
// removes lies far less than one grid step off the line of its neighbours.
constexpr double kCollinearRel = 1e-12;

// ---- the computation grid ----

struct Extent {
  double min_x = kInf, min_y = kInf, max_x = -kInf, max_y = -kInf;
  bool bad = false;  // a coordinate that is not finite or too large for any grid

  void add(Pt p) {
    if (!(std::fabs(p.x) <= kMaxMagnitude) || !(std::fabs(p.y) <= kMaxMagnitude)) {
      bad = true;
      return;
    }
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  }
  void add(const Rings& rings) {
    for (const Ring& r : rings)
      if (r.size() >= 3)
        for (Pt p : r) add(p);
  }
  bool empty() const { return !(min_x <= max_x); }
};

// round(v) with halves away from zero, clamped to 32 bits. Truncating first and
// correcting by the exact remainder gives the same as saturate_round without its libm
// call; in-range values (all but bad input) skip the saturating checks. Clipping snaps
// the region's vertices near every line, so this shows.
inline cl::cInt snap(double v) {
  std::int64_t t = std::fabs(v) < 0x1p31 ? static_cast<std::int64_t>(v) : zorl::core::saturate_cast<std::int64_t>(v);
  const double rest = v - static_cast<double>(t);  // exact while |v| < 2^52
  if (rest >= 0.5) ++t;
  if (rest <= -0.5) --t;
  return std::clamp<std::int64_t>(t, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

// Millimetres to grid units: round((x - c) * s), halves away from zero, clamped to
// 32 bits. s is a power of two, so the way back divides exactly.
struct Grid {
  double cx = 0.0, cy = 0.0, s = 1.0;

  IPt to(Pt p) const { return {snap((p.x - cx) * s), snap((p.y - cy) * s)}; }
  Pt from(IPt q) const { return {static_cast<double>(q.X) / s + cx, static_cast<double>(q.Y) / s + cy}; }
};

// The grid for the box grown by `reach` on every side: the larger half-extent h maps to
// at most 2^29 units, so differences and cross products of grid points fit 64 bits and
// Clipper stays in its fast range.
std::optional<Grid> fit_grid(const Extent& e, double reach) {
  if (e.bad || e.empty() || !(reach >= 0.0 && reach <= kMaxMagnitude)) return std::nullopt;
  const double min_x = e.min_x - reach, max_x = e.max_x + reach;
  const double min_y = e.min_y - reach, max_y = e.max_y + reach;
  Grid g;
  g.cx = min_x / 2 + max_x / 2;
  g.cy = min_y / 2 + max_y / 2;
  const double h = std::max((max_x - min_x) / 2, (max_y - min_y) / 2);
  if (h > 0.0) {
    int k = 0;
    const double m = std::frexp(h, &k);  // h = m * 2^k, m in [0.5, 1)
    const int ceil_log2 = m == 0.5 ? k - 1 : k;
    g.s = std::ldexp(1.0, std::min(29 - ceil_log2, 1023));
  }
  return g;
}

IPath to_grid(const Ring& ring, const Grid& g) {
  IPath out;
  out.reserve(ring.size());
  for (Pt p : ring) {
    const IPt q = g.to(p);
    if (out.empty() || out.back() != q) out.push_back(q);
  }
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  return out;
}

IPaths to_grid(const Rings& rings, const Grid& g) {
  IPaths out;
  for (const Ring& r : rings) {
    if (r.size() < 3) continue;
    IPath p = to_grid(r, g);
    if (p.size() >= 3) out.push_back(std::move(p));
  }
  return out;
}

// ---- ring cleaning ----

i128 cross(IPt o, IPt a, IPt b) {
  return static_cast<i128>(a.X - o.X) * (b.Y - o.Y) - static_cast<i128>(a.Y - o.Y) * (b.X - o.X);
}

int sign_of(i128 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

i128 area2(const IPath& p) {
  i128 sum = 0;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    sum += static_cast<i128>(p[j].X) * p[i].Y - static_cast<i128>(p[i].X) * p[j].Y;
  return sum;
}

// Drops vertices until no two consecutive coincide and `degenerate(a, b, c)` holds for
// no consecutive triple, cyclically; clears the ring when fewer than three remain.
template <class P, class Degenerate>
void drop_degenerate(std::vector<P>& ring, Degenerate degenerate) {
  std::vector<P> out;
  out.reserve(ring.size());
  for (const P& p : ring) {
    if (!out.empty() && out.back() == p) continue;
    out.push_back(p);
    while (out.size() >= 3 && degenerate(out[out.size() - 3], out[out.size() - 2], out.back())) {
      out.erase(out.end() - 2);
      if (out[out.size() - 2] == out.back()) out.pop_back();  // a spike folded back
    }
  }
  std::size_t first = 0;
  while (out.size() - first >= 3) {
    const std::size_t n = out.size();
    if (out[n - 1] == out[first]) {
      out.pop_back();
    } else if (degenerate(out[n - 2], out[n - 1], out[first])) {
      out.pop_back();
    } else if (degenerate(out[n - 1], out[first], out[first + 1])) {
      ++first;
    } else {
      break;
    }
  }
  if (out.size() - first < 3) {
    ring.clear();
    return;
  }
  ring.assign(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

void clean_grid(IPath& p) {
  drop_degenerate(p, [](IPt a, IPt b, IPt c) { return cross(a, b, c) == 0; });
}

// v scaled by a power of two (exactly) so that its larger component lies in [1, 2).
Pt unit_scaled(Pt v) {
  const int e = std::ilogb(std::fmax(std::fabs(v.x), std::fabs(v.y)));
  return {std::ldexp(v.x, -e), std::ldexp(v.y, -e)};
}

void clean_mm(Ring& r) {
  drop_degenerate(r, [](Pt a, Pt b, Pt c) {
    if (a == b || b == c) return true;
    // The test is homogeneous in u and in v, so each is brought near length 1 first: raw
    // squares of squares would overflow or underflow for regions far above or below a
    // millimetre (the grid serves extents up to 2^500 and far below 1e-100). Within 2^60
    // either way nothing does, and scaling by powers of two would change no rounding.
    Pt u = b - a, v = c - b;
    const double mu = std::fmax(std::fabs(u.x), std::fabs(u.y)), mv = std::fmax(std::fabs(v.x), std::fabs(v.y));
    if (!(mu >= 0x1p-60 && mu <= 0x1p60 && mv >= 0x1p-60 && mv <= 0x1p60)) {
      u = unit_scaled(u);
      v = unit_scaled(v);
    }
    const double x = u.x * v.y - u.y * v.x;
    const double scale = kCollinearRel * kCollinearRel * (u.x * u.x + u.y * u.y) * (v.x * v.x + v.y * v.y);
    return x * x <= scale;
  });
}

// ---- Clipper, and the repairs its output needs ----

struct IBox {
  cl::cInt min_x = std::numeric_limits<cl::cInt>::max(), min_y = std::numeric_limits<cl::cInt>::max();
  cl::cInt max_x = std::numeric_limits<cl::cInt>::min(), max_y = std::numeric_limits<cl::cInt>::min();

  void add(IPt q) {
    min_x = std::min(min_x, q.X);
    min_y = std::min(min_y, q.Y);
    max_x = std::max(max_x, q.X);
    max_y = std::max(max_y, q.Y);
  }
  bool holds(const IBox& b) const {
    return min_x <= b.min_x && min_y <= b.min_y && b.max_x <= max_x && b.max_y <= max_y;
  }
};

IBox box_of(const IPath& p) {
  IBox b;
  for (IPt q : p) b.add(q);
  return b;
}

// Where the point (x, y) / 2 lies against the ring: 1 inside, 0 on it, -1 outside. Halved
// coordinates let edge midpoints be tested exactly.
int locate2(cl::cInt x, cl::cInt y, const IPath& ring) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const cl::cInt ax = 2 * ring[j].X, ay = 2 * ring[j].Y, bx = 2 * ring[i].X, by = 2 * ring[i].Y;
    const i128 c = static_cast<i128>(bx - ax) * (y - ay) - static_cast<i128>(by - ay) * (x - ax);
    if (c == 0 && std::min(ax, bx) <= x && x <= std::max(ax, bx) && std::min(ay, by) <= y && y <= std::max(ay, by))
      return 0;
    if ((ay > y) != (by > y) && ((c > 0) == (by > ay))) in = !in;
  }
  return in ? 1 : -1;
}

// Whether ring r (not crossing q) lies inside q: decided by the first of its vertices or
// edge midpoints that is not on q.
bool inside(const IPath& r, const IPath& q) {
  for (IPt v : r) {
    const int where = locate2(2 * v.X, 2 * v.Y, q);
    if (where != 0) return where > 0;
  }
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
    const int where = locate2(r[i].X + r[j].X, r[i].Y + r[j].Y, q);
    if (where != 0) return where > 0;
  }
  return false;
}

// ---- edges in sweep order ----

// One edge of a list of rings: from vertex `index` of ring `ring` to the next, with its box.
struct SweepEdge {
  IPt a, b;
  cl::cInt min_y, max_y;
  std::uint32_t ring, index;
  cl::cInt min_x() const { return std::min(a.X, b.X); }
  cl::cInt max_x() const { return std::max(a.X, b.X); }
};

// Every edge of the rings, ordered by least x and, among equals, by ring order. A radix
// sort on the grid's 32-bit range over small (key, position) pairs: the sweeps below run
// on every result and every resolved input, and sorting their full records cost more
// than the sweeps themselves.
std::vector<SweepEdge> sweep_order(std::span<const IPath* const> rings) {
  std::size_t n = 0;
  for (const IPath* r : rings) n += r->size();
  std::vector<std::uint64_t> keys(n), spare(n);
  std::vector<SweepEdge> ring_order;
  ring_order.reserve(n);
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const IPath& p = *rings[r];
    for (std::size_t i = 0; i < p.size(); ++i) {
      const IPt a = p[i], b = p[i + 1 < p.size() ? i + 1 : 0];
      const std::size_t k = ring_order.size();
      ring_order.push_back({a, b, std::min(a.Y, b.Y), std::max(a.Y, b.Y), static_cast<std::uint32_t>(r),
                            static_cast<std::uint32_t>(i)});
      // Grid coordinates lie within 32 bits: offset, the least x sorts as unsigned.
      const auto x = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::min(a.X, b.X)) + 0x80000000LL);
      keys[k] = (static_cast<std::uint64_t>(x) << 32) | k;
    }
  }
  // Four stable passes of 8 bits over the key's upper half.
  for (int shift = 32; shift < 64; shift += 8) {
    std::array<std::size_t, 257> count{};
    for (std::uint64_t k : keys) ++count[((k >> shift) & 0xff) + 1];
    for (std::size_t d = 0; d < 256; ++d) count[d + 1] += count[d];
    for (std::uint64_t k : keys) spare[count[(k >> shift) & 0xff]++] = k;
    keys.swap(spare);
  }
  std::vector<SweepEdge> out;
  out.reserve(n);
  for (std::uint64_t k : keys) out.push_back(ring_order[k & 0xffffffffu]);
  return out;
}

// Calls meet(e, f) for every pair of edges whose boxes overlap, e before f in sweep
// order, until it returns false; returns whether it never did.
template <class Meet>
bool each_overlap(const std::vector<SweepEdge>& edges, Meet meet) {
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const SweepEdge& e = edges[i];
    const cl::cInt max_x = e.max_x();
    for (std::size_t j = i + 1; j < edges.size() && edges[j].min_x() <= max_x; ++j) {
      const SweepEdge& f = edges[j];
      if (f.max_y < e.min_y || e.max_y < f.min_y) continue;
      if (!meet(e, f)) return false;
    }
  }
  return true;
}

// Clipper rounds the crossing points it creates, so an edge can end up passing a vertex
// that should lie on it on the wrong side by a fraction of a grid unit, and now and then
// it leaves two pieces touching along an edge unmerged. Both are found exactly here. The
// first kind is mended as snap rounding does: the edge is routed through the vertex.
enum class Tangle { Clean, Snapped, Tangled };

struct Snap {
  std::size_t shape, ring, edge;  // the edge from vertex `edge` to the next
  double t;                       // where along the edge the vertex projects
  IPt v;
};

Tangle untangle(IShapes& shapes) {
  std::vector<const IPath*> rings;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> place;  // (shape, ring) of each
  for (std::size_t s = 0; s < shapes.size(); ++s)
    for (std::size_t r = 0; r < shapes[s].size(); ++r) {
      rings.push_back(&shapes[s][r]);
      place.emplace_back(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(r));
    }
  const std::vector<SweepEdge> edges = sweep_order(rings);
  // A vertex within a grid unit of the edge's span gets the edge routed through it.
  std::vector<Snap> snaps;
  auto snap = [&](const SweepEdge& e, IPt v) {
    const double dx = static_cast<double>(e.b.X - e.a.X), dy = static_cast<double>(e.b.Y - e.a.Y);
    const double t = (static_cast<double>(v.X - e.a.X) * dx + static_cast<double>(v.Y - e.a.Y) * dy) / (dx * dx + dy * dy);
    if (!(t > 0.0 && t < 1.0)) return false;
    const double ex = static_cast<double>(e.a.X) + t * dx - static_cast<double>(v.X);
    const double ey = static_cast<double>(e.a.Y) + t * dy - static_cast<double>(v.Y);
    if (ex * ex + ey * ey > 1.0) return false;
    snaps.push_back({place[e.ring].first, place[e.ring].second, e.index, t, v});
    return true;
  };
  const bool tangled = !each_overlap(edges, [&](const SweepEdge& e, const SweepEdge& f) {
    const int o1 = sign_of(cross(e.a, e.b, f.a)), o2 = sign_of(cross(e.a, e.b, f.b));
    if (o1 * o2 > 0) return true;
    const int o3 = sign_of(cross(f.a, f.b, e.a)), o4 = sign_of(cross(f.a, f.b, e.b));
    if (o1 * o2 < 0 && o3 * o4 < 0) {
      bool snapped = snap(e, f.a);
      snapped = snap(e, f.b) || snapped;
      snapped = snap(f, e.a) || snapped;
      snapped = snap(f, e.b) || snapped;
      return snapped;
    }
    if (o1 == 0 && o2 == 0) {
      // Collinear: sharing more than a point is a stretch of boundary on both.
      const bool by_x = e.max_x() - e.min_x() >= e.max_y - e.min_y;
      const cl::cInt lo = by_x ? std::max(e.min_x(), f.min_x()) : std::max(e.min_y, f.min_y);
      const cl::cInt hi = by_x ? std::min(e.max_x(), f.max_x()) : std::min(e.max_y, f.max_y);
      return !(lo < hi);
    }
    return true;
  });
  if (tangled) return Tangle::Tangled;
  if (snaps.empty()) return Tangle::Clean;
  // A total order, so that the vertices land in the same order whatever order the sweep
  // found them in.
  std::sort(snaps.begin(), snaps.end(), [](const Snap& a, const Snap& b) {
    return std::tie(a.shape, a.ring, a.edge, a.t, a.v.X, a.v.Y) < std::tie(b.shape, b.ring, b.edge, b.t, b.v.X, b.v.Y);
  });
  for (std::size_t k = 0; k < snaps.size();) {
    const std::size_t s = snaps[k].shape, r = snaps[k].ring;
    const IPath& old = shapes[s][r];
    IPath ring;
    ring.reserve(old.size() + 4);
    for (std::size_t i = 0; i < old.size(); ++i) {
      ring.push_back(old[i]);
      for (; k < snaps.size() && snaps[k].shape == s && snaps[k].ring == r && snaps[k].edge == i; ++k)
        ring.push_back(snaps[k].v);
    }
    clean_grid(ring);
    shapes[s][r] = std::move(ring);
  }
  return Tangle::Snapped;
}

// Clipper's strictly-simple mode splits rings at touching vertices but costs ten times the
// plain sweep on long outlines, so it is kept for results the repairs below cannot mend.
IShapes run(cl::ClipType op, const IPaths& subject, const IPaths* clip, cl::PolyFillType fill, int repairs = 2);

// Shape by shape in the tree's order; outer boundaries get a positive shoelace area, holes
// a negative one. Clipper's tree sometimes hangs a hole under the wrong outer boundary, or
// marks as a hole a piece that its splitting at touching vertices left outside every
// outer boundary, so rings are sorted out by how deeply they nest: a ring inside an even
// number of others is an outer boundary, and a hole belongs to the smallest ring that
// holds it.
IShapes classify(IPaths rings) {
  std::erase_if(rings, [](IPath& r) {
    clean_grid(r);
    return r.empty() || area2(r) == 0;
  });
  const std::size_t n = rings.size();
  std::vector<double> size(n);
  std::vector<IBox> boxes(n);
  for (std::size_t i = 0; i < n; ++i) {
    const i128 a = area2(rings[i]);
    size[i] = static_cast<double>(a < 0 ? -a : a);
    boxes[i] = box_of(rings[i]);
  }
  std::vector<std::size_t> by_size(n);
  for (std::size_t i = 0; i < n; ++i) by_size[i] = i;
  std::stable_sort(by_size.begin(), by_size.end(), [&](std::size_t a, std::size_t b) { return size[a] > size[b]; });
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> parent(n, kNone);
  std::vector<int> depth(n, 0);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = by_size[k];
    // Larger rings come first in by_size; the last one that holds ring i is the smallest.
    for (std::size_t m = 0; m < k; ++m) {
      const std::size_t j = by_size[m];
      if (size[j] > size[i] && boxes[j].holds(boxes[i]) && inside(rings[i], rings[j])) parent[i] = j;
    }
    depth[i] = parent[i] == kNone ? 0 : depth[parent[i]] + 1;
  }
  IShapes out;
  std::vector<std::size_t> shape_of(n, kNone);
  for (std::size_t i = 0; i < n; ++i) {
    if (depth[i] % 2 != 0) continue;
    if (area2(rings[i]) < 0) std::reverse(rings[i].begin(), rings[i].end());
    shape_of[i] = out.size();
    out.push_back(IPaths{std::move(rings[i])});
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (depth[i] % 2 == 0) continue;
    if (area2(rings[i]) > 0) std::reverse(rings[i].begin(), rings[i].end());
    out[shape_of[parent[i]]].push_back(std::move(rings[i]));
  }
  return out;
}

IShapes shapes_of(const cl::PolyTree& tree) {
  IPaths rings;
  for (const cl::PolyNode* node = tree.GetFirst(); node != nullptr; node = node->GetNext()) rings.push_back(node->Contour);
  return classify(std::move(rings));
}

// Two rings that run along one edge in opposite directions (a hole against its outer
// boundary, or two pieces left unmerged) bound one piece of region together: each such
// pair is spliced into one ring along the shared edge, and a ring that runs back along
// its own edge is split there. Returns whether anything changed.
bool splice_shared_edges(IShapes& shapes) {
  IPaths rings;
  for (IPaths& s : shapes)
    for (IPath& r : s) rings.push_back(std::move(r));
  bool any = false;
  for (bool again = true; again;) {
    again = false;
    std::map<std::pair<std::pair<cl::cInt, cl::cInt>, std::pair<cl::cInt, cl::cInt>>, std::pair<std::size_t, std::size_t>> edges;
    auto key = [](IPt a, IPt b) { return std::make_pair(std::make_pair(a.X, a.Y), std::make_pair(b.X, b.Y)); };
    for (std::size_t r = 0; r < rings.size() && !again; ++r)
      for (std::size_t i = 0; i < rings[r].size() && !again; ++i) {
        const IPt a = rings[r][i], b = rings[r][(i + 1) % rings[r].size()];
        const auto twin = edges.find(key(b, a));
        if (twin != edges.end() && twin->second.first == r) {
          // The ring runs back along one of its own edges: it is two loops joined by that
          // edge. Ring r runs b -> a at index j < i and a -> b at index i.
          const std::size_t j = twin->second.second, n = rings[r].size();
          IPath first(rings[r].begin() + static_cast<std::ptrdiff_t>(j + 1), rings[r].begin() + static_cast<std::ptrdiff_t>(i));
          IPath second;
          for (std::size_t k = (i + 1) % n; k != j; k = (k + 1) % n) second.push_back(rings[r][k]);
          rings[r] = std::move(first);
          rings.push_back(std::move(second));
          again = any = true;
        } else if (twin != edges.end()) {
          // Ring q runs b -> a at index j; ring r runs a -> b at index i. Replace r's edge
          // by q's way round from a back to b.
          const auto [q, j] = twin->second;
          const IPath& other = rings[q];
          IPath joined;
          joined.reserve(rings[r].size() + other.size());
          for (std::size_t k = 0; k <= i; ++k) joined.push_back(rings[r][k]);  // ... up to a
          for (std::size_t k = 2; k < other.size(); ++k) joined.push_back(other[(j + k) % other.size()]);  // after a, before b
          for (std::size_t k = i + 1; k < rings[r].size(); ++k) joined.push_back(rings[r][k]);  // b onwards
          rings[r] = std::move(joined);
          rings.erase(rings.begin() + static_cast<std::ptrdiff_t>(q));
          again = any = true;
        } else {
          edges.emplace(key(a, b), std::make_pair(r, i));
        }
      }
  }
  shapes = classify(std::move(rings));
  return any;
}

IShapes run(cl::ClipType op, const IPaths& subject, const IPaths* clip, cl::PolyFillType fill, int repairs) {
  IShapes shapes;
  try {
    cl::Clipper c;
    c.StrictlySimple(repairs < 2);
    c.AddPaths(subject, cl::ptSubject, true);
    if (clip != nullptr) c.AddPaths(*clip, cl::ptClip, true);
    cl::PolyTree tree;
    if (!c.Execute(op, tree, fill, fill)) return {};
    shapes = shapes_of(tree);
  } catch (const cl::clipperException&) {
    // Only raised for coordinates outside its range, which the grid rules out.
    return {};
  }
  Tangle state = untangle(shapes);
  for (int round = 0; state != Tangle::Clean && round < 8; ++round) {
    if (state == Tangle::Tangled && !splice_shared_edges(shapes)) break;
    state = untangle(shapes);
  }
  if (state != Tangle::Clean && repairs > 0) {
    // The result's own rings, resolved once more. In reverse order: the sweep then meets
    // them differently, which avoids repeating the same slip.
    IPaths rings;
    for (auto s = shapes.rbegin(); s != shapes.rend(); ++s)
      for (auto r = s->rbegin(); r != s->rend(); ++r) rings.push_back(std::move(*r));
    return run(cl::ctUnion, rings, nullptr, cl::pftEvenOdd, repairs - 1);
  }
  return shapes;
}

IPaths flatten(IShapes shapes) {
  IPaths out;
  for (IPaths& s : shapes)
    for (IPath& r : s) out.push_back(std::move(r));
  return out;
}

// ---- rings that need no resolving ----

// Whether two edges follow one another in one ring, sharing a vertex.
bool neighbours(std::span<const IPath* const> rings, const SweepEdge& e, const SweepEdge& f) {
  if (e.ring != f.ring) return false;
  const std::size_t n = rings[e.ring]->size();
  return (e.index + 1) % n == f.index || (f.index + 1) % n == e.index;
}

// Whether no two edges of the rings meet anywhere, except neighbours in one ring at their
// shared vertex. The rings must be cleaned (clean_grid): a ring folding back on itself
// would otherwise pass as two neighbours. Such rings are Jordan curves that neither touch
// nor cross, so under either fill rule they bound their region as they stand.
bool strictly_simple(std::span<const IPath* const> rings) {
  for (const IPath* r : rings)
    if (r->size() < 3) return false;
  return each_overlap(sweep_order(rings), [&](const SweepEdge& e, const SweepEdge& f) {
    if (neighbours(rings, e, f)) return true;
    const int o1 = sign_of(cross(e.a, e.b, f.a)), o2 = sign_of(cross(e.a, e.b, f.b));
    if (o1 * o2 > 0) return true;
    if (o1 == 0 && o2 == 0) return false;  // collinear, and the boxes overlap: they meet
    const int o3 = sign_of(cross(f.a, f.b, e.a)), o4 = sign_of(cross(f.a, f.b, e.b));
    return o3 * o4 > 0;
  });
}

bool strictly_simple(const IPaths& rings) {
  std::vector<const IPath*> list;
  list.reserve(rings.size());
  for (const IPath& r : rings) list.push_back(&r);
  return strictly_simple(list);
}

// Whether the rings bound their region as they stand although they may touch: no two
// edges cross or run along each other, and where a vertex lies on another edge or on
// another vertex, the rings there only touch. The rings must be cleaned (clean_grid).
// Such rings are what a union gives: outer boundaries and holes meeting at points.
bool crossing_free(const IPaths& rings) {
  std::vector<const IPath*> list;
  list.reserve(rings.size());
  for (const IPath& r : rings) {
    if (r.size() < 3) return false;
    list.push_back(&r);
  }
  auto at = [&](std::uint32_t ring, std::size_t i) { return (*list[ring])[i % list[ring]->size()]; };
  auto before = [&](std::uint32_t ring, std::size_t i) { return at(ring, i + list[ring]->size() - 1); };
  // Directions from a common vertex in a total order by angle: the upper half-plane
  // first, then by turn.
  auto half = [](IPt u) { return u.Y < 0 || (u.Y == 0 && u.X < 0) ? 1 : 0; };
  auto less = [&](IPt u, IPt w) {
    if (half(u) != half(w)) return half(u) < half(w);
    return cross(IPt{0, 0}, u, w) > 0;
  };
  auto same = [&](IPt u, IPt w) { return half(u) == half(w) && cross(IPt{0, 0}, u, w) == 0; };
  // Two rings passing through vertex v: each separates the plane near v into two
  // sectors, and they cross when the other's two edges lie one in each.
  auto only_touch = [&](IPt v, IPt a1, IPt a2, IPt b1, IPt b2) {
    const auto dir = [&](IPt p) { return IPt{p.X - v.X, p.Y - v.Y}; };
    const IPt u1 = dir(a1), u2 = dir(a2), w1 = dir(b1), w2 = dir(b2);
    if (same(u1, w1) || same(u1, w2) || same(u2, w1) || same(u2, w2)) return false;  // along each other
    const auto inside = [&](IPt w) { return less(u1, u2) ? less(u1, w) && less(w, u2) : less(u1, w) || less(w, u2); };
    return inside(w1) == inside(w2);
  };
  // Vertex i of a ring lying inside edge (a, b): its two edges must leave on one side.
  auto stays_aside = [&](IPt a, IPt b, std::uint32_t ring, std::size_t i) {
    const int s1 = sign_of(cross(a, b, before(ring, i))), s2 = sign_of(cross(a, b, at(ring, i + 1)));
    return s1 * s2 > 0;
  };
  const auto vertex_meets = [&](const SweepEdge& e, const SweepEdge& f, std::size_t end) {
    // Endpoint `end` (0: a, 1: b) of f lies on e.
    const IPt p = end == 0 ? f.a : f.b;
    const std::size_t pi = f.index + end;
    if (p == e.a || p == e.b) {
      const std::size_t ei = e.index + (p == e.a ? 0 : 1);
      return only_touch(p, before(e.ring, ei), at(e.ring, ei + 1), before(f.ring, pi), at(f.ring, pi + 1));
    }
    return stays_aside(e.a, e.b, f.ring, pi);
  };
  return each_overlap(sweep_order(list), [&](const SweepEdge& e, const SweepEdge& f) {
    if (neighbours(list, e, f)) return true;
    const int o1 = sign_of(cross(e.a, e.b, f.a)), o2 = sign_of(cross(e.a, e.b, f.b));
    if (o1 * o2 > 0) return true;
    if (o1 == 0 && o2 == 0) {
      // Collinear: sharing more than a point is running along each other.
      const bool by_x = e.max_x() - e.min_x() >= e.max_y - e.min_y;
      const cl::cInt lo = by_x ? std::max(e.min_x(), f.min_x()) : std::max(e.min_y, f.min_y);
      const cl::cInt hi = by_x ? std::min(e.max_x(), f.max_x()) : std::min(e.max_y, f.max_y);
      if (lo < hi) return false;
      if (f.a == e.a || f.a == e.b) return vertex_meets(e, f, 0);
      if (f.b == e.a || f.b == e.b) return vertex_meets(e, f, 1);
      return true;
    }
    const int o3 = sign_of(cross(f.a, f.b, e.a)), o4 = sign_of(cross(f.a, f.b, e.b));
    if (o3 * o4 > 0) return true;
    if (o1 * o2 < 0 && o3 * o4 < 0) return false;  // a crossing inside both
    // They meet at an end of one of them.
    if (o1 == 0 && !vertex_meets(e, f, 0)) return false;
    if (o2 == 0 && !vertex_meets(e, f, 1)) return false;
    if (o3 == 0 && !vertex_meets(f, e, 0)) return false;
    if (o4 == 0 && !vertex_meets(f, e, 1)) return false;
    return true;
  });
}

// The lowest vertex of a ring: least y, then least x.
bool lower(IPt a, IPt b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; }

// Each ring starts at its lowest vertex; holes within a shape and the shapes themselves
// follow the order of those vertices. The same region then gives the same list whether
// the library resolved it or it came resolved.
void canonical(IShapes& shapes) {
  for (IPaths& shape : shapes)
    for (IPath& r : shape) {
      const auto low = std::min_element(r.begin(), r.end(), lower);
      std::rotate(r.begin(), low, r.end());
    }
  for (IPaths& shape : shapes)
    if (shape.size() > 2)
      std::stable_sort(shape.begin() + 1, shape.end(), [](const IPath& a, const IPath& b) { return lower(a[0], b[0]); });
  std::stable_sort(shapes.begin(), shapes.end(), [](const IPaths& a, const IPaths& b) { return lower(a[0][0], b[0][0]); });
}

// The even-odd shapes of rings on the grid, in canonical order. Rings that already form a
// resolved region (an outline from a previous operation, say) are only sorted into shapes;
// anything else goes through the library.
// With `touching`, rings that only touch (crossing_free) are taken as resolved too.
IShapes resolve_grid(const IPaths& rings, bool touching = false) {
  IPaths cleaned = rings;
  std::erase_if(cleaned, [](IPath& r) {
    clean_grid(r);
    return r.empty();
  });
  const bool resolved = strictly_simple(cleaned) || (touching && crossing_free(cleaned));
  IShapes shapes = resolved ? classify(std::move(cleaned)) : run(cl::ctUnion, rings, nullptr, cl::pftEvenOdd);
  canonical(shapes);
  return shapes;
}

std::vector<Island> to_mm(const IShapes& shapes, const Grid& g) {
  std::vector<Island> out;
  out.reserve(shapes.size());
  for (const IPaths& shape : shapes) {
    Island island;
    for (const IPath& p : shape) {
      Ring r;
      r.reserve(p.size());
      for (IPt q : p) r.push_back(g.from(q));
      clean_mm(r);
      if (r.empty()) {
        if (island.empty()) break;  // no outer boundary left: the shape is gone
        continue;
      }
      island.push_back(std::move(r));
    }
    if (!island.empty()) out.push_back(std::move(island));
  }
  return out;
}

Rings flatten_mm(const IShapes& shapes, const Grid& g) {
  Rings out;
  for (Island& island : to_mm(shapes, g))
    for (Ring& r : island) out.push_back(std::move(r));
  return out;
}

struct Resolved {
  Grid grid;
  IShapes shapes;
};

std::optional<Resolved> resolve(const Rings& rings, cl::PolyFillType fill) {
  Extent e;
  e.add(rings);
  const auto g = fit_grid(e, 0.0);
  if (!g) return std::nullopt;
  return Resolved{*g, run(cl::ctUnion, to_grid(rings, *g), nullptr, fill)};
}

// ---- union of many rings ----

// Whether a cleaned ring turns the same way at every vertex and its edge directions go
// round once: a convex ring, simple without a sweep. Exact: the direction passes from
// the lower half-turn into the upper one once for every full turn.
bool convex(const IPath& r) {
  const std::size_t n = r.size();
  if (n < 3) return false;
  auto upper = [](IPt a, IPt b) { return b.Y > a.Y || (b.Y == a.Y && b.X > a.X); };
  int turn = 0, rises = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const IPt a = r[i], b = r[(i + 1) % n], c = r[(i + 2) % n];
    const i128 x = cross(a, b, c);
    const int t = x > 0 ? 1 : x < 0 ? -1 : 0;
    if (t == 0 || (turn != 0 && t != turn)) return false;
    turn = t;
    if (!upper(a, b) && upper(b, c)) ++rises;
  }
  return rises == 1;
}

// Position along a Hilbert curve over a 2^16 by 2^16 lattice: neighbours along it are
// near in the plane, and every run of it covers a compact patch.
std::uint32_t hilbert(std::uint32_t x, std::uint32_t y) {
  std::uint32_t d = 0;
  for (std::uint32_t s = 1u << 15; s > 0; s >>= 1) {
    const std::uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
    d += s * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {  // mirror the quadrant; only the bits below s are read from here on
        x = ~x;
        y = ~y;
      }
      std::swap(x, y);
    }
  }
  return d;
}

constexpr std::size_t kCascadeMin = 16;  // fewer rings: one sweep is as quick
constexpr std::size_t kCascadeLeaf = 8;  // rings united in each first step
constexpr std::size_t kCascadeFanIn = 4; // results united in each later step

// The nonzero region of rings that are each strictly simple and all run the same way
// round is the union of the areas they enclose, and a union can be built in any order.
// One sweep over every edge meets every other ring's edges at every scan line; uniting
// neighbours along a Hilbert curve in small groups, then the groups' results, keeps each
// sweep small and drops inner edges early, as GEOS does. Nothing otherwise: rings that
// cross themselves or run both ways can cancel, and only one sweep counts that right.
std::optional<IShapes> cascaded_union(const IPaths& rings) {
  if (rings.size() < kCascadeMin) return std::nullopt;
  IPaths cleaned;
  cleaned.reserve(rings.size());
  std::vector<IBox> boxes;
  boxes.reserve(rings.size());
  int orientation = 0;
  for (const IPath& r : rings) {
    IPath c = r;
    clean_grid(c);
    if (c.empty()) continue;  // no area: adds nothing to a union
    const i128 a = area2(c);
    const int o = a > 0 ? 1 : -1;
    if (orientation != 0 && o != orientation) return std::nullopt;
    orientation = o;
    if (!convex(c)) {
      const IPath* one[] = {&c};
      if (!strictly_simple(one)) return std::nullopt;
    }
    boxes.push_back(box_of(c));
    cleaned.push_back(std::move(c));
  }
  if (cleaned.size() < kCascadeMin) return std::nullopt;

  // Ring centres on the curve's lattice; the grid keeps coordinates within 2^31.
  IBox all;
  for (const IBox& b : boxes) {
    all.add({b.min_x, b.min_y});
    all.add({b.max_x, b.max_y});
  }
  const double span = static_cast<double>(std::max({all.max_x - all.min_x, all.max_y - all.min_y, cl::cInt{1}}));
  auto lattice = [&](cl::cInt lo, cl::cInt hi, cl::cInt origin) {
    const double centre = (static_cast<double>(lo) + static_cast<double>(hi)) / 2 - static_cast<double>(origin);
    return static_cast<std::uint32_t>(std::clamp(centre / span * 65535.0, 0.0, 65535.0));
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> order(cleaned.size());
  for (std::size_t i = 0; i < cleaned.size(); ++i) {
    const IBox& b = boxes[i];
    order[i] = {hilbert(lattice(b.min_x, b.max_x, all.min_x), lattice(b.min_y, b.max_y, all.min_y)),
                static_cast<std::uint32_t>(i)};
  }
  std::sort(order.begin(), order.end());

  auto unite = [](const IPaths& paths) -> std::optional<IPaths> {
    try {
      cl::Clipper c;
      c.AddPaths(paths, cl::ptSubject, true);
      IPaths out;
      if (!c.Execute(cl::ctUnion, out, cl::pftNonZero, cl::pftNonZero)) return std::nullopt;
      return out;
    } catch (const cl::clipperException&) {
      return std::nullopt;
    }
  };
  // Each result runs anticlockwise round its area and clockwise round its holes, so the
  // results too wind once over what they cover and may be thrown together.
  std::vector<IPaths> groups;
  for (std::size_t k = 0; k < order.size(); k += kCascadeLeaf) {
    IPaths leaf;
    for (std::size_t i = k; i < std::min(k + kCascadeLeaf, order.size()); ++i) leaf.push_back(std::move(cleaned[order[i].second]));
    auto united = unite(leaf);
    if (!united) return std::nullopt;
    groups.push_back(std::move(*united));
  }
  while (groups.size() > kCascadeFanIn) {
    std::vector<IPaths> up;
    up.reserve((groups.size() + kCascadeFanIn - 1) / kCascadeFanIn);
    for (std::size_t k = 0; k < groups.size(); k += kCascadeFanIn) {
      IPaths merged;
      for (std::size_t i = k; i < std::min(k + kCascadeFanIn, groups.size()); ++i)
        for (IPath& p : groups[i]) merged.push_back(std::move(p));
      auto united = unite(merged);
      if (!united) return std::nullopt;
      up.push_back(std::move(*united));
    }
    groups = std::move(up);
  }
  IPaths last;
  for (IPaths& g : groups)
    for (IPath& p : g) last.push_back(std::move(p));
  return run(cl::ctUnion, last, nullptr, cl::pftNonZero);
}

// Twice the net area of the shapes, in grid units squared.
double net_area2(const IShapes& shapes) {
  double total = 0.0;
  for (const IPaths& shape : shapes) {
    i128 sum = 0;
    for (const IPath& p : shape) sum += area2(p);
    total += static_cast<double>(sum < 0 ? -sum : sum);
  }
  return total;
}

// ---- raw offset outlines ----

struct JoinRule {
  Join::Kind kind = Join::Kind::Bevel;
  double mitre_min = 0.0;  // 1 + cos(turn) at or above which a mitre corner gets its point
  double reach = 1.0;      // farthest a corner point lies from its vertex, in offset distances
};

JoinRule rule_of(Join join) {
  switch (join.kind) {
    case Join::Kind::Round:
      return {Join::Kind::Round, 0.0, 1.0};
    case Join::Kind::Mitre: {
      // A corner of angle theta gets its point when 1 / sin(theta / 2) <= limit.
      const double limit = std::fmax(join.mitre_limit, 1.0);
      const double theta_min = std::clamp(2.0 * std::asin(1.0 / limit), kPi / 100.0, 0.99 * kPi);
      return {Join::Kind::Mitre, 1.0 - std::cos(theta_min), 1.0 / std::sin(theta_min / 2.0)};
    }
    default:
      return {Join::Kind::Bevel, 0.0, 1.0};
  }
}

struct Vec {
  double x = 0.0, y = 0.0;
};

// An edge of the outline being moved: the unit normal on the right of a -> b in grid
// coordinates (y up), outward for a ring of positive area and inward for a hole, and the
// edge's length in grid units.
struct MovedEdge {
  Vec n;
  double len = 0.0;
};

MovedEdge moved_edge(IPt a, IPt b) {
  const double dx = static_cast<double>(b.X - a.X), dy = static_cast<double>(b.Y - a.Y);
  const double len = std::hypot(dx, dy);
  return {{dy / len, -dx / len}, len};
}

// Whether the corner between e1 and e2 turns towards the moving side (an inner corner:
// concave when growing, convex when shrinking) and is either nearly straight or turns by
// at most a right angle between edges at least |delta| sin(turn) long, so that each
// edge's moved end lies within the other edge's band. Such a corner is closed at the
// crossing of the moved edges (see RawOutline::corner).
bool closes_at_crossing(const MovedEdge& e1, const MovedEdge& e2, double delta) {
  const double sin_a = e1.n.x * e2.n.y - e1.n.y * e2.n.x;
  const double cos_a = e1.n.x * e2.n.x + e1.n.y * e2.n.y;
  if (!(sin_a * delta < 0.0) || !(cos_a >= 0.0)) return false;
  const double reach = std::fabs(delta * sin_a);
  return reach < 1.0 || (reach <= e1.len && reach <= e2.len);
}

// The raw outline of moved edges and corner pieces. Resolved by positive winding it is
// the offset region: its winding number is that of the input region plus one for every
// edge's band (the rectangle between the edge and its moved copy) and every corner piece
// that holds the point, each counted with the sign of the distance.
//
// At an inner corner the general outline runs from the first moved edge's end back to the
// vertex and out to the second's start. Where closes_at_crossing holds, the moved edges
// instead meet at their crossing: that leaves out the kite between the crossing, the two
// moved ends and the vertex, which lies in both edges' bands. A point in the kites of a
// run of such corners lies in at least one band more than there are kites, so its winding
// keeps its side of zero, unless the run is a whole ring; raw_ring keeps one corner of
// every ring general. Each kite left out spares the library's sweep two edges.
class RawOutline {
 public:
  RawOutline(const JoinRule& rule, double delta) : rule_(rule), delta_(delta) {}

  void add(double x, double y) {
    const IPt q{snap(x), snap(y)};
    if (out_.empty() || out_.back() != q) out_.push_back(q);
  }
  void add(IPt p, Vec n) { add(static_cast<double>(p.X) + n.x * delta_, static_cast<double>(p.Y) + n.y * delta_); }

  // The vertex p between the edge e1 and the next edge e2; `crossing` from
  // closes_at_crossing, or false to draw the general inner corner.
  void corner(IPt p, const MovedEdge& e1, const MovedEdge& e2, bool crossing) {
    const Vec n1 = e1.n, n2 = e2.n;
    const double sin_a = n1.x * n2.y - n1.y * n2.x;
    const double cos_a = n1.x * n2.x + n1.y * n2.y;
    if (crossing) {
      if (std::fabs(sin_a * delta_) < 1.0) {
        add(p, n2);  // nearly straight: the moved ends are less than a grid unit apart
      } else {
        const double q = 1.0 / (1.0 + cos_a);
        add(p, {(n1.x + n2.x) * q, (n1.y + n2.y) * q});
      }
      return;
    }
    if (std::fabs(sin_a * delta_) < 1.0 && cos_a > 0.0 && sin_a * delta_ >= 0.0) {
      add(p, n2);  // nearly straight on the outer side
      return;
    }
    if (sin_a * delta_ < 0.0) {
      add(p, n1);
      add(static_cast<double>(p.X), static_cast<double>(p.Y));
      add(p, n2);
      return;
    }
    switch (rule_.kind) {
      case Join::Kind::Round: {
        double phi = std::atan2(sin_a, cos_a);
        if (sin_a == 0.0) phi = std::copysign(kPi, delta_);  // a reversal: round the tip
        arc(p, n1, n2, phi);
        return;
      }
      case Join::Kind::Mitre:
        if (1.0 + cos_a >= rule_.mitre_min) {
          const double q = 1.0 / (1.0 + cos_a);
          add(p, {(n1.x + n2.x) * q, (n1.y + n2.y) * q});
          return;
        }
        break;  // too sharp: cut flat like a bevel
      default:
        break;
    }
    add(p, n1);
    add(p, n2);
  }

  // Points on the circle of radius |delta| round p, from direction n1 turning by phi to
  // n2. An even number of steps puts a point on the bisector, so a round end reaches
  // exactly w beyond the end point and a corner arc exactly |delta| along its bisector.
  // A turn of at most one step is its chord: the finely sampled curves that make most
  // corners then give the library two points each rather than three, and the chord strays
  // from the arc no further than a two-step arc of twice the turn does.
  void arc(IPt p, Vec n1, Vec n2, double phi) {
    if (std::fabs(phi) <= kArcStep) {
      add(p, n1);
      add(p, n2);
      return;
    }
    const int steps = 2 * std::max(1, zorl::core::saturate_cast<int>(std::ceil(std::fabs(phi) / (2 * kArcStep))));
    const double c = std::cos(phi / steps), s = std::sin(phi / steps);
    Vec v = n1;
    add(p, v);
    for (int i = 1; i < steps; ++i) {
      v = {v.x * c - v.y * s, v.x * s + v.y * c};
      add(p, v);
    }
    add(p, n2);
  }

  IPath take() {
    while (out_.size() > 1 && out_.back() == out_.front()) out_.pop_back();
    return std::move(out_);
  }

 private:
  JoinRule rule_;
  double delta_;
  IPath out_;
};

IPath raw_ring(const IPath& ring, double delta, const JoinRule& rule) {
  const std::size_t n = ring.size();
  std::vector<MovedEdge> sides(n);
  for (std::size_t i = 0; i < n; ++i) sides[i] = moved_edge(ring[i], ring[(i + 1) % n]);
  std::vector<char> crossing(n);
  bool all = true;
  for (std::size_t j = 0; j < n; ++j) {
    crossing[j] = closes_at_crossing(sides[(j + n - 1) % n], sides[j], delta);
    all = all && crossing[j];
  }
  if (all) crossing[0] = false;  // the kites of a whole ring could share a point
  RawOutline out(rule, delta);
  for (std::size_t j = 0; j < n; ++j) out.corner(ring[j], sides[(j + n - 1) % n], sides[j], crossing[j]);
  return out.take();
}

// The band round an open path of at least two distinct points, as one loop of positive
// winding: out along the right side, round the end, back along the left side.
IPath raw_stroke(const IPath& pts, double w, bool round_ends, const JoinRule& rule) {
  const std::size_t n = pts.size();
  std::vector<MovedEdge> e(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) e[i] = moved_edge(pts[i], pts[i + 1]);
  auto neg = [](Vec v) { return Vec{-v.x, -v.y}; };
  auto back = [&](std::size_t i) { return MovedEdge{neg(e[i].n), e[i].len}; };
  RawOutline out(rule, w);
  out.add(pts[0], e[0].n);
  // An open path's kites never close a ring, so every corner that can may cross.
  for (std::size_t j = 1; j + 1 < n; ++j) out.corner(pts[j], e[j - 1], e[j], closes_at_crossing(e[j - 1], e[j], w));
  out.add(pts[n - 1], e[n - 2].n);
  if (round_ends) out.arc(pts[n - 1], e[n - 2].n, neg(e[n - 2].n), kPi);
  out.add(pts[n - 1], neg(e[n - 2].n));
  for (std::size_t j = n - 2; j >= 1; --j) out.corner(pts[j], back(j), back(j - 1), closes_at_crossing(back(j), back(j - 1), w));
  out.add(pts[0], neg(e[0].n));
  if (round_ends) out.arc(pts[0], neg(e[0].n), e[0].n, kPi);
  return out.take();
}

IPath raw_disc(IPt p, double w) {
  RawOutline out(JoinRule{}, w);
  const int steps = static_cast<int>(std::ceil(2.0 * kPi / kArcStep));
  for (int i = 0; i < steps; ++i) {
    const double a = 2.0 * kPi * i / steps;
    out.add(p, {std::cos(a), std::sin(a)});
  }
  return out.take();
}

// Whether two of the grown shapes share more than a sliver: boxes first, an
// intersection only where boxes overlap strictly on both axes.
bool any_overlap(const IShapes& shapes, const Grid& g) {
  std::vector<IBox> boxes;
  boxes.reserve(shapes.size());
  for (const IPaths& shape : shapes) {
    IBox b;
    for (const IPath& p : shape)
      for (IPt q : p) b.add(q);
    boxes.push_back(b);
  }
  for (std::size_t i = 0; i < shapes.size(); ++i)
    for (std::size_t j = i + 1; j < shapes.size(); ++j) {
      const IBox& a = boxes[i];
      const IBox& b = boxes[j];
      if (!(b.max_x > a.min_x && a.max_x > b.min_x && b.max_y > a.min_y && a.max_y > b.min_y)) continue;
      const double overlap = net_area2(run(cl::ctIntersection, shapes[i], &shapes[j], cl::pftEvenOdd)) / 2 / g.s / g.s;
      if (overlap > kOverlapArea) return true;
    }
  return false;
}

// Incremental union in input order.
IShapes merge(IShapes shapes) {
  IShapes result;
  IPaths acc;
  for (IPaths& shape : shapes) {
    if (acc.empty()) {
      acc = shape;
      result = {std::move(shape)};
      continue;
    }
    result = run(cl::ctUnion, acc, &shape, cl::pftEvenOdd);
    acc = flatten(result);
  }
  return result;
}

// ---- polyline clipping ----

// A position t = num / den (den > 0) along a segment. Every grid coordinate lies within
// 2^31, so num and den fit 64 bits and their cross products 128.
struct Ratio {
  std::int64_t num = 0;
  std::int64_t den = 1;
};
bool less(Ratio a, Ratio b) { return static_cast<i128>(a.num) * b.den < static_cast<i128>(b.num) * a.den; }
bool same(Ratio a, Ratio b) { return static_cast<i128>(a.num) * b.den == static_cast<i128>(b.num) * a.den; }

// round(n / d) with halves away from zero, d > 0.
i128 round_div(i128 n, i128 d) {
  i128 q = n / d;
  const i128 r = n % d;
  if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
  return q;
}

struct Crossing {
  Ratio t;
  unsigned flips = 0;  // bit 0: the line shifted to its negative side crosses here; bit 1: positive side
};

// The region's edges in millimetres, in ring order, under a tree of boxes: a leaf holds a
// run of consecutive edges of one ring and each level above groups neighbours of the
// level below, so ring order keeps the boxes tight.
constexpr std::size_t kLeafEdges = 8;
constexpr std::size_t kFanOut = 4;

struct MmBox {
  double min_x = kInf, min_y = kInf, max_x = -kInf, max_y = -kInf;

  void add(Pt p) {
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  }
  void add(const MmBox& b) {
    min_x = std::min(min_x, b.min_x);
    min_y = std::min(min_y, b.min_y);
    max_x = std::max(max_x, b.max_x);
    max_y = std::max(max_y, b.max_y);
  }
};

// Points into the rings it was built from, which must outlive it.
struct EdgeIndex {
  struct Leaf {
    const Pt* ring;
    std::size_t size;       // of the ring, for the edge that closes it
    std::size_t first, end; // edges first..end-1; edge i runs from vertex i to the next
  };
  std::vector<Leaf> leaves;
  std::vector<std::vector<MmBox>> levels;  // levels[0] one box per leaf; the last one is the root's children

  explicit EdgeIndex(const Rings& rings) {
    std::size_t count = 0;
    for (const Ring& r : rings)
      if (r.size() >= 3) count += (r.size() + kLeafEdges - 1) / kLeafEdges;
    if (count == 0) return;
    leaves.reserve(count);
    std::vector<MmBox> boxes;
    boxes.reserve(count);
    for (const Ring& r : rings) {
      if (r.size() < 3) continue;
      for (std::size_t e = 0; e < r.size(); e += kLeafEdges) {
        const std::size_t end = std::min(e + kLeafEdges, r.size());
        MmBox b;
        for (std::size_t i = e; i < end; ++i) b.add(r[i]);
        b.add(r[end < r.size() ? end : 0]);
        leaves.push_back({r.data(), r.size(), e, end});
        boxes.push_back(b);
      }
    }
    levels.push_back(std::move(boxes));
    while (levels.back().size() > kFanOut) {
      std::vector<MmBox> up((levels.back().size() + kFanOut - 1) / kFanOut);
      for (std::size_t i = 0; i < levels.back().size(); ++i) up[i / kFanOut].add(levels.back()[i]);
      levels.push_back(std::move(up));
    }
  }
  EdgeIndex(const EdgeIndex&) = delete;
  EdgeIndex& operator=(const EdgeIndex&) = delete;
};

// Splits the line at every boundary point and keeps a stretch when the region lies on
// both sides of it. The side statuses come from counting crossings of the line shifted
// infinitesimally to either side (vertices on the line count as lying on the far side),
// from far before the segment: exact, and a stretch along an edge gets one status per side.
// Only edges meeting the segment's line before its end can change a status, so the box
// tree is searched for those; every other edge would be skipped by the exact test anyway.
class LineClipper {
 public:
  LineClipper(const EdgeIndex& index, const Grid& g) : index_(index), g_(g) {
    stack_.reserve(index.levels.size() * kFanOut + kFanOut);  // the deepest the search goes
    crossings_.reserve(16);
  }

  void segment(IPt p, IPt q) {
    const bool continuing = open_;
    open_ = false;
    const cl::cInt dx = q.X - p.X, dy = q.Y - p.Y;
    crossings_.clear();
    unsigned parity = 0;
    auto side = [&](IPt v) {
      return static_cast<std::int64_t>(static_cast<i128>(dx) * (v.Y - p.Y) - static_cast<i128>(dy) * (v.X - p.X));
    };
    auto edges = [&](const EdgeIndex::Leaf& leaf) {
      IPt a = g_.to(leaf.ring[leaf.first]);
      std::int64_t ca = side(a);
      for (std::size_t i = leaf.first; i < leaf.end; ++i) {
        const IPt b = g_.to(leaf.ring[i + 1 < leaf.size ? i + 1 : 0]);
        const std::int64_t cb = side(b);
        const unsigned flips = (((ca >= 0) != (cb >= 0)) ? 1u : 0u) | (((ca > 0) != (cb > 0)) ? 2u : 0u);
        if (flips != 0) {
          Ratio t{static_cast<std::int64_t>(cross(p, a, b)), cb - ca};
          if (t.den < 0) t = {-t.num, -t.den};
          if (t.num <= 0) {
            parity ^= flips;
          } else if (t.num < t.den) {
            crossings_.push_back({t, flips});
          }
        }
        a = b;
        ca = cb;
      }
    };

    // A box can hold such an edge only if the line passes through it and part of it lies
    // before the segment's end. Boxes are taken to the grid with two units to spare, more
    // than snapping moves a vertex, and the sums get a margin far above their rounding
    // error (every grid coordinate lies within 2^31).
    const double fx = static_cast<double>(dx), fy = static_cast<double>(dy);
    const double px = static_cast<double>(p.X), py = static_cast<double>(p.Y);
    const double qx = static_cast<double>(q.X), qy = static_cast<double>(q.Y);
    const double tol = 1e-5 * (std::fabs(fx) + std::fabs(fy));
    auto reachable = [&](const MmBox& b) {
      const double x0 = (b.min_x - g_.cx) * g_.s - 2.0, x1 = (b.max_x - g_.cx) * g_.s + 2.0;
      const double y0 = (b.min_y - g_.cy) * g_.s - 2.0, y1 = (b.max_y - g_.cy) * g_.s + 2.0;
      const double sy0 = fx * (y0 - py), sy1 = fx * (y1 - py), sx0 = fy * (x0 - px), sx1 = fy * (x1 - px);
      if (std::min(sy0, sy1) - std::max(sx0, sx1) > tol || std::max(sy0, sy1) - std::min(sx0, sx1) < -tol) return false;
      return std::min(fx * (x0 - qx), fx * (x1 - qx)) + std::min(fy * (y0 - qy), fy * (y1 - qy)) < tol;
    };
    if (!index_.levels.empty()) {
      stack_.clear();
      const std::size_t top = index_.levels.size() - 1;
      for (std::size_t i = index_.levels[top].size(); i-- > 0;) stack_.push_back({top, i});
      while (!stack_.empty()) {
        const auto [level, i] = stack_.back();
        stack_.pop_back();
        if (!reachable(index_.levels[level][i])) continue;
        if (level == 0) {
          edges(index_.leaves[i]);
          continue;
        }
        const std::size_t first = i * kFanOut, end = std::min(first + kFanOut, index_.levels[level - 1].size());
        for (std::size_t k = end; k-- > first;) stack_.push_back({level - 1, k});
      }
    }
    std::sort(crossings_.begin(), crossings_.end(), [](const Crossing& a, const Crossing& b) { return less(a.t, b.t); });

    // Walk the stretches between distinct crossing positions, joining kept neighbours.
    Ratio from{0, 1};
    bool in_run = false;
    Ratio run_start{0, 1};
    auto finish = [&](Ratio to, bool kept) {
      if (kept && !in_run) {
        in_run = true;
        run_start = from;
      } else if (!kept && in_run) {
        in_run = false;
        emit(p, dx, dy, run_start, from, continuing);
      }
      from = to;
    };
    for (std::size_t k = 0; k < crossings_.size();) {
      const Ratio t = crossings_[k].t;
      finish(t, parity == 3);
      while (k < crossings_.size() && same(crossings_[k].t, t)) parity ^= crossings_[k++].flips;
    }
    finish(Ratio{1, 1}, parity == 3);
    if (in_run) emit(p, dx, dy, run_start, Ratio{1, 1}, continuing);
  }

  std::vector<IPath> take() { return std::move(pieces_); }

 private:
  void emit(IPt p, cl::cInt dx, cl::cInt dy, Ratio a, Ratio b, bool continuing) {
    if (!(a.num == 0 && continuing && !pieces_.empty())) {
      pieces_.emplace_back().reserve(4);
      pieces_.back().push_back(point(p, dx, dy, a));
    }
    const IPt end = point(p, dx, dy, b);
    if (pieces_.back().back() != end) pieces_.back().push_back(end);
    open_ = b.num == b.den;
  }

  static IPt point(IPt p, cl::cInt dx, cl::cInt dy, Ratio t) {
    if (t.num == 0) return p;
    if (t.num == t.den) return {p.X + dx, p.Y + dy};
    return {p.X + static_cast<cl::cInt>(round_div(static_cast<i128>(t.num) * dx, t.den)),
            p.Y + static_cast<cl::cInt>(round_div(static_cast<i128>(t.num) * dy, t.den))};
  }

  const EdgeIndex& index_;
  Grid g_;
  std::vector<std::pair<std::size_t, std::size_t>> stack_;  // (level, box) still to look at
  std::vector<Crossing> crossings_;
  std::vector<IPath> pieces_;
  bool open_ = false;  // the last piece reached the end of the last segment
};

// Arc length from the line's start to the point of the line nearest q; the first of
// equally near segments wins, and a zero-length segment counts 1e-6 mm.
double position(std::span<const Pt> line, Pt q) {
  double best = kInf, pos = 0.0, walked = 0.0;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Pt a = line[i], b = line[i + 1], ab = b - a;
    const double l2 = std::max(ab.x * ab.x + ab.y * ab.y, 1e-12);
    const double t = std::clamp(((q.x - a.x) * ab.x + (q.y - a.y) * ab.y) / l2, 0.0, 1.0);
    const double dist = Pt::dist(q, a + ab * t);
    const double len = std::sqrt(l2);
    if (dist < best) {
      best = dist;
      pos = walked + t * len;
    }
    walked += len;
  }
  return pos;
}

double shoelace(const Ring& r) {
  if (r.size() < 3) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) sum += r[j].x * r[i].y - r[i].x * r[j].y;
  return sum / 2;
}

Pt unit(Pt v) {
  const double len = v.len();
  return len < 1e-12 ? Pt{} : v / len;
}

// Which side of the path m lies on: V = (b - a) x (m - c) for the path point c nearest m,
// on the first of equally near segments a-b; `scale` is |b - a| |m - c|.
struct Side {
  double v = 0.0;
  double scale = 0.0;
};

Side side_of(std::span<const Pt> path, Pt m) {
  double best = kInf;
  Side side;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Pt a = path[i], ab = path[i + 1] - a;
    const double l2 = std::max(ab.x * ab.x + ab.y * ab.y, 1e-12);
    const double t = std::clamp(((m.x - a.x) * ab.x + (m.y - a.y) * ab.y) / l2, 0.0, 1.0);
    const Pt c = a + ab * t;
    const double dist = Pt::dist(m, c);
    if (dist < best) {
      best = dist;
      side = {ab.x * (m.y - c.y) - ab.y * (m.x - c.x), std::sqrt(l2) * dist};
    }
  }
  return side;
}

std::size_t nearest(const Ring& r, Pt p) {
  std::size_t best = 0;
  double best_d = kInf;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double d = Pt::dist(r[i], p);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

Ring ring(const Contour& pairs) {
  Ring r;
  r.reserve(pairs.size());
  for (const auto& [x, y] : pairs) r.push_back({x, y});
  return r;
}

std::vector<Contour> contours(const Rings& rings) {
  std::vector<Contour> out;
  for (const Ring& r : rings) {
    if (r.size() < 3) continue;
    Contour c;
    c.reserve(r.size());
    for (Pt p : r) c.push_back({p.x, p.y});
    out.push_back(std::move(c));
  }
  return out;
}

Rings rings_of(std::vector<PolyShape> shapes) {
  Rings out;
  for (const PolyShape& s : shapes)
    for (const Contour& c : s)
      if (c.size() >= 3) out.push_back(ring(c));
  return out;
}

std::vector<PolyShape> shapes(const Rings& rings) {
  const auto r = resolve(rings, cl::pftEvenOdd);
  if (!r) return {};
  std::vector<PolyShape> out;
  for (const Island& island : to_mm(r->shapes, r->grid)) {
    PolyShape shape;
    for (const Ring& ring : island) {
      Contour c;
      c.reserve(ring.size());
      for (Pt p : ring) c.push_back({p.x, p.y});
      shape.push_back(std::move(c));
    }
    out.push_back(std::move(shape));
  }
  return out;
}

Rings normalize(const Rings& rings) {
  const auto r = resolve(rings, cl::pftEvenOdd);
  return r ? flatten_mm(r->shapes, r->grid) : Rings{};
}

std::vector<Island> islands(const Rings& rings) {
  const auto r = resolve(rings, cl::pftEvenOdd);
  return r ? to_mm(r->shapes, r->grid) : std::vector<Island>{};
}

Rings from_nonzero(const Rings& rings) {
  Extent e;
  e.add(rings);
  const auto g = fit_grid(e, 0.0);
  if (!g) return {};
  const IPaths grid = to_grid(rings, *g);
  auto shapes = cascaded_union(grid);
  if (!shapes) shapes = run(cl::ctUnion, grid, nullptr, cl::pftNonZero);
  return flatten_mm(*shapes, *g);
}

Rings boolean(const Rings& a, const Rings& b, BoolOp op) {
  // Clipper numbers its operations intersection, union, difference, xor.
  cl::ClipType type = cl::ctUnion;
  switch (op) {
    case BoolOp::Union: type = cl::ctUnion; break;
    case BoolOp::Difference: type = cl::ctDifference; break;
    case BoolOp::Intersection: type = cl::ctIntersection; break;
    case BoolOp::Xor: type = cl::ctXor; break;
    default: return {};
  }
  if (std::none_of(a.begin(), a.end(), [](const Ring& r) { return r.size() >= 3; }))
    return op == BoolOp::Union || op == BoolOp::Xor ? normalize(b) : Rings{};
  Extent e;
  e.add(a);
  e.add(b);
  const auto g = fit_grid(e, 0.0);
  if (!g) return {};
  const IPaths clip = to_grid(b, *g);
  return flatten_mm(run(type, to_grid(a, *g), &clip, cl::pftEvenOdd), *g);
}

double area(const Rings& rings) {
  const auto r = resolve(rings, cl::pftEvenOdd);
  if (!r) return 0.0;
  return net_area2(r->shapes) / 2 / r->grid.s / r->grid.s;
}

Rings offset(const Rings& rings, double d) { return offset_joined(rings, d, Join::round()); }

namespace {

Rings offset_shapes(const Rings& rings, double d, Join join, bool touching) {
  if (!std::isfinite(d)) return {};
  if (std::fabs(d) < kTinyDistance) return normalize(rings);
  const JoinRule rule = rule_of(join);
  Extent e;
  e.add(rings);
  // Shrinking never reaches outside the input.
  const auto g = fit_grid(e, d > 0.0 ? d * rule.reach : 0.0);
  if (!g) return {};
  const double delta = d * g->s;
  IShapes grown;
  for (const IPaths& shape : resolve_grid(to_grid(rings, *g), touching)) {
    IPaths raw;
    raw.reserve(shape.size());
    for (const IPath& r : shape) raw.push_back(raw_ring(r, delta, rule));
    for (IPaths& s : run(cl::ctUnion, raw, nullptr, cl::pftPositive)) grown.push_back(std::move(s));
  }
  if (d > 0.0 && grown.size() >= 2 && any_overlap(grown, *g)) grown = merge(std::move(grown));
  return flatten_mm(grown, *g);
}

}  // namespace

Rings offset_joined(const Rings& rings, double d, Join join) { return offset_shapes(rings, d, join, false); }

Rings offset_resolved(const Rings& rings, double d, Join join) { return offset_shapes(rings, d, join, true); }

Rings stroke_line(std::span<const Pt> path, double w, bool round_ends, Join join) {
  if (path.size() < 2 || !(w > kTinyDistance) || !std::isfinite(w)) return {};
  const JoinRule rule = rule_of(join);
  Extent e;
  for (Pt p : path) e.add(p);
  const auto g = fit_grid(e, w * rule.reach);
  if (!g) return {};
  IPath pts;
  pts.reserve(path.size());
  for (Pt p : path) {
    const IPt q = g->to(p);
    if (pts.empty() || pts.back() != q) pts.push_back(q);
  }
  IPaths raw;
  if (pts.size() >= 2) {
    raw.push_back(raw_stroke(pts, w * g->s, round_ends, rule));
  } else if (round_ends) {
    raw.push_back(raw_disc(pts[0], w * g->s));  // a path standing still sweeps a disc
  } else {
    return {};  // no direction to cut flat across
  }
  return flatten_mm(run(cl::ctUnion, raw, nullptr, cl::pftPositive), *g);
}

std::optional<std::vector<Pt>> parallel_line(std::span<const Pt> path, double d, Join join) {
  const Rings band = stroke_line(path, std::fabs(d), false, join);
  if (band.empty()) return std::nullopt;
  const Ring* outline = nullptr;
  double largest = -1.0;
  for (const Ring& r : band) {
    const double a = std::fabs(shoelace(r));
    if (a >= largest) {  // the later ring on ties
      largest = a;
      outline = &r;
    }
  }
  const Ring& r = *outline;
  const std::size_t n = r.size();
  if (n < 2) return std::nullopt;
  const Pt u0 = unit(path[1] - path[0]);
  const Pt u1 = unit(path.back() - path[path.size() - 2]);
  const Pt start = path.front() + Pt{-u0.y, u0.x} * d;
  const Pt end = path.back() + Pt{-u1.y, u1.x} * d;
  const std::size_t m = nearest(r, start), last = nearest(r, end);
  if (m == last) return std::nullopt;
  std::vector<Pt> forward, backward;
  for (std::size_t k = 0; k <= (last + n - m) % n; ++k) forward.push_back(r[(m + k) % n]);
  for (std::size_t k = 0; k <= (m + n - last) % n; ++k) backward.push_back(r[(m + n - k) % n]);

  // Which side of the path the forward walk runs on, judged at its middle vertex. When
  // that vertex lies on the line of its nearest segment (the outer point of a bevel
  // corner does) the sign says nothing, and the middles of the walk's edges decide,
  // those nearest the middle first.
  auto decisive = [](Side s) { return std::fabs(s.v) > 1e-9 * s.scale; };
  const Side at_middle = side_of(path, forward[forward.size() / 2]);
  double side = at_middle.v;
  if (!decisive(at_middle)) {
    const std::size_t edges = forward.size() - 1, centre = (edges - 1) / 2;
    for (std::size_t k = 0; k < 2 * edges; ++k) {
      const std::size_t off = (k + 1) / 2;
      if (k % 2 == 1 ? centre + off >= edges : off > centre) continue;
      const std::size_t i = k % 2 == 1 ? centre + off : centre - off;
      const Side s = side_of(path, (forward[i] + forward[i + 1]) / 2);
      if (decisive(s)) {
        side = s.v;
        break;
      }
    }
  }
  std::vector<Pt>& line = side * d > 0.0 ? forward : backward;
  if (line.size() < 2) return std::nullopt;
  return std::move(line);
}

namespace {

// The grid of a clip is fitted to the region's extent and the line together.
std::vector<std::vector<Pt>> clip_with(std::span<const Pt> line, Extent e, const EdgeIndex& index) {
  if (line.size() < 2) return {};
  if (e.empty() && !e.bad) return {};
  for (Pt p : line) e.add(p);
  const auto g = fit_grid(e, 0.0);
  if (!g) return {};
  LineClipper clipper(index, *g);
  IPt prev = g->to(line[0]);
  for (std::size_t i = 1; i < line.size(); ++i) {
    const IPt q = g->to(line[i]);
    if (q == prev) continue;  // collapsed onto one grid point: ignored
    clipper.segment(prev, q);
    prev = q;
  }

  struct Piece {
    std::vector<Pt> pts;
    double pos = 0.0;
  };
  std::vector<IPath> kept = clipper.take();
  std::vector<Piece> pieces;
  pieces.reserve(kept.size());
  for (const IPath& p : kept) {
    if (p.size() < 2) continue;
    Piece piece;
    piece.pts.reserve(p.size());
    for (IPt q : p) piece.pts.push_back(g->from(q));
    piece.pos = position(line, piece.pts.front());
    const double end_pos = position(line, piece.pts.back());
    if (zorl::core::total_less(end_pos, piece.pos)) {
      std::reverse(piece.pts.begin(), piece.pts.end());
      piece.pos = end_pos;
    }
    pieces.push_back(std::move(piece));
  }
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Piece& a, const Piece& b) { return zorl::core::total_less(a.pos, b.pos); });
  std::vector<std::vector<Pt>> out;
  out.reserve(pieces.size());
  for (Piece& p : pieces) out.push_back(std::move(p.pts));
  return out;
}

Extent extent_of(const Rings& rings) {
  Extent e;
  e.add(rings);
  return e;
}

}  // namespace

std::vector<std::vector<Pt>> clip_polyline(std::span<const Pt> line, const Rings& rings) {
  if (line.size() < 2 || rings.empty()) return {};
  return clip_with(line, extent_of(rings), EdgeIndex(rings));
}

// The index points into the region's own copy of the rings, so the two stay together and
// are never copied apart.
struct ClipRegion::Data {
  Rings rings;
  Extent extent;
  EdgeIndex index;

  explicit Data(const Rings& r) : rings(r), extent(extent_of(rings)), index(rings) {}
};

ClipRegion::ClipRegion(const Rings& rings) : data_(std::make_shared<const Data>(rings)) {}

std::vector<std::vector<Pt>> ClipRegion::clip(std::span<const Pt> line) const {
  if (!data_) return {};
  return clip_with(line, data_->extent, data_->index);
}
}  // namespace tavelo::polyops
