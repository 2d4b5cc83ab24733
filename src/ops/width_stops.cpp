/*
 * Edits the width of satins, either as stops along a centre line or by moving the two rails of a
 * column. Profile edits take a copy from `stops_of`, change it and hand it to `set_stops`, which
 * restores the rules of a stored profile and invalidates the object. Stop positions are shares of
 * the centre line from 0 to 1, while the brush radius and stop spacing are lengths, so
 * `centre_length` converts between them. `shape_width` and `nudge_width` work on a list of ids and
 * fail when no object was eligible.
 */
#include "ops/width_stops.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "design/paths/node_path.hpp"
#include "ops/satins/satins.hpp"
#include "stitch/profile/profile.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::ops::satin_ops {

using design::EmbObject;
using design::Path;
using design::params::Style;
using geom::Pt;

namespace {

constexpr double kMinWidth = 0.3;
constexpr double kMaxWidth = 15.0;

// fmin/fmax so that a NaN takes the lower bound instead of travelling on.
double clamp_width(double w) { return std::fmin(std::fmax(w, kMinWidth), kMaxWidth); }

// A shape that is not a path gives no points, which callers must expect. A closed path gets its
// first point again at the end so that the line runs back to its start.
std::vector<Pt> centre_points(const EmbObject& object) {
  const auto* path = std::get_if<Path>(&object.shape);
  if (path == nullptr) return {};
  std::vector<Pt> pts = design::paths::flatten(path->nodes, path->closed);
  if (path->closed && pts.size() > 2) pts.push_back(pts.front());
  return pts;
}

bool is_centre_line_satin(const EmbObject& object) {
  return object.style == Style::Satin && !object.params.merrow && std::holds_alternative<Path>(object.shape);
}

// The smoothstep falloff of both brushes: 1 at the centre, 0 at the edge and beyond.
double brush_weight(double d, double radius) {
  // Also catches a NaN distance and a radius of zero, so the division below is never reached with
  // either.
  if (!(d < radius - 1e-9)) return 0.0;
  const double t = d / radius;
  // Halfway out the weight is 1 - 2 * 0.25 = 0.5; a quarter of the way out it is about 0.84.
  return 1.0 - (3.0 - 2.0 * t) * t * t;
}

}  // namespace

// Without stored stops, the plain width or taper is expressed as two stops, so width 4 with no end
// width gives 4 at both 0 and 1. The result is a copy: changes reach the object only through
// `set_stops`.
std::vector<WidthStop> stops_of(const EmbObject& object) {
  const auto& p = object.params;
  if (!p.width_stops.empty()) return p.width_stops;
  return {{0.0, p.width}, {1.0, p.width_end.value_or(p.width)}};
}

// Accepts stops in any order, out of range or crowded, and stores them clamped, ascending and
// thinned. An empty list leaves no profile and a plain width of 0.3.
void set_stops(EmbObject& object, std::vector<WidthStop> stops) {
  const double length = std::fmax(centre_length(object), 1e-6);
  for (WidthStop& s : stops) {
    s.at = std::fmin(std::fmax(s.at, 0.0), 1.0);
    s.width = clamp_width(s.width);
  }
  // Stable, so of several stops at one position the first one given survives the thinning.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const WidthStop& a, const WidthStop& b) { return zorl::core::TotalLess{}(a.at, b.at); });
  std::vector<WidthStop> kept;
  kept.reserve(stops.size());
  // The spacing is measured from the last stop kept, not the last one seen. On a 50 mm line, stops
  // at 0, 0.002 and 0.005 lie at 0, 0.1 and 0.25 mm: the second is dropped and the third stays. A
  // line shorter than the spacing keeps only its first stop.
  for (const WidthStop& s : stops) {
    // Just under 0.2 mm, so that stops placed exactly 0.2 mm apart survive rounding.
    if (kept.empty() || (s.at - kept.back().at) * length >= 0.199999999) kept.push_back(s);
  }
  double widest = kMinWidth;
  for (const WidthStop& s : kept) widest = std::fmax(widest, s.width);
  // With a profile stored, `width` holds its widest stop and the end width is cleared, so anything
  // needed from the old taper must be read before this call.
  object.params.width = widest;
  object.params.width_end.reset();
  object.params.width_stops = std::move(kept);
  object.invalidate();
}

double width_there(const EmbObject& object, double at) {
  const auto stops = stops_of(object);
  return stitch::profile::width_at(stops, object.params.width_straight, at);
}

double centre_length(const EmbObject& object) { return geom::polyline_len(centre_points(object)); }

std::optional<Share> nearest_share(const EmbObject& object, Pt point) {
  const std::vector<Pt> pts = centre_points(object);
  if (pts.size() < 2) return std::nullopt;
  const double total = geom::polyline_len(pts);
  // Refuses a line without length, or with a NaN one, before dividing by it.
  if (!(total >= 1e-6)) return std::nullopt;
  const ops::satins::LineSpot spot = ops::satins::nearest_spot(pts, point);
  return Share{spot.arc / total, spot.dist};
}

std::optional<StopHandle> stop_at(const EmbObject& object, const WidthStop& stop) {
  const std::vector<Pt> pts = centre_points(object);
  if (pts.size() < 2) return std::nullopt;
  const double total = geom::polyline_len(pts);
  if (!(total >= 1e-6)) return std::nullopt;
  const double d = std::fmin(std::fmax(stop.at, 0.0), 1.0) * total;
  const Pt c = geom::sample_polyline(pts, d).p;
  // The direction comes from points 0.3 mm either side, cut off at the ends of the line, where it
  // becomes one-sided.
  const Pt tangent = geom::sample_polyline(pts, std::fmin(d + 0.3, total)).p -
                     geom::sample_polyline(pts, std::fmax(d - 0.3, 0.0)).p;
  Pt n{0.0, 1.0};
  // If both samples coincide, as on a hairpin, there is no direction to turn and the handles keep
  // the default normal.
  if (tangent.len() > 1e-9) {
    const Pt t = tangent.norm();
    n = {-t.y, t.x};
  }
  // Half the width goes to each side, so a 4 mm stop has its handles 2 mm from the centre.
  n = n * (stop.width / 2.0);
  return StopHandle{c, c + n, c - n};
}

std::size_t add_stop(EmbObject& object, double at) {
  // The current width is read first, so the new stop marks the profile where it already runs
  // instead of bending it.
  const double w = width_there(object, at);
  auto stops = stops_of(object);
  stops.push_back({at, w});
  set_stops(object, std::move(stops));
  // The index must be looked up again because `set_stops` sorts and thins. On a 50 mm line with
  // stops at 0, 0.5 and 1, adding 0.502 is too close and drops out, while adding 0.498 displaces
  // the stop at 0.5; both return 1.
  const auto& kept = object.params.width_stops;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (std::fabs(kept[i].at - at) <= 1e-9) return i;
  }
  std::size_t best = 0;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const double d = std::fabs(kept[i].at - at);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

bool remove_stop(EmbObject& object, std::size_t index) {
  auto stops = stops_of(object);
  // Two stops must remain, so a plain width or taper, which reads as exactly two, is refused too.
  if (stops.size() <= 2 || index >= stops.size()) return false;
  stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(index));
  set_stops(object, std::move(stops));
  return true;
}

void reverse_profile(EmbObject& object) {
  auto stops = stops_of(object);
  std::reverse(stops.begin(), stops.end());
  // Reversing the list first keeps positions ascending after the flip: (0, 2), (0.3, 4), (1, 6)
  // becomes (0, 6), (0.7, 4), (1, 2).
  for (WidthStop& s : stops) s.at = 1.0 - s.at;
  set_stops(object, std::move(stops));
}

void even_out(EmbObject& object) {
  const auto before = stops_of(object);
  auto stops = before;
  for (std::size_t i = 1; i + 1 < stops.size(); ++i) {
    // Averages the widths from `before`, so a stop already smoothed does not influence the next.
    // Widths 2, 6, 2 become 2, 4, 2; the end stops keep theirs.
    stops[i].width = (before[i - 1].width + 2.0 * before[i].width + before[i + 1].width) / 4.0;
  }
  set_stops(object, std::move(stops));
}

Result<std::size_t> shape_width(design::Design& design, std::span<const ObjectId> ids) {
  std::size_t changed = 0;
  for (const ObjectId id : ids) {
    EmbObject* object = design.get(id);
    if (object == nullptr || !is_centre_line_satin(*object) || !object->params.width_stops.empty()) continue;
    auto stops = stops_of(*object);
    // A taper stays a straight taper once it is a profile.
    object->params.width_straight = object->params.width_end.has_value();
    // The flag above has to be set before this call, which clears `width_end`. Once stops are
    // stored, a repeated id is skipped.
    set_stops(*object, std::move(stops));
    ++changed;
  }
  if (changed == 0) return fail_with("Select a satin without a width profile.");
  return changed;
}

Result<std::size_t> nudge_width(design::Design& design, std::span<const ObjectId> ids, bool one_stop,
                                std::size_t index, double delta) {
  std::size_t changed = 0;
  for (const ObjectId id : ids) {
    EmbObject* object = design.get(id);
    if (object == nullptr || !std::holds_alternative<Path>(object->shape)) continue;
    // Nudging a single stop of a satin without a profile turns its plain width or taper into a
    // stored one; nudging the whole width leaves it plain and takes the other branch.
    if (is_centre_line_satin(*object) && (!object->params.width_stops.empty() || one_stop)) {
      auto stops = stops_of(*object);
      if (one_stop) {
        if (index < stops.size()) stops[index].width += delta;
      } else {
        for (WidthStop& s : stops) s.width += delta;
      }
      set_stops(*object, std::move(stops));
      ++changed;
    } else if (object->style == Style::Satin || object->style == Style::Zigzag) {
      auto& p = object->params;
      p.width = clamp_width(p.width + delta);
      // Both ends move by the same amount but are clamped separately: 4 tapering to 2, nudged by
      // -2, becomes 2 tapering to 0.3.
      if (p.width_end) p.width_end = clamp_width(*p.width_end + delta);
      object->invalidate();
      ++changed;
    }
  }
  if (changed == 0) return fail_with("Select a satin to change its width.");
  return changed;
}

// Adds stops where the brush needs them, then shifts widths by the falloff. `at` is a share of the
// line, `radius` and `delta` are lengths.
void brush_profile(EmbObject& object, double at, double radius, double delta) {
  const double measured = centre_length(object);
  if (object.params.width_stops.empty()) set_stops(object, stops_of(object));
  const double length = std::fmax(measured, 1e-6);
  const double r = std::fmax(radius / length, 1e-6);
  const auto stored_in = [&](double lo, double hi) {
    for (const WidthStop& s : object.params.width_stops) {
      if (s.at >= lo && s.at <= hi) return true;
    }
    return false;
  };
  const double low_edge = at - r;
  // Stops at the brush's edges get weight 0 and hold the profile outside it in place. An existing
  // stop up to half a radius further out serves as well: on a 100 mm line with radius 10 at 0.5,
  // one between 0.35 and 0.4 spares the low edge.
  if (low_edge > 0.0 && !stored_in(low_edge - 0.5 * r - 1e-9, low_edge + 1e-9)) add_stop(object, low_edge);
  const double high_edge = at + r;
  if (high_edge < 1.0 && !stored_in(high_edge - 1e-9, high_edge + 0.5 * r + 1e-9)) add_stop(object, high_edge);
  bool near_centre = false;
  // The brush needs a stop near its middle to act on; one within half a radius is enough.
  for (const WidthStop& s : object.params.width_stops) near_centre = near_centre || std::fabs(s.at - at) < 0.5 * r;
  if (!near_centre) add_stop(object, at);

  auto stops = stops_of(object);
  for (WidthStop& s : stops) {
    const double weight = brush_weight(std::fabs(s.at - at) * length, radius);
    s.width = clamp_width(s.width + weight * delta);
  }
  set_stops(object, std::move(stops));
  object.invalidate();
}

void brush_rails(EmbObject& object, Pt centre, double radius, double delta) {
  auto* column = std::get_if<design::Column>(&object.shape);
  if (column == nullptr) return;
  // Both rails are copied before any node moves, so each side is measured against the other's
  // original position and the order of the loops below does not matter.
  const std::vector<Pt> left = design::paths::flatten(column->left, false);
  const std::vector<Pt> right = design::paths::flatten(column->right, false);
  const auto moved = [&](Pt p, const std::vector<Pt>& other) {
    if (other.empty()) return p;
    Pt q = other.front();
    double best = std::numeric_limits<double>::infinity();
    for (const Pt& o : other) {
      const double d = Pt::dist(p, o);
      if (d < best) {
        best = d;
        q = o;
      }
    }
    const Pt m = (p + q) * 0.5;
    // The falloff is taken from the middle of the column, so opposite points get about the same
    // weight.
    const double weight = brush_weight(Pt::dist(m, centre), radius);
    if (!(weight > 0.0)) return p;
    const double w = Pt::dist(p, q);
    if (w < 1e-9) return p;
    // Each side moves half; a narrowing stops where the local width reaches 0.3 mm.
    const double move = std::fmax(weight * delta / 2.0, -(w - kMinWidth) / 2.0);
    // Moves the point directly away from its partner, or towards it when `move` is negative. At
    // full weight, width 4 and delta 1 move each side by 0.5 to make 5; width 1 and delta -2 stop
    // at -0.35 each, leaving 0.3.
    return p + (p - q) * (move / w);
  };
  for (auto& node : column->left) node.p = moved(node.p, right);
  for (auto& node : column->right) node.p = moved(node.p, left);
  // Rung ends shift by the same rule as the rails, so they follow the rails they belong to.
  for (auto& rung : column->rungs) {
    rung.first = moved(rung.first, right);
    rung.second = moved(rung.second, left);
  }
  object.invalidate();
}

}  // namespace tavelo::ops::satin_ops
