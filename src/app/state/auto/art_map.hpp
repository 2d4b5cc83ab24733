// The artwork analysed into parts the way the auto-digitizer sees it, made once per
// artwork and placement on a worker and then only read: which part lies under a point,
// a part's outline, size and holes, the nearest colour edge, and the far edge of a colour
// band. And the two steps that turn one part into objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/state/auto/auto_jobs.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "app/state/auto/auto_state.hpp"
#include "autodigitize/options/analysis.hpp"
#include "autodigitize/options/options.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"
#include "image/image.hpp"
#include "production/palettes.hpp"

namespace tavelo::app {
namespace clickstitch {

inline constexpr std::string_view unreadable_artwork = "The artwork couldn't be read.";

// Never changed after it is made; shared between the job and the window's thread.
class ArtMap {
 public:
  // `region_grid` is filled from the regions' pixel lists, a later region overwriting an
  // earlier one.
  ArtMap(autodigitize::Analysis analysis, autodigitize::AutoOpts opts, ArtKey key);

  const autodigitize::Analysis analysis;
  const autodigitize::AutoOpts opts;
  const std::vector<std::int32_t> region_grid;  // per pixel, row-major; -1 for none
  const ArtKey key;

  // The part under `p` (mm); none off the grid, on no part, or on the background.
  std::optional<std::size_t> region_at(geom::Pt p) const;
  // The part's boundary as pixel-edge segments in mm: per pixel in list order, the sides
  // left, right, top, bottom whose neighbour is off the grid or of another part.
  std::vector<Segment> outline_edges(std::size_t region) const;
  // The part's bounding-box size in mm and the number of its holes.
  RegionSize size_and_holes(std::size_t region) const;
  // The nearest colour edge within `radius` mm of `p`, searching 1 to 64 cells around it.
  std::optional<geom::Pt> nearest_edge(geom::Pt p, double radius) const;
  // The matching point on the far side of the colour band at `p`, walking at most
  // 10.5 mm along `direction` (estimated from the labels round `p` when none or zero).
  std::optional<geom::Pt> other_edge(geom::Pt p, std::optional<geom::Pt> direction) const;
  // The name of the thread the part's colour was matched to; empty for no such part.
  std::string swatch_name(std::size_t region) const;
};

// The map job's body: the analysis of `artwork` with `opts` (the person's words, part
// choices and subject mask are the sheet's and are left out) and the chart when there is
// one (may be null); fails with `unreadable_artwork` when the artwork gives no analysis.
// `progress` answers go on; only the window's exit stops it.
auto_::Answer<SharedMap> make_art_map(const image::RgbaImage& artwork, autodigitize::AutoOpts opts,
                                      const production::Palette* chart, const ArtKey& key,
                                      autodigitize::Progress progress);

// The objects the digitizer makes of part `region` alone as `kind`, built into a copy of
// `design` (its threads and id counter grow as the build needs), and that copy with its
// object list as it was.
struct Built {
  std::vector<design::EmbObject> objects;
  design::Design design;
};
Built build_one(const ArtMap& map, std::size_t region, autodigitize::RegionKind kind, const design::Design& design);

// The index of the design's first thread with the same colour, code and name (the brand
// is not compared), appending a copy of `thread` when there is none.
ThreadIndex thread_slot(design::Design& design, const design::Thread& thread);

}  // namespace clickstitch
}  // namespace tavelo::app
