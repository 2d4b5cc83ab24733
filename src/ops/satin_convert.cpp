/*
 * Reworks the shape of satin objects in place. The raster route fills a closed shape's rings into
 * a cell mask, takes the skeleton and its strokes, and builds one column along the longest stroke.
 * The other conversions flatten or match the existing rails or centre line and swap the object's
 * shape for the result. Each batch call skips the ids it can't use and fails only when nothing was
 * converted, so a success may cover just part of the selection. An object is changed only once its
 * new geometry is complete, which leaves refused objects as they were.
 */
#include "ops/satin_convert.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "raster/raster.hpp"
#include "strokes/strokes.hpp"
#include "design/paths/trace.hpp"
#include "design/paths/node_path.hpp"
#include "ops/satins/satins.hpp"
#include "ops/width_stops.hpp"
#include "stitch/satin/satin.hpp"

namespace tavelo::ops {

using design::Column;
using design::EmbObject;
using design::Path;
using design::params::Params;
using design::params::Style;
using geom::Pt;

namespace {

constexpr double kCell = 0.05;     // mm per raster cell
// Four cells at 0.05 mm on each side, so the filled shape does not touch the border of the mask.
constexpr double kMargin = 0.2;    // mm of background round the shape
// At 0.05 mm a cell this allows 40,000 square mm, such as a box of 200 by 200 mm with its margins.
constexpr double kMaxCells = 16'000'000.0;

constexpr const char* kTooBig = "That shape is too big or too small to make a satin from.";
constexpr const char* kTooRound = "That shape is too round to sew as one satin: keep it a fill.";
constexpr const char* kBranches =
    "That shape branches: one satin can't follow it. Draw it as several, or keep it a fill.";

// Gives nothing for an open path or a column, which the caller skips without recording a reason.
// An area hands over all its paths as rings, so the even-odd fill can leave its holes empty.
std::optional<geom::Rings> satin_rings(const EmbObject& object) {
  if (const auto* path = std::get_if<Path>(&object.shape)) {
    if (!path->closed) return std::nullopt;
    return geom::Rings{design::paths::flatten(path->nodes, true)};
  }
  if (std::holds_alternative<design::Area>(object.shape)) {
    geom::Rings rings;
    for (auto& [pts, closed] : object.paths()) rings.push_back(std::move(pts));
    return rings;
  }
  return std::nullopt;
}

// Even-odd fill at cell centres by an active-edge sweep: one pass over the rows, so a
// tall thin shape costs its crossings, not rows times edges.
raster::Mask even_odd_mask(const geom::Rings& rings, Pt origin, std::size_t cols,
                                         std::size_t rows) {
  struct Edge {
    double ylo, yhi, x0, y0, slope;
  };
  std::vector<Edge> edges;
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Pt p = ring[i];
      const Pt q = ring[(i + 1) % ring.size()];
      // A level edge has no slope to divide by and is not needed: the edges that meet its ends
      // already give the crossings.
      if (p.y == q.y) continue;
      edges.push_back({std::fmin(p.y, q.y), std::fmax(p.y, q.y), p.x, p.y, (q.x - p.x) / (q.y - p.y)});
    }
  }
  // The sweep adds edges through one forward index, so they must be in order of their lower end.
  // The active list points into this vector, which must not grow or be reordered after this.
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.ylo < b.ylo; });
  raster::Mask mask(cols, rows, false);
  std::vector<const Edge*> active;
  std::vector<double> xs;
  std::size_t next = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const double y = origin.y + (static_cast<double>(r) + 0.5) * kCell;
    while (next < edges.size() && edges[next].ylo <= y) active.push_back(&edges[next++]);
    // An edge counts from its lower end up to, but not including, its upper end. Where one edge
    // ends and the next begins on a row's centre line, just one of them is crossed, which keeps
    // the number of crossings even.
    std::erase_if(active, [y](const Edge* e) { return e->yhi <= y; });
    xs.clear();
    for (const Edge* e : active) xs.push_back(e->x0 + (y - e->y0) * e->slope);
    std::sort(xs.begin(), xs.end());
    // Crossings at 0.2 and 0.4 mm from the origin give ceil(3.5) = 4 and ceil(7.5) = 8, so cells 4
    // to 7 are set, with centres from 0.225 to 0.375 mm.
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Cells whose centre lies between the two crossings.
      const double c0 = std::ceil((xs[k] - origin.x) / kCell - 0.5);
      const double c1 = std::ceil((xs[k + 1] - origin.x) / kCell - 0.5);
      const double lo = std::fmax(c0, 0.0);
      const double hi = std::fmin(c1, static_cast<double>(cols));
      for (double c = lo; c < hi; c += 1.0) mask.set(static_cast<std::size_t>(c), r, true);
    }
  }
  return mask;
}

double heading(const design::Rung& r) { return std::atan2(r.second.y - r.first.y, r.second.x - r.first.x); }

Pt midpoint(const design::Rung& r) { return (r.first + r.second) * 0.5; }

// An angle brought into [-pi, pi).
double wrap_angle(double a) {
  const double two_pi = 2.0 * std::numbers::pi;
  double m = std::fmod(a + std::numbers::pi, two_pi);
  // fmod keeps the sign of its first operand. For -270 degrees it leaves -90, which is lifted to
  // 270 and then shifted to the right answer, 90.
  if (m < 0.0) m += two_pi;
  return m - std::numbers::pi;
}

// Keeps a rung where the stitch direction stops following a smooth turn between its
// neighbours (over 6 degrees off), and at least every 5 mm; the ends always stay.
std::vector<design::Rung> thin_rungs(const std::vector<design::Rung>& rungs) {
  const std::size_t m = rungs.size();
  if (m < 3) return rungs;
  std::vector<design::Rung> kept{rungs.front()};
  // Index of the last kept rung. Rung c is judged by the gap that would open between a and n if c
  // were dropped.
  std::size_t a = 0;
  for (std::size_t c = 1; c + 1 < m; ++c) {
    const std::size_t n = c + 1;
    bool keep = Pt::dist(midpoint(rungs[a]), midpoint(rungs[n])) > 5.0;
    if (!keep) {
      const double ta = heading(rungs[a]);
      // Wrapped so that the expected turn goes the short way round: from 170 to -170 degrees is a
      // turn of 20, not of -340.
      const double delta = wrap_angle(heading(rungs[n]) - ta);
      std::vector<double> along{0.0};
      for (std::size_t k = a + 1; k <= n; ++k) {
        along.push_back(along.back() + Pt::dist(midpoint(rungs[k - 1]), midpoint(rungs[k])));
      }
      // The floor avoids dividing by zero when all the midpoints coincide.
      const double total = std::fmax(along.back(), 1e-9);
      // Tests every rung since the last kept one, not just c, because dropping c would leave them
      // all to interpolation. With 90 degrees at a and 110 at n, a rung halfway should stand at
      // 100; at 107 it is 7 off, and c is kept.
      for (std::size_t k = a + 1; k <= c && !keep; ++k) {
        const double expected = ta + delta * along[k - a] / total;
        const double dev = std::fabs(wrap_angle(heading(rungs[k]) - expected)) * 180.0 / std::numbers::pi;
        keep = dev > 6.0;
      }
    }
    if (keep) {
      kept.push_back(rungs[c]);
      a = c;
    }
  }
  kept.push_back(rungs.back());
  return kept;
}

}  // namespace

Result<ObjectId> to_column(design::Design& design, ObjectId id) {
  EmbObject* object = design.get(id);
  if (object == nullptr) return fail_with("Nothing selected.");
  const auto* path = std::get_if<Path>(&object->shape);
  if (path == nullptr || path->closed) return fail_with("Only open satin lines become columns.");
  const std::vector<Pt> centre = design::paths::flatten(path->nodes, false);
  // The rails are laid without pull compensation so that they hold the drawn width. The object's
  // own params keep their compensation values.
  Params flat = object->params;
  flat.pull_comp = 0.0;
  flat.pull_pct = 0.0;
  const Rails rails = stitch::satin::centre_rails(centre, flat, 0.25, 0.0, false);
  const std::size_t n = std::min(rails.left.size(), rails.right.size());
  if (n <= 1) return fail_with("This line is too short to make a column.");
  const double widest = std::fmax(object->params.width, object->params.width_end.value_or(0.0));
  // One rung per column width, held between 2 and 6 mm; the samples lie 0.25 mm apart.
  const double a = std::fmin(std::fmax(widest, 2.0), 6.0);
  // Four samples make a millimetre: a 3 mm line gets a rung every 12 samples, and a 1 mm line,
  // held to 2 mm, every 8.
  const auto step = static_cast<std::size_t>(std::fmax(std::round(a * 4.0), 1.0));
  Column column;
  // Starts one step in and stops before the last sample, so no rung lies on the column's ends. The
  // check on n above also keeps n - 1 from being zero.
  for (std::size_t k = step; k < n - 1; k += step) column.rungs.emplace_back(rails.left[k], rails.right[k]);
  const auto fit = [n](const std::vector<Pt>& pts) {
    return design::paths::fit_polyline_snapping(std::span<const Pt>(pts).first(n), 0.05, 60.0, 0.2, false,
                                                      false);
  };
  column.left = fit(rails.left);
  column.right = fit(rails.right);
  // path points into the shape replaced here and must not be used after this line.
  object->shape = std::move(column);
  object->style = Style::Satin;
  object->invalidate();
  return id;
}

}  // namespace tavelo::ops

namespace tavelo::ops::satin_ops {

bool is_centre_line_satin(const EmbObject& object) {
  return object.style == Style::Satin && !object.params.merrow && std::holds_alternative<Path>(object.shape);
}

Result<std::size_t> shape_to_satin(design::Design& design, std::span<const ObjectId> ids) {
  std::size_t converted = 0;
  std::optional<std::string> reason;
  for (const ObjectId id : ids) {
    EmbObject* object = design.get(id);
    if (object == nullptr) continue;
    const auto rings = satin_rings(*object);
    if (!rings) continue;
    // A point that is not a number would slip past the box (which skips NaN) and then
    // poison the scanline; such a shape is refused like one of no usable size.
    bool finite = true;
    for (const auto& ring : *rings) {
      for (const Pt& p : ring) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    }
    const geom::BBox box = geom::BBox::of(*rings);
    // Checked as doubles before any cast: a NaN or huge box must not reach an integer.
    const double cols_d = std::ceil((box.width() + 2.0 * kMargin) / kCell);
    const double rows_d = std::ceil((box.height() + 2.0 * kMargin) / kCell);
    if (!finite || box.is_empty() || !std::isfinite(cols_d) || !std::isfinite(rows_d) || cols_d <= 3.0 || rows_d <= 3.0 ||
        cols_d * rows_d > kMaxCells) {
      reason = kTooBig;
      continue;
    }
    const auto cols = static_cast<std::size_t>(cols_d);
    const auto rows = static_cast<std::size_t>(rows_d);
    // The mask's corner lies one margin outside the box. The same origin goes into the pixel frame
    // below, so that the column lands back on the shape.
    const Pt origin = box.min - Pt{kMargin, kMargin};
    const raster::Mask mask = even_odd_mask(*rings, origin, cols, rows);
    const raster::Field field(mask);
    const auto skeleton = strokes::skeleton(mask, field, true);
    std::vector<strokes::Stroke> found = strokes::strokes(skeleton, field, true);
    if (found.empty()) {
      reason = kTooRound;
      continue;
    }
    std::vector<double> lengths;
    for (const auto& s : found) lengths.push_back(geom::polyline_len(s.pts));
    std::vector<std::size_t> order(found.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Longest stroke first; the stable sort leaves strokes of equal length in the order they were
    // found.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lengths[a] > lengths[b]; });
    // Short side strokes are tolerated and ignored. With a greatest inside value of 40 cells the
    // shape counts as 80 cells wide, so a second stroke may be up to 120 cells, or 6 mm, long.
    if (order.size() > 1) {
      float widest = 0.0f;
      for (const float v : field.inside.data) widest = std::fmax(widest, v);
      // Both in cells: a second stroke longer than the shape is wide is a real branch.
      if (lengths[order[1]] > 1.5 * 2.0 * static_cast<double>(widest)) {
        reason = kBranches;
        continue;
      }
    }
    const auto geometry =
        strokes::column(found[order[0]], field, raster::PixelFrame{origin, kCell}, 9.0, 0.0, true);
    // thin_rungs keeps the first and last rung as the ends, so a column with fewer than two is
    // refused.
    if (!geometry || geometry->rungs.size() < 2) {
      reason = kTooRound;
      continue;
    }
    const auto fit = [](const std::vector<Pt>& pts) {
      return design::paths::fit_polyline_snapping(pts, 0.04, 75.0, 0.16, false, true);
    };
    Column column;
    column.left = fit(geometry->left);
    column.right = fit(geometry->right);
    column.rungs = thin_rungs(geometry->rungs);

    // Starts from the satin defaults, since the old settings may belong to a fill. Only the three
    // values copied below survive, and they must be read before object->params is overwritten.
    Params params = Params::for_style(Style::Satin);
    params.pull_comp = object->params.pull_comp;
    params.rev = object->params.rev;
    params.auto_spacing = object->params.auto_spacing ? object->params.auto_spacing
                                                      : std::optional(design::params::AutoSpacing{});
    object->shape = std::move(column);
    object->style = Style::Satin;
    object->params = std::move(params);
    object->invalidate();
    ++converted;
  }
  // One success hides the refusals of the other shapes. When nothing converts, the reason given is
  // that of the last refused shape.
  if (converted > 0) return converted;
  return fail_with(reason.value_or("Select a filled shape or a closed outline."));
}

Result<std::size_t> to_two_edges(design::Design& design, std::span<const ObjectId> ids) {
  std::size_t converted = 0;
  bool closed_seen = false;
  for (const ObjectId id : ids) {
    EmbObject* object = design.get(id);
    if (object == nullptr || !is_centre_line_satin(*object)) continue;
    const auto& path = std::get<Path>(object->shape);
    if (path.closed) {
      closed_seen = true;
      continue;
    }
    // A copy of the points, needed because path refers into the shape that is replaced below.
    const std::vector<Pt> centre = design::paths::flatten(path.nodes, false);
    auto edges = ops::satins::to_two_edges(centre, object->params);
    if (!edges) continue;
    object->shape = Column{std::move(edges->left), std::move(edges->right), std::move(edges->rungs)};
    // The rails now carry the width themselves, so the centre line's stops and end width are
    // dropped. This has to follow the conversion, which reads the params.
    object->params.width_stops.clear();
    object->params.width_end.reset();
    object->invalidate();
    ++converted;
  }
  if (converted > 0) return converted;
  if (closed_seen) return fail_with("A closed satin outline can't have two edges: it has no ends.");
  return fail_with("Select a centre-line satin.");
}

Result<CentreLines> to_centre_line(design::Design& design, std::span<const ObjectId> ids) {
  CentreLines out;
  for (const ObjectId id : ids) {
    EmbObject* object = design.get(id);
    if (object == nullptr || object->style != Style::Satin) continue;
    const auto* column = std::get_if<Column>(&object->shape);
    if (column == nullptr) continue;
    auto line = ops::satins::to_centre_line(column->left, column->right, column->rungs);
    if (!line) continue;
    // The new line owns its nodes, so replacing the shape that column points into is fine here;
    // column is not read again. set_stops then gets an object that already has its centre line.
    object->shape = Path{std::move(line->nodes), false};
    set_stops(*object, std::move(line->stops));
    out.turns_lost = out.turns_lost || line->turns_lost;
    ++out.count;
  }
  if (out.count == 0) return fail_with("Select a two-edge satin column.");
  return out;
}

bool centre_line_loses_turns(const design::Design& design, std::span<const ObjectId> ids) {
  for (const ObjectId id : ids) {
    const EmbObject* object = design.get(id);
    if (object == nullptr) continue;
    // Only the columns the conversion takes: a zigzag column stays as it is, turns and all.
    const auto* column = std::get_if<Column>(&object->shape);
    if (column == nullptr || object->style != Style::Satin) continue;
    // Runs the same conversion as to_centre_line and discards the line, so the answer matches what
    // that call would report in turns_lost.
    const auto line = ops::satins::to_centre_line(column->left, column->right, column->rungs);
    if (line && line->turns_lost) return true;
  }
  return false;
}

bool set_angle_lines(EmbObject& object, std::span<const design::params::AngleLine> lines) {
  // With fewer than two lines the object is still updated although the result is false. A line
  // from (0, 0) to (10, 10) sets the angle to 45 degrees; the style stays as it is.
  if (lines.size() < 2) {
    object.params.angle_lines.clear();
    if (lines.size() == 1) {
      const Pt d = lines[0][1] - lines[0][0];
      object.params.angle = std::atan2(d.y, d.x) * 180.0 / std::numbers::pi;
    }
    object.invalidate();
    return false;
  }
  geom::BBox box;
  for (const auto& [pts, closed] : object.paths()) {
    if (closed) box.merge(geom::BBox::of(pts));
  }
  // No closed path means no middle to start from; the object is left unchanged.
  if (box.is_empty()) return false;

  struct Sample {
    Pt mid;
    Pt doubled;
  };
  std::vector<Sample> samples;
  for (const auto& line : lines) {
    const Pt d = line[1] - line[0];
    const double theta = std::atan2(d.y, d.x);
    samples.push_back({line[0] + d * 0.5, {std::cos(2.0 * theta), std::sin(2.0 * theta)}});
  }
  // Directions are axial (a line has no front), so they are averaged as doubled angles.
  const auto direction = [&](Pt q) {
    Pt sum;
    for (const Sample& s : samples) {
      const double d = Pt::dist(s.mid, q);
      // Nearer lines weigh more: a line whose middle is at the point weighs 1, one 3 mm away 0.1.
      // The added 1 keeps the weight finite at distance zero.
      sum += s.doubled * (1.0 / (d * d + 1.0));
    }
    // Halving undoes the doubling. Lines at 10 and 170 degrees double to 20 and 340, whose sum
    // points to 0, where a plain mean would give 90.
    const double phi = std::atan2(sum.y, sum.x) / 2.0;
    return Pt{std::cos(phi), std::sin(phi)};
  };
  const Pt centre = box.center();
  const double diagonal = Pt::dist(box.min, box.max);
  // A hoop's diagonal is well under a metre; this only stops an absurd box running on.
  constexpr double kMaxSteps = 100'000.0;
  // Each half walks the box's full diagonal in 0.2 mm steps, about 500 steps for 100 mm.
  const auto steps = static_cast<std::size_t>(std::fmin(std::ceil(diagonal / 0.2), kMaxSteps));
  const auto trace = [&](double sign) {
    std::vector<Pt> out;
    Pt p = centre;
    Pt previous = direction(centre) * sign;
    for (std::size_t i = 0; i < steps; ++i) {
      Pt d = direction(p);
      // The halved angle covers only half a turn, so it can jump to the opposite heading between
      // two steps. Flipping it against the last step keeps the walk from turning back on itself.
      if (geom::dot(d, previous) < 0.0) d = -d;
      p += d * 0.2;
      out.push_back(p);
      previous = d;
    }
    return out;
  };
  // The backward half is reversed and the centre, which trace leaves out, is added once, giving
  // one line from end to end.
  std::vector<Pt> polyline = trace(-1.0);
  std::reverse(polyline.begin(), polyline.end());
  polyline.push_back(centre);
  const std::vector<Pt> forward = trace(1.0);
  polyline.insert(polyline.end(), forward.begin(), forward.end());
  // A box of zero diagonal takes no steps and leaves only the centre, so there is no guide to fit.
  if (polyline.size() < 2) return false;
  const std::vector<Pt> simple = geom::simplify(polyline, 0.02);
  object.guide = design::paths::fit_polyline_snapping(simple, 0.05, 60.0, 0.2, false, true);
  object.style = Style::Guided;
  object.params.angle_lines.assign(lines.begin(), lines.end());
  object.invalidate();
  return true;
}

}  // namespace tavelo::ops::satin_ops
