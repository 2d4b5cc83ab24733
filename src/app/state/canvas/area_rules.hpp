// The rules of the canvas's floating controls that need no toolkit: which buttons the
// selection bar holds and their hover texts, the thread it shows, the zoom percentage and
// its reset, the view toggles with their menu labels, when the view pill folds, and when
// the empty-state card shows with the space before its button row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/core/canvas_view.hpp"
#include "app/state/core/host.hpp"
#include "app/state/core/menu_action.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"
#include "zorl/canvas/camera.hpp"

namespace tavelo::app {
class App;
enum class Tool : std::uint8_t;
namespace canvas {

// ---- the selection bar ----

enum class BarItem : std::uint8_t { Thread, Separator, Duplicate, Ungroup, Group, EditPoints, EditStitches, Delete };

// One button of the bar: its icon id, the label of its hover text, the commands whose
// chords make its key hint (empty ids are unused), the command it runs and its toggle
// state (0 off, 1 on, 2 not a toggle, as the icon buttons take it).
struct BarButton {
  BarItem item = BarItem::Duplicate;
  std::string_view icon;
  std::string_view label;
  std::array<std::string_view, 2> keys{};
  std::string_view command;
  std::uint8_t state = 2;
};

// The row of a button item; the thread swatch and separators have none.
std::optional<BarButton> bar_button(BarItem item);

// The items before the count is read again: the swatch, a separator, Duplicate, then
// Ungroup (the selection is exactly one group) or Group when `count` is two or more.
std::vector<BarItem> bar_head(std::size_t count, bool one_group);
// The items after it: Edit points and Edit stitches for exactly one object, a separator
// and Delete.
std::vector<BarItem> bar_tail(std::size_t count);

// A hover text: the label alone without a key hint, else "label  (hint)".
std::string hover_text(std::string_view label, std::string_view hint);
// The non-empty key texts joined by " or ".
std::string joined_hint(std::span<const std::string> texts);

// The thread index of the first object in design order whose id is selected; 0 when
// none is.
ThreadIndex current_thread(const design::Design& design, std::span<const ObjectId> selection);

// ---- the zoom pill ----

// zoom × 25 in single precision, rounded half away from zero: 4 points a millimetre is 100.
std::int64_t zoom_percent(double zoom);
// "100%".
std::string zoom_text(double zoom);
// Zoom 4 clamped into the camera's limits and the pan at (0, 0); the history stays.
void reset_zoom(zorl::canvas::Camera2d& camera);

// ---- the view pill ----

struct ViewToggle {
  std::string_view icon;
  std::string_view hover;
  std::string_view command;  // the "view.show" row flipping the same flag
  menu::Show flag;
};
extern const std::array<ViewToggle, 8> view_toggles;

// The hover text cut at its first "  (", then at its first ":".
std::string_view menu_label(std::string_view hover);
// The application's flag of a toggle.
bool& view_flag(App& app, menu::Show flag);
// Wider than the view pill's eight buttons beside the zoom pill? Needed is the zoom
// pill's last width + 280 + 42, or 652 before it was shown; compact when needed > width.
bool view_pill_compact(float canvas_width, std::optional<float> zoom_pill_width);
// The menu item id of toggle `index`: "view:3".
std::string view_item_id(std::size_t index);
// The toggle index of a menu item id "view:N" with N in 0 … 7.
std::optional<std::size_t> view_item_index(std::string_view id);

// ---- the empty-state card ----

// The tools the card stays up with: all but the drawing tools (Run, Satin, Fill, Shape, Text).
bool card_tool(Tool tool);
// The card's conditions: no objects, no artwork, no draft points, a card tool, no job.
bool empty_state_shown(const App& app);
// The width of the card's content, and the width the three buttons are taken as.
inline constexpr float card_width = 320.0f;
inline constexpr float card_buttons_width = 270.0f;
// The space before the button row: max(0, width − 270) / 2 on 1/32-point steps.
float card_lead(float row_width);
// The room the card keeps from the canvas's edges.
inline constexpr float card_margin = 12.0f;
// Where the card's centre goes: on the hoop's centre, moved in as the view pans so that a
// card of `size` (last frame's; none before it showed) stays inside the canvas, never over
// the panels beside it; centred on the canvas along an axis the card is too large for.
ScreenPt card_centre(ScreenPt hoop_centre, std::optional<ScreenPt> size, const Rect& canvas);

}  // namespace canvas
}  // namespace tavelo::app
