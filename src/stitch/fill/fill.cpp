#include "stitch/fill/fill.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

#include "geom/row_sweep.hpp"
#include "block/block.hpp"
#include "stitch/run/run.hpp"
#include "stitch/split/split.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::stitch::fill {

namespace {

using zorl::core::saturate_cast;

constexpr double deg_to_rad = 0.017453292519943295;

// A gradient walks its rows one by one and would never end on an area whose far edge
// it cannot reach in steps of 0.05 mm.
constexpr std::size_t max_gradient_rows = 100'000;
// The grids are bounded by the extent and the 0.05 mm floor; this bound only bites on
// extents no hoop has (50 m at the finest spacing), where the saturated counts of
// outside geometry would otherwise ask for billions of rows.
constexpr std::uint64_t max_grid_rows = 1'000'000;
// Every span becomes at least two needle points, so a scan that has met this many
// crossings already holds more spans than one object may sew; cutting it off there
// keeps a pathological ring (millions of edges criss-crossing every row) from hanging.
constexpr std::size_t max_crossings = 2 * budget::max_points;

Pt to_rotated(Pt p, double c, double s) { return {p.x * c + p.y * s, p.y * c - p.x * s}; }
Pt from_rotated(Pt p, double c, double s) { return {p.x * c - p.y * s, p.y * c + p.x * s}; }

std::vector<double> grid_rows(double spacing, double shift, double low, double high, bool satin) {
  const double s = std::fmax(spacing, 0.05);
  const double o = (satin ? (low + high) / 2.0 : s / 2.0) + shift;
  const auto k0 = saturate_cast<std::int64_t>(std::ceil((low - o) / s));
  const auto k1 = saturate_cast<std::int64_t>(std::floor((high - o) / s));
  std::vector<double> out;
  if (k1 < k0) return out;
  // k1 - k0 may not fit a signed value; as unsigned it always does (the count itself
  // may not, for the full range).
  const std::uint64_t diff = static_cast<std::uint64_t>(k1) - static_cast<std::uint64_t>(k0);
  const std::uint64_t count = diff >= max_grid_rows ? max_grid_rows : diff + 1;
  out.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::int64_t k = k0 + static_cast<std::int64_t>(i);
    out.push_back(o + static_cast<double>(k) * s);
  }
  return out;
}

// The row measure the outline margin and the section step are taken from.
double pitch_measure(const Rows& rows) {
  struct Visit {
    double operator()(const Rows::Even& r) const { return r.spacing; }
    double operator()(const Rows::Shifted& r) const { return r.spacing; }
    double operator()(const Rows::Gradient& r) const { return std::isnan(r.to) ? r.from : std::fmax(r.from, r.to); }
    double operator()(const Rows::Blend& r) const {
      const double hi = std::fmax(r.from, r.to);
      const double lo = std::fmax(std::fmin(r.from, r.to), 0.05);
      return std::fmax(std::ceil(hi / lo), 1.0) * r.pitch * 2.0;
    }
  };
  return std::visit(Visit{}, rows.value);
}

// ---- scanning ----

// The crossings of the rows with the ring edges, row by row in ascending order: an
// edge from a to b crosses row Y when (a.y <= Y) differs from (b.y <= Y).
class Crossings {
 public:
  explicit Crossings(const std::vector<std::vector<Pt>>& rings) : sweep_(rings, 1, false) {}

  // The crossings of row Y, sorted ascending; rows must come in ascending order.
  const std::vector<double>& row(double y) {
    xs_.clear();
    sweep_.row(y, [&](const geom::RowSweep::Edge& e) { xs_.push_back(at(e, y)); });
    for (const geom::RowSweep::Edge& e : sweep_.loose()) {
      if ((e.a.y <= y) != (e.b.y <= y)) xs_.push_back(at(e, y));
    }
    std::sort(xs_.begin(), xs_.end(), zorl::core::TotalLess{});
    return xs_;
  }

 private:
  static double at(const geom::RowSweep::Edge& e, double y) {
    return e.a.x + (e.b.x - e.a.x) * (y - e.a.y) / (e.b.y - e.a.y);
  }

  geom::RowSweep sweep_;
  std::vector<double> xs_;
};

// The last spans of the open sections, searchable by overlap: sorted by x0 under a
// tree of the largest x1, so that a span finds the open sections it overlaps without
// testing all of them. An area cut into thousands of pieces across a row would
// otherwise cost a test of every piece against every piece on every row.
class OpenIndex {
 public:
  void build(const std::vector<Span>& last) {
    const std::size_t n = last.size();
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = i;
    const auto by_x0 = [&](std::size_t a, std::size_t b) { return last[a].x0 < last[b].x0; };
    // Usually sorted already: the open sections come in the order of the last row's spans.
    if (!std::is_sorted(order_.begin(), order_.end(), by_x0)) std::stable_sort(order_.begin(), order_.end(), by_x0);
    x0_.resize(n);
    size_ = 1;
    while (size_ < n) size_ *= 2;
    top_.assign(2 * size_, -std::numeric_limits<double>::infinity());
    for (std::size_t k = 0; k < n; ++k) {
      x0_[k] = last[order_[k]].x0;
      top_[size_ + k] = last[order_[k]].x1;
    }
    for (std::size_t i = size_ - 1; i >= 1; --i) top_[i] = std::max(top_[2 * i], top_[2 * i + 1]);
  }

  // Calls visit(j) for every open section j whose last span has x1 > lo and x0 < hi,
  // in no particular order.
  template <class Visit>
  void overlapping(double lo, double hi, Visit&& visit) {
    const auto end = static_cast<std::size_t>(std::lower_bound(x0_.begin(), x0_.end(), hi) - x0_.begin());
    if (end == 0) return;
    stack_.clear();
    stack_.push_back({1, 0, size_});
    while (!stack_.empty()) {
      const Node node = stack_.back();
      stack_.pop_back();
      if (node.from >= end || !(top_[node.index] > lo)) continue;
      if (node.to - node.from == 1) {
        visit(order_[node.from]);
        continue;
      }
      const std::size_t mid = (node.from + node.to) / 2;
      stack_.push_back({2 * node.index + 1, mid, node.to});
      stack_.push_back({2 * node.index, node.from, mid});
    }
  }

 private:
  struct Node {
    std::size_t index, from, to;
  };
  std::vector<std::size_t> order_;
  std::vector<double> x0_;
  std::vector<double> top_;
  std::size_t size_ = 1;
  std::vector<Node> stack_;
};

// ---- stitching one section ----

void tatami_row(std::vector<Pt>& out, double l, double h, double y, std::uint64_t row, double c) {
  const double lo = std::min(l, h);
  const double hi = std::max(l, h);
  const double d = static_cast<double>(row % 3) * c / 3.0;
  const auto k0 = saturate_cast<std::int64_t>(std::floor((lo - d) / c));
  const auto k1 = saturate_cast<std::int64_t>(std::ceil((hi - d) / c));
  if (k0 == std::numeric_limits<std::int64_t>::max() || k1 == std::numeric_limits<std::int64_t>::min()) return;
  const std::int64_t first = k0 + 1;
  const std::int64_t last = k1 - 1;
  if (last < first) return;
  std::vector<Pt> row_pts;
  for (std::int64_t k = first; k <= last; ++k) {
    const double x = static_cast<double>(k) * c + d;
    if (x - lo > 0.3 * c && hi - x > 0.3 * c) row_pts.push_back({x, y});
    if (k == last) break;  // last may be the largest value of the type
  }
  if (l > h) std::reverse(row_pts.begin(), row_pts.end());
  out.insert(out.end(), row_pts.begin(), row_pts.end());
}

// The stitches of one section in direction d (0 starts on the x0 end of the first
// span, 1 on its x1 end), in the rotated frame; empty once the point budget refused.
std::vector<Pt> stitch_section(const Section& spans, int d, const Params& params, bool satin) {
  std::vector<Pt> out;
  const double c = std::fmax(params.stitch_len, 0.5);
  const double split_max = std::fmax(params.max_len, 2.0);
  const double join_max = std::fmax(params.max_len, 1.0);
  if (satin && spans.size() >= 2) {
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const Span& s = spans[i];
      const bool low_end = (i % 2 == 0) == (d == 0);
      const Pt p{low_end ? s.x0 : s.x1, s.y};
      std::vector<Pt> mid;
      if (!out.empty()) mid = split::split_points(out.back(), p, split_max, s.row);
      if (!budget::take(mid.size() + 1)) return {};
      out.insert(out.end(), mid.begin(), mid.end());
      out.push_back(p);
    }
  } else {
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const Span& s = spans[i];
      const bool forward = (i % 2 == 0) == (d == 0);
      const double l = forward ? s.x0 : s.x1;
      const double h = forward ? s.x1 : s.x0;
      const Pt start{l, s.y};
      std::vector<Pt> piece;
      if (!out.empty() && params.rev != 0) {
        const Pt prev = out.back();
        const auto n = std::max(saturate_cast<std::int64_t>(std::ceil(Pt::dist(prev, start) / join_max)),
                                std::int64_t{1});
        if (!budget::take(static_cast<std::size_t>(n))) return {};
        for (std::int64_t j = 1; j < n; ++j)
          piece.push_back(prev + (start - prev) * (static_cast<double>(j) / static_cast<double>(n)));
      }
      piece.push_back(start);
      if (satin) {
        const auto mid = split::split_points(start, {h, s.y}, split_max, s.row);
        piece.insert(piece.end(), mid.begin(), mid.end());
      } else {
        // The count is known before the points are made, so a huge span is refused
        // before it allocates.
        const double lo = std::min(l, h);
        const double hi = std::max(l, h);
        const double span_pts = std::floor((hi - lo) / c) + 2.0;
        if (!budget::take(saturate_cast<std::size_t>(span_pts))) return {};
        tatami_row(piece, l, h, s.y, s.row, c);
      }
      piece.push_back({h, s.y});
      if (satin && !budget::take(piece.size())) return {};
      out.insert(out.end(), piece.begin(), piece.end());
    }
  }
  if (params.rev != 0 && !out.empty()) {
    std::vector<Pt> kept{out.front()};
    for (std::size_t i = 1; i < out.size(); ++i) {
      // Written as a negation so that a NaN minimum keeps every point.
      if (!(Pt::dist(out[i], kept.back()) < params.min_len)) kept.push_back(out[i]);
    }
    if (!(kept.back() == out.back())) {
      if (kept.size() > 1) kept.pop_back();
      kept.push_back(out.back());
    }
    out = std::move(kept);
  }
  return out;
}

// Nearest-end chaining shared by the fills and the centre walks.
template <class Payload>
std::vector<std::pair<std::vector<Pt>, Payload>> chain_nearest(std::vector<std::pair<std::vector<Pt>, Payload>> items) {
  std::erase_if(items, [](const auto& it) { return it.first.empty(); });
  std::vector<std::pair<std::vector<Pt>, Payload>> out;
  out.reserve(items.size());
  std::optional<Pt> at;
  while (!items.empty()) {
    std::size_t chosen = 0;
    bool reversed = false;
    if (at) {
      double best = std::numeric_limits<double>::infinity();
      for (std::size_t i = 0; i < items.size(); ++i) {
        const double df = Pt::dist(*at, items[i].first.front());
        if (df < best) {
          best = df;
          chosen = i;
          reversed = false;
        }
        const double dl = Pt::dist(*at, items[i].first.back());
        if (dl < best) {
          best = dl;
          chosen = i;
          reversed = true;
        }
      }
    }
    auto item = std::move(items[chosen]);
    if (chosen + 1 != items.size()) items[chosen] = std::move(items.back());
    items.pop_back();
    if (reversed) std::reverse(item.first.begin(), item.first.end());
    at = item.first.back();
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace

// ---- rows ----

Rows Rows::halved() const {
  struct Visit {
    Rows operator()(const Even& r) const { return {Even{r.spacing / 2}}; }
    Rows operator()(const Shifted& r) const { return {Shifted{r.spacing / 2, r.shift / 2}}; }
    Rows operator()(const Gradient& r) const { return {Gradient{r.from / 2, r.to / 2}}; }
    Rows operator()(const Blend& r) const { return {Blend{r.pitch / 2, r.from / 2, r.to / 2, r.second}}; }
  };
  return std::visit(Visit{}, value);
}

std::vector<double> Rows::positions(double low, double high, bool satin) const {
  struct Visit {
    double low, high;
    bool satin;
    std::vector<double> operator()(const Even& r) const { return grid_rows(r.spacing, 0.0, low, high, satin); }
    std::vector<double> operator()(const Shifted& r) const { return grid_rows(r.spacing, r.shift, low, high, satin); }
    std::vector<double> operator()(const Gradient& r) const {
      std::vector<double> out;
      const double extent = std::fmax(high - low, 1e-9);
      double h = low + std::fmax(r.from, 0.05) / 2.0;
      while (h <= high && out.size() < max_gradient_rows) {
        out.push_back(h);
        h += std::fmax(r.from + (h - low) / extent * (r.to - r.from), 0.05);
      }
      return out;
    }
    std::vector<double> operator()(const Blend& r) const {
      const std::vector<double> grid = grid_rows(r.pitch, 0.0, low, high, satin);
      std::vector<double> out;
      const double extent = std::fmax(high - low, 1e-9);
      double acc = 0.0;
      for (const double p : grid) {
        const double t = std::clamp((p - low) / extent, 0.0, 1.0);
        const double a = std::fmax(r.to + t * (r.from - r.to), 0.05);
        const double b = std::fmax(r.from + t * (r.to - r.from), 0.05);
        const double share = (1.0 / b) / (1.0 / a + 1.0 / b);
        const double h = acc + share;
        const bool first = h >= 0.5;
        acc = first ? h - 1.0 : h;
        if (first != r.second) out.push_back(p);
      }
      return out;
    }
  };
  return std::visit(Visit{low, high, satin}, value);
}

// ---- scan ----

std::vector<Section> scan(const Rings& rings, double angle, const Rows& rows, double extend, double max_step,
                          bool satin, bool ordered) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  std::vector<std::vector<Pt>> turned;
  turned.reserve(rings.size());
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const Ring& ring : rings) {
    std::vector<Pt> r;
    r.reserve(ring.size());
    for (const Pt p : ring) {
      const Pt q = to_rotated(p, c, s);
      if (!std::isnan(q.y)) {
        low = std::min(low, q.y);
        high = std::max(high, q.y);
      }
      r.push_back(q);
    }
    turned.push_back(std::move(r));
  }
  if (!std::isfinite(low)) return {};
  // A NaN extension has no meaning; it must not turn every span into NaN.
  if (std::isnan(extend)) extend = 0.0;

  const std::vector<double> ys = rows.positions(low, high, satin);
  Crossings crossings(turned);

  std::vector<Section> pool;
  std::vector<std::size_t> open;    // indices into pool, in open order
  std::vector<std::size_t> closed;  // indices into pool, in closing order
  std::vector<Span> spans;
  std::vector<std::size_t> joined_to;  // per span of the row: the pool section it went to
  std::vector<unsigned char> received;
  std::vector<std::size_t> overlap_count;
  std::vector<Span> last_spans;
  std::vector<std::size_t> overlapping;
  std::vector<std::size_t> first;
  OpenIndex index;
  std::size_t crossings_seen = 0;

  for (std::size_t r = 0; r < ys.size(); ++r) {
    const double y = ys[r];
    const std::vector<double>& xs = crossings.row(y);
    crossings_seen += xs.size();
    if (crossings_seen > max_crossings) break;
    spans.clear();
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      const double a = xs[k];
      const double b = xs[k + 1];
      const double len = b - a;
      const double e = std::isnan(0.2 * len) ? extend : std::min(extend, 0.2 * len);
      double x0 = a - e;
      double x1 = b + e;
      if (satin && len > 0.02 && x1 - x0 < 0.35) {
        const double m = (x0 + x1) / 2.0;
        x0 = m - 0.175;
        x1 = m + 0.175;
      }
      // Written as a negation so that a piece with a NaN end is dropped as well.
      if (!(x1 - x0 >= 0.2)) continue;
      if (ordered && !spans.empty() && spans.back().x1 >= x0) {
        spans.back().x1 = std::max(spans.back().x1, x1);
        continue;
      }
      spans.push_back({static_cast<std::uint64_t>(r), y, x0, x1});
    }

    received.assign(open.size(), 0);
    const auto fits_step = [&](const Section& sec, const Span& sp) {
      const Span& p = sec.back();
      return sec.size() % 2 == 1 ? std::abs(p.x1 - sp.x1) <= max_step : std::abs(p.x0 - sp.x0) <= max_step;
    };
    last_spans.clear();
    for (const std::size_t j : open) last_spans.push_back(pool[j].back());
    index.build(last_spans);
    // For every span of the row, the open sections whose last span it overlaps:
    // those of span i are overlapping[first[i]] up to overlapping[first[i + 1]].
    overlapping.clear();
    first.clear();
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const Span& sp = spans[i];
      first.push_back(overlapping.size());
      index.overlapping(sp.x0, sp.x1, [&](std::size_t j) {
        if (last_spans[j].row + 1 == static_cast<std::uint64_t>(r)) overlapping.push_back(j);
      });
    }
    first.push_back(overlapping.size());
    if (ordered) {
      overlap_count.assign(open.size(), 0);
      for (const std::size_t j : overlapping) ++overlap_count[j];
    }
    std::vector<std::size_t> next_open;
    next_open.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const Span& sp = spans[i];
      std::optional<std::size_t> to;
      if (!ordered) {
        // The first section in open order that is still free and fits.
        for (std::size_t k = first[i]; k < first[i + 1]; ++k) {
          const std::size_t j = overlapping[k];
          if (received[j] == 0 && (!to || j < *to) && fits_step(pool[open[j]], sp)) to = j;
        }
      } else if (first[i + 1] - first[i] == 1) {
        const std::size_t only = overlapping[first[i]];
        if (overlap_count[only] == 1 && received[only] == 0 && fits_step(pool[open[only]], sp)) to = only;
      }
      if (to) {
        received[*to] = 1;
        pool[open[*to]].push_back(sp);
        next_open.push_back(open[*to]);
      } else {
        pool.push_back({sp});
        next_open.push_back(pool.size() - 1);
      }
    }
    for (std::size_t j = 0; j < open.size(); ++j) {
      if (received[j] == 0) closed.push_back(open[j]);
    }
    open = std::move(next_open);
  }
  closed.insert(closed.end(), open.begin(), open.end());

  std::vector<Section> out;
  out.reserve(closed.size());
  for (const std::size_t i : closed) out.push_back(std::move(pool[i]));
  return out;
}

// ---- outlines and nearest-end chaining ----

Ring chain_area(std::span<const Span> spans, double margin) {
  Ring out;
  if (spans.empty()) return out;
  const Span& first = spans.front();
  const Span& last = spans.back();
  out.reserve(2 * spans.size() + 4);
  out.push_back({first.x0, first.y - margin});
  for (const Span& s : spans) out.push_back({s.x0, s.y});
  out.push_back({last.x0, last.y + margin});
  out.push_back({last.x1, last.y + margin});
  for (auto it = spans.rbegin(); it != spans.rend(); ++it) out.push_back({it->x1, it->y});
  out.push_back({first.x1, first.y - margin});
  return out;
}

// ---- the sewing order of sections ----

namespace {

struct Candidate {
  double cost = 0.0;
  std::size_t section = 0;
  std::uint8_t variant = 0;
};

constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
constexpr double inf = std::numeric_limits<double>::infinity();

// How far along the row a corner of a section may stand from the end of a span one row
// over and still lead into it. Where the rim crosses the rows at 45 degrees the ends
// move one pitch (0.4 mm at the usual spacing) from row to row, and travel leaving a
// row end may turn within the 0.75 mm round it before it has to keep inside the rims.
constexpr double touch_tolerance = 0.6;
// Within this distance a corner leads firmly into the span; between the two, the
// travel leaving it runs for most of a millimetre along the rim over its own last row,
// which shows about as much as the plan allows a travel to show. Such a corner costs
// this much travel on top, so that a firm one a little farther away goes first.
constexpr double firm_tolerance = 0.3;
constexpr double loose_cost = 20.0;
// The orders are grown from this many last sections, spread over the scan order, each
// in its four variants, and the cheapest is kept.
constexpr std::size_t most_starts = 24;
// Every growing step weighs the candidates beside what is already placed; only when a
// piece of the area is complete does it weigh every section left, which is quadratic
// in the number of pieces. Past this many weighed candidates fewer orders are grown,
// each step takes the section most recently given an open corner, and a complete piece
// is followed by the next section in scan order, so that an area cut into thousands of
// sections cannot keep generation busy.
constexpr std::size_t candidate_budget = 10'000'000;

bool candidate_less(const Candidate& a, const Candidate& b) {
  // Equal under the total order, not under ==, so that equal NaN costs still fall
  // back on the section and the variant.
  if (zorl::core::total_less(a.cost, b.cost)) return true;
  if (zorl::core::total_less(b.cost, a.cost)) return false;
  if (a.section != b.section) return a.section < b.section;
  return a.variant < b.variant;
}

class Sequencer {
 public:
  Sequencer(std::span<const SectionRecord> records, std::span<const Section> spans, bool satin)
      : n_(records.size()),
        entry_(n_),
        exit_(n_),
        exit_row_(n_),
        entry_row_(n_),
        wedge_(n_),
        exit_into_(n_),
        entry_into_(n_) {
    for (std::size_t i = 0; i < n_; ++i) {
      for (std::uint8_t v = 0; v < 4; ++v) {
        const std::vector<Pt>& pts = v / 2 == 0 ? records[i].forward : records[i].backward;
        Pt entry, exit;
        if (!pts.empty()) {
          entry = v % 2 == 0 ? pts.front() : pts.back();
          exit = v % 2 == 0 ? pts.back() : pts.front();
        }
        entry_[i][v] = entry;
        exit_[i][v] = exit;
        exit_row_[i][v] = spans[i].empty() ? 0 : (v % 2 == 0 ? spans[i].back().row : spans[i].front().row);
        entry_row_[i][v] = spans[i].empty() ? 0 : (v % 2 == 0 ? spans[i].front().row : spans[i].back().row);
        wedge_[i][v] = !satin && wedged(spans[i], v % 2 == 1, entry.x);
      }
    }
    // The row map, each row's entries sorted by x0 with the running maximum of x1 plus
    // the wider tolerance, so that a lookup visits only the entries around x.
    std::map<std::uint64_t, std::vector<RowEntry>> rows;
    for (std::size_t i = 0; i < n_; ++i) {
      for (const Span& sp : spans[i]) rows[sp.row].push_back({i, sp.x0, sp.x1, 0.0});
    }
    for (auto& [row, entries] : rows) {
      std::stable_sort(entries.begin(), entries.end(),
                       [](const RowEntry& a, const RowEntry& b) { return zorl::core::total_less(a.x0, b.x0); });
      double reach = -inf;
      for (RowEntry& e : entries) {
        reach = std::fmax(reach, e.x1 + touch_tolerance);
        e.reach = reach;
      }
      row_ids_.push_back(row);
      row_start_.push_back(entries_.size());
      entries_.insert(entries_.end(), entries.begin(), entries.end());
    }
    row_start_.push_back(entries_.size());
    found_.assign(n_, 0);
    double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    for (std::size_t i = 0; i < n_; ++i) {
      for (std::uint8_t v = 0; v < 4; ++v) {
        for (const Pt q : {entry_[i][v], exit_[i][v]}) {
          x0 = std::fmin(x0, q.x), y0 = std::fmin(y0, q.y), x1 = std::fmax(x1, q.x), y1 = std::fmax(y1, q.y);
        }
      }
    }
    jump_ = std::fmin(std::fmax(40.0, 40.0 + std::hypot(x1 - x0, y1 - y0)), 1e7);
    // Which corners lead into which section does not change while an order grows; only
    // which sections are placed does. So the corners are filed once under the section
    // they lead into, and placing a section opens exactly those.
    for (std::size_t i = 0; i < n_; ++i) {
      for (std::uint8_t v = 0; v < 4; ++v) {
        const std::size_t code = 4 * i + v;
        nearby(exit_row_[i][v], exit_[i][v].x, i, touch_tolerance, [&](std::size_t t) { exit_into_[t].push_back(2 * code); });
        nearby(exit_row_[i][v], exit_[i][v].x, i, firm_tolerance, [&](std::size_t t) { exit_into_[t].push_back(2 * code + 1); });
        if (wedge_[i][v]) {
          nearby(entry_row_[i][v], entry_[i][v].x, i, touch_tolerance, [&](std::size_t t) { entry_into_[t].push_back(code); });
        }
      }
    }
  }

  std::size_t size() const { return n_; }

  // An order grown backwards from its last section (`last`, sewn as `variant`). Each
  // section put before the ones already placed must leave its exit at a corner that
  // leads into one of them: then every section is sewn with the rest of its piece of
  // the area still unsewn and joined ahead of it, and the travel to the next section
  // runs under that rest. Of the corners that do, the exit nearest the entry of the
  // section placed after it comes first, a loose corner costing `loose_cost` more. A
  // wedge entry that no section placed after it leads into costs a jump (travel could
  // reach it only across its own rows or rows already sewn), and so does a section
  // put before a complete piece. `cost` receives the straight travel and those
  // weights; `spent` counts the candidates weighed.
  Order grow(std::size_t last, std::uint8_t variant, double& cost, std::size_t& spent) const {
    std::vector<unsigned char> placed(n_, 0), open(4 * n_, 0), entry_ok(4 * n_, 0), listed(n_, 0);
    for (std::size_t i = 0; i < n_; ++i) {
      for (std::uint8_t v = 0; v < 4; ++v) entry_ok[4 * i + v] = wedge_[i][v] ? 0 : 1;
    }
    std::vector<std::size_t> frontier;  // unplaced sections with an open corner, and some placed since
    std::size_t scan = 0;               // no section below it is unplaced
    Order out;
    out.reserve(n_);
    cost = 0.0;
    Pt front;
    const auto place = [&](std::size_t s, std::uint8_t v, double c) {
      out.push_back({s, v});
      placed[s] = 1;
      cost += c;
      front = entry_[s][v];
      for (const std::size_t coded : exit_into_[s]) {
        const std::size_t code = coded / 2;
        open[code] = std::max<unsigned char>(open[code], coded % 2 == 1 ? 2 : 1);
        const std::size_t t = code / 4;
        if (placed[t] == 0 && listed[t] == 0) {
          listed[t] = 1;
          frontier.push_back(t);
        }
      }
      for (const std::size_t code : entry_into_[s]) entry_ok[code] = 1;
    };
    place(last, variant, entry_ok[4 * last + variant] != 0 ? 0.0 : jump_);
    while (out.size() < n_) {
      Candidate best{inf, none, 0};
      const auto consider = [&](std::size_t t, std::uint8_t v, double extra) {
        ++spent;
        const double c = extra + Pt::dist(exit_[t][v], front) + (entry_ok[4 * t + v] != 0 ? 0.0 : jump_);
        const Candidate cand{c, t, v};
        if (best.section == none || candidate_less(cand, best)) best = cand;
      };
      const auto weigh = [&](std::size_t t) {
        for (std::uint8_t v = 0; v < 4; ++v) {
          if (open[4 * t + v] != 0) consider(t, v, open[4 * t + v] == 2 ? 0.0 : loose_cost);
        }
      };
      if (spent > candidate_budget) {
        // Out of budget: the section last given an open corner, still without a dead end.
        while (!frontier.empty() && placed[frontier.back()] != 0) frontier.pop_back();
        if (!frontier.empty()) weigh(frontier.back());
      } else {
        std::size_t keep = 0;
        for (const std::size_t t : frontier) {
          if (placed[t] != 0) continue;
          frontier[keep++] = t;
          weigh(t);
        }
        frontier.resize(keep);
      }
      if (best.section == none) {
        // No corner leads into what is placed: this piece is complete, and the one sewn
        // before it is reached by a jump.
        while (placed[scan] != 0) ++scan;
        const bool all = spent <= candidate_budget;
        for (std::size_t t = scan; t < (all ? n_ : scan + 1); ++t) {
          if (placed[t] != 0) continue;
          for (std::uint8_t v = 0; v < 4; ++v) consider(t, v, jump_);
        }
      }
      place(best.section, best.variant, best.cost);
    }
    std::reverse(out.begin(), out.end());
    return out;
  }

 private:
  struct RowEntry {
    std::size_t section;
    double x0, x1;
    double reach;  // the largest x1 + touch_tolerance of this and every earlier entry of the row
  };

  // Calls visit(t) for every section other than `skip` with a span in rows row - 1,
  // row, row + 1 within `tol` mm of x along the row, each section once.
  template <class Visit>
  void nearby(std::uint64_t row, double x, std::size_t skip, double tol, Visit&& visit) const {
    if (++stamp_ == 0) {
      std::fill(found_.begin(), found_.end(), 0);
      stamp_ = 1;
    }
    for (int dr = -1; dr <= 1; ++dr) {
      if (dr < 0 && row == 0) continue;
      if (dr > 0 && row == std::numeric_limits<std::uint64_t>::max()) continue;
      const std::uint64_t rr = dr < 0 ? row - 1 : row + static_cast<std::uint64_t>(dr);
      const auto it = std::lower_bound(row_ids_.begin(), row_ids_.end(), rr);
      if (it == row_ids_.end() || *it != rr) continue;
      const auto r = static_cast<std::size_t>(it - row_ids_.begin());
      const std::size_t lo = row_start_[r];
      // Entries past the last one with x0 - tol <= x cannot hold x.
      std::size_t hi = static_cast<std::size_t>(
          std::upper_bound(entries_.begin() + static_cast<std::ptrdiff_t>(lo),
                           entries_.begin() + static_cast<std::ptrdiff_t>(row_start_[r + 1]), x,
                           [tol](double v, const RowEntry& e) { return v < e.x0 - tol; }) -
          entries_.begin());
      while (hi > lo) {
        const RowEntry& e = entries_[--hi];
        if (e.reach < x) break;  // no entry from here down reaches x
        if (e.section == skip || found_[e.section] == stamp_) continue;
        if (e.x0 - tol <= x && x <= e.x1 + tol) {
          found_[e.section] = stamp_;
          visit(e.section);
        }
      }
    }
  }

  // Whether the end of a section's first (or, `last`, its last) row at x lies in a
  // wedge: where the rim runs nearly along the rows, the band half a thread inside it
  // stays too far from the row's end for travel to reach it through the section itself.
  static bool wedged(const Section& spans, bool last, double x) {
    if (spans.size() < 2) return false;
    const Span& end = last ? spans.back() : spans.front();
    const Span& in = last ? spans[spans.size() - 2] : spans[1];
    const bool low = std::abs(x - end.x0) <= std::abs(x - end.x1);
    const double shift = low ? std::abs(end.x0 - in.x0) : std::abs(end.x1 - in.x1);
    const double pitch = std::abs(in.y - end.y);
    // The band lies 0.2 mm inside the rim, and the rim slopes shift / pitch across the
    // rows: that puts it 0.2·√(1 + slope²) along the row from the end.
    return 0.2 * std::hypot(1.0, shift / pitch) > 0.5;
  }

  std::size_t n_;
  double jump_ = 40.0;
  std::vector<std::array<Pt, 4>> entry_;
  std::vector<std::array<Pt, 4>> exit_;
  std::vector<std::array<std::uint64_t, 4>> exit_row_;
  std::vector<std::array<std::uint64_t, 4>> entry_row_;
  std::vector<std::array<bool, 4>> wedge_;
  // Per section t: the corners whose exit lies within touch_tolerance of a span of t, as
  // 2·(4·s + v), plus one when also within firm_tolerance; and the wedge entries within
  // touch_tolerance of it, as 4·s + v.
  std::vector<std::vector<std::size_t>> exit_into_;
  std::vector<std::vector<std::size_t>> entry_into_;
  std::vector<std::uint64_t> row_ids_;
  std::vector<std::size_t> row_start_;
  std::vector<RowEntry> entries_;
  mutable std::vector<std::size_t> found_;
  mutable std::size_t stamp_ = 0;
};

}  // namespace

std::vector<Order> order_sections(std::span<const SectionRecord> records, std::span<const Section> spans,
                                  bool satin) {
  const Sequencer seq(records, spans, satin);
  const std::size_t n = seq.size();
  if (n == 0) return {Order{}};
  // One growing run weighs up to 4·n² candidates when every section is a piece of its
  // own; the starts are as many as the budget holds, at least one.
  const double per_run = 4.0 * static_cast<double>(n) * static_cast<double>(n);
  const auto fit = static_cast<std::size_t>(std::fmin(static_cast<double>(candidate_budget) / per_run, 1e9));
  const std::size_t starts = std::clamp<std::size_t>(fit, 1, std::min(n, most_starts));
  std::size_t spent = 0;
  std::optional<Order> best;
  double best_cost = 0.0;
  for (std::size_t k = 0; k < starts; ++k) {
    const std::size_t last = k * n / starts;
    for (std::uint8_t v = 0; v < 4; ++v) {
      double cost = 0.0;
      Order o = seq.grow(last, v, cost, spent);
      // Among equal costs the earlier start stays.
      if (!best || zorl::core::total_less(cost, best_cost)) {
        best = std::move(o);
        best_cost = cost;
      }
    }
  }
  return {std::move(*best)};
}

std::vector<std::pair<std::vector<Pt>, Ring>> order_with(std::vector<std::pair<std::vector<Pt>, Ring>> items) {
  return chain_nearest(std::move(items));
}

// ---- fills ----

std::vector<std::vector<Item>> fill(const Rings& rings, const Params& params, double angle, const Rows& rows,
                                    double extend, bool satin, bool ordered) {
  const double a = angle * deg_to_rad;
  const double p = pitch_measure(rows);
  const double max_step = std::fmax(4.0 * p, 1.2 * params.stitch_len);
  std::vector<Section> sections = scan(rings, a, rows, extend, max_step, satin, ordered);

  std::vector<SectionRecord> records;
  std::vector<Section> kept;
  records.reserve(sections.size());
  for (Section& sec : sections) {
    std::vector<Pt> forward = stitch_section(sec, 0, params, satin);
    if (forward.empty()) continue;
    Ring outline = geom::simplify_ring(chain_area(sec, 0.51 * p), 0.05);
    records.push_back({std::move(forward), {}, std::move(outline)});
    kept.push_back(std::move(sec));
  }

  const double c = std::cos(a);
  const double s = std::sin(a);
  const auto turn_back = [&](std::vector<Pt>& pts) {
    for (Pt& q : pts) q = from_rotated(q, c, s);
  };

  std::vector<std::vector<Item>> out;
  if (ordered && records.size() >= 2) {
    // Only the search can sew a section from its other end, so only then is the
    // second direction worth its stitches.
    for (std::size_t i = 0; i < records.size(); ++i) records[i].backward = stitch_section(kept[i], 1, params, satin);
    for (const Order& order : order_sections(records, kept, satin)) {
      std::vector<Item> items;
      items.reserve(order.size());
      for (const Placement& pl : order) {
        const SectionRecord& rec = records[pl.section];
        std::vector<Pt> pts = pl.variant / 2 == 0 ? rec.forward : rec.backward;
        if (pl.variant % 2 == 1) std::reverse(pts.begin(), pts.end());
        Ring outline = rec.outline;
        turn_back(pts);
        turn_back(outline);
        items.push_back({std::move(pts), std::move(outline), false});
      }
      out.push_back(std::move(items));
    }
    return out;
  }

  std::vector<std::pair<std::vector<Pt>, Ring>> loose;
  loose.reserve(records.size());
  for (SectionRecord& rec : records) loose.emplace_back(std::move(rec.forward), std::move(rec.outline));
  std::vector<Item> items;
  for (auto& [pts, outline] : order_with(std::move(loose))) {
    turn_back(pts);
    turn_back(outline);
    items.push_back({std::move(pts), std::move(outline), true});
  }
  out.push_back(std::move(items));
  return out;
}

namespace {

std::vector<std::vector<Pt>> first_order_paths(std::vector<std::vector<Item>> orders) {
  std::vector<std::vector<Pt>> out;
  if (orders.empty()) return out;
  out.reserve(orders.front().size());
  for (Item& item : orders.front()) out.push_back(std::move(item.stitches));
  return out;
}

}  // namespace

std::vector<std::vector<Pt>> tatami(const Rings& rings, const Params& params, double angle, const Rows& rows,
                                    double extend) {
  return first_order_paths(fill(rings, params, angle, rows, extend, false, false));
}

std::vector<std::vector<Pt>> satin(const Rings& rings, const Params& params, double angle, const Rows& rows,
                                   double extend) {
  return first_order_paths(fill(rings, params, angle, rows.halved(), extend, true, false));
}

std::vector<std::vector<Pt>> centre_walks(const Rings& rings, double angle, double spacing, double stitch_len) {
  const double a = angle * deg_to_rad;
  const double c = std::cos(a);
  const double s = std::sin(a);
  const std::vector<Section> sections =
      scan(rings, a, Rows{Rows::Even{spacing}}, 0.0, std::numeric_limits<double>::infinity(), false, false);
  std::vector<std::pair<std::vector<Pt>, bool>> walks;
  for (const Section& sec : sections) {
    if (sec.size() < 2) continue;
    std::vector<Pt> mid;
    mid.reserve(sec.size());
    for (const Span& sp : sec) mid.push_back(from_rotated({(sp.x0 + sp.x1) / 2.0, sp.y}, c, s));
    std::vector<Pt> walk = run::run_stitch(mid, stitch_len);
    if (!budget::take(walk.size())) break;
    walks.emplace_back(std::move(walk), false);
  }
  std::vector<std::vector<Pt>> out;
  for (auto& [walk, unused] : chain_nearest(std::move(walks))) out.push_back(std::move(walk));
  return out;
}

}  // namespace tavelo::stitch::fill
