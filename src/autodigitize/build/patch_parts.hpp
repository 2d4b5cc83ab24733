// The two parts of a twill patch made from patch-shaped artwork: the base (placement and
// tack-down lines over a precut blank) and the border sewn last along the edge.
#pragma once

#include <optional>
#include <string>

#include "autodigitize/options/analysis.hpp"
#include "strokes/strokes.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "design/params/params.hpp"
#include "geom/geom.hpp"

namespace tavelo::autodigitize {

// The border width for a band `band_mm` wide: within 2.5 to 6.0 mm.
double patch_border_width(double band_mm);

// Where the base lines lie inside the smoothed edge and how wide the border is sewn.
struct PatchLines {
  double width = 0.0;      // mm, the border's satin width (a merrow look widens it)
  double placement = 0.0;  // mm inside the edge
  double tack_down = 0.0;  // mm inside the edge
  double tack_width = 0.0; // mm between the two lines, at least 0.7
};
PatchLines patch_lines(double border_width, std::optional<design::params::MerrowLook> look);

// The ring of largest shoelace area (later ones win ties); empty when none has 3 points.
geom::Ring largest_ring(const geom::Rings& rings);

struct PatchMade {
  design::EmbObject base;    // kept out of the design until the rest is finished
  design::EmbObject border;  // sewn after every other object
  std::string note;
  std::size_t base_at = 0;   // the base's place in the object list, in front of the rest
};

// Makes both parts in `thread` (the border colour's design thread) along the traced edge
// of the patch's inside, and gives the design the twill's colour as its fabric. Neither
// part stays in the design's object list; their ids are used up.
PatchMade patch_parts(design::Design& design, const Analysis& analysis, const PatchFound& patch,
                      const strokes::TraceOpts& trace, std::optional<design::params::MerrowLook> border_kind,
                      double width_mm, ThreadIndex thread);

// The note a patch build leaves: the patch's width edge to edge and the twill's colour.
std::string patch_note(double width_mm, Rgb twill);

// Puts the base back at `at` once the other objects are in the design: in the thread of
// the object now there (when there is one), with `rev` on and its stitches generated.
void place_patch_base(design::Design& design, design::EmbObject base, std::size_t at);

}  // namespace tavelo::autodigitize
