/*
 * Applies edits to the front document: selecting, deleting, moving, recolouring, turning,
 * reordering and undoing. The upper half works on a plain design and id lists and returns values
 * or texts; the lower half feeds it from the application state, changes the objects and reports
 * with toasts. A content edit changes the objects first, calls invalidate where it wrote a colour
 * or angle directly, and then raises the flags through mark_changed; undo and redo set their flags
 * themselves. Selected ids can outlive their objects, so lookups by id are tested for null, and
 * op_run, undo and redo prune the selection.
 */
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

// A linear scan, used where one list is short or must keep its order; the functions that test a
// whole design against a selection build a hash set instead.
bool holds(std::span<const ObjectId> ids, ObjectId id) { return std::ranges::find(ids, id) != ids.end(); }

}  // namespace edit_ops_detail
}  // namespace

// With `add`, the clicked id alone decides between removing and appending, not whether its whole
// unit is selected. With the unit {5, 7} and the selection {7}, adding 5 appends it and gives {7,
// 5}, while adding 7 takes 7 out. The order matters later: selected_array looks only at the front
// id to find its array.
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
    // A key object outside the unit is still selected, so it stays.
    if (key && edit_ops_detail::holds(unit, *key)) key.reset();
    return;
  }
  for (const ObjectId u : unit)
    if (!edit_ops_detail::holds(selection, u)) selection.push_back(u);
  key = first;
}

// Needed after anything that can remove objects, since the selection holds ids and not the objects
// themselves. The live ids go into a set first, so that each selected id costs one lookup instead
// of a walk through the design.
bool prune_selection(const design::Design& design, std::vector<ObjectId>& selection) {
  std::unordered_set<ObjectId> live;
  live.reserve(design.objects.size());
  for (const design::EmbObject& o : design.objects) live.insert(o.id);
  return std::erase_if(selection, [&](ObjectId id) { return !live.contains(id); }) > 0;
}

// The result points into the design's array records, and the App overload relies on that to work
// out an index. It holds only until those records change or the design is replaced.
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
    // A copy, because box grows in the loop while each shift has to start from the unshifted box.
    // With a box of 0 to 10 and shifts of 20 and then 10, the union is 0 to 30; shifting the grown
    // box would stretch it to 40.
    const geom::BBox own = box;
    for (const std::size_t i : array->sewn()) {
      // Offsets are stored in tenths of the unit the boxes use, so an offset of 250 moves the box
      // by 25.
      const geom::Pt shift{array->offsets[i].first / 10.0, array->offsets[i].second / 10.0};
      box.merge(geom::BBox{own.min + shift, own.max + shift});
    }
  }
  return box;
}

// One grouped object is enough, and the rest of its group need not be selected. An id without an
// object or an object without a group makes the answer false at once.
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

// After fmod the value lies strictly between -360 and 360, so a single turn is enough to bring it
// in. 270 becomes -90, -190 becomes 170, and both 180 and -180 give 180, so each direction has one
// spelling.
double normalize_direction(double degrees) {
  if (!std::isfinite(degrees)) return 0.0;
  double a = std::fmod(degrees, 360.0);
  if (a <= -180.0) a += 360.0;
  if (a > 180.0) a -= 360.0;
  return a;
}

// Rounding comes before normalising: -179.7 rounds to -180 and then becomes 180. The other way
// round it would end at -180, outside the range.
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

// All indices except the result count threads as they were before the removal, so the move to
// `into` has to come before the gap is closed. With current 1, removed 1 and into 3, t becomes 3
// and then 2, where the taker now stands.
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

// Edits call this after they have changed the design. Undo and redo do not, because there `edited`
// depends on whether the saved state was reached again.
void App::mark_changed() {
  front.history.changed = true;
  front.edited = true;
  front.replan = true;
}

// The operation returns nothing on success and an error text on failure; a failure shows the text
// and leaves the document and its flags as they were. An empty message makes a successful run
// silent.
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
  // The operation gets the selection read-only but may have removed objects from the design, so
  // ids without an object are dropped here.
  prune_selection(front.design, front.selection);
  mark_changed();
  if (!message.empty()) toast(std::string(message));
  return true;
}

void select(App& app, ObjectId id, bool add) {
  select_unit(app.front.design, app.front.selection, app.front.key_object, id, add);
  // Every pick belongs to the selection it was made in.
  app.front.primary_point.reset();
  app.front.picked_stitches.clear();
  app.front.picked_letter.reset();
}

void delete_selected(App& app) {
  if (app.front.selection.empty()) return;
  // Empties the selection and keeps its ids in one step, as they are still needed for the erase
  // and for the count in the toast.
  const std::vector<ObjectId> gone = std::exchange(app.front.selection, {});
  const std::unordered_set<ObjectId> doomed(gone.begin(), gone.end());
  std::erase_if(app.front.design.objects, [&](const design::EmbObject& o) { return doomed.contains(o.id); });
  // Runs after the erase, so that the records are tidied against the objects that remain.
  app.front.design.tidy_records();
  app.mark_changed();
  app.toast(deleted_text(gone.size()));
}

// The duplicate step is adjusted only when the selection equals the recorded one, order included.
// A step of 10 followed by a move of 2 makes the next step 12.
void translate_selected(App& app, double dx, double dy) {
  for (const ObjectId id : app.front.selection)
    if (design::EmbObject* o = app.front.design.get(id)) o->translate(dx, dy);
  // The next duplicate step repeats the step as the person adjusted it.
  if (app.front.last_duplicate && app.front.last_duplicate->first == app.front.selection) {
    app.front.last_duplicate->second.x += dx;
    app.front.last_duplicate->second.y += dy;
  }
  app.mark_changed();
}

void transform_selected(App& app, double a, double b, double c, double d) {
  if (selected_array(app)) {
    app.said = std::pair<std::string, double>{array_original_only, -1.0};
    return;
  }
  // One box for the whole selection, taken before any object changes, gives all of them the same
  // centre, so they turn or mirror as one picture. Mirroring boxes 0 to 10 and 20 to 30 left to
  // right about 15 makes them swap places.
  const geom::BBox box = selection_bbox(app);
  const double cx = (box.max.x - box.min.x) * 0.5 + box.min.x;
  const double cy = (box.max.y - box.min.y) * 0.5 + box.min.y;
  const design::Matrix m{{{a, b}, {c, d}}};
  for (const ObjectId id : app.front.selection)
    if (design::EmbObject* o = app.front.design.get(id)) o->transform(cx, cy, m);
  app.mark_changed();
}

// The colour is kept for new objects even when nothing is selected; the document counts as changed
// only when something was.
void set_selected_color(App& app, ThreadIndex index) {
  app.front.new_color = index;
  for (const ObjectId id : app.front.selection) {
    if (design::EmbObject* o = app.front.design.get(id)) {
      o->color = index;
      o->invalidate();
    }
  }
  if (!app.front.selection.empty()) app.mark_changed();
}

void remove_thread(App& app, ThreadIndex index, ThreadIndex into) {
  const std::size_t count = app.front.design.threads.size();
  // Both indices must name existing, different threads; otherwise nothing happens and no toast
  // appears.
  if (index.value >= count || into.value >= count || index == into || count < 2) return;
  // Both labels are read before the removal, because afterwards the same indices can name other
  // threads.
  const std::string removed = thread_label(app.front.design.threads[index.value]);
  const std::string taker = thread_label(app.front.design.threads[into.value]);
  const std::size_t moved = app.front.design.remove_thread(index, into);
  sheet_forms(app).threads.highlighted.reset();
  // Uses the thread count left after the removal, while the two indices are still the ones from
  // before it.
  app.front.new_color = ThreadIndex{thread_after_removal(app.front.new_color.value, index.value, into.value,
                                                  app.front.design.threads.size())};
  app.mark_changed();
  app.toast(removed_thread_text(removed, moved, index.value, into.value, taker));
}

// Takes the ids as given, without the filtering that direction_targets does, so the caller chooses
// which objects receive the angle.
void set_direction(App& app, std::span<const ObjectId> ids, double angle) {
  const double a = normalize_direction(angle);
  for (const ObjectId id : ids) {
    if (design::EmbObject* o = app.front.design.get(id)) {
      o->params.angle = a;
      o->invalidate();
    }
  }
  app.mark_changed();
}

// The parameter `app` does not get in the way of `app::`, since a name before `::` is looked up
// only among namespaces, types and templates. The qualifier reaches the overload that works on a
// design and a selection.
std::vector<ObjectId> direction_targets(const App& app) { return app::direction_targets(app.front.design, app.front.selection); }

void turn_direction(App& app, double delta) {
  const std::vector<ObjectId> targets = direction_targets(app);
  if (targets.empty()) {
    if (!app.front.selection.empty()) app.toast_err(no_direction_to_turn);
    return;
  }
  const design::EmbObject* first = app.front.design.get(targets.front());
  // The targets come in design order, so the angle is taken from the earliest one in the design,
  // not the first one picked. All targets get the same result: if that one stands at 170, a turn
  // of 15 gives each of them -175.
  const double angle = turned_direction(first != nullptr ? first->params.angle : 0.0, delta);
  for (const ObjectId id : targets) {
    if (design::EmbObject* o = app.front.design.get(id)) {
      o->params.angle = angle;
      o->invalidate();
    }
  }
  app.mark_changed();
}

void finish_direction_drag(App& app) {
  if (!app.front.drag || !std::holds_alternative<Drag::Direction>(app.front.drag->what)) return;
  // The drag's data is moved out before the reset, which destroys the drag along with its list of
  // ids.
  const Drag::Direction turning = std::get<Drag::Direction>(std::move(app.front.drag->what));
  app.front.drag.reset();
  // The canvas turned the first object live; every other object of the drag follows it.
  const design::EmbObject* lead = nullptr;
  // The lead is the first id that still names an object. If none does, the drag is over and the
  // document stays unmarked.
  for (const ObjectId id : turning.ids)
    if ((lead = app.front.design.get(id)) != nullptr) break;
  if (lead == nullptr) return;
  const double angle = normalize_direction(lead->params.angle);
  for (const ObjectId id : turning.ids) {
    if (design::EmbObject* o = app.front.design.get(id)) {
      o->params.angle = angle;
      o->invalidate();
    }
  }
  app.mark_changed();
}

// Only prepares a proposal and shows it; the objects keep their order until apply_proposal runs.
void sort_by_color(App& app) {
  app.rebuild();
  // The optimiser reads the objects' stitches: every object must have them first.
  app.fill_stitch_caches();
  document_forms(app).optimize.proposal = propose_order(app.front.design);
  app.open_sheet(SheetKind::Optimize);
}

void apply_proposal(App& app) {
  // The exchange takes the proposal out of the form, so it can be used only once, whether it is
  // applied or refused.
  if (std::optional<OrderProposal> proposal = std::exchange(document_forms(app).optimize.proposal, std::nullopt)) {
    // The order counts positions among the objects it was made for; on any other list it
    // would sew the wrong objects, so a stale one is refused rather than half applied.
    const Result<std::string> applied = apply_order(app.front.design, *proposal);
    if (applied) {
      app.mark_changed();
      app.toast(*applied);
    } else {
      app.toast_err(applied.error().message);
    }
  }
  app.close_sheet();
}

// The font cache is made on first use and then kept for later calls.
void App::fill_stitch_caches() {
  if (!fonts) fonts = std::make_unique<lettering::FontCache>();
  stitch::ensure_cache(front.design, *fonts);
}

geom::BBox selection_bbox(const App& app) { return app::selection_bbox(app.front.design, app.front.selection); }

bool selection_is_one_group(const App& app) { return app::selection_is_one_group(app.front.design, app.front.selection); }

// Gives a position instead of a pointer, which would dangle once op_run puts a new design in
// place. Subtracting the start of the array list from the record's address yields that position.
std::optional<std::size_t> selected_array(const App& app) {
  const design::ArrayRec* array = app::selected_array(app.front.design, app.front.selection);
  if (array == nullptr) return std::nullopt;
  return static_cast<std::size_t>(array - app.front.design.arrays.data());
}

void fit_selection(App& app) {
  const geom::BBox box = selection_bbox(app);
  if (box.is_empty()) {
    app.toast_err(nothing_to_zoom_to);
    return;
  }
  app.front.camera.fit(edit_ops_detail::screen_box(app.canvas_rect), edit_ops_detail::world_box(box),
                   zorl::canvas::Fit::design());
}

void fit_design(App& app) {
  const geom::BBox box = app.front.design.bbox();
  if (!box.is_empty()) {
    app.front.camera.fit(edit_ops_detail::screen_box(app.canvas_rect), edit_ops_detail::world_box(box),
                     zorl::canvas::Fit::design());
    return;
  }
  // Nothing to fit to: the canvas frames the hoop on its next frame, and the view left
  // stays one step back.
  app.front.camera.push_view();
  app.front.fit_view = true;
}

// Moves all objects by the same amount, so their arrangement is kept and the middle of the design
// lands on the origin. A box from 10 to 30 has its middle at 20 and ends up from -10 to 10.
void center_design(App& app) {
  const geom::BBox box = app.front.design.bbox();
  if (!box.is_empty()) {
    const double cx = (box.max.x - box.min.x) * 0.5 + box.min.x;
    const double cy = (box.max.y - box.min.y) * 0.5 + box.min.y;
    for (design::EmbObject& o : app.front.design.objects) o.translate(-cx, -cy);
  }
  app.mark_changed();
  app.toast("Centred in the hoop");
}

void App::undo() {
  if (!front.history.undo(front.design)) return;
  // Back at the state the file holds, the document is no longer edited.
  front.edited = !front.at_saved_state();
  front.replan = true;
  // The restored design may lack objects that were selected, and picked points or stitches may no
  // longer match its lists, so the selection is pruned and those picks are dropped.
  prune_selection(front.design, front.selection);
  front.primary_point.reset();
  front.picked_stitches.clear();
  toast("Undone");
}

// Needs the same follow-up as undo, since a step forward can remove objects and points just as a
// step back can.
void App::redo() {
  if (!front.history.redo(front.design)) return;
  // Back at the state the file holds, the document is no longer edited.
  front.edited = !front.at_saved_state();
  front.replan = true;
  prune_selection(front.design, front.selection);
  front.primary_point.reset();
  front.picked_stitches.clear();
  toast("Redone");
}

// Picking a tool, even the current one, throws away an unfinished draft. A measurement survives
// only when the next tool is Measure.
void set_tool(App& app, Tool next) {
  app.front.draft.clear();
  app.front.guide_for.reset();  // a new tool ends the drawing of a guide path
  app.front.primary_point.reset();
  app.front.picked_stitches.clear();
  app.front.point_pick.reset();
  if (next != Tool::Measure) app.front.measure.reset();
  // Point and stitch editing work on one object.
  if ((next == Tool::Points || next == Tool::Stitches) && app.front.selection.size() > 1) app.front.selection.resize(1);
  app.tool = next;
}

void zoom_by(App& app, float factor) { app.front.camera.zoom_by(static_cast<double>(factor)); }

}  // namespace tavelo::app
