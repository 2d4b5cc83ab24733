// The offset sheet's model: linked offsets of the selected shapes (or the shapes reshaped
// in place), or overlaps removed, with the choices the sheet keeps for the rest of the run
// in `shape_forms(app).offset`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"

namespace tavelo::app {

class App;

// The template a linked offset run starts from: the link (its source filled in per source),
// how many rows and how far apart.
struct OffsetTemplate {
  design::OffsetLink link;
  std::size_t rows = 1;
  double spacing = 1.5;  // mm
};

// The front design as the link refresh last saw it: any edit, undo, load or tab switch
// changes one of these, so an unchanged key means there is nothing to look at.
struct LinksSeen {
  std::optional<std::tuple<std::uint64_t, std::uint64_t, bool>> key;  // document, plan generation, replan due
  std::uint64_t passes = 0;                                           // times the links were gone through
};

// The Offset sheet's choices as the link template, rows and spacing that the Offset
// button and the canvas preview both use.
OffsetTemplate offset_settings(const App& app);
// Recomputes the front design's linked offsets whose source changed; every frame, but
// idle while the front design is unchanged since the last run.
void refresh_links(App& app);
// What `refresh_links` last looked at (the document, its plan generation, a pending
// replan) and how many times it has gone through the links; kept in the window's slots.
LinksSeen& links_seen(App& app);
const LinksSeen& links_seen(const App& app);
// Unlinks the selected linked offsets from their sources, keeping their shapes.
void detach_offset(App& app);

namespace offset_form {

inline constexpr std::string_view offset_title = "Offset";
inline constexpr std::string_view offset_note = "Kept an exact distance from each selected shape as it changes.";
inline constexpr std::string_view overlaps_title = "Remove overlaps";
inline constexpr std::string_view overlaps_note =
    "Cuts each selected shape where later ones cover it, so layers don't stack up.";
inline constexpr std::string_view nothing_selected = "Select shapes first.";
inline constexpr std::string_view cancel_label = "Cancel";
inline constexpr std::string_view linked_added =
    "Linked offset added: it follows its shape. Change its distance in the bar above, or drag its knob";
inline constexpr std::string_view nothing_hidden = "Nothing was hidden, so nothing changed";
inline constexpr std::string_view source_deleted =
    "Its source was deleted, so the offset stays as it was, no longer linked";
inline constexpr std::string_view detached = "Detached: it no longer follows its source";

// One length control: its label, tooltip, slider and accepted ranges (mm), step, and the
// words at the slider's ends (empty for none).
struct LengthParam {
  std::string_view label;
  std::string_view tooltip;
  double slider_low = 0.0;
  double slider_high = 0.0;
  double low = 0.0;
  double high = 0.0;
  double step = 0.05;
  std::string_view low_end;
  std::string_view high_end;
};
inline constexpr LengthParam overlap_param{"Keep an overlap of",
                                           "A little overlap stops fabric showing between neighbours.",
                                           0.0,
                                           1.5,
                                           0.0,
                                           5.0,
                                           0.05,
                                           "",
                                           ""};
inline constexpr LengthParam distance_param{
    "Distance", "Positive grows the shape, negative shrinks it.", -10.0, 10.0, -50.0, 50.0, 0.05, "Shrink", "Grow"};
inline constexpr LengthParam spacing_param{
    "Spacing", "How far each row is beyond the one before.", 0.3, 10.0, 0.1, 50.0, 0.05, "", ""};

inline constexpr std::string_view rows_tooltip = "How many offsets to make, each one further out";
inline constexpr std::uint32_t fewest_rows = 1;
inline constexpr std::uint32_t most_rows = 10;
inline constexpr std::string_view holes_label = "Holes too";
inline constexpr std::string_view holes_tooltip = "Offset a fill's holes as well as its outside";
inline constexpr std::string_view replace_label = "Replace the shape";
inline constexpr std::string_view replace_tooltip =
    "Reshape the selected shape itself (not linked) instead of adding a linked offset";
// The segmented controls' choices, in the order shown.
inline constexpr std::string_view corner_labels[] = {"Round", "Sharp", "Bevel"};
inline constexpr std::string_view side_labels[] = {"Both sides", "One side"};
inline constexpr std::string_view end_labels[] = {"Round", "Flat"};

// What the selection holds: filled shapes (an area, a two-edged column or lettering) and
// open lines.
struct Kinds {
  bool filled = false;
  bool open_lines = false;
  friend bool operator==(const Kinds&, const Kinds&) = default;
};
Kinds kinds(const design::Design& design, std::span<const ObjectId> ids);

// The body's controls, top to bottom.
enum class Row : std::uint8_t { Overlap, Distance, CornersAndRows, Spacing, Lines, Ends, Holes, Replace };

// What the sheet shows for the current choices and selection.
struct View {
  bool removing = false;  // Remove overlaps mode
  std::string_view title;
  std::string_view note;
  std::string_view primary;
  std::vector<Row> rows;
  bool nothing_selected = false;  // the faint line above the buttons
  bool can_run = false;           // the primary is enabled
  friend bool operator==(const View&, const View&) = default;
};
View view(const App& app);
bool shows(const View& view, Row row);

// The rows a typed count stands for: 0 is taken as 1.
std::size_t rows_used(std::uint32_t rows);
// "Grown by {length}" for d ≥ 0, else "Shrunk by {length}", the length without its sign.
std::string resized_text(double d, bool inches);
// "Trimmed {n} shape{s}".
std::string trimmed_text(std::size_t n);

// The primary button (and Return): offsets or removes overlaps as one edit, then closes
// the sheet. Nothing happens while nothing is selected.
void primary(App& app);
// Closes the sheet; the choices are kept.
void cancel(App& app);

}  // namespace offset_form
}  // namespace tavelo::app
