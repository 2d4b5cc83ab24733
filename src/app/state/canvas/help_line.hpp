// The one line of help at the top of the canvas: what the active tool does with the
// pointer and keys right now, chosen afresh each frame from plain facts of the state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tavelo::app {
class App;
enum class Tool : std::uint8_t;
namespace canvas {

struct HelpFacts {
  Tool tool{};
  bool selected = false;                    // the selection is not empty
  std::optional<std::string> hint;          // set this frame by a tool, a ruler or a guide
  std::optional<bool> picking;              // the entry/exit pick: false entry, true exit
  bool drawing_guide = false;               // the draft becomes a fill's guide curve
  std::size_t points = 0;                   // the draft's points
  bool curve_points = false;                // new points are curve points unless Alt is held
  bool two_edges = false;                   // the Satin tool draws one edge then the other
  bool outline = false;                     // the Satin tool draws an outline
  std::optional<std::size_t> outline_lines; // the outline stage is open, with its lines so far
  bool letter_boxes = false;                // a selected lettering object shows its letters
  std::uint8_t shape_kind = 0;              // 0 Rectangle, 1 Ellipse, 2 Polygon, 3 Star
  bool width_target = false;
  bool direction_targets = false;
};

// The text, or none for no help line (the Select tool; also with a selection there,
// where the layout readout stands instead).
std::optional<std::string> help_text(const HelpFacts& facts);

// The facts of the front document this frame.
HelpFacts help_facts(const App& app);

}  // namespace canvas
}  // namespace tavelo::app
