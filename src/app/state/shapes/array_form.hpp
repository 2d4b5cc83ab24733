// The array sheet without its drawing: what it shows for the current choices and
// selection, and what its buttons do. The choices live in `array_choices(app)`; the
// sewing-order counts are made by a job keyed by the layout, so dragging a field never
// plans on the window's thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/canvas/array_copies.hpp"
#include "app/state/shapes/arrays.hpp"
#include "design/design.hpp"

namespace tavelo::app {

class App;
class Host;

namespace array_form {

inline constexpr std::string_view new_title = "Array";
inline constexpr std::string_view edit_title = "Edit array";
inline constexpr std::string_view make_label = "Make array";
inline constexpr std::string_view change_label = "Change array";
inline constexpr std::string_view intro =
    "Copies of the selection at an exact spacing, sewn from its own stitches. Edit the original later and every copy "
    "follows.";
inline constexpr std::string_view nothing_selected = "Select what to make copies of first";
inline constexpr std::string_view none_fit = "Not even one fits the hoop at this spacing";
inline constexpr std::string_view overlap_note =
    "The copies overlap, so they sew copy by copy: a later copy's placement would land on an earlier one's stitching.";

// The fields' bounds.
inline constexpr std::uint32_t most_round = 360;
inline constexpr std::uint32_t most_cells = 50;
inline constexpr double length_low = -500.0;
inline constexpr double length_high = 1000.0;
inline constexpr double length_step = 0.1;

// What the sheet shows for the current choices.
struct View {
  bool editing = false;
  std::string_view title;
  std::string_view primary;
  bool inches = false;
  std::string fit_summary;
  std::optional<std::string> outside_note;  // some preview copies leave the sewing field
  std::optional<std::string> counts;        // none until the first counts land
  bool counts_dim = false;                  // the counts are an earlier layout's
  bool overlap_note = false;
  friend bool operator==(const View&, const View&) = default;
};
View view(const App& app);

// Columns and rows of 0 count as 1.
std::uint32_t cells(const design::ArrayLayout& layout);
// The grid's Copies field: `count` while it leaves the grid part-filled, else the whole grid.
std::uint32_t grid_copies(const design::ArrayLayout& layout);
// A value typed into the grid's Copies field: the whole grid is stored as 0.
void set_grid_copies(design::ArrayLayout& layout, std::uint32_t copies);

// "{} machine step{}, {} pause{}", the "s" whenever the number is not 1.
std::string order_text(const OrderCounts& counts);
// "Stage by stage: {}. Copy by copy: {}."
std::string counts_text(const ArrayCounts& counts);
// A length of mm as the sheet writes it: "{:.1} mm", or "{:.2} in".
std::string length_text(double mm, bool inches);

// `App::array_source` of the objects, kept while they stay as they were.
ArraySource measure(const design::Design& design, std::span<const ObjectId> ids);
// Whether any of the objects pauses: a stop after it, or a cached block with a stop
// before it. Such an original sews in stages.
bool pauses(const design::Design& design, std::span<const ObjectId> ids);

// The operands measured once, and the preview over them.
struct Proposal {
  std::vector<ObjectId> operands;
  ArraySource source;
  std::vector<design::CopyOffset> offsets;  // as an array would store them, 0.1 mm
  canvas::ArrayPreview preview;
};
Proposal proposal(const App& app);
// The preview copies any of whose hull points leave the hoop's sewing field.
std::vector<std::size_t> outside(const Proposal& proposal, const design::Hoop& hoop);
// Whether two preview copies overlap by more than 0.1 mm.
bool overlaps(const Proposal& proposal, const design::ArrayLayout& layout);

// The design cut down to the operands with one array of `layout` over them (id 0, no
// skipped copies, sewn in `order`): what the counts plan. Read-only on the caches.
design::Design trimmed(const design::Design& design, std::span<const ObjectId> operands,
                       const design::ArrayLayout& layout, std::span<const design::CopyOffset> offsets,
                       design::ArrayOrder order);
// The machine steps and pauses of a trimmed design sewn under its own settings.
OrderCounts count(const design::Design& trimmed);
// Both orders' counts of a trimmed design; safe on any thread.
ArrayCounts count_both(design::Design trimmed);

// The primary: closes the sheet, then makes or changes the array.
void primary(App& app);

}  // namespace array_form

// Opens the array sheet for the selection (kind 23).
void open_array_sheet(App& app);
// The sheet's proposed copies over the operands, and those leaving the hoop's field.
canvas::ArrayPreview array_preview(const App& app);
std::vector<std::size_t> array_outside(const App& app);
// Whether two proposed copies would overlap.
bool array_preview_overlaps(const App& app);
// Frames the hoop and every proposed copy on the canvas.
void show_array_preview(App& app);
// The layout with the most copies that fit the hoop replaces the sheet's.
void fit_array(App& app);
// The machine steps and pauses the proposed array costs in `order`: two whole plans of
// the trimmed design, so the sheet runs it off the window's thread.
OrderCounts array_counts(const App& app, design::ArrayOrder order);
// Starts the counts job when the layout changed and takes its result when it lands.
void poll_array_counts(App& app, Host& host);

// One run of the counts job: the layout it counts, its cancel flag, and what it found
// once it is done. The window thread and the worker share it; `done` under `lock`.
struct ArrayCountsRun {
  design::ArrayLayout layout;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::mutex lock;
  std::optional<ArrayCounts> done;
};

}  // namespace tavelo::app
