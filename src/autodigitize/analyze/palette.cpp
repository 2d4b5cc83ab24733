/*
 * Finds the colours an artwork is made of and how many pixels each has. find_colours gathers the
 * opaque pixels, sets a photo's flat drawn areas aside, clusters a sample of the rest and merges
 * close clusters. It then adds thin colours a logo's clustering missed, applies the asked count
 * and the person's merges, and sorts. A swatch's place in the final list is the label its pixels
 * get, so nothing may reorder the list after labelling. The image, colours and opacity of the
 * working record must describe the same pixels.
 */
#include "autodigitize/analyze/palette.hpp"

#include <algorithm>
#include <cmath>

#include "color/reduce.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::autodigitize {

using color::Oklab;

namespace {

std::vector<std::size_t> opaque_pixels(const Working& wk) {
  std::size_t n = 0;
  for (std::uint8_t o : wk.opaque) n += o ? 1 : 0;
  std::vector<std::size_t> out;
  out.reserve(n);
  for (std::size_t i = 0; i < wk.opaque.size(); ++i) {
    if (wk.opaque[i]) out.push_back(i);
  }
  return out;
}

// Whether c lies near the segment between two palette colours (an anti-aliased blend).
bool explained_as_blend(Oklab c, const std::vector<Oklab>& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    for (std::size_t j = i + 1; j < p.size(); ++j) {
      const Oklab d{p[j].l - p[i].l, p[j].a - p[i].a, p[j].b - p[i].b};
      const float dd = d.l * d.l + d.a * d.a + d.b * d.b;
      float t = ((c.l - p[i].l) * d.l + (c.a - p[i].a) * d.a + (c.b - p[i].b) * d.b) / std::max(dd, 1e-9f);
      // Clamping to the segment means a colour close to either end counts as explained too; the
      // floor on dd above avoids dividing by zero when two palette colours coincide.
      t = std::fmin(std::fmax(t, 0.0f), 1.0f);
      const Oklab q{p[i].l + t * d.l, p[i].a + t * d.a, p[i].b + t * d.b};
      // Squared distance: within 0.04 of the segment.
      if (dist2(c, q) < 0.0016f) return true;
    }
  }
  return false;
}

// Thin colours the first clustering folded into larger ones (a red outline on a blue field).
void add_missed_colours(std::vector<Swatch>& palette, const Working& wk, const std::vector<std::size_t>& opaque) {
  std::vector<Oklab> p;
  for (const Swatch& s : palette) p.push_back(s.lab);
  // Thins the scan of large images: 1,000,000 opaque pixels give a step of 5 and 200,000 visits.
  const std::size_t step = std::max<std::size_t>(opaque.size() / 200000, 1);
  std::vector<Oklab> candidates;
  for (std::size_t k = 0; k < opaque.size(); k += step) {
    const Oklab c = wk.colours[opaque[k]];
    bool far = true;
    for (const Oklab& q : p) {
      // Squared distance: a candidate must be more than 0.08 from each palette colour.
      if (!(dist2(c, q) > 0.0064f)) {
        far = false;
        break;
      }
    }
    if (far && !explained_as_blend(c, p)) candidates.push_back(c);
  }
  // A few odd pixels aren't a colour. 1,000,000 opaque pixels need 500 candidates; at 20,000 the
  // floor of 30 applies.
  if (candidates.size() < std::max<std::size_t>(opaque.size() / 2000, 30)) return;
  const auto centres = color::kmeans(candidates, 2, 20);
  const auto found = color::swatches(candidates, centres);
  bool added = false;
  for (const Swatch& s : found) {
    // Of 600 candidates a cluster needs at least 200 to be added; smaller ones are taken as
    // strays.
    if (3 * s.count >= candidates.size()) {
      palette.push_back(s);
      added = true;
    }
  }
  if (added) palette = color::merge_similar(std::move(palette), 7.0, 0.0);
}

}  // namespace

FlatAreas flat_areas(const Working& wk, std::size_t min_pixels) {
  // The Oklab step between neighbouring pixels under which an edge is a fade, not a drawn
  // edge: the noise level of the noise check.
  constexpr float fading_step = 0.012f;
  const std::size_t w = wk.width();
  const std::size_t h = wk.height();
  FlatAreas out{raster::Mask(w, h), {}};
  const std::size_t n = w * h;
  if (n == 0) return out;
  const auto rgb_at = [&](std::size_t i) {
    const std::uint8_t* p = &wk.image.rgba[i * 4];
    return Rgb{p[0], p[1], p[2]};
  };
  std::vector<std::uint8_t> seen(n, 0);
  std::vector<std::size_t> area;
  std::vector<Rgb> rgbs;
  for (std::size_t start = 0; start < n; ++start) {
    if (seen[start] || !wk.opaque[start]) continue;
    const Rgb c = rgb_at(start);
    area.clear();
    area.push_back(start);
    seen[start] = 1;
    // The list is both the flood's queue and its result. It grows inside the loop, so it is walked
    // by index, as iterators could be invalidated. Pixels are marked seen when queued, which keeps
    // each from entering twice.
    for (std::size_t k = 0; k < area.size(); ++k) {
      const std::size_t i = area[k];
      const std::size_t x = i % w;
      // The value n stands for a neighbour outside the image.
      const std::size_t around[4] = {x > 0 ? i - 1 : n, x + 1 < w ? i + 1 : n, i >= w ? i - w : n, i + w < n ? i + w : n};
      for (const std::size_t j : around) {
        if (j == n || seen[j] || !wk.opaque[j] || !(rgb_at(j) == c)) continue;
        seen[j] = 1;
        area.push_back(j);
      }
    }
    if (area.size() < min_pixels) continue;
    // A band of a fading backdrop is one flat colour too, but a few pixels beyond its edge
    // the colour has hardly changed: it is part of a gradient, not an area drawn flat (past
    // a drawn area's rim lies the colour beside it).
    std::size_t sides = 0, soft = 0;
    for (const std::size_t i : area) {
      const std::size_t x = i % w, y = i / w;
      constexpr std::ptrdiff_t dirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& d : dirs) {
        const std::ptrdiff_t nx = static_cast<std::ptrdiff_t>(x) + d[0], ny = static_cast<std::ptrdiff_t>(y) + d[1];
        if (nx < 0 || ny < 0 || nx >= static_cast<std::ptrdiff_t>(w) || ny >= static_cast<std::ptrdiff_t>(h)) continue;
        const std::size_t j = static_cast<std::size_t>(ny) * w + static_cast<std::size_t>(nx);
        // Sides count only against opaque pixels of another colour; the image edge and transparent
        // surroundings say nothing about fading.
        if (!wk.opaque[j] || rgb_at(j) == c) continue;
        ++sides;
        // Looks three pixels out from the area, clamped to the image: from x = 10 going right, nx
        // is 11 and the pixel compared is 13. That reaches past the blended rim of a drawn shape.
        const std::ptrdiff_t fx = std::clamp<std::ptrdiff_t>(nx + 2 * d[0], 0, static_cast<std::ptrdiff_t>(w) - 1);
        const std::ptrdiff_t fy = std::clamp<std::ptrdiff_t>(ny + 2 * d[1], 0, static_cast<std::ptrdiff_t>(h) - 1);
        const std::size_t k = static_cast<std::size_t>(fy) * w + static_cast<std::size_t>(fx);
        if (wk.opaque[k] && dist2(wk.colours[i], wk.colours[k]) < fading_step * fading_step) ++soft;
      }
    }
    // With 100 sides, 50 soft ones are enough to reject the area as a gradient band. An area
    // without any sides, such as one filling the image, is kept.
    if (sides > 0 && 2 * soft >= sides) continue;
    for (const std::size_t i : area) out.mask.data[i] = 1;
    // Separate areas of the same RGB share one swatch and add up their counts; rgbs and
    // out.swatches run in parallel, so an index into one fits the other.
    const auto it = std::find(rgbs.begin(), rgbs.end(), c);
    if (it == rgbs.end()) {
      rgbs.push_back(c);
      out.swatches.push_back(Swatch{area.size(), wk.colours[start]});
    } else {
      out.swatches[static_cast<std::size_t>(it - rgbs.begin())].count += area.size();
    }
  }
  return out;
}

std::size_t min_flat_area_pixels(double px_per_mm) {
  // Four square millimetres in pixels: 400 at 10 pixels per mm, while the 36 at 3 pixels per mm is
  // raised to 64. A non-finite product takes 64, as casting it to an integer would be undefined.
  const double px = 4.0 * px_per_mm * px_per_mm;
  return std::isfinite(px) ? std::max<std::size_t>(static_cast<std::size_t>(px), 64) : 64;
}

raster::Mask flat_pixels(const Working& wk) {
  const std::size_t w = wk.width();
  const std::size_t h = wk.height();
  raster::Mask flat(w, h);
  if (w < 3 || h < 3) return flat;
  // Border pixels lack a full ring of neighbours and stay unflagged.
  for (std::size_t y = 1; y + 1 < h; ++y) {
    for (std::size_t x = 1; x + 1 < w; ++x) {
      const std::size_t i = y * w + x;
      if (!wk.opaque[i]) continue;
      // Left, right, up, down, then the diagonals; the first failure decides.
      const std::size_t around[8] = {i - 1, i + 1, i - w, i + w, i - w - 1, i - w + 1, i + w - 1, i + w + 1};
      bool ok = true;
      for (std::size_t j : around) {
        // Each neighbour must be opaque and within 0.03 (squared here), so pixels beside an edge
        // or a transparent area don't count as flat.
        if (!wk.opaque[j] || !(dist2(wk.colours[i], wk.colours[j]) < 0.0009f)) {
          ok = false;
          break;
        }
      }
      if (ok) flat.data[i] = 1;
    }
  }
  return flat;
}

namespace {

std::vector<Oklab> sample_of(const Working& wk, const std::vector<std::size_t>& opaque, const raster::Mask& flat) {
  std::vector<std::size_t> flat_list;
  flat_list.reserve(opaque.size());
  for (std::size_t i : opaque) {
    if (flat.data[i]) flat_list.push_back(i);
  }
  // Flat pixels make a cleaner sample without edge blends, but only when there are enough of them:
  // of 1,000 opaque pixels at least 201. Otherwise fine lines or texture would go unseen, so the
  // whole list is used.
  const std::vector<std::size_t>& pool = flat_list.size() > opaque.size() / 5 ? flat_list : opaque;
  // A pool of 150,000 gives a step of 2 and 75,000 samples.
  const std::size_t step = std::max<std::size_t>(pool.size() / 60000, 1);
  std::vector<Oklab> sample;
  sample.reserve(pool.size() / step + 1);
  for (std::size_t k = 0; k < pool.size(); k += step) sample.push_back(wk.colours[pool[k]]);
  return sample;
}

}  // namespace

std::vector<Oklab> colour_sample(const Working& wk, const raster::Mask& flat) {
  return sample_of(wk, opaque_pixels(wk), flat);
}

std::optional<FoundColours> find_colours(const Working& wk, const AutoOpts& opts) {
  FoundColours out;
  out.flat = flat_pixels(wk);
  std::vector<std::size_t> opaque = opaque_pixels(wk);
  if (opaque.empty()) return std::nullopt;

  // Clusters: the later merges bring a logo's 16 down; a photo keeps few. The cap keeps a
  // caller that skipped the options' check from asking for unbounded work.
  std::size_t k = wk.photo ? 8 : 16;
  if (opts.colours) {
    const std::size_t want = std::min<std::size_t>(*opts.colours, max_colours);
    // A logo asked for 5 colours still starts from 16 clusters and is brought down by merge_to; a
    // photo asked for 5 starts from 5.
    k = wk.photo ? std::clamp<std::size_t>(want, 2, 15) : std::max<std::size_t>(want, 16);
  }

  // Drawn art under the photo preset: each area of one flat colour keeps that colour as a
  // thread of its own, the largest first and no more than the photo's count; only the rest
  // is clustered and softened as a photo, and when the rest is no more than the drawn
  // areas' rims it takes their colours.
  std::vector<Swatch> drawn;
  if (wk.photo) {
    FlatAreas areas = flat_areas(wk, min_flat_area_pixels(wk.px_per_mm));
    std::stable_sort(areas.swatches.begin(), areas.swatches.end(),
                     [](const Swatch& a, const Swatch& b) { return a.count > b.count; });
    if (areas.swatches.size() > k) {
      // Flat colours past the limit lose their swatch, so their pixels are unflagged to be
      // clustered with the rest. They are copied first because the resize discards them.
      const std::vector<Swatch> beyond(areas.swatches.begin() + static_cast<std::ptrdiff_t>(k), areas.swatches.end());
      areas.swatches.resize(k);
      for (std::size_t i = 0; i < areas.mask.data.size(); ++i)
        if (areas.mask.data[i] &&
            std::any_of(beyond.begin(), beyond.end(), [&](const Swatch& s) { return s.lab == wk.colours[i]; }))
          areas.mask.data[i] = 0;
    }
    const std::size_t all = opaque.size();
    // Must follow the unflagging above, so that the pixels given back stay in the list to be
    // sampled.
    std::erase_if(opaque, [&](std::size_t i) { return areas.mask.data[i] != 0; });
    // Drawn colours use up the photo's count: 8 with 3 drawn leaves 5 clusters for the rest.
    k -= std::min(k, areas.swatches.size());
    // Of 1,000 opaque pixels, 99 left over count as rims; 100 are still clustered.
    if (!areas.swatches.empty() && opaque.size() * 10 < all) {
      // All drawn: the rims are anti-aliasing, labelled from their own colours as in a logo.
      k = 0;
      for (const std::size_t i : opaque) areas.mask.data[i] = 1;
    }
    for (const Swatch& s : areas.swatches) out.flat_colours.push_back(s.lab);
    drawn = std::move(areas.swatches);
    out.flat_areas = std::move(areas.mask);
  }
  const std::vector<Oklab> sample = k == 0 ? std::vector<Oklab>{} : sample_of(wk, opaque, out.flat);
  if (sample.empty() && drawn.empty()) return std::nullopt;

  std::vector<Oklab> centres = sample.empty() ? std::vector<Oklab>{} : color::kmeans(sample, k, 30);
  if (wk.photo && centres.size() >= 2) {
    Oklab m{};
    for (const Oklab& c : centres) {
      m.l += c.l;
      m.a += c.a;
      m.b += c.b;
    }
    const float n = static_cast<float>(centres.size());
    m = Oklab{m.l / n, m.a / n, m.b / n};
    for (Oklab& c : centres) {
      // A cluster's mean is less extreme than the pixels it averages, so the centres are spread 15
      // percent away from their common mean. Around a lightness of 0.5, 0.9 becomes 0.96, and 0.95
      // would reach 1.0175 and is held at 1.
      c = Oklab{m.l + (c.l - m.l) * 1.15f, m.a + (c.a - m.a) * 1.15f, m.b + (c.b - m.b) * 1.15f};
      c.l = std::fmin(std::fmax(c.l, 0.0f), 1.0f);
    }
  }
  std::vector<Swatch> palette =
      centres.empty() ? std::vector<Swatch>{}
                      : color::merge_similar(color::swatches(sample, centres), wk.photo ? 3.0 : 7.0, 0.0015);
  if (!wk.photo) add_missed_colours(palette, wk, opaque);
  // Drawn colours join after merge_similar, so it can't fold them into a cluster; merge_to and the
  // person's merges below do see them.
  palette.insert(palette.end(), drawn.begin(), drawn.end());
  // Taken before the asked count is applied, so it tells how many colours were found, not how many
  // were kept.
  out.colours_found = palette.size();
  if (opts.colours) palette = color::merge_to(std::move(palette), *opts.colours);

  // Edits apply in order, each to the palette the one before left. A merge whose two colours find
  // the same swatch does nothing.
  for (const ColourEdit& edit : opts.colour_edits) {
    const auto* merge = std::get_if<ColourEdit::Merge>(&edit.edit);
    if (!merge) continue;
    const auto i = nearest_swatch(palette, merge->from);
    auto j = nearest_swatch(palette, merge->into);
    if (!i || !j || *i == *j) continue;
    const std::uint64_t moved = palette[*i].count;
    palette.erase(palette.begin() + static_cast<std::ptrdiff_t>(*i));
    // Erasing moves later entries down by one: merging 1 into 3 leaves the target at 2. The target
    // keeps its own colour and gains only the pixel count.
    if (*i < *j) --*j;
    palette[*j].count += moved;
  }

  // Most pixels first; equal counts put the darker colour first, so the order doesn't hang on how
  // the clusters came out.
  std::stable_sort(palette.begin(), palette.end(), [](const Swatch& a, const Swatch& b) {
    if (a.count != b.count) return a.count > b.count;
    return zorl::core::total_less(a.lab.l, b.lab.l);
  });
  out.swatches = std::move(palette);
  return out;
}

Analysis empty_analysis(const Working& wk) {
  Analysis a;
  // Even without any artwork the grid has the image's full size, with each pixel kNoLabel.
  a.labels = raster::LabelGrid(wk.width(), wk.height(), raster::kNoLabel);
  a.notes.push_back("The artwork is empty or fully transparent.");
  a.origin = wk.origin;
  a.mm_per_px = wk.mm_per_px;
  a.source_px_per_mm = wk.source_px_per_mm;
  return a;
}

std::optional<std::size_t> nearest_swatch(std::span<const Swatch> swatches, Rgb rgb) {
  if (swatches.empty()) return std::nullopt;
  const color::Lab target = color::cielab(rgb);
  std::size_t best = 0;
  double best_d = 0.0;
  for (std::size_t i = 0; i < swatches.size(); ++i) {
    const double d = color::ciede2000(color::cielab(swatches[i].rgb()), target);
    // The first swatch sets the starting distance; after that only a strictly smaller one wins, so
    // a tie keeps the earlier swatch.
    if (i == 0 || zorl::core::total_less(d, best_d)) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

}  // namespace tavelo::autodigitize
