// The sequence list's pure pieces: the colour blocks of a design, what one object's row
// says (tip, badge, shown and locked, stitch count), the filter, the summary and issue
// texts, the needle map, the plan of a row's small picture, and the step that applies
// what the person did in the list once its last row is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/core/app.hpp"
#include "base/ids.hpp"
#include "base/rgb.hpp"
#include "design/design.hpp"
#include "diagnostics/diagnostics.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace sequence {

// A run of consecutive objects sewn in one thread: positions in the object list, `end`
// exclusive.
struct ColourBlock {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const ColourBlock&, const ColourBlock&) = default;
};
// Every object, cut lines and references included, falls in exactly one block; a block
// ends where the next object's thread index differs. No objects, no blocks.
std::vector<ColourBlock> colour_blocks(std::span<const design::EmbObject> objects);

// ---- one row ----

// What the row's eye and lock show: for an ordinary object `visible` and `seq.locked`;
// for a role its `hidden` flag reversed, and for a reference its `unlocked` flag
// reversed (a cut line is never locked).
struct RowFlags {
  bool shown = false;
  bool locked = false;
  friend bool operator==(const RowFlags&, const RowFlags&) = default;
};
RowFlags row_flags(const design::EmbObject& object);
// The icon of the most telling sewing setting: "hand_palm" (stops after it), "needle"
// (hand-edited stitches), "link" (in a group), "branch"; empty when none applies.
std::string_view badge_icon(const design::EmbObject& object);
// "{name}: {style}, {shape}" in lower case with the further clauses after "; ", or for
// a cut line or reference what it is and that it is never sewn.
std::string row_tip(const design::EmbObject& object);
// "; in an array of {n}, sewn {order}" for a member of an array, else "; its stages sew
// together with the others'" for a member of a stage group, else nothing.
std::string array_clause(const design::Design& design, ObjectId id);
// The needle points of the object's cached blocks; 0 while none are cached.
std::uint64_t stitch_count(const design::EmbObject& object);

// ---- the filter ----

// The text trimmed of blanks at both ends, in lower case.
std::string filter_key(std::string_view text);
// An empty key matches everything; otherwise the object's name or its style's name
// must hold the key, both in lower case.
bool matches(const design::EmbObject& object, std::string_view key);

// ---- texts above the list ----

// "{n} objects, {b} colour blocks, {p} stops", each word singular for exactly one, the
// stops part left out without pauses.
std::string summary_text(std::size_t objects, std::size_t blocks, std::size_t pauses);

// The pill beside the page switch: the errors when there are any, else the warnings.
struct IssuePill {
  std::size_t count = 0;
  bool error = false;
  std::string text;  // the count in plain digits
  std::string tip;   // "2 errors in Checks"
  friend bool operator==(const IssuePill&, const IssuePill&) = default;
};
std::optional<IssuePill> issue_pill(std::span<const diagnostics::Warning> warnings);

// Thread index to needle from a needle plan, the later stop winning; empty on a
// single-needle machine (fewer than 2 needles).
using NeedleMap = std::map<ThreadIndex, std::uint8_t>;
NeedleMap needle_map(std::span<const production::NeedleStop> stops, std::uint8_t needle_count);

// ---- the row's picture and the block's colour bar ----

// 0.2126 R + 0.7152 G + 0.0722 B over channels 0..255.
float brightness(Rgb colour);
// The thread colour as the picture draws it: lightened by 45 % towards white in a dark
// theme when darker than 70; a bright colour (above 200) in a light theme gets a
// contrast outline.
struct ThumbInk {
  Rgb colour;
  bool contrast = false;
  friend bool operator==(const ThumbInk&, const ThumbInk&) = default;
};
ThumbInk thumb_ink(Rgb thread, bool dark);
// Whether the colour bar needs its outline to stand out from the panel: above 200 in a
// light theme, below 50 in a dark one.
bool bar_outline(Rgb thread, bool dark);
// Long paths keep every k-th point: 1 below 64 points, n / 64 from there.
std::size_t thin_step(std::size_t points);

struct ThumbPoint {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const ThumbPoint&, const ThumbPoint&) = default;
};
// The picture in screen points: the thinned paths (a closed one with its first point
// again at the end) and the fill as one-pixel horizontal spans by the even-odd rule.
struct ThumbPlan {
  struct Line {
    std::vector<ThumbPoint> points;
    bool closed = false;  // a closed path of more than 2 points: outlined, not stroked
  };
  struct Span {
    float y = 0.0f;
    float x0 = 0.0f;
    float x1 = 0.0f;
  };
  std::vector<Line> lines;
  std::vector<Span> spans;
};
// None when the paths hold no points or their box is below 0.01 mm on both sides: the
// row shows the kind icon instead. `pixel` is one physical pixel in points.
std::optional<ThumbPlan> thumb_plan(std::span<const design::Polyline> paths, ThumbPoint box_min, ThumbPoint box_max,
                                    float pixel);

// ---- what the person did, applied after the list ----

// At most one of each kind per frame; a later one of a kind replaces the earlier.
struct Pending {
  struct Click {
    ObjectId id;
    bool additive = false;
  };
  struct Drop {
    std::size_t from = 0;
    std::size_t to = 0;
  };
  struct BlockMove {
    std::size_t block = 0;
    bool later = false;
  };
  std::optional<ObjectId> hover;
  std::optional<Click> click;
  std::optional<ObjectId> double_click;
  std::optional<ObjectId> eye;
  std::optional<ObjectId> lock;
  std::optional<Drop> drop;
  std::optional<BlockMove> block_move;
};

// Moves the object at `from` to `to` (the end when beyond it); false, changing
// nothing, when `from` is past the list, names a cut line or reference (never dragged,
// so the list changed under the drag) or equals `to`.
bool move_object(design::Design& design, std::size_t from, std::size_t to);
// Swaps colour block `block` with the one after it (later) or before it; false,
// changing nothing, when that neighbour does not exist in the list as it is now.
bool move_block(design::Design& design, std::size_t block, bool later);

// In order: hover, click, double-click, eye, lock, drop, block move. The edits mark the
// document changed; none drops a cached stitch, as order, visibility and locks change
// only the plan.
void apply_pending(App& app, const Pending& pending);

}  // namespace sequence
}  // namespace tavelo::app
