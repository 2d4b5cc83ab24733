#include "app/state/panels/rail_model.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/state/core/app.hpp"
#include "app/state/canvas/hit_snap.hpp"
#include "production/library.hpp"
#include "zorl/product/product.hpp"

namespace tavelo::app {
namespace rail {

namespace {
namespace rail_detail {

constexpr std::array<Row, row_count> table{{
    {Tool::Select, "cursor", true, "Select", "tool.select", "Select and transform"},
    {Tool::Points, "nodes", true, "Points", "tool.points", "Edit points and curves"},
    {Tool::Stitches, "needle", true, "Stitches", "tool.stitches", "Edit single stitches"},
    {Tool::Run, "stitch_run", false, "Run", "tool.run", "Run stitch: outlines and detail"},
    {Tool::Satin, "stitch_satin", false, "Satin", "tool.satin", "Satin column: borders and strokes"},
    {Tool::Width, "tool_width", false, "Width", "tool.width", "Width: shape a satin's width along it"},
    {Tool::Fill, "stitch_fill", false, "Fill", "tool.fill", "Fill area: large shapes"},
    {Tool::Shape, "shapes", true, "Shapes", "tool.shape", "Shapes: rectangle, ellipse, polygon, star"},
    {Tool::Text, "text", true, "Text", "tool.text", "Lettering"},
    {Tool::Angle, "tool_direction", false, "Direction", "tool.angle",
     "Stitch direction tool: drag a line the stitches should follow"},
    {Tool::Measure, "ruler", true, "Measure", "tool.measure", "Measure a distance"},
    {Tool::Pan, "pan", true, "Hand", "tool.pan", "Hand: pan the view"},
    {std::nullopt, "magic_wand", true, "Auto", "design.auto_digitize", "Auto-digitize artwork"},
    {std::nullopt, "seal", true, "Patch", "object.new_patch", "Patch or applique"},
}};
// Where each group starts in the table, and its end.
constexpr std::array<std::size_t, group_count + 1> starts{0, 3, 9, 12, 14};

// The room kept beside the buttons out of the panel's height: 33 and 28 points.
constexpr float kept = 61.0f;
constexpr float roomy_button = 46.0f;
constexpr float least_button = 26.0f;
constexpr float most_compact_button = 34.0f;

}  // namespace rail_detail
}  // namespace

std::span<const Row> rows() { return rail_detail::table; }

std::span<const Row> group(std::size_t g) {
  if (g >= group_count) return {};
  const std::size_t from = rail_detail::starts[g];
  return std::span<const Row>(rail_detail::table).subspan(from, rail_detail::starts[g + 1] - from);
}

Sizing sizing(float available_height) {
  using namespace rail_detail;
  const float h = available_height - kept;
  const auto n = static_cast<float>(table.size());
  if (h >= roomy_button * n) return {roomy_button, true};
  // NaN room (no layout yet) gets the least size rather than a NaN button.
  return {std::clamp(std::isnan(h) ? least_button : h / n, least_button, most_compact_button), false};
}

std::string_view name(const Row& row) {
  const std::string_view before = row.hover.substr(0, row.hover.find(':'));
  return before.empty() ? row.label : before;
}

bool active(const App& app, const Row& row) {
  if (row.tool) {
    // While a fill's guide is drawn the Run tool is the pen, not the person's choice.
    if (*row.tool == Tool::Run && app.front.guide_for.has_value()) return false;
    return app.tool == *row.tool;
  }
  if (row.command == "design.auto_digitize") return app.sheet == SheetKind::AutoDigitize;
  return app.sheet == SheetKind::Patch;
}

}  // namespace rail

namespace snap {

namespace {
namespace snap_detail {

// The library's switch named `flag`, as the library is given (read-only or not).
template <class Library>
auto flag_of(Library& l, std::string_view flag) -> decltype(&l.snap_grid) {
  if (flag == "snap_grid") return &l.snap_grid;
  if (flag == "snap_points") return &l.snap_points;
  if (flag == "snap_objects") return &l.snap_objects;
  if (flag == "snap_hoop") return &l.snap_hoop;
  if (flag == "snap_guides") return &l.snap_guides;
  if (flag == "snap_art") return &l.snap_art;
  return nullptr;
}

constexpr std::string_view prefix = "snap:";

}  // namespace snap_detail
}  // namespace

std::string item_id(const Target& target) { return fmt::format("{}{}", snap_detail::prefix, target.label); }

bool checked(const production::Library& library, const Target& target) {
  const production::On* on = snap_detail::flag_of(library, target.flag);
  return on != nullptr && on->value;
}

double grid_step(float zoom) { return canvas::snap_step(zoom); }

std::string toggle_label(bool on, Tool tool, float zoom) {
  if (!on) return "Snap off";
  if (tool == Tool::Select) return "Snap";
  return fmt::format("Snap {} mm", grid_step(zoom));
}

std::string toggle_hover(Tool tool, float zoom) {
  // Linux keyboards have no Option key: the same key is Alt.
  if (tool == Tool::Select) {
    return fmt::format(
        "Moving snaps the selection's edges and centre to other objects, the hoop's centre lines and edges, "
        "guides and the grid, within 7 pixels. Hold {} to move freely, Alt with an arrow to go on to the next.",
        "Ctrl");
  }
  return fmt::format(
      "Corners land on a {} mm grid; every point lands on nearby points. Curve points, handles and bends skip "
      "the grid, so curves stay smooth. Zoom in for a finer grid, down to 0.1 mm. Hold {} to place freely.",
      grid_step(zoom), "Ctrl");
}

void flip(App& app) { app.snap = !app.snap; }

void pick(App& app, std::string_view id) {
  if (!id.starts_with(snap_detail::prefix)) return;
  const std::string_view label = id.substr(snap_detail::prefix.size());
  const auto* target = std::ranges::find(targets, label, &Target::label);
  if (target != targets.end()) {
    if (production::On* on = snap_detail::flag_of(app.library, target->flag)) *on = !*on;
  }
  // The switch counts in memory whether or not the file takes it; the log keeps why not.
  if (const Status saved = app.store_library(); !saved && app.product != nullptr) {
    app.product->log(fmt::format("snap: the library was not saved ({})", saved.error().message));
  }
}

}  // namespace snap
}  // namespace tavelo::app
