#include "app/state/canvas/arrange.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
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
  return {};
}

double snap_range(float zoom) { return 7.0 / std::fmax(static_cast<double>(zoom), 0.001); }

double to_tenth(double mm) { return std::round(mm * 10.0) / 10.0; }

}  // namespace arranging

namespace {
namespace arrange_detail {

using ops::arrange::Gap;
using ops::arrange::LineKind;
using ops::arrange::Scene;
using ops::arrange::Snapped;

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
  const zorl::canvas::Box seen = doc.camera.visible(screen_of(canvas));
  std::vector<ops::Unit> out = ops::other_units(doc.design, doc.selection);
  std::erase_if(out, [&](const ops::Unit& u) { return !meets(u.bbox, seen); });
  return out;
}

std::string duplicated_text(std::size_t copies, std::size_t unlinked) {
  const std::string done = copies == 1 ? std::string("Duplicated 1 object")
                                       : fmt::format("Duplicated {} objects", copies);
  if (unlinked == 1) return fmt::format("{}. The copied offset isn't linked any more: its source wasn't copied.", done);
  if (unlinked > 1) {
    return fmt::format("{}. {} copied offsets aren't linked any more: their sources weren't copied.", done, unlinked);
  }
  return done;
}

}  // namespace arrange_detail
}  // namespace

void App::say(std::string text) { said = std::pair<std::string, double>{std::move(text), -1.0}; }

// ---- guides ----

void App::add_guide(bool vertical, double position) {
  // A position that is not a number would be stored in the file as null, which the
  // reader refuses: such a guide is never made.
  if (!std::isfinite(position)) return;
  front.design.guides.push_back(design::Guide{vertical, arranging::to_tenth(position)});
  mark_changed();
}

void App::remove_guide(std::size_t index) {
  if (index >= front.design.guides.size()) return;
  const design::Guide guide = front.design.guides[index];
  const std::string name = guide_name(library.units == production::Units::Inches, guide.at, guide.down);
  front.design.guides.erase(front.design.guides.begin() + static_cast<std::ptrdiff_t>(index));
  mark_changed();
  say(fmt::format("{} removed", name));
  flash_note = std::pair{fmt::format("{} removed", name), std::optional<double>{}};
}

void App::clear_guides() {
  if (front.design.guides.empty()) return;
  front.design.guides.clear();
  mark_changed();
  toast("Guides cleared");
}

std::string App::guide_name(bool inches, double position, bool vertical) {
  if (std::fabs(position) < 0.05) return "Guide, on the centre line";
  const auto units = inches ? production::Units::Inches : production::Units::Millimetres;
  const std::string_view side = vertical ? (position < 0.0 ? "left of" : "right of")
                                         : (position < 0.0 ? "above" : "below");
  return fmt::format("Guide, {} {} centre", arranging::distance_text(units, std::fabs(position)), side);
}

// ---- aligning and spacing ----

ops::AlignTarget App::align_target() const {
  const std::vector<ops::Unit> units = ops::units(front.design, front.selection);
  bool key_in = false;
  if (front.key_object) {
    for (const ops::Unit& u : units) key_in = key_in || std::ranges::find(u.ids, *front.key_object) != u.ids.end();
  }
  // A stored byte past the last choice counts as the starting one.
  const auto chosen = align_to <= 3 ? static_cast<ops::AlignTarget>(align_to) : ops::AlignTarget::Auto;
  return ops::resolve(chosen, units.size(), key_in);
}

void App::align_selected(ops::AlignTo to) {
  if (front.selection.empty()) return;
  // Boxes come from the stitches when there are any: every object must have them first.
  fill_stitch_caches();
  if (ops::align(front.design, front.selection, to, align_target(), front.key_object) > 0) mark_changed();
}

void App::distribute_selected(bool across, ops::Spacing mode, double spacing) {
  fill_stitch_caches();
  const std::size_t units = ops::units(front.design, front.selection).size();
  const std::size_t needed = mode == ops::Spacing::ByGap ? 2 : 3;
  if (units < needed) {
    toast_err(mode == ops::Spacing::ByGap ? "Select two or more objects or groups to space them"
                                          : "Select three or more objects or groups to space them evenly");
    return;
  }
  // A gap that is not a number would move every unit to nowhere.
  if (mode == ops::Spacing::ByGap && !std::isfinite(spacing)) {
    toast_err("Couldn't space them: the spacing isn't a number");
    return;
  }
  ops::distribute(front.design, front.selection, across, mode, spacing, front.key_object);
  mark_changed();
}

std::vector<std::pair<ObjectId, std::string>> App::selected_units() const {
  std::vector<std::pair<ObjectId, std::string>> out;
  for (const ops::Unit& u : ops::units(front.design, front.selection)) {
    if (!u.ids.empty()) out.emplace_back(u.ids.front(), unit_name(u.ids.front()));
  }
  return out;
}

bool App::selection_pinned() const {
  return std::ranges::any_of(front.selection, [&](ObjectId id) {
    const design::EmbObject* o = front.design.get(id);
    return o != nullptr && o->role && o->role->kind == design::RoleKind::Reference && !o->role->unlocked;
  });
}

bool App::selection_is_array() const {
  if (front.selection.empty()) return false;
  const design::ArrayRec* array = front.design.array_of(front.selection.front());
  if (array == nullptr) return false;
  return std::ranges::all_of(
      array->members, [&](ObjectId m) { return std::ranges::find(front.selection, m) != front.selection.end(); });
}

// ---- duplicating and moving by a step ----

std::optional<std::vector<ObjectId>> App::duplicate_by(double dx, double dy) {
  if (front.selection.empty()) return std::nullopt;
  if (!std::isfinite(dx) || !std::isfinite(dy)) {
    toast_err("Couldn't duplicate: the step isn't a number");
    return std::nullopt;
  }
  ops::Duplicated made = ops::duplicate(front.design, front.selection, dx, dy);
  if (made.ids.empty()) return std::nullopt;
  front.selection = made.ids;
  front.key_object.reset();
  mark_changed();
  toast(arrange_detail::duplicated_text(made.ids.size(), made.unlinked));
  return std::move(made.ids);
}

void App::duplicate_selected() {
  const geom::Pt step = front.last_duplicate && front.last_duplicate->first == front.selection
                            ? front.last_duplicate->second
                            : geom::Pt{5.0, 5.0};
  if (auto copies = duplicate_by(step.x, step.y)) front.last_duplicate = std::pair{std::move(*copies), step};
}

void App::move_by(double dx, double dy, bool copy) {
  if (front.selection.empty()) return;
  if (!copy && (!std::isfinite(dx) || !std::isfinite(dy))) {
    toast_err("Couldn't move the selection: the step isn't a number");
    return;
  }
  if (!copy) {
    if (!selection_pinned()) translate_selected(dx, dy);
    return;
  }
  if (auto copies = duplicate_by(dx, dy)) front.last_duplicate = std::pair{std::move(*copies), geom::Pt{dx, dy}};
}

// ---- snapping ----

geom::Pt App::snapped_move(geom::Pt start, geom::Pt pointer, const geom::BBox& start_box, bool lock) {
  double dx = pointer.x - start.x;
  double dy = pointer.y - start.y;
  if (lock) {
    // A tie keeps the horizontal move.
    if (std::fabs(dx) < std::fabs(dy)) {
      dx = 0.0;
    } else {
      dy = 0.0;
    }
  }
  const bool to_grid = library.snap_grid.value;
  const bool to_objects = library.snap_objects.value;
  const bool to_hoop = library.snap_hoop.value;
  const bool to_guides = library.snap_guides.value && library.show_guides.value;
  front.snaps.clear();
  if (!snap || free_move || start_box.is_empty() || !(to_grid || to_objects || to_hoop || to_guides)) {
    return {arranging::to_tenth(dx), arranging::to_tenth(dy)};
  }
  const auto zoom = static_cast<float>(front.camera.zoom);
  const arrange_detail::Scene scene{
      front.snap_units, front.design.hoop, front.design.guides, canvas::snap_step(zoom), to_grid, to_objects,
      to_hoop,          to_guides};
  const double range = arranging::snap_range(zoom);
  const geom::Pt shift{dx, dy};
  const geom::BBox moved{start_box.min + shift, start_box.max + shift};
  const bool across = !lock || dx != 0.0;
  const bool down = !lock || dx == 0.0;
  if (across) {
    if (const auto s = scene.snap_axis(moved, true, range)) {
      dx += s->delta;
      front.snaps.emplace_back(true, *s);
    }
  }
  if (down) {
    if (const auto s = scene.snap_axis(moved, false, range)) {
      dy += s->delta;
      front.snaps.emplace_back(false, *s);
    }
  }
  return {arranging::to_tenth(dx), arranging::to_tenth(dy)};
}

void App::jump_to_next_snap(int x, int y) {
  if (front.selection.empty()) return;
  if (selection_pinned()) {
    say("A reference is held in place. Unlock it to move it.");
    return;
  }
  fill_stitch_caches();
  const geom::BBox box = ops::unit_bbox(front.design, front.selection);
  if (box.is_empty()) return;
  const std::vector<ops::Unit> candidates = arrange_detail::visible_others(front, canvas_rect);
  const auto zoom = static_cast<float>(front.camera.zoom);
  const arrange_detail::Scene scene{candidates,
                                    front.design.hoop,
                                    front.design.guides,
                                    canvas::snap_step(zoom),
                                    library.snap_grid.value,
                                    snap && library.snap_objects.value,
                                    snap && library.snap_hoop.value,
                                    snap && library.snap_guides.value && library.show_guides.value};
  const bool vertical = x != 0;
  const auto found = scene.next(box, vertical, x > 0 || y > 0);
  if (!found) {
    say("Nothing more to line up with that way");
    return;
  }
  const double d = arranging::to_tenth(found->delta);
  if (vertical) {
    translate_selected(d, 0.0);
  } else {
    translate_selected(0.0, d);
  }
  say(fmt::format("{} on {}", layout::capitalised(arranging::edge_word(found->edge, vertical)),
                  describe_line(found->line, vertical)));
}

void App::show_gaps(double now, double duration) {
  front.gaps.clear();
  if (!library.distances.value || front.selection.empty()) return;
  const geom::BBox box = ops::unit_bbox(front.design, front.selection);
  if (box.is_empty()) return;
  const std::vector<ops::Unit> neighbours = front.snap_units.empty() ? arrange_detail::visible_others(front, canvas_rect)
                                                                     : front.snap_units;
  const auto found = ops::arrange::gaps(box, neighbours, front.design.hoop);
  front.gaps.assign(found.begin(), found.end());
  front.gaps_until = now + duration;
}

// ---- spoken feedback ----

void App::say_move(double dx, double dy) {
  const production::Units units = library.units;
  std::vector<std::string> parts;
  if (dx != 0.0)
    parts.push_back(fmt::format("{} {}", arranging::distance_text(units, std::fabs(dx)), dx > 0.0 ? "right" : "left"));
  if (dy != 0.0)
    parts.push_back(fmt::format("{} {}", arranging::distance_text(units, std::fabs(dy)), dy > 0.0 ? "down" : "up"));
  // A drag that ended where it began moved nothing: there is no sentence to say.
  if (parts.empty()) return;
  std::string text = "Moved " + parts.front();
  if (parts.size() > 1) text += " and " + parts.back();
  for (const auto& [vertical, snapped] : front.snaps) {
    text += fmt::format("; {} on {}", arranging::edge_word(snapped.edge, vertical),
                        describe_line(snapped.line, vertical));
  }
  std::vector<const arrange_detail::Gap*> spoken;
  for (const arrange_detail::Gap& g : front.gaps) {
    if (g.size >= 0.0) spoken.push_back(&g);
  }
  // Gaps to objects first, then to the hoop's edge; the nearest first within each kind.
  std::ranges::stable_sort(spoken, [](const arrange_detail::Gap* a, const arrange_detail::Gap* b) {
    if (a->to.has_value() != b->to.has_value()) return a->to.has_value();
    return a->size < b->size;
  });
  for (std::size_t i = 0; i < spoken.size() && i < 2; ++i) {
    const arrange_detail::Gap& g = *spoken[i];
    if (g.to) {
      text += fmt::format("; {} from {}", arranging::distance_text(units, g.size), unit_name(*g.to));
    } else {
      text += fmt::format("; {} from the hoop's edge", arranging::distance_text(units, g.size));
    }
  }
  say(std::move(text));
}

std::string App::describe_line(const ops::arrange::Line& line, bool vertical) const {
  using arrange_detail::LineKind;
  switch (line.kind) {
    case LineKind::Object:
      return fmt::format("{}'s {}", unit_name(line.unit), arranging::edge_word(line.marks, vertical));
    case LineKind::HoopCentre: return "the hoop's centre line";
    case LineKind::HoopEdge: return "the sewing field's edge";
    case LineKind::Guide: return fmt::format("the guide at {}", arranging::distance_text(library.units, line.at));
    case LineKind::Grid: return fmt::format("the grid line at {}", arranging::distance_text(library.units, line.at));
    case LineKind::EqualGap: return "the same gap as its neighbours";
  }
  return {};
}

std::string App::unit_name(ObjectId id) const {
  const design::EmbObject* o = front.design.get(id);
  if (o == nullptr) return {};
  if (const design::ArrayRec* array = front.design.array_of(id)) {
    return fmt::format("{} (array of {})", o->name, array->sewn().size());
  }
  const std::size_t group = front.design.group_of(id).size();
  if (group > 1) return fmt::format("{} and {} more", o->name, group - 1);
  return o->name;
}

}  // namespace tavelo::app
