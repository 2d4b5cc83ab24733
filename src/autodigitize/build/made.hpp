// What the builders of a digitized design share: the record of an object made but not yet
// in the design, its layer in the stacking order, the object maker, the thread lookup and
// the values a build derives once from the analysis and the options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "strokes/strokes.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"

namespace tavelo::autodigitize {

// Rank of an object within its region's place in the sewing order.
enum class Layer : std::uint8_t { Fill = 0, Satin = 1, Run = 2 };

struct Made {
  design::EmbObject object;
  std::vector<ObjectId> with;          // the objects this one covers
  std::optional<std::size_t> region;   // index into Analysis::regions
  Layer layer = Layer::Fill;
};

// The values of one build, derived before any region is made.
struct BuildValues {
  double pull = 0.2;       // mm
  double density = 1.0;    // spacing factor
  double underlap = 0.3175;  // mm
  double px_per_mm = 1.0;
  strokes::TraceOpts trace;
  std::uint32_t underlap_px = 1;
  std::uint64_t crop_margin = 3;  // underlap_px + 2, never wrapping
  double fill_spacing = 0.4;      // mm
  double hold_back = 0.4;         // mm
  float opening_radius = 3.5f;    // px
  float underlap_radius = 0.3175f;  // px
};

// The first design thread with the same colour, code and name (brand and needle are not
// compared); otherwise a copy of the thread is appended and its index returned.
ThreadIndex thread_index(design::Design& design, const design::Thread& thread);

// A new object with the style's default parameters and the design's defaults for a new
// object. It passes through the design's object list to take its id and defaults and is
// taken out again: the list is unchanged afterwards and the id is used up.
design::EmbObject new_object(design::Design& design, design::Shape shape, design::params::Style style,
                             ThreadIndex thread);

// Mends the object to what the stitch-out checks accept as sewable: a fill's rings of one
// or two nodes (a small round part traced as two arcs) get nodes of their own on the same
// curve, and rings that still have fewer than three are left out. False when nothing is
// left to sew: a fill without a ring or enclosing less than `min_area` mm², or a path of
// fewer than two points.
bool make_sewable(design::EmbObject& object, double min_area = 0.0);

}  // namespace tavelo::autodigitize
