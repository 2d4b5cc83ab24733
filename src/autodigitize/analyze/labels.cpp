/*
 * Turns the working colours of a pass into one palette index per opaque pixel. label_pixels
 * chooses the labelling colours, softened by box means for a photo, gives each pixel its nearest
 * palette entry and splits the grid into components. dissolve_blends then takes the components
 * is_thin accepts and, where their mean colour lies between two bordering colours, shares their
 * pixels out between those two. The components are computed once, so their ids stay fixed while
 * the labels change.
 */
#include "autodigitize/analyze/labels.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize {

using color::Oklab;
using color::Swatch;
using raster::kNoLabel;

namespace {

// One box-mean pass along rows (stride 1) or columns (stride width).
void box_pass(const std::vector<Oklab>& in, std::vector<Oklab>& out, std::size_t w, std::size_t h, std::size_t r,
              bool vertical) {
  const std::size_t lines = vertical ? w : h;
  const std::size_t len = vertical ? h : w;
  const std::size_t stride = vertical ? w : 1;
  for (std::size_t line = 0; line < lines; ++line) {
    const std::size_t base = vertical ? line : line * w;
    for (std::size_t k = 0; k < len; ++k) {
      // The window shrinks at the ends and n with it: with r = 2, cell 0 averages cells 0 to 2 and
      // divides by 3. Testing k >= r first keeps the unsigned subtraction from wrapping.
      const std::size_t lo = k >= r ? k - r : 0;
      const std::size_t hi = std::min(len - 1, k + r);
      float sl = 0.0f, sa = 0.0f, sb = 0.0f;
      // Each window is summed afresh from the input, so in and out must be different buffers, and
      // the time grows with r.
      for (std::size_t j = lo; j <= hi; ++j) {
        const Oklab& c = in[base + j * stride];
        sl += c.l;
        sa += c.a;
        sb += c.b;
      }
      const float n = static_cast<float>(hi - lo + 1);
      out[base + k * stride] = Oklab{sl / n, sa / n, sb / n};
    }
  }
}

}  // namespace

// A component is thin when no pixel lies farther than 1.6 from the nearest pixel outside it
// (cells beyond its box, the image edge included, count as outside). The distances between
// cell centres are 1, 1.41, 2, ...: a pixel is farther than 1.6 exactly when all eight of its
// neighbours lie in the image and in the component, which needs no distance transform.
bool is_thin(const raster::Components& comps, std::size_t id) {
  const std::vector<std::uint32_t>& pixels = comps.regions[id];
  const raster::IdGrid& ids = comps.ids;
  const std::size_t w = ids.width;
  const std::size_t h = ids.height;
  for (std::uint32_t p : pixels) {
    const std::size_t x = p % w;
    const std::size_t y = p / w;
    // A pixel on the image edge has outside cells next to it, so it can't prove the component
    // thick; skipping it also keeps q below within the grid.
    if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) continue;
    bool all = true;
    for (int dy = -1; dy <= 1 && all; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const std::size_t q = static_cast<std::size_t>(static_cast<std::int64_t>(p) + dy * static_cast<std::int64_t>(w) + dx);
        if (ids.data[q] != id) {
          all = false;
          break;
        }
      }
    }
    // One fully surrounded pixel settles it: a solid 3 x 3 block is not thin, while a line two
    // pixels wide is thin at any length.
    if (all) return false;
  }
  return true;
}

std::size_t soften_radius(double px_per_mm) {
  // At 10 pixels per mm the radius is 5, a window of 11 pixels; at very low resolutions the floor
  // of 1 still gives a window of 3.
  const auto r = zorl::core::saturate_round<std::size_t>(0.5 * px_per_mm);
  return r < 1 ? 1 : r;
}

std::vector<Oklab> soften(std::span<const Oklab> colours, std::size_t w, std::size_t h, std::size_t r) {
  std::vector<Oklab> a(colours.begin(), colours.end());
  std::vector<Oklab> b(a.size());
  if (w == 0 || h == 0) return a;
  // The passes swap the two buffers, so an even number of them leaves the result in a. Two box
  // means in each direction weight near pixels more than far ones, which a single box does not.
  box_pass(a, b, w, h, r, false);
  box_pass(b, a, w, h, r, true);
  box_pass(a, b, w, h, r, false);
  box_pass(b, a, w, h, r, true);
  return a;
}

void dissolve_blends(raster::LabelGrid& labels, const raster::Components& comps, std::span<const Oklab> colours,
                     std::span<const Swatch> palette) {
  const std::size_t w = labels.width;
  const std::size_t h = labels.height;
  std::vector<std::uint16_t> around;
  for (std::size_t id = 0; id < comps.regions.size(); ++id) {
    const std::vector<std::uint32_t>& px = comps.regions[id];
    if (px.empty() || !is_thin(comps, id)) continue;
    const std::uint16_t own = labels.data[px.front()];
    around.clear();
    // Collects the different labels bordering the component. They are read from the grid as it
    // stands, so a neighbour dissolved earlier in this loop already shows its new labels.
    auto look = [&](std::size_t q) {
      if (comps.ids.data[q] == id) return;
      const std::uint16_t l = labels.data[q];
      if (l == kNoLabel || l == own) return;
      if (std::find(around.begin(), around.end(), l) == around.end()) around.push_back(l);
    };
    float sl = 0.0f, sa = 0.0f, sb = 0.0f;
    for (std::uint32_t p : px) {
      const std::size_t x = p % w;
      const std::size_t y = p / w;
      if (x > 0) look(p - 1);
      if (x + 1 < w) look(p + 1);
      if (y > 0) look(p - w);
      if (y + 1 < h) look(p + w);
      sl += colours[p].l;
      sa += colours[p].a;
      sb += colours[p].b;
    }
    // A blend needs two colours to lie between; a thin stroke on a single field has one neighbour
    // colour and is kept.
    if (around.size() < 2) continue;
    const float n = static_cast<float>(px.size());
    const Oklab m{sl / n, sa / n, sb / n};
    bool found = false;
    float best = 0.0f;
    std::uint16_t best_a = 0, best_b = 0;
    for (std::size_t i = 0; i < around.size(); ++i) {
      for (std::size_t j = i + 1; j < around.size(); ++j) {
        const Oklab pa = palette[around[i]].lab;
        const Oklab pb = palette[around[j]].lab;
        const Oklab d{pb.l - pa.l, pb.a - pa.a, pb.b - pa.b};
        const float dd = d.l * d.l + d.a * d.a + d.b * d.b;
        // Two nearly equal palette colours span no usable line, and dividing by dd would blow up.
        if (dd < 1e-9f) continue;
        // t is where the mean falls on the line from pa (0) to pb (1). A mean lightness of 0.5
        // between black and white gives t = 0.5 and no error. Close to either end the mean is
        // nearly that colour itself, not a mixture, so the pair is passed over.
        const float t = ((m.l - pa.l) * d.l + (m.a - pa.a) * d.a + (m.b - pa.b) * d.b) / dd;
        if (!(t >= 0.05f && t <= 0.95f)) continue;
        const float e = dist2(m, Oklab{pa.l + t * d.l, pa.a + t * d.a, pa.b + t * d.b});
        if (!found || e < best) {
          found = true;
          best = e;
          best_a = around[i];
          best_b = around[j];
        }
      }
    }
    // The error is squared: the mean must lie within 0.035 of the best line, otherwise the
    // component counts as a colour of its own and keeps its label.
    if (!found || !(best < 0.001225f)) continue;
    const Oklab pa = palette[best_a].lab;
    const Oklab pb = palette[best_b].lab;
    // Each pixel goes to the nearer end by its own colour, so one fringe can split between both
    // sides; a tie goes to best_a.
    for (std::uint32_t p : px) labels.data[p] = dist2(colours[p], pb) < dist2(colours[p], pa) ? best_b : best_a;
  }
}

PixelLabels label_pixels(const Working& wk, std::span<const Swatch> palette, const raster::Mask* drawn) {
  PixelLabels out;
  const std::size_t w = wk.width();
  const std::size_t h = wk.height();
  if (wk.photo) {
    out.softened = soften(wk.colours, w, h, soften_radius(wk.px_per_mm));
    // Restores the drawn pixels after softening, though their colours have already entered the
    // means of the pixels around them. A mask of another size is ignored.
    if (drawn != nullptr && drawn->data.size() == out.softened.size())
      for (std::size_t i = 0; i < out.softened.size(); ++i)
        if (drawn->data[i]) out.softened[i] = wk.colours[i];
    out.colours = out.softened;
  } else {
    out.colours = wk.colours;
  }
  std::vector<Oklab> centres;
  centres.reserve(palette.size());
  for (const Swatch& s : palette) centres.push_back(s.lab);
  out.labels = raster::LabelGrid(w, h, kNoLabel);
  // Runs of one colour share the nearest centre; the first pixel of a run finds it.
  std::optional<Oklab> last;
  std::uint16_t last_label = 0;
  for (std::size_t i = 0; i < out.labels.size(); ++i) {
    // Pixels that aren't opaque keep kNoLabel. The remembered colour carries on across them and
    // across row ends, since the nearest centre depends on the colour alone.
    if (!wk.opaque[i]) continue;
    const Oklab c = out.colours[i];
    if (!last || !(c == *last)) {
      last = c;
      last_label = static_cast<std::uint16_t>(color::nearest(centres, c));
    }
    out.labels.data[i] = last_label;
  }
  const raster::Components comps = raster::components(out.labels, false);
  dissolve_blends(out.labels, comps, out.colours, palette);
  return out;
}

}  // namespace tavelo::autodigitize
