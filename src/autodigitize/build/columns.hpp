// Satin columns along the centre lines of a narrow part: bean runs where a column would be
// too thin, small satin fills where the columns leave the part bare, arm ends lengthened
// into the body of a filled part, and which column covers the joined end of which.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "autodigitize/build/made.hpp"
#include "raster/raster.hpp"
#include "strokes/strokes.hpp"
#include "design/design.hpp"
#include "design/params/params.hpp"

namespace tavelo::autodigitize {

// What `satins` makes of a part, worked out from its masks alone, before any object is
// made: parts can be worked out side by side and their objects made in order.
struct SatinParts {
  struct Piece {
    design::Shape shape;
    design::params::Style style = design::params::Style::Satin;
    design::params::Params params;
    bool column = false;
    // A column's: neither end joins another stroke; its joined ends, mm; its left rail
    // followed by its right rail reversed, mm.
    bool free_standing = false;
    std::vector<geom::Pt> joined_ends;
    std::vector<geom::Pt> outline;
  };
  std::vector<Piece> strokes;                 // runs and columns, stroke by stroke
  std::vector<Piece> fills;                   // satin fills where the columns leave the part bare
  std::vector<std::vector<std::size_t>> with; // per column: the columns, by place, it covers a joined end of
};

SatinParts satin_parts(const raster::Mask& mask, const raster::Mask* body, const raster::PixelFrame& frame,
                       const strokes::TraceOpts& trace, double px_per_mm, double pull, double density,
                       double underlap);

// Makes the objects of the parts and appends them to `made` as `satins` does.
void make_satins(SatinParts parts, ThreadIndex thread, design::Design& design, std::size_t region,
                 std::vector<Made>& made);

// Appends the part's runs (run layer), bare-piece satin fills and columns (satin layer) to
// `made`. `body`, the filled body beside an arm, is null for a part sewn as satin; when
// given it has the mask's size. Nothing appended: the part gave nothing.
void satins(const raster::Mask& mask, const raster::Mask* body, const raster::PixelFrame& frame,
            const strokes::TraceOpts& trace, double px_per_mm, ThreadIndex thread, double pull, double density,
            double underlap, design::Design& design, std::size_t region, std::vector<Made>& made);

// The underlay of a column of median width `width` mm by its end kinds.
std::vector<design::params::UnderlayLayer> column_underlay(strokes::End start, strokes::End end, bool closed,
                                                           double width);

// A rung lengthened by 0.3 mm beyond both ends along itself (left alone below 1e-6 mm);
// none unless the result is longer than 0.61 mm.
std::optional<design::Rung> lengthened_rung(design::Rung rung);

// The fill angle across the long axis of the set cells, in [0, 180); 90 without cells.
double principal_angle(const raster::Mask& piece);

}  // namespace tavelo::autodigitize
