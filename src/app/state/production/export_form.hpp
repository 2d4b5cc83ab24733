// The Export for machine sheet as the state decides it: what the sheet shows for the
// export choices (the App's machine, file type, TC lines, worksheet and split), the front
// design, its stitch plan with its checks, and this frame's needle plan; and what each of
// its clicks changes. The drawing (app/shell/export_sheet) lays the view out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/rgb.hpp"
#include "design/params/params.hpp"
#include "design/records.hpp"
#include "formats/formats.hpp"
#include "production/production.hpp"

namespace tavelo::app {

class App;

namespace export_form {

inline constexpr std::string_view title = "Export for machine";

inline constexpr std::string_view dst_note =
    "DST stores stitches, jumps and colour changes in 0.1 mm steps, up to 12.1 mm per step. Trims are written as "
    "three jumps, which the EOX trims on by default.";
inline constexpr std::string_view dsb_note =
    "DSB hasn't been sewn on a machine yet, so it's untested on the EOX. DST is the safe choice.";
inline constexpr std::string_view tc_label = "Thread colours in the header (TC lines)";
inline constexpr std::string_view tc_hover = "Some software reads these. Leave off for the EOX unless tested.";
inline constexpr std::string_view dsb_warning = "Untested on a machine; DST is safer.";
inline constexpr std::string_view svg_text = "An SVG drawing of the stitches, for proofs. Machines can't sew it.";

inline constexpr std::string_view trim_label = "Trim moves over";
inline constexpr std::string_view trim_hover =
    "Moves longer than this tie off, trim and tie back in. The EOX also trims after 3 jumps in a row.";
inline constexpr std::string_view ties_label = "Lock stitches at starts and ends";
inline constexpr std::string_view ties_hover =
    "The EOX also adds its own lock stitches at trims (Trim Lock Stitch on its panel).";
inline constexpr std::string_view travel_label = "Travel under stitching where it's hidden";

inline constexpr std::string_view worksheet_label = "Worksheet (HTML to print) next to the file";
inline constexpr std::string_view cut_text =
    "Cutting lines (SVG) for the applique pieces and cut lines are saved next to it too.";
inline constexpr std::string_view split_hover =
    "One file per stage, sewn one after another on the same hooping without moving the frame: no pause to rely on. "
    "Each file starts and ends at the hoop centre.";
inline constexpr std::string_view split_warning =
    "Splitting needs Sewing \u25B8 Return to the start when done, so each file ends where the next begins.";

inline constexpr std::string_view plan_note =
    "DST files store colour changes, not colours: set each step to this needle on the machine. Pin a thread to a "
    "needle in Threads.";
inline constexpr std::string_view single_needle =
    "Single-needle machine: it pauses at each colour block for a thread change.";
inline constexpr std::string_view pause_note =
    "Pauses are steps on the same needle. The EOX runs those on (Same Color Auto Start), so set the "
    "Appliqu\u00E9 flag on each step after a pause, or sew in A/M mode.";
inline constexpr std::string_view no_thread = "Thread";

// More colour steps than this draw the step note: the EOX's limit.
inline constexpr std::size_t max_steps = 200;

// One row of the machine list: "{label}   {EXT}".
struct MachineRow {
  std::string text;
  bool selected = false;
  friend bool operator==(const MachineRow&, const MachineRow&) = default;
};

// The row under the file type dropdown.
enum class TypeExtra : std::uint8_t { None, TcCheckbox, DsbWarning, SvgText };

// What a plan step's thread cell says after its swatch.
enum class CellText : std::uint8_t {
  ThreadLabel,  // the thread's label (name, brand and number)
  Pause,        // the pause icon, a blank and `text`
  Word,         // the word "Thread": neither a thread nor a pause text
};

// One row of the needle plan grid, numbered from 1.
struct PlanRow {
  std::size_t number = 0;
  std::optional<Rgb> swatch;  // the step's thread colour, when it has a thread
  CellText cell = CellText::Word;
  design::Thread thread;  // whose label the cell shows for `ThreadLabel`
  std::string text;       // the pause text, or the word for `Word`
  std::uint8_t needle = 1;
  std::string stitches;  // "12,345"
  friend bool operator==(const PlanRow&, const PlanRow&) = default;
};

struct View {
  // Options column.
  std::vector<MachineRow> machines;
  std::vector<std::string> types;  // "{EXT}  {label}", in the formats' own order
  std::size_t type = 0;            // the chosen type's place among them
  std::optional<std::string_view> type_note;
  TypeExtra type_extra = TypeExtra::None;
  bool inches = false;
  bool cut_text = false;
  std::optional<std::string> split_label;  // with at least one pause only
  bool split_warning = false;
  // Needle plan column.
  bool single_needle = false;
  std::optional<std::string> rethread_note;
  std::optional<std::string> steps_note;
  std::vector<PlanRow> plan;
  bool pause_note = false;
  // Footer.
  std::optional<std::string> failing;
  std::string primary;
  friend bool operator==(const View&, const View&) = default;
};

// The sheet for one frame, from the App's export choices, its front design, stitch plan
// and checks, the library's units, and `stops`: this frame's needle plan.
View view(const App& app, std::span<const production::NeedleStop> stops);

// ---- what the clicks change ----

// A machine row: the machine and its usual file type, even when it was chosen already.
void pick_machine(App& app, const production::Machine& preset);
// A file type: the type only, so any machine goes with any type.
void pick_type(App& app, formats::Format format);
// After the three sewing controls were drawn over the design's record: a record that
// differs in any of its six fields from `before` marks the document changed.
void end_sewing_edit(App& app, const design::params::Sewing& before);
// "Review": the Checks tab on the left, and the sheet closes.
void review(App& app);

}  // namespace export_form
}  // namespace tavelo::app
