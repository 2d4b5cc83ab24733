// The Edit stitches and Satin width sections of the options bar, without their drawing:
// what they show of the first selected object, the words they show it in, and the edits
// a frame's clicks and typing ask for, applied after the section's last control.
//
// A stitch edit works on the object's stitch list: a hand-placed stitches shape's own
// points, else its hand edits. An object that has neither gets hand edits on its first
// edit, frozen from its generated stitches, which they then replace until "Discard hand
// edits". Picked indices past the end of the list are ignored by every edit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ids.hpp"
#include "design/object.hpp"
#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "production/units.hpp"

namespace tavelo::app {
class App;

namespace stitch_sections {

// ---- the Edit stitches section ----

inline constexpr std::string_view stitches_hint = "Click an object to edit its stitches.";
inline constexpr std::string_view count_tip = "Every needle position, plus the jumps, trims and stops between runs";
inline constexpr std::string_view from_last_tip = "Length of the stitch ending here";
inline constexpr std::string_view split_tip = "Break long stitches into even pieces";
inline constexpr std::string_view remove_tip = "Drop tiny stitches that wear the thread";
inline constexpr std::string_view discard_label = "Discard hand edits";
inline constexpr std::string_view discard_tip = "Go back to the stitches its settings make";
inline constexpr std::string_view add_trim_label = "Add trim after";
inline constexpr std::string_view delete_tip = "Delete stitches  (Delete)";

// The segments of the "Stitch" control, in the order of `design::ManualCmd`.
inline constexpr std::string_view command_labels[] = {"Stitch", "Jump", "Trim", "Stop"};
inline constexpr std::string_view command_tips[] = {"Sew to this point", "Move here without sewing",
                                                    "Cut the thread here", "Pause the machine here (and trim)"};

// What the section shows, read once at the start of the frame before anything changes.
struct StitchView {
  bool selected = false;                   // the selection is not empty
  std::optional<ObjectId> object;          // the first selected object, when it exists
  std::vector<design::ManualStitch> list;  // a copy of its stitch list (frozen or not)
  bool hand_edited = false;                // it carries hand edits
  double max_len = 7.0;                    // the split button's limit, mm
  double remove_under = 0.3;               // the remove button's limit, mm
};
StitchView stitch_view(const App& app);

// "{n} needle points", "Point {i + 1} of {n}" or "{k} of {n} points".
std::string count_text(std::size_t n, std::span<const std::size_t> picks);
// The length of the stitch that ends at index `i`: none for the first point or an index
// past the list.
std::optional<double> from_last(std::span<const design::ManualStitch> list, std::size_t i);
// "{length} from the last", in the display units.
std::string from_last_text(production::Units units, double mm);
// The segment of the first pick's command; none without picks or when it lies past the list.
std::optional<std::size_t> command_segment(std::span<const design::ManualStitch> list,
                                           std::span<const std::size_t> picks);
// The buttons' labels and the toasts of their edits, in millimetres whatever the display
// units.
std::string split_label(double max_len);
std::string remove_label(double min_len);
std::string split_toast(std::size_t count);
std::string remove_toast(std::size_t count);

// The edits themselves, on one object. Each freezes the object's generated stitches
// when it changes something and has no list yet, and drops its caches when it changed.
// False (or none) when nothing could be done.
bool set_point(design::EmbObject& object, std::size_t index, geom::Pt at);
bool set_command(design::EmbObject& object, std::span<const std::size_t> picks, design::ManualCmd cmd);
// After the highest pick inside the list, m: a copy of it as a Trim at m + 1; a Stitch
// at m + 2 becomes a Jump, so the needle travels to the next run with the thread cut.
bool add_trim_after(design::EmbObject& object, std::span<const std::size_t> picks);
// How many stitches were split or removed; none when the object has no stitches to work on.
std::optional<std::size_t> split_long(design::EmbObject& object, double max_len);
std::optional<std::size_t> remove_short(design::EmbObject& object, double min_len);

// What the person did in the section this frame.
struct StitchRequests {
  std::optional<std::pair<std::size_t, geom::Pt>> point;  // the one picked point's new place
  std::optional<design::ManualCmd> command;
  bool add_trim = false;
  bool delete_picked = false;
  bool split = false;
  bool remove = false;
  bool discard = false;
  bool any() const { return point || command || add_trim || delete_picked || split || remove || discard; }
};
// Applies them to the first selected object, in the order listed; each edit that
// changed something marks the document edited. Split and remove shift the indices after
// them, so they clear the picks; "Add trim after" inserts after every pick and keeps them.
void apply_stitch_requests(App& app, const StitchRequests& requests);

// ---- the Satin width section ----

inline constexpr std::string_view brush_tip = "Drag along a satin to widen it under the brush; Alt narrows it";
inline constexpr std::string_view brush_size_tip =
    "How far along the satin the brush reaches either side of its middle";
inline constexpr std::string_view brush_hint = "Drag along a satin to widen it";
inline constexpr std::string_view at_tip = "How far along the satin the stop is";
inline constexpr std::string_view width_tip = "The satin's width at this stop, before pull compensation";
inline constexpr std::string_view even_out_tip = "Ease each stop's width towards its neighbours', the ends kept";
inline constexpr std::string_view reverse_tip = "The same profile the other way along the satin";
inline constexpr std::string_view column_hint = "A satin between two edges is shaped by its edges.";
inline constexpr std::string_view convert_label = "Convert to centre line";
inline constexpr std::string_view convert_tip = "A centre line with a width profile, shaped here";
inline constexpr std::string_view no_satin_hint = "Click a satin to shape its width along it.";

enum class WidthMode : std::uint8_t { Brush, Stops, Column, Nothing };

// What the section shows, read at the start of the frame.
struct WidthView {
  WidthMode mode = WidthMode::Nothing;
  std::optional<ObjectId> object;  // the one selected satin (Stops and Column)
  std::vector<design::params::WidthStop> stops;
  double length = 0.0;              // of the centre line, mm
  bool straight = false;            // "Between stops"
  std::optional<std::size_t> stop;  // the picked stop, when inside the list
};
WidthView width_view(const App& app);

// "Width stop {i + 1} of {n}".
std::string stop_title(std::size_t index, std::size_t count);
// "{n} stops, {smallest} to {largest} wide. Tab picks one."
std::string stops_summary(std::span<const design::params::WidthStop> stops, production::Units units);
// The upper end of the "At" field: the line's length, at least 0.1 mm.
double at_limit(double length);

// Stop `index` of the profile read afresh, moved to `at_mm` along a line `length` long
// (as a share of it, clamped to 0..1) and given `width`, then stored under the profile's
// rules. False when the index lies past the profile.
bool write_stop(design::EmbObject& object, std::size_t index, double at_mm, double width, double length);

struct WidthRequests {
  std::optional<std::pair<double, double>> stop;  // the fields' "At" (mm) and "Width"
  std::optional<bool> straight;
  bool even_out = false;
  bool reverse = false;
  bool convert = false;
  bool any() const { return stop || straight || even_out || reverse || convert; }
};
void apply_width_requests(App& app, const WidthView& view, const WidthRequests& requests);

}  // namespace stitch_sections
}  // namespace tavelo::app
