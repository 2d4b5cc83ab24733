#include "app/state/auto/art_map.hpp"
#include "app/state/auto/auto_state.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "autodigitize/analyze/analyze.hpp"
#include "raster/raster.hpp"

namespace tavelo::app {
namespace clickstitch {

namespace {

std::vector<std::int32_t> grid_of(const autodigitize::Analysis& analysis) {
  std::vector<std::int32_t> grid(analysis.labels.size(), -1);
  for (std::size_t r = 0; r < analysis.regions.size(); ++r) {
    for (const std::uint32_t i : analysis.regions[r].pixels) {
      if (i < grid.size()) grid[i] = static_cast<std::int32_t>(r);
    }
  }
  return grid;
}

// Cell numbers stay far inside the 64-bit range, so a search window of ±64 cells round a
// point a long way off the grid never overflows; NaN gives 0.
constexpr double cell_bound = 4611686018427387904.0;  // 2^62

std::int64_t saturated_cell(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int64_t>(std::clamp(v, -cell_bound, cell_bound));
}

// A usable pixel size: the queries divide by it and step by half of it.
bool usable_scale(double s) { return std::isfinite(s) && s > 0.0; }

// The cell under a point given in cells; none off the grid and for NaN, which a saturating
// conversion alone would turn into cell 0.
std::optional<std::size_t> cell_under(double ux, double uy, std::size_t w, std::size_t h) {
  if (!(ux >= 0.0) || !(uy >= 0.0)) return std::nullopt;
  const std::int64_t x = saturated_cell(std::floor(ux));
  const std::int64_t y = saturated_cell(std::floor(uy));
  if (static_cast<std::uint64_t>(x) >= w || static_cast<std::uint64_t>(y) >= h) return std::nullopt;
  return static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
}

std::optional<std::size_t> cell_at(const autodigitize::Analysis& a, geom::Pt p) {
  if (!usable_scale(a.mm_per_px)) return std::nullopt;
  const geom::Pt u = (p - a.origin) / a.mm_per_px;
  return cell_under(u.x, u.y, a.labels.width, a.labels.height);
}

std::optional<std::uint16_t> label_at(const autodigitize::Analysis& a, geom::Pt p) {
  const auto cell = cell_at(a, p);
  if (!cell) return std::nullopt;
  return a.labels[*cell];
}

// A colour a band can be walked on: not "no colour" and not the background.
bool band_label(const autodigitize::Analysis& a, std::optional<std::uint16_t> label) {
  return label && *label != raster::kNoLabel && !(a.background && *label == *a.background);
}

// Which way the band at `p` runs across: towards the cells of its own colour among the
// 7 x 7 round it, so it points into the band the click is on.
std::optional<geom::Pt> estimated_direction(const autodigitize::Analysis& a, geom::Pt p) {
  const auto cell = cell_at(a, p);
  if (!cell) return std::nullopt;
  const std::size_t w = a.labels.width, h = a.labels.height;
  const auto cx = static_cast<std::int64_t>(*cell % w), cy = static_cast<std::int64_t>(*cell / w);
  const std::uint16_t own = a.labels[*cell];
  double gx = 0.0, gy = 0.0;
  for (std::int64_t dy = -3; dy <= 3; ++dy) {
    for (std::int64_t dx = -3; dx <= 3; ++dx) {
      const std::int64_t x = cx + dx, y = cy + dy;
      if (x < 0 || y < 0 || static_cast<std::uint64_t>(x) >= w || static_cast<std::uint64_t>(y) >= h) continue;
      const double weight = a.labels.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y)) == own ? 1.0 : -1.0;
      gx += weight * static_cast<double>(dx);
      gy += weight * static_cast<double>(dy);
    }
  }
  const double len = std::hypot(gx, gy);
  if (!(len > 1e-9)) return std::nullopt;
  return geom::Pt{gx / len, gy / len};
}

}  // namespace

ArtMap::ArtMap(autodigitize::Analysis analysis_, autodigitize::AutoOpts opts_, ArtKey key_)
    : analysis(std::move(analysis_)), opts(std::move(opts_)), region_grid(grid_of(analysis)), key(key_) {}

std::optional<std::size_t> ArtMap::region_at(geom::Pt p) const {
  const auto cell = cell_at(analysis, p);
  if (!cell || *cell >= region_grid.size()) return std::nullopt;
  const std::int32_t r = region_grid[*cell];
  if (r < 0) return std::nullopt;
  const auto region = static_cast<std::size_t>(r);
  // The background is never a part to stitch.
  if (analysis.background && analysis.regions[region].colour == *analysis.background) return std::nullopt;
  return region;
}

std::vector<Segment> ArtMap::outline_edges(std::size_t region) const {
  std::vector<Segment> out;
  if (region >= analysis.regions.size()) return out;
  const std::size_t w = analysis.labels.width, h = analysis.labels.height, n = region_grid.size();
  const auto own = static_cast<std::int32_t>(region);
  const double s = analysis.mm_per_px;
  const geom::Pt o = analysis.origin;
  for (const std::uint32_t i : analysis.regions[region].pixels) {
    if (i >= n) continue;
    const std::size_t x = i % w, y = i / w;
    const double x0 = o.x + static_cast<double>(x) * s, x1 = o.x + static_cast<double>(x + 1) * s;
    const double y0 = o.y + static_cast<double>(y) * s, y1 = o.y + static_cast<double>(y + 1) * s;
    if (x == 0 || region_grid[i - 1] != own) out.push_back({{x0, y0}, {x0, y1}});
    if (x + 1 == w || region_grid[i + 1] != own) out.push_back({{x1, y0}, {x1, y1}});
    if (y == 0 || region_grid[i - w] != own) out.push_back({{x0, y0}, {x1, y0}});
    if (y + 1 == h || region_grid[i + w] != own) out.push_back({{x0, y1}, {x1, y1}});
  }
  return out;
}

RegionSize ArtMap::size_and_holes(std::size_t region) const {
  if (region >= analysis.regions.size()) return {};
  const std::vector<std::uint32_t>& pixels = analysis.regions[region].pixels;
  const raster::Crop crop = raster::crop(analysis.labels, pixels, 1);
  const std::optional<raster::CellBox> box = raster::bounds(crop.mask);
  if (!box) return {};
  const double s = analysis.mm_per_px;
  RegionSize out{static_cast<double>(box->x1 - box->x0) * s, static_cast<double>(box->y1 - box->y0) * s, 0};

  // Everything but the part is one colour; with the margin the outside is one component on
  // the border, so each component off the border is a hole.
  const std::size_t cw = crop.mask.width, ch = crop.mask.height;
  raster::LabelGrid around(cw, ch, 0);
  for (std::size_t i = 0; i < crop.mask.size(); ++i) {
    if (crop.mask[i]) around.set(i, raster::kNoLabel);
  }
  for (const std::vector<std::uint32_t>& component : raster::components(around, false).regions) {
    const bool on_border = std::any_of(component.begin(), component.end(), [&](std::uint32_t i) {
      const std::size_t x = i % cw, y = i / cw;
      return x == 0 || y == 0 || x + 1 == cw || y + 1 == ch;
    });
    if (!on_border) ++out.holes;
  }
  return out;
}

std::optional<geom::Pt> ArtMap::nearest_edge(geom::Pt p, double radius) const {
  const double s = analysis.mm_per_px;
  if (!usable_scale(s)) return std::nullopt;
  const raster::LabelGrid& labels = analysis.labels;
  const auto w = static_cast<std::int64_t>(labels.width), h = static_cast<std::int64_t>(labels.height);
  const geom::Pt c = (p - analysis.origin) / s;
  const std::int64_t cx = saturated_cell(std::trunc(c.x)), cy = saturated_cell(std::trunc(c.y));
  const double cells = std::ceil(radius / s);
  // At least the cells next to the point, at most 129 x 129 of them; NaN searches 1.
  const std::int64_t r = cells >= 64.0 ? 64 : cells > 1.0 ? static_cast<std::int64_t>(cells) : 1;

  std::optional<geom::Pt> best;
  double best_dist = 0.0;
  const auto offer = [&](double x, double y) {
    const double d = std::hypot(x - c.x, y - c.y) * s;
    if (d <= radius && (!best || d < best_dist)) {
      best = geom::Pt{x, y};
      best_dist = d;
    }
  };
  const std::int64_t y_lo = std::max<std::int64_t>(cy - r, 0), y_hi = std::min(cy + r, h - 1);
  const std::int64_t x_lo = std::max<std::int64_t>(cx - r, 0), x_hi = std::min(cx + r, w - 1);
  for (std::int64_t y = y_lo; y <= y_hi; ++y) {
    for (std::int64_t x = x_lo; x <= x_hi; ++x) {
      const auto ux = static_cast<std::size_t>(x), uy = static_cast<std::size_t>(y);
      const std::uint16_t a = labels.at(ux, uy);
      const auto fx = static_cast<double>(x), fy = static_cast<double>(y);
      if (x + 1 < w && labels.at(ux + 1, uy) != a) offer(fx + 1.0, fy + 0.5);
      if (y + 1 < h && labels.at(ux, uy + 1) != a) offer(fx + 0.5, fy + 1.0);
    }
  }
  if (!best) return std::nullopt;
  return analysis.origin + *best * s;
}

std::optional<geom::Pt> ArtMap::other_edge(geom::Pt p, std::optional<geom::Pt> direction) const {
  const double s = analysis.mm_per_px;
  if (!usable_scale(s)) return std::nullopt;
  std::optional<geom::Pt> d;
  if (direction) {
    const double len = direction->len();
    if (std::isfinite(len) && len > 1e-9) d = *direction / len;
  }
  if (!d) d = estimated_direction(analysis, p);
  if (!d) return std::nullopt;

  constexpr double longest = 10.5;  // mm: the widest band a satin column is drawn across
  const double h = s / 2.0;
  struct Found {
    geom::Pt at;
    double t = 0.0;
  };
  std::optional<Found> best;
  for (const double pass : {1.0, -1.0}) {
    double sigma = pass;
    std::optional<std::uint16_t> band = label_at(analysis, p + sigma * h * *d);
    bool last = false;
    if (!band_label(analysis, band)) {
      if (pass < 0.0) continue;
      // Clicked just outside the band's near edge: walk the other way, once.
      band = label_at(analysis, p - h * *d);
      if (!band_label(analysis, band)) continue;
      sigma = -1.0;
      last = true;
    }
    for (double t = h; t < longest;) {
      t += h;
      const geom::Pt q = p + sigma * t * *d;
      const std::optional<std::uint16_t> here = label_at(analysis, q);
      if (!here) break;
      if (*here != *band) {
        // On equal steps the earlier pass keeps its point.
        if (!best || t < best->t) best = Found{p + sigma * (t - h / 2.0) * *d, t};
        break;
      }
    }
    if (last) break;
  }
  if (!best) return std::nullopt;
  return best->at;
}

std::string ArtMap::swatch_name(std::size_t region) const {
  if (region >= analysis.regions.size()) return {};
  const std::size_t colour = analysis.regions[region].colour;
  if (colour >= analysis.threads.size()) return {};
  return analysis.threads[colour].name;
}

auto_::Answer<SharedMap> make_art_map(const image::RgbaImage& artwork, autodigitize::AutoOpts opts,
                                      const production::Palette* chart, const ArtKey& key,
                                      autodigitize::Progress progress) {
  if (!progress) progress = [](float) { return true; };
  // One pass with the whole artwork at the placement's width: the map must lie under the
  // artwork as the canvas shows it, not at the scale a finished design would be sewn.
  std::optional<autodigitize::Analysis> analysis = autodigitize::analyze_at(artwork, opts, chart, progress);
  if (!analysis) return std::unexpected(std::string(unreadable_artwork));
  return std::make_shared<const ArtMap>(std::move(*analysis), std::move(opts), key);
}

}  // namespace clickstitch
}  // namespace tavelo::app
