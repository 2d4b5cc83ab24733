/*
 * Turns the mask of a narrow part into sewing pieces, then into objects of a design. satin_parts
 * works from masks and numbers alone: it traces strokes, makes a column or a run of a stroke,
 * paints what these cover into one shared mask, and fills what a wide part still leaves bare.
 * make_satins then takes the pieces, creates the objects and turns column places into object ids.
 * The places count columns in the order they were found, so that order has to hold until the ids
 * are looked up.
 */
#include "autodigitize/build/columns.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "autodigitize/mask/mask.hpp"
#include "zorl/core/numeric.hpp"
#include "design/paths/trace.hpp"

namespace tavelo::autodigitize {

using design::params::Style;
using design::params::UnderlayKind;
using design::params::UnderlayLayer;
using geom::Pt;
using raster::Mask;
using strokes::End;

namespace {

constexpr UnderlayLayer kCenter{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0};
constexpr UnderlayLayer kZigzag{UnderlayKind::Zigzag, 0.5, 2.0, 0.0, 2.5};

bool joined(End e) { return e == End::Tee || e == End::Junction; }

// A column waiting until the other columns have ids too, so that `with` can name columns found
// after it.
struct Record {
  bool free_standing = false;
  design::EmbObject object;
  std::vector<ObjectId> with;
};

// Gives fractional pixel coordinates: cell x spans x to x + 1 and has its centre at x + 0.5.
Pt to_px(const raster::PixelFrame& f, Pt mm) { return (mm - f.origin) / f.scale; }

// Even-odd test that counts the edges crossed by a ray running from q towards larger x.
bool in_polygon(const std::vector<Pt>& poly, Pt q) {
  if (poly.size() < 3) return false;
  bool odd = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Pt a = poly[i], b = poly[j];
    // One strict and one non-strict side would not matter here, but both ends must use the same
    // test: a corner level with q then counts once, and a horizontal edge is skipped before its
    // zero height can divide. In a square from 0 to 2, q = (1, 1) crosses the edge at x = 2 but
    // not the one at x = 0, so it is inside.
    if ((a.y > q.y) != (b.y > q.y) && a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y) > q.x) odd = !odd;
  }
  return odd;
}

// The cells of `grid` whose centres fall in [lo, hi] (pixel coordinates), clipped.
template <class F>
void for_cells(const Mask& grid, Pt lo, Pt hi, F&& f) {
  const double w = static_cast<double>(grid.width), h = static_cast<double>(grid.height);
  // The bounds are generous: lo.x = 2.7 starts at cell 2, whose centre 2.5 lies outside. Callers
  // therefore test the centre of the cell themselves.
  const double x0 = std::fmax(std::floor(lo.x - 0.5), 0.0), y0 = std::fmax(std::floor(lo.y - 0.5), 0.0);
  const double x1 = std::fmin(std::ceil(hi.x), w), y1 = std::fmin(std::ceil(hi.y), h);
  // A box wholly off the grid ends here, before a negative bound could reach the unsigned casts.
  if (!(x0 < x1) || !(y0 < y1)) return;
  for (auto y = zorl::core::saturate_cast<std::size_t>(y0); y < zorl::core::saturate_cast<std::size_t>(y1); ++y)
    for (auto x = zorl::core::saturate_cast<std::size_t>(x0); x < zorl::core::saturate_cast<std::size_t>(x1); ++x) f(x, y);
}

double seg_dist(Pt p, Pt a, Pt b) {
  const Pt ab = b - a;
  const double l2 = geom::dot(ab, ab);
  // Repeated points give a segment without length, which would divide by zero below; it is
  // measured as a point.
  if (l2 < 1e-12) return Pt::dist(p, a);
  // Clamping keeps the nearest point on the segment, so a painted line gets round ends.
  const double t = std::clamp(geom::dot(p - a, ab) / l2, 0.0, 1.0);
  return Pt::dist(p, a + ab * t);
}

// The search box is in pixels but the distance is compared in mm. A line of fewer than two points
// paints nothing.
void paint_line(Mask& covered, const raster::PixelFrame& f, const std::vector<Pt>& line, double radius_mm) {
  const double r_px = radius_mm / f.scale;
  for (std::size_t k = 0; k + 1 < line.size(); ++k) {
    const Pt a = to_px(f, line[k]), b = to_px(f, line[k + 1]);
    const Pt lo{std::fmin(a.x, b.x) - r_px, std::fmin(a.y, b.y) - r_px};
    const Pt hi{std::fmax(a.x, b.x) + r_px, std::fmax(a.y, b.y) + r_px};
    for_cells(covered, lo, hi, [&](std::size_t x, std::size_t y) {
      const Pt c = f.to_mm(Pt{static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5});
      if (seg_dist(c, line[k], line[k + 1]) <= radius_mm) covered.set(x, y, true);
    });
  }
}

void paint_quads(Mask& covered, const raster::PixelFrame& f, const strokes::ColumnGeom& g) {
  for (std::size_t k = 0; k + 1 < g.left.size() && k + 1 < g.right.size(); ++k) {
    // The corners go round the quad, up the left rail and back down the right; in another order
    // the sides would cross and part of the quad would be missed.
    const std::vector<Pt> quad{to_px(f, g.left[k]), to_px(f, g.left[k + 1]), to_px(f, g.right[k + 1]),
                               to_px(f, g.right[k])};
    Pt lo = quad[0], hi = quad[0];
    for (const Pt& q : quad) {
      lo = Pt{std::fmin(lo.x, q.x), std::fmin(lo.y, q.y)};
      hi = Pt{std::fmax(hi.x, q.x), std::fmax(hi.y, q.y)};
    }
    for_cells(covered, lo, hi, [&](std::size_t x, std::size_t y) {
      if (in_polygon(quad, Pt{static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5})) covered.set(x, y, true);
    });
  }
}

bool body_at(const Mask& body, const raster::PixelFrame& f, Pt mm) {
  const Pt p = to_px(f, mm);
  // Negative positions are refused before the cast, since dropping the fraction would put -0.4 in
  // cell 0.
  if (std::isnan(p.x) || std::isnan(p.y) || p.x < 0.0 || p.y < 0.0) return false;
  return body.get(zorl::core::saturate_cast<std::int64_t>(p.x), zorl::core::saturate_cast<std::int64_t>(p.y));
}

// Adds a rung at one end that reaches `underlap` plus a pixel past the first body cell on
// the column's centre line, when one lies within four widths.
void lengthen_end(strokes::ColumnGeom& g, bool at_start, const Mask& body, const raster::PixelFrame& f,
                  double underlap) {
  // The rung count also indexes both rails, so the three lists must run in step; the new end is
  // added to all three to keep it so.
  const std::size_t n = g.rungs.size();
  if (n < 2) return;
  auto mid = [&](std::size_t k) { return (g.rungs[k].first + g.rungs[k].second) * 0.5; };
  const Pt from = at_start ? mid(1) : mid(n - 2), to = at_start ? mid(0) : mid(n - 1);
  const double len = Pt::dist(from, to);
  if (len < 1e-9) return;
  const Pt d = (to - from) / len;
  // The search goes in half-pixel steps so that it does not jump a cell lying on its way. A width
  // of 0.3 counts as 0.5 and is searched for 2 mm.
  const double limit = 4.0 * std::fmax(g.width, 0.5), step = 0.5 * f.scale;
  // With a step of zero, t would stay at 0 and the loop below would never end.
  if (!(step > 0.0)) return;
  bool hit = false;
  double t = 0.0;
  for (std::size_t k = 0; t <= limit; ++k) {
    t = static_cast<double>(k) * step;
    if (t > limit) break;
    if (body_at(body, f, to + d * t)) {
      hit = true;
      break;
    }
  }
  if (!hit) return;
  t += underlap + f.scale;
  const std::size_t e = at_start ? 0 : n - 1;
  // Both rails move by the same vector, so the added rung has the length and direction of the old
  // end pair.
  const Pt l = g.left[e] + d * t, r = g.right[e] + d * t;
  if (at_start) {
    g.left.insert(g.left.begin(), l);
    g.right.insert(g.right.begin(), r);
    g.rungs.insert(g.rungs.begin(), {l, r});
  } else {
    g.left.push_back(l);
    g.right.push_back(r);
    g.rungs.emplace_back(l, r);
  }
}

}  // namespace

std::vector<UnderlayLayer> column_underlay(End start, End end, bool closed, double width) {
  // Exactly one free end gives a single layer, and this is decided before the 1.2 mm limit: at
  // width 1.0 such a column still gets kCenter, while one with two free ends gets none. A width of
  // exactly 3.5 already takes the zigzag.
  const bool start_free = start == End::Tip, end_free = end == End::Tip;
  if (!closed && start_free != end_free) return {width < 3.5 ? kCenter : kZigzag};
  if (width < 1.2) return {};
  if (width < 3.5) return {kCenter, kCenter};
  return {kCenter, kZigzag};
}

std::optional<design::Rung> lengthened_rung(design::Rung rung) {
  const Pt d = rung.second - rung.first;
  const double len = d.len();
  if (len >= 1e-6) {
    const Pt u = d / len;
    rung = {rung.first - u * 0.3, rung.second + u * 0.3};
  }
  // A rung of 0.005 mm grows to 0.605 and is dropped; one of 0.02 grows to 0.62 and stays. The
  // negated test also drops a length that is NaN.
  if (!(Pt::dist(rung.first, rung.second) > 0.61)) return std::nullopt;
  return rung;
}

double principal_angle(const Mask& piece) {
  double sx = 0.0, sy = 0.0, n = 0.0;
  for (std::size_t y = 0; y < piece.height; ++y)
    for (std::size_t x = 0; x < piece.width; ++x)
      if (piece.at(x, y)) {
        sx += static_cast<double>(x);
        sy += static_cast<double>(y);
        n += 1.0;
      }
  // Leaves before the division by n.
  if (n == 0.0) return 90.0;
  const double mx = sx / n, my = sy / n;
  double sxx = 0.0, syy = 0.0, sxy = 0.0;
  for (std::size_t y = 0; y < piece.height; ++y)
    for (std::size_t x = 0; x < piece.width; ++x)
      if (piece.at(x, y)) {
        const double dx = static_cast<double>(x) - mx, dy = static_cast<double>(y) - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
      }
  // The spread of the cells about their mean gives twice the angle of the long axis, hence the
  // halving below. A horizontal row has phi = 0 and yields 90; a vertical one has phi = pi,
  // reaches 180 and is folded to 0.
  const double phi = std::atan2(2.0 * sxy, sxx - syy);
  double a = std::fmod(phi / 2.0 * 180.0 / std::numbers::pi + 90.0, 180.0);
  if (a < 0.0) a += 180.0;
  return a;
}

// Lengths are converted both by px_per_mm and by frame.scale, so the two must describe the same
// resolution. Without a body no end is lengthened and the covered mask starts empty.
SatinParts satin_parts(const Mask& mask, const Mask* body, const raster::PixelFrame& frame,
                       const strokes::TraceOpts& trace, double px_per_mm, double pull, double density,
                       double underlap) {
  SatinParts out;
  const raster::Field field(mask);
  float largest = 0.0f;
  for (std::size_t i = 0; i < field.inside.size(); ++i) largest = std::fmax(largest, field.inside[i]);
  // Twice the greatest inside distance is the widest place in mm: 8 px at 10 px per mm gives 1.6,
  // which is just wide.
  const double W = 2.0 * static_cast<double>(largest) / px_per_mm;
  const bool wide = W >= 1.6;
  const raster::Skeleton skel = strokes::skeleton(mask, field, wide);
  std::vector<strokes::Stroke> strokes_ = strokes::strokes(skel, field, wide);

  Mask covered(mask.width, mask.height);
  if (body != nullptr) {
    const raster::DistGrid d = raster::distance_to(*body);
    // At least one cell is taken: at 1 px per mm an underlap of 0.3 would round to 0. Cells this
    // near the body start as covered, which keeps the bare fills from being seeded there.
    const double reach = std::fmax(std::round(px_per_mm * underlap), 1.0);
    for (std::size_t i = 0; i < mask.size(); ++i)
      if (mask[i] && static_cast<double>(d[i]) <= reach) covered.set(i, true);
  }

  std::vector<std::pair<bool, bool>> lengthen(strokes_.size(), {false, false});
  if (body != nullptr) {
    // This has to run before the columns are built, because the changed end kinds decide their
    // underlay, their joined ends and whether they stand free.
    for (std::size_t s = 0; s < strokes_.size(); ++s) {
      strokes::Stroke& st = strokes_[s];
      for (bool at_start : {true, false}) {
        End& kind = at_start ? st.start : st.end;
        if (kind != End::Tip || st.closed) continue;
        const Pt p = at_start ? st.pts.front() : st.pts.back();
        const double h = field.half_width(p.x, p.y);
        // Half the side of the searched square, in cells: a half width of 3.2 gives 6, so 13 by 13
        // cells are looked at.
        const auto e = zorl::core::saturate_cast<std::int64_t>(std::ceil(h + 2.5));
        const auto cx = zorl::core::saturate_cast<std::int64_t>(p.x), cy = zorl::core::saturate_cast<std::int64_t>(p.y);
        bool near_body = false;
        for (std::int64_t y = cy - e; y <= cy + e && !near_body; ++y)
          for (std::int64_t x = cx - e; x <= cx + e; ++x)
            if (body->get(x, y)) {
              near_body = true;
              break;
            }
        if (near_body) {
          // `kind` refers into the stroke, so the end counts as joined from here on.
          kind = End::Tee;
          (at_start ? lengthen[s].first : lengthen[s].second) = true;
        }
      }
    }
  }

  // The parameters a new object of the style starts with, before this part's own.
  const auto start_params = [](Style style) {
    design::params::Params params = design::params::Params::for_style(style);
    params.validate();
    return params;
  };
  bool any_made = false;
  // Both are in pixels: at 10 px per mm and an underlap of 0.3, step is 4.5 and reach is 4.
  const double step = std::fmax(0.45 * px_per_mm, 1.0), reach = px_per_mm * underlap + 1.0;
  for (std::size_t s = 0; s < strokes_.size(); ++s) {
    const strokes::Stroke& st = strokes_[s];
    std::optional<strokes::ColumnGeom> g = strokes::column(st, field, frame, step, reach, wide);
    // A stroke without a column paints nothing, so its cells can still end up in a bare fill.
    if (!g) continue;
    if (body != nullptr) {
      if (lengthen[s].first) lengthen_end(*g, true, *body, frame, underlap);
      if (lengthen[s].second) lengthen_end(*g, false, *body, frame, underlap);
    }
    // The greatest width decides, so a column that is thin just in places stays satin. The run
    // follows the stroke's own centre line and does not take up the lengthened ends.
    if (g->max_width < 0.6 || g->rungs.size() < 2) {
      const std::vector<Pt> line = strokes::centreline(st, frame);
      if (line.size() >= 2) {
        SatinParts::Piece run;
        run.shape = design::Path{design::paths::fit_polyline_snapping(line, 0.05, 60.0, 0.2, false, true), false};
        run.style = Style::Bean;
        run.params = start_params(run.style);
        run.params.stitch_len = 2.0;
        out.strokes.push_back(std::move(run));
        any_made = true;
      }
      paint_line(covered, frame, line, 0.35);
      continue;
    }
    design::Column col;
    col.left = design::paths::fit_polyline_snapping(g->left, 0.04, 75.0, 0.16, false, true);
    col.right = design::paths::fit_polyline_snapping(g->right, 0.04, 75.0, 0.16, false, true);
    // Takes every second rung: of four, rungs 0 and 2 are used and the last is not. Those too
    // short are left out, so a column may end up with none.
    for (std::size_t k = 0; k < g->rungs.size(); k += 2)
      if (const auto r = lengthened_rung(g->rungs[k])) col.rungs.push_back(*r);
    SatinParts::Piece satin;
    satin.column = true;
    satin.shape = std::move(col);
    satin.style = Style::Satin;
    satin.params = start_params(satin.style);
    const double w = g->width;
    // Narrow columns are spaced wider: at density 1, a width of 1.5 gives 1.125 * 0.4 = 0.45 mm,
    // and 2 or more gives 0.4.
    satin.params.spacing = std::clamp((1.0 + 0.25 * std::clamp(2.0 - w, 0.0, 1.0)) * 0.4 * density, 0.25, 1.0);
    satin.params.pull_comp = pull;
    satin.params.max_len = 7.0;
    satin.params.underlay = column_underlay(st.start, st.end, st.closed, w);
    // Painted from the sampled rails, after lengthening, because the fitted ones no longer pair up
    // point by point.
    paint_quads(covered, frame, *g);
    any_made = true;
    satin.free_standing = !joined(st.start) && !joined(st.end);
    if (joined(st.start)) satin.joined_ends.push_back(frame.to_mm(st.pts.front()));
    if (joined(st.end)) satin.joined_ends.push_back(frame.to_mm(st.pts.back()));
    satin.outline = g->left;
    // Reversing the right rail makes one ring round the column, as in_polygon needs for the test
    // of covered ends.
    satin.outline.insert(satin.outline.end(), g->right.rbegin(), g->right.rend());
    out.strokes.push_back(std::move(satin));
  }

  // Fills add to strokes and do not replace them: when no run or column was made, the result stays
  // empty.
  if (wide && any_made) {
    const raster::DistGrid d = raster::distance_to(covered);
    Mask bare(mask.width, mask.height);
    const double near = 0.2 * px_per_mm;
    for (std::size_t i = 0; i < mask.size(); ++i) bare.set(i, mask[i] && !(static_cast<double>(d[i]) <= near));
    // Opening removes slivers too thin to hold a disc of this radius, 1.5 px at 10 px per mm.
    bare = raster::opening(bare, static_cast<float>(std::fmax(0.15 * px_per_mm, 1.0)));
    const double min_cells = std::ceil(0.25 * px_per_mm * px_per_mm);
    for (const Mask& piece : mask::pieces(bare)) {
      if (static_cast<double>(raster::count(piece)) < min_cells) continue;
      // The fill grows inside the part to reach under the stitches next to it. The size limit
      // above and the angle below use the piece before growing, the underlay limit the grown one.
      const Mask grown = mask::grow_into(piece, mask, static_cast<float>((underlap + 0.15) * px_per_mm));
      auto rings = strokes::outline(grown, frame, trace, 0.05);
      if (rings.empty()) continue;
      SatinParts::Piece fill;
      fill.shape = design::Area{std::move(rings)};
      fill.style = Style::SatinFill;
      fill.params = start_params(fill.style);
      fill.params.angle = principal_angle(piece);
      fill.params.spacing = std::clamp(0.4 * density, 0.25, 1.0);
      fill.params.pull_comp = pull;
      if (static_cast<double>(raster::count(grown)) < 6.0 * px_per_mm * px_per_mm) fill.params.underlay.clear();
      out.fills.push_back(std::move(fill));
    }
  }

  // Which column's joined end another column covers, by their places among the columns.
  std::vector<const SatinParts::Piece*> columns;
  for (const auto& piece : out.strokes)
    if (piece.column) columns.push_back(&piece);
  // Places count columns and skip runs, which is how make_satins numbers its records.
  out.with.resize(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i)
    for (std::size_t j = 0; j < columns.size(); ++j) {
      if (i == j) continue;
      for (const Pt& e : columns[j]->joined_ends) {
        if (!in_polygon(columns[i]->outline, e)) continue;
        // Where both columns have a joined end within 1 mm, they meet there and neither is listed
        // as covering the other at that point.
        const bool own = std::any_of(columns[i]->joined_ends.begin(), columns[i]->joined_ends.end(),
                                     [&](const Pt& o) { return Pt::dist(o, e) <= 1.0; });
        if (own) continue;
        out.with[i].push_back(j);
        break;
      }
    }
  return out;
}

void make_satins(SatinParts parts, ThreadIndex thread, design::Design& design, std::size_t region,
                 std::vector<Made>& made) {
  // The objects are made in the order the strokes and then the fills were found: ids
  // and names follow that order.
  const auto make = [&](SatinParts::Piece& piece) {
    design::EmbObject o = new_object(design, std::move(piece.shape), piece.style, thread);
    o.params = std::move(piece.params);
    return o;
  };
  std::vector<Record> records;
  for (SatinParts::Piece& piece : parts.strokes) {
    if (!piece.column) {
      made.push_back(Made{make(piece), {}, region, Layer::Run});
      continue;
    }
    Record rec;
    rec.free_standing = piece.free_standing;
    rec.object = make(piece);
    records.push_back(std::move(rec));
  }
  // Fills get their ids after the strokes but are appended ahead of the columns, which are still
  // held in `records`.
  for (SatinParts::Piece& piece : parts.fills) made.push_back(Made{make(piece), {}, region, Layer::Satin});
  // Must come before the sort: parts.with holds places in found order, while the ids stored here
  // stay right after records move.
  for (std::size_t i = 0; i < records.size(); ++i)
    for (const std::size_t j : parts.with[i]) records[i].with.push_back(records[j].object.id);
  // Columns with a joined end go ahead of free-standing ones, otherwise in found order: free A,
  // joined B, free C become B, A, C.
  std::stable_sort(records.begin(), records.end(),
                   [](const Record& a, const Record& b) { return !a.free_standing && b.free_standing; });
  for (Record& r : records) made.push_back(Made{std::move(r.object), std::move(r.with), region, Layer::Satin});
}

void satins(const Mask& mask, const Mask* body, const raster::PixelFrame& frame, const strokes::TraceOpts& trace,
            double px_per_mm, ThreadIndex thread, double pull, double density, double underlap,
            design::Design& design, std::size_t region, std::vector<Made>& made) {
  make_satins(satin_parts(mask, body, frame, trace, px_per_mm, pull, density, underlap), thread, design, region, made);
}

}  // namespace tavelo::autodigitize
