// The stitch layer of the design canvas: the planned stitches as quads of thread width,
// jumps, needle penetrations, the density map, pins for trims, stops and colour changes,
// and the sew-out needle.
//
// The layer keeps what it built between frames, in steps, so that a frame in which
// nothing changed hands the same batches over and does no work of its own:
// - the walk of the stitch records into segments (block colours, stage kinds, jumps,
//   pins, density cells), redone only when the plan, the show switches or the theme
//   change;
// - the stitches as a stroke set in the records' own units, one stroke a quad, which
//   every view draws through its scale and offset with the thread's width at its zoom:
//   built with the walk, and neither a pan nor a zoom builds it again;
// - the penetration marks and the density cells as a screen mesh, built for a view (a
//   pan that stays within the canvas's size draws them moved by an offset instead).
// A new sew-out position rewrites only the strokes and marks of the records between the
// old and the new position.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "app/state/core/canvas_view.hpp"
#include "pattern/pattern.hpp"
#include "stitch/plan/survey/survey.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/theme/color.hpp"

namespace zorl::gui {
class Context;
}
namespace zorl::theme {
struct Tokens;
}

namespace tavelo::app::canvas {

namespace gui = zorl::gui;
using Color = zorl::theme::Color;

// The View > Show switches the stitch layer reads.
struct StitchShow {
  bool stitches = true;
  bool shading = true;
  bool stages = false;
  bool penetrations = false;
  bool jumps = false;
  bool density = false;
  bool commands = false;  // trims, stops and colour changes
  friend bool operator==(const StitchShow&, const StitchShow&) = default;
};

// What one frame of the layer draws from. The plan is named by its document and its
// generation: a plan that changes gets a new generation.
struct StitchSource {
  const pattern::Pattern* plan = nullptr;
  std::uint64_t document = 0;
  std::uint64_t generation = 0;
  const stitch::plan::DensityMap* density = nullptr;
  std::optional<std::size_t> sewn;  // the sew-out position while sew-out mode is on
  StitchShow show;
};

// The theme colours the layer paints with: those in force, and `tavelo-denim`'s text,
// which trims and colour changes use whatever the theme.
struct StitchInk {
  Color accent;
  Color on_accent;
  Color denim_text;
  friend bool operator==(const StitchInk&, const StitchInk&) = default;
};
StitchInk stitch_ink(const zorl::theme::Tokens& in_force, const zorl::theme::Tokens& denim);

// The penetration marks show from this zoom on: the single-precision number just below 2.5.
inline const float penetration_zoom = std::nextafter(2.5f, 0.f);
// The thread width on screen at a zoom: 0.38 mm, held to 0.9 .. 40 points.
float thread_width(float zoom);

// Appends one quad from a to b, `width` wide, unless its bounding box misses `cull` or it
// is shorter than 0.01 point.
void add_segment(const gui::Rect& cull, gui::shape::Mesh& mesh, gui::Vec2 a, gui::Vec2 b, float width, Color colour);

// How often the layer did each kind of work, for tests and benchmarks.
struct StitchBuilds {
  std::uint64_t segments = 0;   // walks of the stitch records
  std::uint64_t meshes = 0;     // stroke sets of the stitches
  std::uint64_t recoloured = 0; // records rewritten for a new sew-out position
  std::uint64_t shifted = 0;    // frames drawn moved by a pan alone
  std::uint64_t views = 0;      // new views (a zoom) drawing the strokes kept
  std::uint64_t marks = 0;      // screen meshes of the penetrations and density cells
  friend bool operator==(const StitchBuilds&, const StitchBuilds&) = default;
};

// The layer's memory, one per window (the front document's plan is what it shows).
class StitchDisplay {
 public:
  StitchDisplay();
  ~StitchDisplay();
  StitchDisplay(const StitchDisplay&) = delete;
  StitchDisplay& operator=(const StitchDisplay&) = delete;

  // Paints the layer with the canvas painter through the frame's view, rebuilding only
  // what the source, the ink or the view made stale.
  void paint(gui::Context& ctx, const gui::Painter& painter, const View& view, const StitchSource& source,
             const StitchInk& ink);

  const StitchBuilds& builds() const { return builds_; }
  // The stitches' strokes with the view and offset last handed over, and the batches of
  // the penetration marks.
  gui::shape::SharedStrokes stitch_strokes() const;
  std::shared_ptr<const std::vector<gui::shape::Mesh>> penetration_batches() const;
  // What the marks were last drawn moved by: a pan since they were built.
  gui::Vec2 offset() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  StitchBuilds builds_;
};

// The most vertices one batch of marks holds (a whole number of quads below 65,536).
inline constexpr std::size_t batch_vertices = 65'532;

}  // namespace tavelo::app::canvas

namespace tavelo::app {
class App;
}
namespace tavelo::app::canvas {

// The frame's layers of the front document, each at its step of the canvas frame: the
// stitches (`denim` is the `tavelo-denim` theme's record, whatever theme is in force),
// the role lines, and the ghost of the open sheet.
void paint_stitch_layer(App& app, gui::Context& ctx, const gui::Painter& painter, const View& view,
                        const zorl::theme::Tokens& in_force, const zorl::theme::Tokens& denim);
void paint_role_layer(const App& app, const gui::Painter& painter, const View& view, const zorl::theme::Tokens& in_force);
void paint_ghost_layer(App& app, const gui::Painter& painter, const View& view, const zorl::theme::Tokens& in_force);

// The layer's source and the ghost's inputs as the front document gives them.
StitchSource stitch_source(const App& app);

}  // namespace tavelo::app::canvas
