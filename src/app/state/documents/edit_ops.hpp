// The edits the application makes on a design and its selection on behalf of tools,
// panels and commands: the steps on the front document taking the state, and the
// functions over the records beneath them (selection units and pruning, stitch
// directions, the selection's box and the texts the edits report).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {

inline constexpr const char* no_direction_to_turn =
    "The selected objects have no stitch direction to turn (satins follow their column, contours their outline)";
inline constexpr const char* nothing_to_zoom_to = "Select something to zoom to";
inline constexpr const char* array_original_only =
    "Turn or mirror the array's original (Object ▸ Edit the original): every copy follows";
// The share of the canvas a fitted box takes across and down.
inline constexpr double fit_fill = 0.7;

class App;
enum class Tool : std::uint8_t;

// ---- the edits on the front document and its view ----

void select(App& app, ObjectId id, bool add);
void delete_selected(App& app);
void translate_selected(App& app, double dx, double dy);
void transform_selected(App& app, double a, double b, double c, double d);
void set_selected_color(App& app, ThreadIndex index);
void remove_thread(App& app, ThreadIndex index, ThreadIndex into);
void set_direction(App& app, std::span<const ObjectId> ids, double angle);
void turn_direction(App& app, double delta);
void finish_direction_drag(App& app);
std::vector<ObjectId> direction_targets(const App& app);
void sort_by_color(App& app);
void apply_proposal(App& app);
geom::BBox selection_bbox(const App& app);
bool selection_is_one_group(const App& app);
std::optional<std::size_t> selected_array(const App& app);
void fit_selection(App& app);
void fit_design(App& app);
void center_design(App& app);
void set_tool(App& app, Tool tool);
void zoom_by(App& app, float factor);

// ---- selection ----

// A click on `id`: without `add` the selection becomes the object's unit (its array's
// members, else its group, else itself) and the key object its first id; with `add` an
// already selected object's unit leaves the selection (and the key with it, when it was
// in that unit), otherwise the unit's unselected ids are appended and become key.
void select_unit(const design::Design& design, std::vector<ObjectId>& selection, std::optional<ObjectId>& key,
                 ObjectId id, bool add);
// Drops the ids that name no object of the design, keeping the order of the others.
// True when any went.
bool prune_selection(const design::Design& design, std::vector<ObjectId>& selection);
// The array record the selection works on: the first one listing the first selected id,
// provided every one of its members is selected (the selection may hold more); else null.
const design::ArrayRec* selected_array(const design::Design& design, std::span<const ObjectId> selection);
// The union of the selected objects' outline boxes, once per sewn copy when the
// selection is an array's; empty (min above max) when nothing has an outline.
geom::BBox selection_bbox(const design::Design& design, std::span<const ObjectId> selection);
// True when something is selected and every selected id names an object of one group.
bool selection_is_one_group(const design::Design& design, std::span<const ObjectId> selection);

// ---- stitch direction ----

// Into (-180, 180]: the remainder by 360 with the dividend's sign, brought in by one
// turn where it lies outside. A value that is not finite gives 0.
double normalize_direction(double degrees);
// The angle a turn gives every target: the first's angle plus `delta`, to the whole
// degree (halves away from zero), normalised.
double turned_direction(double first, double delta);
// The selected objects whose fill turns with an angle, in design order: no hand-placed
// stitches, not a stitches shape, and Tatami, SatinFill, Motif or a Guided fill without
// a guide path.
std::vector<ObjectId> direction_targets(const design::Design& design, std::span<const ObjectId> selection);

// ---- texts ----

// "Deleted 1 object", "Deleted 3 objects".
std::string deleted_text(std::size_t count);
// A thread as the edits name it: its code, a blank and its name; the name alone when it
// has no code.
std::string thread_label(const design::Thread& thread);
// The toast after a thread was removed: "Removed {label}" when no object moved, else
// "Removed {label}; {n} object{s} moved to thread {position}, {into label}" with the
// 1-based position of the thread that took them, counted after the removal.
std::string removed_thread_text(const std::string& removed, std::size_t moved, std::size_t removed_index,
                                std::size_t into_index, const std::string& into);
// The front thread after `removed` went into `into`: a thread that moved follows, later
// indices close the gap, and the result stays within the remaining threads.
std::size_t thread_after_removal(std::size_t current, std::size_t removed, std::size_t into,
                                 std::size_t threads_left);

}  // namespace tavelo::app
