#include "app/state/documents/edit_ops.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <variant>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/stitch.hpp"
#include "lettering/lettering.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/documents/sheet_forms.hpp"

namespace tavelo::app {

namespace {
namespace edit_ops_detail {

bool holds(std::span<const ObjectId> ids, ObjectId id) { return std::ranges::find(ids, id) != ids.end(); }

}  // namespace edit_ops_detail
}  // namespace

void select_unit(const design::Design& design, std::vector<ObjectId>& selection, std::optional<ObjectId>& key,
                 ObjectId id, bool add) {
  const std::vector<ObjectId> unit = design.unit_of(id);
  const ObjectId first = unit.empty() ? id : unit.front();
  if (!add) {
    selection = unit;
    key = first;
    return;
  }
  if (edit_ops_detail::holds(selection, id)) {
    std::erase_if(selection, [&](ObjectId s) { return edit_ops_detail::holds(unit, s); });
    if (key && edit_ops_detail::holds(unit, *key)) key.reset();
    return;
  }
  for (const ObjectId u : unit)
    if (!edit_ops_detail::holds(selection, u)) selection.push_back(u);
  key = first;
}

bool prune_selection(const design::Design& design, std::vector<ObjectId>& selection) {
  std::unordered_set<ObjectId> live;
  live.reserve(design.objects.size());
  for (const design::EmbObject& o : design.objects) live.insert(o.id);
  return std::erase_if(selection, [&](ObjectId id) { return !live.contains(id); }) > 0;
}

const design::ArrayRec* selected_array(const design::Design& design, std::span<const ObjectId> selection) {
  if (selection.empty()) return nullptr;
  const design::ArrayRec* array = design.array_of(selection.front());
  if (array == nullptr) return nullptr;
  // One member picked out with other objects edits that object, not the array.
  const std::unordered_set<ObjectId> chosen(selection.begin(), selection.end());
  const bool whole = std::ranges::all_of(array->members, [&](ObjectId m) { return chosen.contains(m); });
  return whole ? array : nullptr;
}

geom::BBox selection_bbox(const design::Design& design, std::span<const ObjectId> selection) {
  std::unordered_set<ObjectId> chosen(selection.begin(), selection.end());
  geom::BBox box;
  for (const design::EmbObject& o : design.objects) {
    if (!chosen.contains(o.id)) continue;
    const geom::BBox b = design::outline_bbox(o);
    if (!b.is_empty()) box.merge(b);
  }
  if (box.is_empty()) return box;
  if (const design::ArrayRec* array = selected_array(design, selection)) {
    const geom::BBox own = box;
    for (const std::size_t i : array->sewn()) {
      const geom::Pt shift{array->offsets[i].first / 10.0, array->offsets[i].second / 10.0};
      box.merge(geom::BBox{own.min + shift, own.max + shift});
    }
  }
  return box;
}

bool selection_is_one_group(const design::Design& design, std::span<const ObjectId> selection) {
  if (selection.empty()) return false;
  std::optional<std::uint64_t> group;
  for (const ObjectId id : selection) {
    const design::EmbObject* o = design.get(id);
    if (o == nullptr || !o->group) return false;
    if (group && *group != *o->group) return false;
    group = o->group;
  }
  return true;
}

double normalize_direction(double degrees) {
  if (!std::isfinite(degrees)) return 0.0;
  double a = std::fmod(degrees, 360.0);
  if (a <= -180.0) a += 360.0;
  if (a > 180.0) a -= 360.0;
  return a;
}

double turned_direction(double first, double delta) { return normalize_direction(std::round(first + delta)); }

std::vector<ObjectId> direction_targets(const design::Design& design, std::span<const ObjectId> selection) {
  std::unordered_set<ObjectId> chosen(selection.begin(), selection.end());
  std::vector<ObjectId> out;
  for (const design::EmbObject& o : design.objects) {
    if (!chosen.contains(o.id) || o.manual || std::holds_alternative<design::Stitches>(o.shape)) continue;
    using design::params::Style;
    const bool turns = o.style == Style::Tatami || o.style == Style::SatinFill || o.style == Style::Motif ||
                       (o.style == Style::Guided && !o.guide);
    if (turns) out.push_back(o.id);
  }
  return out;
}

std::string deleted_text(std::size_t count) {
  return count == 1 ? std::string("Deleted 1 object") : fmt::format("Deleted {} objects", count);
}

std::string thread_label(const design::Thread& thread) {
  return thread.code.empty() ? thread.name : thread.code + " " + thread.name;
}

std::string removed_thread_text(const std::string& removed, std::size_t moved, std::size_t removed_index,
                                std::size_t into_index, const std::string& into) {
  if (moved == 0) return fmt::format("Removed {}", removed);
  // The threads after the removed one moved up a place.
  const std::size_t position = removed_index < into_index ? into_index : into_index + 1;
  return fmt::format("Removed {}; {} object{} moved to thread {}, {}", removed, moved, moved == 1 ? "" : "s",
                     position, into);
}

std::size_t thread_after_removal(std::size_t current, std::size_t removed, std::size_t into,
                                 std::size_t threads_left) {
  std::size_t t = current == removed ? into : current;
  if (removed < t) --t;
  return threads_left == 0 ? 0 : std::min(t, threads_left - 1);
}

// ---- the application's edit operations on the front document ----

namespace {
namespace edit_ops_detail {

zorl::canvas::Box world_box(const geom::BBox& b) { return {{b.min.x, b.min.y}, {b.max.x, b.max.y}}; }

zorl::canvas::Box screen_box(const Rect& r) {
  return {{static_cast<double>(r.min_x), static_cast<double>(r.min_y)},
          {static_cast<double>(r.max_x), static_cast<double>(r.max_y)}};
}

}  // namespace edit_ops_detail
}  // namespace

void App::mark_changed() {
  front.history.changed = true;
  front.edited = true;
  front.replan = true;
}

bool App::op_run(std::string_view message,
                 const std::function<std::optional<std::string>(Design&, const std::vector<ObjectId>&)>& operation) {
  // The operation works on copies: one that fails half way leaves nothing of itself behind.
  Design design = front.design.clone();
  const std::vector<ObjectId> selection = front.selection;
  if (std::optional<std::string> error = operation(design, selection)) {
    toast_err(std::move(*error));
    return false;
  }
  front.design = std::move(design);
  prune_selection(front.design, front.selection);
  mark_changed();
  if (!message.empty()) toast(std::string(message));
  return true;
}

void App::select(ObjectId id, bool add) {
  select_unit(front.design, front.selection, front.key_object, id, add);
  // Every pick belongs to the selection it was made in.
  front.primary_point.reset();
  front.picked_stitches.clear();
  front.picked_letter.reset();
}

void App::delete_selected() {
  if (front.selection.empty()) return;
  const std::vector<ObjectId> gone = std::exchange(front.selection, {});
  const std::unordered_set<ObjectId> doomed(gone.begin(), gone.end());
  std::erase_if(front.design.objects, [&](const design::EmbObject& o) { return doomed.contains(o.id); });
  front.design.tidy_records();
  mark_changed();
  toast(deleted_text(gone.size()));
}

void App::translate_selected(double dx, double dy) {
  for (const ObjectId id : front.selection)
    if (design::EmbObject* o = front.design.get(id)) o->translate(dx, dy);
  // The next duplicate step repeats the step as the person adjusted it.
  if (front.last_duplicate && front.last_duplicate->first == front.selection) {
    front.last_duplicate->second.x += dx;
    front.last_duplicate->second.y += dy;
  }
  mark_changed();
}

void App::transform_selected(double a, double b, double c, double d) {
  if (selected_array()) {
    said = std::pair<std::string, double>{array_original_only, -1.0};
    return;
  }
  const geom::BBox box = selection_bbox();
  const double cx = (box.max.x - box.min.x) * 0.5 + box.min.x;
  const double cy = (box.max.y - box.min.y) * 0.5 + box.min.y;
  const design::Matrix m{{{a, b}, {c, d}}};
  for (const ObjectId id : front.selection)
    if (design::EmbObject* o = front.design.get(id)) o->transform(cx, cy, m);
  mark_changed();
}

void App::set_selected_color(ThreadIndex index) {
  front.new_color = index;
  for (const ObjectId id : front.selection) {
    if (design::EmbObject* o = front.design.get(id)) {
      o->color = index;
      o->invalidate();
    }
  }
  if (!front.selection.empty()) mark_changed();
}

void App::remove_thread(ThreadIndex index, ThreadIndex into) {
  const std::size_t count = front.design.threads.size();
  if (index.value >= count || into.value >= count || index == into || count < 2) return;
  const std::string removed = thread_label(front.design.threads[index.value]);
  const std::string taker = thread_label(front.design.threads[into.value]);
  const std::size_t moved = front.design.remove_thread(index, into);
  sheet_forms(*this).threads.highlighted.reset();
  front.new_color = ThreadIndex{thread_after_removal(front.new_color.value, index.value, into.value,
                                                  front.design.threads.size())};
  mark_changed();
  toast(removed_thread_text(removed, moved, index.value, into.value, taker));
}

void App::set_direction(std::span<const ObjectId> ids, double angle) {
  const double a = normalize_direction(angle);
  for (const ObjectId id : ids) {
    if (design::EmbObject* o = front.design.get(id)) {
      o->params.angle = a;
      o->invalidate();
    }
  }
  mark_changed();
}

std::vector<ObjectId> App::direction_targets() const { return app::direction_targets(front.design, front.selection); }

void App::turn_direction(double delta) {
  const std::vector<ObjectId> targets = direction_targets();
  if (targets.empty()) {
    if (!front.selection.empty()) toast_err(no_direction_to_turn);
    return;
  }
  const design::EmbObject* first = front.design.get(targets.front());
  const double angle = turned_direction(first != nullptr ? first->params.angle : 0.0, delta);
  for (const ObjectId id : targets) {
    if (design::EmbObject* o = front.design.get(id)) {
      o->params.angle = angle;
      o->invalidate();
    }
  }
  mark_changed();
}

void App::finish_direction_drag() {
  if (!front.drag || !std::holds_alternative<Drag::Direction>(front.drag->what)) return;
  const Drag::Direction turning = std::get<Drag::Direction>(std::move(front.drag->what));
  front.drag.reset();
  // The canvas turned the first object live; every other object of the drag follows it.
  const design::EmbObject* lead = nullptr;
  for (const ObjectId id : turning.ids)
    if ((lead = front.design.get(id)) != nullptr) break;
  if (lead == nullptr) return;
  const double angle = normalize_direction(lead->params.angle);
  for (const ObjectId id : turning.ids) {
    if (design::EmbObject* o = front.design.get(id)) {
      o->params.angle = angle;
      o->invalidate();
    }
  }
  mark_changed();
}

void App::sort_by_color() {
  rebuild();
  // The optimiser reads the objects' stitches: every object must have them first.
  fill_stitch_caches();
  document_forms(*this).optimize.proposal = propose_order(front.design);
  open_sheet(SheetKind::Optimize);
}

void App::apply_proposal() {
  if (std::optional<OrderProposal> proposal = std::exchange(document_forms(*this).optimize.proposal, std::nullopt)) {
    // The order counts positions among the objects it was made for; on any other list it
    // would sew the wrong objects, so a stale one is refused rather than half applied.
    const Result<std::string> applied = apply_order(front.design, *proposal);
    if (applied) {
      mark_changed();
      toast(*applied);
    } else {
      toast_err(applied.error().message);
    }
  }
  close_sheet();
}

void App::fill_stitch_caches() {
  if (!fonts) fonts = std::make_unique<lettering::FontCache>();
  stitch::ensure_cache(front.design, *fonts);
}

geom::BBox App::selection_bbox() const { return app::selection_bbox(front.design, front.selection); }

bool App::selection_is_one_group() const { return app::selection_is_one_group(front.design, front.selection); }

std::optional<std::size_t> App::selected_array() const {
  const design::ArrayRec* array = app::selected_array(front.design, front.selection);
  if (array == nullptr) return std::nullopt;
  return static_cast<std::size_t>(array - front.design.arrays.data());
}

void App::fit_selection() {
  const geom::BBox box = selection_bbox();
  if (box.is_empty()) {
    toast_err(nothing_to_zoom_to);
    return;
  }
  front.camera.fit(edit_ops_detail::screen_box(canvas_rect), edit_ops_detail::world_box(box),
                   zorl::canvas::Fit::design());
}

void App::fit_design() {
  const geom::BBox box = front.design.bbox();
  if (!box.is_empty()) {
    front.camera.fit(edit_ops_detail::screen_box(canvas_rect), edit_ops_detail::world_box(box),
                     zorl::canvas::Fit::design());
    return;
  }
  // Nothing to fit to: the canvas frames the hoop on its next frame, and the view left
  // stays one step back.
  front.camera.push_view();
  front.fit_view = true;
}

void App::center_design() {
  const geom::BBox box = front.design.bbox();
  if (!box.is_empty()) {
    const double cx = (box.max.x - box.min.x) * 0.5 + box.min.x;
    const double cy = (box.max.y - box.min.y) * 0.5 + box.min.y;
    for (design::EmbObject& o : front.design.objects) o.translate(-cx, -cy);
  }
  mark_changed();
  toast("Centred in the hoop");
}

void App::undo() {
  if (!front.history.undo(front.design)) return;
  front.edited = true;
  front.replan = true;
  prune_selection(front.design, front.selection);
  front.primary_point.reset();
  front.picked_stitches.clear();
  toast("Undone");
}

void App::redo() {
  if (!front.history.redo(front.design)) return;
  front.edited = true;
  front.replan = true;
  prune_selection(front.design, front.selection);
  front.primary_point.reset();
  front.picked_stitches.clear();
  toast("Redone");
}

void App::set_tool(Tool next) {
  front.draft.clear();
  front.guide_for.reset();  // a new tool ends the drawing of a guide path
  front.primary_point.reset();
  front.picked_stitches.clear();
  front.point_pick.reset();
  if (next != Tool::Measure) front.measure.reset();
  // Point and stitch editing work on one object.
  if ((next == Tool::Points || next == Tool::Stitches) && front.selection.size() > 1) front.selection.resize(1);
  tool = next;
}

void App::zoom_by(float factor) { front.camera.zoom_by(static_cast<double>(factor)); }

}  // namespace tavelo::app
