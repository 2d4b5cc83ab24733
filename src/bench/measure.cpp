// The general measures of one benchmark row: counts and travel of the stitch list, and,
// against the truth, coverage by label, colour, fabric showing, tips and satin angles.
#include <algorithm>
#include <cmath>
#include <map>

#include "bench/bench.hpp"
#include "bench/grid.hpp"
#include "color/color.hpp"
#include "zorl/core/numeric.hpp"
#include "raster/raster.hpp"
#include "stitch/plan/survey/survey.hpp"

namespace tavelo::bench {

using pattern::Cmd;
using tavelo::StitchKind;

namespace {

// An open path counts its nodes, an area the points of its outer and inner rings together, a
// column the points of both sides. An area with rings of 12 and 4 points gives 16. A shape of
// another kind adds 0 to the total that measure() builds.
std::uint64_t count_nodes(const design::Shape& shape) {
  if (const auto* p = std::get_if<design::Path>(&shape)) return p->nodes.size();
  if (const auto* a = std::get_if<design::Area>(&shape)) {
    std::uint64_t n = 0;
    for (const auto& ring : a->rings) n += ring.size();
    return n;
  }
  if (const auto* c = std::get_if<design::Column>(&shape)) return c->left.size() + c->right.size();
  return 0;
}

// The label of every colour block's thread; past the list, 255.
std::vector<std::uint8_t> block_labels(const Truth& truth, const Pattern& pattern) {
  std::vector<std::uint8_t> out;
  out.reserve(pattern.colours.size());
  for (const auto& c : pattern.colours) out.push_back(truth_colour(truth, c.rgb));
  return out;
}

// The flag tells bare fabric from black thread, since both hold an rgb of 0, 0, 0.
struct ColourCell {
  bool covered = false;
  std::array<std::uint8_t, 3> rgb{};
};

// Draws every unbroken chain of Stitch records into the coverage and thread-colour grids.
void draw(const Truth& truth, const Pattern& pattern, Offset offset, std::vector<std::uint8_t>& coverage,
          std::vector<ColourCell>& colours) {
  // The offset goes into the map, so the pattern's stitches land on the truth's own pixel grid
  // before anything is compared.
  const PixelMap map = PixelMap::of(truth, offset);
  // 0.2 mm in pixels: at 10 pixels per mm the segments are painted with r = 2.
  const double r = 0.2 * truth.px_per_mm;
  const std::vector<std::uint8_t> labels = block_labels(truth, pattern);
  std::size_t block = 0;
  // A pattern may hold more colour changes than colours. The block index then runs past the list
  // and reads as no_label instead of out of bounds.
  const auto label_of = [&](std::size_t b) { return b < labels.size() ? labels[b] : no_label; };
  std::uint8_t label = label_of(0);
  // A flag beside the point, not an optional: g++ 12 warns falsely on the optional here.
  bool chained = false;
  geom::Pt prev;
  for (const auto& s : pattern.stitches) {
    if (s.cmd != Cmd::Stitch) {
      // Any other command breaks the chain, so the next Stitch record sets a starting point and
      // paints nothing. Without this a jump would be drawn as thread.
      chained = false;
      if (s.cmd == Cmd::ColorChange) label = label_of(++block);
      continue;
    }
    const geom::Pt cur = map.pixel(s);
    if (chained) {
      const bool coloured = block < pattern.colours.size();
      const Rgb rgb = coloured ? pattern.colours[block].rgb : Rgb{};
      // Segments are painted in sewing order and overwrite what lies below, so each pixel ends
      // with the thread sewn last over it. The two grids are written together, but the colour cell
      // is left as it was when the block has no colour.
      paint_segment(prev, cur, r, truth.width, truth.height, 0.0, [&](std::size_t i) {
        coverage[i] = label;
        if (coloured) colours[i] = ColourCell{true, {rgb.r, rgb.g, rgb.b}};
      });
    }
    prev = cur;
    chained = true;
  }
}

// Takes signed positions because border_normal() reads two pixels to either side of its sample,
// which may fall outside the grid.
double value_at(const raster::DistGrid& d, std::int64_t x, std::int64_t y) { return double{d.get(x, y)}; }

// The unit normal of the label's border near P, looking towards Q (pixel positions).
std::optional<geom::Pt> border_normal(const raster::DistGrid& dist, geom::Pt p, geom::Pt q, double ppm) {
  const double len_mm = std::hypot(q.x - p.x, q.y - p.y) / ppm;
  // Steps of about one pixel from P to Q; the minimum of 1 keeps the division by n valid when both
  // points coincide.
  const std::int64_t n = std::max<std::int64_t>(1, zorl::core::saturate_cast<std::int64_t>(std::ceil(len_mm * ppm)));
  // The walk covers at most 0.6 mm and never passes Q. At 10 pixels per mm and a stitch of 40
  // pixels, n is 40 and m is 6.
  const std::int64_t m = std::min(zorl::core::saturate_cast<std::int64_t>(std::ceil(0.6 * ppm)), n);
  for (std::int64_t k = 0; k <= m; ++k) {
    const double t = static_cast<double>(k) / static_cast<double>(n);
    const std::int64_t x = zorl::core::saturate_round<std::int64_t>(p.x + (q.x - p.x) * t);
    const std::int64_t y = zorl::core::saturate_round<std::int64_t>(p.y + (q.y - p.y) * t);
    if (x < 0 || y < 0 || x >= static_cast<std::int64_t>(dist.width) || y >= static_cast<std::int64_t>(dist.height))
      continue;
    const double d = value_at(dist, x, y);
    // A needle point often sits on the border or just outside the label, so samples are skipped
    // until one lies at a distance of at least 1.
    if (d < 1.0) continue;
    // Central differences over four pixels give the gradient of the distance, which points away
    // from the border into the label.
    const double gx = value_at(dist, x + 2, y) - value_at(dist, x - 2, y);
    const double gy = value_at(dist, x, y + 2) - value_at(dist, x, y - 2);
    const double g = std::hypot(gx, gy);
    // The first sample inside decides, and there is no second try. A gradient below 1 means a flat
    // spot or ridge without a clear direction, and a depth above 1.5 mm is too far in to speak for
    // the border.
    if (g >= 1.0 && d <= 1.5 * ppm) return geom::Pt{gx / g, gy / g};
    return std::nullopt;
  }
  return std::nullopt;
}

// A vector of almost no length gives zero instead of dividing by it. In satin_measures() a
// repeated needle point therefore has a dot product of 0 with its neighbour and ends the current
// line.
geom::Pt unit(geom::Pt v) {
  const double l = std::hypot(v.x, v.y);
  if (l < 1e-12) return {0.0, 0.0};
  return {v.x / l, v.y / l};
}

// Walks the satin stitches once for two results: straight runs that span too far, and the angle
// between each stitch and the direction across its column. The truth supplies the column's
// borders, the design tells which objects are satin.
void satin_measures(const Truth& truth, const design::Design& design, const Pattern& pattern, Offset offset,
                    Metrics& m) {
  const PixelMap map = PixelMap::of(truth, offset);
  const double ppm = truth.px_per_mm;
  // One slot for each value a label can take. A distance grid covers the whole picture, so it is
  // built when a label is first met and then reused.
  std::vector<std::optional<raster::DistGrid>> cache(256);
  std::vector<double> angles;
  std::vector<geom::Pt> line;
  // Ends the straight run gathered so far and judges it by the distance between its ends. Two
  // aligned stitches of 5 and 4 mm count as one run of 9 mm, over the limit of 8, though neither
  // exceeds it alone.
  const auto close = [&] {
    if (line.size() >= 2 && std::hypot(line.back().x - line.front().x, line.back().y - line.front().y) > 8.0)
      ++m.satin_too_wide;
    line.clear();
  };
  const auto& st = pattern.stitches;
  const auto& metas = pattern.metas;
  // Entry i of the metas describes record i of the stitches, so the loop stops at the shorter
  // list. It starts at 1 because a stitch needs the record before it as its start.
  for (std::size_t i = 1; i < st.size() && i < metas.size(); ++i) {
    const std::uint32_t object = metas[i].object;
    // Both ends must be Stitch records of the same object, or the segment would be a jump or a
    // link between objects. The range check has to precede the two reads of the design's objects.
    const bool satin = metas[i].kind == StitchKind::Top && st[i].cmd == Cmd::Stitch && st[i - 1].cmd == Cmd::Stitch &&
                       metas[i - 1].object == object && object < design.objects.size() &&
                       (design.objects[object].style == design::params::Style::Satin ||
                        design.objects[object].style == design::params::Style::SatinFill);
    if (!satin) {
      close();
      continue;
    }
    const geom::Pt a = map.mm(st[i - 1]);
    const geom::Pt b = map.mm(st[i]);
    if (line.empty()) {
      line.push_back(a);
    } else if (line.size() >= 2) {
      const geom::Pt p = line[line.size() - 2];
      const geom::Pt q = line.back();
      const geom::Pt u = unit({q.x - p.x, q.y - p.y});
      const geom::Pt v = unit({b.x - q.x, b.y - q.y});
      // A cosine below 0.995 is a turn of more than about 5.7 degrees. The old run closes and the
      // new one starts at the shared point a, so the turning stitch is measured in full.
      if (u.x * v.x + u.y * v.y < 0.995) {
        close();
        line.push_back(a);
      }
    }
    line.push_back(b);

    const double ab = std::hypot(b.x - a.x, b.y - a.y);
    // A short stitch has too little direction for an angle. The test stands after the run is
    // extended, so such a stitch still adds to the width.
    if (ab < 0.8) continue;
    const geom::Pt pa = map.pixel_of_mm(a);
    const geom::Pt pb = map.pixel_of_mm(b);
    const std::uint8_t label = nearest_label(truth, pa.x, pa.y);
    if (label == no_label) continue;
    if (!cache[label]) {
      raster::Mask mask(truth.width, truth.height);
      // Masks the whole label, not the one object, so the borders come from the artwork and not
      // from the design under test.
      for (std::size_t k = 0; k < truth.labels.size(); ++k) mask.set(k, truth.labels[k] == label);
      cache[label] = raster::edt(mask, true);
    }
    // Each end looks for its border while walking towards the other end, so both normals point
    // into the column.
    const auto na = border_normal(*cache[label], pa, pb, ppm);
    const auto nb = border_normal(*cache[label], pb, pa, ppm);
    if (!na || !nb) continue;
    // Normals of opposite borders face each other, so their difference adds up: (1, 0) and (-1, 0)
    // give (2, 0), the direction across the column. Normals that nearly agree cancel out, and a
    // length of 0.5 or less is dropped as no direction at all.
    const geom::Pt d{na->x - nb->x, na->y - nb->y};
    const double dl = std::hypot(d.x, d.y);
    if (!(dl > 0.5)) continue;
    // The absolute value makes the sewing direction irrelevant. A stitch straight across gives 1
    // and so 0 degrees, one along the column gives 0 and so 90.
    const double dot = std::abs((d.x / dl) * ((b.x - a.x) / ab) + (d.y / dl) * ((b.y - a.y) / ab));
    // Rounding can lift the cosine just above 1, where acos would return NaN.
    angles.push_back(std::acos(std::min(dot, 1.0)) * 57.29577951308232);
  }
  // The last run has no following stitch to end it, so it is judged here.
  close();
  m.satin_angle_count = angles.size();
  if (!angles.empty()) {
    std::sort(angles.begin(), angles.end(), zorl::core::TotalLess{});
    const std::size_t n = angles.size();
    // With an even count this is the upper of the two middle values: of 4 angles it takes index 2.
    // For the 90th percentile, 10 angles give index 9.
    m.satin_angle_median_deg = angles[n / 2];
    m.satin_angle_p90_deg = angles[std::min(n - 1, static_cast<std::size_t>(std::floor(0.9 * static_cast<double>(n))))];
  }
}

// The grids must be drawn first, since all the measures below read them. The design matters here
// only for the colour errors.
void truth_measures(const Truth& truth, bool with_design, const Pattern& pattern, Offset offset,
                    std::span<const std::array<double, 2>> tips, Metrics& m) {
  const std::size_t w = truth.width;
  const std::size_t h = truth.height;
  const std::size_t pixels = w * h;
  // A pixel no thread reaches keeps no_label, which the counts below read as bare fabric.
  std::vector<std::uint8_t> coverage(pixels, no_label);
  std::vector<ColourCell> colours(pixels);
  draw(truth, pattern, offset, coverage, colours);

  // Fidelity and the dominant thread colour of every label.
  std::vector<double> fidelity;
  std::vector<double> errors;
  for (const std::uint8_t v : truth.colours()) {
    std::uint64_t both = 0, either = 0;
    // An ordered map, so equal counts are settled by colour value and the result is the same on
    // every run.
    std::map<std::array<std::uint8_t, 3>, std::uint64_t> threads;
    for (std::size_t i = 0; i < pixels; ++i) {
      if (truth.labels[i] == v) {
        ++either;
        if (coverage[i] == v) ++both;
        if (colours[i].covered) ++threads[colours[i].rgb];
      } else if (coverage[i] == v) {
        ++either;
      }
    }
    // Overlap divided by union, so gaps and spill both cost. A label of 100 pixels with 80 covered
    // and 20 more sewn outside gives 80 / 120, about 0.67. The divisor of at least 1 turns an
    // empty label into 0.
    fidelity.push_back(static_cast<double>(both) / static_cast<double>(std::max<std::uint64_t>(either, 1)));
    // A label without any thread on it has a fidelity but no colour to compare, so it stays out of
    // the colour errors.
    if (threads.empty()) continue;
    auto dominant = threads.begin();
    // On a tie the later entry wins, which is the greater colour in the map's order.
    for (auto it = threads.begin(); it != threads.end(); ++it)
      if (it->second >= dominant->second) dominant = it;
    const Rgb rgb{dominant->first[0], dominant->first[1], dominant->first[2]};
    errors.push_back(color::ciede2000(color::cielab(rgb), color::cielab(truth.palette[v])));
  }
  if (!fidelity.empty()) {
    double sum = 0.0;
    for (const double f : fidelity) sum += f;
    m.fidelity_mean = sum / static_cast<double>(fidelity.size());
    m.fidelity_worst = *std::min_element(fidelity.begin(), fidelity.end());
  }
  if (with_design && !errors.empty()) {
    double sum = 0.0;
    for (const double e : errors) sum += e;
    m.delta_e_mean = sum / static_cast<double>(errors.size());
    m.delta_e_worst = *std::max_element(errors.begin(), errors.end());
  }

  // Fabric showing, overall and within the band along the seams between labels.
  std::uint64_t body = 0, bare = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    if (truth.labels[i] == no_label) continue;
    ++body;
    if (coverage[i] == no_label) ++bare;
  }
  m.fabric_showing_pct = 100.0 * static_cast<double>(bare) / static_cast<double>(std::max<std::uint64_t>(body, 1));

  // The band's half width is 0.3 mm rounded up: at 12 pixels per mm, 3.6 becomes 4. The cap at the
  // longer side of the grid keeps the sums in mark() small.
  const std::int64_t band = std::min(zorl::core::saturate_cast<std::int64_t>(std::ceil(0.3 * truth.px_per_mm)),
                                     static_cast<std::int64_t>(std::max(w, h)));
  std::vector<std::uint8_t> marked(pixels, 0);
  // Marks a square around the pixel, clipped to the grid; a band of 4 gives 9 by 9 pixels.
  // Overlapping squares do no harm, because a pixel is set to 1 and counted later.
  const auto mark = [&](std::size_t x, std::size_t y) {
    const std::int64_t x0 = std::max<std::int64_t>(static_cast<std::int64_t>(x) - band, 0);
    const std::int64_t x1 = std::min<std::int64_t>(static_cast<std::int64_t>(x) + band, static_cast<std::int64_t>(w) - 1);
    const std::int64_t y0 = std::max<std::int64_t>(static_cast<std::int64_t>(y) - band, 0);
    const std::int64_t y1 = std::min<std::int64_t>(static_cast<std::int64_t>(y) + band, static_cast<std::int64_t>(h) - 1);
    for (std::int64_t yy = y0; yy <= y1; ++yy)
      for (std::int64_t xx = x0; xx <= x1; ++xx) marked[static_cast<std::size_t>(yy) * w + static_cast<std::size_t>(xx)] = 1;
  };
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint8_t a = truth.labels[y * w + x];
      if (a == no_label) continue;
      // Both sides must carry a label. The edge of the artwork against the unlabelled ground is
      // not a seam.
      const auto seam = [&](std::uint8_t b) { return b != no_label && b != a; };
      // Looking right and down is enough to meet every pair of neighbours once.
      if (x + 1 < w && seam(truth.labels[y * w + x + 1])) mark(x, y);
      if (y + 1 < h && seam(truth.labels[(y + 1) * w + x])) mark(x, y);
    }
  }
  std::uint64_t seams = 0, seams_bare = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    // The squares also reach over unlabelled ground, where bare fabric is expected, so those
    // pixels are left out.
    if (marked[i] == 0 || truth.labels[i] == no_label) continue;
    ++seams;
    if (coverage[i] == no_label) ++seams_bare;
  }
  if (seams > 0) m.fabric_showing_seams_pct = 100.0 * static_cast<double>(seams_bare) / static_cast<double>(seams);

  // Tips: how far the stitching of the tip's label stays from it.
  if (!tips.empty() && pixels > 0) {
    std::vector<double> errs;
    const std::int64_t r3 = zorl::core::saturate_cast<std::int64_t>(3.0 * truth.px_per_mm);
    for (const auto& tip : tips) {
      const double tx = tip[0], ty = tip[1];
      // A tip may lie on or past the edge of the picture. The clamp needs n to be at least 1,
      // which the test for pixels above ensures.
      const auto clamp_to = [](double v, std::size_t n) {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(zorl::core::saturate_round<std::int64_t>(v), 0,
                                                                 static_cast<std::int64_t>(n) - 1));
      };
      std::uint8_t label = truth.labels[clamp_to(ty, h) * w + clamp_to(tx, w)];
      if (label == no_label) label = nearest_label(truth, tx, ty);
      const std::int64_t cx = zorl::core::saturate_cast<std::int64_t>(tx);
      const std::int64_t cy = zorl::core::saturate_cast<std::int64_t>(ty);
      const std::int64_t x0 = std::max<std::int64_t>(cx - r3, 0);
      const std::int64_t x1 = std::min<std::int64_t>(cx + r3, static_cast<std::int64_t>(w) - 1);
      const std::int64_t y0 = std::max<std::int64_t>(cy - r3, 0);
      const std::int64_t y1 = std::min<std::int64_t>(cy + r3, static_cast<std::int64_t>(h) - 1);
      // Stays empty until a pixel of the label is found, so a distance of 0 is not confused with
      // no hit.
      std::optional<double> best;
      for (std::int64_t y = y0; y <= y1; ++y) {
        for (std::int64_t x = x0; x <= x1; ++x) {
          if (coverage[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] != label) continue;
          const double d = std::hypot(static_cast<double>(x) - tx, static_cast<double>(y) - ty);
          if (!best || d < *best) best = d;
        }
      }
      // When nothing of the label is sewn in the window, the tip gets a fixed 3 mm. Otherwise 5
      // pixels at 10 pixels per mm give 0.5 mm.
      errs.push_back(best ? *best / truth.px_per_mm : 3.0);
    }
    double sum = 0.0;
    for (const double e : errs) sum += e;
    m.tip_error_mean_mm = sum / static_cast<double>(errs.size());
    m.tip_error_worst_mm = *std::max_element(errs.begin(), errs.end());
  }
}

}  // namespace

std::uint8_t nearest_label(const Truth& truth, double x, double y) {
  // Far-off points are held a search radius beyond the grid, where they still find nothing,
  // so the square around them never overflows.
  const auto near_grid = [](double v, std::size_t size) {
    return std::clamp(zorl::core::saturate_round<std::int64_t>(v), std::int64_t{-16}, static_cast<std::int64_t>(size) + 16);
  };
  const std::int64_t rx = near_grid(x, truth.width);
  const std::int64_t ry = near_grid(y, truth.height);
  // The bounds are tested while the position is still signed; a negative one would turn into a
  // huge index after the cast.
  const auto at = [&](std::int64_t px, std::int64_t py) -> std::uint8_t {
    if (px < 0 || py < 0 || px >= static_cast<std::int64_t>(truth.width) || py >= static_cast<std::int64_t>(truth.height))
      return no_label;
    return truth.labels[static_cast<std::size_t>(py) * truth.width + static_cast<std::size_t>(px)];
  };
  if (const std::uint8_t l = at(rx, ry); l != no_label) return l;
  // The square grows by one pixel a round up to 5, so a hit in a smaller square wins. Within one
  // square the first hit by rows is taken, whatever its straight distance.
  for (std::int64_t s = 1; s <= 5; ++s)
    for (std::int64_t py = ry - s; py <= ry + s; ++py)
      for (std::int64_t px = rx - s; px <= rx + s; ++px)
        if (const std::uint8_t l = at(px, py); l != no_label) return l;
  return no_label;
}

// Fills in what its inputs allow. The counts and travel need just the pattern, nodes and objects
// need a design, coverage needs the truth, and the satin angles need both.
Metrics measure(const Truth* truth, const design::Design* design, const Pattern& pattern, Offset offset,
                std::span<const std::array<double, 2>> tips) {
  Metrics m;
  m.stitches = pattern.count(Cmd::Stitch);
  m.trims = pattern.count(Cmd::Trim);
  m.colour_changes = pattern.count(Cmd::ColorChange);
  if (design) {
    m.objects = design->objects.size();
    for (const auto& o : design->objects) m.nodes += count_nodes(o.shape);
  }
  const auto& st = pattern.stitches;
  for (std::size_t i = 1; i < st.size() && i < pattern.metas.size(); ++i) {
    // A stretch counts as travel by the kind of the record it arrives at, and both ends must be
    // sewn, so jumps are left out.
    if (st[i].cmd != Cmd::Stitch || st[i - 1].cmd != Cmd::Stitch || pattern.metas[i].kind != StitchKind::Travel) continue;
    m.travel_mm += std::hypot(pattern::to_mm(st[i].x) - pattern::to_mm(st[i - 1].x),
                              pattern::to_mm(st[i].y) - pattern::to_mm(st[i - 1].y));
  }
  for (const auto& t : stitch::plan::travel_showing(pattern, 0)) m.travel_showing_mm += t.before + t.after;
  const auto density = stitch::plan::DensityMap::make(pattern, 2.0);
  // The limit applies to needle points per unit of area, not per cell. A cell of side 2 has an
  // area of 4, so 44 points are still accepted and 45 make it dense.
  const double area = density.cell * density.cell;
  for (const std::uint32_t c : density.counts)
    if (static_cast<double>(c) / area > 11.0) ++m.dense_cells;

  if (truth == nullptr) return m;
  truth_measures(*truth, design != nullptr, pattern, offset, tips, m);
  if (design != nullptr && st.size() >= 2) satin_measures(*truth, *design, pattern, offset, m);
  return m;
}

}  // namespace tavelo::bench
