#include "stitch/plan/survey/survey.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <array>
#include <charconv>

namespace tavelo::stitch::plan {
namespace {

bool moves(pattern::Cmd c) { return c == pattern::Cmd::Stitch || c == pattern::Cmd::Jump; }

// Extent of the Stitch and Jump records in units; all zero when there are none.
struct Extent {
  std::int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

Extent extent_of(const pattern::Pattern& pattern) {
  Extent e{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (const pattern::Stitch& s : pattern.stitches) {
    if (!moves(s.cmd)) continue;
    e.min_x = std::min<std::int64_t>(e.min_x, s.x);
    e.min_y = std::min<std::int64_t>(e.min_y, s.y);
    e.max_x = std::max<std::int64_t>(e.max_x, s.x);
    e.max_y = std::max<std::int64_t>(e.max_y, s.y);
  }
  if (e.min_x > e.max_x) return {};
  return e;
}

std::uint64_t span_cells(double span_mm, double cell) {
  const double c = std::ceil(span_mm / cell);
  return (c > 0.0 ? static_cast<std::uint64_t>(c) : 0) + 3;
}

// A number with a fixed count of decimals, halves to even as the shortest form does.
std::string fixed(double v, int decimals) {
  std::array<char, 64> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  return r.ec == std::errc{} ? std::string(buf.data(), r.ptr) : std::string("0");
}

double length_mm(const pattern::Stitch& a, const pattern::Stitch& b) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  return std::hypot(dx, dy) / 10.0;
}

}  // namespace

DensityMap DensityMap::make(const pattern::Pattern& pattern, double cell) {
  if (!(cell > 0.0) || !std::isfinite(cell)) cell = 2.0;
  const Extent e = extent_of(pattern);
  const double span_x = static_cast<double>(e.max_x - e.min_x) / 10.0;
  const double span_y = static_cast<double>(e.max_y - e.min_y) / 10.0;
  std::uint64_t cols = span_cells(span_x, cell), rows = span_cells(span_y, cell);
  while (cols * rows > max_density_cells) {
    cell *= 2.0;
    cols = span_cells(span_x, cell);
    rows = span_cells(span_y, cell);
  }
  DensityMap map;
  map.cell = cell;
  map.cols = static_cast<std::uint32_t>(cols);
  map.rows = static_cast<std::uint32_t>(rows);
  map.origin = {static_cast<double>(e.min_x) / 10.0 - cell, static_cast<double>(e.min_y) / 10.0 - cell};
  map.counts.assign(cols * rows, 0);
  for (const pattern::Stitch& s : pattern.stitches) {
    if (s.cmd != pattern::Cmd::Stitch) continue;
    const double fc = std::floor((s.x / 10.0 - map.origin.x) / cell);
    const double fr = std::floor((s.y / 10.0 - map.origin.y) / cell);
    const std::uint64_t c = fc > 0.0 ? static_cast<std::uint64_t>(fc) : 0;
    const std::uint64_t r = fr > 0.0 ? static_cast<std::uint64_t>(fr) : 0;
    if (c < cols && r < rows) ++map.counts[c + cols * r];
  }
  return map;
}

double DensityMap::density(std::uint32_t col, std::uint32_t row) const {
  if (col >= cols || row >= rows) return 0.0;
  return counts[col + static_cast<std::size_t>(cols) * row] / (cell * cell);
}

namespace {

// The grid of the visibility survey: one cell per `step` units (one per unit unless the
// extent or the total segment length is too large), 3 cells of margin on every side.
struct Grid {
  std::int64_t min_x = 0, min_y = 0;
  std::int64_t step = 1;
  std::int64_t width = 7, height = 7;

  // One cell per unit is the usual grid, and needs no division.
  std::int64_t col(std::int64_t x) const { return step == 1 ? x - min_x + 3 : (x - min_x) / step + 3; }
  std::int64_t row(std::int64_t y) const { return step == 1 ? y - min_y + 3 : (y - min_y) / step + 3; }
};

// Every planned segment sews or travels from record p - 1 to record p.
struct Segment {
  std::size_t p;
  bool travel;
};

// A segment walked in grid steps: k steps from `a` to `b`, step s at a + d·s / k, the
// division truncated.
struct Walk {
  std::int64_t ax, ay, dx, dy, k;
};

// The points of a walk for s = 0, 1, ... in turn, each from the one before without a
// division: d·s / k truncated is the quotient of |d|·s by k, carried with its remainder,
// signed as d.
class Steps {
 public:
  explicit Steps(const Walk& w) : w_(w), x_(w.dx, w.k), y_(w.dy, w.k) {}
  std::int64_t x() const { return w_.ax + x_.value(); }
  std::int64_t y() const { return w_.ay + y_.value(); }
  void next() {
    x_.next();
    y_.next();
  }

 private:
  struct Quotient {
    Quotient(std::int64_t d, std::int64_t k)
        : negative(d < 0), whole(std::llabs(d) / k), part(std::llabs(d) % k), divisor(k) {}
    std::int64_t value() const { return negative ? -q : q; }
    void next() {
      q += whole;
      r += part;
      if (r >= divisor) {
        ++q;
        r -= divisor;
      }
    }
    bool negative;
    std::int64_t whole, part, divisor, q = 0, r = 0;
  };
  const Walk& w_;
  Quotient x_, y_;
};

// Work per segment is its length in grid steps; this bounds the sum over the pattern.
constexpr std::int64_t max_travel_steps = 64'000'000;

Walk walk_of(const pattern::Stitch& a, const pattern::Stitch& b, std::int64_t step) {
  Walk w{a.x, a.y, static_cast<std::int64_t>(b.x) - a.x, static_cast<std::int64_t>(b.y) - a.y, 0};
  std::int64_t k = std::max(std::llabs(w.dx), std::llabs(w.dy));
  if (step > 1) k = (k + step - 1) / step;
  w.k = std::max<std::int64_t>(k, 1);
  return w;
}

}  // namespace

std::vector<TravelShowing> travel_showing(const pattern::Pattern& pattern, std::size_t objects) {
  TravelSurvey survey;
  return survey.measure(pattern, objects);
}

std::vector<TravelShowing> TravelSurvey::measure(const pattern::Pattern& pattern, std::size_t objects) {
  const auto& st = pattern.stitches;
  std::size_t largest = 0;
  bool any = false;
  for (const pattern::Meta& m : pattern.metas)
    if (m.object != pattern::no_object) {
      largest = std::max<std::size_t>(largest, m.object);
      any = true;
    }
  std::vector<TravelShowing> result(std::max(objects, any ? largest + 1 : 0));
  if (st.empty()) return result;

  // Untrimmed jumps: runs of jumps with a stitch on both sides.
  std::vector<bool> untrimmed(st.size(), false);
  for (std::size_t i = 0; i < st.size();) {
    if (st[i].cmd != pattern::Cmd::Jump) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < st.size() && st[j].cmd == pattern::Cmd::Jump) ++j;
    if (i > 0 && st[i - 1].cmd == pattern::Cmd::Stitch && j < st.size() && st[j].cmd == pattern::Cmd::Stitch)
      std::fill(untrimmed.begin() + static_cast<std::ptrdiff_t>(i), untrimmed.begin() + static_cast<std::ptrdiff_t>(j), true);
    i = j;
  }

  std::vector<Segment> segments;
  std::int64_t total_steps = 0;
  for (std::size_t p = 1; p < st.size(); ++p) {
    const bool jump = untrimmed[p];
    if (!jump && !(st[p - 1].cmd == pattern::Cmd::Stitch && st[p].cmd == pattern::Cmd::Stitch)) continue;
    const bool travel = jump || (p < pattern.metas.size() && pattern.metas[p].kind == pattern::kind_travel);
    segments.push_back({p, travel});
    total_steps += walk_of(st[p - 1], st[p], 1).k;
  }

  Grid g;
  const Extent e = extent_of(pattern);
  g.min_x = e.min_x;
  g.min_y = e.min_y;
  const std::int64_t span_x = e.max_x - e.min_x, span_y = e.max_y - e.min_y;
  g.step = std::max<std::int64_t>(1, (total_steps + max_travel_steps - 1) / max_travel_steps);
  for (;;) {
    g.width = span_x / g.step + 7;
    g.height = span_y / g.step + 7;
    if (static_cast<std::uint64_t>(g.width) * static_cast<std::uint64_t>(g.height) <= max_travel_cells) break;
    g.step *= 2;
  }

  // The grids are clean between surveys: grown with clean cells, and after each survey
  // every row's written stretch is cleaned again.
  const std::size_t cells = static_cast<std::size_t>(g.width * g.height);
  if (latest_.size() < cells) {
    latest_.resize(cells, 0);
    sewn_.resize(cells, 0xFFFFFFFFu);
  }
  std::vector<std::uint32_t>& latest = latest_;
  std::vector<std::uint32_t>& sewn = sewn_;
  const auto rows = static_cast<std::size_t>(g.height);
  written_.assign(rows, {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()});
  struct Clean {
    TravelSurvey& s;
    std::int64_t width;
    ~Clean() {
      for (std::size_t r = 0; r < s.written_.size(); ++r) {
        const auto [lo, hi] = s.written_[r];
        if (lo > hi) continue;
        const auto a = static_cast<std::ptrdiff_t>(static_cast<std::int64_t>(r) * width + lo);
        const auto b = static_cast<std::ptrdiff_t>(static_cast<std::int64_t>(r) * width + hi + 1);
        std::fill(s.latest_.begin() + a, s.latest_.begin() + b, 0u);
        std::fill(s.sewn_.begin() + a, s.sewn_.begin() + b, 0xFFFFFFFFu);
      }
    }
  } clean{*this, g.width};
  std::vector<std::uint32_t> block(st.size(), 0);
  std::uint32_t changes = 0;
  for (std::size_t i = 0; i < st.size(); ++i) {
    if (st[i].cmd == pattern::Cmd::ColorChange) ++changes;
    block[i] = changes;
  }

  auto cell_at = [&](std::int64_t x, std::int64_t y) { return static_cast<std::size_t>(g.col(x) + g.width * g.row(y)); };
  // Only the cells travel passes are read, so a segment that marks none of them is not
  // marked at all: the blocks of 4 by 4 cells holding a step of travel are noted, and a
  // segment is passed over when the box of its marks meets none of them. Most sewn
  // segments lie away from the travel.
  constexpr std::int64_t block_shift = 2;
  const std::int64_t block_cols = (g.width >> block_shift) + 1;
  const std::int64_t block_rows = (g.height >> block_shift) + 1;
  std::vector<std::uint8_t> wanted(static_cast<std::size_t>(block_cols * block_rows), 0);
  for (const Segment& seg : segments) {
    if (!seg.travel) continue;
    const Walk w = walk_of(st[seg.p - 1], st[seg.p], g.step);
    Steps at(w);
    for (std::int64_t s = 0; s < w.k; ++s, at.next()) {
      const std::int64_t c = g.col(at.x()) >> block_shift, r = g.row(at.y()) >> block_shift;
      wanted[static_cast<std::size_t>(c + block_cols * r)] = 1;
    }
  }
  const auto marks_wanted = [&](const Walk& w) {
    const std::int64_t ca = g.col(w.ax), cb = g.col(w.ax + w.dx);
    const std::int64_t ra = g.row(w.ay), rb = g.row(w.ay + w.dy);
    const std::int64_t c0 = (std::min(ca, cb) - 2) >> block_shift, c1 = (std::max(ca, cb) + 2) >> block_shift;
    const std::int64_t r0 = (std::min(ra, rb) - 2) >> block_shift, r1 = (std::max(ra, rb) + 2) >> block_shift;
    for (std::int64_t r = r0; r <= r1; ++r)
      for (std::int64_t c = c0; c <= c1; ++c)
        if (wanted[static_cast<std::size_t>(c + block_cols * r)] != 0) return true;
    return false;
  };
  // Each step of a walk marks the cells within a radius of √6 cells (5 by 5 less the
  // corners). A walk moves at most one cell a step on each axis, so on each row the
  // marks of one segment join into a single stretch: the stretches are found first and
  // each cell is marked once, not once for every step that reaches it.
  std::vector<std::pair<std::int64_t, std::int64_t>> stretch;
  for (const Segment& seg : segments) {
    const Walk w = walk_of(st[seg.p - 1], st[seg.p], g.step);
    if (!seg.travel && !marks_wanted(w)) continue;
    const auto p = static_cast<std::uint32_t>(seg.p);
    const std::int64_t ra = g.row(w.ay), rb = g.row(w.ay + w.dy);
    const std::int64_t top = std::min(ra, rb) - 2;
    stretch.assign(static_cast<std::size_t>(std::max(ra, rb) + 2 - top + 1),
                   {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()});
    Steps at(w);
    for (std::int64_t s = 0; s <= w.k; ++s, at.next()) {
      const std::int64_t c = g.col(at.x()), r = g.row(at.y());
      for (std::int64_t j = -2; j <= 2; ++j) {
        const std::int64_t reach = j == -2 || j == 2 ? 1 : 2;
        auto& [lo, hi] = stretch[static_cast<std::size_t>(r + j - top)];
        lo = std::min(lo, c - reach);
        hi = std::max(hi, c + reach);
      }
    }
    for (std::size_t k = 0; k < stretch.size(); ++k) {
      const auto [lo, hi] = stretch[k];
      if (lo > hi) continue;
      const std::int64_t r = top + static_cast<std::int64_t>(k);
      auto& [wlo, whi] = written_[static_cast<std::size_t>(r)];
      wlo = std::min(wlo, lo);
      whi = std::max(whi, hi);
      const auto first = static_cast<std::size_t>(lo + g.width * r);
      const auto last = static_cast<std::size_t>(hi + g.width * r);
      // Segments come in stitch order, so this one is the latest to reach its cells.
      std::fill(latest.begin() + static_cast<std::ptrdiff_t>(first), latest.begin() + static_cast<std::ptrdiff_t>(last + 1), p);
      if (!seg.travel) std::fill(sewn.begin() + static_cast<std::ptrdiff_t>(first), sewn.begin() + static_cast<std::ptrdiff_t>(last + 1), p);
    }
  }

  std::vector<bool> started(result.size(), false);
  for (const Segment& seg : segments) {
    if (seg.p >= pattern.metas.size()) continue;
    const std::uint32_t object = pattern.metas[seg.p].object;
    if (object == pattern::no_object || object >= result.size()) continue;
    if (!seg.travel) {
      started[object] = true;
      continue;
    }
    const Walk w = walk_of(st[seg.p - 1], st[seg.p], g.step);
    const double worth = length_mm(st[seg.p - 1], st[seg.p]) / static_cast<double>(w.k);
    const auto p = static_cast<std::uint32_t>(seg.p);
    double sum = 0.0;
    Steps step(w);
    for (std::int64_t s = 0; s < w.k; ++s, step.next()) {
      const std::size_t at = cell_at(step.x(), step.y());
      if (latest[at] > p) continue;
      const std::uint32_t q = sewn[at];
      if (q < p && block[q] == block[seg.p])
        sum += worth / 4.0;
      else
        sum += worth;
    }
    (started[object] ? result[object].after : result[object].before) += sum;
  }
  return result;
}

std::vector<std::optional<Arrival>> arrivals(const pattern::Pattern& pattern, std::size_t objects) {
  std::vector<std::optional<Arrival>> out(objects);
  Arrival running;
  bool seen = false;
  std::uint32_t last = pattern::no_object;
  pattern::Stitch previous{0, 0, pattern::Cmd::Stitch};
  for (std::size_t i = 0; i < pattern.stitches.size(); ++i) {
    const pattern::Stitch& s = pattern.stitches[i];
    const std::optional<pattern::Meta> meta = i < pattern.metas.size() ? std::optional<pattern::Meta>(pattern.metas[i]) : std::nullopt;
    const double len = length_mm(previous, s);
    switch (s.cmd) {
      case pattern::Cmd::Stitch:
        if (meta && meta->kind == pattern::kind_travel) {
          running.travel += len;
        } else if (meta && meta->object != pattern::no_object) {
          if (!(seen && meta->object == last) && meta->object < objects && !out[meta->object]) {
            Arrival a = running;
            a.first = !seen;
            out[meta->object] = a;
          }
          running = {};
          seen = true;
          last = meta->object;
        }
        break;
      case pattern::Cmd::Jump: running.jump += len; break;
      case pattern::Cmd::Trim: ++running.trims; break;
      case pattern::Cmd::ColorChange: running.color_change = true; break;
      case pattern::Cmd::Stop: running.stop = true; break;
      case pattern::Cmd::End: break;
    }
    previous = s;
  }
  return out;
}

std::string Arrival::describe(const Arrival& a, bool inches) {
  if (a.first) return "It starts the design.";
  auto length = [inches](double mm) { return inches ? fixed(mm / 25.4, 2) + " in" : fixed(mm, 1) + " mm"; };
  std::vector<std::string> phrases;
  if (a.stop) phrases.emplace_back("the machine stops");
  if (a.color_change)
    phrases.emplace_back("the thread changes");
  else if (a.trims != 0)
    phrases.emplace_back("the thread is trimmed");
  if (a.jump >= 0.05) phrases.push_back("a " + length(a.jump) + " jump");
  if (a.travel >= 0.05) phrases.push_back(length(a.travel) + " of travel under stitching");
  if (phrases.empty()) return "It starts where the last object ended, with no trim.";
  std::string out;
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    if (i > 0) out += ", then ";
    out += phrases[i];
  }
  if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  out += '.';
  return out;
}

}  // namespace tavelo::stitch::plan
