/*
 * Edits the needle points of the first selected object, one frame at a time. stitches_tool_input
 * reads the object's list through frame_stitches, and the document's picked stitches are indexes
 * into that list, so both must come from the same source. insert_stitch therefore turns generated
 * stitches into a hand-edited list with the same conversion that frame_stitches shows. Within a
 * frame a release comes first, then a press, then a running drag, and clicks and hover only when
 * no drag is left.
 */
#include "app/state/canvas/stitches_tool.hpp"

#include <algorithm>
#include <utility>

#include "app/state/core/app.hpp"
#include "app/state/canvas/points_rules.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "stitch/stitch.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {
namespace canvas {

namespace {

// Keeps the order and length, so an index found among the points is also the index of the stitch.
std::vector<geom::Pt> stitch_points_of(std::span<const design::ManualStitch> stitches) {
  std::vector<geom::Pt> out;
  out.reserve(stitches.size());
  for (const design::ManualStitch& s : stitches) out.push_back(s.p);
  return out;
}

bool stitch_my_drag(const Drag& drag) { return drag.as<Drag::Stitches>() || drag.as<Drag::StitchMarquee>(); }

// Keeps picks unique, so a Shift band over a picked stitch does not list it twice.
void stitch_add_pick(std::vector<std::size_t>& picks, std::size_t i) {
  if (std::ranges::find(picks, i) == picks.end()) picks.push_back(i);
}

}  // namespace

// The order of these tests has to match insert_stitch, or a picked index would point into a
// different list. The result is a copy that later edits do not touch.
std::vector<design::ManualStitch> frame_stitches(const design::EmbObject& object) {
  if (const auto* own = std::get_if<design::Stitches>(&object.shape)) return own->pts;
  if (object.manual) return *object.manual;
  if (object.cached_blocks) return stitch::blocks_to_manual(*object.cached_blocks);
  return {};
}

std::optional<std::size_t> stitch_under(std::span<const design::ManualStitch> stitches, ScreenPt at,
                                        const View& view) {
  return node_under(stitch_points_of(stitches), at, view);
}

std::vector<std::size_t> stitches_in_band(std::span<const design::ManualStitch> stitches, const geom::BBox& band) {
  return points_in_band(stitch_points_of(stitches), band);
}

std::optional<std::size_t> insertion_at(std::span<const design::ManualStitch> stitches, geom::Pt p,
                                        double tolerance) {
  const std::optional<std::size_t> i = segment_under(stitches, p);
  if (!i) return std::nullopt;
  // The index names the line's end stitch, so its start is one before. The negated test below also
  // refuses a NaN distance; with a tolerance of 0.5 the line must be nearer than 1 mm.
  const double d = geom::dist_to_segment(p, stitches[*i - 1].p, stitches[*i].p);
  if (!(d < 2.0 * tolerance)) return std::nullopt;
  return i;
}

bool insert_stitch(design::EmbObject& object, std::size_t at, geom::Pt p) {
  std::vector<design::ManualStitch>* list = nullptr;
  if (auto* own = std::get_if<design::Stitches>(&object.shape)) {
    list = &own->pts;
  } else if (object.manual) {
    list = &*object.manual;
  } else if (object.cached_blocks) {
    // The first edit of generated stitches: from now on the hand-edited list is sewn and
    // shown, and the picks count in it.
    std::vector<design::ManualStitch> made = stitch::blocks_to_manual(*object.cached_blocks);
    // Checked before the list is stored, so a bad index leaves the object with its generated
    // stitches.
    if (made.empty() || at > made.size()) return false;
    object.manual = std::move(made);
    list = &*object.manual;
  }
  if (list == nullptr || at > list->size()) return false;
  // An index equal to the size appends. Inserting at 3 makes the new stitch number 3 and shifts
  // the old 3 to 4, so indexes held from before are stale from there on.
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), design::ManualStitch{p, design::ManualCmd::Stitch});
  object.invalidate();
  return true;
}

Cursor stitches_tool_input(App& app, const CanvasInput& input, const View& view, double tolerance, bool shift) {
  Doc& d = app.front;
  const ButtonFacts& b = input.primary();
  // With nothing selected there are no stitches to edit, so a single click only chooses the
  // object.
  if (d.selection.empty()) {
    if (b.clicked && !b.double_clicked && input.pointer) {
      const geom::Pt p = view.w(*input.pointer);
      if (const std::optional<ObjectId> hit = hit_test(app, d.design.objects, p.x, p.y, tolerance)) {
        select(app, *hit, false);
      }
    }
    return Cursor::Default;
  }
  const ObjectId edited = d.selection.front();
  const design::EmbObject* object = d.design.get(edited);
  // A copy taken at the start of the frame; an insertion further down does not show in it until
  // the next frame.
  const std::vector<design::ManualStitch> list = object != nullptr ? frame_stitches(*object)
                                                                   : std::vector<design::ManualStitch>{};

  if (d.drag && stitch_my_drag(*d.drag) && !b.down) {
    const Drag drag = std::move(*d.drag);
    d.drag.reset();
    // Only the band has work left at the release; dragged stitches were already moved frame by
    // frame.
    if (const Drag::StitchMarquee* band = drag.as<Drag::StitchMarquee>()) {
      if (!shift) d.picked_stitches.clear();
      geom::BBox rect;
      rect.include(band->start);
      rect.include(band->now);
      for (const std::size_t i : stitches_in_band(list, rect)) stitch_add_pick(d.picked_stitches, i);
    }
    return Cursor::Default;
  }
  if (!d.drag && b.drag_started && b.down && input.press_origin) {
    const geom::Pt p = view.w(*input.press_origin);
    Drag drag;
    if (const std::optional<std::size_t> hit = stitch_under(list, *input.press_origin, view)) {
      // Pressing a stitch that is already picked keeps all picks, so they move together. An
      // unpicked one replaces them, or joins them with Shift.
      if (std::ranges::find(d.picked_stitches, *hit) == d.picked_stitches.end()) {
        if (!shift) d.picked_stitches.clear();
        d.picked_stitches.push_back(*hit);
      }
      drag = Drag{Drag::Stitches{p, edited}};
    } else {
      drag = Drag{Drag::StitchMarquee{p, p}};
    }
    drag.pending_at_start = d.history.changed;
    d.drag = std::move(drag);
  }
  if (d.drag && stitch_my_drag(*d.drag)) {
    if (b.down && input.pointer) {
      const geom::Pt p = view.w(*input.pointer);
      if (Drag::Stitches* moving = d.drag->as<Drag::Stitches>()) {
        // The object is looked up again: one gone or no longer edited (an undo, an agent)
        // is left alone.
        if (d.design.get(moving->id) != nullptr && d.selection.front() == moving->id) {
          // Only the step since the last frame is applied: from (2, 1) to (5, 1) the stitches move
          // by (3, 0).
          move_stitches(app, p.x - moving->last.x, p.y - moving->last.y);
        }
        // Updated even when nothing was moved, so the stitches do not jump by the skipped distance
        // if moving resumes.
        moving->last = p;
      } else if (Drag::StitchMarquee* band = d.drag->as<Drag::StitchMarquee>()) {
        band->now = p;
      }
    }
    return d.drag->as<Drag::Stitches>() ? Cursor::Grabbing : Cursor::Default;
  }
  if (d.drag || !input.pointer) return Cursor::Default;

  const geom::Pt p = view.w(*input.pointer);
  if (b.double_clicked) {
    if (const std::optional<std::size_t> at = insertion_at(list, p, tolerance)) {
      design::EmbObject* o = d.design.get(edited);
      if (o != nullptr && insert_stitch(*o, *at, p)) {
        app.mark_changed();
        // The new stitch took this index and the old picks may have shifted, so it becomes the
        // only pick.
        d.picked_stitches = {*at};
      }
    }
  } else if (b.clicked) {
    if (const std::optional<std::size_t> hit = stitch_under(list, *input.pointer, view)) {
      if (!shift) {
        d.picked_stitches = {*hit};
      } else if (const auto it = std::ranges::find(d.picked_stitches, *hit); it != d.picked_stitches.end()) {
        d.picked_stitches.erase(it);
      } else {
        d.picked_stitches.push_back(*hit);
      }
    } else {
      // A click away from every stitch may hand the tool another object. The picks go either way,
      // as they would count in the wrong list.
      const std::optional<ObjectId> other = hit_test(app, d.design.objects, p.x, p.y, tolerance);
      if (other && *other != edited) d.selection = {*other};
      d.picked_stitches.clear();
    }
  }
  if (input.hovered && stitch_under(list, *input.pointer, view)) return Cursor::PointingHand;
  return Cursor::Default;
}

}  // namespace canvas
}  // namespace tavelo::app
