// The person's colour decisions and the thread of every found colour: which colours are
// not sewn (dropped ones, the background, a patch's fabric colour) and which thread each
// found colour is sewn in (the person's choice, the nearest thread of the fixed list or the
// chart, else one named after the nearest machine-chart thread).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "autodigitize/options/analysis.hpp"
#include "autodigitize/options/options.hpp"
#include "raster/raster.hpp"
#include "base/rgb.hpp"
#include "design/records.hpp"
#include "production/palettes.hpp"

namespace tavelo::autodigitize {

// A choice names a found colour when it lies less than this many CIEDE2000 units from it.
inline constexpr double same_colour = 10.0;

// A copy of the thread nearest to `colour` by CIEDE2000, the first of equally near ones;
// none for an empty list.
std::optional<design::Thread> nearest_thread(Rgb colour, std::span<const design::Thread> threads);

// A thread named after the nearest machine-chart thread, with no code or brand, carrying
// `colour` itself.
design::Thread chart_named(Rgb colour);

// The colours a drop names: drop_colours, then the Drop edits, in that order.
std::vector<Rgb> drop_requests(const AutoOpts& opts);

// The colour covering most of the grid's border (corners counted twice) when it covers more
// than half of it and more than the unlabelled border pixels do.
std::optional<ColourIndex> background_colour(const raster::LabelGrid& labels, std::size_t colours);

// Paper is near white: light and with hardly any colour. A saturated field reaching the
// edge (a flag's) is artwork.
bool paper_like(const color::Oklab& colour);

// The backdrop: the colour covering most of the grid's border together with the border
// colours joined to it through `soft` steps (a backdrop that fades), when together they
// cover more than half of the border and more than the unlabelled border pixels do; judged
// as one colour is by background_colour. The leading colour comes first, the others in
// index order. Empty when there is none.
std::vector<ColourIndex> backdrop_colours(const raster::LabelGrid& labels, std::size_t colours,
                                          std::span<const std::pair<std::uint16_t, std::uint16_t>> soft);

// One flag per colour: whether any border pixel carries it.
std::vector<std::uint8_t> on_border(const raster::LabelGrid& labels, std::size_t colours);

// The mean colour of the border pixels labelled with one of `colours` (the pixels the
// census counted), from the pixels' own colours: a colour merged from paper and art still
// shows as paper where it meets the canvas edge. Black when no border pixel carries them.
color::Oklab border_colour(const raster::LabelGrid& labels, std::span<const color::Oklab> pixels,
                           std::span<const ColourIndex> colours);
color::Oklab border_colour(const raster::LabelGrid& labels, std::span<const color::Oklab> pixels, ColourIndex colour);

// What became of the paper inside the art.
struct InnerPaper {
  std::size_t left = 0;  // paper pixels still labelled, to be sewn
  std::size_t sewn = 0;  // enclosed places sewn as part of the subject
  std::size_t open = 0;  // enclosed places left open: holes through the subject
};

// The pixels of the paper colours that reach the grid's border through 4-neighbours of
// those colours lose their labels; with `everywhere` (line art: lines drawn on paper) the
// paper goes wherever it is. Answers how many paper pixels are left.
std::size_t clear_paper(raster::LabelGrid& labels, std::span<const ColourIndex> paper, bool everywhere = false);

// Judges the paper enclosed by the art (what clear_paper left) place by place: it stays,
// to be sewn, where it reads as part of the subject, and loses its labels where it is a
// hole through it. A place is part of the subject when it holds art of its own (an eye's
// white round its pupil) or when a part beside it is its edge (a shadow, an outline): at
// least a third of that part's boundary runs along the place, and the rest of it lies
// more against art than against paper. A place narrower than a run (a white line through
// a black map) or with neither (a band's round holes, the counter of a letter on paper, a
// gap between parts) is a hole. Places smaller than the speck area lose their labels too,
// so the speck merge gives them the colour around them, and are not counted.
InnerPaper open_paper_holes(raster::LabelGrid& labels, std::span<const ColourIndex> paper, double px_per_mm,
                            double speck_area);

// Every pixel of a listed colour loses its label.
void unlabel(raster::LabelGrid& labels, std::span<const ColourIndex> dropped);

struct PatchVerdict {
  std::optional<PatchFound> patch;
  std::optional<std::string> not_patch_reason;
  bool looks_like_patch = false;
};

// Judges the labels as patch artwork (not in photo mode) and, unless patch detection is
// off, applies a verdict: the band and every pixel of the fill colour lose their labels and
// the fill colour joins `dropped`. A band narrower than the narrowest patch border at the
// finished size (mm_per_px) is a drawn outline, not a border.
PatchVerdict patch_verdict(raster::LabelGrid& labels, std::vector<ColourIndex>& dropped, bool photo, PatchMode mode,
                           double mm_per_px);

// The narrowest satin border a patch is sewn with, in mm.
inline constexpr double min_patch_border_mm = 2.5;

// The threads found colours are matched against: the fixed threads, else the chart's.
std::vector<design::Thread> thread_list(const AutoOpts& opts, const production::Palette* chart);

// The thread of one found colour of 8-bit colour `colour`.
design::Thread thread_for(Rgb colour, std::span<const ColourEdit> edits, std::span<const design::Thread> threads);

// One thread per found colour, dropped ones included.
std::vector<design::Thread> colour_threads(std::span<const Swatch> swatches, const AutoOpts& opts,
                                           std::span<const design::Thread> threads);

}  // namespace tavelo::autodigitize
