// The Stitches tool's pointer handling: single needle points of one object picked by a
// click or a rubber band, moved by a drag and added by a double click on a sewn line.
// An object with generated stitches is edited through its own hand-edited list, made
// from those stitches by its first move or insertion.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "app/state/canvas/canvas_input.hpp"
#include "app/state/core/canvas_view.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {
class App;

namespace canvas {

// The stitches the tool shows and picks for the object: its own hand-placed list, else
// its hand-edited list, else its generated stitches as a hand-edited list would hold
// them; none before its stitches exist.
std::vector<design::ManualStitch> frame_stitches(const design::EmbObject& object);

// The nearest stitch nearer than 8 points to the screen point; the earlier of equals.
std::optional<std::size_t> stitch_under(std::span<const design::ManualStitch> stitches, ScreenPt at,
                                        const View& view);
// The stitches inside the band, edges included.
std::vector<std::size_t> stitches_in_band(std::span<const design::ManualStitch> stitches, const geom::BBox& band);

// Where a double click at `p` inserts a stitch: the index i of the sewn line (from
// stitch i − 1 to a plain stitch i) nearest to `p`, only when nearer than
// 2 × `tolerance` mm. A line ending in a jump, trim or stop is never a place to sew.
std::optional<std::size_t> insertion_at(std::span<const design::ManualStitch> stitches, geom::Pt p,
                                        double tolerance);
// Puts a plain stitch at `p` before index `at` of the object's list, giving an object
// with generated stitches its hand-edited list first; drops the object's caches. False,
// changing nothing, when the object has no stitches of either kind or `at` is past the end.
bool insert_stitch(design::EmbObject& object, std::size_t at, geom::Pt p);

// One frame of the tool on the front document; answers the cursor to show.
Cursor stitches_tool_input(App& app, const CanvasInput& input, const View& view, double tolerance, bool shift);

}  // namespace canvas
}  // namespace tavelo::app
