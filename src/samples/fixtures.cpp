/*
 * Finds a sample by its id in a constant table and builds it. The `build` function turns unknown
 * ids away first, then picks the builder by comparing the id. The builders begin with `base`,
 * which takes the design's name from the table but its hoop from the caller, and draw their shapes
 * with the node helpers here. The table is the one thing the calls share, and it never changes.
 */
#include "samples/fixtures.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "production/palettes.hpp"

namespace tavelo::samples {

namespace {

// The hoop column repeats the index each builder passes to `base`; nothing compares the two, so
// change them together.
constexpr Sample samples[] = {
    {"stitch-sampler", "Stitch sampler: every stitch type", 2},
    {"curved-satin-text", "Curved satin lettering", 0},
    {"fills-with-holes", "Fills with holes", 1},
    {"compensated-overlaps", "Pull compensation and overlaps", 0},
    {"bordered-patch", "Bordered patch", 0},
    {"precut-applique", "Precut applique with cutting SVG", 1},
    {"routed-logo", "Routed multicolour logo", 1},
    {"personalized-grid", "Personalised name grid", 3},
    {"faux-merrow-patch", "Faux-merrow patches", 1},
};

const Sample* find(std::string_view id) {
  for (const Sample& sample : samples)
    if (sample.id == id) return &sample;
  return nullptr;
}

}  // namespace

std::span<const Sample> catalogue() { return samples; }

std::string_view title(std::string_view id) {
  const Sample* sample = find(id);
  return sample != nullptr ? sample->title : std::string_view("Sample");
}

std::vector<design::Thread> richword_threads(std::span<const std::string_view> codes) {
  const production::Palette palette = production::richword();
  std::vector<design::Thread> threads;
  for (const std::string_view code : codes) {
    for (const production::PaletteThread& entry : palette.threads) {
      // The break after a match keeps a code that the palette lists twice from adding two threads
      // and shifting the positions after it.
      if (entry.code != code) continue;
      threads.push_back(palette.thread(entry));
      break;
    }
  }
  return threads;
}

design::Design base(std::string_view id, std::size_t hoop_index) {
  design::Design design = design::Design::make_default();
  design.name = std::string(title(id));
  // An index past the last preset throws here, because `at` checks the range.
  design.hoop = design::hoop_presets().at(hoop_index);
  // The order is a contract: objects refer to threads by position, so 0402 must stay at 0 and 0401
  // at 4.
  constexpr std::array<std::string_view, 5> codes{"0402", "0033", "0634", "0108", "0401"};
  design.threads = richword_threads(codes);
  design.info.fabric = "Woven cotton";
  design.info.stabilizer = "Medium tearaway";
  return design;
}

std::vector<design::Node> circle(geom::Pt centre, double radius) {
  std::vector<design::Node> ring;
  ring.reserve(12);
  // Steps of 30 degrees: k = 3 gives 90 degrees, the point (x, y + radius).
  for (int k = 0; k < 12; ++k) {
    const double a = static_cast<double>(k) * std::numbers::pi / 6.0;
    ring.push_back({{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)},
                    design::NodeKind::Smooth,
                    std::nullopt,
                    std::nullopt});
  }
  return ring;
}

std::vector<design::Node> smooth_line(std::span<const geom::Pt> points) {
  std::vector<design::Node> nodes;
  nodes.reserve(points.size());
  for (const geom::Pt p : points) nodes.push_back({p, design::NodeKind::Smooth, std::nullopt, std::nullopt});
  return nodes;
}

std::optional<design::Design> build(std::string_view id, lettering::FontCache& fonts) {
  // The last return below relies on this check: an id added to the table without a branch of its
  // own would get the faux-merrow design.
  if (find(id) == nullptr) return std::nullopt;
  if (id == "stitch-sampler") return sampler();
  if (id == "curved-satin-text") return curved_text();
  if (id == "fills-with-holes") return fills_with_holes();
  if (id == "compensated-overlaps") return compensated_overlaps();
  if (id == "bordered-patch") return bordered_patch();
  if (id == "precut-applique") return precut_applique();
  if (id == "routed-logo") return routed_logo();
  if (id == "personalized-grid") return names(fonts);
  return faux_merrow();
}

}  // namespace tavelo::samples
