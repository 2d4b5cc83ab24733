// The canvas layers drawn over the stitches that are not stitches: the lines of cut-line
// and reference objects at every sewn copy, and the dashed ghost of what an open offset,
// simplify or upgrade-curves sheet would make. The ghost lines are worked out once per
// change of what they depend on and kept; panning or zooming reuses them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/state/core/canvas_view.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "zorl/theme/color.hpp"

namespace zorl::gui {
class Painter;
}
namespace tavelo::lettering {
class FontCache;
}
namespace tavelo::app {
class App;
}

namespace tavelo::app::canvas {

using Color = zorl::theme::Color;

// The lines of every shown object with a role, at each sewn copy of its array.
void paint_roles(const zorl::gui::Painter& painter, const View& view, const design::Design& design, Color error);

// The offset sheet's settings as the ghost reads them.
struct GhostOffset {
  bool remove_overlaps = false;
  double distance = 1.0;  // mm
  std::uint32_t rows = 1;
  double spacing = 1.5;   // mm between rows
  double mitre_limit = 4.0;
  design::OffsetCorners corners = design::OffsetCorners::Round;
  bool holes = true;
  design::OffsetSides sides = design::OffsetSides::Both;
  design::OffsetEnds ends = design::OffsetEnds::Round;
  bool replace = false;
};

// Everything a ghost depends on.
struct GhostInputs {
  std::uint8_t sheet = 0;  // the open sheet's kind
  std::span<const ObjectId> selection;
  const design::Design* design = nullptr;
  GhostOffset offset;
  std::optional<std::vector<ObjectId>> upgrade;  // the upgrade sheet's objects
  std::span<const design::EmbObject> simplified;  // the simplify sheet's copies
  double tolerance = 0.0;                         // the simplify sheet's, which shapes the copies
};
// The sheet kinds that draw a ghost.
struct GhostSheets {
  std::uint8_t offset = 0, simplify = 0, upgrade = 0;
};

// SipHash-1-3 (zero keys) of the inputs: the sheet, the selection, the selected shapes,
// the offset settings each closed by a separator, the simplify tolerance and the upgrade list.
std::uint64_t ghost_key(const GhostInputs& inputs);

struct GhostCache {
  std::uint64_t key = 0;
  std::optional<std::vector<design::Polyline>> lines;
  std::uint64_t computed = 0;  // how many times the lines were worked out
};

// The ghost lines for the inputs: the kept ones when the key is unchanged, else worked
// out by the open sheet and kept.
const std::vector<design::Polyline>& ghost_lines(GhostCache& cache, const GhostInputs& inputs, const GhostSheets& sheets,
                                                 lettering::FontCache& fonts);

// Dashed twice: a dark underlay, then the accent.
void paint_ghosts(const zorl::gui::Painter& painter, const View& view, std::span<const design::Polyline> lines,
                  Color accent);

}  // namespace tavelo::app::canvas
