#include "stitch/branch/branch.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <latch>
#include <limits>
#include <mutex>
#include <numbers>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "geom/row_sweep.hpp"
#include "polyops/polyops.hpp"
#include "zorl/core/cores.hpp"
#include "zorl/core/numeric.hpp"
#include "zorl/core/siphash.hpp"

namespace tavelo::stitch::branch {

namespace {

using zorl::core::saturate_cast;

constexpr double inf = std::numeric_limits<double>::infinity();
// How far the router grows its allowed region beyond the areas it may cross.
constexpr double allowed_growth_mm = 0.5;
// Travel this far inside a covering's edge is hidden by it.
constexpr double hidden_inset_mm = 0.15;

// ---- keys ----

// SipHash-1-3 under the key (0, 0) over a stream of 64-bit words, each taken as its 8
// little-endian bytes; every key of this module is such a stream.
class Hasher {
 public:
  void word(std::uint64_t m) { hash_.word(m); }
  void number(double d) { word(std::bit_cast<std::uint64_t>(d)); }
  void count(std::size_t n) { word(static_cast<std::uint64_t>(n)); }
  void point(Pt p) {
    number(p.x);
    number(p.y);
  }
  void rings(const Rings& rings) {
    count(rings.size());
    for (const Ring& r : rings) {
      count(r.size());
      for (const Pt p : r) {
        number(p.x);
        number(p.y);
      }
    }
  }
  std::uint64_t finish() const { return hash_.finish(); }

 private:
  zorl::core::SipHash13 hash_;
};

// ---- caches ----

struct PairHash {
  std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const noexcept {
    return static_cast<std::size_t>(p.first ^ std::rotl(p.second, 31) ^ 0x9e3779b97f4a7c15ULL);
  }
};

// A map that is emptied completely when it holds more than its limit at an insertion.
// Only lookups and insertions: its iteration order never reaches a result. Its entries
// lie in one open table, probed in line from the slot the mixed hash picks, which
// doubles up to what the limit needs; the routing caches are asked millions of times a
// run. An insertion may move the entries, so what `find` gives is read at once.
template <class K, class V, class H = std::hash<K>>
class Cache {
 public:
  explicit Cache(std::size_t limit) : limit_(limit) {}

  const V* find(const K& key) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = home(key, bits_);; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == key) return &s.value;
    }
  }
  void insert(const K& key, V value) {
    if (size_ > limit_) clear();
    // At most two thirds full, so that a probe soon meets a free slot.
    if (3 * (size_ + 1) > 2 * slots_.size()) grow();
    Slot& s = slot_for(key);
    if (!s.used) {
      s.used = true;
      s.key = key;
      ++size_;
    }
    s.value = std::move(value);
  }
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    K key{};
    V value{};
    bool used = false;
  };

  std::size_t mask() const { return slots_.size() - 1; }
  static std::size_t home(const K& key, unsigned bits) {
    const std::uint64_t h = static_cast<std::uint64_t>(H{}(key)) * 0x9e3779b97f4a7c15ULL;
    return static_cast<std::size_t>(h >> (64 - bits));
  }
  // The slot holding the key, or the free one where it belongs.
  Slot& slot_for(const K& key) {
    for (std::size_t i = home(key, bits_);; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (!s.used || s.key == key) return s;
    }
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    bits_ = old.empty() ? 4 : bits_ + 1;
    slots_ = std::vector<Slot>(std::size_t{1} << bits_);
    for (Slot& s : old) {
      if (s.used) slot_for(s.key) = std::move(s);
    }
  }
  void clear() {
    for (Slot& s : slots_) {
      if (s.used) s = Slot{};
    }
    size_ = 0;
  }

  std::size_t limit_;
  unsigned bits_ = 0;
  std::size_t size_ = 0;
  std::vector<Slot> slots_;
};

using JoinedCache = Cache<std::pair<std::uint64_t, std::uint64_t>, bool, PairHash>;
// An answer with the samples it took to find, so that a hit counts as the search did.
struct CachedRoute {
  std::optional<Route> route;
  std::uint64_t samples = 0;
};
using RouteCache = Cache<std::uint64_t, CachedRoute>;
using UnionCache = Cache<std::uint64_t, Rings>;
using OutlineCache = Cache<std::uint64_t, std::shared_ptr<const Outline>>;

JoinedCache& joined_cache() {
  thread_local JoinedCache cache(65536);
  return cache;
}
RouteCache& route_cache() {
  thread_local RouteCache cache(4096);
  return cache;
}

// Behind each thread's own: answers any thread has found. Trials of different orders
// sewn side by side ask many of the same questions; a route is the same whoever finds it.
class SharedRoutes {
 public:
  std::optional<CachedRoute> find(std::uint64_t key) {
    const std::lock_guard hold(lock_);
    const CachedRoute* hit = cache_.find(key);
    return hit != nullptr ? std::optional<CachedRoute>{*hit} : std::nullopt;
  }
  void insert(std::uint64_t key, const CachedRoute& value) {
    const std::lock_guard hold(lock_);
    cache_.insert(key, value);
  }

 private:
  std::mutex lock_;
  RouteCache cache_{65536};
};

SharedRoutes& shared_routes() {
  static SharedRoutes routes;
  return routes;
}

// The answer kept for a route key, on this thread or another; a shared one is then
// kept on this thread too.
const CachedRoute* known_route(std::uint64_t key) {
  if (const CachedRoute* hit = route_cache().find(key)) return hit;
  std::optional<CachedRoute> shared = shared_routes().find(key);
  if (!shared) return nullptr;
  route_cache().insert(key, std::move(*shared));
  return route_cache().find(key);
}

void keep_route(std::uint64_t key, CachedRoute value) {
  shared_routes().insert(key, value);
  route_cache().insert(key, std::move(value));
}
UnionCache& union_cache() {
  thread_local UnionCache cache(256);
  return cache;
}
OutlineCache& outline_cache() {
  thread_local OutlineCache cache(4096);
  return cache;
}
using ResolvedCache = Cache<std::uint64_t, std::shared_ptr<const Rings>>;
ResolvedCache& resolved_cache() {
  thread_local ResolvedCache cache(4096);
  return cache;
}

// The shape resolved (polyops::normalize), kept per thread by its key.
std::shared_ptr<const Rings> resolved_shape(const Shape& shape, std::uint64_t key) {
  if (const auto* hit = resolved_cache().find(key)) return *hit;
  auto made = std::make_shared<const Rings>(polyops::normalize(shape));
  resolved_cache().insert(key, made);
  return made;
}

// Rings any thread has made, kept by a key of what they were made from: trials sewn
// side by side meet one covering with other ends, and the union or the inset of a large
// covering costs more than all the rest of its question. Emptied when the points it
// holds pass a bound.
class SharedRings {
 public:
  std::shared_ptr<const Rings> find(std::uint64_t key) {
    const std::lock_guard hold(lock_);
    const auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second;
  }
  void insert(std::uint64_t key, std::shared_ptr<const Rings> rings) {
    std::size_t points = 0;
    for (const Ring& r : *rings) points += r.size();
    const std::lock_guard hold(lock_);
    if (points_ + points > point_limit) {
      map_.clear();
      points_ = 0;
    }
    if (map_.try_emplace(key, std::move(rings)).second) points_ += points;
  }

 private:
  static constexpr std::size_t point_limit = 1'000'000;
  std::mutex lock_;
  std::unordered_map<std::uint64_t, std::shared_ptr<const Rings>> map_;
  std::size_t points_ = 0;
};

// ---- small geometry ----

bool boxes_overlap(Pt amin, Pt amax, Pt bmin, Pt bmax) {
  return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y;
}

bool in_box(Pt p, Pt min, Pt max) { return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y; }

std::optional<Pt> first_point(const Shape& s) {
  for (const Ring& r : s) {
    if (!r.empty()) return r.front();
  }
  return std::nullopt;
}

geom::BBox box_of(const Rings& rings) {
  geom::BBox b;
  for (const Ring& r : rings)
    for (const Pt p : r) b.include(p);
  return b;
}

double signed_area(const Ring& r) {
  const std::size_t n = r.size();
  if (n < 3) return 0.0;
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Pt a = r[i];
    const Pt b = r[(i + 1) % n];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2.0;
}

Rings offset(const Rings& rings, double d) { return polyops::offset_joined(rings, d, polyops::Join::round()); }

// How far inside the areas the router's turning points lie.
constexpr double node_inset_mm = 0.3;

// The rings shrunk by `node_inset_mm`, the region `offset` gives, made once for the same
// rings on any thread. They are a union's, or an object's own area: rings that only
// touch are taken as they stand, not resolved again.
std::shared_ptr<const Rings> node_inset(const Rings& rings) {
  static SharedRings kept;
  Hasher h;
  h.word(0x696e736574ULL);
  h.rings(rings);
  const std::uint64_t key = h.finish();
  if (auto hit = kept.find(key)) return hit;
  auto made = std::make_shared<const Rings>(polyops::offset_resolved(rings, -node_inset_mm, polyops::Join::round()));
  kept.insert(key, made);
  return made;
}

// The crossings of geom::point_in_rings for rows of ascending y: the same edges, the
// same condition and the same arithmetic, so that counting them answers exactly what
// the point test answers.
class EvenOddRows {
 public:
  explicit EvenOddRows(const Rings& rings) : sweep_(rings, 3, true) {}

  // The crossing x of row y, ascending, NaN dropped (a NaN crossing never counts).
  const std::vector<double>& row(double y) {
    xs_.clear();
    sweep_.row(y, [&](const geom::RowSweep::Edge& e) { push(e, y); });
    for (const geom::RowSweep::Edge& e : sweep_.loose()) {
      if ((y < e.a.y) != (y < e.b.y)) push(e, y);
    }
    std::sort(xs_.begin(), xs_.end());
    return xs_;
  }

 private:
  void push(const geom::RowSweep::Edge& e, double y) {
    const double x = (e.b.x - e.a.x) * (y - e.a.y) / (e.b.y - e.a.y) + e.a.x;
    if (!std::isnan(x)) xs_.push_back(x);
  }

  geom::RowSweep sweep_;
  std::vector<double> xs_;
};

// The raster geometry shared by the router and the section travel: 0.25 mm cells over
// the box of the region with a margin of one cell and three extra cells, at most 4000
// each way.
struct Raster {
  Pt origin;
  std::size_t cols = 0;
  std::size_t rows = 0;

  static constexpr std::size_t max_cells = 4000;

  static Raster over(const Rings& region) { return over(box_of(region)); }

  static Raster over(const geom::BBox& b) {
    Raster r;
    if (b.is_empty()) return r;
    r.origin = b.min - Pt{0.25, 0.25};
    const auto side = [](double extent) {
      const double n = std::ceil(4.0 * extent) + 3.0;
      return std::min(saturate_cast<std::size_t>(n), max_cells);
    };
    r.cols = side(b.max.x - b.min.x);
    r.rows = side(b.max.y - b.min.y);
    return r;
  }

  std::optional<std::size_t> cell(Pt p) const {
    const Pt q = (p - origin) * 4.0;
    // Written as a negation so that a NaN point lies outside. Inside, the coordinates
    // are below the cell counts and not negative, so truncating them is their floor.
    if (!(q.x >= 0.0 && q.y >= 0.0 && q.x < static_cast<double>(cols) && q.y < static_cast<double>(rows)))
      return std::nullopt;
    return static_cast<std::size_t>(q.x) + cols * static_cast<std::size_t>(q.y);
  }

  double centre_x(std::size_t c) const { return origin.x + (static_cast<double>(c) + 0.5) * 0.25; }
  double centre_y(std::size_t r) const { return origin.y + (static_cast<double>(r) + 0.5) * 0.25; }

  // The first column in [lo, hi) whose centre is at least x (hi when none). The guess
  // from the inverted formula is only a start: the centres themselves decide.
  std::size_t first_at_least(double x, std::size_t lo, std::size_t hi) const {
    if (lo >= hi || !(x > centre_x(lo))) return lo;
    if (!(x <= centre_x(hi - 1))) return hi;
    auto c = std::clamp(saturate_cast<std::size_t>(std::ceil((x - origin.x) * 4.0 - 0.5)), lo, hi - 1);
    while (c > lo && centre_x(c - 1) >= x) --c;
    while (c < hi && centre_x(c) < x) ++c;
    return c;
  }

  // Calls visit(col, row) for every cell of rows [r0, r1) and columns [c0, c1) whose
  // centre lies inside the rings (even-odd), exactly as geom::point_in_rings decides:
  // a centre is inside when an odd number of crossings lie beyond it, so the cells
  // between two neighbouring crossings share one answer.
  template <class Visit>
  void inside_cells(const Rings& rings, std::size_t r0, std::size_t r1, std::size_t c0, std::size_t c1,
                    Visit&& visit) const {
    EvenOddRows crossings(rings);
    for (std::size_t r = r0; r < r1; ++r) {
      const std::vector<double>& xs = crossings.row(centre_y(r));
      const std::size_t n = xs.size();
      // Centres in [xs[k - 1], xs[k]) have n - k crossings beyond them.
      for (std::size_t k = 0; k <= n; ++k) {
        if ((n - k) % 2 == 0) continue;
        const std::size_t from = k == 0 ? c0 : first_at_least(xs[k - 1], c0, c1);
        const std::size_t to = k == n ? c1 : first_at_least(xs[k], c0, c1);
        for (std::size_t c = from; c < to; ++c) visit(c, r);
      }
    }
  }
};

// Sampling counts grow with the length of a segment; the rasters end at 1000 mm, so a
// segment is never usefully sampled past this many points (a hostile coordinate would
// otherwise ask for billions).
constexpr std::int64_t max_samples = 1 << 22;

std::int64_t samples_for(double per_mm, double len) {
  return std::clamp(saturate_cast<std::int64_t>(std::ceil(per_mm * len)), std::int64_t{1}, max_samples);
}

// Contour vertices of the rings at the first tolerance that keeps at most `most` of
// them, then every s-th when none does.
template <class Keep>
std::vector<Pt> contour_nodes(const Rings& rings, std::initializer_list<double> tolerances, std::size_t most,
                              Keep&& keep) {
  std::vector<Pt> nodes;
  const double last = *(tolerances.end() - 1);
  for (const double t : tolerances) {
    nodes.clear();
    // Past `most` at a tolerance that is not the last, the next one is tried whatever
    // the rest would keep: the rest need no test.
    for (const Ring& r : rings) {
      if (t != last && nodes.size() > most) break;
      for (const Pt p : geom::simplify_ring(r, t)) {
        if (keep(p)) nodes.push_back(p);
      }
    }
    if (nodes.size() <= most) return nodes;
  }
  const std::size_t step = (nodes.size() + most - 1) / most;
  std::vector<Pt> thinned;
  for (std::size_t i = 0; i < nodes.size(); i += step) thinned.push_back(nodes[i]);
  return thinned;
}

// The nearest point to p on the closed edges of the rings, when closer than 2 mm.
std::optional<Pt> snap_point(Pt p, const Rings& rings) {
  std::optional<Pt> best;
  double best_d = inf;
  for (const Ring& r : rings) {
    const std::size_t n = r.size();
    for (std::size_t k = 0; k < n; ++k) {
      const Pt a = r[k];
      const Pt b = r[(k + 1) % n];
      const Pt ab = b - a;
      const double l2 = geom::dot(ab, ab);
      Pt q = a;
      if (!(l2 < 1e-12)) q = a + ab * std::clamp(geom::dot(p - a, ab) / l2, 0.0, 1.0);
      const double d = Pt::dist(p, q);
      if (d < best_d) {
        best_d = d;
        best = q;
      }
    }
  }
  if (best && best_d < 2.0) return best;
  return std::nullopt;
}

std::vector<Pt> chain_back(const std::vector<std::size_t>& pred, const std::vector<Pt>& nodes) {
  std::vector<Pt> route;
  for (std::size_t v = 1; v != std::numeric_limits<std::size_t>::max(); v = pred[v]) route.push_back(nodes[v]);
  std::reverse(route.begin(), route.end());
  return route;
}

constexpr std::size_t no_pred = std::numeric_limits<std::size_t>::max();

// The next node both searches settle: the unsettled one with the smallest finite
// distance, the lowest index on a tie; no_pred when none is left.
std::size_t next_to_settle(const std::vector<double>& dist, const std::vector<unsigned char>& settled) {
  std::size_t u = no_pred;
  for (std::size_t i = 0; i < dist.size(); ++i) {
    if (settled[i] == 0 && dist[i] < inf && (u == no_pred || dist[i] < dist[u])) u = i;
  }
  return u;
}

}  // namespace

// ---- keys, outlines and touch tests ----

std::uint64_t shape_key(const Shape& shape) {
  Hasher h;
  h.rings(shape);
  return h.finish();
}

namespace {

// Each shape's key, and the shapes' positions sorted by key (equal keys are equal
// shapes, so how those tie is moot).
struct KeyOrder {
  std::vector<std::uint64_t> keys;  // by position
  std::vector<std::size_t> index;   // positions, keys ascending
};

KeyOrder key_order(std::span<const Shape> shapes) {
  KeyOrder out;
  out.keys.reserve(shapes.size());
  for (const Shape& s : shapes) out.keys.push_back(shape_key(s));
  out.index.resize(shapes.size());
  for (std::size_t i = 0; i < shapes.size(); ++i) out.index[i] = i;
  std::sort(out.index.begin(), out.index.end(), [&](std::size_t a, std::size_t b) { return out.keys[a] < out.keys[b]; });
  return out;
}

}  // namespace

std::shared_ptr<const Outline> outline_of(const Shape& shape, std::uint64_t key) {
  OutlineCache& cache = outline_cache();
  if (const auto* hit = cache.find(key)) return *hit;
  Outline out;
  const auto add_box = [&](const geom::BBox& box) {
    const geom::BBox grown = reach_box(box);
    out.boxes.push_back({grown.min, grown.max});
  };
  for (const Ring& r : shape) {
    const std::size_t n = r.size();
    if (n == 0) continue;
    geom::BBox box;
    box.include(r[0]);
    double len = 0.0;
    for (std::size_t j = 1; j <= n; ++j) {
      const Pt p = r[j % n];
      len += Pt::dist(r[j - 1], p);
      box.include(p);
      if (len >= 5.0) {
        add_box(box);
        box = geom::BBox{};
        box.include(p);
        len = 0.0;
      }
    }
    add_box(box);
  }
  const geom::BBox all = reach_box(box_of(shape));
  out.min = all.min;
  out.max = all.max;
  auto shared = std::make_shared<const Outline>(std::move(out));
  cache.insert(key, shared);
  return shared;
}

bool joined(const Shape& a, std::uint64_t key_a, const Shape& b, std::uint64_t key_b) {
  const std::pair<std::uint64_t, std::uint64_t> pair{std::min(key_a, key_b), std::max(key_a, key_b)};
  if (const bool* hit = joined_cache().find(pair)) return *hit;
  const auto oa = outline_of(a, key_a);
  const auto ob = outline_of(b, key_b);
  const bool answer = [&] {
    if (!boxes_overlap(oa->min, oa->max, ob->min, ob->max)) return false;
    for (const Box& ba : oa->boxes)
      for (const Box& bb : ob->boxes)
        if (boxes_overlap(ba.min, ba.max, bb.min, bb.max)) return true;
    if (const auto p = first_point(a); p && geom::point_in_rings(*p, b)) return true;
    const auto q = first_point(b);
    return q && geom::point_in_rings(*q, a);
  }();
  joined_cache().insert(pair, answer);
  return answer;
}

geom::BBox reach_window(std::span<const Pt> path) {
  geom::BBox window;
  for (const Pt p : path) window.include(p);
  if (!path.empty()) {
    const double w = path.size() < 2 ? 3.0 : 3.0 + Pt::dist(path.front(), path.back()) / 2.0;
    window.min -= Pt{w, w};
    window.max += Pt{w, w};
  }
  return window;
}

geom::BBox reach_box(const geom::BBox& box) {
  const Pt grow{0.5, 0.5};
  return {box.min - grow, box.max + grow};
}

std::vector<Shape> reachable(std::vector<Shape> shapes, std::span<const Pt> path, std::span<const Shape> others) {
  const std::size_t n = shapes.size();
  std::vector<std::uint64_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = shape_key(shapes[i]);
  std::vector<std::pair<const Shape*, std::uint64_t>> rest;
  for (const Shape& o : others) {
    if (!o.empty()) rest.emplace_back(&o, shape_key(o));
  }

  const geom::BBox window = reach_window(path);

  std::vector<std::shared_ptr<const Outline>> outlines(n);
  std::vector<unsigned char> near(n, 0);
  for (std::size_t j = 0; j < n; ++j) {
    outlines[j] = outline_of(shapes[j], keys[j]);
    if (path.empty()) {
      near[j] = 1;
      continue;
    }
    const Outline& o = *outlines[j];
    if (!boxes_overlap(window.min, window.max, o.min, o.max)) continue;
    const bool box_hit = std::any_of(o.boxes.begin(), o.boxes.end(),
                                     [&](const Box& b) { return boxes_overlap(window.min, window.max, b.min, b.max); });
    near[j] = box_hit || std::any_of(path.begin(), path.end(), [&](Pt p) { return geom::point_in_rings(p, shapes[j]); })
                  ? 1
                  : 0;
  }

  std::vector<unsigned char> visited(n, 0);
  std::vector<std::size_t> stack;
  for (std::size_t j = 0; j < n; ++j) {
    if (near[j] == 0) continue;
    const Outline& o = *outlines[j];
    const bool touched = std::any_of(path.begin(), path.end(), [&](Pt p) {
      if (!in_box(p, o.min, o.max)) return false;
      return std::any_of(o.boxes.begin(), o.boxes.end(), [&](const Box& b) { return in_box(p, b.min, b.max); }) ||
             geom::point_in_rings(p, shapes[j]);
    });
    const bool joins_other = !touched && std::any_of(rest.begin(), rest.end(), [&](const auto& other) {
      return joined(shapes[j], keys[j], *other.first, other.second);
    });
    if (touched || joins_other) {
      visited[j] = 1;
      stack.push_back(j);
    }
  }
  while (!stack.empty()) {
    const std::size_t k = stack.back();
    stack.pop_back();
    for (std::size_t p = 0; p < n; ++p) {
      if (visited[p] != 0 || near[p] == 0) continue;
      if (joined(shapes[k], keys[k], shapes[p], keys[p])) {
        visited[p] = 1;
        stack.push_back(p);
      }
    }
  }

  std::vector<Shape> out;
  for (std::size_t j = 0; j < n; ++j) {
    if (visited[j] != 0) out.push_back(std::move(shapes[j]));
  }
  return out;
}

namespace {

// `union_all` of shapes whose keys, and their order, are known already. The union's key
// comes from the shapes' own keys, which also find each shape resolved. The shapes are
// taken in the order of their keys: the union is the same region in any order, but the
// sweep's rounding and its rings' order need not be, and a union kept should serve every
// order the same shapes are gathered in. Empty shapes add nothing.
Rings unite(std::span<const Shape> shapes, const KeyOrder& order) {
  std::size_t count = 0;
  for (const Shape& s : shapes) {
    if (!s.empty()) ++count;
  }
  Hasher h;
  h.count(count);
  for (const std::size_t i : order.index) {
    if (!shapes[i].empty()) h.word(order.keys[i]);
  }
  const std::uint64_t key = h.finish();
  if (const Rings* hit = union_cache().find(key)) return *hit;
  static SharedRings kept;
  if (const auto shared = kept.find(key)) {
    union_cache().insert(key, *shared);
    return *shared;
  }
  // Each shape resolved on its own, outer boundaries one way and holes the other, so
  // that the winding of all of them together is positive just where some shape lies:
  // one sweep unites them all, where one union after another swept the growing result
  // again for every shape.
  Rings all;
  for (const std::size_t i : order.index) {
    if (shapes[i].empty()) continue;
    const std::shared_ptr<const Rings> resolved = resolved_shape(shapes[i], order.keys[i]);
    all.insert(all.end(), resolved->begin(), resolved->end());
  }
  Rings result = count == 1 ? std::move(all) : polyops::from_nonzero(all);
  kept.insert(key, std::make_shared<const Rings>(result));
  union_cache().insert(key, result);
  return result;
}

}  // namespace

Rings union_all(std::vector<Shape> shapes) { return unite(shapes, key_order(shapes)); }

bool beyond_reach(std::span<const Shape> shapes, Pt p) {
  // The grown region's round joins are chords of the true circle and its points are
  // snapped to a grid far finer than a micrometre, so it stays within 0.5 mm of the
  // shapes' edges; 10 micrometres more keeps every point the router could reach.
  constexpr double reach = allowed_growth_mm + 0.01;
  constexpr double reach2 = reach * reach;
  for (const Shape& shape : shapes) {
    for (const Ring& ring : shape) {
      const std::size_t n = ring.size();
      for (std::size_t j = 0; j < n; ++j) {
        const Pt a = ring[j];
        const Pt b = ring[j + 1 < n ? j + 1 : 0];
        // A point that is not finite leaves the union to the full answer.
        if (!std::isfinite(a.x + a.y + b.x + b.y)) return false;
        // Edges whose box lies further than the reach are passed without a distance.
        if (std::fmin(a.x, b.x) - reach > p.x || std::fmax(a.x, b.x) + reach < p.x ||
            std::fmin(a.y, b.y) - reach > p.y || std::fmax(a.y, b.y) + reach < p.y)
          continue;
        const Pt ab = b - a;
        const Pt ap = p - a;
        const double len2 = ab.x * ab.x + ab.y * ab.y;
        const double t = len2 > 0.0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0, 1.0) : 0.0;
        const double dx = ap.x - ab.x * t;
        const double dy = ap.y - ab.y * t;
        if (!(dx * dx + dy * dy > reach2)) return false;
      }
    }
    if (geom::point_in_rings(p, shape)) return false;
  }
  return true;
}

namespace {

// Whether an inset of the rings can be told: a coordinate that is not finite, or too
// large for any computation grid, leaves a covering with no inset, and so nothing hidden.
bool insettable(const Rings& rings) {
  constexpr double largest = 0x1p500;
  for (const Ring& r : rings)
    for (const Pt p : r)
      if (!(std::fabs(p.x) <= largest && std::fabs(p.y) <= largest)) return false;
  return true;
}

}  // namespace

double shown_length(std::span<const Pt> route, const Rings& covering) {
  if (route.size() < 2) return 0.0;
  const bool any_hidden = insettable(covering);
  // A sample is hidden inside the covering's inset: in the covering, with no edge nearer
  // than the inset. Only the edges near the route can be that near.
  geom::BBox reach;
  for (const Pt p : route) reach.include(p);
  reach.min -= Pt{hidden_inset_mm, hidden_inset_mm};
  reach.max += Pt{hidden_inset_mm, hidden_inset_mm};
  std::vector<std::pair<Pt, Pt>> near;
  for (const Ring& r : covering) {
    const std::size_t m = r.size();
    for (std::size_t j = 0; j < m; ++j) {
      const Pt a = r[j];
      const Pt b = r[j + 1 < m ? j + 1 : 0];
      if (std::fmax(a.x, b.x) < reach.min.x || std::fmin(a.x, b.x) > reach.max.x ||
          std::fmax(a.y, b.y) < reach.min.y || std::fmin(a.y, b.y) > reach.max.y)
        continue;
      near.emplace_back(a, b);
    }
  }
  const auto hidden = [&](Pt p) {
    if (!any_hidden) return false;
    for (const auto& [a, b] : near) {
      if (!(geom::dist_to_segment(p, a, b) >= hidden_inset_mm)) return false;
    }
    return geom::point_in_rings(p, covering);
  };
  double shown = 0.0;
  for (std::size_t i = 1; i < route.size(); ++i) {
    const Pt a = route[i - 1];
    const Pt b = route[i];
    const double len = Pt::dist(a, b);
    const std::int64_t n = samples_for(4.0, len);
    const double nd = static_cast<double>(n);
    std::int64_t outside = 0;
    for (std::int64_t k = 0; k < n; ++k) {
      const Pt p = a + (b - a) * ((static_cast<double>(k) + 0.5) / nd);
      if (!hidden(p)) ++outside;
    }
    shown += static_cast<double>(outside) * len / nd;
  }
  return shown;
}

namespace {

double side(Pt a, Pt b, Pt p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// The distance between two segments: none apart from where they meet or cross.
double segments_distance(Pt a, Pt b, Pt c, Pt d) {
  const double s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
  if (((s1 < 0.0 && s2 > 0.0) || (s1 > 0.0 && s2 < 0.0)) && ((s3 < 0.0 && s4 > 0.0) || (s3 > 0.0 && s4 < 0.0))) return 0.0;
  return std::fmin(std::fmin(geom::dist_to_segment(a, c, d), geom::dist_to_segment(b, c, d)),
                   std::fmin(geom::dist_to_segment(c, a, b), geom::dist_to_segment(d, a, b)));
}

// The edges of some shapes filed by cells as wide as the distance asked about, so that
// which shapes come that near each other or a point is found without comparing every
// pair of edges.
class EdgeGrid {
 public:
  // False when a coordinate is not finite or lies beyond `far` mm, or the cells would be
  // too many: the question is then left to the general way.
  bool make(std::span<const Shape* const> shapes, double reach) {
    reach_ = reach;
    shapes_ = shapes;
    const std::size_t n = shapes.size();
    boxes_.assign(n, geom::BBox{});
    std::size_t points = 0;
    for (const Shape* shape : shapes)
      for (const Ring& ring : *shape) points += ring.size();
    edges_.reserve(points);
    for (std::size_t s = 0; s < n; ++s) {
      for (const Ring& ring : *shapes[s]) {
        const std::size_t m = ring.size();
        for (std::size_t j = 0; j < m; ++j) {
          const Pt a = ring[j];
          const Pt b = ring[j + 1 < m ? j + 1 : 0];
          if (!sane(a) || !sane(b)) return false;
          edges_.push_back({a, b, static_cast<std::uint32_t>(s)});
          boxes_[s].include(a);
        }
      }
    }
    if (edges_.empty()) return false;
    for (const auto& b : boxes_) all_.merge(b);
    if (!fits(all_, reach)) return false;
    cell_ = cell_for(reach);
    cols_ = count_of(all_.max.x - all_.min.x, cell_);
    rows_ = count_of(all_.max.y - all_.min.y, cell_);
    // The cells' lists one after another, counted first and then written in edge order,
    // so that a cell lists its edges shape by shape.
    const auto each_cell = [&](auto&& take) {
      for (std::size_t e = 0; e < edges_.size(); ++e) {
        const Edge& g = edges_[e];
        const std::size_t c0 = col_of(std::min(g.a.x, g.b.x)), c1 = col_of(std::max(g.a.x, g.b.x));
        for (std::size_t r = row_of(std::min(g.a.y, g.b.y)); r <= row_of(std::max(g.a.y, g.b.y)); ++r)
          for (std::size_t c = c0; c <= c1; ++c) take(c + cols_ * r, e);
      }
    };
    first_.assign(cols_ * rows_ + 1, 0);
    each_cell([&](std::size_t cell, std::size_t) { ++first_[cell + 1]; });
    for (std::size_t k = 0; k + 1 < first_.size(); ++k) first_[k + 1] += first_[k];
    listed_.resize(first_.back());
    std::vector<std::size_t> next(first_.begin(), first_.end() - 1);
    each_cell([&](std::size_t cell, std::size_t e) { listed_[next[cell]++] = static_cast<std::uint32_t>(e); });
    return true;
  }

  static bool sane(Pt p) { return std::abs(p.x) <= far && std::abs(p.y) <= far; }

  // Whether the cells over a box of points (not empty) for this reach stay few enough
  // for a grid to be made.
  static bool fits(const geom::BBox& all, double reach) {
    const double cell = cell_for(reach);
    return count_of(all.max.x - all.min.x, cell) * count_of(all.max.y - all.min.y, cell) <= std::size_t{1} << 22;
  }

  // note(i, j, d) for shapes i < j that come within the reach, d the nearest their edges
  // come (0 where they meet), and note(i, j, 0) where one lies inside the other; a pair
  // may be told more than once, each time nearer, and once it is told `enough` or less,
  // no more.
  template <class Note>
  void pairs(Note&& note, double enough = 0.0) const {
    pairs(note, [](std::size_t, std::size_t) { return false; }, enough);
  }

  // The same, passing over the pairs `skip(i, j)` says are of no more interest, such as
  // those already known to be joined.
  template <class Note, class Skip>
  void pairs(Note&& note, Skip&& skip, double enough = 0.0) const {
    // The nearest each pair's edges are known to come; a pair known to come `enough` near
    // is never measured again.
    std::unordered_map<std::uint64_t, double> nearest;
    for (std::size_t r = 0; r < rows_; ++r)
      for (std::size_t c = 0; c < cols_; ++c) {
        const auto here = cell(c + cols_ * r);
        for (std::size_t dr = r; dr <= std::min(r + 1, rows_ - 1); ++dr)
          for (std::size_t dc = c == 0 ? 0 : c - 1; dc <= std::min(c + 1, cols_ - 1); ++dc) {
            // Each pair of cells once: this one with itself, with the one to its right
            // and with the three below.
            if (dr == r && dc < c) continue;
            const auto there = cell(dc + cols_ * dr);
            const bool same = dr == r && dc == c;
            // A cell lists its edges shape by shape, so the edges of a pair of shapes
            // are taken together: none of one shape with itself, and a pair already
            // met or of no interest is passed over at once.
            for (std::size_t u0 = 0; u0 < here.size();) {
              const std::uint32_t sa = edges_[here[u0]].shape;
              std::size_t u1 = u0 + 1;
              while (u1 < here.size() && edges_[here[u1]].shape == sa) ++u1;
              for (std::size_t v0 = same ? u1 : 0; v0 < there.size();) {
                const std::uint32_t sb = edges_[there[v0]].shape;
                std::size_t v1 = v0 + 1;
                while (v1 < there.size() && edges_[there[v1]].shape == sb) ++v1;
                if (sa != sb && !skip(sa, sb)) {
                  double& known = nearest.try_emplace(pair_key(sa, sb), inf).first->second;
                  if (!(known <= enough)) measure(here, u0, u1, there, v0, v1, note, known, enough);
                }
                v0 = v1;
              }
              u0 = u1;
            }
          }
      }
    // A shape wholly inside another meets it without an edge coming near.
    const std::size_t n = shapes_.size();
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) {
        if (skip(i, j) || boxes_[i].is_empty() || boxes_[j].is_empty()) continue;
        if (const auto known = nearest.find(pair_key(i, j)); known != nearest.end() && known->second <= enough) continue;
        if (boxes_[i].max.x < boxes_[j].min.x || boxes_[j].max.x < boxes_[i].min.x ||
            boxes_[i].max.y < boxes_[j].min.y || boxes_[j].max.y < boxes_[i].min.y)
          continue;
        const auto pi = first_point(*shapes_[i]);
        const auto pj = first_point(*shapes_[j]);
        if ((pi && geom::point_in_rings(*pi, *shapes_[j])) || (pj && geom::point_in_rings(*pj, *shapes_[i])))
          note(i, j, 0.0);
      }
  }

  // Every edge of here[u0, u1) with every edge of there[v0, v1), two shapes' edges,
  // until they are found to come `enough` near: `known` is the nearest the pair is known
  // to come, and the pair is told when these edges come nearer, within the reach. Edges
  // whose boxes lie further apart than that cannot come nearer and are passed over; the
  // margin keeps the rounding of the box gap from passing over a nearer pair.
  template <class Note>
  void measure(std::span<const std::uint32_t> here, std::size_t u0, std::size_t u1,
               std::span<const std::uint32_t> there, std::size_t v0, std::size_t v1, Note& note,
               double& known, double enough) const {
    double best = known;
    for (std::size_t u = u0; u < u1 && !(best <= enough); ++u)
      for (std::size_t v = v0; v < v1; ++v) {
        const Edge& e = edges_[here[u]];
        const Edge& f = edges_[there[v]];
        // Coordinates are finite here (make), so the plain comparisons need no NaN care.
        const double ex0 = std::min(e.a.x, e.b.x), ex1 = std::max(e.a.x, e.b.x);
        const double ey0 = std::min(e.a.y, e.b.y), ey1 = std::max(e.a.y, e.b.y);
        const double fx0 = std::min(f.a.x, f.b.x), fx1 = std::max(f.a.x, f.b.x);
        const double fy0 = std::min(f.a.y, f.b.y), fy1 = std::max(f.a.y, f.b.y);
        if (ex0 - reach_ > fx1 || fx0 - reach_ > ex1 || ey0 - reach_ > fy1 || fy0 - reach_ > ey1) continue;
        const double gap = std::max(std::max(ex0 - fx1, fx0 - ex1), std::max(ey0 - fy1, fy0 - ey1));
        if (gap > best + 1e-9) continue;
        const double d = segments_distance(e.a, e.b, f.a, f.b);
        if (d < best) best = d;
        if (best <= enough) break;
      }
    const std::uint32_t a = edges_[here[u0]].shape, b = edges_[there[v0]].shape;
    if (best < known && best <= reach_) note(std::min(a, b), std::max(a, b), best);
    known = best;
  }

 private:
  struct Edge {
    Pt a, b;
    std::uint32_t shape;
  };
  static constexpr double far = 1e5;

  std::span<const std::uint32_t> cell(std::size_t k) const {
    return {listed_.data() + first_[k], listed_.data() + first_[k + 1]};
  }

  static double cell_for(double reach) { return std::fmax(reach, 1.0); }
  static std::size_t count_of(double extent, double cell) {
    return static_cast<std::size_t>(std::floor(extent / cell)) + 1;
  }

  static std::uint64_t pair_key(std::size_t i, std::size_t j) {
    return (static_cast<std::uint64_t>(std::min(i, j)) << 32) | std::max(i, j);
  }

  std::size_t col_of(double x) const {
    return static_cast<std::size_t>(
        std::clamp(std::floor((x - all_.min.x) / cell_), 0.0, static_cast<double>(cols_ - 1)));
  }
  std::size_t row_of(double y) const {
    return static_cast<std::size_t>(
        std::clamp(std::floor((y - all_.min.y) / cell_), 0.0, static_cast<double>(rows_ - 1)));
  }

  double reach_ = 0.0;
  std::span<const Shape* const> shapes_;
  std::vector<Edge> edges_;
  std::vector<geom::BBox> boxes_;
  geom::BBox all_;
  double cell_ = 1.0;
  std::size_t cols_ = 0;
  std::size_t rows_ = 0;
  std::vector<std::size_t> first_;     // where each cell's edges start in listed_, and the end
  std::vector<std::uint32_t> listed_;  // the edges of every cell, cell by cell
};

// What an edge grid tells of two shapes, as one over many shapes tells it of them: the
// nearest their edges come within the reach (at most `enough` once they come that near),
// 0 when one lies inside the other, infinity when they come no nearer than the reach.
// It depends on the two shapes alone, so each thread keeps it by the pair.
using GapCache = Cache<std::uint64_t, double>;

GapCache& gap_cache() {
  thread_local GapCache cache(65536);
  return cache;
}

double pair_gap(const Shape& a, std::uint64_t key_a, const Shape& b, std::uint64_t key_b, double reach,
                double enough) {
  const bool swap = key_b < key_a;
  Hasher h;
  h.word(0x67617073ULL);
  h.word(swap ? key_b : key_a);
  h.word(swap ? key_a : key_b);
  h.number(reach);
  h.number(enough);
  const std::uint64_t key = h.finish();
  if (const double* hit = gap_cache().find(key)) return *hit;
  const Shape* const two[] = {swap ? &b : &a, swap ? &a : &b};
  double gap = inf;
  EdgeGrid edges;
  if (edges.make(two, reach)) edges.pairs([&](std::size_t, std::size_t, double d) { gap = std::fmin(gap, d); }, enough);
  gap_cache().insert(key, gap);
  return gap;
}

// The nearest the shape's edges come to q within the reach, 0 when it holds q, infinity
// when none comes that near.
double gap_to(const Shape& shape, Pt q, double reach) {
  if (geom::point_in_rings(q, shape)) return 0.0;
  double best = inf;
  for (const Ring& ring : shape) {
    const std::size_t m = ring.size();
    for (std::size_t j = 0; j < m; ++j) {
      const Pt a = ring[j];
      const Pt b = ring[j + 1 < m ? j + 1 : 0];
      if (std::fmin(a.x, b.x) - reach > q.x || std::fmax(a.x, b.x) + reach < q.x ||
          std::fmin(a.y, b.y) - reach > q.y || std::fmax(a.y, b.y) + reach < q.y)
        continue;
      if (const double d = geom::dist_to_segment(q, a, b); d <= reach) best = std::fmin(best, d);
    }
  }
  return best;
}

// `shows_more_than` over shapes whose keys (`shape_key`) are known already.
bool shows_more_than_keyed(std::span<const Shape> shapes, std::span<const std::uint64_t> keys, Pt from, Pt to,
                           double limit) {
  // One sample of `shown_length` is at most 0.25 mm long, so a stretch that shows is
  // counted at least its length less that; a little more covers the rounding of the
  // union and its inset, which sit within a micrometre of the shapes. Far-off
  // coordinates would make the samples longer: EdgeGrid leaves those to the router.
  constexpr double slack = 0.25 + 1e-4;
  if (!(limit >= 0.0) || !std::isfinite(limit)) return false;
  if (!EdgeGrid::sane(from) || !EdgeGrid::sane(to)) return false;
  const std::size_t n = shapes.size();
  if (n == 0) return false;
  // A gap wider than this costs more than the limit on its own and never shortens a chain
  // that stays within it.
  const double reach = limit + slack;
  // What an edge grid over all the shapes would refuse.
  std::vector<geom::BBox> boxes(n);
  geom::BBox all;
  bool any_edge = false;
  for (std::size_t s = 0; s < n; ++s) {
    for (const Ring& ring : shapes[s]) {
      for (const Pt p : ring) {
        if (!EdgeGrid::sane(p)) return false;
        boxes[s].include(p);
      }
      any_edge = any_edge || !ring.empty();
    }
    all.merge(boxes[s]);
  }
  if (!any_edge || !EdgeGrid::fits(all, reach)) return false;
  // The nearest each pair of the shapes and the two ends comes, within the reach.
  const std::size_t ends = n + 2;  // the shapes, then `from` and `to`
  std::vector<std::vector<std::pair<std::size_t, double>>> next(ends);
  const auto note = [&](std::size_t i, std::size_t j, double d) {
    next[i].emplace_back(j, std::fmax(0.0, d - slack));
    next[j].emplace_back(i, std::fmax(0.0, d - slack));
  };
  // Pairs whose boxes lie further apart than the reach come no nearer; the others are
  // measured two by two, as a grid over them all would measure them. A pair as near as
  // the slack costs nothing to cross: how much nearer it comes is moot.
  for (std::size_t i = 0; i < n; ++i) {
    const geom::BBox& a = boxes[i];
    if (a.is_empty()) continue;
    for (std::size_t j = i + 1; j < n; ++j) {
      const geom::BBox& b = boxes[j];
      if (b.is_empty() || a.max.x + reach < b.min.x || b.max.x + reach < a.min.x || a.max.y + reach < b.min.y ||
          b.max.y + reach < a.min.y)
        continue;
      if (const double d = pair_gap(shapes[i], keys[i], shapes[j], keys[j], reach, slack); d <= reach) note(i, j, d);
    }
  }
  // The stretch from an end to the nearest hidden sample shows all along, but for the
  // half sample at its far end: a route starts and ends at its ends exactly. An end on
  // bare fabric is further from every hidden point than from any shape by the inset too,
  // as a hidden point lies that far inside the union.
  constexpr double end_slack = 0.125 + 1e-4;
  std::vector<double> gaps(n);
  for (const auto& [q, end] : {std::pair{from, n}, std::pair{to, n + 1}}) {
    double bare = inf;
    for (std::size_t s = 0; s < n; ++s) {
      gaps[s] = gap_to(shapes[s], q, reach);
      bare = std::fmin(bare, gaps[s]);
    }
    for (std::size_t s = 0; s < n; ++s) {
      const double d = bare > 0.0 ? std::fmax(gaps[s], bare + hidden_inset_mm) : gaps[s];
      if (d <= reach) note(end, s, d + slack - end_slack);
    }
  }
  if (const double d = Pt::dist(from, to); d <= reach) note(n, n + 1, d);
  // The cheapest chain of gaps from one end to the other, each counted less the slack.
  std::vector<double> dist(ends, inf);
  std::vector<unsigned char> settled(ends, 0);
  dist[n] = 0.0;
  while (true) {
    const std::size_t u = next_to_settle(dist, settled);
    if (u == no_pred) break;
    if (u == n + 1) return dist[u] > limit;
    if (dist[u] > limit) return true;
    settled[u] = 1;
    for (const auto& [v, w] : next[u]) dist[v] = std::fmin(dist[v], dist[u] + w);
  }
  return true;
}

}  // namespace

bool shows_more_than(std::span<const Shape> shapes, Pt from, Pt to, double limit) {
  std::vector<std::uint64_t> keys;
  keys.reserve(shapes.size());
  for (const Shape& shape : shapes) keys.push_back(shape_key(shape));
  return shows_more_than_keyed(shapes, keys, from, to, limit);
}

// ---- the router ----

void Grid::fill(const Rings& rings, std::uint8_t bits) {
  if (rows == 0) return;
  const auto row_y = [&](std::size_t r) { return origin.y + (static_cast<double>(r) + 0.5) * 0.25; };
  const auto crosses = [](double y, Pt a, Pt b) { return (y >= a.y) != (y >= b.y); };
  // The rows an edge may cross, from its extent, one row to spare on each side for the
  // rounding of the division; every row in it is then tested exactly as it stands. An
  // edge with an end that is not finite is tested on every row.
  const auto row_span = [&](Pt a, Pt b) -> std::pair<std::size_t, std::size_t> {
    if (!std::isfinite(a.y) || !std::isfinite(b.y)) return {0, rows - 1};
    const double lo = std::floor(4.0 * (std::fmin(a.y, b.y) - origin.y) - 0.5) - 1.0;
    const double hi = std::ceil(4.0 * (std::fmax(a.y, b.y) - origin.y) - 0.5) + 1.0;
    const double last = static_cast<double>(rows - 1);
    if (hi < 0.0 || lo > last) return {1, 0};
    return {static_cast<std::size_t>(std::fmax(lo, 0.0)), static_cast<std::size_t>(std::fmin(hi, last))};
  };
  // Each crossing is found once, with its row, then bucketed by row: counted, then
  // written in place. A row's crossings are sorted before they pair up, so the order
  // they are found in is free. Only the rows they lie on are walked: a router fills one
  // small shape after another into a raster of many rows. The buffers are kept between
  // fills.
  thread_local std::vector<std::pair<std::size_t, double>> found;
  thread_local std::vector<std::size_t> first;
  thread_local std::vector<std::size_t> next;
  thread_local std::vector<double> xs;
  found.clear();
  std::size_t top = rows;
  std::size_t bottom = 0;
  for (const Ring& ring : rings) {
    const std::size_t n = ring.size();
    for (std::size_t j = 1; j <= n; ++j) {
      const Pt a = ring[j - 1];
      const Pt b = ring[j % n];
      const auto [lo, hi] = row_span(a, b);
      for (std::size_t r = lo; r <= hi && lo <= hi; ++r) {
        const double y = row_y(r);
        if (!crosses(y, a, b)) continue;
        found.emplace_back(r, a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
        top = std::min(top, r);
        bottom = std::max(bottom, r);
      }
    }
  }
  if (top > bottom) return;
  const std::size_t span = bottom - top + 1;
  first.assign(span + 1, 0);
  for (const auto& [r, x] : found) ++first[r - top + 1];
  for (std::size_t k = 0; k < span; ++k) first[k + 1] += first[k];
  xs.resize(found.size());
  next.assign(first.begin(), first.end() - 1);
  for (const auto& [r, x] : found) xs[next[r - top]++] = x;
  for (std::size_t r = top; r <= bottom; ++r) {
    const auto begin = xs.begin() + static_cast<std::ptrdiff_t>(first[r - top]);
    const auto end = xs.begin() + static_cast<std::ptrdiff_t>(first[r - top + 1]);
    std::sort(begin, end, zorl::core::TotalLess{});
    for (auto k = begin; k + 1 < end; k += 2) {
      const auto hi_cell = saturate_cast<std::int64_t>(std::floor(4.0 * (*(k + 1) - origin.x) - 0.5));
      if (hi_cell < 0) continue;
      const auto lo_cell =
          std::max<std::int64_t>(0, saturate_cast<std::int64_t>(std::ceil(4.0 * (*k - origin.x) - 0.5)));
      const std::int64_t last = std::min<std::int64_t>(hi_cell, static_cast<std::int64_t>(cols) - 1);
      for (std::int64_t c = lo_cell; c <= last; ++c) cells[static_cast<std::size_t>(c) + cols * r] |= bits;
    }
  }
}

void Grid::clear_near(const Rings& rings, double d, std::uint8_t bits) {
  if (rows == 0 || cols == 0 || !(d > 0.0)) return;
  const std::uint8_t keep = static_cast<std::uint8_t>(~bits);
  // The first and last index whose cell centre lies in [lo, hi] on an axis of n cells.
  const auto span = [](double lo, double hi, double from, std::size_t n) -> std::pair<std::size_t, std::size_t> {
    const double first = std::fmax(std::ceil(4.0 * (lo - from) - 0.5), 0.0);
    const double last = std::fmin(std::floor(4.0 * (hi - from) - 0.5), static_cast<double>(n) - 1.0);
    if (!(first <= last)) return {1, 0};
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
  };
  for (const Ring& ring : rings) {
    const std::size_t n = ring.size();
    for (std::size_t j = 0; j < n; ++j) {
      const Pt a = ring[j];
      const Pt b = ring[j + 1 < n ? j + 1 : 0];
      if (!std::isfinite(a.x + a.y + b.x + b.y)) continue;
      const auto [r0, r1] = span(std::fmin(a.y, b.y) - d, std::fmax(a.y, b.y) + d, origin.y, rows);
      for (std::size_t r = r0; r <= r1 && r0 <= r1; ++r) {
        const double y = origin.y + (static_cast<double>(r) + 0.5) * 0.25;
        // The stretch of the edge within d of this row bounds the cells in reach of it.
        double x0 = std::fmin(a.x, b.x);
        double x1 = std::fmax(a.x, b.x);
        if (a.y != b.y) {
          const double ta = std::clamp((y - d - a.y) / (b.y - a.y), 0.0, 1.0);
          const double tb = std::clamp((y + d - a.y) / (b.y - a.y), 0.0, 1.0);
          const double xa = a.x + (b.x - a.x) * ta;
          const double xb = a.x + (b.x - a.x) * tb;
          x0 = std::fmin(xa, xb);
          x1 = std::fmax(xa, xb);
        }
        const auto [c0, c1] = span(x0 - d, x1 + d, origin.x, cols);
        for (std::size_t c = c0; c <= c1 && c0 <= c1; ++c) {
          std::uint8_t& cell = cells[c + cols * r];
          if ((cell & bits) == 0) continue;
          const Pt centre{origin.x + (static_cast<double>(c) + 0.5) * 0.25, y};
          if (geom::dist_to_segment(centre, a, b) < d) cell &= keep;
        }
      }
    }
  }
}

namespace {

class Router {
 public:
  // The allowed region as several ring sets together, each read on its own; travel is
  // hidden inside `covering` at least `hidden_inset` from its edges, and only where it
  // is allowed.
  Router(std::span<const Rings* const> allowed, const Rings& covering, double hidden_inset) {
    geom::BBox box;
    for (const Rings* g : allowed) box.merge(box_of(*g));
    const Raster r = Raster::over(box);
    raster_ = r;
    grid_.origin = r.origin;
    grid_.cols = r.cols;
    grid_.rows = r.rows;
    grid_.cells.assign(r.cols * r.rows, 0);
    for (const Rings* g : allowed) grid_.fill(*g, Grid::allowed);
    // The inset's cells straight from the edges: a centre is in the inset when it lies
    // in the covering and no edge comes nearer than the inset, which is what an inset
    // polygon would tell of it, without the polygon.
    if (insettable(covering)) {
      grid_.fill(covering, Grid::hidden);
      grid_.clear_near(covering, hidden_inset, Grid::hidden);
    }
    for (std::uint8_t& cell : grid_.cells) {
      if ((cell & Grid::allowed) == 0) cell = 0;
    }
  }

  // Whether a and b lie on allowed cells joined by allowed cells, neighbours across a
  // side or a corner. A sight line samples at most an eighth of a millimetre apart, so
  // the cells it passes join in this way: ends not joined so are joined by no chain of
  // sight lines either.
  bool joined(Pt a, Pt b) const {
    const auto from = raster_.cell(a);
    const auto to = raster_.cell(b);
    const auto& cells = grid_.cells;
    if (!from || !to || (cells[*from] & Grid::allowed) == 0 || (cells[*to] & Grid::allowed) == 0) return false;
    std::vector<unsigned char> seen(cells.size(), 0);
    std::vector<std::size_t> open{*from};
    seen[*from] = 1;
    const std::size_t cols = grid_.cols;
    const std::size_t rows = grid_.rows;
    while (!open.empty()) {
      const std::size_t k = open.back();
      if (k == *to) return true;
      open.pop_back();
      const std::size_t c = k % cols;
      const std::size_t r = k / cols;
      for (std::size_t rr = r == 0 ? 0 : r - 1; rr <= r + 1 && rr < rows; ++rr)
        for (std::size_t cc = c == 0 ? 0 : c - 1; cc <= c + 1 && cc < cols; ++cc) {
          const std::size_t j = cc + cols * rr;
          if (seen[j] != 0 || (cells[j] & Grid::allowed) == 0) continue;
          seen[j] = 1;
          open.push_back(j);
        }
    }
    return false;
  }

  std::uint8_t flags(Pt p) const {
    const auto c = raster_.cell(p);
    return c ? grid_.cells[*c] : std::uint8_t{0};
  }

  std::uint64_t samples() const { return samples_; }

  bool sight(Pt a, Pt b) const {
    const std::int64_t n = samples_for(8.0, Pt::dist(a, b));
    samples_ += static_cast<std::uint64_t>(n) + 1;
    const double nd = static_cast<double>(n);
    for (std::int64_t i = 0; i < n; ++i) {
      if ((flags(a + (b - a) * (static_cast<double>(i) / nd)) & Grid::allowed) == 0) return false;
    }
    return (flags(b) & Grid::allowed) != 0;
  }

  double weighted(Pt a, Pt b) const { return weighted(a, b, Pt::dist(a, b)); }

  // The length of a to b, `len`, weighted by what shows along it: never less than `len`.
  double weighted(Pt a, Pt b, double len) const {
    const std::int64_t m = samples_for(4.0, len);
    samples_ += static_cast<std::uint64_t>(m) + 1;
    const double md = static_cast<double>(m);
    std::int64_t shown = 0;
    for (std::int64_t k = 0; k <= m; ++k) {
      if ((flags(a + (b - a) * (static_cast<double>(k) / md)) & Grid::hidden) == 0) ++shown;
    }
    return len * (1.0 + 3.0 * static_cast<double>(shown) / (md + 1.0));
  }

  // Counts the samples `weighted` takes over a segment of length `len` without taking
  // them, for a search that needs no weight where the length alone rules a way out.
  void count_weighted(double len) const { samples_ += static_cast<std::uint64_t>(samples_for(4.0, len)) + 1; }

 private:
  Raster raster_;
  Grid grid_;
  mutable std::uint64_t samples_ = 0;
};

std::optional<Route> search(Pt from, Pt to, const Router& router, const Rings& node_rings, const Rings& inset_cover,
                            std::uint64_t& samples);

// What a travel question over one cover needs of it whatever its ends: the union, the
// union grown, the islands it falls into and, per island, the union cut to it and its
// inset, with the boxes of every ring. A question then looks only at the rings near its
// ends and its island, so that many questions over one large cover, such as the travel
// between the parts of a long line of letters inside the line itself, cost what their
// own letters cost instead of the whole line each.
struct Prepared {
  Rings a;  // the union of the covering and the passable areas
  Rings g;  // a grown by allowed_growth_mm
  std::vector<geom::BBox> a_boxes, g_boxes;
  // Of g when it falls into more than one island; none otherwise.
  std::vector<polyops::Island> islands;
  std::vector<geom::BBox> island_boxes;
  struct Part {
    Rings a;  // the union cut to the island
    std::shared_ptr<const Rings> own;  // its node inset
    bool is_covering = false;
  };
  std::vector<std::optional<Part>> parts;  // per island, or one for the whole when none
  // Whether every point of the cover can be computed with: only then does a ring far
  // from a question leave its answer alone, and only then is the covering cut.
  bool local = false;
  std::vector<geom::BBox> covering_boxes;
  std::shared_ptr<const Rings> inset_cover;  // node inset of the covering, on first need
  std::vector<geom::BBox> inset_boxes;
};

std::vector<geom::BBox> ring_boxes(const Rings& rings) {
  std::vector<geom::BBox> out(rings.size());
  for (std::size_t i = 0; i < rings.size(); ++i)
    for (const Pt p : rings[i]) out[i].include(p);
  return out;
}

bool box_holds(const geom::BBox& b, Pt p, double margin) {
  return b.min.x - margin <= p.x && p.x <= b.max.x + margin && b.min.y - margin <= p.y && p.y <= b.max.y + margin;
}

bool boxes_meet(const geom::BBox& a, const geom::BBox& b, double margin) {
  return a.min.x - margin <= b.max.x && b.min.x <= a.max.x + margin && a.min.y - margin <= b.max.y &&
         b.min.y <= a.max.y + margin;
}

// The rings whose box meets `box` grown by `margin`, in their order.
Rings rings_near(const Rings& rings, const std::vector<geom::BBox>& boxes, const geom::BBox& box, double margin) {
  Rings out;
  for (std::size_t i = 0; i < rings.size(); ++i)
    if (boxes_meet(boxes[i], box, margin)) out.push_back(rings[i]);
  return out;
}

// The rings whose box holds p (within `margin`), in their order: for a cover of finite
// points the even-odd answer at p and every edge within `margin` of it are theirs.
Rings rings_at(const Rings& rings, const std::vector<geom::BBox>& boxes, Pt p, double margin) {
  Rings out;
  for (std::size_t i = 0; i < rings.size(); ++i)
    if (box_holds(boxes[i], p, margin)) out.push_back(rings[i]);
  return out;
}

std::shared_ptr<Prepared> prepare(const Cover& cover) {
  auto p = std::make_shared<Prepared>();
  std::vector<Shape> parts;
  parts.push_back(cover.covering);
  parts.push_back(cover.passable);
  p->a = union_all(std::move(parts));
  p->local = insettable(cover.covering) && insettable(cover.passable);
  if (p->a.empty()) return p;
  p->g = offset(p->a, allowed_growth_mm);
  p->a_boxes = ring_boxes(p->a);
  p->g_boxes = ring_boxes(p->g);
  p->covering_boxes = ring_boxes(cover.covering);
  // The grown region may fall apart into islands; travel must stay on one.
  double largest = -1.0;
  double sign = 1.0;
  for (const Ring& r : p->g) {
    const double area = signed_area(r);
    if (std::abs(area) >= largest) {
      largest = std::abs(area);
      sign = area < 0.0 ? -1.0 : 1.0;
    }
  }
  const auto same_sign = std::count_if(p->g.begin(), p->g.end(), [&](const Ring& r) {
    return (signed_area(r) < 0.0 ? -1.0 : 1.0) == sign;
  });
  if (same_sign >= 2) {
    std::vector<polyops::Island> islands = polyops::islands(p->g);
    if (islands.size() > 1) {
      p->islands = std::move(islands);
      for (const polyops::Island& is : p->islands) {
        geom::BBox b;
        for (const Ring& r : is)
          for (const Pt q : r) b.include(q);
        p->island_boxes.push_back(b);
      }
    }
  }
  p->parts.resize(std::max<std::size_t>(p->islands.size(), 1));
  return p;
}

// The prepared covers of this thread's latest questions, by the cover's key.
std::shared_ptr<Prepared> prepared(const Cover& cover, std::uint64_t key) {
  thread_local std::vector<std::pair<std::uint64_t, std::shared_ptr<Prepared>>> kept;
  for (const auto& [k, p] : kept)
    if (k == key) return p;
  if (kept.size() >= 8) kept.erase(kept.begin());
  kept.emplace_back(key, prepare(cover));
  return kept.back().second;
}

std::optional<Route> find_route(Pt from, Pt to, const Cover& cover, std::uint64_t cover_key, std::uint64_t& samples) {
  const std::shared_ptr<Prepared> prep = prepared(cover, cover_key);
  Prepared& p = *prep;
  if (p.a.empty()) return std::nullopt;
  constexpr double reach = allowed_growth_mm + 0.01;
  const auto beyond = [&](Pt q) {
    if (!p.local) {
      const Shape allowed[] = {p.a};
      return beyond_reach(allowed, q);
    }
    const Shape near[] = {rings_at(p.a, p.a_boxes, q, reach)};
    return beyond_reach(near, q);
  };
  if (beyond(from) || beyond(to)) return std::nullopt;
  // A crossing may round a hair past its ring's box: the boxes are taken a hair wider.
  const auto hair = [](Pt q) { return 1e-9 * (1.0 + std::fabs(q.x) + std::fabs(q.y)); };
  const auto in_grown = [&](Pt q) {
    return p.local ? geom::point_in_rings(q, rings_at(p.g, p.g_boxes, q, hair(q))) : geom::point_in_rings(q, p.g);
  };
  if (!in_grown(from) || !in_grown(to)) return std::nullopt;

  std::size_t island = 0;
  if (!p.islands.empty()) {
    const auto holding = [&](Pt q) {
      for (std::size_t i = 0; i < p.islands.size(); ++i) {
        if (p.local && !box_holds(p.island_boxes[i], q, hair(q))) continue;
        if (geom::point_in_rings(q, p.islands[i])) return i;
      }
      return p.islands.size();
    };
    const std::size_t fi = holding(from);
    const std::size_t ti = holding(to);
    if (fi == p.islands.size() || ti == p.islands.size() || fi != ti) return std::nullopt;
    island = fi;
  }
  const Rings& g = p.islands.empty() ? p.g : p.islands[island];
  std::optional<Prepared::Part>& part = p.parts[island];
  if (!part) {
    part.emplace();
    part->a = p.islands.empty() ? p.a : polyops::boolean(p.a, g, polyops::BoolOp::Intersection);
    part->own = node_inset(part->a);
    part->is_covering = part->a == cover.covering;
  }
  const auto whole_inset = [&] {
    if (!p.inset_cover) {
      p.inset_cover = node_inset(cover.covering);
      p.inset_boxes = ring_boxes(*p.inset_cover);
    }
    return p.inset_cover;
  };

  // Off the island nothing is allowed, so the covering is hidden only on it. Where the
  // cover's points all compute, only the rings near the island's raster can change a
  // cell of it, a turning point on it or the nearest inset edge within reach of an end.
  const geom::BBox raster_box = box_of(g);
  constexpr double near_raster = 3.0;
  const Rings* const grown_area[] = {&g};
  const Rings near_covering =
      p.local ? rings_near(cover.covering, p.covering_boxes, raster_box, near_raster) : Rings{};
  const Router router(grown_area, p.local ? near_covering : cover.covering, hidden_inset_mm);
  Rings node_rings = *part->own;
  // With nothing passable, the allowed region is often the covering itself, point for
  // point: its inset is then the one just made.
  if (part->is_covering) {
    node_rings.insert(node_rings.end(), part->own->begin(), part->own->end());
    return search(from, to, router, node_rings, *part->own, samples);
  }
  const auto inset = whole_inset();
  const Rings near_inset = p.local ? rings_near(*inset, p.inset_boxes, raster_box, near_raster) : *inset;
  node_rings.insert(node_rings.end(), near_inset.begin(), near_inset.end());
  return search(from, to, router, node_rings, near_inset, samples);
}

// The search over a prepared raster: a straight way when it is allowed and hidden all
// along, otherwise the shortest weighted way through the ends and the contour vertices.
std::optional<Route> search(Pt from, Pt to, const Router& router, const Rings& node_rings, const Rings& inset_cover,
                            std::uint64_t& samples) {
  // Counted on every way out, found or not.
  struct Count {
    const Router& r;
    std::uint64_t& total;
    ~Count() { total += r.samples(); }
  } count{router, samples};
  if (router.sight(from, to) && std::abs(router.weighted(from, to) - Pt::dist(from, to)) < 1e-9) {
    return Route{from, to};
  }

  const std::vector<Pt> vertices = contour_nodes(
      node_rings, {0.3, 0.8, 2.0}, 160, [&](Pt p) { return (router.flags(p) & Grid::allowed) != 0; });
  std::vector<Pt> nodes{from, to};
  if (const auto s = snap_point(from, inset_cover)) nodes.push_back(*s);
  if (const auto s = snap_point(to, inset_cover)) nodes.push_back(*s);
  nodes.insert(nodes.end(), vertices.begin(), vertices.end());

  const std::size_t n = nodes.size();
  std::vector<double> dist(n, inf);
  std::vector<std::size_t> pred(n, no_pred);
  std::vector<unsigned char> settled(n, 0);
  dist[0] = 0.0;
  while (true) {
    const std::size_t u = next_to_settle(dist, settled);
    if (u == no_pred || u == 1) break;
    if (router.samples() > route_sample_limit) return std::nullopt;
    settled[u] = 1;
    for (std::size_t v = 0; v < n; ++v) {
      if (v == u || settled[v] != 0) continue;
      // A weight lies between the length and four times it. So a way no shorter than v's
      // present one is passed over unweighted, and a way to a node not reached yet is
      // weighted only once it is in sight. The samples of a weight not taken still count
      // towards the limit, which then falls where it always has.
      const double len = Pt::dist(nodes[u], nodes[v]);
      if (!(dist[v] > dist[u] + len)) {
        router.count_weighted(len);
        continue;
      }
      if (dist[v] == inf && std::isfinite(dist[u] + 4.0 * len)) {
        if (router.sight(nodes[u], nodes[v])) {
          dist[v] = dist[u] + router.weighted(nodes[u], nodes[v], len);
          pred[v] = u;
        } else {
          router.count_weighted(len);
        }
        continue;
      }
      const double candidate = dist[u] + router.weighted(nodes[u], nodes[v], len);
      if (dist[v] > candidate && router.sight(nodes[u], nodes[v])) {
        dist[v] = candidate;
        pred[v] = u;
      }
    }
  }
  if (!(dist[1] < inf)) return std::nullopt;
  return chain_back(pred, nodes);
}

}  // namespace

std::optional<Route> route_cached(Pt from, Pt to, const Cover& cover) {
  std::uint64_t samples = 0;
  return route_cached(from, to, cover, samples);
}

std::optional<Route> route_cached(Pt from, Pt to, const Cover& cover, std::uint64_t& samples) {
  Hasher c;
  c.rings(cover.covering);
  c.rings(cover.passable);
  const std::uint64_t cover_key = c.finish();
  Hasher h;
  h.point(from);
  h.point(to);
  h.word(cover_key);
  const std::uint64_t key = h.finish();
  if (const CachedRoute* hit = known_route(key)) {
    samples += hit->samples;
    return hit->route;
  }
  std::uint64_t spent = 0;
  std::optional<Route> answer = find_route(from, to, cover, cover_key, spent);
  samples += spent;
  keep_route(key, CachedRoute{answer, spent});
  return answer;
}

std::size_t route_cache_size() { return route_cache().size(); }

namespace {

// A shape grown by the router's growth, with what the edge grid would check of it.
struct Grown {
  Rings rings;
  geom::BBox box;     // of its points; empty when it has none
  bool sane = true;   // every point within the edge grid's range
};

using GrownCache = Cache<std::uint64_t, std::shared_ptr<const Grown>>;
using MeetCache = Cache<std::pair<std::uint64_t, std::uint64_t>, bool, PairHash>;

GrownCache& grown_cache() {
  thread_local GrownCache cache(4096);
  return cache;
}

MeetCache& meet_cache() {
  thread_local MeetCache cache(65536);
  return cache;
}

// The shape grown by the router's growth, kept per thread by its geometry: the same
// object's area is asked about by every travel that may cross it.
std::shared_ptr<const Grown> grown(const Shape& shape, std::uint64_t key) {
  if (const auto* hit = grown_cache().find(key)) return *hit;
  Grown made;
  made.rings = offset(shape, allowed_growth_mm);
  for (const Ring& ring : made.rings)
    for (const Pt q : ring) {
      made.box.include(q);
      made.sane = made.sane && EdgeGrid::sane(q);
    }
  auto shared = std::make_shared<const Grown>(std::move(made));
  grown_cache().insert(key, shared);
  return shared;
}

// Whether two grown shapes meet: an edge of one touches or crosses an edge of the other,
// or one lies inside the other. It depends on the two alone, so it is kept per thread by
// their keys: the same objects' areas meet again in many travels' questions.
bool grown_meet(const Grown& a, std::uint64_t key_a, const Grown& b, std::uint64_t key_b) {
  const std::pair<std::uint64_t, std::uint64_t> pair{std::min(key_a, key_b), std::max(key_a, key_b)};
  if (const bool* hit = meet_cache().find(pair)) return *hit;
  bool met = false;
  const Shape* const two[] = {&a.rings, &b.rings};
  EdgeGrid edges;
  // Only a shape without points leaves the grid nothing to hold, and it meets nothing.
  if (edges.make(two, 0.0)) {
    edges.pairs([&](std::size_t, std::size_t, double d) { met = met || d == 0.0; },
                [&](std::size_t, std::size_t) { return met; });
  }
  meet_cache().insert(pair, met);
  return met;
}

std::size_t find_root(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// The shapes grown by the router's growth that make up the island holding both ends of
// a travel across them.
struct EndsIsland {
  std::vector<std::shared_ptr<const Grown>> kept;  // holds what `allowed` points at
  std::vector<const Rings*> allowed;               // the island's grown shapes, in order
  bool whole = false;                              // every grown shape lies on it
};

// The island of the ends: none when that cannot be told this way (coordinates beyond the
// edge grid's range, or a grid too large), an empty answer when the ends lie on no island
// or on two. Growing the union is growing each shape and uniting them; the union is never
// made, as the raster takes each grown shape in turn and its islands are the groups of
// grown shapes that meet. It depends on the shapes alone, so it is found before their
// union is made: ends apart need no union at all.
std::optional<std::optional<EndsIsland>> ends_island(Pt from, Pt to, std::span<const Shape> shapes,
                                                     std::span<const std::uint64_t> shape_keys) {
  EndsIsland out;
  std::vector<std::uint64_t> keys;
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    if (shapes[s].empty()) continue;
    keys.push_back(shape_keys[s]);
    out.kept.push_back(grown(shapes[s], keys.back()));
  }
  const std::size_t n = out.kept.size();
  // What an edge grid over all of them would refuse.
  geom::BBox all;
  for (const auto& g : out.kept) {
    if (!g->sane) return std::nullopt;
    all.merge(g->box);
  }
  if (all.is_empty() || !EdgeGrid::fits(all, 0.0)) return std::nullopt;
  std::vector<std::size_t> parent(n);
  for (std::size_t i = 0; i < n; ++i) parent[i] = i;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const geom::BBox& a = out.kept[i]->box;
      const geom::BBox& b = out.kept[j]->box;
      if (a.is_empty() || b.is_empty() || a.max.x < b.min.x || b.max.x < a.min.x || a.max.y < b.min.y ||
          b.max.y < a.min.y)
        continue;
      if (find_root(parent, i) == find_root(parent, j)) continue;
      if (grown_meet(*out.kept[i], keys[i], *out.kept[j], keys[j])) parent[find_root(parent, i)] = find_root(parent, j);
    }
  const auto island_of = [&](Pt q) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < n; ++i) {
      if (geom::point_in_rings(q, out.kept[i]->rings)) return find_root(parent, i);
    }
    return std::nullopt;
  };
  const auto fi = island_of(from);
  const auto ti = island_of(to);
  if (!fi || !ti || *fi != *ti) return std::optional<EndsIsland>{};
  for (std::size_t k = 0; k < n; ++k) {
    if (find_root(parent, k) == *fi) out.allowed.push_back(&out.kept[k]->rings);
  }
  out.whole = out.allowed.size() == n;
  return out;
}

// find_route over the covering `union_all(shapes)` with nothing passable, the ends on
// the island `ends_island` found.
std::optional<Route> find_route_across(Pt from, Pt to, const EndsIsland& island, const Rings& covering,
                                       std::uint64_t& samples) {
  // The covering is a union already: resolving it again would only order its rings,
  // and neither the tests below nor the offsets, which resolve their input, see order.
  const Rings& a = covering;
  if (a.empty()) return std::nullopt;
  const Shape allowed[] = {a};
  if (beyond_reach(allowed, from) || beyond_reach(allowed, to)) return std::nullopt;
  // The covering's parts on other islands lie over a millimetre from this one's shapes,
  // so off the allowed cells they hide nothing and their edges come near none of its
  // cells: the covering stands for the island's own union, which is never made.
  const Router router(island.allowed, covering, hidden_inset_mm);
  // Ends the raster parts have no route, found without the inset or the search. The
  // samples such a search would have taken are not counted: only this question's
  // answer is kept, and it is none either way.
  if (!router.joined(from, to)) return std::nullopt;
  const auto kept = node_inset(covering);
  const Rings& inset_cover = *kept;
  // The inset is made part by part, so the island's inset is its rings that lie on the
  // island, in the same order; the contour nodes take the island's rings first.
  Rings node_rings;
  if (island.whole) {
    node_rings = inset_cover;
  } else {
    for (const Ring& r : inset_cover) {
      if (!r.empty() && (router.flags(r.front()) & Grid::allowed) != 0) node_rings.push_back(r);
    }
  }
  node_rings.insert(node_rings.end(), inset_cover.begin(), inset_cover.end());
  return search(from, to, router, node_rings, inset_cover, samples);
}

// The router's answer over the covering `union_all(shapes)`, with nothing passable,
// kept by the covering: other shapes with the same union have the same answer. The
// island is that of `ends_island`, none when it could not be told.
std::optional<Route> across_union(Pt from, Pt to, const std::optional<EndsIsland>& island, const Rings& covering) {
  Hasher h;
  h.word(0x6163726f7373ULL);  // answers of this way kept apart from route_cached's
  h.point(from);
  h.point(to);
  h.rings(covering);
  const std::uint64_t key = h.finish();
  if (const CachedRoute* hit = known_route(key)) return hit->route;
  if (!island) return route_cached(from, to, Cover{covering, {}});
  std::uint64_t spent = 0;
  auto answer = find_route_across(from, to, *island, covering, spent);
  keep_route(key, CachedRoute{answer, spent});
  return answer;
}

// The union of the shapes and the router's answer over it, found by `across_union`; none
// when the ends lie apart, which has no route and needs no union.
struct Across {
  Rings covering;
  std::optional<Route> route;
};

// The shapes of a question in the order of their keys, with those keys.
struct SortedShapes {
  std::vector<Shape> shapes;
  KeyOrder order;  // the keys, already ascending
};

std::optional<Across> across_shapes(Pt from, Pt to, const SortedShapes& sorted) {
  const auto island = ends_island(from, to, sorted.shapes, sorted.order.keys);
  if (island && !*island) return std::nullopt;
  Across out;
  out.covering = unite(sorted.shapes, sorted.order);
  out.route = across_union(from, to, island ? *island : std::nullopt, out.covering);
  return out;
}

// A question across some shapes, asked of them in the order of their keys: sewing
// orders that gather the same shapes in another order ask it once.
struct AcrossQuestion {
  std::uint64_t key = 0;
  KeyOrder order;
  // The shapes in key order, for the answer's computation.
  SortedShapes sorted(std::span<const Shape> shapes) const {
    SortedShapes out;
    out.shapes.reserve(shapes.size());
    out.order.keys.reserve(shapes.size());
    for (const std::size_t i : order.index) {
      out.shapes.push_back(shapes[i]);
      out.order.keys.push_back(order.keys[i]);
      out.order.index.push_back(out.order.index.size());
    }
    return out;
  }
};

AcrossQuestion across_question(std::uint64_t kind, Pt from, Pt to, double limit, std::span<const Shape> shapes) {
  AcrossQuestion q;
  q.order = key_order(shapes);
  Hasher h;
  h.word(kind);
  h.point(from);
  h.point(to);
  h.number(limit);
  h.count(shapes.size());
  for (const std::size_t i : q.order.index) h.word(q.order.keys[i]);
  q.key = h.finish();
  return q;
}

}  // namespace

std::optional<Route> route_across(Pt from, Pt to, std::span<const Shape> shapes) {
  const AcrossQuestion q = across_question(0x7368617065730aULL, from, to, 0.0, shapes);
  if (const CachedRoute* hit = known_route(q.key)) return hit->route;
  std::optional<Route> answer;
  if (auto across = across_shapes(from, to, q.sorted(shapes))) answer = std::move(across->route);
  keep_route(q.key, CachedRoute{answer, 0});
  return answer;
}

std::optional<Route> hidden_route_across(Pt from, Pt to, std::span<const Shape> given, double limit) {
  const AcrossQuestion q = across_question(0x68696464656eULL, from, to, limit, given);
  if (const CachedRoute* hit = known_route(q.key)) return hit->route;
  const SortedShapes sorted = q.sorted(given);
  std::optional<Route> answer;
  if (!shows_more_than_keyed(sorted.shapes, sorted.order.keys, from, to, limit)) {
    if (auto across = across_shapes(from, to, sorted)) {
      answer = std::move(across->route);
      if (answer && !(shown_length(*answer, across->covering) <= limit)) answer.reset();
    }
  }
  keep_route(q.key, CachedRoute{answer, 0});
  return answer;
}

// ---- travel between the sections of one fill ----

namespace {

// Gives the cells whose centres lie inside `rings` to section `k` where no later section
// has them; the rings' box bounds the walk (cells of 0.25 mm from `origin`).
void claim_cells(const Raster& raster, const Rings& rings, std::size_t k, Pt origin, std::size_t cols,
                 std::size_t rows, std::vector<std::int32_t>& owner) {
  const geom::BBox b = box_of(rings);
  if (b.is_empty()) return;
  const auto range = [](double lo, double hi, double o, std::size_t count) {
    const auto first = std::max<std::int64_t>(0, saturate_cast<std::int64_t>(std::floor(4.0 * (lo - o))));
    const auto end =
        std::min<std::int64_t>(static_cast<std::int64_t>(count), saturate_cast<std::int64_t>(std::ceil(4.0 * (hi - o))));
    return std::pair<std::int64_t, std::int64_t>{first, end};
  };
  const auto [c0, c1] = range(b.min.x, b.max.x, origin.x, cols);
  const auto [r0, r1] = range(b.min.y, b.max.y, origin.y, rows);
  if (c0 >= c1 || r0 >= r1) return;
  const std::int32_t id = saturate_cast<std::int32_t>(static_cast<double>(k));
  raster.inside_cells(rings, static_cast<std::size_t>(r0), static_cast<std::size_t>(r1), static_cast<std::size_t>(c0),
                      static_cast<std::size_t>(c1), [&](std::size_t col, std::size_t row) {
                        std::int32_t& cell = owner[col + cols * row];
                        cell = std::max(cell, id);
                      });
}

}  // namespace

namespace {

// The union of the section rings, each read even-odd on its own: the same region as
// `union_all` of them, merged in pairs, then pairs of pairs, so that a fill of hundreds
// of sections does not merge each one into the whole grown so far.
Rings merge_all(const Rings& sections) {
  std::vector<Rings> level;
  level.reserve(sections.size());
  for (const Ring& r : sections) {
    Rings one = polyops::normalize(Rings{r});
    if (!one.empty()) level.push_back(std::move(one));
  }
  if (level.empty()) return {};
  while (level.size() > 1) {
    std::vector<Rings> next;
    next.reserve((level.size() + 1) / 2);
    for (std::size_t i = 0; i + 1 < level.size(); i += 2)
      next.push_back(polyops::boolean(level[i], level[i + 1], polyops::BoolOp::Union));
    if (level.size() % 2 == 1) next.push_back(std::move(level.back()));
    level = std::move(next);
  }
  return std::move(level.front());
}

}  // namespace

SectionRoutes SectionRoutes::make(Rings sections) { return SectionShapes{}.routes(std::move(sections)); }

SectionRoutes SectionShapes::routes(Rings sections) {
  std::vector<std::uint64_t> keys;
  keys.reserve(sections.size());
  for (const Ring& r : sections) keys.push_back(shape_key(Rings{r}));
  std::vector<std::uint64_t> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  // The union, the allowed raster and the turning points depend only on which sections
  // there are; another order of the same sections shares them.
  if (!base_ || sorted != sorted_keys_) {
    const Rings u = merge_all(sections);
    const Rings g = offset(u, 0.15);
    SectionRoutes b;
    const Raster raster = Raster::over(g);
    b.origin = raster.origin;
    b.cols = raster.cols;
    b.rows = raster.rows;
    b.inside.assign(b.cols * b.rows, false);
    raster.inside_cells(g, 0, b.rows, 0, b.cols,
                        [&](std::size_t col, std::size_t row) { b.inside[col + b.cols * row] = true; });
    // A point's even-odd answer comes from the rings whose box holds it (an offset's
    // points are all finite), so each candidate is tested against those alone; the
    // margin keeps every ring whose crossings could round past its box.
    const std::vector<geom::BBox> boxes = ring_boxes(g);
    Rings holding;
    b.nodes = contour_nodes(offset(u, -0.3), {0.5, 1.0, 2.0, 4.0}, 64, [&](Pt p) {
      holding.clear();
      for (std::size_t i = 0; i < g.size(); ++i) {
        const double margin = 1e-9 * (1.0 + std::fabs(boxes[i].min.x) + std::fabs(boxes[i].max.x));
        if (box_holds(boxes[i], p, margin)) holding.push_back(g[i]);
      }
      return geom::point_in_rings(p, holding);
    });
    base_ = std::move(b);
    sorted_keys_ = std::move(sorted);
    grown_.clear();
  }

  SectionRoutes out;
  out.origin = base_->origin;
  out.cols = base_->cols;
  out.rows = base_->rows;
  out.inside = base_->inside;
  out.nodes = base_->nodes;
  out.owner.assign(out.cols * out.rows, -1);
  const Raster raster{out.origin, out.cols, out.rows};
  for (std::size_t k = 0; k < sections.size(); ++k) {
    // A section grown for ownership is the same in every order.
    auto it = grown_.find(keys[k]);
    if (it == grown_.end()) it = grown_.emplace(keys[k], offset({sections[k]}, 0.1)).first;
    claim_cells(raster, it->second, k, out.origin, out.cols, out.rows, out.owner);
  }
  return out;
}

std::optional<Route> SectionRoutes::route(std::size_t i, Pt from, Pt to) const {
  const Raster raster{origin, cols, rows};
  const std::int32_t before = saturate_cast<std::int32_t>(static_cast<double>(i));
  struct Shown {
    bool usable = false;
    double sewn = 0.0;
    double bare = 0.0;
  };
  if (samples > total_sample_limit) return std::nullopt;
  const std::uint64_t start = samples;
  const auto sample = [&](Pt a, Pt b) {
    Shown s;
    const double len = Pt::dist(a, b);
    const std::int64_t m = samples_for(4.0, len);
    samples += static_cast<std::uint64_t>(m) + 1;
    const double md = static_cast<double>(m);
    const double step = len / md;
    for (std::int64_t k = 0; k <= m; ++k) {
      const auto cell = raster.cell(a + (b - a) * (static_cast<double>(k) / md));
      if (!cell || !inside[*cell]) return Shown{};
      if (k == m) break;
      const std::int32_t o = owner[*cell];
      if (o == -1) s.bare += step;
      else if (o < before) s.sewn += step;
    }
    s.usable = true;
    return s;
  };
  const auto accepted = [](double bare, double sewn) { return bare <= 0.3 && bare + sewn <= 1.0; };

  const Shown direct = sample(from, to);
  if (direct.usable && accepted(direct.bare, direct.sewn)) return Route{from, to};

  std::vector<Pt> pts{from, to};
  pts.insert(pts.end(), nodes.begin(), nodes.end());
  const std::size_t n = pts.size();
  std::vector<double> dist(n, inf), sewn(n, 0.0), bare(n, 0.0);
  std::vector<std::size_t> pred(n, no_pred);
  std::vector<unsigned char> settled(n, 0);
  dist[0] = 0.0;
  while (true) {
    const std::size_t u = next_to_settle(dist, settled);
    if (u == no_pred || u == 1) break;
    if (samples - start > travel_sample_limit) return std::nullopt;
    settled[u] = 1;
    for (std::size_t v = 0; v < n; ++v) {
      if (v == u || settled[v] != 0) continue;
      const double base = dist[u] + Pt::dist(pts[u], pts[v]);
      if (dist[v] <= base) continue;
      const Shown e = sample(pts[u], pts[v]);
      if (!e.usable) continue;
      const double cost = base + 3.0 * e.sewn + 15.0 * e.bare;
      if (dist[v] > cost) {
        dist[v] = cost;
        sewn[v] = sewn[u] + e.sewn;
        bare[v] = bare[u] + e.bare;
        pred[v] = u;
      }
    }
  }
  if (!(dist[1] < inf) || !accepted(bare[1], sewn[1])) return std::nullopt;
  return chain_back(pred, pts);
}

// ---- travel between the blocks of one area object ----

namespace {

// Search weights per mm: travel under a block still to come is free of penalty; over
// sewn rows or bare fabric it shows, and a detour of many millimetres is worth more
// than one millimetre shown.
constexpr float shown_weight = 30.0f;
constexpr float bare_weight = 60.0f;
// Rows end on the rims, so the ends of a travel may lie in the band kept clear of them.
constexpr double end_band = 0.75;

}  // namespace

namespace {

std::optional<Raster> inner_raster(const Rings& area, std::span<const std::optional<Ring>> regions);

// The pieces of the set cells, joined through their eight neighbours: 1, 2, ... per
// cell, 0 where unset. Runs of set cells along each row are joined to the runs of the
// row before that touch them, corners included, then numbered in order of first cell.
std::vector<std::uint32_t> label_pieces(const std::vector<bool>& set, std::size_t cols, std::size_t rows) {
  struct Run {
    std::size_t row, c0, c1;  // columns [c0, c1)
  };
  std::vector<Run> runs;
  std::vector<std::size_t> row_start(rows + 1, 0);
  for (std::size_t r = 0; r < rows; ++r) {
    row_start[r] = runs.size();
    for (std::size_t c = 0; c < cols;) {
      if (!set[c + cols * r]) {
        ++c;
        continue;
      }
      const std::size_t c0 = c;
      while (c < cols && set[c + cols * r]) ++c;
      runs.push_back({r, c0, c});
    }
  }
  row_start[rows] = runs.size();
  std::vector<std::size_t> parent(runs.size());
  for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  const auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (std::size_t r = 1; r < rows; ++r) {
    std::size_t j = row_start[r - 1];
    for (std::size_t i = row_start[r]; i < row_start[r + 1]; ++i) {
      // Runs of the row before touch this one when they reach from c0 - 1 to c1.
      while (j < row_start[r] && runs[j].c1 < runs[i].c0) ++j;
      for (std::size_t k = j; k < row_start[r] && runs[k].c0 <= runs[i].c1; ++k) {
        const std::size_t a = root(i), b = root(k);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
      }
    }
  }
  std::vector<std::uint32_t> number(runs.size(), 0);
  std::uint32_t pieces = 0;
  std::vector<std::uint32_t> piece(set.size(), 0);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::size_t a = root(i);
    if (number[a] == 0) number[a] = ++pieces;
    std::fill(piece.begin() + static_cast<std::ptrdiff_t>(runs[i].c0 + cols * runs[i].row),
              piece.begin() + static_cast<std::ptrdiff_t>(runs[i].c1 + cols * runs[i].row), number[a]);
  }
  return piece;
}

}  // namespace

InnerRoutes InnerRoutes::make(const Rings& area, std::span<const std::optional<Ring>> regions) {
  InnerRoutes out;
  const std::optional<Raster> grid = inner_raster(area, regions);
  if (!grid) return out;
  const Raster raster = *grid;
  out.origin = raster.origin;
  out.cols = raster.cols;
  out.rows = raster.rows;
  const std::size_t n = out.cols * out.rows;
  out.owner.assign(n, -1);
  out.inside.assign(n, false);
  for (std::size_t k = 0; k < regions.size(); ++k) {
    if (!regions[k]) continue;
    // The ring as it is, read even-odd like every other ring: growing it would fill
    // the loops of a ring that crosses itself, claiming cover its rows do not give.
    const Rings s{*regions[k]};
    claim_cells(raster, s, k, out.origin, out.cols, out.rows, out.owner);
  }
  if (HoledRoutes::many_holes(area)) {
    // The offset of hundreds of rims takes longer than the rest of the raster: the
    // cells inside the area, less those nearer than `rim` to a rim, are the cells of
    // that offset but for the cells its rounding moves across.
    raster.inside_cells(area, 0, out.rows, 0, out.cols,
                        [&](std::size_t col, std::size_t row) { out.inside[col + out.cols * row] = true; });
    Grid near{std::vector<std::uint8_t>(n, 0), out.origin, out.cols, out.rows};
    for (std::size_t c = 0; c < n; ++c) near.cells[c] = out.inside[c] ? 1 : 0;
    near.clear_near(area, rim, 1);
    for (std::size_t c = 0; c < n; ++c) out.inside[c] = near.cells[c] != 0;
  } else {
    raster.inside_cells(offset(area, -rim), 0, out.rows, 0, out.cols,
                        [&](std::size_t col, std::size_t row) { out.inside[col + out.cols * row] = true; });
  }
  out.piece = label_pieces(out.inside, out.cols, out.rows);
  out.coarse_cols = (out.cols + 1) / 2;
  out.coarse_rows = (out.rows + 1) / 2;
  out.coarse_owner.assign(out.coarse_cols * out.coarse_rows, std::numeric_limits<std::int32_t>::max());
  out.coarse_inside.assign(out.coarse_cols * out.coarse_rows, true);
  for (std::size_t r = 0; r < 2 * out.coarse_rows; ++r)
    for (std::size_t c = 0; c < 2 * out.coarse_cols; ++c) {
      const std::size_t at = c / 2 + out.coarse_cols * (r / 2);
      const bool exists = c < out.cols && r < out.rows;
      std::int32_t& o = out.coarse_owner[at];
      o = std::min(o, exists ? out.owner[c + out.cols * r] : -1);
      if (!exists || !out.inside[c + out.cols * r]) out.coarse_inside[at] = false;
    }
  out.coarse_piece = label_pieces(out.coarse_inside, out.coarse_cols, out.coarse_rows);
  return out;
}

namespace {

// The pieces of `labels` (a raster of `size` mm cells from `origin`) that the open band
// around p touches.
std::vector<std::uint32_t> pieces_around(Pt p, const std::vector<std::uint32_t>& labels, Pt origin, std::size_t cols,
                                         std::size_t rows, double size) {
  std::vector<std::uint32_t> found;
  if (cols == 0 || rows == 0) return found;
  const double reach = end_band + size;
  const auto index = [&](double v, double o) { return saturate_cast<std::size_t>(std::floor((v - o) / size)); };
  for (std::size_t r = index(p.y - reach, origin.y); r <= std::min(index(p.y + reach, origin.y), rows - 1); ++r)
    for (std::size_t c = index(p.x - reach, origin.x); c <= std::min(index(p.x + reach, origin.x), cols - 1); ++c) {
      const std::uint32_t q = labels[c + cols * r];
      if (q != 0 && std::find(found.begin(), found.end(), q) == found.end()) found.push_back(q);
    }
  return found;
}

bool share(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  return std::any_of(a.begin(), a.end(), [&](std::uint32_t q) { return std::find(b.begin(), b.end(), q) != b.end(); });
}

}  // namespace

bool InnerRoutes::connected(Pt from, Pt to) const {
  return share(pieces_around(from, piece, origin, cols, rows, 0.25), pieces_around(to, piece, origin, cols, rows, 0.25));
}

bool InnerRoutes::clear(std::span<const Pt> route) const {
  if (route.empty() || cols == 0) return false;
  const Raster raster{origin, cols, rows};
  const Pt from = route.front(), to = route.back();
  const double band2 = end_band * end_band;
  for (std::size_t i = 1; i < route.size(); ++i) {
    const Pt a = route[i - 1], b = route[i];
    const std::int64_t m = samples_for(4.0, Pt::dist(a, b));
    for (std::int64_t j = 0; j <= m; ++j) {
      const Pt s = a + (b - a) * (static_cast<double>(j) / static_cast<double>(m));
      const auto c = raster.cell(s);
      if (!c) return false;
      if (!inside[*c] && geom::dot(s - from, s - from) > band2 && geom::dot(s - to, s - to) > band2) return false;
    }
  }
  return true;
}

double InnerRoutes::shown(std::size_t k, std::span<const Pt> route) const {
  const Raster raster{origin, cols, rows};
  const std::int32_t before = saturate_cast<std::int32_t>(static_cast<double>(k));
  double out = 0.0;
  for (std::size_t i = 1; i < route.size(); ++i) {
    const Pt a = route[i - 1], b = route[i];
    const double len = Pt::dist(a, b);
    const std::int64_t m = samples_for(4.0, len);
    const double md = static_cast<double>(m);
    for (std::int64_t j = 0; j < m; ++j) {
      const auto c = raster.cell(a + (b - a) * (static_cast<double>(j) / md));
      if (!c || owner[*c] < before) out += len / md;
    }
  }
  return out;
}

namespace {

struct Neighbour {
  int dx;
  int dy;
  bool diagonal;
};
constexpr Neighbour neighbours[] = {{-1, -1, true}, {0, -1, false}, {1, -1, true}, {-1, 0, false},
                                    {1, 0, false},  {-1, 1, true},  {0, 1, false}, {1, 1, true}};

// A cell waiting in the search: its estimate of the whole way, its cost so far. Both
// are never negative, and such floating numbers order as their bits do, so the order
// below is that of two unsigned words: the estimate, then the cost turned over with the
// cell, which compare with fewer branches than the floating numbers.
struct CellEntry {
  CellEntry(double f, float g, std::uint32_t c)
      : estimate(std::bit_cast<std::uint64_t>(f)),
        rest((std::uint64_t{~std::bit_cast<std::uint32_t>(g)} << 32) | c) {}
  double f() const { return std::bit_cast<double>(estimate); }
  float g() const { return std::bit_cast<float>(~static_cast<std::uint32_t>(rest >> 32)); }
  std::uint32_t c() const { return static_cast<std::uint32_t>(rest); }
  std::uint64_t estimate;
  std::uint64_t rest;
};

// Whether a comes out after b: the smaller estimate first, then the larger cost, then
// the lower cell. Among equal estimates the cell farther along goes first: on open
// ground that walks straight to the goal instead of widening a front of equals.
struct CellAfter {
  bool operator()(const CellEntry& a, const CellEntry& b) const {
    return a.estimate != b.estimate ? a.estimate > b.estimate : a.rest > b.rest;
  }
};

// The search's queue: always gives the least entry by `CellAfter`, a total order, so it
// gives them in the same order as one heap of all of them would. A search over a large
// fill holds hundreds of thousands of entries; one heap of them all spends its time on
// cache misses. Here entries wait in bands of their estimate, unsorted, and only the
// band being taken is a heap: every entry in a later band comes after every entry in
// it, and an entry for the band being taken or an earlier one joins its heap.
class CellQueue {
 public:
  void start(double first_estimate) {
    for (std::size_t i = next_; i < used_; ++i) bands_[i].clear();
    heap_.clear();
    used_ = 0;
    next_ = 0;
    base_ = std::floor(first_estimate / width);
  }
  void push(const CellEntry& e) {
    const std::size_t band = band_of(e.f());
    if (band < next_) {
      heap_push(e);
      return;
    }
    if (band >= bands_.size()) bands_.resize(band + 1);
    bands_[band].push_back(e);
    used_ = std::max(used_, band + 1);
  }
  std::optional<CellEntry> pop() {
    while (heap_.empty()) {
      if (next_ >= used_) return std::nullopt;
      std::vector<CellEntry>& band = bands_[next_++];
      heap_.swap(band);
      band.clear();
      if (!heap_.empty())
        for (std::size_t i = heap_.size() / ways + 1; i-- > 0;) sift_down(i, heap_[i]);
    }
    const CellEntry e = heap_.front();
    const CellEntry last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) sift_down(0, last);
    return e;
  }
  // The cell of the entry `pop` gives next, when it is known without taking a band.
  std::optional<std::uint32_t> peek() const {
    if (heap_.empty()) return std::nullopt;
    return heap_.front().c();
  }

 private:
  // The band being taken is a heap of four ways: half the levels of a binary one, and
  // the four children of an entry lie side by side in memory. The order is total, so it
  // gives the entries in the same order as any other heap would.
  static constexpr std::size_t ways = 4;
  static bool before(const CellEntry& a, const CellEntry& b) { return CellAfter{}(b, a); }
  void heap_push(const CellEntry& e) {
    std::size_t i = heap_.size();
    heap_.push_back(e);
    while (i > 0) {
      const std::size_t up = (i - 1) / ways;
      if (!before(e, heap_[up])) break;
      heap_[i] = heap_[up];
      i = up;
    }
    heap_[i] = e;
  }
  // Puts `e` at place i or below it, where the children are heaps already.
  void sift_down(std::size_t i, const CellEntry e) {
    const std::size_t n = heap_.size();
    while (true) {
      const std::size_t child = ways * i + 1;
      if (child >= n) break;
      std::size_t least = child;
      const std::size_t end = std::min(child + ways, n);
      for (std::size_t j = child + 1; j < end; ++j) {
        if (before(heap_[j], heap_[least])) least = j;
      }
      if (!before(heap_[least], e)) break;
      heap_[i] = heap_[least];
      i = least;
    }
    heap_[i] = e;
  }

  static constexpr double width = 1.0 / 32.0;  // mm of estimate per band
  static constexpr std::size_t bands = std::size_t{1} << 18;  // the last takes all beyond

  // Bands in the order of the estimate, the least (and any below the first estimate) 0.
  // Any order-keeping map serves: the bands hold their entries in no order.
  std::size_t band_of(double f) const {
    const double b = f / width - base_;
    if (!(b > 0.0)) return 0;
    return b >= static_cast<double>(bands - 1) ? bands - 1 : static_cast<std::size_t>(b);
  }

  std::vector<CellEntry> heap_;                // the entries of the bands before `next_`
  std::vector<std::vector<CellEntry>> bands_;  // from `next_` to `used_`
  std::size_t next_ = 0;
  std::size_t used_ = 0;
  double base_ = 0.0;
};

}  // namespace

std::optional<InnerRoutes::Found> InnerRoutes::route(std::size_t k, Pt from, Pt to, double most_shown,
                                                     bool thorough, bool fine_only) const {
  const Raster raster{origin, cols, rows};
  const auto start = raster.cell(from);
  const auto goal = raster.cell(to);
  if (!start || !goal) return std::nullopt;
  const std::int32_t before = saturate_cast<std::int32_t>(static_cast<double>(k));
  const double band2 = end_band * end_band;
  const auto open = [&](std::size_t c, Pt at) {
    return inside[c] || geom::dot(at - from, at - from) <= band2 || geom::dot(at - to, at - to) <= band2;
  };
  // The length of a segment that shows, sampled at 4 per mm as the section travel is,
  // or nothing when a sample leaves the open cells.
  const auto segment = [&](Pt a, Pt b) -> std::optional<double> {
    const double len = Pt::dist(a, b);
    const std::int64_t m = samples_for(4.0, len);
    const double md = static_cast<double>(m);
    double shown = 0.0;
    for (std::int64_t i = 0; i <= m; ++i) {
      const Pt s = a + (b - a) * (static_cast<double>(i) / md);
      const auto c = raster.cell(s);
      if (!c || !open(*c, s)) return std::nullopt;
      if (i < m && owner[*c] < before) shown += len / md;
    }
    return shown;
  };

  // Ends in different pieces are not joined inside the area.
  if (!connected(from, to)) return std::nullopt;

  // A straight travel that shows nothing needs no search.
  if (const auto direct = segment(from, to); direct && *direct == 0.0) return Found{Route{from, to}, 0.0};

  // The chain of cells from the end back to the start, walked on the fine cells or on
  // the coarse ones; none when the walk does not reach the end. `pruned` tells that it
  // gave up on ways showing more than allowed.
  bool pruned = false;
  const auto walk = [&](bool fine) -> std::optional<std::vector<Pt>> {
    const auto shown_cap = static_cast<float>(std::fmin(most_shown, 1e6) + 1.5);
    for (const Walk& w : walks_) {
      if (w.k == k && w.fine == fine && w.from == from && w.to == to && !(w.most_kept > shown_cap) &&
          w.least_given_up > shown_cap) {
        pruned = pruned || w.least_given_up < std::numeric_limits<float>::infinity();
        return w.chain;
      }
    }
    Walk kept{k, from, to, fine, 0.0f, std::numeric_limits<float>::infinity(), std::nullopt};
    const auto keep = [&](std::optional<std::vector<Pt>> chain) {
      kept.chain = std::move(chain);
      if (walks_.size() >= 4) walks_.erase(walks_.begin());
      walks_.push_back(kept);
      return std::move(kept.chain);
    };
    const std::size_t gcols = fine ? cols : coarse_cols;
    const std::size_t grows = fine ? rows : coarse_rows;
    const double size = fine ? 0.25 : 0.5;
    const std::size_t n = gcols * grows;
    const auto cell_of = [&](std::size_t f) { return fine ? f : (f % cols) / 2 + gcols * ((f / cols) / 2); };
    const std::size_t first = cell_of(*start), target = cell_of(*goal);
    const std::vector<bool>& cells_inside = fine ? inside : coarse_inside;
    const std::vector<std::int32_t>& cell_owner = fine ? owner : coarse_owner;
    const auto centre_of = [&](std::size_t col, std::size_t row) {
      return origin + Pt{(static_cast<double>(col) + 0.5) * size, (static_cast<double>(row) + 0.5) * size};
    };
    const auto at_centre = [&](std::size_t c) { return centre_of(c % gcols, c / gcols); };
    // The centre is made only for a cell outside, to see whether the band around an end
    // opens it.
    const auto cell_open = [&](std::size_t c, std::size_t col, std::size_t row) {
      if (cells_inside[c]) return true;
      const Pt at = centre_of(col, row);
      return geom::dot(at - from, at - from) <= band2 || geom::dot(at - to, at - to) <= band2;
    };
    std::vector<Reached>& reached_store = fine ? fine_reached_ : coarse_reached_;
    if (reached_store.size() != n) {
      // Written once, not first cleared: the fine raster's records are tens of megabytes.
      reached_store.clear();
      reached_store.reserve(n);
      for (std::size_t c = 0; c < n; ++c) reached_store.push_back(Reached{0.0f, 0.0f, 0, cell_owner[c]});
    }
    if (++search_ >= stamp_limit) {
      for (Reached& r : fine_reached_) r.mark = 0;
      for (Reached& r : coarse_reached_) r.mark = 0;
      search_ = 1;
    }
    Reached* const reached = reached_store.data();
    const std::uint32_t stamp = search_ << 3;
    const auto cell_weight = [&](const Reached& r) {
      const std::int32_t o = r.owner;
      return o >= before ? 1.0f : o >= 0 ? shown_weight : bare_weight;
    };
    const Pt goal_at = at_centre(target);
    // The octile distance: the shortest walk over cells with no penalty, so the search
    // stays exact while it looks at far fewer cells than the straight distance lets it.
    const auto h = [&](Pt centre) {
      const Pt d = centre - goal_at;
      const double ax = std::abs(d.x), ay = std::abs(d.y);
      return (ax < ay ? ay : ax) + (std::numbers::sqrt2 - 1.0) * (ay < ax ? ay : ax);
    };
    // Cells on the edge of a block count as shown in full, and steps along it more than
    // the straightened route will: the search allows for both (`shown_cap`).
    thread_local CellQueue queue;
    queue.start(h(at_centre(first)));
    const auto reach = [&] [[gnu::always_inline]] (Reached& r, std::size_t c, std::size_t col, std::size_t row, float g,
                                                   float shown, std::uint32_t step) {
      if (shown > shown_cap) {
        pruned = true;
        kept.least_given_up = std::min(kept.least_given_up, shown);
        return;
      }
      kept.most_kept = std::max(kept.most_kept, shown);
      if ((r.mark & ~7u) == stamp && !(g < r.cost)) return;
      r.cost = g;
      r.shown = shown;
      r.mark = stamp | step;
      queue.push({static_cast<double>(g) + h(centre_of(col, row)), g, static_cast<std::uint32_t>(c)});
    };
    reach(reached[first], first, first % gcols, first / gcols, 0.0f, 0.0f, 0);
    std::uint64_t settled = 0;
    bool found = false;
    const auto diagonal_step = static_cast<float>(size * std::numbers::sqrt2);
    const auto straight_step = static_cast<float>(size);
    // Whether no open way from the start to the end shows at most the allowance, so that
    // the walk cannot reach the end whatever it looks at: a search from the end for the
    // way that shows least, given up past `budget` cells. A walk counts what shows in
    // float steps of which few show, so a way within the allowance shows less than it
    // plus `slack` here.
    //
    // Its answer depends only on the cells whose least shown is within the allowance
    // (whether they hold the start, and whether there are more than the budget), not on
    // the order it looks at them in. So a cell reached without showing more than the one
    // it is reached from is looked at next, off a stack, the heap holding only the cells
    // reached by a step that shows: in the hidden area the search is a flood. A try with
    // a larger budget goes on from where the last one stopped, and one that came to the
    // start tells that every later try would too, so none is made. The least shown per
    // cell lies in a record kept between questions, whose mark is twice the search's
    // stamp once the cell is reached, and one more once it is looked at.
    constexpr double slack = 1e-3;
    using ProbeEntry = std::pair<double, std::uint32_t>;
    thread_local std::vector<ProbeEntry> heap;
    thread_local std::vector<std::uint32_t> level;  // reached at the least shown being looked at
    bool probing = false;
    bool start_within = false;
    std::uint64_t looked = 0;
    std::uint32_t reached_mark = 0;
    const auto hopeless = [&](std::uint64_t budget) {
      const double most = static_cast<double>(shown_cap) + slack;
      if (!probing) {
        probing = true;
        if (probe_least_.size < cols * rows) {  // none yet, or a copy's, which starts without
          probe_mark_.assign(cols * rows, 0);
          // Left unwritten: read only where the mark is set.
          probe_least_.values.reset(new double[cols * rows]);
          probe_least_.size = cols * rows;
          probe_ = 0;
        }
        if (++probe_ >= stamp_limit) {
          std::fill(probe_mark_.begin(), probe_mark_.end(), 0);
          probe_ = 1;
        }
        reached_mark = probe_ * 2;
        heap.assign(1, ProbeEntry{0.0, static_cast<std::uint32_t>(target)});
        level.clear();
        probe_least_.values[target] = 0.0;
        probe_mark_[target] = reached_mark;
      }
      const std::uint32_t looked_mark = reached_mark + 1;
      double* const least = probe_least_.values.get();
      std::uint32_t* const mark = probe_mark_.data();
      while (!heap.empty() || !level.empty()) {
        std::uint32_t c = 0;
        if (!level.empty()) {
          c = level.back();
          level.pop_back();
        } else {
          std::pop_heap(heap.begin(), heap.end(), std::greater<>{});
          c = heap.back().second;
          const double at = heap.back().first;
          heap.pop_back();
          if (at > least[c]) continue;
        }
        if (mark[c] == looked_mark) continue;
        if (looked == budget) {
          level.push_back(c);  // the least shown left: looked at first when the search goes on
          return false;
        }
        ++looked;
        mark[c] = looked_mark;
        const double s = least[c];
        const std::size_t col = c % gcols, row = c / gcols;
        // Stepping from here towards the start, this cell is the one stepped into.
        const bool shows = cell_weight(reached[c]) > 1.0f;
        for (const Neighbour& nb : neighbours) {
          if ((nb.dx < 0 && col == 0) || (nb.dy < 0 && row == 0) || (nb.dx > 0 && col + 1 >= gcols) ||
              (nb.dy > 0 && row + 1 >= grows))
            continue;
          const std::size_t ncol = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(col) + nb.dx);
          const std::size_t nrow = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(row) + nb.dy);
          const std::size_t q = ncol + gcols * nrow;
          const double ns = shows ? s + static_cast<double>(nb.diagonal ? diagonal_step : straight_step) : s;
          if (ns > most) continue;
          if (q == first) {
            start_within = true;
            return false;
          }
          if (!cell_open(q, ncol, nrow)) continue;
          if ((mark[q] == reached_mark || mark[q] == looked_mark) && !(ns < least[q])) continue;
          mark[q] = reached_mark;
          least[q] = ns;
          if (ns == s) {
            level.push_back(static_cast<std::uint32_t>(q));
          } else {
            heap.emplace_back(ns, static_cast<std::uint32_t>(q));
            std::push_heap(heap.begin(), heap.end(), std::greater<>{});
          }
        }
      }
      return true;
    };
    // A walk without a way within the allowance looks at all the hidden area around the
    // start before it fails; when the end is shut in by what shows, the search from the
    // end tells so early. Once the question has given up a step (in this walk or in the
    // coarse one before it), failing early leaves its outcome as the whole walk would: no
    // chain, and `pruned`. The search from
    // the end is tried now and then, each time with a quarter of the cells walked so far.
    std::uint64_t next_probe = 16'384;
    while (const std::optional<CellEntry> next_entry = queue.pop()) {
      const CellEntry top = *next_entry;
      const std::uint32_t c = top.c();
      if (top.g() > reached[c].cost) continue;  // a stale entry
      if (c == target) {
        found = true;
        break;
      }
      if (++settled > cell_limit) return keep(std::nullopt);
      if (pruned && !start_within && settled >= next_probe) {
        next_probe = settled * 4;
        if (hopeless(settled / 4)) return std::nullopt;  // as the whole walk would, so not kept
      }
      // The search's time goes on waiting for the records of scattered cells: those
      // around the cell settled next are fetched while this one is settled.
      if (const auto ahead = queue.peek(); ahead && *ahead >= gcols && *ahead + gcols + 1 < n) {
        __builtin_prefetch(&reached[*ahead - gcols - 1]);
        __builtin_prefetch(&reached[*ahead - 1]);
        __builtin_prefetch(&reached[*ahead + gcols - 1]);
        __builtin_prefetch(&reached[*ahead - gcols + 1]);
        __builtin_prefetch(&reached[*ahead + 1]);
        __builtin_prefetch(&reached[*ahead + gcols + 1]);
      }
      const std::size_t col = c % gcols, row = c / gcols;
      // Reaching a neighbour never lowers this cell's own cost, so a copy serves.
      const Reached here = reached[c];
      // The eight neighbours row by row, the row below first; away from the raster's
      // edges none needs its bounds tested.
      const bool edge = col == 0 || row == 0 || col + 1 >= gcols || row + 1 >= grows;
      for (std::uint32_t i = 0; i < std::size(neighbours); ++i) {
        const Neighbour& nb = neighbours[i];
        if (edge && ((nb.dx < 0 && col == 0) || (nb.dy < 0 && row == 0) || (nb.dx > 0 && col + 1 >= gcols) ||
                     (nb.dy > 0 && row + 1 >= grows)))
          continue;
        const std::size_t next =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(c) + nb.dx + nb.dy * static_cast<std::ptrdiff_t>(gcols));
        const std::size_t ncol = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(col) + nb.dx);
        const std::size_t nrow = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(row) + nb.dy);
        if (!cell_open(next, ncol, nrow)) continue;
        const float step = nb.diagonal ? diagonal_step : straight_step;
        Reached& r = reached[next];
        const float w = cell_weight(r);
        reach(r, next, ncol, nrow, here.cost + step * w, w > 1.0f ? here.shown + step : here.shown, i);
      }
    }
    if (!found) return keep(std::nullopt);

    // The chain of cells, then pulled straight wherever a straight line shows no more.
    std::vector<Pt> chain{to};
    const auto back = [&](std::size_t c) {
      const Neighbour& nb = neighbours[reached[c].mark & 7u];
      return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(c) - nb.dx - nb.dy * static_cast<std::ptrdiff_t>(gcols));
    };
    if (target != first)
      for (std::size_t c = back(target); c != first; c = back(c)) chain.push_back(at_centre(c));
    chain.push_back(from);
    return keep(std::move(chain));
  };
  // The search walks the coarse cells when they join the ends, else the fine ones (a
  // stroke thinner than about a millimetre has no coarse cell inside it). The coarse
  // cells next to an end on a rim may all lie outside the open band around it while the
  // fine ones join it: then, unless the coarse walk ended only on ways that show too
  // much, the fine cells are walked after all. A coarse cell counts as shown when any
  // of its four does, so a hidden way one or two fine cells wide between sewn rows is
  // closed to the coarse walk: a `thorough` question walks the fine cells then too.
  const bool coarse = share(pieces_around(from, coarse_piece, origin, coarse_cols, coarse_rows, 0.5),
                            pieces_around(to, coarse_piece, origin, coarse_cols, coarse_rows, 0.5));
  std::optional<std::vector<Pt>> walked = coarse && !(thorough && fine_only) ? walk(false) : std::nullopt;
  if (!walked && (thorough || !(coarse && pruned))) walked = walk(true);
  if (!walked) return std::nullopt;
  std::vector<Pt> chain = std::move(*walked);
  std::reverse(chain.begin(), chain.end());
  std::vector<double> shown_before(chain.size(), 0.0);
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const auto s = segment(chain[i - 1], chain[i]);
    shown_before[i] = shown_before[i - 1] + (s ? *s : 0.0);
  }
  // From each corner, the farthest chain point a straight line reaches showing no more
  // than the chain does: found by doubling the stride, then halving it.
  const auto straight = [&](std::size_t a, std::size_t b) {
    const auto s = segment(chain[a], chain[b]);
    return s && *s <= shown_before[b] - shown_before[a] + 0.05;
  };
  Found out;
  out.route.push_back(from);
  const std::size_t last = chain.size() - 1;
  for (std::size_t a = 0; a < last;) {
    std::size_t good = a + 1;
    std::size_t stride = 1;
    while (good < last) {
      const std::size_t next = std::min(last, good + stride);
      if (!straight(a, next)) break;
      good = next;
      stride *= 2;
    }
    for (std::size_t half = stride / 2; half > 0 && good < last; half /= 2) {
      const std::size_t next = std::min(last, good + half);
      if (straight(a, next)) good = next;
    }
    if (good < last) out.route.push_back(chain[good]);
    a = good;
  }
  out.route.push_back(to);
  for (std::size_t i = 1; i < out.route.size(); ++i) {
    const auto s = segment(out.route[i - 1], out.route[i]);
    out.shown += s ? *s : 0.0;
  }
  return out;
}

namespace {

// `InnerRoutes::segment_shown` for a segment whose length `len` the caller has already
// measured: the turning-point search weighs a segment's length before it samples it.
std::optional<double> shown_along(const InnerRoutes& routes, std::size_t k, Pt a, Pt b, double len, Pt from, Pt to,
                                  double most) {
  const Raster raster{routes.origin, routes.cols, routes.rows};
  const std::vector<bool>& inside = routes.inside;
  const std::vector<std::int32_t>& owner = routes.owner;
  const std::int32_t before = saturate_cast<std::int32_t>(static_cast<double>(k));
  const double band2 = end_band * end_band;
  const std::int64_t m = samples_for(4.0, len);
  const double md = static_cast<double>(m);
  double shown = 0.0;
  for (std::int64_t i = 0; i <= m; ++i) {
    const Pt s = a + (b - a) * (static_cast<double>(i) / md);
    const auto c = raster.cell(s);
    if (!c) return std::nullopt;
    if (!inside[*c] && geom::dot(s - from, s - from) > band2 && geom::dot(s - to, s - to) > band2) return std::nullopt;
    if (i < m && owner[*c] < before && (shown += len / md) > most) return std::nullopt;
  }
  return shown;
}

}  // namespace

std::optional<double> InnerRoutes::segment_shown(std::size_t k, Pt a, Pt b, Pt from, Pt to, double most) const {
  return shown_along(*this, k, a, b, Pt::dist(a, b), from, to, most);
}

// ---- travel between the sections of a fill with many holes ----

namespace {

// A key of the area and of the regions that are there, in their order: two lists that
// differ only by absent regions give the same raster, their owners renumbered.
std::uint64_t raster_key(const Rings& area, std::span<const std::optional<Ring>> regions) {
  Hasher h;
  h.rings(area);
  std::size_t present = 0;
  for (const auto& r : regions) present += r ? std::size_t{1} : std::size_t{0};
  h.count(present);
  for (const auto& r : regions) {
    if (!r) continue;
    h.count(r->size());
    for (const Pt p : *r) h.point(p);
  }
  return h.finish();
}

// The rasters of fills with many holes as their travel was routed when they were
// generated, owned by their regions numbered without the absent ones: the plan asks
// the travel of the same fill on the same raster, which takes as long to build as a
// hundred of its questions. Shared between threads (a fill is generated on one and
// planned on another); a few kept, the oldest dropped first.
class SharedRasters {
 public:
  std::shared_ptr<const InnerRoutes> find(std::uint64_t key) {
    const std::lock_guard hold(lock_);
    for (const auto& [k, raster] : kept_) {
      if (k == key) return raster;
    }
    return nullptr;
  }
  void insert(std::uint64_t key, std::shared_ptr<const InnerRoutes> raster) {
    const std::lock_guard hold(lock_);
    std::erase_if(kept_, [&](const auto& e) { return e.first == key; });
    if (kept_.size() >= most) kept_.erase(kept_.begin());
    kept_.emplace_back(key, std::move(raster));
  }

 private:
  static constexpr std::size_t most = 2;
  std::mutex lock_;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const InnerRoutes>>> kept_;
};

SharedRasters& shared_rasters() {
  static SharedRasters rasters;
  return rasters;
}

// Turning points lie this far inside the rims, on their outline simplified to this
// tolerance: a line between two neighbours then keeps more than `InnerRoutes::rim`
// plus half a cell's diagonal from the rim, so its samples fall in inside cells.
constexpr double holed_inset = 1.0;
constexpr double holed_tolerance = 0.2;
// A turning point is weighed for a travel when its way from one end to the other is at
// most this much longer than the straight line, of which the share grows with it.
constexpr double holed_detour = 10.0;
constexpr double holed_detour_share = 0.5;
// Weight per mm of what shows, as the plan's search counts it.
constexpr double holed_shown_weight = 30.0;

// A length no longer than `Pt::dist(a, b)` as it is computed, without its root: the
// larger offset, less a millionth. The root is within a unit in the last place of the
// exact length, itself no shorter than the larger offset, and adding the same to both
// keeps their order, so a test this length passes the length itself passes too.
double below_length(Pt a, Pt b) { return std::fmax(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) * (1.0 - 1e-6); }

// The owners of the fine and coarse cells for the blocks' regions in this order.
void own_cells(InnerRoutes& out, std::span<const std::optional<Ring>> regions) {
  const Raster raster{out.origin, out.cols, out.rows};
  out.owner.assign(out.cols * out.rows, -1);
  for (std::size_t k = 0; k < regions.size(); ++k) {
    if (regions[k]) claim_cells(raster, Rings{*regions[k]}, k, out.origin, out.cols, out.rows, out.owner);
  }
  out.coarse_owner.assign(out.coarse_cols * out.coarse_rows, std::numeric_limits<std::int32_t>::max());
  for (std::size_t r = 0; r < 2 * out.coarse_rows; ++r)
    for (std::size_t c = 0; c < 2 * out.coarse_cols; ++c) {
      const bool exists = c < out.cols && r < out.rows;
      std::int32_t& o = out.coarse_owner[c / 2 + out.coarse_cols * (r / 2)];
      o = std::min(o, exists ? out.owner[c + out.cols * r] : -1);
    }
  out.forget_walks();
}

}  // namespace

HoledRoutes::HoledRoutes(const Rings& area, std::span<const std::optional<Ring>> regions)
    : routes_(InnerRoutes::make(area, regions)), area_(area), key_(raster_key(area, regions)) {
  if (!usable()) return;
  const Raster raster{routes_.origin, routes_.cols, routes_.rows};
  // Each corner of a rim simplified, moved in along the bisector of its two sides to
  // the side where the area is: the inside cells tell which that is, so no offset of
  // the hundreds of rings is made. A turning point only proposes a corner of a way;
  // every stretch of a way is tested on the raster.
  for (const Ring& r : area) {
    const Ring q = geom::simplify_ring(r, holed_tolerance);
    const std::size_t n = q.size();
    if (n < 3) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const Pt a = q[(i + n - 1) % n], p = q[i], b = q[(i + 1) % n];
      const Pt in = (p - a).norm(), out = (b - p).norm();
      Pt across = Pt{-in.y - out.y, in.x + out.x}.norm();
      if (across == Pt{}) across = Pt{-in.y, in.x};
      for (const double side : {holed_inset, -holed_inset}) {
        const Pt node = p + across * side;
        const auto c = raster.cell(node);
        if (c && routes_.inside[*c]) nodes_.push_back(node);
      }
    }
  }
  const double width = static_cast<double>(routes_.cols) * 0.25, height = static_cast<double>(routes_.rows) * 0.25;
  bucket_cols_ = static_cast<std::size_t>(std::ceil(width / bucket)) + 1;
  bucket_rows_ = static_cast<std::size_t>(std::ceil(height / bucket)) + 1;
  const auto bucket_of = [&](Pt p) {
    const Pt q = (p - routes_.origin) * (1.0 / bucket);
    return std::min(static_cast<std::size_t>(q.x), bucket_cols_ - 1) +
           bucket_cols_ * std::min(static_cast<std::size_t>(q.y), bucket_rows_ - 1);
  };
  start_.assign(bucket_cols_ * bucket_rows_ + 1, 0);
  for (const Pt p : nodes_) ++start_[bucket_of(p) + 1];
  for (std::size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
  order_.resize(nodes_.size());
  std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
  for (std::size_t i = 0; i < nodes_.size(); ++i) order_[next[bucket_of(nodes_[i])]++] = static_cast<std::uint32_t>(i);
}

bool HoledRoutes::many_holes(const Rings& area) {
  if (!wanted(area)) return false;
  std::vector<geom::BBox> boxes;
  boxes.reserve(area.size());
  for (const Ring& r : area) {
    geom::BBox b;
    for (const Pt p : r) b.include(p);
    boxes.push_back(b);
  }
  std::size_t holes = 0;
  for (std::size_t i = 0; i < area.size(); ++i) {
    if (area[i].empty()) continue;
    const Pt p = area[i].front();
    bool inside = false;
    for (std::size_t j = 0; j < area.size(); ++j) {
      if (j == i || boxes[j].is_empty() || !in_box(p, boxes[j].min, boxes[j].max)) continue;
      if (geom::point_in_rings(p, std::span<const Ring>(&area[j], 1))) inside = !inside;
    }
    if (inside && ++holes >= least_holes) return true;
  }
  return false;
}

void HoledRoutes::reorder(std::span<const std::optional<Ring>> regions) {
  if (!usable()) return;
  own_cells(routes_, regions);
  key_ = raster_key(area_, regions);
}

void HoledRoutes::share(std::span<const std::optional<Ring>> regions) {
  if (!usable()) return;
  if (raster_key(area_, regions) != key_) reorder(regions);
  auto copy = std::make_shared<InnerRoutes>(routes_);
  copy->forget_walks();
  shared_rasters().insert(key_, std::move(copy));
}

std::optional<Route> HoledRoutes::route(std::size_t k, Pt from, Pt to) const {
  if (!usable() || samples_ > total_sample_limit) return std::nullopt;
  return route_counted(k, from, to, samples_);
}

std::vector<std::optional<Route>> HoledRoutes::routes(std::span<const Gap> gaps) const {
  std::vector<std::optional<Route>> found(gaps.size());
  if (!usable()) return found;
  // Each travel counts its own samples, so it is the same whichever thread finds it and
  // whenever; the record's total is then summed in sewing order, as `route` would, and
  // a travel asked once the total is spent answers none.
  std::vector<std::uint64_t> used(gaps.size(), 0);
  constexpr unsigned most_threads = 8;
  const unsigned helpers =
      gaps.size() < 2 ? 0 : take_helpers(static_cast<unsigned>(std::min<std::size_t>(gaps.size(), most_threads)) - 1);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::exception_ptr failure;
  const auto work = [&] {
    try {
      for (std::size_t i = next.fetch_add(1); i < gaps.size() && !failed; i = next.fetch_add(1))
        found[i] = route_counted(gaps[i].k, gaps[i].from, gaps[i].to, used[i]);
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
  };
  {
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    for (unsigned t = 0; t < helpers; ++t) {
      try {
        pool.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // the threads that started, and this one, find the rest
      }
    }
    work();
  }
  give_back_helpers(helpers);
  if (failure) std::rethrow_exception(failure);
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    if (samples_ > total_sample_limit) {
      found[i].reset();
      continue;
    }
    samples_ += used[i];
  }
  return found;
}

std::optional<Route> HoledRoutes::route_counted(std::size_t k, Pt from, Pt to, std::uint64_t& samples) const {
  if (!routes_.connected(from, to)) return std::nullopt;
  const std::uint64_t first_sample = samples;
  const auto segment = [&](Pt a, Pt b, double len, double most = inf) {
    samples += static_cast<std::uint64_t>(samples_for(4.0, len)) + 1;
    return shown_along(routes_, k, a, b, len, from, to, most);
  };
  if (const auto direct = segment(from, to, Pt::dist(from, to)); direct && *direct == 0.0) return Route{from, to};

  // The turning points whose detour is small enough, the least detours first.
  const double d = Pt::dist(from, to);
  const double reach = d + holed_detour + holed_detour_share * d;
  std::vector<std::pair<double, std::uint32_t>> near;
  {
    const double half = reach / 2.0;
    const Pt mid = (from + to) * 0.5;
    const auto index = [&](double v, double o, std::size_t count) {
      const double q = std::floor((v - o) / bucket);
      if (!(q > 0.0)) return std::size_t{0};
      return std::min(saturate_cast<std::size_t>(q), count - 1);
    };
    const std::size_t c0 = index(mid.x - half, routes_.origin.x, bucket_cols_);
    const std::size_t c1 = index(mid.x + half, routes_.origin.x, bucket_cols_);
    const std::size_t r0 = index(mid.y - half, routes_.origin.y, bucket_rows_);
    const std::size_t r1 = index(mid.y + half, routes_.origin.y, bucket_rows_);
    for (std::size_t r = r0; r <= r1; ++r)
      for (std::size_t c = c0; c <= c1; ++c) {
        const std::size_t b = c + bucket_cols_ * r;
        for (std::uint32_t j = start_[b]; j < start_[b + 1]; ++j) {
          const Pt p = nodes_[order_[j]];
          // Most points of the buckets lie beyond the reach by their larger offsets alone.
          if (below_length(from, p) + below_length(p, to) > reach) continue;
          const double via = Pt::dist(from, p) + Pt::dist(p, to);
          if (via <= reach) near.emplace_back(via, order_[j]);
        }
      }
    const std::size_t keep = std::min(near.size(), most_nodes);
    std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(keep), near.end());
    near.resize(keep);
  }

  std::vector<Pt> pts{from, to};
  for (const auto& [via, j] : near) pts.push_back(nodes_[j]);
  const std::size_t n = pts.size();
  std::vector<double> dist(n, inf), shown(n, 0.0), ahead(n, 0.0);
  std::vector<std::size_t> pred(n, no_pred);
  std::vector<unsigned char> settled(n, 0);
  dist[0] = 0.0;
  // A way costs at least its length, so the straight line to the end bounds what is
  // left: the node settled next is the one whose cost with that is least, and far
  // fewer are settled before the end than by cost alone.
  for (std::size_t v = 0; v < n; ++v) ahead[v] = Pt::dist(pts[v], to);
  const auto next = [&] {
    std::size_t u = no_pred;
    for (std::size_t i = 0; i < n; ++i) {
      if (settled[i] == 0 && dist[i] < inf && (u == no_pred || dist[i] + ahead[i] < dist[u] + ahead[u])) u = i;
    }
    return u;
  };
  while (true) {
    const std::size_t u = next();
    if (u == no_pred || u == 1) break;
    if (samples - first_sample > travel_sample_limit) return std::nullopt;
    settled[u] = 1;
    for (std::size_t v = 0; v < n; ++v) {
      if (v == u || settled[v] != 0) continue;
      // The tests below first with a length no longer than the segment's, which refuses
      // most segments as the length itself would.
      const double least = dist[u] + below_length(pts[u], pts[v]);
      if (dist[v] <= least || least + ahead[v] >= dist[1]) continue;
      const double len = Pt::dist(pts[u], pts[v]);
      const double base = dist[u] + len;
      if (dist[v] <= base) continue;
      // A node whose cost with the straight line left cannot come below the end's is
      // never settled before the end (which wins a tie, coming first), so its cost
      // decides nothing and its segment need not be sampled.
      if (base + ahead[v] >= dist[1]) continue;
      // A way that already shows more than allowed is no way.
      const auto s = segment(pts[u], pts[v], len, most_shown - shown[u]);
      if (!s || shown[u] + *s > most_shown) continue;
      const double cost = base + holed_shown_weight * *s;
      if (dist[v] > cost) {
        dist[v] = cost;
        shown[v] = shown[u] + *s;
        pred[v] = u;
      }
    }
  }
  if (!(dist[1] < inf)) return std::nullopt;
  return chain_back(pred, pts);
}

// ---- the cached travel of one object ----

namespace {

using InnerRouteCache = Cache<std::uint64_t, std::optional<InnerRoutes::Found>>;
using InnerFlagCache = Cache<std::uint64_t, bool>;

InnerRouteCache& inner_route_cache() {
  thread_local InnerRouteCache cache(4096);
  return cache;
}
InnerFlagCache& inner_flag_cache() {
  thread_local InnerFlagCache cache(65536);
  return cache;
}

// The raster `InnerRoutes::make` would build: over the box of the area and the regions.
std::optional<Raster> inner_raster(const Rings& area, std::span<const std::optional<Ring>> regions) {
  geom::BBox b = box_of(area);
  for (const auto& r : regions) {
    if (!r) continue;
    for (const Pt p : *r) b.include(p);
  }
  if (b.is_empty()) return std::nullopt;
  const Raster raster = Raster::over(Rings{Ring{b.min, b.max}});
  if (static_cast<std::uint64_t>(raster.cols) * raster.rows > InnerRoutes::raster_limit) return std::nullopt;
  return raster;
}

}  // namespace

InnerTravel::InnerTravel(Rings area, std::vector<std::optional<Ring>> regions)
    : area_(std::move(area)), regions_(std::move(regions)) {
  usable_ = inner_raster(area_, regions_).has_value();
  many_holes_ = HoledRoutes::many_holes(area_);
  Hasher h;
  h.rings(area_);
  h.count(regions_.size());
  for (const auto& r : regions_) {
    if (r) {
      h.rings(Rings{*r});
    } else {
      h.word(~std::uint64_t{0});
    }
  }
  key_ = h.finish();
}

const InnerRoutes& InnerTravel::routes() {
  raster_used_ = true;
  return raster();
}

const InnerRoutes& InnerTravel::raster() {
  if (built_) return *built_;
  if (many_holes_) {
    if (const auto shared = shared_rasters().find(raster_key(area_, regions_))) {
      // Owned by the regions that are there, numbered 0, 1, ...: renumbered as the
      // blocks are, which keeps their order, so the lowest and highest stay so.
      built_ = *shared;
      std::vector<std::int32_t> number;
      for (std::size_t k = 0; k < regions_.size(); ++k) {
        if (regions_[k]) number.push_back(saturate_cast<std::int32_t>(static_cast<double>(k)));
      }
      const auto renumber = [&](std::int32_t& o) {
        if (o >= 0 && static_cast<std::size_t>(o) < number.size()) o = number[static_cast<std::size_t>(o)];
      };
      for (std::int32_t& o : built_->owner) renumber(o);
      for (std::int32_t& o : built_->coarse_owner) renumber(o);
      return *built_;
    }
  }
  built_ = InnerRoutes::make(area_, regions_);
  return *built_;
}

namespace {

std::uint64_t travel_key(std::uint64_t object, std::size_t k, Pt from, Pt to, double most_shown, bool thorough) {
  Hasher h;
  h.word(object);
  h.word(thorough ? 4 : 1);
  h.count(k);
  h.point(from);
  h.point(to);
  h.number(most_shown);
  return h.finish();
}

// Where the wide walk finds no way, the narrower one, which may use only ways it
// could, finds none either.
std::optional<InnerRoutes::Found> travel_answer(const InnerRoutes& routes, bool many_holes, std::size_t k, Pt from,
                                                Pt to, double most_shown, bool thorough) {
  return many_holes && !thorough && most_shown < InnerTravel::wide_allowance
             ? routes.route(k, from, to, InnerTravel::wide_allowance)
             : routes.route(k, from, to, most_shown, thorough, many_holes);
}

std::atomic<unsigned> helpers_held{0};

}  // namespace

unsigned take_helpers(unsigned wanted) {
  const unsigned cores = zorl::core::usable_cores();
  const unsigned most = cores > 1 ? cores - 1 : 0;
  unsigned held = helpers_held.load();
  while (true) {
    const unsigned taken = held < most ? std::min(wanted, most - held) : 0;
    if (taken == 0) return 0;
    if (helpers_held.compare_exchange_weak(held, held + taken)) return taken;
  }
}

void give_back_helpers(unsigned count) { helpers_held.fetch_sub(count); }

std::optional<InnerRoutes::Found> InnerTravel::route(std::size_t k, Pt from, Pt to, double most_shown,
                                                     bool thorough) {
  if (!usable_) return std::nullopt;
  const std::uint64_t key = travel_key(key_, k, from, to, most_shown, thorough);
  if (const auto* hit = inner_route_cache().find(key)) return *hit;
  if (const auto ahead = foreseen_.find(key); ahead != foreseen_.end()) {
    // As if searched now: the raster counts as asked for, as `routes` would have made it.
    raster_used_ = true;
    inner_route_cache().insert(key, ahead->second);
    return ahead->second;
  }
  const std::optional<InnerRoutes::Found> answer = travel_answer(routes(), many_holes_, k, from, to, most_shown, thorough);
  inner_route_cache().insert(key, answer);
  return answer;
}

void InnerTravel::foresee(std::span<const Ask> asks, std::span<const double> limits, double enough) {
  if (!usable_ || !many_holes_ || asks.size() < 2) return;
  // The raster is made here without counting as asked for: `clear` measures on the
  // rings until a question has needed the raster, and must answer as it would have.
  const InnerRoutes& mine = raster();
  std::vector<Ask> wanted;
  for (const Ask& a : asks) {
    if (inner_route_cache().find(travel_key(key_, a.k, a.from, a.to, limits.empty() ? enough : limits.front(),
                                            limits.empty())) != nullptr)
      continue;
    if (a.own_route) {
      if (mine.clear(*a.own_route) && !(mine.shown(a.k, *a.own_route) > enough)) continue;
    } else if (a.straight) {
      const Pt line[] = {a.from, a.to};
      if (mine.clear(line)) continue;
    }
    wanted.push_back(a);
  }
  asks = wanted;
  if (asks.size() < 2) return;
  // Each helper's copy of the raster and its working records take some 100 MB on the
  // largest plates; beyond a handful the walks left are too few to share.
  constexpr unsigned most_threads = 6;
  const unsigned helpers = take_helpers(static_cast<unsigned>(std::min<std::size_t>(asks.size(), most_threads)) - 1);
  if (helpers == 0) return;
  struct Answer {
    std::uint64_t key;
    std::optional<InnerRoutes::Found> found;
  };
  std::vector<std::vector<Answer>> answers(asks.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::exception_ptr failure;
  // Each thread walks on its own copy: the walks' working records are the raster's.
  const auto work = [&](const InnerRoutes& on) {
    try {
      for (std::size_t i = next.fetch_add(1); i < asks.size() && !failed; i = next.fetch_add(1)) {
        const Ask& a = asks[i];
        std::vector<Answer>& out = answers[i];
        bool done = false;
        for (const double most : limits) {
          auto found = travel_answer(on, many_holes_, a.k, a.from, a.to, most, false);
          done = found && found->shown <= enough;
          out.push_back({travel_key(key_, a.k, a.from, a.to, most, false), std::move(found)});
          if (done) break;
        }
        if (!done) {
          out.push_back({travel_key(key_, a.k, a.from, a.to, enough, true),
                         travel_answer(on, many_holes_, a.k, a.from, a.to, enough, true)});
        }
      }
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
  };
  {
    // The helpers copy the raster before this thread walks on it and changes its
    // working records.
    std::latch copied(helpers);
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    for (unsigned t = 0; t < helpers; ++t) {
      try {
        pool.emplace_back([&] {
          std::optional<InnerRoutes> own;
          try {
            own.emplace(mine);
            own->forget_walks();
          } catch (...) {
            copied.count_down();
            return;  // the other threads answer the rest
          }
          copied.count_down();
          work(*own);
        });
      } catch (const std::system_error&) {
        copied.count_down(helpers - t);
        break;  // the threads that started, and this one, answer the rest
      }
    }
    copied.wait();
    work(mine);
  }
  give_back_helpers(helpers);
  if (failure) std::rethrow_exception(failure);
  for (std::vector<Answer>& list : answers)
    for (Answer& a : list) foreseen_.emplace(a.key, std::move(a.found));
}

bool InnerTravel::clear(std::span<const Pt> route) {
  if (!usable_) return false;
  Hasher h;
  h.word(key_);
  h.word(2);
  h.count(route.size());
  for (const Pt p : route) {
    h.number(p.x);
    h.number(p.y);
  }
  const std::uint64_t key = h.finish();
  if (const bool* hit = inner_flag_cache().find(key)) return *hit;
  // Asked of routes found elsewhere, mostly of objects that need no raster otherwise:
  // measured on the rings themselves, or on the raster once it is there.
  const bool answer = [&] {
    if (route.empty()) return false;
    if (raster_used_) return built_->clear(route);
    const Pt from = route.front(), to = route.back();
    for (std::size_t i = 1; i < route.size(); ++i) {
      const Pt a = route[i - 1], b = route[i];
      const std::int64_t m = samples_for(4.0, Pt::dist(a, b));
      for (std::int64_t j = 0; j <= m; ++j) {
        const Pt p = a + (b - a) * (static_cast<double>(j) / static_cast<double>(m));
        if (Pt::dist(p, from) <= end_band || Pt::dist(p, to) <= end_band) continue;
        if (!geom::point_in_rings(p, area_)) return false;
        for (const Ring& r : area_)
          if (r.size() >= 2 && geom::dist_to_polyline(p, r, true) < InnerRoutes::rim) return false;
      }
    }
    return true;
  }();
  inner_flag_cache().insert(key, answer);
  return answer;
}

std::optional<double> InnerTravel::shown(std::size_t k, std::span<const Pt> route) {
  if (!usable_) return std::nullopt;
  return routes().shown(k, route);
}

bool InnerTravel::connected(Pt from, Pt to) {
  if (!usable_) return false;
  Hasher h;
  h.word(key_);
  h.word(3);
  h.point(from);
  h.point(to);
  const std::uint64_t key = h.finish();
  if (const bool* hit = inner_flag_cache().find(key)) return *hit;
  const bool answer = routes().connected(from, to);
  inner_flag_cache().insert(key, answer);
  return answer;
}

}  // namespace tavelo::stitch::branch
