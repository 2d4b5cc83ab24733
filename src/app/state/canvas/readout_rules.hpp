// What the canvas's readouts say: the gaps while arranging, the note after a guide
// edit, the sew-out simulation's current stitch, and the pills' geometry. Plain values
// in, text out.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "app/state/core/host.hpp"
#include "ops/snapping.hpp"
#include "production/units.hpp"

namespace tavelo::pattern {
struct Pattern;
}
namespace tavelo::design {
struct Design;
}

namespace tavelo::app {
class App;
namespace canvas {

// A flash note shows this long from the first frame that shows it, and a shown readout
// asks for another frame this soon so it goes on time on an idle window.
inline constexpr double flash_seconds = 4.0;
inline constexpr double readout_repaint = 0.25;

// "Gaps: 2.0 mm left, 5.0 mm right to the edge": the first gap of each side, in the order
// left, right, up, down; none for no gaps.
std::optional<std::string> gaps_text(std::span<const ops::arrange::Gap> gaps, production::Units units);

// The layout readout of this frame (Select tool with a selection only): the move gaps
// while a move drag runs or until they time out, else the hover gaps, else the flash
// note for 4 s from its first showing (stamped here). None for no readout.
std::optional<std::string> layout_readout(App& app, std::span<const ops::arrange::Gap> hover_gaps, double now);

// "Block 2 of 3 · Fill 1 · Top stitching · 1.4 mm at 45°" for the stitch the sew-out
// simulation stands on; empty when there is no stitch there.
std::string sewout_readout(const pattern::Pattern& plan, const design::Design& design, std::size_t position);

// The canvas pill around text of `text` size: 28 points wider and 14 taller, centred on
// `centre_x`, its top at `top`.
Rect pill_rect(float centre_x, float top, float text_width, float text_height);
// The width pill texts wrap to: the canvas width less 80 points, at least 200.
float pill_wrap(float canvas_width);
// The top edge of the pills at the top of the canvas: 14 points down, below the ruler.
float pill_top(const Rect& canvas, bool rulers);

}  // namespace canvas
}  // namespace tavelo::app
