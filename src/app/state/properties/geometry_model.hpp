// The Select tool's geometry fields without the drawing: where the reference point of the
// selection's box lies and what the fields show, what a typed position or size does, the
// array chip and copy texts, the next-copy and align tooltips, the linked offset's note and
// the selection summary, with the apply steps the fields call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/core/app.hpp"
#include "design/records.hpp"
#include "geom/geom.hpp"
#include "ops/units.hpp"

namespace tavelo::app {
namespace geometry {

// ---- the reference point ----

// The nine points of the box, row by row from the top left.
inline constexpr std::array<std::string_view, 9> anchor_names{
    "top left", "top", "top right", "left", "centre", "right", "bottom left", "bottom", "bottom right"};

// A stored reference point past the last counts as the last.
std::uint8_t clamp_anchor(std::uint8_t anchor);
std::string_view anchor_name(std::uint8_t anchor);
// The anchor's point of the box: (x0 + w * fx, y0 + h * fy), fx and fy 0, 0.5 or 1.
geom::Pt anchor_point(const geom::BBox& box, std::uint8_t anchor);

// ---- position and size ----

// To the hundredth of a millimetre, half away from zero; a zero (-0.004 too) is +0.
double shown(double mm);

struct Shown {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;
  friend bool operator==(const Shown&, const Shown&) = default;
};
Shown shown_values(const geom::BBox& box, std::uint8_t anchor);

std::string x_tip(std::uint8_t anchor);
std::string y_tip(std::uint8_t anchor);
inline constexpr std::string_view w_tip = "The width of the shapes' outlines";
inline constexpr std::string_view h_tip = "The height of the shapes' outlines";
inline constexpr std::string_view keep_tip = "Keep proportions";

// The move a typed X or Y asks for, from the exact anchor point (the shown one is rounded,
// so re-typing it moves nothing while a new value lands exactly); an untouched axis moves
// by 0. None when neither field differs from what it showed.
std::optional<geom::Pt> typed_move(const geom::BBox& box, std::uint8_t anchor, const Shown& before, double x, double y);

// A scaling about the anchor point; both factors at least 0.01.
struct Sizing {
  double sx = 1.0;
  double sy = 1.0;
  geom::Pt pivot;
  friend bool operator==(const Sizing&, const Sizing&) = default;
};
// What typed W and H ask for; none when neither changed (a side no wider than 0.01 mm
// can't be sized). With `keep` both factors follow W when W changed, else H.
std::optional<Sizing> typed_size(const geom::BBox& box, std::uint8_t anchor, const Shown& before, double w, double h,
                                 bool keep);

// ---- rotate and mirror ----

struct TurnButton {
  std::string_view glyph;
  std::string_view tip;
};
inline constexpr std::array<TurnButton, 4> turn_buttons{{
    {"\uE038", "Rotate anticlockwise by this much"},
    {"\uE036", "Rotate clockwise by this much"},
    {"\uED6A", "Mirror left to right"},
    {"\uED6C", "Flip top to bottom"},
}};
inline constexpr std::string_view rotate_tip =
    "How far the rotate buttons turn the selection. Its stitches turn with it.";
// The matrix (a, b, c, d) of button `i` for a rotate step in degrees; y grows downwards,
// so a positive angle turns clockwise on the screen.
std::array<double, 4> turn_matrix(std::size_t i, double step_degrees);

// The chord the key map gives a command, as menus and tooltips show it ("Ctrl+D"); empty
// when it has none.
std::string chord_text(const App& app, std::string_view command);

// ---- the next copy ----

// "How far right the next Duplicate (Ctrl+D) puts its copy": the chord the key map gives
// "edit.duplicate", or no parentheses when it has none.
std::string next_across_tip(std::string_view key);
std::string next_down_tip(std::string_view key);
// Whether the kept step belongs to this selection (the same ids in the same order).
bool next_copy_shown(const Doc& doc);

// ---- the array ----

struct ArrayCounts {
  std::size_t copies = 0;
  std::size_t sewn = 0;
  std::size_t skipped = 0;
  friend bool operator==(const ArrayCounts&, const ArrayCounts&) = default;
};
ArrayCounts array_counts(const design::ArrayRec& array);
std::string array_chip(const ArrayCounts& counts);
std::string array_tip(const ArrayCounts& counts);
// The picked copy of this array (0 the original): another array's pick counts as 0.
std::size_t picked_index(const Doc& doc, const design::ArrayRec& array);
// "Copy 3 of 4 of Fill 2, skipped", for the pick the document holds; none when it names
// no array or the array's first member is gone.
std::optional<std::string> picked_text(const Doc& doc);
inline constexpr std::string_view copy_tip =
    "Which copy is picked, 1 being the original: click one on the canvas, or type its number";
inline constexpr std::string_view skip_tip =
    "A copy that's skipped isn't sewn (one under a clamp, say); its place stays";
std::string_view skip_words(const design::ArrayRec& array, std::size_t picked);
std::string edit_array_tip(std::string_view key);
inline constexpr std::string_view detach_copies_tip = "Turn the copies into ordinary objects, each its own group";

// ---- the linked offset ----

// A distance held at least 0.05 mm from zero, keeping its sign (0 gives +0.05).
double off_zero(double distance);
inline constexpr std::string_view nothing_left_note =
    "Nothing's left at this distance: the offset keeps the last shape that fit.";
inline constexpr std::string_view too_thin_note = "Parts too thin for this distance are left out.";
// The note under the offset's distance, worked out again only when the object or its
// stored link key changed since the document's cache was filled.
const std::optional<std::string>& offset_note(App& app, const design::EmbObject& offset);
// What the source of a shape kind offers: "Holes too" for areas, columns and text, the
// "Lines" and "Ends" choices for open paths.
struct SourceChoices {
  bool holes = false;
  bool sides = false;
  friend bool operator==(const SourceChoices&, const SourceChoices&) = default;
};
SourceChoices source_choices(const design::EmbObject* source);

// ---- aligning ----

std::string_view target_name(ops::AlignTarget target);
std::string align_tip(std::string_view label, ops::AlignTarget target, std::string_view key);

struct AlignButton {
  std::string_view glyph;
  std::string_view label;
  std::string_view command;
};
inline constexpr std::array<AlignButton, 6> align_buttons{{
    {"\uE50E", "left edges", "object.align.left"},
    {"\uE50A", "centres across", "object.align.centres_across"},
    {"\uE510", "right edges", "object.align.right"},
    {"\uE512", "top edges", "object.align.top"},
    {"\uE50C", "centres down", "object.align.centres_down"},
    {"\uE506", "bottom edges", "object.align.bottom"},
}};

// One entry of the "Align to" menu: its action id "align:{i}", label, hint, whether it
// is the effective target and whether it can be chosen.
struct AlignChoice {
  std::string id;
  std::string_view label;
  std::string_view hint;
  bool checked = false;
  bool enabled = true;
  friend bool operator==(const AlignChoice&, const AlignChoice&) = default;
};
std::array<AlignChoice, 3> align_to_choice(ops::AlignTarget effective, std::size_t units);
// The target a menu answer picks: "align:0" .. "align:2"; none for anything else.
std::optional<ops::AlignTarget> align_pick(std::string_view id);

// ---- the summary ----

// "1 object", "3 objects", "3 objects, grouped".
std::string summary(std::size_t count, bool one_group);

// ---- apply steps ----

// The move of a typed X or Y; nothing while a locked reference is selected.
void move_selection(App& app, geom::Pt by);
// The scaling of a typed W or H about its pivot; nothing while a locked reference is
// selected.
void size_selection(App& app, const Sizing& sizing);
// A rotate or mirror button; nothing while a locked reference is selected.
void turn_selection(App& app, const std::array<double, 4>& m);
// A new reference point, kept in the library and saved at once; a failed save is logged
// and the point stays in force.
void set_reference(App& app, std::uint8_t anchor);
// The link written into the offset object when it differs, marking the document edited.
void store_link(App& app, ObjectId id, const design::OffsetLink& link);
void set_array_order(App& app, ObjectId array, design::ArrayOrder order);
// The "Picked copy" field's number (1 the original), held to the array's copies.
void pick_copy(App& app, const design::ArrayRec& array, std::int64_t typed);
// The offset's source becomes the whole selection and the list scrolls to it.
void select_source(App& app, ObjectId source);

}  // namespace geometry
}  // namespace tavelo::app
