/*
 * Chooses the canvas help line in two steps. help_facts reads the app and copies what matters into
 * a plain HelpFacts; help_text then picks the wording from those facts alone, without touching the
 * app. The first match wins, so the checks in help_text run from the most pressing state (a
 * selection under Select, a hint, a pick, a guide curve) down to the active tool. Run, Satin and
 * Fill share drawing_text, which depends mainly on how many points are down.
 */
#include "app/state/canvas/help_line.hpp"

#include <fmt/format.h>

#include <string_view>
#include <variant>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas/glyph_boxes.hpp"
#include "app/state/canvas/canvas_rules.hpp"
#include "app/state/documents/edit_ops.hpp"

namespace tavelo::app {
namespace canvas {

namespace {
namespace help_detail {

// A fragment set in the middle of other sentences, hence no full stop. It names the way to get the
// kind of point a plain click does not give.
std::string corner_phrase(const HelpFacts& f) {
  if (f.curve_points) return fmt::format("{}-click for a corner", "Alt");
  return "right-click for a curve point, drag to pull out handles";
}

// Called just for Run, Satin and Fill, so the default stands for Fill. The views refer to string
// literals and stay valid after the return.
std::string_view drawing_tool(Tool tool) {
  switch (tool) {
    case Tool::Run: return "Run stitch";
    case Tool::Satin: return "Satin column";
    default: return "Fill area";
  }
}

// 0 and any number above 3 both read as Rectangle.
std::string_view shape_word(std::uint8_t kind) {
  switch (kind) {
    case 1: return "Ellipse";
    case 2: return "Polygon";
    case 3: return "Star";
    default: return "Rectangle";
  }
}

// The drawing tools' rows, in the table's order; the Satin rows are tried outline stage
// first, then two edges while points are down, then by the point count.
std::string drawing_text(const HelpFacts& f) {
  const std::string_view name = drawing_tool(f.tool);
  const std::size_t n = f.points;
  const bool satin = f.tool == Tool::Satin;
  // Tests whether the stage is open, not whether lines exist: with none drawn yet the text says "0
  // so far".
  if (satin && f.outline_lines) {
    return fmt::format(
        "Outline satin: drag lines across the outline where the stitches run ({} so far; the first and last are "
        "its ends). Return makes the satin, Backspace removes the last line, Esc starts again.",
        *f.outline_lines);
  }
  if (satin && n > 0 && f.two_edges) {
    return fmt::format("{}: {} points, one edge then the other. Double-click or Enter to finish.", name, n);
  }
  // The fewest points that make a shape: three for an area, two for a line or column. With 2
  // points Fill still says "Keep clicking", while Run already offers to finish.
  const std::size_t bound = f.tool == Tool::Fill ? 3 : 2;
  if (n > 0 && n < bound) {
    return fmt::format("{}: {} point{}. Keep clicking, {}.", name, n, n == 1 ? "" : "s", corner_phrase(f));
  }
  if (n >= bound) {
    if (satin) return fmt::format("{}: {} points. Double-click or Enter to finish, Backspace removes the last point.", name, n);
    return fmt::format("{}: {} points. Click the first point to close it, or double-click to finish.", name, n);
  }
  // No points are down from here on, so these are the opening instructions. An outline takes
  // precedence over two edges when both are set.
  if (satin) {
    if (f.outline) return fmt::format("Outline satin: draw the column's outline, {}, and click the first point to close it.", corner_phrase(f));
    if (f.two_edges) return fmt::format("Satin column: click one edge then the other, across the column, {}.", corner_phrase(f));
    return fmt::format("Satin column: click along the middle of the column, {}. For a filled shape use Fill or Shapes.",
                       corner_phrase(f));
  }
  return fmt::format("{}: click to place points, {}. Shift locks angles.", name, corner_phrase(f));
}

}  // namespace help_detail
}  // namespace

std::optional<std::string> help_text(const HelpFacts& f) {
  using namespace help_detail;
  // With a selection the Select tool shows the layout readout, whatever hint is set.
  if (f.tool == Tool::Select && f.selected) return std::nullopt;
  // A hint replaces the pick, guide curve and tool texts below.
  if (f.hint) return *f.hint;
  // The condition asks whether a pick is under way; the value inside says which end. A start pick
  // holds false and still gets its text.
  if (f.picking) return fmt::format("Click where this object should {}. Esc cancels.", *f.picking ? "end" : "start");
  // Must come before the tool switch, because the draft's points now belong to the guide curve and
  // a drawing tool would describe them as its own.
  if (f.drawing_guide) {
    if (f.points >= 2) return "Guide curve: double-click or Enter to finish it. Esc cancels.";
    return fmt::format("Draw the curve the fill rows should follow: click points, {}.", corner_phrase(f));
  }
  switch (f.tool) {
    case Tool::Select: return std::nullopt;
    case Tool::Points:
      if (!f.selected) return "Click a shape to edit its points.";
      // Letters come before the general text, since a lettering object is adjusted letter by
      // letter rather than through points and handles.
      if (f.letter_boxes) return "Click a letter to adjust it, or drag it into place. Esc returns to Select.";
      return fmt::format(
          "Drag points, handles, or the curve itself to bend it. Double-click a point to switch corner and curve, or "
          "the curve to add one. {}-drag a handle for a sharp corner.",
          "Alt");
    case Tool::Stitches:
      if (!f.selected) return "Click an object to edit its stitches one by one.";
      return "Click or drag across stitches to select them. Drag to move, double-click a line to add a stitch, "
             "Backspace deletes.";
    case Tool::Run:
    case Tool::Satin:
    case Tool::Fill: return drawing_text(f);
    case Tool::Width:
      if (f.width_target) {
        return fmt::format(
            "Drag a stop's edge to set its width, its middle to move it. Click the satin to add a stop, {}-click one "
            "to remove it. - and = change the width.",
            "Alt");
      }
      return "Width: click a satin to shape its width along it.";
    case Tool::Shape:
      return fmt::format("{}: drag out its size. Shift keeps it even, {} draws from the centre, a click makes a 10 mm one.",
                         shape_word(f.shape_kind), "Alt");
    case Tool::Text: return "Click the fabric where the text should start.";
    case Tool::Angle:
      if (f.direction_targets) {
        return "Stitch direction: drag a line the way the stitches should run, or turn the diamond handle. Shift "
               "snaps to 15°, [ and ] turn it 1°.";
      }
      return "Stitch direction: drag a line across a fill, the way its stitches should run. Shift snaps to 15°.";
    case Tool::Measure:
      return "Measure: drag between two points. They snap to the grid and to shape points; Shift locks the angle.";
    case Tool::Pan: return "Drag to move around the hoop.";
  }
  // Reached just for a Tool value that no case names.
  return std::nullopt;
}

HelpFacts help_facts(const App& app) {
  const Doc& d = app.front;
  HelpFacts f;
  f.tool = app.tool;
  f.selected = !d.selection.empty();
  f.hint = app.canvas_hint;
  // The pair's second value is true for the exit; without a pick the fact stays empty.
  if (d.point_pick) f.picking = d.point_pick->second;
  f.drawing_guide = d.guide_for.has_value();
  f.points = d.draft.points.size();
  f.two_edges = app.satin_two_edges;
  f.outline = app.satin_outline;
  // Left empty unless the outline stage is open, because drawing_text takes a present count, even
  // 0, as the sign of that stage.
  if (d.satin_outline) f.outline_lines = d.outline_lines.size();
  // The tool is tested first, so the glyph boxes are not worked out while another tool is active.
  f.letter_boxes = app.tool == Tool::Points && !glyph_boxes(app).empty();
  f.curve_points = canvas_state(app).new_point_kind == 1;
  // Carries the enum's number over unchanged, so the order of its values must match the cases in
  // shape_word.
  f.shape_kind = static_cast<std::uint8_t>(app.new_spec.kind);
  // This and the direction targets are looked up just for the tool whose text reads them, and stay
  // false otherwise.
  if (app.tool == Tool::Width) f.width_target = width_target(app);
  if (app.tool == Tool::Angle) f.direction_targets = !direction_targets(app).empty();
  return f;
}

}  // namespace canvas
}  // namespace tavelo::app
