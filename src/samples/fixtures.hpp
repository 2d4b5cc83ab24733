// The built-in sample designs: small designs made in code, each showing one group of
// features (every stitch type, curved lettering, fills with holes, compensation and
// overlaps, patches, a precut appliqué, a routed logo, a name grid). Nothing is read
// from files; every call builds a new design.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "design/design.hpp"

namespace tavelo::lettering {
class FontCache;
}

namespace tavelo::samples {

// One entry of the catalogue: the id a sample is asked for by, its title and the
// position of its hoop among `design::hoop_presets`.
struct Sample {
  std::string_view id;
  std::string_view title;
  std::size_t hoop;
};

// Every sample in its fixed order; the tutorials list the first eight.
std::span<const Sample> catalogue();

// The sample with exactly this id (letter case and blanks count); none for any other
// text. Only the name grid uses the font cache.
std::optional<design::Design> build(std::string_view id, lettering::FontCache& fonts);

// The sample's title; "Sample" for any text outside the catalogue.
std::string_view title(std::string_view id);

// The design every sample starts from: the default design named by `title(id)` on the
// hoop preset at `hoop_index`, the five Richword threads (Black, Red, Royal Blue,
// Marigold Orange, White) and a woven cotton on medium tearaway.
design::Design base(std::string_view id, std::size_t hoop_index);

// A closed ring of twelve Smooth nodes, the first the rightmost point, then (Y grows
// downwards) through the bottom, the left and the top.
std::vector<design::Node> circle(geom::Pt centre, double radius);

// One Smooth node, without handles, per point.
std::vector<design::Node> smooth_line(std::span<const geom::Pt> points);

// The design threads of the Richword palette's first entry with each code, in order; a
// code the palette lacks is skipped.
std::vector<design::Thread> richword_threads(std::span<const std::string_view> codes);

// The samples themselves.
design::Design sampler();
design::Design curved_text();
design::Design fills_with_holes();
design::Design compensated_overlaps();
design::Design routed_logo();
design::Design bordered_patch();
design::Design precut_applique();
design::Design faux_merrow();
design::Design names(lettering::FontCache& fonts);

}  // namespace tavelo::samples
