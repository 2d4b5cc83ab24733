/*
 * Turns the design, its curvature reports and the toasts into plain values ready to draw, keeping
 * no state between calls. The object filters return indices or ids, while points and curves go
 * through the view to the screen. The comb takes two steps: the overload for an object gathers one
 * report per node list, then the overload for reports finds a common scale and maps the teeth.
 */
#include "app/state/canvas/paint_pieces.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "design/edit/edit.hpp"

namespace tavelo::app {
namespace canvas {

namespace {
bool contains(std::span<const ObjectId> ids, ObjectId id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
}  // namespace

std::vector<std::size_t> overlay_objects(const design::Design& design) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < design.objects.size(); ++i) {
    if (design.objects[i].visible && !design.objects[i].role) out.push_back(i);
  }
  return out;
}

std::vector<std::size_t> reference_objects(const design::Design& design) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < design.objects.size(); ++i) {
    // An object with a role is taken here whatever its `visible` flag says; overlay_objects leaves
    // such objects out, so the two results never share an index.
    const auto& role = design.objects[i].role;
    if (role && !role->hidden) out.push_back(i);
  }
  return out;
}

bool array_selected(const design::ArrayRec& array, std::span<const ObjectId> selection) {
  return std::all_of(array.members.begin(), array.members.end(),
                     [&](ObjectId id) { return contains(selection, id); });
}

std::vector<ObjectId> selected_only(std::span<const ObjectId> ids, std::span<const ObjectId> selection) {
  std::vector<ObjectId> out;
  for (const ObjectId id : ids) {
    // An id listed twice in `ids` comes out twice.
    if (contains(selection, id)) out.push_back(id);
  }
  return out;
}

std::vector<ScreenPt> to_screen(std::span<const geom::Pt> points, const View& view, geom::Pt offset) {
  std::vector<ScreenPt> out;
  out.reserve(points.size());
  // The offset is added before the mapping, so it is a distance in the design, not on screen.
  for (const geom::Pt& p : points) out.push_back(view.s(p + offset));
  return out;
}

std::vector<ScreenPt> sample_cubic(const design::paths::Cubic& cubic, const View& view, int first, int last) {
  std::vector<ScreenPt> out;
  // Clamping keeps t within 0 to 1: first = 30, last = 40 gives i = 30, 31, 32. A `first` above
  // `last` gives no points.
  for (int i = std::max(first, 0); i <= std::min(last, 32); ++i) {
    out.push_back(view.s(design::paths::bezier_point(cubic, static_cast<double>(i) / 32.0)));
  }
  return out;
}

Comb curvature_comb(const design::EmbObject& object, const View& view) {
  std::vector<design::edit::CurvatureReport> reports;
  for (const design::NodeListView& list : object.shape.node_lists()) {
    reports.push_back(design::edit::curvature_report(list.nodes, list.closed, 16));
  }
  if (object.guide) reports.push_back(design::edit::curvature_report(*object.guide, false, 16));
  return curvature_comb(reports, view);
}

Comb curvature_comb(std::span<const design::edit::CurvatureReport> reports, const View& view) {
  double largest = 0.0;
  for (const auto& r : reports) {
    for (const auto& t : r.teeth) {
      // An infinite curvature would make the scale 0 and flatten every other tooth.
      if (std::isfinite(t.k)) largest = std::max(largest, std::fabs(t.k));
    }
  }
  Comb comb;
  // A straight object (every curvature 0) shows nothing, and nothing divides by 0.
  if (!(largest >= 1e-9) || !(view.zoom > 0.0)) return comb;
  // At zoom 2 with a largest curvature of 0.5 the scale is 20 / 0.5 = 40, so that tooth is 20 mm
  // long, or 40 points on screen.
  const double scale = (40.0 / view.zoom) / largest;
  for (const auto& r : reports) {
    // Added even when no tooth follows, so the index still matches the report's.
    auto& teeth = comb.teeth.emplace_back();
    for (const auto& t : r.teeth) {
      if (!std::isfinite(t.k)) continue;
      teeth.emplace_back(view.s(t.p), view.s(t.p + t.normal * (std::fabs(t.k) * scale)));
    }
    comb.inflections.push_back(to_screen(r.inflections, view));
    // An equal radius does not replace the one held, so the first report with it wins.
    if (r.tightest && (!comb.tightest || std::strong_order(r.tightest->radius, comb.tightest->second) < 0)) {
      comb.tightest = std::pair{r.tightest->p, r.tightest->radius};
    }
  }
  return comb;
}

std::vector<std::array<std::uint8_t, 4>> mesh_colours(const design::Design& design) {
  std::vector<std::array<std::uint8_t, 4>> out;
  out.reserve(design.threads.size());
  for (const design::Thread& t : design.threads) out.push_back({t.rgb.r, t.rgb.g, t.rgb.b, 255});
  return out;
}

bool shows_penetration(const pattern::Stitch& stitch) { return stitch.cmd == pattern::Cmd::Stitch; }

ToastFeed toast_feed(std::span<const Toast> toasts, double now) {
  ToastFeed feed;
  // Five toasts give first = 2. The size test keeps the unsigned subtraction from wrapping when
  // there are fewer than three.
  feed.first = toasts.size() > 3 ? toasts.size() - 3 : 0;
  for (std::size_t i = feed.first; i < toasts.size(); ++i) {
    const Toast& t = toasts[i];
    ToastCard card;
    // Keys count from the first card shown, so a key names a place in the feed, not a particular
    // toast.
    card.key = fmt::format("message-{}", i - feed.first);
    card.text = t.text;
    if (t.action) card.button = t.action->first;
    card.left = t.fraction_left(now);
    card.error = t.error;
    feed.cards.push_back(std::move(card));
  }
  return feed;
}

}  // namespace canvas
}  // namespace tavelo::app
