// The colour error against the artwork itself: the stitches painted in their thread
// colours on a 0.25 mm grid, compared with the artwork at points 1 mm apart.
#include <cmath>

#include "bench/bench.hpp"
#include "bench/grid.hpp"
#include "color/color.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::bench {

using pattern::Cmd;

namespace {

// A 0.25 mm grid over a design wider than this would not fit in memory; such a case
// gets no colour error.
constexpr double max_cells = 16'000'000.0;

// Channels in linear light, 0 to 1. Colours are averaged in this form because gamma-encoded values
// do not average as light does: half black and half white encodes to 188, not 128.
struct Linear {
  double r = 0.0, g = 0.0, b = 0.0;
};

double decode(std::uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The inverse of decode, rounded to 8 bits. Negative input counts as 0 and results above 255 are
// clamped, so the narrowing cast cannot wrap.
std::uint8_t encode(double c) {
  c = std::fmax(c, 0.0);
  const double e = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::clamp(zorl::core::saturate_round<std::int64_t>(e * 255.0), std::int64_t{0}, std::int64_t{255}));
}

Linear linear(Rgb c) { return {decode(c.r), decode(c.g), decode(c.b)}; }

struct Cell {
  bool covered = false;
  Linear colour;
};

}  // namespace

// Paints the stitches into a grid, then at each lattice point averages artwork and thread over
// discs of 1 mm radius and takes the CIEDE2000 between the two means. Points outside the design or
// too thinly sewn are left out of the result, not counted as errors.
std::optional<double> art_colour_error(const RgbaImage& art, double width_mm, const Pattern& pattern, Offset offset,
                                       const Truth* truth) {
  // Written as a negated comparison so that a NaN width is refused too.
  if (art.width == 0 || art.height == 0 || !(width_mm > 0.0) || !std::isfinite(width_mm)) return std::nullopt;
  const double ppm = static_cast<double>(art.width) / width_mm;
  const double w_mm = width_mm;
  const double h_mm = static_cast<double>(art.height) / ppm;
  const double cols_d = std::ceil(w_mm * 4.0), rows_d = std::ceil(h_mm * 4.0);
  // There are 16 cells to a square millimetre, so the limit is reached at 1000 by 1000 mm. The
  // check must come before the casts and the allocation.
  if (!(cols_d * rows_d <= max_cells)) return std::nullopt;
  const auto cols = static_cast<std::size_t>(cols_d), rows = static_cast<std::size_t>(rows_d);

  // 1. The stitches, painted with a brush of 0.8 cells (0.2 mm).
  std::vector<Cell> grid(cols * rows);
  // Millimetres have their origin at the artwork's centre, cells at its top-left corner: on a 100
  // mm wide design x = 0 falls at cell 200.
  const auto cell_of = [&](geom::Pt p) { return geom::Pt{(p.x + w_mm / 2.0) * 4.0, (p.y + h_mm / 2.0) * 4.0}; };
  std::size_t block = 0;
  bool chained = false;  // beside the point: g++ 12 warns falsely on an optional here
  geom::Pt prev;
  for (const auto& s : pattern.stitches) {
    if (s.cmd != Cmd::Stitch) {
      // Any other command lifts the brush, so the first stitch after a jump or trim only sets the
      // starting point.
      chained = false;
      if (s.cmd == Cmd::ColorChange) ++block;
      continue;
    }
    const geom::Pt p = cell_of({static_cast<double>(s.x) / 10.0 + offset.dx, static_cast<double>(s.y) / 10.0 + offset.dy});
    if (chained && block < pattern.colours.size()) {
      const Linear colour = linear(pattern.colours[block].rgb);
      // Later stitches overwrite earlier ones, so a cell ends up with the thread sewn last, on
      // top.
      paint_segment(prev, p, 0.8, cols, rows, 0.5, [&](std::size_t i) { grid[i] = Cell{true, colour}; });
    }
    prev = p;
    chained = true;
  }

  const auto pixel = [&](std::size_t x, std::size_t y) { return &art.rgba[(y * art.width + x) * 4]; };
  const std::optional<PixelMap> truth_map = truth ? std::optional(PixelMap::of(*truth, {})) : std::nullopt;
  const auto inside = [&](double x, double y) {
    // The truth's labels decide when there are any, which also leaves out background the artwork
    // paints opaque; otherwise the artwork's alpha decides.
    if (truth) {
      const geom::Pt t = truth_map->pixel_of_mm({x, y});
      const std::int64_t tx = zorl::core::saturate_cast<std::int64_t>(t.x), ty = zorl::core::saturate_cast<std::int64_t>(t.y);
      if (tx < 0 || ty < 0 || tx >= static_cast<std::int64_t>(truth->width) || ty >= static_cast<std::int64_t>(truth->height))
        return false;
      return truth->labels[static_cast<std::size_t>(ty) * truth->width + static_cast<std::size_t>(tx)] != no_label;
    }
    const double cx = (x + w_mm / 2.0) * ppm, cy = (y + h_mm / 2.0) * ppm;
    // Tested before the cast to an unsigned type, where a point left of or above the image has no
    // valid value.
    if (!(cx >= 0.0) || !(cy >= 0.0)) return false;
    const auto px = zorl::core::saturate_cast<std::size_t>(cx), py = zorl::core::saturate_cast<std::size_t>(cy);
    if (px >= art.width || py >= art.height) return false;
    return pixel(px, py)[3] >= 128;
  };

  // 2. The 1 mm lattice from the artwork's top-left corner.
  std::vector<double> errors;
  // About six samples to a millimetre but never finer than a pixel: 12 px per mm gives steps of 2
  // pixels, 3 px per mm steps of 1.
  const double step = std::fmax(ppm / 6.0, 1.0);
  // Points sit in the middle of each millimetre: a 10 mm side gives -4.5 to 4.5, ten points.
  for (double y = 0.5 - h_mm / 2.0; y < h_mm / 2.0; y += 1.0) {
    for (double x = 0.5 - w_mm / 2.0; x < w_mm / 2.0; x += 1.0) {
      if (!inside(x, y)) continue;
      Linear art_sum;
      std::uint64_t samples = 0;
      const double cy1 = (y + 1.0 + h_mm / 2.0) * ppm, cx1 = (x + 1.0 + w_mm / 2.0) * ppm;
      for (double cy = (y - 1.0 + h_mm / 2.0) * ppm; cy <= cy1; cy += step) {
        for (double cx = (x - 1.0 + w_mm / 2.0) * ppm; cx <= cx1; cx += step) {
          if (cx < 0.0 || cy < 0.0) continue;
          const auto px = zorl::core::saturate_cast<std::size_t>(cx), py = zorl::core::saturate_cast<std::size_t>(cy);
          if (px >= art.width || py >= art.height) continue;
          const double mx = cx / ppm - w_mm / 2.0, my = cy / ppm - h_mm / 2.0;
          if (std::hypot(mx - x, my - y) > 1.0 || !inside(mx, my)) continue;
          const std::uint8_t* v = pixel(px, py);
          art_sum.r += decode(v[0]);
          art_sum.g += decode(v[1]);
          art_sum.b += decode(v[2]);
          ++samples;
        }
      }
      const geom::Pt c = cell_of({x, y});
      std::uint64_t total = 0, covered = 0;
      Linear sewn;
      const auto lo = [](double v, std::size_t n) {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(zorl::core::saturate_cast<std::int64_t>(std::floor(v)), 0,
                                                                 static_cast<std::int64_t>(n) - 1));
      };
      for (std::size_t i = lo(c.y - 5.0, rows); i <= lo(c.y + 5.0, rows); ++i) {
        for (std::size_t j = lo(c.x - 5.0, cols); j <= lo(c.x + 5.0, cols); ++j) {
          // Four cells are 1 mm, the same radius as the artwork's disc. The loops reach five cells
          // out so that no cell centre within it is missed.
          if (std::hypot(static_cast<double>(j) + 0.5 - c.x, static_cast<double>(i) + 0.5 - c.y) > 4.0) continue;
          ++total;
          const Cell& cell = grid[i * cols + j];
          if (!cell.covered) continue;
          ++covered;
          sewn.r += cell.colour.r;
          sewn.g += cell.colour.g;
          sewn.b += cell.colour.b;
        }
      }
      // At least 40 percent of the disc must be sewn, roughly 20 of its 50 cells. The tests for
      // zero samples and zero covered cells also guard the divisions below.
      if (samples == 0 || !(static_cast<double>(covered) >= 0.4 * static_cast<double>(std::max<std::uint64_t>(total, 1))) ||
          covered == 0)
        continue;
      const double n_art = static_cast<double>(samples), n_sewn = static_cast<double>(covered);
      const Rgb a{encode(art_sum.r / n_art), encode(art_sum.g / n_art), encode(art_sum.b / n_art)};
      const Rgb s{encode(sewn.r / n_sewn), encode(sewn.g / n_sewn), encode(sewn.b / n_sewn)};
      errors.push_back(color::ciede2000(color::cielab(a), color::cielab(s)));
    }
  }
  if (errors.empty()) return std::nullopt;
  double sum = 0.0;
  for (const double e : errors) sum += e;
  return sum / static_cast<double>(errors.size());
}

}  // namespace tavelo::bench
