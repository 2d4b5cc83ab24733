#include "raster/raster.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <bit>
#include <limits>
#include <numbers>

#include "zorl/core/numeric.hpp"

namespace tavelo::raster {

// ---- grid ----

std::size_t count(const Mask& m) {
  std::size_t n = 0;
  for (std::uint8_t c : m.data) n += c != 0;
  return n;
}

std::optional<CellBox> bounds(const Mask& m) {
  std::size_t x0 = m.width, y0 = m.height, x1 = 0, y1 = 0;
  bool any = false;
  for (std::size_t y = 0; y < m.height; ++y) {
    const std::uint8_t* row = m.data.data() + y * m.width;
    for (std::size_t x = 0; x < m.width; ++x) {
      if (!row[x]) continue;
      any = true;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x + 1);
      y0 = std::min(y0, y);
      y1 = y + 1;
    }
  }
  if (!any) return std::nullopt;
  return CellBox{x0, y0, x1, y1};
}

namespace {

template <class Op>
Mask combine(const Mask& a, const Mask& b, Op op) {
  Mask out(a.width, a.height);
  if (a.width == b.width && a.height == b.height) {
    for (std::size_t i = 0; i < a.data.size(); ++i) out.data[i] = op(a.data[i] != 0, b.data[i] != 0);
    return out;
  }
  for (std::size_t y = 0; y < a.height; ++y)
    for (std::size_t x = 0; x < a.width; ++x)
      out.set(x, y, op(a.at(x, y), b.get(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y))));
  return out;
}

}  // namespace

Mask or_(const Mask& a, const Mask& b) {
  return combine(a, b, [](bool p, bool q) { return p || q; });
}

Mask and_not(const Mask& a, const Mask& b) {
  return combine(a, b, [](bool p, bool q) { return p && !q; });
}

Crop crop(const LabelGrid& labels, const std::vector<std::uint32_t>& pixels, std::size_t margin) {
  const std::size_t w = labels.width, h = labels.height, n = w * h;
  std::size_t lx = w, ly = h, hx = 0, hy = 0;
  bool any = false;
  for (std::uint32_t p : pixels) {
    if (p >= n) continue;
    const std::size_t x = p % w, y = p / w;
    lx = std::min(lx, x);
    hx = std::max(hx, x);
    ly = std::min(ly, y);
    hy = std::max(hy, y);
    any = true;
  }
  if (!any) return {};
  const std::size_t x0 = lx > margin ? lx - margin : 0;
  const std::size_t y0 = ly > margin ? ly - margin : 0;
  // hx + margin + 1 cannot overflow meaningfully: hx < w and a margin beyond w is clipped.
  const std::size_t x1 = std::min(w, hx + 1 + std::min(margin, w));
  const std::size_t y1 = std::min(h, hy + 1 + std::min(margin, h));
  Crop c{Mask(x1 - x0, y1 - y0), x0, y0};
  for (std::uint32_t p : pixels) {
    if (p >= n) continue;
    c.mask.set(p % w - x0, p / w - y0, true);
  }
  return c;
}

Components components(const LabelGrid& labels, bool include_unlabelled) {
  const std::size_t w = labels.width, h = labels.height;
  Components out{IdGrid(w, h, kNoId), {}};
  std::uint32_t* ids = out.ids.data.data();
  const std::uint16_t* lab = labels.data.data();
  std::vector<std::uint32_t> stack;
  std::vector<std::uint32_t> sizes;
  for (std::size_t seed = 0; seed < w * h; ++seed) {
    if (ids[seed] != kNoId) continue;
    const std::uint16_t l = lab[seed];
    if (l == kNoLabel && !include_unlabelled) continue;
    const auto k = static_cast<std::uint32_t>(sizes.size());
    std::uint32_t size = 0;
    ids[seed] = k;
    stack.push_back(static_cast<std::uint32_t>(seed));
    while (!stack.empty()) {
      const std::uint32_t p = stack.back();
      stack.pop_back();
      ++size;
      const std::size_t x = p % w, y = p / w;
      auto visit = [&](std::size_t q) {
        if (ids[q] == kNoId && lab[q] == l) {
          ids[q] = k;
          stack.push_back(static_cast<std::uint32_t>(q));
        }
      };
      if (x > 0) visit(p - 1);
      if (x + 1 < w) visit(p + 1);
      if (y > 0) visit(p - w);
      if (y + 1 < h) visit(p + w);
    }
    sizes.push_back(size);
  }
  // The pixel lists come from one scan of the ids in index order, so they are ascending
  // without sorting.
  out.regions.resize(sizes.size());
  for (std::size_t k = 0; k < sizes.size(); ++k) out.regions[k].reserve(sizes[k]);
  for (std::size_t i = 0; i < w * h; ++i)
    if (ids[i] != kNoId) out.regions[ids[i]].push_back(static_cast<std::uint32_t>(i));
  return out;
}

// ---- distance transform ----

namespace {
constexpr double kFar = 1e12;  // a squared distance that marks "no target here"
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

void edt_1d(const double* f, std::size_t n, std::size_t* v, double* z, double* out) {
  if (n == 0) return;
  std::size_t k = 0;
  v[0] = 0;
  z[0] = -kInf;
  z[1] = kInf;
  for (std::size_t q = 1; q < n; ++q) {
    const double dq = static_cast<double>(q);
    const double fq = f[q] + dq * dq;
    double s;
    for (;;) {
      const double dv = static_cast<double>(v[k]);
      // v[k] < q, so the divisor is never zero.
      s = (fq - (f[v[k]] + dv * dv)) / (2.0 * dq - 2.0 * dv);
      // z[0] is -infinity, so the pop stops at k = 0 by itself; the guard is for safety.
      if (s <= z[k] && k > 0) {
        --k;
        continue;
      }
      break;
    }
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = kInf;
  }
  k = 0;
  for (std::size_t q = 0; q < n; ++q) {
    const double dq = static_cast<double>(q);
    while (z[k + 1] < dq) ++k;
    const double d = dq - static_cast<double>(v[k]);
    out[q] = d * d + f[v[k]];
  }
}

namespace {

// The transform over a framed grid, with the frame and the column pass implicit. Every
// input value is 0 (a target) or the no-target mark, so a column's lower envelope is the
// squared distance to the nearest target in that column, or the mark itself when the column
// has none: exactly what edt_1d gives on such a line. A downward sweep keeps each cell's
// distance to the target above it (in the result's cells, as floats: whole numbers that
// floats hold exactly); an upward sweep combines it with the target below, and each row
// finished there gets its row pass at once. So no framed working array is ever allocated.
// `invert` measures to the true cells instead of the false ones.
template <bool invert>
DistGrid edt_impl(const Mask& mask, bool edge_is_background) {
  const std::size_t w = mask.width, h = mask.height;
  DistGrid result(w, h);
  if (w == 0 || h == 0) return result;
  constexpr float kNoRun = std::numeric_limits<float>::infinity();
  auto is_target = [](std::uint8_t c) { return invert ? c != 0 : c == 0; };
  {
    const float start = edge_is_background ? 0.0f : kNoRun;
    const float* prev = nullptr;
    for (std::size_t y = 0; y < h; ++y) {
      const std::uint8_t* src = mask.data.data() + y * w;
      float* row = result.data.data() + y * w;
      for (std::size_t x = 0; x < w; ++x) row[x] = is_target(src[x]) ? 0.0f : (prev ? prev[x] : start) + 1.0f;
      prev = row;
    }
  }
  const std::size_t fw = w + 2;
  const double frame = edge_is_background ? 0.0 : kFar;
  std::vector<double> up(w, edge_is_background ? 0.0 : kFar);
  std::vector<double> line(fw), out(fw);
  std::vector<std::size_t> v(fw);
  std::vector<double> z(fw + 1);
  line[0] = line[fw - 1] = frame;  // a frame column holds only frame cells
  for (std::size_t y = h; y-- > 0;) {
    const std::uint8_t* src = mask.data.data() + y * w;
    float* row = result.data.data() + y * w;
    for (std::size_t x = 0; x < w; ++x) {
      up[x] = is_target(src[x]) ? 0.0 : (up[x] >= kFar ? kFar : up[x] + 1.0);
      const double down = row[x] == kNoRun ? kFar : static_cast<double>(row[x]);
      const double d = std::min(down, up[x]);
      line[x + 1] = d >= kFar ? kFar : d * d;
    }
    edt_1d(line.data(), fw, v.data(), z.data(), out.data());
    for (std::size_t x = 0; x < w; ++x) row[x] = static_cast<float>(std::sqrt(out[x + 1]));
  }
  return result;
}

}  // namespace

DistGrid edt(const Mask& mask, bool edge_is_background) { return edt_impl<false>(mask, edge_is_background); }

DistGrid distance(const Mask& mask) { return edt_impl<false>(mask, true); }

DistGrid distance_to(const Mask& mask) { return edt_impl<true>(mask, false); }

Mask opening(const Mask& m, float r) { return opening(m, distance(m), r); }

Mask opening(const Mask& m, const DistGrid& d, float r) {
  Mask core(m.width, m.height);
  bool any = false;
  for (std::size_t i = 0; i < d.data.size(); ++i) {
    const bool in = d.data[i] > r;
    core.data[i] = in;
    any = any || in;
  }
  if (!any) return Mask(m.width, m.height);
  const DistGrid d2 = distance_to(core);
  Mask out(m.width, m.height);
  const float lim = r + 0.5f;
  for (std::size_t i = 0; i < d2.data.size(); ++i) out.data[i] = m.data[i] && d2.data[i] <= lim;
  return out;
}

// ---- thinning ----

namespace {

// Neighbour order E, SE, S, SW, W, NW, N, NE; bit k of a neighbourhood code is neighbour k.
constexpr std::array<int, 8> kDx{1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::array<int, 8> kDy{0, 1, 1, 1, 0, -1, -1, -1};
enum : unsigned { E = 1u << 0, SE = 1u << 1, S = 1u << 2, SW = 1u << 3, W = 1u << 4, NW = 1u << 5, N = 1u << 6, NE = 1u << 7 };

// A copy of a mask framed by one clear cell on every side, so that neighbour reads need no
// bounds checks.
struct Padded {
  std::vector<std::uint8_t> c;
  std::size_t w = 0, h = 0, pw = 0;
  std::array<std::ptrdiff_t, 8> off{};

  explicit Padded(const Mask& m) : w(m.width), h(m.height), pw(m.width + 2) {
    c.assign(pw * (h + 2), 0);
    for (std::size_t y = 0; y < h; ++y)
      std::memcpy(c.data() + (y + 1) * pw + 1, m.data.data() + y * w, w);
    for (std::size_t k = 0; k < 8; ++k) off[k] = kDy[k] * static_cast<std::ptrdiff_t>(pw) + kDx[k];
  }
  std::size_t idx(std::size_t x, std::size_t y) const { return (y + 1) * pw + x + 1; }
  unsigned code(std::size_t i) const {
    unsigned m = 0;
    for (std::size_t k = 0; k < 8; ++k)
      m |= (c[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + off[k])] ? 1u : 0u) << k;
    return m;
  }
  Mask unpad() const {
    Mask m(w, h);
    for (std::size_t y = 0; y < h; ++y) std::memcpy(m.data.data() + y * w, c.data() + (y + 1) * pw + 1, w);
    return m;
  }
};

// Zhang-Suen's tests for both sub-passes, per neighbourhood code.
struct ThinTables {
  std::array<std::uint8_t, 256> pass[2]{};
  ThinTables() {
    for (unsigned m = 0; m < 256; ++m) {
      auto p = [&](unsigned bit) { return (m & bit) ? 1 : 0; };
      // P2..P9 = N, NE, E, SE, S, SW, W, NW
      const int seq[8] = {p(N), p(NE), p(E), p(SE), p(S), p(SW), p(W), p(NW)};
      int b = 0, a = 0;
      for (std::size_t k = 0; k < 8; ++k) {
        b += seq[k];
        a += (seq[k] == 0 && seq[(k + 1) % 8] == 1);
      }
      const bool base = b >= 2 && b <= 6 && a == 1;
      const int p2 = seq[0], p4 = seq[2], p6 = seq[4], p8 = seq[6];
      pass[0][m] = base && p2 * p4 * p6 == 0 && p4 * p6 * p8 == 0;
      pass[1][m] = base && p2 * p4 * p8 == 0 && p2 * p6 * p8 == 0;
    }
  }
};

// tidy_skeleton's test: a right-angle pair of side neighbours and one group of neighbours.
struct TidyTable {
  std::array<std::uint8_t, 256> removable{};
  TidyTable() {
    for (unsigned m = 0; m < 256; ++m) {
      const bool right = ((m & E) && (m & S)) || ((m & S) && (m & W)) || ((m & W) && (m & N)) || ((m & N) && (m & E));
      if (!right) continue;
      // Count groups of set neighbours, two being together when their offsets differ by at
      // most 1 on both axes.
      unsigned seen = 0;
      int groups = 0;
      for (std::size_t s = 0; s < 8; ++s) {
        if (!(m & (1u << s)) || (seen & (1u << s))) continue;
        ++groups;
        unsigned frontier = 1u << s;
        seen |= frontier;
        while (frontier) {
          const auto a = static_cast<std::size_t>(std::countr_zero(frontier));
          frontier &= frontier - 1;
          for (std::size_t t = 0; t < 8; ++t) {
            if (!(m & (1u << t)) || (seen & (1u << t))) continue;
            if (std::abs(kDx[a] - kDx[t]) <= 1 && std::abs(kDy[a] - kDy[t]) <= 1) {
              seen |= 1u << t;
              frontier |= 1u << t;
            }
          }
        }
      }
      removable[m] = groups == 1;
    }
  }
};

const ThinTables& thin_tables() {
  static const ThinTables t;
  return t;
}
const TidyTable& tidy_table() {
  static const TidyTable t;
  return t;
}

}  // namespace

Mask thin(const Mask& mask) {
  Padded p(mask);
  const ThinTables& tab = thin_tables();
  // Only set pixels with a clear 8-neighbour can pass (B <= 6 needs two clear ones), so each
  // sub-pass tests the border list instead of the whole image; it grows by the set
  // neighbours of removed pixels. The result is the same as testing every pixel.
  std::vector<std::uint8_t> listed(p.c.size(), 0);
  std::vector<std::size_t> border, next, removed;
  for (std::size_t y = 0; y < p.h; ++y)
    for (std::size_t x = 0; x < p.w; ++x) {
      const std::size_t i = p.idx(x, y);
      if (p.c[i] && p.code(i) != 0xFFu) {
        listed[i] = 1;
        border.push_back(i);
      }
    }
  for (;;) {
    bool changed = false;
    for (int sub = 0; sub < 2; ++sub) {
      removed.clear();
      for (std::size_t i : border)
        if (tab.pass[sub][p.code(i)]) removed.push_back(i);
      if (removed.empty()) continue;
      changed = true;
      for (std::size_t i : removed) p.c[i] = 0;
      next.clear();
      for (std::size_t i : border)
        if (p.c[i]) next.push_back(i);
        else listed[i] = 0;
      for (std::size_t i : removed)
        for (std::size_t k = 0; k < 8; ++k) {
          const std::size_t q = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + p.off[k]);
          if (p.c[q] && !listed[q]) {
            listed[q] = 1;
            next.push_back(q);
          }
        }
      border.swap(next);
    }
    if (!changed) break;
  }
  return p.unpad();
}

void tidy_skeleton(Mask& mask) {
  Padded p(mask);
  const TidyTable& tab = tidy_table();
  for (bool removed = true; removed;) {
    removed = false;
    for (std::size_t y = 0; y < p.h; ++y) {
      std::size_t i = p.idx(0, y);
      for (std::size_t x = 0; x < p.w; ++x, ++i) {
        if (!p.c[i] || !tab.removable[p.code(i)]) continue;
        p.c[i] = 0;
        removed = true;
      }
    }
  }
  mask = p.unpad();
}

// ---- skeleton graph ----

namespace {

constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();

struct GraphBuilder {
  const Padded& p;
  std::vector<std::uint32_t> node;    // node index per padded cell
  std::vector<std::uint8_t> visited;  // per padded cell
  Skeleton s;
  std::vector<std::uint64_t> pairs;   // node pairs (lo << 32 | hi) that have an edge, sorted

  explicit GraphBuilder(const Padded& pad) : p(pad), node(pad.c.size(), kNoNode), visited(pad.c.size(), 0) {}

  Px px(std::size_t i) const {
    return Px{static_cast<std::uint32_t>(i % p.pw - 1), static_cast<std::uint32_t>(i / p.pw - 1)};
  }
  int n_of(std::size_t i) const { return std::popcount(p.code(i)); }

  static std::uint64_t key(std::uint32_t i, std::uint32_t j) {
    const std::uint32_t lo = std::min(i, j), hi = std::max(i, j);
    return (static_cast<std::uint64_t>(lo) << 32) | hi;
  }
  bool has_pair(std::uint32_t i, std::uint32_t j) const {
    return std::binary_search(pairs.begin(), pairs.end(), key(i, j));
  }
  void add_edge(std::vector<Px> path, std::uint32_t a, std::uint32_t b) {
    const std::uint64_t k = key(a, b);
    pairs.insert(std::lower_bound(pairs.begin(), pairs.end(), k), k);
    s.edges.push_back(SkelEdge{std::move(path), a, b});
  }

  // Follows a line from pixel `from` of node i through `through`; `loop` is the loop start
  // or none.
  void trace(std::uint32_t i, std::size_t from, std::size_t through, std::size_t loop) {
    std::vector<Px> path{px(from), px(through)};
    std::size_t prev = from, cur = through;
    for (;;) {
      if (node[cur] != kNoNode) {
        add_edge(std::move(path), i, node[cur]);
        return;
      }
      if (cur == loop) {
        add_edge(std::move(path), i, i);
        return;
      }
      visited[cur] = 1;
      std::size_t best = 0;
      int best_key = 99;
      for (std::size_t k = 0; k < 8; ++k) {
        const std::size_t c = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(cur) + p.off[k]);
        if (!p.c[c] || c == prev) continue;
        const bool plain = node[c] == kNoNode;
        if (plain && visited[c] && c != loop) continue;
        if ((node[c] == i || c == loop) && path.size() <= 3) continue;
        const int key = (plain ? 10 : 0) + std::abs(kDx[k]) + std::abs(kDy[k]);
        if (key < best_key) {
          best_key = key;
          best = c;
        }
      }
      if (best_key == 99) {
        const auto m = static_cast<std::uint32_t>(s.nodes.size());
        s.nodes.push_back(px(cur));
        add_edge(std::move(path), i, m);
        return;
      }
      path.push_back(px(best));
      prev = cur;
      cur = best;
    }
  }
};

}  // namespace

Skeleton skeleton_graph(const Mask& thinned) {
  const Padded p(thinned);
  GraphBuilder g(p);
  std::vector<std::size_t> stack;
  // Nodes: ends, isolated pixels, and 8-connected clusters of junction pixels.
  for (std::size_t y = 0; y < p.h; ++y)
    for (std::size_t x = 0; x < p.w; ++x) {
      const std::size_t i = p.idx(x, y);
      if (!p.c[i] || g.node[i] != kNoNode) continue;
      const int n = g.n_of(i);
      if (n == 2) continue;
      const auto k = static_cast<std::uint32_t>(g.s.nodes.size());
      g.s.nodes.push_back(Px{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});
      g.node[i] = k;
      if (n <= 2) continue;
      stack.push_back(i);
      while (!stack.empty()) {
        const std::size_t c = stack.back();
        stack.pop_back();
        for (std::size_t d = 0; d < 8; ++d) {
          const std::size_t q = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(c) + p.off[d]);
          if (p.c[q] && g.node[q] == kNoNode && g.n_of(q) >= 3) {
            g.node[q] = k;
            stack.push_back(q);
          }
        }
      }
    }
  // Edges from every node pixel.
  for (std::size_t y = 0; y < p.h; ++y)
    for (std::size_t x = 0; x < p.w; ++x) {
      const std::size_t i = p.idx(x, y);
      if (!p.c[i] || g.node[i] == kNoNode) continue;
      const std::uint32_t ni = g.node[i];
      for (std::size_t d = 0; d < 8; ++d) {
        const std::size_t q = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + p.off[d]);
        if (!p.c[q]) continue;
        const std::uint32_t nj = g.node[q];
        if (nj == kNoNode) {
          if (!g.visited[q]) g.trace(ni, i, q, SIZE_MAX);
        } else if (nj > ni && !g.has_pair(ni, nj)) {
          g.add_edge({g.px(i), g.px(q)}, ni, nj);
        }
      }
    }
  // Closed loops that no node reaches.
  for (std::size_t y = 0; y < p.h; ++y)
    for (std::size_t x = 0; x < p.w; ++x) {
      const std::size_t i = p.idx(x, y);
      if (!p.c[i] || g.visited[i] || g.node[i] != kNoNode) continue;
      const auto m = static_cast<std::uint32_t>(g.s.nodes.size());
      g.s.nodes.push_back(Px{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});
      g.visited[i] = 1;
      for (std::size_t d = 0; d < 8; ++d) {
        const std::size_t q = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + p.off[d]);
        if (p.c[q]) {
          g.trace(m, i, q, i);
          break;
        }
      }
    }
  return std::move(g.s);
}

std::size_t degree(const Skeleton& s, std::uint32_t node) {
  std::size_t d = 0;
  for (const SkelEdge& e : s.edges) d += std::size_t{e.a == node} + std::size_t{e.b == node};
  return d;
}

namespace {

double edge_length(const SkelEdge& e) {
  double len = 0.0;
  for (std::size_t k = 1; k < e.pixels.size(); ++k) {
    const bool diag = e.pixels[k].x != e.pixels[k - 1].x && e.pixels[k].y != e.pixels[k - 1].y;
    len += diag ? std::numbers::sqrt2 : 1.0;
  }
  return len;
}

std::vector<std::size_t> degrees(const Skeleton& s) {
  std::vector<std::size_t> d(s.nodes.size(), 0);
  for (const SkelEdge& e : s.edges) {
    ++d[e.a];
    ++d[e.b];
  }
  return d;
}

// The junction of a spur, or none: one end has degree 1, the other degree above 2.
std::optional<std::uint32_t> spur_junction(const SkelEdge& e, const std::vector<std::size_t>& deg) {
  if (e.a == e.b) return std::nullopt;
  if (deg[e.a] == 1 && deg[e.b] > 2) return e.b;
  if (deg[e.b] == 1 && deg[e.a] > 2) return e.a;
  return std::nullopt;
}

}  // namespace

Skeleton prune(Skeleton s, const SpurRule& rule, bool all_spurs) {
  std::vector<double> len;
  for (;;) {
    if (s.edges.empty()) break;
    const std::vector<std::size_t> deg = degrees(s);
    len.resize(s.edges.size());
    for (std::size_t e = 0; e < s.edges.size(); ++e) len[e] = edge_length(s.edges[e]);
    std::optional<std::size_t> found;
    std::uint32_t junction = 0;
    double limit = 0.0;
    for (std::size_t e = 0; e < s.edges.size() && !found; ++e) {
      const auto j = spur_junction(s.edges[e], deg);
      if (!j) continue;
      const double r = rule(s, *j);
      if (len[e] < r) {
        found = e;
        junction = *j;
        limit = r;
      }
    }
    if (!found) break;
    std::vector<std::size_t> incident, doomed;
    for (std::size_t e = 0; e < s.edges.size(); ++e)
      if (s.edges[e].a == junction || s.edges[e].b == junction) incident.push_back(e);
    if (all_spurs) {
      for (std::size_t e : incident) {
        const auto j = spur_junction(s.edges[e], deg);
        if (j && *j == junction && len[e] < limit) doomed.push_back(e);
      }
    } else {
      doomed.push_back(*found);
    }
    if (doomed.size() == incident.size()) {
      // Spare the longest; of equal lengths the lower index counts as longer.
      std::size_t spare = 0;
      for (std::size_t k = 1; k < doomed.size(); ++k)
        if (zorl::core::total_less(len[doomed[spare]], len[doomed[k]])) spare = k;
      doomed.erase(doomed.begin() + static_cast<std::ptrdiff_t>(spare));
    }
    if (doomed.empty()) break;
    for (std::size_t k = doomed.size(); k-- > 0;) s.edges.erase(s.edges.begin() + static_cast<std::ptrdiff_t>(doomed[k]));
    // Merge through nodes left with two edge ends.
    for (std::uint32_t n = 0; n < s.nodes.size(); ++n) {
      std::size_t d = 0;
      bool loop = false;
      std::size_t e1 = SIZE_MAX, e2 = SIZE_MAX, inc = 0;
      for (std::size_t e = 0; e < s.edges.size(); ++e) {
        const SkelEdge& ed = s.edges[e];
        if (ed.a != n && ed.b != n) continue;
        d += std::size_t{ed.a == n} + std::size_t{ed.b == n};
        loop = loop || ed.a == ed.b;
        ++inc;
        (e1 == SIZE_MAX ? e1 : e2) = e;
      }
      if (d != 2 || loop || inc != 2) continue;
      SkelEdge a = std::move(s.edges[e1]);
      SkelEdge b = std::move(s.edges[e2]);
      std::uint32_t start = a.a;
      if (a.a == n) {
        std::reverse(a.pixels.begin(), a.pixels.end());
        start = a.b;
      }
      std::uint32_t end = b.b;
      if (b.b == n) {
        std::reverse(b.pixels.begin(), b.pixels.end());
        end = b.a;
      }
      a.pixels.insert(a.pixels.end(), b.pixels.begin() + 1, b.pixels.end());
      a.a = start;
      a.b = end;
      s.edges[e1] = std::move(a);
      s.edges.erase(s.edges.begin() + static_cast<std::ptrdiff_t>(e2));
    }
  }
  return s;
}

// ---- distance field ----

Field::Field(const Mask& mask) : inside(distance(mask)), signed_(mask.width, mask.height) {
  const DistGrid outside = distance_to(mask);
  for (std::size_t k = 0; k < inside.data.size(); ++k) {
    const float in = inside.data[k];
    signed_.data[k] = in > 0.0f ? in - 0.5f : 0.5f - outside.data[k];
  }
}

double Field::sample(const DistGrid& grid, double x, double y, float outside) {
  const double fx = x - 0.5, fy = y - 0.5;
  const auto x0 = zorl::core::saturate_cast<std::int64_t>(std::floor(fx));
  const auto y0 = zorl::core::saturate_cast<std::int64_t>(std::floor(fy));
  const auto w = static_cast<std::int64_t>(grid.width), h = static_cast<std::int64_t>(grid.height);
  auto tap = [&](std::int64_t cx, std::int64_t cy) -> double {
    if (cx < 0 || cy < 0 || cx >= w || cy >= h) return outside;
    return grid.data[static_cast<std::size_t>(cy * w + cx)];
  };
  // x0 + 1 cannot overflow: a saturated x0 is far outside and both taps read `outside`.
  const std::int64_t x1 = x0 == INT64_MAX ? x0 : x0 + 1, y1 = y0 == INT64_MAX ? y0 : y0 + 1;
  const double tx = fx - static_cast<double>(x0), ty = fy - static_cast<double>(y0);
  return (1 - ty) * (tap(x0, y0) * (1 - tx) + tap(x1, y0) * tx) + ty * (tap(x0, y1) * (1 - tx) + tap(x1, y1) * tx);
}

// ---- boundary tracing ----

std::vector<std::vector<CornerPt>> trace_boundaries(const Mask& image) {
  std::vector<std::vector<CornerPt>> out;
  const Padded p(image);
  // used[i]: the upper side of set pixel i has been walked.
  std::vector<std::uint8_t> used(p.c.size(), 0);
  const std::ptrdiff_t pw = static_cast<std::ptrdiff_t>(p.pw);
  // Directions: 0 +x, 1 +y, 2 -x, 3 -y (y downwards). Walking with the set pixels on the
  // right, at vertex (vx, vy) the pixel ahead-right and ahead-left decide the turn.
  constexpr int dxs[4] = {1, 0, -1, 0}, dys[4] = {0, 1, 0, -1};
  auto cell = [&](std::int64_t x, std::int64_t y) -> bool {
    // vertex-space to padded cell: pixel (x, y) is padded index (y + 1) * pw + x + 1.
    return p.c[static_cast<std::size_t>((y + 1) * pw + x + 1)] != 0;
  };
  // The pixel on the right of the unit step leaving (vx, vy) in direction d.
  auto right_px = [&](std::int64_t vx, std::int64_t vy, int d, std::int64_t& x, std::int64_t& y) {
    switch (d) {
      case 0: x = vx; y = vy; break;          // heading +x: the pixel below the step
      case 1: x = vx - 1; y = vy; break;      // heading +y: the pixel to the left (-x)
      case 2: x = vx - 1; y = vy - 1; break;  // heading -x: the pixel above
      default: x = vx; y = vy - 1; break;     // heading -y: the pixel to the right (+x)
    }
  };
  for (std::size_t y = 0; y < p.h; ++y)
    for (std::size_t x = 0; x < p.w; ++x) {
      const std::size_t i = p.idx(x, y);
      if (!p.c[i] || p.c[i - p.pw] || used[i]) continue;
      std::vector<CornerPt> ring;
      const auto sx = static_cast<std::int64_t>(x), sy = static_cast<std::int64_t>(y);
      std::int64_t vx = sx, vy = sy;
      int d = 0;
      for (;;) {
        if (d == 0) used[static_cast<std::size_t>((vy + 1) * pw + vx + 1)] = 1;
        vx += dxs[d];
        vy += dys[d];
        // Choose the next direction at (vx, vy): ahead-right and ahead-left pixels.
        std::int64_t rx, ry, lx, ly;
        right_px(vx, vy, d, rx, ry);
        // ... and the one on its left.
        switch (d) {
          case 0: lx = vx; ly = vy - 1; break;
          case 1: lx = vx; ly = vy; break;
          case 2: lx = vx - 1; ly = vy; break;
          default: lx = vx - 1; ly = vy - 1; break;
        }
        const bool r = cell(rx, ry), l = cell(lx, ly);
        int nd;
        if (r && !l) nd = d;              // straight on
        else if (l && r) nd = (d + 3) & 3;  // turn left
        else nd = (d + 1) & 3;             // turn right: also at a corner-only contact
        if (nd != d) ring.push_back(CornerPt{vx, vy});
        d = nd;
        // Each directed side is walked once, so the ring closes on leaving the start in +x.
        if (vx == sx && vy == sy && d == 0) break;
      }
      // The start corner was pushed last (the walk turns there into +x); put it first.
      std::rotate(ring.rbegin(), ring.rbegin() + 1, ring.rend());
      out.push_back(std::move(ring));
    }
  return out;
}

}  // namespace tavelo::raster
