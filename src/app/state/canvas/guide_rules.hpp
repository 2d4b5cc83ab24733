// The rules of guides on the canvas: where a guide's knob and line stand on screen, the
// hints the rulers and guides give, the arrow-key nudge, and the per-frame step of a
// guide drag (snapping along its axis, dropping it back onto its ruler). Plain values
// and the state; the canvas creates the widgets and paints.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/state/core/canvas_view.hpp"
#include "app/state/core/host.hpp"
#include "design/records.hpp"
#include "production/units.hpp"

namespace tavelo::app {
class App;
namespace canvas {

// Each ruler is a band this deep along the canvas's top or left edge.
inline constexpr float ruler_band = 18.0f;

Rect top_band(const Rect& canvas);
Rect left_band(const Rect& canvas);

// A guide on screen: its knob (on the ruler band it comes out of), its line's hit band
// (3 points either side) and the line from the band's inner edge (the canvas edge
// without rulers) to the far edge.
struct GuidePlace {
  Rect knob;
  Rect band;
  ScreenPt from;
  ScreenPt to;
  friend bool operator==(const GuidePlace&, const GuidePlace&) = default;
};
GuidePlace guide_place(const design::Guide& guide, const View& view, const Rect& canvas, bool rulers);
// The hit band lies wholly outside the canvas: the guide is left out this frame.
bool off_canvas(const GuidePlace& place, const Rect& canvas);

// "Drag a guide out of the ruler (a line across the hoop). Drag it back to remove it."
std::string ruler_hint(bool top);
// The guide's name, then what the pointer can do with it (or that guides are locked).
std::string guide_hint(const std::string& name, bool locked);
// "12.5 mm" or "0.49 in": the guide's place while it is dragged.
std::string place_text(production::Units units, double at);

// The place an arrow key moves a guide to: Left/Right for a guide that runs down, Up/Down
// for one across, 0.1 mm a press or 1 mm with Shift, rounded to 0.1 mm; none when no key
// of its axis was pressed.
struct ArrowKeys {
  bool left = false, right = false, up = false, down = false;
  bool shift = false;
};
std::optional<double> nudged(const design::Guide& guide, const ArrowKeys& keys);

// Where a guide being dragged lands for a pointer coordinate `f` (mm along its axis):
// rounded to 0.1 mm, after snapping to the grid, the objects and the hoop as chosen
// (never to other guides) unless snapping is off or `command` is held.
double guide_snap(const App& app, double f, bool vertical, float zoom, bool command);

// One widget's pointer facts as a guide drag reads them.
struct GuidePointer {
  bool dragged = false;       // a drag of it is under way
  bool drag_stopped = false;  // it ended this frame
  std::optional<ScreenPt> pointer;
  bool button_down = false;   // a pointer button is still held
  bool command = false;       // the key that suspends snapping
};

// A new guide pulled out of a ruler at `at` (horizontal from the top ruler, vertical from
// the left one), rounded to 0.1 mm; the drag slot holds it. False when nothing was made.
bool pull_guide(App& app, bool top, ScreenPt at, const View& view);

// One frame of the guide drag in the slot, with `p` the facts of the widget it runs on
// and `latest` the frame's last pointer position: moves the guide, and when the drag
// ends clears the slot and either removes the guide (dropped on its own ruler band) or
// leaves its name as the flash note. Does nothing without a guide drag on a guide that
// exists.
void guide_drag(App& app, const GuidePointer& p, const View& view, const Rect& top, const Rect& left,
                std::optional<ScreenPt> latest);

}  // namespace canvas
}  // namespace tavelo::app
