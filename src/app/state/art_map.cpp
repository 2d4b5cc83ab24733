#include "app/state/art_map.hpp"

#include <utility>

namespace tavelo::app {
namespace clickstitch {

namespace {

std::vector<std::int32_t> grid_of(const autodigitize::Analysis& analysis) {
  std::vector<std::int32_t> grid(analysis.labels.size(), -1);
  for (std::size_t r = 0; r < analysis.regions.size(); ++r) {
    for (const std::uint32_t i : analysis.regions[r].pixels) {
      if (i < grid.size()) grid[i] = static_cast<std::int32_t>(r);
    }
  }
  return grid;
}

}  // namespace

ArtMap::ArtMap(autodigitize::Analysis analysis_, autodigitize::AutoOpts opts_, ArtKey key_)
    : analysis(std::move(analysis_)), opts(std::move(opts_)), region_grid(grid_of(analysis)), key(key_) {}

std::optional<std::size_t> ArtMap::region_at(geom::Pt p) const {
  const double ux = (p.x - analysis.origin.x) / analysis.mm_per_px, uy = (p.y - analysis.origin.y) / analysis.mm_per_px;
  if (!(ux >= 0) || !(uy >= 0) || ux >= static_cast<double>(analysis.labels.width) ||
      uy >= static_cast<double>(analysis.labels.height))
    return std::nullopt;
  const std::int32_t r = region_grid[static_cast<std::size_t>(uy) * analysis.labels.width + static_cast<std::size_t>(ux)];
  if (r < 0) return std::nullopt;
  if (analysis.background && analysis.regions[static_cast<std::size_t>(r)].colour == *analysis.background) return std::nullopt;
  return static_cast<std::size_t>(r);
}
std::vector<Segment> ArtMap::outline_edges(std::size_t) const { return {}; }
RegionSize ArtMap::size_and_holes(std::size_t) const { return {}; }
std::optional<geom::Pt> ArtMap::nearest_edge(geom::Pt, double) const { return std::nullopt; }
std::optional<geom::Pt> ArtMap::other_edge(geom::Pt, std::optional<geom::Pt>) const { return std::nullopt; }
std::string ArtMap::swatch_name(std::size_t r) const { return analysis.threads[analysis.regions[r].colour].name; }

auto_::Answer<SharedMap> make_art_map(const image::RgbaImage&, autodigitize::AutoOpts, const production::Palette*,
                                      const ArtKey&, autodigitize::Progress) {
  return std::unexpected(std::string(unreadable_artwork));
}

}  // namespace clickstitch
}  // namespace tavelo::app
