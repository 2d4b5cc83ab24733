// The options bar's values and what a change of them does: the record the bar compares
// before and after it is drawn, the style and title of each tool, the frame's steps
// round the drawing (the first target loaded, the records built, the change handed to
// every target) and the bar's small texts. Pure over the state; the panel draws.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ids.hpp"
#include "design/paths/parametric.hpp"
#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "production/units.hpp"

namespace tavelo::design {
struct Design;
struct EmbObject;
}  // namespace tavelo::design

namespace tavelo::app {
class App;
enum class Tool : std::uint8_t;

// What the bar edits for the next object and hands to the selected ones: equal only when
// every member is, so a NaN anywhere never equals anything.
struct BarValues {
  design::params::Params params;
  design::paths::ShapeSpec spec;
  ThreadIndex color{0};
  bool outline = false;
  design::params::Style style = design::params::Style::Run;
  friend bool operator==(const BarValues&, const BarValues&) = default;
};

// Writes into `object` the members in which `now` differs from `old`: the style (or the
// shape between closed path and area when `outline` changed, then a style its kind
// allows), the changed stitch parameters on top, the thread, and a pristine parametric
// shape's new outline and name; its stitches are always dropped.
void apply_bar_change(design::EmbObject& object, const BarValues& old, const BarValues& now);

namespace bar {

// The style the tool makes: the line style for Run (and Shape with outlines), the fill
// style for Fill (and Shape), Satin, SatinFill for Text, Run for the others.
design::params::Style tool_style(Tool tool, design::params::Style line_style, design::params::Style fill_style,
                                 bool shape_outline);
// The bar's first word for the tool; "Fill guide" while a fill's guide is drawn.
std::string_view tool_title(Tool tool, bool drawing_guide);
// Whether the tool reaches the object: Run paths sewn Run, Bean or Zigzag; Satin paths
// and columns sewn Satin; Fill areas; Shape closed paths and areas; Text lettering.
bool reaches(Tool tool, const design::EmbObject& object);

// The record as the state holds it now.
BarValues values_of(const App& app);
// The new-object values made safe to compare: the parameters validated and a star depth
// that is not a number set to its floor. Otherwise a NaN would make every frame's two
// records differ and rewrite every target.
void settle(App& app);

// "Editing {name}" for one target that exists, "{n} shapes" for more, none otherwise.
std::optional<std::string> editing_label(const design::Design& design, std::span<const ObjectId> targets);
// The first target exists, has shape settings and still has the outline they drew.
bool pristine_first(const design::Design& design, std::span<const ObjectId> targets);

// What the body is drawn from, worked out before it: the frame's targets, the record
// before the body and the body's inputs.
struct Frame {
  std::vector<ObjectId> targets;
  BarValues old;
  std::optional<std::string> editing;
  bool pristine = false;
  bool inches = false;
};
// The steps before the body: sync, targets (none while a guide is drawn), the first
// target loaded into the new-object values, sync again with its parameters put back,
// the values settled and recorded.
Frame begin(App& app);
// The steps after it: when there are targets and the values changed, every target takes
// the change and the document is marked edited once. Answers whether it was.
bool finish(App& app, const Frame& frame);

// ---- the Shapes tool's star ----

// The least inner depth in percent: 100 × the engine's floor for these shape settings (5 for a
// straight star, higher for a curved one so its inner points cannot cross).
double star_floor(const design::paths::ShapeSpec& star);
// "Curved sides" set to `curved`, the depth raised to the floor of the new setting.
void set_curved(design::paths::ShapeSpec& star, bool curved);

// ---- the Measure tool's readout ----

struct MeasureEntry {
  std::string_view name;  // "Length", "Angle", "Across", "Down"
  std::string value;
  friend bool operator==(const MeasureEntry&, const MeasureEntry&) = default;
};
// The segment's length, its angle counter-clockwise from the right (Y grows downwards),
// and its extent across and down: lengths "{:.1} mm" or "{:.2} in", the angle "{:.1}°".
std::array<MeasureEntry, 4> measure_readout(std::pair<geom::Pt, geom::Pt> segment, production::Units units);

// ---- fixed texts ----

inline constexpr std::string_view editing_hover =
    "Changes here apply to the selected shape and to the next ones you make. Press Esc to deselect first to change "
    "only new shapes.";
inline constexpr std::string_view new_shapes_only = "New shapes only";
inline constexpr std::string_view new_shapes_only_hover =
    "The selected shape was drawn or reshaped by hand, so changing its shape settings won't redraw it.";
inline constexpr std::string_view select_hint = "Click to select, drag for a marquee, double-click to edit points.";
inline constexpr std::string_view text_hint = "Click the fabric to place text, then type it in the panel on the right.";
inline constexpr std::string_view measure_hint = "Drag between two points on the fabric.";

// The hover text of a point-kind segment: how to get the other kind of point.
std::string point_kind_hover(bool curve);
// The display names of the eleven styles, in style order.
std::string_view style_display_name(design::params::Style style);

}  // namespace bar

// The selected objects of the front design, in design order, that the active tool
// reaches: the ones a change in the options bar is handed to.
std::vector<ObjectId> bar_targets(const App& app);

}  // namespace tavelo::app
