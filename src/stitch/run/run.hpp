// Running stitches along a polyline: plain runs that keep sharp corners, bean stitches,
// repeated passes, zigzags across the line and the pass that removes too short and
// splits too long stitches. Pure functions on millimetre points.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geom/geom.hpp"

namespace tavelo::stitch::run {

using geom::Pt;

// Needle points of a running stitch no longer than max(len, 0.3) between corners;
// every corner of the line is a needle point.
std::vector<Pt> run_stitch(std::span<const Pt> points, double len);
// Every stitch sewn (count | 1) times, back and forth, ending forwards.
std::vector<Pt> bean_stitches(std::vector<Pt> points, std::uint8_t count);
// The line sewn `count` times, every second pass backwards.
std::vector<Pt> repeat_stitches(std::vector<Pt> points, std::uint8_t count);
// repeat_stitches(run_stitch(points, len), count).
std::vector<Pt> repeat_run(std::span<const Pt> points, double len, std::uint8_t count);
// Drops stitches shorter than `min` (the line still ends at its end) and splits every
// stitch longer than max(max, 0.5) into equal steps.
std::vector<Pt> limit(std::vector<Pt> points, double min, double max);
// Needle points crossing the line from side to side every max(pitch, 0.3) mm, `width`
// mm apart; nothing for a line shorter than 0.1 mm.
std::vector<Pt> zigzag(std::span<const Pt> points, double width, double pitch);

}  // namespace tavelo::stitch::run
