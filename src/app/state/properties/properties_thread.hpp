// The thread card's pure pieces: which thread the selection sews with, whether the
// selection disagrees, the needle that thread sits on, whether its number is on one of
// the person's thread charts, what the card shows and how a pick is carried out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/properties/properties.hpp"
#include "base/ids.hpp"
#include "base/rgb.hpp"
#include "design/design.hpp"
#include "production/palettes.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace properties {

// The status line under a thread's label: its text and the theme colour it is drawn in.
struct ThreadStatus {
  std::string text;
  std::string colour;  // a theme key
  friend bool operator==(const ThreadStatus&, const ThreadStatus&) = default;
};

// A thread number as the charts are searched by it: trimmed of white space, every
// leading "0" dropped, then lower-cased (all of Unicode). Only zeros gives "".
std::string chart_code(std::string_view code);
// Brands match with the same bytes, ASCII letters compared without case; nothing is
// trimmed, so "Madeira " is not "Madeira".
bool same_brand(std::string_view a, std::string_view b);
// Whether the thread's number is known and on which of `charts` (searched in order).
ThreadStatus thread_status(const design::Thread& thread, std::span<const production::Palette> charts);

// The `color` of the first selected object in sewing order; none when nothing selected
// is in the design.
std::optional<ThreadIndex> current_thread(const design::Design& design, std::span<const ObjectId> selection);
// The selected objects, taken in sewing order, do not all sew with one thread.
bool threads_mixed(const design::Design& design, std::span<const ObjectId> selection);
// The needle of the first stop that sews `thread`; none when no stop does.
std::optional<std::uint8_t> needle_of(std::span<const production::NeedleStop> stops, ThreadIndex thread);
// The front document's needle plan for the current machine and needle thread names,
// made again only when the plan, the needle count or the names changed.
const std::vector<production::NeedleStop>& needle_stops(App& app);

// One swatch of the card's swatch row.
struct ThreadSwatch {
  Rgb rgb{};
  std::string label;
  bool marked = false;
  friend bool operator==(const ThreadSwatch&, const ThreadSwatch&) = default;
};

// What the thread card shows this frame.
struct ThreadModel {
  Card card;
  std::optional<ThreadIndex> current;
  bool mixed = false;
  std::optional<std::uint8_t> needle;  // looked up whenever there is a current thread
  bool show_needle = false;            // found, on a machine of 2 needles or more
  // The thread row, shown with a current thread when the selection is not mixed.
  bool thread_row = false;
  Rgb rgb{};
  std::string label;
  ThreadStatus status;
  std::vector<ThreadSwatch> swatches;  // one a design thread, in order
};
// How a thread is named on its swatch, its row and the card's summary: the canvas's
// label, handed in by the drawing layer, which the state cannot reach.
using ThreadLabel = std::string (*)(const design::Thread& thread);
ThreadModel thread_model(App& app, ThreadLabel label);

// What the person did in the card this frame.
struct ThreadRequests {
  std::optional<ThreadIndex> pick;
  bool threads_sheet = false;
};
// The command that opens the threads sheet.
inline constexpr std::string_view threads_sheet_command = "design.threads";

// A pick puts every selected object on that thread (and makes it the thread of new
// objects); the sheet request runs `threads_sheet_command`.
void apply_thread(App& app, const ThreadRequests& requests);

}  // namespace properties
}  // namespace tavelo::app
