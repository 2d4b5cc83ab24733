#include "stitch/stitch.hpp"

namespace tavelo::stitch {

void ensure_cache(design::Design&, lettering::FontCache&, unsigned) {}

Generated generate(const EmbObject&, lettering::FontCache&) { return {}; }

geom::Rings outline(const EmbObject&, lettering::FontCache&) { return {}; }

std::vector<Block> path_blocks(std::span<const Pt>, Style, const Params&, bool) { return {}; }

std::vector<Block> ring_blocks(std::span<const Pt>, Style, const Params&) { return {}; }

std::vector<Block> piece_blocks(const lettering::GlyphPiece&) { return {}; }

std::vector<Block> manual_blocks(std::span<const ManualStitch>) { return {}; }

std::vector<ManualStitch> blocks_to_manual(std::span<const Block>) { return {}; }

std::size_t split_long_stitches(std::vector<ManualStitch>&, double) { return 0; }

std::size_t remove_short_stitches(std::vector<ManualStitch>&, double) { return 0; }

std::vector<std::size_t> pattern_to_objects_apart(design::Design&, const plan::Pattern&, std::span<const std::size_t>) {
  return {};
}

}  // namespace tavelo::stitch
