// The result of analysing artwork: found colours and their threads, the label grid over the
// working image, the parts with their measures and kinds, gradients, lifted words, the patch
// verdict, notes for the person, and the mapping of working pixels to design millimetres.
// Made once per analysis and never changed after it is returned.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "color/color.hpp"
#include "autodigitize/options/options.hpp"
#include "autodigitize/patch/patch.hpp"
#include "raster/raster.hpp"
#include "base/rgb.hpp"
#include "design/records.hpp"
#include "geom/geom.hpp"

namespace tavelo::autodigitize {

using color::Swatch;
using patch::PatchFound;

// A position in Analysis::swatches; the label grid stores the same numbers.
using ColourIndex = std::uint16_t;

// A gradient across one part, from end a (low) to end b (high).
struct Ramp {
  design::Thread thread_a;
  design::Thread thread_b;
  std::array<double, 2> dir{};  // unit vector in pixel axes, x right, y down
  Rgb rgb_a{};
  Rgb rgb_b{};
  friend bool operator==(const Ramp&, const Ramp&) = default;
};

// One part of the artwork: a 4-connected set of pixels of one found colour.
struct Region {
  std::vector<std::uint32_t> pixels;  // ascending
  std::optional<Ramp> ramp;
  ColourIndex colour = 0;
  double area = 0.0;   // mm²
  double width = 0.0;  // mm
  Pt centre{};         // design mm
  bool arms = false;   // only with kind Satin
  RegionKind kind = RegionKind::Fill;
  RegionKind auto_kind = RegionKind::Fill;
  friend bool operator==(const Region&, const Region&) = default;
};

struct Analysis {
  std::optional<ColourIndex> background;
  std::vector<Swatch> swatches;
  std::vector<design::Thread> threads;  // one per swatch, dropped colours included
  raster::LabelGrid labels;             // raster::kNoLabel: no colour
  std::vector<Region> regions;
  std::vector<std::string> notes;
  std::vector<std::pair<Rebuild, design::Thread>> words;
  std::vector<ColourIndex> dropped;  // read as a set; may repeat
  std::vector<std::vector<ColourIndex>> gradients;
  std::optional<PatchFound> patch;
  std::optional<std::string> not_patch_reason;
  std::uint64_t colours_found = 0;
  Pt origin{};  // design position of the top-left corner of pixel (0, 0)
  double mm_per_px = 1.0;
  double source_px_per_mm = 1.0;
  bool looks_like_patch = false;

  // The colours that get sewn, ascending: a patch's border colour alone; otherwise every
  // colour not dropped that a part other than Skip or a lifted word's thread uses.
  std::vector<ColourIndex> sewn_colours() const {
    std::vector<ColourIndex> out;
    for (std::size_t c = 0; c < swatches.size(); ++c) {
      const auto colour = static_cast<ColourIndex>(c);
      if (patch) {
        if (patch->border == colour) out.push_back(colour);
        continue;
      }
      if (std::find(dropped.begin(), dropped.end(), colour) != dropped.end()) continue;
      bool used = std::any_of(regions.begin(), regions.end(),
                              [&](const Region& r) { return r.colour == colour && r.kind != RegionKind::Skip; });
      if (!used && c < threads.size()) {
        used = std::any_of(words.begin(), words.end(), [&](const auto& w) { return w.second == threads[c]; });
      }
      if (used) out.push_back(colour);
    }
    return out;
  }

  friend bool operator==(const Analysis&, const Analysis&) = default;
};

}  // namespace tavelo::autodigitize
