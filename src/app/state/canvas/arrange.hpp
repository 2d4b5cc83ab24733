// The words and numbers of arranging: distances in the person's units, the edge words of
// the spoken-feedback line, and the snap range a zoom gives (the grid step is the
// canvas's `canvas::snap_step`), and the arranging steps on the state.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/state/core/app.hpp"
#include "ops/snapping.hpp"
#include "production/units.hpp"

namespace tavelo::app {

namespace layout {
// The first character in upper case by the full Unicode mapping ("ß" gives "SS"), the
// rest unchanged; text that does not begin with well-formed UTF-8 stays as it is.
std::string capitalised(std::string_view text);
}  // namespace layout

namespace arranging {

// "12.3 mm", or the millimetres divided by 25.4 as "0.49 in"; the sign is kept unless
// the text reads zero.
std::string distance_text(production::Units units, double mm);

// "left edge", "centre", "right edge" for a vertical line; "top edge", "middle",
// "bottom edge" for a horizontal one.
std::string_view edge_word(ops::arrange::Edge edge, bool vertical);

// 7 pixels in millimetres at this zoom, taken as at least 0.001.
double snap_range(float zoom);

// Rounded to the machine's 0.1 mm step, halves away from zero.
double to_tenth(double mm);

}  // namespace arranging
// ---- arranging and spoken feedback ----
// Replaces the spoken-feedback line; it is not shown yet.
void say(App& app, std::string text);
// Moves the objects so the centre of their common box, rounded to 0.1 mm, is on the
// hoop centre (a toast's action).
void centre_objects(App& app, std::span<const ObjectId> ids);
// Guides: added at the position rounded to 0.1 mm; removing one says which it was.
void add_guide(App& app, bool vertical, double position);
void remove_guide(App& app, std::size_t index);
void clear_guides(App& app);
// "Guide, on the centre line" or "Guide, 12.0 mm above centre".
std::string guide_name(bool inches, double position, bool vertical);
// What the align commands line up with for the current selection.
ops::AlignTarget align_target(const App& app);
void align_selected(App& app, ops::AlignTo to);
void distribute_selected(App& app, bool across, ops::Spacing mode, double spacing);
// Copies of the selection moved by the step; the copies become the selection.
std::optional<std::vector<ObjectId>> duplicate_by(App& app, double dx, double dy);
// Duplicates by the remembered step while the last copies are still selected, else by
// 5 mm right and down.
void duplicate_selected(App& app);
void move_by(App& app, double dx, double dy, bool copy);
// A selected reference is held in place.
bool selection_pinned(const App& app);
// The whole of one array is selected.
bool selection_is_array(const App& app);
// The selection's units as (first member, name), in unit order.
std::vector<std::pair<ObjectId, std::string>> selected_units(const App& app);
// The move (mm, rounded to 0.1 mm) of a drag from `start` to `pointer` of the
// selection whose box was `start_box` when it began, snapped to the enabled targets.
geom::Pt snapped_move(App& app, geom::Pt start, geom::Pt pointer, const geom::BBox& start_box, bool lock);
// Moves the selection to the next snap target in a direction (-1, 0 or 1 each).
void jump_to_next_snap(App& app, int x, int y);
void show_gaps(App& app, double now, double duration);
// `ops::other_units` of the document's selection, each object's stitch box taken from the
// settled boxes while its stitches are those they were measured from.
std::vector<ops::Unit> other_units(const Doc& doc);
void say_move(App& app, double dx, double dy);
std::string describe_line(const App& app, const ops::arrange::Line& line, bool vertical);
// The object's name with what moves with it: "Fill 3 (array of 4)", "Fill 3 and 2 more".
std::string unit_name(const App& app, ObjectId id);

}  // namespace tavelo::app
