// Where the floating bar of actions stands beside the selection, and whether it shows at
// all: one rule on plain values, so the canvas and the bar's own tests agree on it.
#pragma once

#include "app/state/core/canvas_view.hpp"
#include "app/state/core/host.hpp"

namespace tavelo::app {
class App;
namespace canvas {

// What the placement reads of one frame.
struct BarFacts {
  bool bar_on = true;        // "Actions next to the selection" is switched on
  bool select_tool = true;   // the Select tool is active
  bool selected = false;     // the selection is not empty
  bool dragging = false;     // a drag is in the document's slot
  bool sheet_open = false;
  bool sewout_held = false;  // the sew-out timeline holds a position of its own
  bool picking = false;      // the next click sets an object's entry or exit
  Rect box = Rect::empty();  // the selection box on screen (an empty box hides the bar)
  bool direction_handle = false;  // the selection shows the stitch-direction handle
  Rect canvas = Rect::empty();
  bool rulers = false;
  float width = 0.0f;  // the bar's width as last drawn, 0 before it has been
};

struct BarPlace {
  bool shown = false;
  bool above = false;
  ScreenPt at;     // where the area's pivot stands
  ScreenPt pivot;  // bottom centre (0.5, 1) above the box, top centre (0.5, 0) below it
  float lift = 0.0f;  // how far the direction handle reaches out of the grown box
  friend bool operator==(const BarPlace&, const BarPlace&) = default;
};

// The bar's height as the room test assumes it, and how far a direction handle reaches
// from the selection's centre.
inline constexpr float bar_height = 44.0f;
inline constexpr float handle_reach = 46.0f;
// The least room the bar keeps from the canvas's side edges when it has to give way.
inline constexpr float edge_room = 4.0f;

BarPlace selection_bar_place(const BarFacts& facts);

// The facts of the front document this frame under `view`.
BarFacts bar_facts(const App& app, const View& view);

}  // namespace canvas
}  // namespace tavelo::app
