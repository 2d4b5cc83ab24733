/*
 * Paints a word's letters over with the colour around them and answers the label the letters had.
 * lift_text maps the box to pixels, grows it by a margin and sorts the cells of a window into the
 * box, the margin and the surroundings. The counts then decide the background, the text label and
 * the specks to paint. Nothing is written until all three are known, so an early return leaves the
 * grid untouched.
 */
#include "autodigitize/analyze/words.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <vector>

#include "polyops/polyops.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize {

using geom::Pt;
using raster::kNoLabel;

namespace {

// Even-odd rule at point c over every ring of three or more points.
bool inside(const geom::Rings& rings, Pt c) {
  bool in = false;
  for (const geom::Ring& ring : rings) {
    if (ring.size() < 3) continue;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Pt a = ring[i], b = ring[i == 0 ? ring.size() - 1 : i - 1];
      // The y test is strict on one side only, so a vertex shared by two edges is not counted
      // twice, and a horizontal edge is skipped before the division by its zero height.
      if ((a.y > c.y) != (b.y > c.y) && a.x + (b.x - a.x) * (c.y - a.y) / (b.y - a.y) > c.x) in = !in;
    }
  }
  return in;
}

// A window bound as a cell index: negative values and NaN give 0, huge ones saturate.
std::size_t cell_bound(double v) { return zorl::core::saturate_cast<std::size_t>(std::fmax(v, 0.0)); }

}  // namespace

std::optional<std::uint16_t> lift_text(raster::LabelGrid& labels, const Placement& placement,
                                       const std::array<Pt, 4>& corners) {
  geom::Ring box;
  for (const Pt& p : corners)
    box.push_back({(p.x - placement.origin.x) / placement.mm_per_px, (p.y - placement.origin.y) / placement.mm_per_px});
  // The margin is 8 percent of the mean length of the box's left and right sides, plus 2 px: sides
  // of 50 px give 6 px.
  const double m = (Pt::dist(box[0], box[3]) + Pt::dist(box[1], box[2])) * 0.08 * 0.5 + 2.0;

  double min_x = box[0].x, max_x = box[0].x, min_y = box[0].y, max_y = box[0].y;
  for (const Pt& p : box) {
    min_x = std::fmin(min_x, p.x);
    max_x = std::fmax(max_x, p.x);
    min_y = std::fmin(min_y, p.y);
    max_y = std::fmax(max_y, p.y);
  }
  // The window reaches 2 px beyond the margin, so that cells outside the grown box remain to vote
  // for the background.
  const std::size_t x0 = cell_bound(std::floor(min_x - m - 2.0)), y0 = cell_bound(std::floor(min_y - m - 2.0));
  const std::size_t x1 = std::min(labels.width, cell_bound(std::ceil(max_x + m + 2.0)));
  const std::size_t y1 = std::min(labels.height, cell_bound(std::ceil(max_y + m + 2.0)));
  if (y0 >= y1 || x0 >= x1) return std::nullopt;

  const geom::Rings word{box};
  const geom::Rings grown = polyops::offset_joined(word, m, polyops::Join::round());
  // `in_box` counts the box alone, while `area` also takes in the margin: parts of letters that
  // stick out are repainted but do not vote for the text label.
  std::map<std::uint16_t, std::uint64_t> in_box, around;
  std::vector<std::size_t> area;
  for (std::size_t y = y0; y < y1; ++y)
    for (std::size_t x = x0; x < x1; ++x) {
      const std::size_t i = y * labels.width + x;
      const Pt c{static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5};
      if (inside(grown, c)) {
        if (inside(word, c)) ++in_box[labels[i]];
        area.push_back(i);
      } else {
        ++around[labels[i]];
      }
    }
  if (around.empty()) return std::nullopt;

  // Greatest (count, has a colour); a full tie goes to the higher label, met later.
  std::uint16_t background = 0;
  std::uint64_t best = 0;
  bool best_coloured = false, any = false;
  for (const auto& [l, n] : around) {
    const bool coloured = l != kNoLabel;
    if (!any || n > best || (n == best && coloured >= best_coloured)) {
      background = l;
      best = n;
      best_coloured = coloured;
      any = true;
    }
  }
  std::optional<std::uint16_t> text;
  std::uint64_t n_text = 0;
  for (const auto& [l, n] : in_box) {
    if (l == kNoLabel || l == background) continue;
    // Labels come in ascending order, so a tie goes to the higher one.
    if (!text || n >= n_text) {
      text = l;
      n_text = n;
    }
  }
  if (!text) return std::nullopt;
  // One flag for each possible 16-bit label.
  std::vector<std::uint8_t> paint(65536, 0);
  paint[*text] = 1;
  // Other labels count as specks below a seventh of the text's cells: with 70 text cells, a label
  // with 9 is painted over and one with 10 stays.
  for (const auto& [l, n] : in_box)
    if (l != kNoLabel && l != background && l != *text && 7 * n < n_text) paint[l] = 1;
  for (std::size_t i : area)
    if (paint[labels[i]]) labels.set(i, background);
  return text;
}

}  // namespace tavelo::autodigitize
