// The digitizer's entry: analysed artwork becomes design objects part by part (fills with
// their outlines, satin columns, dots and runs) in the order of the parts, added to a copy
// of the caller's design.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "autodigitize/options/analysis.hpp"
#include "image/image.hpp"
#include "autodigitize/build/made.hpp"
#include "autodigitize/options/options.hpp"
#include "design/design.hpp"
#include "production/palettes.hpp"

namespace tavelo::autodigitize {

// A digitized design: the design handed in with the artwork's objects and threads added.
struct Digitized {
  design::Design design;
  AutoResult result;
};

// Analysis, then build into a copy of `design`; none when cancelled. The caller's design
// is never changed, so a background job and the command line share this one path and a
// cancel at any point leaves nothing behind. `chart` may be null.
std::optional<Digitized> digitize(const image::RgbaImage& artwork, const AutoOpts& opts,
                                  const production::Palette* chart, const design::Design& design, Progress& progress);
// The same from an artwork that may have been reduced while it was decoded.
std::optional<Digitized> digitize(const Artwork& artwork, const AutoOpts& opts, const production::Palette* chart,
                                  const design::Design& design, Progress& progress);

// Why the artwork gives nothing to sew, when that shows before any analysis: no pixel is
// opaque, or every pixel is opaque paper (near white) that the options leave as the
// fabric. None when the artwork may hold something to sew; the digitizer's own notes
// then say what it left out.
std::optional<std::string> blank_reason(const image::RgbaImage& artwork, const AutoOpts& opts);

// The pixel count to give image::decode_within so that the first pass at `opts` keeps the
// reduced artwork exactly as its working image (the same size and triangle filter a whole
// decode would be resized with); none when the pass would not reduce the artwork so.
std::optional<std::uint64_t> decode_reduced_to(image::ImageSize size, const AutoOpts& opts);

// The objects of an analysis added to `design`; none when cancelled (the design's objects
// are then as they were; its threads may have grown). Reports 0.4 to 0.95 per part.
std::optional<AutoResult> build(const Analysis& analysis, const AutoOpts& opts, design::Design& design,
                                Progress& progress);

// The values a build derives from the fabric, the underlap and the working resolution.
BuildValues build_values(const Analysis& analysis, const AutoOpts& opts);

// The fill direction of a part of this colour: the base angle, turned by 60 degrees per
// colour (modulo 180) when the options ask for it.
double fill_angle(const AutoOpts& opts, ColourIndex colour);

// A satin part about as round as the disc of its width (no bigger than 1.3 times that
// disc) and at least `round_fill_width` mm wide is sewn as a fill of its own outline: a
// satin column along its short skeleton would flatten its sides. Narrower round parts stay
// satins or dots, which keep round at that size. Below `round_underlay_area` mm² such a
// fill sews without underlay, as the small fills of satin parts do.
inline constexpr double round_fill_width = 1.6;
inline constexpr double round_underlay_area = 25.0;
// A round part no bigger than this share of the disc of its width is a disc: a satin dot.
inline constexpr double round_dot_share = 1.15;
bool sewn_round(const Region& region);

// A Tatami fill of the rings in `thread` with the build's spacing, pull and angle.
design::EmbObject fill_object(design::Design& design, std::vector<std::vector<design::Node>> rings, ThreadIndex thread,
                              ColourIndex colour, const AutoOpts& opts, const BuildValues& values);

}  // namespace tavelo::autodigitize
