/*
 * Holds small helpers for click-to-stitch: art_key joins the artwork's own key with its backdrop's
 * place and width in whole micrometres, so keys compare as integers, and thread_slot finds or
 * appends a thread in a design.
 */
#include "app/state/clickstitch.hpp"

#include <cmath>
#include <limits>

#include "app/state/app.hpp"
#include "app/state/art_map.hpp"

namespace tavelo::app {
namespace clickstitch {

std::int64_t micrometres(double mm) {
  const double v = mm * 1000.0;
  if (std::isnan(v)) return 0;
  // Rounded by hand: the library's rounding of a value beyond the range is unspecified.
  constexpr double top = 9223372036854775807.0;  // 2^63, the first double past the largest value
  if (v >= top) return std::numeric_limits<std::int64_t>::max();
  if (v <= -top) return std::numeric_limits<std::int64_t>::min();
  // Halves round away from zero: 0.0625 mm is 62.5, giving 63, and -0.0625 mm gives -63. A value
  // with a fraction is far below 2^63, so adding 1 can't overflow the cast.
  const double whole = std::trunc(v);
  const double rest = v - whole;
  double rounded = whole;
  if (rest >= 0.5) rounded += 1.0;
  if (rest <= -0.5) rounded -= 1.0;
  return static_cast<std::int64_t>(rounded);
}

ArtKey art_key(const Artwork& artwork, const design::Backdrop& backdrop) {
  return ArtKey{auto_::art_key(artwork), micrometres(backdrop.center.x), micrometres(backdrop.center.y),
                micrometres(backdrop.width_mm)};
}

Built build_one(const ArtMap&, std::size_t, autodigitize::RegionKind, const design::Design& design) {
  return Built{{}, design.clone()};
}

// Reuses a thread only when colour, code and name all match; otherwise it grows the design's list,
// leaving existing indices valid.
ThreadIndex thread_slot(design::Design& design, const design::Thread& thread) {
  for (std::size_t i = 0; i < design.threads.size(); ++i) {
    const design::Thread& t = design.threads[i];
    if (t.rgb == thread.rgb && t.code == thread.code && t.name == thread.name) return ThreadIndex{i};
  }
  design.threads.push_back(thread);
  return ThreadIndex{design.threads.size() - 1};
}

}  // namespace clickstitch

clickstitch::SharedMap App::art() const { return nullptr; }

void App::art_tick() {}

bool App::click_stitch_live() const { return false; }

void App::stitch_region_at(geom::Pt, Tool, bool, bool) {}

void App::add_other_edge(geom::Pt, bool) {}

}  // namespace tavelo::app
