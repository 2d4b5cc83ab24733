/*
 * Finds palette colours that fade into each other and folds each such set into one label.
 * soft_steps gathers the colour steps across every pair's shared boundary and keeps the pairs
 * whose median step is small; find_gradients unites those pairs with a union-find. keep_apart then
 * splits groups against a backdrop, and relabel writes the result into the grid. Only relabel
 * changes the labels, so the groups must be settled before it runs.
 */
#include "autodigitize/analyze/gradients.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize {

using raster::kNoLabel;

namespace {

float distance(const color::Oklab& p, const color::Oklab& q) {
  const float d0 = p.l - q.l, d1 = p.a - q.a, d2 = p.b - q.b;
  return std::sqrt((d0 * d0 + d1 * d1) + d2 * d2);
}

// Returns the root of c's set, shortening the chain on the way; parent must start with each entry
// pointing at itself.
std::size_t find(std::vector<std::size_t>& parent, std::size_t c) {
  while (parent[c] != c) {
    parent[c] = parent[parent[c]];  // path halving
    c = parent[c];
  }
  return c;
}

}  // namespace

std::vector<std::pair<std::uint16_t, std::uint16_t>> soft_steps(const raster::LabelGrid& labels,
                                                                std::span<const color::Oklab> colours,
                                                                std::span<const color::Oklab> centres, float factor,
                                                                std::span<const std::uint8_t> among) {
  const std::size_t n = centres.size(), w = labels.width, h = labels.height;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
  if (n < 2 || colours.size() != labels.size()) return out;
  auto judged = [&](std::uint16_t c) { return among.empty() || (c < among.size() && among[c] != 0); };

  std::map<std::pair<std::uint16_t, std::uint16_t>, std::vector<float>> steps;
  auto step = [&](std::size_t p, std::size_t q) {
    const std::uint16_t a = labels[p], b = labels[q];
    if (a == kNoLabel || b == kNoLabel || a == b || !judged(a) || !judged(b)) return;
    std::vector<float>& s = steps[{std::min(a, b), std::max(a, b)}];
    if (s.size() < max_steps) s.push_back(distance(colours[p], colours[q]));
  };
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t p = y * w + x;
      // Looking only right and down visits each neighbouring pair of pixels once.
      if (x + 1 < w) step(p, p + 1);
      if (y + 1 < h) step(p, p + w);
    }

  for (auto& [pair, s] : steps) {
    // Fewer than 20 steps say too little about a boundary. The pair is stored smaller index first,
    // so checking the second against n covers both before centres is read.
    if (s.size() < 20 || pair.second >= n) continue;
    std::sort(s.begin(), s.end(), [](float a, float b) { return zorl::core::total_less(a, b); });
    const float median = s[s.size() / 2];
    const color::Oklab &ca = centres[pair.first], &cb = centres[pair.second];
    const float gap = distance(ca, cb);
    const double de = color::ciede2000(color::cielab(color::oklab_to_rgb(ca)), color::cielab(color::oklab_to_rgb(cb)));
    // With factor 0.5 and a gap of 0.10 the median step must be under 0.05. The floor on the gap
    // turns away centres that practically coincide, and the CIEDE2000 limit keeps clearly
    // different colours apart however blurred their edge is.
    if (gap > 0.0001f && gap * factor > median && de < 20.0) out.push_back(pair);
  }
  return out;
}

std::vector<std::vector<std::uint16_t>> find_gradients(const raster::LabelGrid& labels,
                                                       std::span<const color::Oklab> colours,
                                                       std::span<const color::Oklab> centres, float factor) {
  const std::size_t n = centres.size();
  if (n < 2 || colours.size() != labels.size()) return {};
  std::vector<std::size_t> parent(n);
  for (std::size_t c = 0; c < n; ++c) parent[c] = c;
  for (const auto& [a, b] : soft_steps(labels, colours, centres, factor)) {
    const std::size_t ra = find(parent, a), rb = find(parent, b);
    // Hanging the larger root under the smaller keeps each root the smallest member of its set,
    // which the group order below relies on.
    if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
  }

  std::vector<std::uint64_t> pixels(n, 0);
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i] < n) ++pixels[labels[i]];
  std::vector<std::vector<std::uint16_t>> by_root(n);
  for (std::size_t c = 0; c < n; ++c) by_root[find(parent, c)].push_back(static_cast<std::uint16_t>(c));
  std::vector<std::vector<std::uint16_t>> groups;
  for (auto& g : by_root) {  // roots are the smallest members, so this is the group order
    if (g.size() < 2) continue;
    // Members were added in ascending index, so the stable sort leaves equal counts in index
    // order. The front member becomes the label relabel gives the whole group.
    std::stable_sort(g.begin(), g.end(), [&](std::uint16_t a, std::uint16_t b) { return pixels[a] > pixels[b]; });
    groups.push_back(std::move(g));
  }
  return groups;
}

std::vector<std::vector<std::uint16_t>> keep_apart(std::vector<std::vector<std::uint16_t>> groups,
                                                    std::span<const std::uint16_t> backdrop) {
  if (backdrop.empty()) return groups;
  std::vector<std::vector<std::uint16_t>> out;
  for (auto& g : groups) {
    // A group {5, 2, 7} with backdrop {2} leaves {2}, too small to remain a group, and {5, 7},
    // which stays one.
    std::vector<std::uint16_t> behind, rest;
    for (std::uint16_t c : g)
      (std::find(backdrop.begin(), backdrop.end(), c) != backdrop.end() ? behind : rest).push_back(c);
    // Each side keeps its members' order: most pixels first.
    for (auto* side : {&behind, &rest})
      if (side->size() >= 2) out.push_back(std::move(*side));
  }
  // The backdrop part is pushed first even when the other part has the smaller member, so the
  // order by smallest member has to be restored.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return *std::min_element(a.begin(), a.end()) < *std::min_element(b.begin(), b.end());
  });
  return out;
}

void relabel(raster::LabelGrid& labels, const std::vector<std::vector<std::uint16_t>>& groups) {
  if (groups.empty()) return;
  // The table covers each 16-bit value and starts as the identity, so labels outside the groups
  // pass through unchanged and the pixel loop needs no range check.
  std::vector<std::uint16_t> to(65536);
  for (std::size_t l = 0; l < to.size(); ++l) to[l] = static_cast<std::uint16_t>(l);
  for (const auto& g : groups)
    for (std::size_t k = 1; k < g.size(); ++k) to[g[k]] = g.front();
  for (std::size_t i = 0; i < labels.size(); ++i) labels.set(i, to[labels[i]]);
}

}  // namespace tavelo::autodigitize
