// Stitch generation for whole objects: the per-object block and outline caches, the
// dispatch by shape kind and stitch style, and the hand-placed stitches with their
// stitch-list tools.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "design/design.hpp"
#include "design/object.hpp"
#include "design/params/params.hpp"
#include "geom/geom.hpp"
#include "lettering/glyph/glyph.hpp"
#include "lettering/lettering.hpp"
#include "block/block.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::stitch {

using design::EmbObject;
using design::ManualStitch;
using design::params::Params;
using design::params::Style;
using geom::Pt;

// The pause note of a stop placed by hand.
inline constexpr const char* hand_stop_note = "Stop (set by hand)";

// A design from outside may hold geometry no machine can sew; an object with a
// coordinate that is not finite, or wider or taller than this, sews nothing.
inline constexpr double max_extent_mm = 10'000.0;

// What generation makes of one object.
struct Generated {
  std::vector<Block> blocks;  // in sewing order, none without points
  geom::Rings outlines;
  // The object could not be sewn as drawn: its geometry failed the guard above, or its
  // stitches reached the point cap (budget::max_points) or what was left of the design's
  // room (ensure_cache) and stop there.
  bool too_large = false;

  friend bool operator==(const Generated&, const Generated&) = default;
};

// ---- the object cache ----

// How a long piece of stitch work tells its caller how far it has come and learns
// whether to go on: told the share done so far, 0 to 1, rising, it answers false to stop
// the work as soon as it can. Called by one thread at a time, not always the same one.
using Progress = std::function<bool(float done)>;

// Generates every object whose block cache is absent, in object order, and stores the
// blocks and outlines as new shared lists; objects with a cache are not touched. The
// objects share the design's room for needle points (budget::max_design_points) with
// those already cached: an object that finds it used up gets no blocks and is marked
// too large. `threads` above 1 spreads objects without text over that many threads; the
// result is the same, bit for bit, as one pass in object order. An exception of any
// object's generation (running out of memory) reaches the caller.
void ensure_cache(design::Design& design, lettering::FontCache& fonts, unsigned threads = 1);
// The same, telling `progress` the share of those objects stored after each one, in
// object order. When it answers false, no further object is begun: the objects stored so
// far keep their caches, the rest stay without, and the answer is false. Each thread
// finishes at most the object it is making, so the work stops within one object a thread.
bool ensure_cache(design::Design& design, lettering::FontCache& fonts, unsigned threads, const Progress& progress);
// The blocks and outlines of one object, without touching its caches.
Generated generate(const EmbObject& object, lettering::FontCache& fonts);
// The object's outline paths: a text object's laid-out glyph rings, otherwise the
// points of its paths.
geom::Rings outline(const EmbObject& object, lettering::FontCache& fonts);

// ---- dispatch ----

// Removes the blocks without points. A stop or trim on a removed block stays with the
// object: it moves to the next kept block, or, where that block has a stop of its own
// or none follows, stays on a one-point block where the needle then is. With no block
// kept nothing is sewn, so nothing needs stopping for.
void drop_empty_blocks(std::vector<Block>& blocks);
// The blocks of a running line in a line style (at most one block, except for Satin).
std::vector<Block> path_blocks(std::span<const Pt> points, Style style, const Params& params, bool closed);
// The blocks of a closed ring: the ring closed on its first point, then path_blocks.
std::vector<Block> ring_blocks(std::span<const Pt> ring, Style style, const Params& params);
// The blocks of one piece of a vector stitch-font letter, in the piece's own settings.
std::vector<Block> piece_blocks(const lettering::GlyphPiece& piece);

// Whether lettering `height` mm high takes the small-text parameters: always for On,
// below 6 mm (strictly) for Auto, never for Off.
bool is_small_text(design::params::SmallText mode, double height);
// The blocks of a text object's laid-out letters in the lettering's style and
// parameters: vector pieces in their own settings, stitched letters as placed, outline
// letters filled or outlined; letter adjustments with a pull replace its pull.
std::vector<Block> text_blocks(const design::Lettering& lettering, Style style, const Params& params,
                               std::span<const lettering::Glyph> glyphs);

// ---- hand-placed stitches and stitch-list tools ----

// One block per run of the list (kind Hand-edited); trims and stops go to the block after them.
std::vector<Block> manual_blocks(std::span<const ManualStitch> list);
// The blocks as a hand-placed list: each block a jump to its first point, then stitches,
// after a stop or trim marker where the block has one.
std::vector<ManualStitch> blocks_to_manual(std::span<const Block> blocks);
// Splits every stitch longer than max(max, 0.5) into equal pieces; returns how many
// stitches were split.
std::size_t split_long_stitches(std::vector<ManualStitch>& list, double max);
// Drops stitches nearer than `min` to the last kept one, keeping the end of every run;
// returns how many were dropped.
std::size_t remove_short_stitches(std::vector<ManualStitch>& list, double min);
// Adds one stitch object per colour block of a machine stitch list, matched to the
// design's threads; a match listed in `taken` gets a new thread instead. Returns the
// thread of every object added, in order.
std::vector<std::size_t> pattern_to_objects_apart(design::Design& design, const pattern::Pattern& pattern,
                                                  std::span<const std::size_t> taken);

// The stitch list the design sews: every object without a cache is generated first
// (`threads` as `ensure_cache` takes them), then the design is assembled under its own
// sewing. The one way the commands, the tools and the window plan a design.
pattern::Pattern plan_design(design::Design& design, lettering::FontCache& fonts, unsigned threads = 1);
// The same with a font cache of its own, for a caller that plans once.
pattern::Pattern plan_design(design::Design& design);

}  // namespace tavelo::stitch
