// The tool rail's rows, its sizing and which button is lit, and the snap controls' words,
// targets and changes. The rail and the snap group draw from these every frame; a rail
// button runs its row's command and nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavelo::production {
struct Library;
}

namespace tavelo::app {
class App;
enum class Tool : std::uint8_t;

namespace rail {

// One button of the rail. `glyph` icons are glyphs of the icon set, named through its
// glyph-to-name lookup; the others are the application's own painted icons.
struct Row {
  std::optional<Tool> tool;  // none for the two rows that open sheets
  std::string_view icon;
  bool glyph = true;
  std::string_view label;    // under the icon while the rail is roomy
  std::string_view command;  // run with no parameters on a click
  std::string_view hover;    // the tooltip; up to its first colon, the button's name
};

inline constexpr std::size_t row_count = 14;
// The fourteen rows in rail order: the editing tools, the drawing tools, the helpers,
// the two sheets.
std::span<const Row> rows();
// The rows of group `g` (0 to 3); an empty span past the last.
std::span<const Row> group(std::size_t g);
inline constexpr std::size_t group_count = 4;

// What the panel's room makes of the rail: 46-point buttons with labels while 14 of them
// fit under the 61 points the rail keeps for itself, else 14 shares of the room clamped to
// 26..34 points and no labels.
struct Sizing {
  float button = 46.0f;
  bool roomy = true;
  friend bool operator==(const Sizing&, const Sizing&) = default;
};
Sizing sizing(float available_height);

// The row's name: its hover text up to the first colon, the label when that is empty.
std::string_view name(const Row& row);
// A lit button: the tool in use (Run only while no fill guide is drawn), or the sheet
// the row opens while it is open.
bool active(const App& app, const Row& row);

}  // namespace rail

namespace snap {

// One thing moving and drawing snap to, a library switch under `flag`.
struct Target {
  std::string_view flag;
  std::string_view label;
  std::string_view hint;
};
inline constexpr std::array<Target, 6> targets{{
    {"snap_grid", "Grid", "The grid, finer as you zoom in"},
    {"snap_points", "Points", "Other shapes' points and the hoop's centre, while drawing and editing points"},
    {"snap_objects", "Objects", "Other objects' and groups' edges and centres, and even gaps between them"},
    {"snap_hoop", "Hoop", "The hoop's centre lines and its sewing field's edges"},
    {"snap_guides", "Guides", "Guide lines dragged from the rulers"},
    {"snap_art", "Artwork edges", "The edges between the artwork's colours, while drawing over it"},
}};
// The menu row id of a target: "snap:" and its label.
std::string item_id(const Target& target);
// The target's switch as the library holds it now.
bool checked(const production::Library& library, const Target& target);

// The grid step in mm at `zoom` points per mm, as the canvas draws and snaps to it.
double grid_step(float zoom);
// "Snap off", "Snap" with the Select tool, else "Snap {step} mm" in the step's shortest form.
std::string toggle_label(bool on, Tool tool, float zoom);
// The toggle's tooltip: how moving snaps with the Select tool, how drawn points land
// with any other.
std::string toggle_hover(Tool tool, float zoom);

// A click on the toggle: snapping on or off, for this run only.
void flip(App& app);
// A row picked in the snap menu. An id after "snap:" that names a target flips its
// switch; any "snap:" pick then saves the library, and a save that fails is written to
// the log (the switch stays as picked). Other ids change nothing.
void pick(App& app, std::string_view id);

}  // namespace snap
}  // namespace tavelo::app
