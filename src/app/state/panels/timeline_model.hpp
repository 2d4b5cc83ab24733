// The timeline's figures about the front design and the chips that show them: what each
// chip reads, how the chips fold away when the bar is short of room, and what a click on
// one does. The figures are worked out once per plan and kept; the chips are cheap texts
// over them, built afresh every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/records.hpp"
#include "geom/geom.hpp"
#include "production/units.hpp"

namespace tavelo::pattern {
struct Pattern;
}

namespace tavelo::app {

class App;
struct PlanTally;

namespace timeline {

// What the plan says about the design, in plan order.
struct Figures {
  std::size_t stitches = 0;  // Stitch records
  std::size_t trims = 0;     // Trim records
  std::size_t stops = 0;     // the plan's pauses
  std::size_t colours = 0;   // colour blocks
  double width = 0.0;        // mm, the box of the Stitch and Jump records
  double height = 0.0;       // mm
  bool larger_than_hoop = false;
  double sew_minutes = 0.0;
  friend bool operator==(const Figures&, const Figures&) = default;
};

// Minutes at `speed` stitches a minute (0 counts as 1), plus 4 s per trim and 18 s per
// colour change.
double sew_minutes(std::size_t stitches, std::size_t trims, std::size_t colours, std::uint32_t speed);
// "–" with no stitches, "under 1 min" below a minute, else "~{} min" in whole minutes
// (halves to even).
std::string sew_time_text(std::size_t stitches, double minutes);

// Whether every Stitch record of `plan` lies inside the hoop's sewing field (round hoops as
// ellipses) with the design's box centre `centre` on the hoop's middle; jumps and commands
// put no thread on the fabric. A centre that is not a number (a design with no outline)
// takes the plan's own box centre. The timeline and the Checks page judge by this one test.
bool sewn_in_hoop(const pattern::Pattern& plan, const design::Hoop& hoop, geom::Pt centre);

// The figures of `plan` at `speed`, the hoop test judging the Stitch records as if the
// design's box centre `centre` sat on the hoop's middle (round hoops as ellipses). A
// centre that is not a number (a design with no outline) takes the plan's own box centre.
Figures figures(const pattern::Pattern& plan, const design::Hoop& hoop, geom::Pt centre, std::uint32_t speed);
// The figures of a plan's tally at `speed`.
Figures figures(const PlanTally& tally, std::uint32_t speed);

// What a click on a chip does.
enum class StatAction : std::uint8_t { FitDesign = 0, ToggleMarks = 1, Threads = 2, Checks = 3 };

// One chip: the value drawn stronger, the word after it, the hover text, what a click
// does (none: a plain display) and its place in the folding order (none: never folds).
struct Stat {
  std::string value;
  std::string tip;
  std::string_view label;  // always a literal
  std::optional<StatAction> action;
  std::optional<std::uint8_t> fold;
  friend bool operator==(const Stat&, const Stat&) = default;
};

inline constexpr std::string_view larger_label = "larger than the hoop";

// The chips in table order: stitches, colours, trims, stops (left out with no stops), size
// and sew time.
std::vector<Stat> stats(const Figures& figures, const design::Hoop& hoop, production::Units units,
                        std::uint32_t speed, bool show_marks);

// Points between the bar's items, the player's room (wider while the sew-out is shown)
// and the gap between the player and the chips.
inline constexpr float item_gap = 4.0f;
inline constexpr float player_room = 384.0f;
inline constexpr float player_room_simulating = 424.0f;
inline constexpr float player_gap = 6.0f;

// The width the chips may take of what the bar has left after its switch and separator.
float chip_room(float available, bool simulating);

// Which chips show in `room`, given each chip's width: the foldable ones are hidden in
// their fold order until the rest, each with its gap, fits. Chips that never fold stay,
// even when they alone do not fit.
std::vector<bool> shown(std::span<const Stat> stats, std::span<const float> widths, float room);

// The command a chip's action runs; none for the marks toggle, which the timeline does
// itself.
std::optional<std::string_view> command_of(StatAction action);

// Runs a clicked chip's action: its command by id, or the marks toggle (with a toast
// when it turns them on).
void run(App& app, StatAction action);

// The front document's figures, worked out again only for another document, a new plan,
// another hoop or another machine speed; from the tally a plan made on a worker brought,
// when it came with one for the hoop.
struct Cache {
  std::uint64_t doc = 0;
  std::uint64_t generation = 0;
  design::Hoop hoop;
  std::uint32_t speed = 0;
  Figures figures;
};
const Figures& front_figures(App& app);

}  // namespace timeline
}  // namespace tavelo::app
