/*
 * Turns a layout's spacing, counts and radius into copy offsets in whole 0.1 mm, plus a shift in
 * millimetres that centres the result on the origin, the middle of the hoop. Grids go through
 * grid_plan, which both layout_offsets and grid_fits read, so a fit tests the same positions that
 * get listed; circles are listed and checked copy by copy. fit works by trial, changing the counts
 * of a centred copy of the layout and keeping the largest that passes.
 */
#include "ops/arrange.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "zorl/core/numeric.hpp"

namespace tavelo::ops::arrange {

using design::ArrayLayout;
using design::CopyOffset;
using design::Spacing;
using geom::BBox;
using geom::Pt;

namespace {

constexpr std::uint32_t kMostCells = 200;
constexpr std::uint32_t kMostRound = 360;
// A layout read from a file may ask for billions of copies; the list stops here (8 MB)
// instead of exhausting memory. Far beyond anything a hoop holds.
constexpr std::uint32_t kMostListed = 1'000'000;

// Millimetres to 0.1 mm: halves away from zero, saturated, NaN 0.
std::int32_t tenths(double mm) { return zorl::core::saturate_round<std::int32_t>(mm * 10.0); }
double back_to_mm(double mm) { return static_cast<double>(tenths(mm)) / 10.0; }

double box_w(const BBox& b) { return b.is_empty() ? 0.0 : b.width(); }
double box_h(const BBox& b) { return b.is_empty() ? 0.0 : b.height(); }

// Distance from one copy to the next: a value of 2 is 2 mm as Pitch, but 32 mm as a gap beside a
// 30 mm box.
double pitch_x(const ArrayLayout& l, const BBox& b) {
  return l.spacing[0] == Spacing::Pitch ? l.across : l.across + box_w(b);
}
double pitch_y(const ArrayLayout& l, const BBox& b) {
  return l.spacing[1] == Spacing::Pitch ? l.down : l.down + box_h(b);
}

// A Round hoop with unequal sides is tested as an ellipse, its half-axes scaled to 1. The slack in
// both branches keeps points on the very edge from failing by floating-point error.
bool inside(Pt q, const design::Hoop& hoop) {
  if (hoop.shape == design::HoopShape::Round) {
    const double x = q.x / (hoop.width / 2.0);
    const double y = q.y / (hoop.height / 2.0);
    return x * x + y * y <= 1.000001;
  }
  return std::fabs(q.x) <= hoop.width / 2.0 + 1e-6 && std::fabs(q.y) <= hoop.height / 2.0 + 1e-6;
}

bool all_inside(std::span<const Pt> points, Pt offset, const design::Hoop& hoop) {
  for (const Pt& p : points) {
    if (!inside(p + offset, hoop)) return false;
  }
  return true;
}

Pt offset_mm(const CopyOffset& o) { return {static_cast<double>(o.first) / 10.0, static_cast<double>(o.second) / 10.0}; }

// The numbers a grid's offsets come from, so a fit can test single copies without
// building the whole list.
struct GridPlan {
  std::uint32_t n = 0;
  std::uint32_t cols = 1;
  std::int32_t e = 0;  // 0.1 mm between columns
  std::int32_t f = 0;  // 0.1 mm between rows
  Pt shift;

  // Copies fill a row first: with 3 columns, e 320 and f 250, copy 4 is at (320, 250). Multiplying
  // as doubles and saturating avoids 32-bit overflow.
  CopyOffset offset(std::uint32_t i) const {
    return {zorl::core::saturate_cast<std::int32_t>(static_cast<double>(e) * (i % cols)),
            zorl::core::saturate_cast<std::int32_t>(static_cast<double>(f) * (i / cols))};
  }
};

GridPlan grid_plan(const ArrayLayout& layout, const BBox& box) {
  GridPlan g;
  g.n = count(layout);
  g.cols = std::max<std::uint32_t>(layout.columns, 1);
  g.e = tenths(pitch_x(layout, box));
  g.f = tenths(pitch_y(layout, box));
  if (layout.centred) {
    // Only columns and rows that hold copies are centred: 2 copies in 5 columns count as 2 wide,
    // and 7 copies in 3 columns use 3 rows.
    const std::uint32_t used_cols = std::min(g.n, g.cols);
    const std::uint32_t used_rows = g.n == 0 ? 0 : (g.n + g.cols - 1) / g.cols;
    // Uses the rounded pitch, so centring matches the offsets: three 30 mm copies at 32 mm span 94
    // mm, and a box starting at 0 shifts by -47.
    const double total_w = box_w(box) + static_cast<double>(g.e) * (used_cols - 1.0) / 10.0;
    const double total_h = box_h(box) + static_cast<double>(g.f) * (used_rows - 1.0) / 10.0;
    const Pt min = box.is_empty() ? Pt{} : box.min;
    g.shift = {back_to_mm(-total_w / 2.0 - min.x), back_to_mm(-total_h / 2.0 - min.y)};
  }
  return g;
}

// Every copy's offset lies in the hull of the grid's corner copies (with a short last
// row: the ends of the last two rows), and the hoop is convex, so those few copies
// decide it. That keeps a fit over 200 x 200 grids cheap.
bool grid_fits(const ArrayLayout& layout, const BBox& box, std::span<const Pt> points, const design::Hoop& hoop) {
  const GridPlan g = grid_plan(layout, box);
  if (g.n == 0 || points.empty()) return true;
  const std::uint32_t rows = (g.n + g.cols - 1) / g.cols;
  const std::uint32_t last = g.n - 1;
  // Seven copies in 3 columns test 0, 2 and 6 (twice), then 5 below; min covers a single row that
  // is not full.
  std::vector<std::uint32_t> corners{0, std::min(g.cols - 1, last), (rows - 1) * g.cols, last};
  if (rows >= 2) corners.push_back((rows - 2) * g.cols + g.cols - 1);
  for (const std::uint32_t i : corners) {
    if (!all_inside(points, offset_mm(g.offset(i)) + g.shift, hoop)) return false;
  }
  return true;
}

}  // namespace

std::uint32_t count(const ArrayLayout& layout) {
  if (layout.circle) return std::max<std::uint32_t>(layout.count, 1);
  // Zero columns or rows read as 1. The product needs 64 bits before the clamp; 3 x 4 cells give
  // 10 copies for a count of 10, but 12 for a count of 20.
  const std::uint64_t cells = std::uint64_t{std::max<std::uint32_t>(layout.columns, 1)} *
                              std::uint64_t{std::max<std::uint32_t>(layout.rows, 1)};
  const std::uint64_t capped = layout.count != 0 ? std::min<std::uint64_t>(layout.count, cells) : cells;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(capped, UINT32_MAX));
}

Offsets layout_offsets(const ArrayLayout& layout, const BBox& box) {
  Offsets out;
  const std::uint32_t n = count(layout);
  const std::uint32_t listed = std::min(n, kMostListed);
  out.offsets.reserve(listed);
  if (layout.circle) {
    const double r = std::fmax(layout.radius, 0.0);
    const auto at = [&](std::uint32_t i) {
      // Angle 0 points to -y and turns towards +x. Dividing by n, not `listed`, keeps the true
      // spacing when the list is cut short.
      const double theta = (360.0 * static_cast<double>(i) / static_cast<double>(n) + layout.angle) *
                           std::numbers::pi / 180.0;
      return Pt{r * std::sin(theta), -r * std::cos(theta)};
    };
    const Pt p0 = at(0);
    // Radius 50 with 4 copies from angle 0 gives (0, 0), (500, 500), (0, 1000) and (-500, 500).
    for (std::uint32_t i = 0; i < listed; ++i) {
      const Pt p = at(i);
      // Each term in 0.1 mm before the difference, so copy 0 is exactly (0, 0).
      out.offsets.emplace_back(zorl::core::saturate_cast<std::int32_t>(static_cast<double>(tenths(p.x)) - tenths(p0.x)),
                               zorl::core::saturate_cast<std::int32_t>(static_cast<double>(tenths(p.y)) - tenths(p0.y)));
    }
    if (layout.centred) {
      // Puts the centre of copy 0's box on its point of the circle, which centres the circle
      // itself on the origin.
      const Pt c = box.is_empty() ? Pt{} : box.center();
      out.shift = {back_to_mm(p0.x - c.x), back_to_mm(p0.y - c.y)};
    }
    return out;
  }
  const GridPlan g = grid_plan(layout, box);
  for (std::uint32_t i = 0; i < listed; ++i) out.offsets.push_back(g.offset(i));
  out.shift = g.shift;
  return out;
}

bool fits(const ArrayLayout& layout, const BBox& box, std::span<const Pt> points, const design::Hoop& hoop) {
  if (!layout.circle) return grid_fits(layout, box, points, hoop);
  const Offsets o = layout_offsets(layout, box);
  for (const CopyOffset& off : o.offsets) {
    if (!all_inside(points, offset_mm(off) + o.shift, hoop)) return false;
  }
  return true;
}

std::optional<ArrayLayout> fit(const ArrayLayout& layout, const BBox& box, std::span<const Pt> points,
                               const design::Hoop& hoop) {
  ArrayLayout trial = layout;
  trial.centred = true;
  if (trial.circle) {
    const double size = std::fmax(box_w(box), box_h(box));
    std::optional<std::uint32_t> best;
    trial.count = 1;
    if (fits(trial, box, points, hoop)) best = 1;
    for (std::uint32_t k = 2; k <= kMostRound; ++k) {
      // Distance between neighbouring copies, which shrinks as k grows, so the first count too
      // tight ends the search. Radius 50, a 20 mm box and a 5 mm gap need 25: 12 copies give 25.9,
      // 13 only 23.9.
      const double chord = 2.0 * layout.radius * std::sin(std::numbers::pi / k);
      if (!(chord >= std::fmax(layout.across, 0.0) + size)) break;
      trial.count = k;
      if (fits(trial, box, points, hoop)) best = k;
    }
    if (!best) return std::nullopt;
    trial.count = *best;
    return trial;
  }
  const double px = pitch_x(layout, box);
  const double py = pitch_y(layout, box);
  if (!(px > 0.0) || !(py > 0.0)) return std::nullopt;
  // The first copy takes the box, each further one a pitch: a 100 mm hoop less a 30 mm box leaves
  // 70, and at 32 that makes 3. One is tried even for an oversized box, because fits judges the
  // points, not the box.
  const auto most = [](double free, double pitch) {
    const double n = std::floor(free / pitch) + 1.0;
    return static_cast<std::uint32_t>(std::fmin(std::fmax(n, 1.0), double{kMostCells}));
  };
  const std::uint32_t most_cols = most(hoop.width - box_w(box), px);
  const std::uint32_t most_rows = most(hoop.height - box_h(box), py);
  std::optional<std::pair<std::uint32_t, std::uint32_t>> best;
  trial.count = 0;
  for (std::uint32_t c = 1; c <= most_cols; ++c) {
    for (std::uint32_t r = 1; r <= most_rows; ++r) {
      const std::uint64_t product = std::uint64_t{c} * r;
      if (best) {
        const std::uint64_t best_product = std::uint64_t{best->first} * best->second;
        // Drops candidates that cannot win before the costlier fit test. On equal cell counts more
        // columns win, so 4 x 3 replaces 3 x 4.
        if (product < best_product || (product == best_product && c <= best->first)) continue;
      }
      trial.columns = c;
      trial.rows = r;
      if (points.empty() || fits(trial, box, points, hoop)) best = {c, r};
    }
  }
  if (!best) return std::nullopt;
  trial.columns = best->first;
  trial.rows = best->second;
  trial.count = 0;
  return trial;
}

}  // namespace tavelo::ops::arrange
