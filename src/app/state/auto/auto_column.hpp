// What the auto-digitize sheet's settings column and colour list decide without drawing:
// the colour counts, the patch block's rules and finished size, the notes, the colour
// rows with their menus, the requests the list collects in a frame and their upkeep of the
// stored options, and the thread picker's candidates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/auto/auto_state.hpp"
#include "autodigitize/options/analysis.hpp"
#include "autodigitize/options/options.hpp"
#include "base/rgb.hpp"
#include "design/design.hpp"
#include "design/records.hpp"
#include "production/palettes.hpp"
#include "production/units.hpp"

namespace tavelo::app {
class App;
namespace auto_ {

// The library's preferred thread chart (the one chosen in setup, else the first), from
// the charts the window keeps between frames: the column draws every frame, and reading
// the built-in charts afresh each time would be work for nothing. None without charts.
const production::Palette* preferred_chart(App& app);

// ---- the settings column ----

inline constexpr std::uint32_t most_colours = 15;

// The count "Thread colours" starts from when the automatic count is unticked: 6 without
// a preview, else the colours the analysis arrived at, 1 to `most_colours`.
std::uint32_t starting_colour_count(const std::optional<Preview>& preview);
// A value typed or dragged into "Thread colours" as it is stored: rounded, 1 to
// `most_colours`; one that is not a number keeps `stored`.
std::uint32_t thread_colours(double value, std::uint32_t stored);

// The Patch block shows with a preview when the patch choice is on or the analysis found
// the artwork patch-like.
bool patch_block_shown(const std::optional<Preview>& preview, const autodigitize::AutoOpts& opts);
// The patch choice a tick of "Make it a twill patch" stores: automatic, or off.
autodigitize::PatchMode patch_mode_for(bool ticked);
// "Faux merrow" is chosen unless the border is satin.
bool border_is_merrow(const autodigitize::AutoOpts& opts);
void set_border(autodigitize::AutoOpts& opts, bool merrow);

// "{w} × {h} mm" with one decimal, or in inches with two, of the design's box; an empty
// box measures 0 × 0.
std::string finished_size(const design::Design& design, production::Units units);
// The colour filling the found patch, when the analysis found one.
std::optional<Rgb> patch_fill(const autodigitize::Analysis& analysis);

// The note on cells denser than the machine likes; none for 0.
std::optional<std::string> dense_note(std::size_t cells);
// What is worth knowing about the preview: the digitizer's notes, then the dense note.
// Nothing unless the preview is current.
std::vector<std::string> worth_knowing(const AutoState& state);
// The note on the Stitches section, naming the chart the threads come from (none: empty).
std::string stitches_note(std::string_view chart);

// ---- the colour list ----

using autodigitize::ColourIndex;

// Two colours count as one for the list's upkeep: CIEDE2000 below 10.
bool same_colour(Rgb a, Rgb b);
// The RGB of a found colour.
Rgb found_rgb(const autodigitize::Analysis& analysis, ColourIndex index);

// One row of the list.
struct ColourRow {
  ColourIndex index = 0;
  Rgb colour{};           // the found colour
  design::Thread thread;  // the thread it is sewn with
  std::string label;      // the thread's text, or what is said of an unsewn colour
  bool unsewn = false;
  bool background = false;  // unsewn as the background
};
// The rows in index order: a gradient group's later members have none; a colour has one
// when it is unsewn, a part's colour, the thread of a lifted word or a twill patch's border.
std::vector<ColourRow> colour_rows(const autodigitize::Analysis& analysis);
// The colours another may be sewn as part of, ascending: not unsewn, and a part's colour
// or a lifted word's thread.
std::vector<ColourIndex> merge_targets(const autodigitize::Analysis& analysis);

// An entry of a row's menu.
struct MenuEntry {
  std::string id;
  std::string label;
};
inline constexpr std::string_view pick_id = "pick";
inline constexpr std::string_view merge_menu_id = "merge";
inline constexpr std::string_view drop_id = "drop";
// The "Sew it as part of" entries of colour `index`: every target but itself.
std::vector<MenuEntry> merge_entries(const autodigitize::Analysis& analysis, std::span<const ColourIndex> targets,
                                     ColourIndex index);
// The colour a "merge:" id names: the decimal after it, a leading "+" allowed; none for
// any other id, a number that overflows or one followed by anything.
std::optional<std::size_t> merge_index(std::string_view id);

// What the list's rows asked for in one frame, at most one of each.
struct ColourRequests {
  std::optional<autodigitize::ColourEdit> edit;
  std::optional<Rgb> sew_again;
  std::optional<Rgb> picker;
  bool background = false;
};
// What a chosen menu id of the row for `row` asks: a picker, a merge into the named
// colour, a drop; ids that name nothing are ignored.
void menu_request(ColourRequests& requests, const autodigitize::Analysis& analysis, const ColourRow& row,
                  std::string_view id);
// Applies the frame's requests in order: the new edit appended, the sew-again removing
// the drops and merges of that colour, the background sewn, the picker opened for a
// colour with an empty search.
void apply_requests(autodigitize::AutoOpts& opts, AutoState& state, const ColourRequests& requests);
// What the open picker answered: a thread replaces the picked colour's chosen thread and
// closes the picker; "Close" only closes it.
void apply_pick(autodigitize::AutoOpts& opts, AutoState& state, const std::optional<design::Thread>& thread, bool close);

// ---- the thread picker ----

inline constexpr std::size_t picker_rows = 40;

struct Candidate {
  const production::PaletteThread* entry = nullptr;
  double delta = 0.0;  // CIEDE2000 from the picked colour
};
// The chart's threads whose name or code holds the query (both in lower case; an empty
// query holds in all), nearest first, equal differences in chart order, at most
// `picker_rows`.
std::vector<Candidate> picker_candidates(const production::Palette& chart, Rgb colour, std::string_view query);
// "{code} {name}  (ΔE {whole difference})".
std::string candidate_text(const Candidate& candidate);

}  // namespace auto_
}  // namespace tavelo::app
