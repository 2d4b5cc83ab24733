// SVG artwork import: every filled shape of a drawing becomes a tatami area and every
// stroked outline a running-stitch or satin path, in threads matched to their colours,
// sized in millimetres (or fitted to a width), centred on the hoop and grouped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "design/design.hpp"
#include "formats/svg/tree/tree.hpp"

namespace tavelo::formats::svg {

struct Imported {
  double width = 0.0;   // mm, after scaling
  double height = 0.0;
  std::size_t added = 0;    // objects
  std::size_t skipped = 0;  // gradients, patterns, images and texts
};

// Adds the drawing's shapes to `design` as one new group. With `fit` set and a positive
// `width` (mm) the artwork is scaled to that width. On failure the design is unchanged
// and the message says why ("couldn't read the SVG (...)", "the SVG has no filled or
// stroked shapes Tavelo can stitch").
Result<Imported> import(std::span<const std::uint8_t> bytes, design::Design& design, bool fit, double width);

// Walks a group depth first in document order: paths are appended to `paths`, every image
// and text adds one to `skipped`.
void collect(const Group& group, std::vector<const PathNode*>& paths, std::size_t& skipped);

}  // namespace tavelo::formats::svg
