// The sewing benchmarks' pile of made objects: fills on a jittered grid in six threads,
// overlapping their neighbours, with a run path over every fifth, the kind of pile a
// logo's parts make; each object stitched as the digitizer hands it on.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "autodigitize/digitize/digitize.hpp"
#include "autodigitize/sewing/grouping.hpp"
#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::bench_pile {

namespace ad = tavelo::autodigitize;
namespace design = tavelo::design;

// The last object of `d`, stitched, in `region` (none: region-less).
inline ad::Made stitched(design::Design& d, tavelo::lettering::FontCache& fonts, std::optional<std::size_t> region) {
  design::EmbObject o = d.objects.back().clone();
  auto g = tavelo::stitch::generate(o, fonts);
  o.cached_blocks = std::make_shared<const std::vector<tavelo::Block>>(std::move(g.blocks));
  o.cached_outlines = std::make_shared<const tavelo::geom::Rings>(std::move(g.outlines));
  return {std::move(o), {}, region, ad::Layer::Fill};
}

// `n` objects, three to a region unless `regions` is false.
inline std::vector<ad::Made> pile(std::size_t n, bool regions = true) {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  tavelo::lettering::FontCache fonts;
  std::vector<ad::Made> out;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i % 20) * 6.0 + std::fmod(static_cast<double>(i) * 1.7, 2.0);
    const double y = static_cast<double>(i / 20) * 6.0 + std::fmod(static_cast<double>(i) * 0.9, 2.0);
    const ThreadIndex t{(i * 7 / 5) % 6};
    if (i % 5 == 4) {
      d.add(design::Path{{design::Node::corner({x, y}), design::Node::corner({x + 9.0, y + 4.0})}, false},
            design::params::Style::Run, t);
    } else {
      std::vector<design::Node> ring{design::Node::corner({x, y}), design::Node::corner({x + 7.0, y}),
                                     design::Node::corner({x + 7.0, y + 6.5}), design::Node::corner({x, y + 6.5})};
      d.add(design::Area{{ring}}, design::params::Style::Tatami, t);
    }
    out.push_back(stitched(d, fonts, regions ? std::optional<std::size_t>(i / 3) : std::nullopt));
  }
  return out;
}

// A fingerprint of every candidate's order and forced entries, so that runs of two builds
// can be told to give the same grouping.
inline std::uint64_t fingerprint(const std::optional<ad::sewing::Grouping>& g) {
  std::uint64_t h = 14695981039346656037ull;
  const auto mix = [&](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  if (g) {
    for (const auto& list : g->candidates) {
      for (const auto& o : list) {
        mix(o.id.value);
        mix(o.seq.entry ? std::bit_cast<std::uint64_t>(o.seq.entry->x) ^ std::bit_cast<std::uint64_t>(o.seq.entry->y)
                        : 7u);
        mix(o.seq.branch ? 1u : 0u);
      }
    }
  }
  return h % 1000000007ull;
}

}  // namespace tavelo::bench_pile
