/*
 * Works out what the canvas's floating controls show from plain values and the application's
 * state, and draws nothing itself. The selection bar's items come as two lists, and a button item
 * in them finds its icon, label and commands in one constant table. The view toggles have a table
 * too, where a row names a flag that resolves to a reference into App, so reading and flipping
 * reach the same bool. Only that reference and the camera reset let a caller change state through
 * these functions.
 */
#include "app/state/canvas/area_rules.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/state/core/app.hpp"
#include "zorl/product/crash.hpp"
#include <fmt/format.h>

namespace tavelo::app {
namespace canvas {

namespace {
namespace area_rules_detail {

constexpr std::array<BarButton, 6> bar_rows{{
    {BarItem::Duplicate, "copy", "Duplicate", {"edit.duplicate", ""}, "edit.duplicate", 2},
    {BarItem::Ungroup, "link_break", "Ungroup", {"object.ungroup", ""}, "object.ungroup", 1},
    {BarItem::Group, "link", "Group: select and move together", {"object.group", ""}, "object.group", 0},
    {BarItem::EditPoints, "nodes", "Edit points", {"tool.points", "edit.return"}, "tool.points", 2},
    {BarItem::EditStitches, "needle", "Edit stitches one by one", {"tool.stitches", ""}, "tool.stitches", 2},
    {BarItem::Delete, "delete", "Delete", {"edit.delete", ""}, "edit.delete", 2},
}};

}  // namespace area_rules_detail
}  // namespace

std::optional<BarButton> bar_button(BarItem item) {
  for (const BarButton& b : area_rules_detail::bar_rows) {
    if (b.item == item) return b;
  }
  return std::nullopt;
}

// `one_group` counts only from two objects up: a single selected object gets neither Ungroup nor
// Group.
std::vector<BarItem> bar_head(std::size_t count, bool one_group) {
  std::vector<BarItem> out{BarItem::Thread, BarItem::Separator, BarItem::Duplicate};
  if (count >= 2) out.push_back(one_group ? BarItem::Ungroup : BarItem::Group);
  return out;
}

std::vector<BarItem> bar_tail(std::size_t count) {
  std::vector<BarItem> out;
  if (count == 1) {
    out.push_back(BarItem::EditPoints);
    out.push_back(BarItem::EditStitches);
  }
  out.push_back(BarItem::Separator);
  out.push_back(BarItem::Delete);
  return out;
}

std::string hover_text(std::string_view label, std::string_view hint) {
  if (hint.empty()) return std::string(label);
  return fmt::format("{}  ({})", label, hint);
}

// The separator depends on what is already in `out`, not on the position, so an empty first text
// leaves no leading " or ".
std::string joined_hint(std::span<const std::string> texts) {
  std::string out;
  for (const std::string& t : texts) {
    if (t.empty()) continue;
    if (!out.empty()) out += " or ";
    out += t;
  }
  return out;
}

// Walks the design rather than the selection, so the order in which objects were picked does not
// change the answer.
ThreadIndex current_thread(const design::Design& design, std::span<const ObjectId> selection) {
  for (const design::EmbObject& o : design.objects) {
    if (std::find(selection.begin(), selection.end(), o.id) != selection.end()) return o.color;
  }
  return ThreadIndex{0};
}

std::int64_t zoom_percent(double zoom) {
  // Single precision as the pill has always shown it: 0.34 makes exactly 8.5 there.
  const float percent = static_cast<float>(zoom) * 0.25f * 100.0f;
  // Converting a NaN or infinity to an integer is undefined, so both stop here.
  if (!std::isfinite(percent)) return 0;
  return static_cast<std::int64_t>(std::round(percent));
}

std::string zoom_text(double zoom) { return fmt::format("{}%", zoom_percent(zoom)); }

void reset_zoom(zorl::canvas::Camera2d& camera) {
  camera.zoom = camera.clamped(4.0);
  camera.pan = {0.0, 0.0};
}

// A row's position is the N of its "view:N" menu id, so reordering rows changes what an id means.
const std::array<ViewToggle, 8> view_toggles{{
    {"drop_half", "Thread shading  (L)", "view.show.thread_shading", menu::Show::ThreadShading},
    {"needle", "Stitches", "view.show.stitches", menu::Show::Stitches},
    {"stack", "Colour by sewing stage: underlay blue, travel pink, ties orange, applique stages green",
     "view.show.sewing_stages", menu::Show::SewingStages},
    {"crosshair", "Needle penetrations (zoom in to see them)", "view.show.penetrations", menu::Show::Penetrations},
    {"link", "Jumps between objects", "view.show.jumps", menu::Show::Jumps},
    {"cut", "Trims, stops and colour changes", "view.show.commands", menu::Show::Commands},
    {"thermometer", "Density map: amber is dense, red is over the limit", "view.show.density", menu::Show::Density},
    {"nodes", "Shape outlines", "view.show.outlines", menu::Show::Outlines},
}};

// "Density map: amber is dense…" gives "Density map". The first cut needs two spaces before the
// bracket, so "Needle penetrations (zoom in to see them)" stays whole.
std::string_view menu_label(std::string_view hover) {
  std::string_view out = hover.substr(0, hover.find("  ("));
  return out.substr(0, out.find(':'));
}

// A toggle added to the table needs its case here, or its flag falls through to the failure below.
bool& view_flag(App& app, menu::Show flag) {
  switch (flag) {
    case menu::Show::ThreadShading: return app.show_thread_shading;
    case menu::Show::Stitches: return app.show_stitches;
    case menu::Show::SewingStages: return app.show_stages;
    case menu::Show::Penetrations: return app.show_penetrations;
    case menu::Show::Jumps: return app.show_jumps;
    case menu::Show::Commands: return app.show_commands;
    case menu::Show::Density: return app.show_density;
    case menu::Show::Outlines: return app.show_outlines;
    default: break;
  }
  zorl::product::fail("a view flag the view pill does not have");
}

// A zoom pill 100 wide needs 422: a canvas of exactly 422 keeps the full pill, 421 folds it.
bool view_pill_compact(float canvas_width, std::optional<float> zoom_pill_width) {
  const float needed = zoom_pill_width ? *zoom_pill_width + 280.0f + 42.0f : 652.0f;
  return needed > canvas_width;
}

std::string view_item_id(std::size_t index) { return fmt::format("view:{}", index); }

std::optional<std::size_t> view_item_index(std::string_view id) {
  constexpr std::string_view prefix = "view:";
  if (id.size() != prefix.size() + 1 || !id.starts_with(prefix)) return std::nullopt;
  const char c = id.back();
  // The upper digit is tied to the eight toggles; the length test above has already turned away
  // "view:10".
  if (c < '0' || c > '7') return std::nullopt;
  return static_cast<std::size_t>(c - '0');
}

bool card_tool(Tool tool) {
  switch (tool) {
    case Tool::Run:
    case Tool::Satin:
    case Tool::Fill:
    case Tool::Shape:
    case Tool::Text: return false;
    // A tool added later keeps the card up unless it is listed above.
    default: return true;
  }
}

bool empty_state_shown(const App& app) {
  const Doc& doc = app.front;
  return doc.design.objects.empty() && !doc.design.backdrop && !doc.artwork && doc.draft.empty() &&
         card_tool(app.tool) && !doc.job && !doc.opening;
}

ScreenPt card_centre(ScreenPt hoop_centre, std::optional<ScreenPt> size, const Rect& canvas) {
  if (!size || canvas.is_empty()) return hoop_centre;
  const auto along = [](float at, float extent, float low, float high) {
    const float half = extent / 2.0f + card_margin;
    // Must come before the clamp, which is undefined when its low bound exceeds its high one. For
    // a card 320 wide `half` is 172: a canvas from 0 to 1000 holds the centre within 172 to 828,
    // one 300 wide puts it at 150.
    if (high - low < 2.0f * half) return (low + high) / 2.0f;
    return std::clamp(at, low + half, high - half);
  };
  return {along(hoop_centre.x, size->x, canvas.min_x, canvas.max_x),
          along(hoop_centre.y, size->y, canvas.min_y, canvas.max_y)};
}

float card_lead(float row_width) {
  // A row of 300 leaves 15 before the buttons; one narrower than the buttons leaves 0, not a
  // negative space.
  const float lead = std::fmax(0.0f, row_width - card_buttons_width) / 2.0f;
  return std::round(lead * 32.0f) / 32.0f;
}

}  // namespace canvas
}  // namespace tavelo::app
