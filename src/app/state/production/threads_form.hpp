// The threads and needles sheet as the state decides it: the uses of each thread, the rows
// with their texts and hover texts, the removal waiting for a target, the chart and its
// searched colours, the needles loaded on the machine; and what each click does. The
// drawing (app/shell/threads_sheet) lays the view out and binds its text boxes to the
// threads and the needle list in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/core/host.hpp"
#include "base/ids.hpp"
#include "base/rgb.hpp"
#include "design/records.hpp"
#include "production/palettes.hpp"
#include "production/production.hpp"

namespace tavelo::design {
struct Design;
}

namespace tavelo::app {

class App;

namespace threads_form {

inline constexpr std::string_view title = "Threads and needles";
inline constexpr std::string_view footer_note = "Changes apply as you make them.";
inline constexpr std::string_view no_match = "No thread on this chart matches that.";
inline constexpr std::string_view machine_note =
    "Thread numbers loaded on each needle. Matching threads use those needles, so you rethread less.";
// The needle dropdown offers these whatever the machine has.
inline constexpr std::uint8_t highest_needle = 15;

// ---- texts and rules over plain inputs ----

// U(k): the objects whose thread is k plus those whose second (blend) thread is k.
std::vector<std::size_t> uses(const design::Design& design);
// "{index + 1}  {thread text}": a thread in the move-to list.
std::string move_item(std::size_t index, const design::Thread& thread);
std::string_view remove_hover(std::size_t threads, std::size_t uses);
// "1 object uses this thread. Move it to", else "{n} objects use this thread. Move them to".
std::string prompt_text(std::size_t uses);
// The Name box takes what the row leaves after the thread's number and colour: that
// width less three item spacings, 12 points and the fixed controls (208 points, or 304
// and one more spacing with a needle dropdown), never below 80.
float name_width(float left, float item_spacing, bool multi_needle);
// "Any needle", then "Needle 1" to "Needle 15".
std::vector<std::string> needle_items();
// The item shown for a stored needle: a needle above 15 shows the item for 15.
std::size_t needle_item(std::uint8_t needle);
// The other thread nearest to k's colour by CIEDE2000, the first of equals; none when
// k is the only thread or no thread.
std::optional<ThreadIndex> nearest_other(const design::Design& design, ThreadIndex k);
// Whether a chart thread passes the search: always for an empty search, else the search
// in lower case is inside the lower-case code or name.
bool passes(const production::PaletteThread& entry, std::string_view search);
// "{name} ({thread count})".
std::string chart_item(const production::Palette& chart);
// "{code} {name}": a swatch's accessible name.
std::string swatch_name(const production::PaletteThread& entry);
// "{brand} {code}  {name}", then a line break and the note when it has one.
std::string swatch_hover(const production::Palette& chart, const production::PaletteThread& entry);
// Thread numbers the same but for the case of ASCII letters; an empty one never matches.
bool same_code(std::string_view a, std::string_view b);
// The first design thread whose code is the loaded number.
std::optional<ThreadIndex> loaded_thread(const design::Design& design, std::string_view loaded);
// The design's codes in sewing order, each once, on needles 1, 2, ...; the rest of the
// `needles` empty and codes beyond them dropped.
std::vector<std::string> loaded_in_order(const design::Design& design, std::span<const production::NeedleStop> plan,
                                         std::size_t needles);
// Whether a library edit waiting to be written is due: the sheet is gone or none of its
// text boxes has the keyboard.
bool save_due(bool sheet_open, std::optional<WidgetId> focused, std::span<const WidgetId> sheet_boxes);

// ---- the view ----

struct Row {
  std::size_t index = 0;
  std::string number;  // "1", "2", ...
  bool highlighted = false;
  std::size_t uses = 0;
  bool removable = false;
  std::string_view remove_hover;
  std::size_t needle_item = 0;  // into `needle_items()`
  friend bool operator==(const Row&, const Row&) = default;
};

struct Prompt {
  std::size_t row = 0;  // the thread to remove
  std::string text;
  Rgb target_rgb{};
  std::vector<std::string> items;    // every other thread by its move-to item
  std::vector<ThreadIndex> targets;  // the thread of each item
  std::size_t shown = 0;             // the item of the target
  friend bool operator==(const Prompt&, const Prompt&) = default;
};

struct NeedleCell {
  std::size_t needle = 1;     // counted from 1
  std::optional<Rgb> swatch;  // the colour of the design thread loaded there
  friend bool operator==(const NeedleCell&, const NeedleCell&) = default;
};

struct View {
  std::vector<Row> rows;
  std::optional<Prompt> prompt;
  bool multi_needle = false;
  std::vector<std::string> charts;  // the dropdown's items
  std::size_t chart = 0;
  std::string chart_notes;
  std::vector<std::size_t> swatches;  // the shown chart's threads that pass the search
  std::vector<NeedleCell> needles;    // one per needle of the machine; none on one needle
};

// Before the view each frame: a removal naming a thread that is gone, or the same thread
// twice, is dropped; the chart is chosen (the library's "chart" by name the first time,
// else the first) and held to the list; on a multi-needle machine the needle list is
// lengthened with empty texts to the machine's needles, never shortened.
void begin_frame(App& app, std::span<const production::Palette> charts);
View view(const App& app, std::span<const production::Palette> charts);

// ---- what the clicks do ----

// The number toggles the highlight on this thread.
void toggle_highlight(App& app, ThreadIndex k);
// A thread no object uses goes at once; otherwise the removal waits, aimed at the nearest
// other colour.
void request_removal(App& app, ThreadIndex k);
void set_move_target(App& app, ThreadIndex target);
// "Remove thread": the waiting removal runs; "Keep it": it is dropped.
void confirm_removal(App& app);
void keep_thread(App& app);
// A thread's colour, name, brand, number or needle changed in place.
void thread_edited(App& app);
void set_needle(App& app, ThreadIndex k, std::uint8_t needle);
void pick_chart(App& app, std::size_t chart);
// Every thread takes the nearest colour of the whole chart, keeping its needle.
void match_all(App& app, const production::Palette& chart);
// A chart colour replaces the highlighted thread (keeping its needle) or joins the design.
void pick_swatch(App& app, const production::Palette& chart, std::size_t entry);
// A needle's loaded number changed in place.
void needle_edited(App& app);
void load_in_order(App& app);
void clear_needles(App& app);
// Writes a waiting library edit once it is due; a failure is told once.
void save_when_settled(App& app, std::optional<WidgetId> focused, std::span<const WidgetId> sheet_boxes);
void done(App& app);

}  // namespace threads_form
}  // namespace tavelo::app
