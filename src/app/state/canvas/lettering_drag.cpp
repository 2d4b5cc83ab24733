/*
 * Turns each frame's pointer input on a selected text into edits of its lettering record.
 * glyph_input finds the handle or letter under the pointer, stores a Baseline or Letter drag in
 * the front document, and passes later movement to baseline_drag or letter_drag. Those work out
 * the change with the geometry helpers, write it straight into the record, invalidate the object
 * and mark the app changed. The drag's last point links the frames, so it must advance with the
 * pointer. glyph_input reads the front of the selection when a drag starts or a click lands, so
 * the selection must not be empty then.
 */
#include "app/state/canvas/lettering_drag.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas/points_tool.hpp"
#include "app/state/canvas/glyph_boxes.hpp"
#include "production/units.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {
namespace canvas {

namespace {
namespace lettering_detail {

using geom::Pt;

// Absorbs rounding residue: a letter dragged out and back may end a tiny fraction off zero, and
// its record should still count as neutral.
constexpr double neutral_reach = 1e-9;
// Screen reach of the two baseline handles, points, inclusive.
constexpr double baseline_handle_points = 9.0;

double screen_dist(ScreenPt a, ScreenPt b) {
  return std::hypot(static_cast<double>(a.x) - static_cast<double>(b.x),
                    static_cast<double>(a.y) - static_cast<double>(b.y));
}

// The first letter whose box, grown by the tolerance, holds p (edges included).
const GlyphBox* letter_at(std::span<const GlyphBox> boxes, Pt p, double tolerance) {
  // Where grown boxes overlap, the earlier box in the list wins.
  for (const GlyphBox& b : boxes) {
    if (p.x >= b.bbox.min.x - tolerance && p.x <= b.bbox.max.x + tolerance && p.y >= b.bbox.min.y - tolerance &&
        p.y <= b.bbox.max.y + tolerance) {
      return &b;
    }
  }
  return nullptr;
}

// Null when the object is gone or is not a text, which the drags take as nothing to edit.
design::Lettering* lettering_of(Doc& d, ObjectId id) {
  design::EmbObject* o = d.design.get(id);
  auto* text = o != nullptr ? std::get_if<design::Text>(&o->shape) : nullptr;
  return text != nullptr ? &text->lettering() : nullptr;
}

// Tilt is incremental, adding the angle swept since the last point. Curve is absolute, measured
// from the middle and normal stored at the press, so the handle's own movement never feeds back
// into the offset.
void baseline_drag(App& app, Drag::Baseline& drag, Pt p) {
  if (p == drag.last) return;
  Doc& d = app.front;
  if (design::Lettering* l = lettering_of(d, drag.id)) {
    if (drag.tilt) {
      const double swept = swept_degrees(l->origin, drag.last, p);
      l->rotation = wrap_degrees(l->rotation + swept);
    } else {
      const double width = first_line_length(app, *l);
      const double offset = geom::dot(drag.normal, p - drag.middle) - curve_rest * l->height;
      l->baseline = curved_baseline(width, offset, l->height);
    }
    d.design.get(drag.id)->invalidate();
    app.mark_changed();
  }
  drag.last = p;
}

// Splits the movement by the letter's direction u. With u = (0, 1), a move of (2, 1) gives along 1
// and across -2, so text on a tilted or curved line still kerns along its own baseline.
void letter_drag(App& app, Drag::Letter& drag, std::span<const GlyphBox> boxes, Pt p, bool alone) {
  const Pt delta = p - drag.last;
  // Matched by the letter's index, not by its position in the list.
  const auto box = std::ranges::find_if(boxes, [&](const GlyphBox& b) { return b.index == drag.letter; });
  Doc& d = app.front;
  design::Lettering* l = box != boxes.end() ? lettering_of(d, drag.id) : nullptr;
  if (l != nullptr) {
    const Pt u = box->direction;
    const double along = delta.x * u.x + delta.y * u.y;
    const double across = delta.y * u.x - delta.x * u.y;
    const double kern = drag_letter(*l, drag.letter, along, across, alone);
    d.design.get(drag.id)->invalidate();
    app.mark_changed();
    if (alone) {
      app.canvas_hint = "Moving this letter alone";
    } else {
      app.canvas_hint = fmt::format("Kern {}{}", kern >= 0.0 ? "+" : "", production::fmt(app.library.units, kern));
    }
  }
  // Advances even when nothing was edited, so a skipped movement is not applied later in one jump.
  drag.last = p;
}

}  // namespace lettering_detail
}  // namespace
namespace ld = lettering_detail;
using geom::Pt;

// Scale and width rest at 1, the others at 0. A NaN fails its comparison, so such a record is not
// neutral.
bool neutral(const design::GlyphAdjust& a) {
  return std::fabs(a.dx) <= ld::neutral_reach && std::fabs(a.dy) <= ld::neutral_reach && std::fabs(a.rotate) <= ld::neutral_reach &&
         std::fabs(a.kern) <= ld::neutral_reach && std::fabs(a.scale - 1.0) <= ld::neutral_reach && std::fabs(a.width - 1.0) <= ld::neutral_reach &&
         !a.pull.has_value();
}

// The reference points into the glyphs vector, so a later append or erase can leave it dangling.
design::GlyphAdjust& glyph_adjust(design::Lettering& lettering, std::uint64_t index) {
  const auto it = std::ranges::find_if(lettering.glyphs, [&](const design::GlyphAdjust& g) { return g.index == index; });
  if (it != lettering.glyphs.end()) return *it;
  design::GlyphAdjust fresh;
  fresh.index = index;
  return lettering.glyphs.emplace_back(fresh);
}

// A record with kern 0.5 moved by -0.5 along and 0 across returns to neutral, is erased, and the
// answer is 0.
double drag_letter(design::Lettering& lettering, std::uint64_t index, double along, double across, bool alone) {
  design::GlyphAdjust& g = glyph_adjust(lettering, index);
  (alone ? g.dx : g.kern) += along;
  g.dy += across;
  // Copied first, because the erase below ends the life of g.
  const double kern = g.kern;
  if (neutral(g)) lettering.glyphs.erase(lettering.glyphs.begin() + (&g - lettering.glyphs.data()));
  return kern;
}

// fmod leaves a value between -360 and 360 with the input's sign, so one correction is enough: 190
// becomes -170, and -180 becomes 180.
double wrap_degrees(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r <= -180.0) r += 360.0;
  if (r > 180.0) r -= 360.0;
  return r;
}

// atan2 of cross and dot gives the shorter way round, so a drag past the half-turn direction makes
// no jump of 360.
double swept_degrees(geom::Pt pivot, geom::Pt a, geom::Pt b) {
  const Pt u = a - pivot;
  const Pt v = b - pivot;
  // Written as negated comparisons so that a NaN length also gives 0.
  if (!(u.len() > 1e-6) || !(v.len() > 1e-6)) return 0.0;
  return std::atan2(geom::cross(u, v), geom::dot(u, v)) * 180.0 / std::numbers::pi;
}

// Treats width as length along the arc, so half the arc spans width / (2r) radians. For width 100
// and radius 50 that is 1 radian and a sag of about 22.98. A sag larger than any radius can give
// shrinks the answer to width / 2π, a full circle.
double arc_radius(double width, double sag) {
  const double s = std::fabs(sag);
  double lo = width / (2.0 * std::numbers::pi);
  double hi = arc_far;
  for (int i = 0; i < arc_rounds; ++i) {
    const double m = (lo + hi) / 2.0;
    const double r = std::fmax(m, 1.0);
    // Capped at half a turn, since a longer arc would overlap itself and its cosine would rise
    // again.
    const double a = std::fmin(width / (2.0 * r), std::numbers::pi);
    const double got = (1.0 - std::cos(a)) * r;
    // Too much sag calls for a larger radius, so the lower bound moves up.
    if (got > s) {
      lo = m;
    } else {
      hi = m;
    }
  }
  return (lo + hi) / 2.0;
}

design::Baseline curved_baseline(double width, double offset, double height) {
  // The negated tests also send a NaN width or offset to a straight baseline.
  if (!(width >= 1.0) || !(std::fabs(offset) >= 0.3)) return design::StraightBaseline{};
  const double r = arc_radius(width, offset);
  return design::ArcBaseline{std::isnan(height) ? r : std::fmax(r, height), offset < 0.0};
}

Cursor glyph_input(App& app, const CanvasInput& in, const View& view, double tolerance) {
  Doc& d = app.front;
  const ButtonFacts& b = in.primary();
  // Both read as the frame began, before this frame's edits.
  const std::vector<GlyphBox> boxes = glyph_boxes(app);
  const std::optional<BaselineHandles> handles = baseline_handles(app);
  Cursor cursor = Cursor::Default;
  const auto near_handle = [&](ScreenPt at, Pt handle) { return ld::screen_dist(at, view.s(handle)) <= ld::baseline_handle_points; };

  if (in.hovered && in.pointer) {
    // Tilt, then curve, then letters: the press below tests in the same order, so the cursor shows
    // what a press would grab.
    if (handles && near_handle(*in.pointer, handles->tilt)) {
      cursor = Cursor::Alias;
      app.canvas_hint = "Drag to tilt the baseline";
    } else if (handles && near_handle(*in.pointer, handles->curve)) {
      cursor = Cursor::ResizeUpDown;
      app.canvas_hint = "Drag up or down to curve the baseline; back to the middle straightens it";
    } else if (const GlyphBox* letter = ld::letter_at(boxes, view.w(*in.pointer), tolerance)) {
      cursor = Cursor::Move;
      canvas_state(app).hover_letter = letter->index;
    }
  }

  if (auto* baseline = d.drag ? d.drag->as<Drag::Baseline>() : nullptr; baseline && in.pointer) {
    ld::baseline_drag(app, *baseline, view.w(*in.pointer));
  }
  // Runs after the move above, so the release frame's pointer position still counts. A button
  // found up ends the drag even if no stop was reported.
  if (d.drag && d.drag->as<Drag::Baseline>() && (b.drag_stopped || !b.down)) {
    d.drag.reset();
    app.mark_changed();
  }

  // The target is judged where the button went down, not where the pointer has since moved. That
  // point also becomes the drag's last point, so the distance already covered is applied rather
  // than lost.
  if (b.drag_started && b.down && !d.drag && in.press_origin) {
    const ScreenPt origin = *in.press_origin;
    const Pt at = view.w(origin);
    const ObjectId id = d.selection.front();
    const design::EmbObject* o = d.design.get(id);
    // Dereferences handles, so call it only after checking that they exist.
    const auto baseline = [&](bool tilt) {
      Drag drag{Drag::Baseline{o != nullptr ? std::vector<design::EmbObject>{o->clone()} : std::vector<design::EmbObject>{},
                               id, handles->middle, handles->normal, at, tilt, d.history.changed}};
      drag.pending_at_start = d.history.changed;
      d.drag = std::move(drag);
    };
    if (handles && near_handle(origin, handles->tilt)) {
      baseline(true);
    } else if (handles && near_handle(origin, handles->curve)) {
      baseline(false);
    } else if (const GlyphBox* letter = ld::letter_at(boxes, at, tolerance)) {
      d.picked_letter = letter->index;
      Drag drag{Drag::Letter{at, id, letter->index}};
      drag.pending_at_start = d.history.changed;
      d.drag = std::move(drag);
    }
  }

  // Alt is read every frame, so one drag can switch between kerning and moving the letter alone.
  if (auto* letter = d.drag ? d.drag->as<Drag::Letter>() : nullptr; letter && b.dragged && in.pointer) {
    ld::letter_drag(app, *letter, boxes, view.w(*in.pointer), in.alt());
  }
  if (d.drag && (d.drag->as<Drag::Letter>() || d.drag->as<Drag::Marquee>()) && (b.drag_stopped || !b.down)) {
    d.drag.reset();
  }

  if (b.clicked && !b.double_clicked && in.pointer) {
    const Pt p = view.w(*in.pointer);
    if (const GlyphBox* letter = ld::letter_at(boxes, p, tolerance)) {
      d.picked_letter = letter->index;
    } else {
      const ObjectId edited = d.selection.front();
      const auto hit = hit_test(app, d.design.objects, p.x, p.y, tolerance);
      // A click on the edited text outside its letters keeps the selection and the picked letter.
      // Anywhere else it selects the object hit, or nothing.
      if (!hit || *hit != edited) {
        d.selection.clear();
        if (hit) d.selection.push_back(*hit);
        d.picked_letter.reset();
      }
    }
  }
  return cursor;
}

}  // namespace canvas
}  // namespace tavelo::app
