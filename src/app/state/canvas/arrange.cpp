/*
 * Aligns, spaces, duplicates, moves and snaps the selection of the document in `app.front`, edits
 * its guides, and words the sentences that tell the person what happened. In a drag,
 * `snapped_move` leaves the lines it snapped to in `front.snaps` and `show_gaps` fills
 * `front.gaps`; `say_move` reads both, so it has to run after them. `duplicate_by` makes the
 * copies the selection, and its callers keep those ids with the step in `front.last_duplicate` so
 * that the step can be repeated. Positions are millimetres from the hoop's centre, x growing to
 * the right and y downwards.
 */
#include "app/state/canvas/arrange.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/documents/first_case.hpp"
#include "app/state/canvas/hit_snap.hpp"
#include "ops/duplicate.hpp"
#include "ops/units.hpp"
#include "stitch/stitch.hpp"
#include "ops/snapping.hpp"
#include "ops/align.hpp"

namespace tavelo::app {

namespace layout {

std::string capitalised(std::string_view text) { return first_cased(text, LetterCase::Upper); }

}  // namespace layout

namespace arranging {

std::string distance_text(production::Units units, double mm) {
  // fmt without the L flag ignores the locale: a decimal point everywhere.
  std::string text = units == production::Units::Inches ? fmt::format("{:.2f} in", mm / 25.4)
                                                        : fmt::format("{:.1f} mm", mm);
  // A line just left of the centre is spoken as at 0, not at "minus 0".
  if (text.starts_with('-') && text.find_first_of("123456789") > text.find(' ')) text.erase(0, 1);
  return text;
}

std::string_view edge_word(ops::arrange::Edge edge, bool vertical) {
  using ops::arrange::Edge;
  switch (edge) {
    case Edge::Min: return vertical ? "left edge" : "top edge";
    case Edge::Centre: return vertical ? "centre" : "middle";
    case Edge::Max: return vertical ? "right edge" : "bottom edge";
  }
  // Reached only by a value outside the three edges; the callers then format an empty word.
  return {};
}

// The range shrinks as the canvas is magnified, so the pull feels the same on screen: at zoom 2 it
// is 3.5 mm, at zoom 0.5 it is 14 mm. The floor prevents a division by zero, and `fmax` also picks
// it when the zoom is not a number.
double snap_range(float zoom) { return 7.0 / std::fmax(static_cast<double>(zoom), 0.001); }

double to_tenth(double mm) { return std::round(mm * 10.0) / 10.0; }

}  // namespace arranging

namespace {
namespace arrange_detail {

using ops::arrange::Gap;
using ops::arrange::LineKind;
using ops::arrange::Scene;
using ops::arrange::Snapped;

// Boxes that only touch along an edge count as meeting.
bool meets(const geom::BBox& a, const zorl::canvas::Box& b) {
  return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y;
}

zorl::canvas::Box screen_of(const Rect& r) {
  return {{static_cast<double>(r.min_x), static_cast<double>(r.min_y)},
          {static_cast<double>(r.max_x), static_cast<double>(r.max_y)}};
}

// The units not selected that the canvas shows: what a jump or the gap markers may
// measure against.
std::vector<ops::Unit> visible_others(const Doc& doc, const Rect& canvas) {
  // The canvas rectangle is in screen points and the units' boxes are in millimetres, so the
  // camera turns the rectangle into design coordinates before the two are compared.
  const zorl::canvas::Box seen = doc.camera.visible(screen_of(canvas));
  std::vector<ops::Unit> out = other_units(doc);
  // A unit that is partly in view stays, with its whole box.
  std::erase_if(out, [&](const ops::Unit& u) { return !meets(u.bbox, seen); });
  return out;
}

std::string duplicated_text(std::size_t copies, std::size_t unlinked) {
  const std::string done = copies == 1 ? std::string("Duplicated 1 object")
                                       : fmt::format("Duplicated {} objects", copies);
  // One lost link has its own sentence because noun, verb and pronoun all change with the number.
  if (unlinked == 1) return fmt::format("{}. The copied offset isn't linked any more: its source wasn't copied.", done);
  if (unlinked > 1) {
    return fmt::format("{}. {} copied offsets aren't linked any more: their sources weren't copied.", done, unlinked);
  }
  return done;
}

}  // namespace arrange_detail
}  // namespace

// There is one slot: a second call before the first text is shown replaces it. A caller with
// several things to tell has to join them into one text, as `say_move` does.
void say(App& app, std::string text) { app.said = std::pair<std::string, double>{std::move(text), -1.0}; }

// ---- guides ----

void add_guide(App& app, bool vertical, double position) {
  // A position that is not a number would be stored in the file as null, which the
  // reader refuses: such a guide is never made.
  if (!std::isfinite(position)) return;
  app.front.design.guides.push_back(design::Guide{vertical, arranging::to_tenth(position)});
  app.mark_changed();
}

void remove_guide(App& app, std::size_t index) {
  // An index past the end is ignored, with no change marked and nothing said.
  if (index >= app.front.design.guides.size()) return;
  const design::Guide guide = app.front.design.guides[index];
  // The name is made before the erase; afterwards the same index would mean the next guide, or
  // none.
  const std::string name = guide_name(app.library.units == production::Units::Inches, guide.at, guide.down);
  app.front.design.guides.erase(app.front.design.guides.begin() + static_cast<std::ptrdiff_t>(index));
  app.mark_changed();
  say(app, fmt::format("{} removed", name));
  canvas_state(app).flash_note = std::pair{fmt::format("{} removed", name), std::optional<double>{}};
}

void clear_guides(App& app) {
  // With no guides there is nothing to undo, so the document isn't marked changed and no toast
  // appears.
  if (app.front.design.guides.empty()) return;
  app.front.design.guides.clear();
  app.mark_changed();
  app.toast("Guides cleared");
}

std::string guide_name(bool inches, double position, bool vertical) {
  // Anything nearer than half of the 0.1 mm step is named as the centre line, which also avoids
  // giving a side to a distance that would read 0.0 mm.
  if (std::fabs(position) < 0.05) return "Guide, on the centre line";
  const auto units = inches ? production::Units::Inches : production::Units::Millimetres;
  // The side is put into words, so the distance itself is formatted without its sign: -12 on a
  // horizontal guide reads "12.0 mm above centre".
  const std::string_view side = vertical ? (position < 0.0 ? "left of" : "right of")
                                         : (position < 0.0 ? "above" : "below");
  return fmt::format("Guide, {} {} centre", arranging::distance_text(units, std::fabs(position)), side);
}

// ---- aligning and spacing ----

ops::AlignTarget align_target(const App& app) {
  // The key object counts only while it belongs to one of the selected units. `front.key_object`
  // may still name something outside the selection, and `key_in` keeps such a leftover from being
  // taken as the thing to align with.
  const std::vector<ops::Unit> units = ops::units(app.front.design, app.front.selection);
  bool key_in = false;
  if (app.front.key_object) {
    for (const ops::Unit& u : units) key_in = key_in || std::ranges::find(u.ids, *app.front.key_object) != u.ids.end();
  }
  // A stored byte past the last choice counts as the starting one.
  const auto chosen = app.align_to <= 3 ? static_cast<ops::AlignTarget>(app.align_to) : ops::AlignTarget::Auto;
  return ops::resolve(chosen, units.size(), key_in);
}

void align_selected(App& app, ops::AlignTo to) {
  if (app.front.selection.empty()) return;
  // Boxes come from the stitches when there are any: every object must have them first.
  app.fill_stitch_caches();
  // The document is marked changed only when `ops::align` returns more than zero, so aligning what
  // is already in line leaves it unmarked.
  if (ops::align(app.front.design, app.front.selection, to, align_target(app), app.front.key_object) > 0) app.mark_changed();
}

void distribute_selected(App& app, bool across, ops::Spacing mode, double spacing) {
  // Filled before the units are gathered, for the same reason as in `align_selected`: the spacing
  // is worked out from their boxes.
  app.fill_stitch_caches();
  const std::size_t units = ops::units(app.front.design, app.front.selection).size();
  // Two units already have a gap that can be set to a size, while evening out needs at least one
  // unit between the outer two. Units are counted, not objects: a group of five counts once.
  const std::size_t needed = mode == ops::Spacing::ByGap ? 2 : 3;
  if (units < needed) {
    app.toast_err(mode == ops::Spacing::ByGap ? "Select two or more objects or groups to space them"
                                          : "Select three or more objects or groups to space them evenly");
    return;
  }
  // A gap that is not a number would move every unit to nowhere.
  if (mode == ops::Spacing::ByGap && !std::isfinite(spacing)) {
    app.toast_err("Couldn't space them: the spacing isn't a number");
    return;
  }
  ops::distribute(app.front.design, app.front.selection, across, mode, spacing, app.front.key_object);
  app.mark_changed();
}

std::vector<std::pair<ObjectId, std::string>> selected_units(const App& app) {
  std::vector<std::pair<ObjectId, std::string>> out;
  for (const ops::Unit& u : ops::units(app.front.design, app.front.selection)) {
    // The first member stands for the whole unit. The check must come first, since `front()` on an
    // empty list is undefined.
    if (!u.ids.empty()) out.emplace_back(u.ids.front(), unit_name(app, u.ids.front()));
  }
  return out;
}

// One locked reference is enough to hold the whole selection, whatever else is in it. An unlocked
// reference doesn't hold it, ids that no longer exist are passed over, and an empty selection
// gives false.
bool selection_pinned(const App& app) {
  return std::ranges::any_of(app.front.selection, [&](ObjectId id) {
    const design::EmbObject* o = app.front.design.get(id);
    return o != nullptr && o->role && o->role->kind == design::RoleKind::Reference && !o->role->unlocked;
  });
}

bool selection_is_array(const App& app) {
  if (app.front.selection.empty()) return false;
  // Only the array of the first selected object is looked up; each of its members must then be
  // found in the selection.
  const design::ArrayRec* array = app.front.design.array_of(app.front.selection.front());
  if (array == nullptr) return false;
  return std::ranges::all_of(
      array->members, [&](ObjectId m) { return std::ranges::find(app.front.selection, m) != app.front.selection.end(); });
}

// ---- duplicating and moving by a step ----

std::optional<std::vector<ObjectId>> duplicate_by(App& app, double dx, double dy) {
  // An empty result means that nothing was copied and that the selection is as it was, so callers
  // must not record a step for it.
  if (app.front.selection.empty()) return std::nullopt;
  if (!std::isfinite(dx) || !std::isfinite(dy)) {
    app.toast_err("Couldn't duplicate: the step isn't a number");
    return std::nullopt;
  }
  ops::Duplicated made = ops::duplicate(app.front.design, app.front.selection, dx, dy);
  if (made.ids.empty()) return std::nullopt;
  app.front.selection = made.ids;
  // The key object was chosen among the originals, which are no longer selected.
  app.front.key_object.reset();
  app.mark_changed();
  app.toast(arrange_detail::duplicated_text(made.ids.size(), made.unlinked));
  // `ids` is a member of `made`, so without the explicit move the list would be copied. It comes
  // last because the toast still reads the list's size.
  return std::move(made.ids);
}

void duplicate_selected(App& app) {
  // The step must be read before `duplicate_by` runs, because that call replaces the selection it
  // is compared with. The comparison covers the ids and their order. After a copy by (20, 0) an
  // object at x 0 has its copy at 20, still selected, so the next duplicate lands at 40; once
  // something else is selected the step is (5, 5) again.
  const geom::Pt step = app.front.last_duplicate && app.front.last_duplicate->first == app.front.selection
                            ? app.front.last_duplicate->second
                            : geom::Pt{5.0, 5.0};
  // Storing the new copies keeps the chain going: they are now the selection, so the next call
  // finds a match.
  if (auto copies = duplicate_by(app, step.x, step.y)) app.front.last_duplicate = std::pair{std::move(*copies), step};
}

void move_by(App& app, double dx, double dy, bool copy) {
  if (app.front.selection.empty()) return;
  // Only the plain move is checked here; for a copy, `duplicate_by` does the check and words its
  // own message.
  if (!copy && (!std::isfinite(dx) || !std::isfinite(dy))) {
    app.toast_err("Couldn't move the selection: the step isn't a number");
    return;
  }
  if (!copy) {
    // A held reference stops the move without a message. It doesn't stop copying, which leaves the
    // original where it is.
    if (!selection_pinned(app)) translate_selected(app, dx, dy);
    return;
  }
  // Remembered so that `duplicate_selected` carries on with this step.
  if (auto copies = duplicate_by(app, dx, dy)) app.front.last_duplicate = std::pair{std::move(*copies), geom::Pt{dx, dy}};
}

// ---- snapping ----

geom::Pt snapped_move(App& app, geom::Pt start, geom::Pt pointer, const geom::BBox& start_box, bool lock) {
  double dx = pointer.x - start.x;
  double dy = pointer.y - start.y;
  // The lock keeps the larger of the two movements and drops the other: a drag of (3, 1) becomes
  // (3, 0).
  if (lock) {
    // A tie keeps the horizontal move.
    if (std::fabs(dx) < std::fabs(dy)) {
      dx = 0.0;
    } else {
      dy = 0.0;
    }
  }
  const bool to_grid = app.library.snap_grid.value;
  const bool to_objects = app.library.snap_objects.value;
  const bool to_hoop = app.library.snap_hoop.value;
  // Hidden guides don't attract, as the person couldn't see what the selection had caught on.
  const bool to_guides = app.library.snap_guides.value && app.library.show_guides.value;
  // Cleared before the early return, so that lines from the previous pointer position don't linger
  // when snapping is switched off mid-drag.
  app.front.snaps.clear();
  if (!app.snap || canvas_state(app).free_move || start_box.is_empty() || !(to_grid || to_objects || to_hoop || to_guides)) {
    return {arranging::to_tenth(dx), arranging::to_tenth(dy)};
  }
  const auto zoom = static_cast<float>(app.front.camera.zoom);
  const arrange_detail::Scene scene{
      app.front.snap_units, app.front.design.hoop, app.front.design.guides, canvas::snap_step(zoom), to_grid, to_objects,
      to_hoop,          to_guides};
  const double range = arranging::snap_range(zoom);
  const geom::Pt shift{dx, dy};
  // The box is moved from where the drag began, not from the last snapped place, so snaps don't
  // add up from one pointer move to the next.
  const geom::BBox moved{start_box.min + shift, start_box.max + shift};
  // With the lock on, only the axis that was kept may snap; otherwise a nearby line could pull the
  // selection along the axis the lock has just set to zero.
  const bool across = !lock || dx != 0.0;
  const bool down = !lock || dx == 0.0;
  if (across) {
    if (const auto s = scene.snap_axis(moved, true, range)) {
      dx += s->delta;
      app.front.snaps.emplace_back(true, *s);
    }
  }
  if (down) {
    // `moved` doesn't include the correction just added to `dx`, so neither axis affects the
    // other's snap.
    if (const auto s = scene.snap_axis(moved, false, range)) {
      dy += s->delta;
      app.front.snaps.emplace_back(false, *s);
    }
  }
  // Rounding comes after the snap: 12.34 with a correction of 0.26 gives 12.6. The result can
  // therefore lie up to 0.05 mm off a line that isn't on a 0.1 mm position.
  return {arranging::to_tenth(dx), arranging::to_tenth(dy)};
}

void jump_to_next_snap(App& app, int x, int y) {
  if (app.front.selection.empty()) return;
  if (selection_pinned(app)) {
    say(app, "A reference is held in place. Unlock it to move it.");
    return;
  }
  app.fill_stitch_caches();
  const geom::BBox box = ops::unit_bbox(app.front.design, app.front.selection);
  if (box.is_empty()) return;
  // Only what the canvas shows is a target, so the selection doesn't jump to line up with
  // something out of view.
  const std::vector<ops::Unit> candidates = arrange_detail::visible_others(app.front, app.canvas_rect);
  const auto zoom = static_cast<float>(app.front.camera.zoom);
  const arrange_detail::Scene scene{candidates,
                                    app.front.design.hoop,
                                    app.front.design.guides,
                                    canvas::snap_step(zoom),
                                    app.library.snap_grid.value,
                                    app.snap && app.library.snap_objects.value,
                                    app.snap && app.library.snap_hoop.value,
                                    app.snap && app.library.snap_guides.value && app.library.show_guides.value};
  // A sideways step looks for vertical lines and an up or down step for horizontal ones: (1, 0)
  // searches to the right, (0, -1) upwards.
  const bool vertical = x != 0;
  const auto found = scene.next(box, vertical, x > 0 || y > 0);
  if (!found) {
    say(app, "Nothing more to line up with that way");
    return;
  }
  const double d = arranging::to_tenth(found->delta);
  if (vertical) {
    translate_selected(app, d, 0.0);
  } else {
    translate_selected(app, 0.0, d);
  }
  // The first edge belongs to the selection and the line to what it met, as in "Left edge on the
  // hoop's centre line".
  say(app, fmt::format("{} on {}", layout::capitalised(arranging::edge_word(found->edge, vertical)),
                  describe_line(app, found->line, vertical)));
}

void show_gaps(App& app, double now, double duration) {
  // Old markers go first, so that each early return below leaves none on the canvas.
  app.front.gaps.clear();
  if (!app.library.distances.value || app.front.selection.empty()) return;
  const geom::BBox box = ops::unit_bbox(app.front.design, app.front.selection);
  if (box.is_empty()) return;
  // The units already collected for snapping are used again when there are any, which saves
  // gathering them anew; otherwise the visible ones are collected now.
  const std::vector<ops::Unit> neighbours = app.front.snap_units.empty() ? arrange_detail::visible_others(app.front, app.canvas_rect)
                                                                     : app.front.snap_units;
  const auto found = ops::arrange::gaps(box, neighbours, app.front.design.hoop);
  app.front.gaps.assign(found.begin(), found.end());
  // `now` and `duration` must be in the same unit of time, as their sum is the moment the markers
  // end.
  app.front.gaps_until = now + duration;
}

std::vector<ops::Unit> other_units(const Doc& doc) {
  // Measuring every stitch of a large design again cost more than a frame's drawing.
  return ops::other_units(doc.design, doc.selection, [&](const design::EmbObject& o) {
    // A kept box is used only while `measures` accepts the object, so edited stitches are measured
    // again. An empty kept box is passed over too, and the object is measured directly.
    if (const auto kept = doc.settled_boxes.find(o.id.value); kept != doc.settled_boxes.end() && kept->second.measures(o)) {
      if (!kept->second.box.is_empty()) return kept->second.box;
    }
    return design::object_bbox(o);
  });
}

// ---- spoken feedback ----

void say_move(App& app, double dx, double dy) {
  const production::Units units = app.library.units;
  std::vector<std::string> parts;
  // The direction word carries the sign, so the distance is given without it: (3, -2) becomes
  // "Moved 3.0 mm right and 2.0 mm up".
  if (dx != 0.0)
    parts.push_back(fmt::format("{} {}", arranging::distance_text(units, std::fabs(dx)), dx > 0.0 ? "right" : "left"));
  if (dy != 0.0)
    parts.push_back(fmt::format("{} {}", arranging::distance_text(units, std::fabs(dy)), dy > 0.0 ? "down" : "up"));
  // A drag that ended where it began moved nothing: there is no sentence to say.
  if (parts.empty()) return;
  std::string text = "Moved " + parts.front();
  if (parts.size() > 1) text += " and " + parts.back();
  for (const auto& [vertical, snapped] : app.front.snaps) {
    text += fmt::format("; {} on {}", arranging::edge_word(snapped.edge, vertical),
                        describe_line(app, snapped.line, vertical));
  }
  std::vector<const arrange_detail::Gap*> spoken;
  for (const arrange_detail::Gap& g : app.front.gaps) {
    // Gaps with a negative size are left out of the sentence; a gap of exactly 0 is spoken.
    if (g.size >= 0.0) spoken.push_back(&g);
  }
  // Gaps to objects first, then to the hoop's edge; the nearest first within each kind.
  std::ranges::stable_sort(spoken, [](const arrange_detail::Gap* a, const arrange_detail::Gap* b) {
    if (a->to.has_value() != b->to.has_value()) return a->to.has_value();
    return a->size < b->size;
  });
  // At most two gaps are spoken, to keep the sentence short. With 1 mm to the hoop and 5 mm and 3
  // mm to objects, the order is 3, 5, 1 and the hoop isn't mentioned.
  for (std::size_t i = 0; i < spoken.size() && i < 2; ++i) {
    const arrange_detail::Gap& g = *spoken[i];
    if (g.to) {
      text += fmt::format("; {} from {}", arranging::distance_text(units, g.size), unit_name(app, *g.to));
    } else {
      text += fmt::format("; {} from the hoop's edge", arranging::distance_text(units, g.size));
    }
  }
  say(app, std::move(text));
}

std::string describe_line(const App& app, const ops::arrange::Line& line, bool vertical) {
  using arrange_detail::LineKind;
  switch (line.kind) {
    case LineKind::Object:
      // `marks` is the edge of the other unit, which can differ from the edge of the selection
      // that met it: a left edge can rest on "Fill 3's right edge".
      return fmt::format("{}'s {}", unit_name(app, line.unit), arranging::edge_word(line.marks, vertical));
    case LineKind::HoopCentre: return "the hoop's centre line";
    case LineKind::HoopEdge: return "the sewing field's edge";
    // Guide and grid positions keep their sign here, so a guide left of the centre reads "the
    // guide at -12.0 mm".
    case LineKind::Guide: return fmt::format("the guide at {}", arranging::distance_text(app.library.units, line.at));
    case LineKind::Grid: return fmt::format("the grid line at {}", arranging::distance_text(app.library.units, line.at));
    case LineKind::EqualGap: return "the same gap as its neighbours";
  }
  return {};
}

std::string unit_name(const App& app, ObjectId id) {
  const design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr) return {};
  // The array is asked first, so an object in both an array and a group is named by its array. The
  // number comes from `sewn()`, so skipped copies aren't counted.
  if (const design::ArrayRec* array = app.front.design.array_of(id)) {
    return fmt::format("{} (array of {})", o->name, array->sewn().size());
  }
  const std::size_t group = app.front.design.group_of(id).size();
  // The named object is one of the group, hence the minus one. A group of one gives the bare name.
  if (group > 1) return fmt::format("{} and {} more", o->name, group - 1);
  return o->name;
}

void centre_objects(App& app, std::span<const ObjectId> ids) {
  Design& design = app.front.design;
  geom::BBox box;
  // The common box must be complete before anything moves: one shift for all objects keeps their
  // places relative to each other.
  for (const ObjectId id : ids) {
    const design::EmbObject* object = design.get(id);
    if (object == nullptr) continue;
    const geom::BBox own = design::object_bbox(*object);
    // An object without an extent has no corners to add to the box, but the second loop still
    // moves it along with the rest.
    if (own.is_empty()) continue;
    box.include(own.min);
    box.include(own.max);
  }
  if (box.is_empty()) return;
  const geom::Pt centre = box.center();
  // The shift is a whole number of 0.1 mm steps, so objects on that step stay on it. A centre at
  // 12.34 rounds to 12.3, the shift is -12.3, and the box ends 0.04 mm off the hoop's centre.
  const double cx = std::round(centre.x * 10.0) / 10.0;
  const double cy = std::round(centre.y * 10.0) / 10.0;
  // Design coordinates are millimetres from the hoop's centre.
  const double dx = 0.0 - cx;
  const double dy = 0.0 - cy;
  // Each entry is translated as it comes up, so `ids` must list an object only once.
  for (const ObjectId id : ids) {
    design::EmbObject* object = design.get(id);
    if (object == nullptr) continue;
    object->translate(dx, dy);
  }
  app.front.history.changed = true;
  app.front.edited = true;
  app.front.replan = true;
  app.toast("Centred in the hoop");
}

}  // namespace tavelo::app
