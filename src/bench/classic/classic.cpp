/*
 * Turns an image into stitch objects: pixels become colour labels, labels become connected
 * regions, and region boundaries become rings in millimetres that are added to the design.
 * auto_digitize_with drives the steps, and they depend on their order. The label grid is edited in
 * place by the majority filter, background removal and speck merging, so regions are computed
 * afresh once those edits are done. The value no_label marks pixels outside the artwork and takes
 * part in the neighbour votes, but never forms a region. Progress is asked between steps, and a
 * false answer ends the run with nullopt.
 */
#include "bench/classic/classic.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "bench/classic/classic_detail.hpp"
#include "color/color.hpp"
#include "zorl/core/numeric.hpp"
#include "design/paths/node_path.hpp"
#include "formats/charts.hpp"

namespace tavelo::bench::classic {

namespace {

using detail::Colour;
using detail::Corner;
using design::params::Params;
using design::params::Style;

// Squared distance, with no root taken: comparisons come out the same, and the seeding uses the
// squared value itself as a point's weight.
float dist2(const Colour& a, const Colour& b) {
  const float dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
  return dr * dr + dg * dg + db * db;
}

// Among equal counts the later key of the ordered map wins: a fixed choice where the
// pipeline leaves the tie open.
std::optional<std::uint16_t> most_frequent(const std::map<std::uint16_t, std::uint64_t>& counts) {
  // Stays empty for an empty map, so each caller picks its own fallback. With counts 3→4 and 8→4
  // the result is 8.
  std::optional<std::uint16_t> best;
  std::uint64_t most = 0;
  for (const auto& [label, n] : counts) {
    if (n >= most) {
      best = label;
      most = n;
    }
  }
  return best;
}

// The area is signed: the corners (0,0), (1,0), (1,1), (0,1), in the direction trace gives outer
// rings, yield +1, and the reverse yields -1. Callers that only want size take the absolute value.
double shoelace(const geom::Ring& ring) {
  double a = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const geom::Pt& p = ring[i];
    const geom::Pt& q = ring[(i + 1) % ring.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2.0;
}

// The modulo brings in the closing edge from the last point to the first, so rings must not repeat
// their first point to be closed.
double closed_length(const geom::Ring& ring) {
  double l = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const geom::Pt& p = ring[i];
    const geom::Pt& q = ring[(i + 1) % ring.size()];
    l += std::hypot(q.x - p.x, q.y - p.y);
  }
  return l;
}

}  // namespace

namespace detail {

// Ties go to the lower index: a centre replaces the best only when strictly nearer.
std::size_t nearest(const std::vector<Colour>& centres, const Colour& c) {
  // An empty list also returns 0, which is then not a valid index.
  std::size_t best = 0;
  float best_d = 0.0f;
  for (std::size_t i = 0; i < centres.size(); ++i) {
    const float d = dist2(centres[i], c);
    // best_d starts at 0, which no distance can beat, so the first centre has to be accepted
    // unconditionally.
    if (i == 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

std::vector<Colour> seed_centres(const std::vector<Colour>& points, std::size_t k) {
  // The empty check also protects the modulo by m below.
  if (points.empty() || k == 0) return {};
  const std::size_t m = points.size();
  Lcg rng;
  std::vector<Colour> centres{points[static_cast<std::size_t>(rng.draw() % m)]};
  // dist[i] holds the squared distance from point i to its nearest centre so far. A point that
  // sits on a centre has weight 0.
  std::vector<float> dist(m);
  for (std::size_t i = 0; i < m; ++i) dist[i] = dist2(points[i], centres[0]);
  while (centres.size() < k) {
    float total = 0.0f;
    for (const float d : dist) total += d;
    // Every point sits on a centre: more seeds would only repeat one.
    if (!(total > 0.0f)) break;
    // The target is a 32-bit float, the draw's fraction rounded to float first, like
    // every other distance here; a double target picks a different point when it lands
    // next to a running sum.
    float target = static_cast<float>(static_cast<double>(rng.draw()) * 0x1p-31) * total;
    // Index 0 is the fallback when float rounding leaves the target slightly above zero after
    // every weight has been subtracted.
    std::size_t chosen = 0;
    // Picks a point with probability proportional to its weight. With weights 0, 9, 16 and a
    // fraction of 0.5 the target is 12.5; it falls to 12.5, 3.5, then -12.5, so point 2 is chosen.
    for (std::size_t i = 0; i < m; ++i) {
      target -= dist[i];
      if (target <= 0.0f) {
        chosen = i;
        break;
      }
    }
    centres.push_back(points[chosen]);
    // Only the new centre can lower a distance, so one comparison per point keeps dist current
    // without rescanning older centres.
    for (std::size_t i = 0; i < m; ++i) {
      const float d = dist2(points[i], centres.back());
      if (d < dist[i]) dist[i] = d;
    }
  }
  return centres;
}

std::vector<Colour> kmeans(const std::vector<Colour>& samples, std::size_t k) {
  if (samples.empty()) return {};
  // The division rounds down, so the subsample can approach twice 20000: 39999 samples give stride
  // 1 and are all used, while 50000 give stride 2 and leave 25000.
  const std::size_t stride = std::max<std::size_t>(1, samples.size() / 20000);
  std::vector<Colour> sub;
  for (std::size_t i = 0; i < samples.size(); i += stride) sub.push_back(samples[i]);
  std::vector<Colour> centres = seed_centres(sub, k);
  for (int round = 0; round < 12; ++round) {
    // Centres move only after all points are assigned, so a whole round measures against the same
    // positions. Sums are doubles to limit rounding over thousands of additions.
    std::vector<std::array<double, 3>> sums(centres.size(), {0.0, 0.0, 0.0});
    std::vector<std::uint64_t> counts(centres.size(), 0);
    for (const Colour& c : sub) {
      const std::size_t j = nearest(centres, c);
      for (std::size_t ch = 0; ch < 3; ++ch) sums[j][ch] += double{c[ch]};
      ++counts[j];
    }
    for (std::size_t j = 0; j < centres.size(); ++j) {
      // A centre that attracted no point keeps its position, which avoids dividing by zero and
      // keeps the indices stable.
      if (counts[j] == 0) continue;
      for (std::size_t ch = 0; ch < 3; ++ch)
        centres[j][ch] = static_cast<float>(sums[j][ch] / static_cast<double>(counts[j]));
    }
  }
  return centres;
}

void leave_background(std::vector<std::uint16_t>& labels, std::uint32_t w, std::uint32_t h) {
  // Needs w and h of at least 1, since h - 1 and w - 1 are unsigned. The caller's working size
  // guarantees that.
  std::map<std::uint16_t, std::uint64_t> border;
  for (std::uint32_t x = 0; x < w; ++x) {
    ++border[labels[x]];
    ++border[labels[std::size_t{h - 1} * w + x]];
  }
  for (std::uint32_t y = 0; y < h; ++y) {
    ++border[labels[std::size_t{y} * w]];
    ++border[labels[std::size_t{y} * w + w - 1]];
  }
  // The transparent count is read before its entry is erased, so no_label cannot itself be chosen
  // as the background.
  const std::uint64_t transparent = border.count(no_label) ? border[no_label] : 0;
  border.erase(no_label);
  // The winning label is cleared across the whole image, including areas enclosed by the artwork.
  // With 10 transparent border pixels and 10 of label 3, nothing changes.
  if (const auto bg = most_frequent(border); bg && transparent < border[*bg])
    for (auto& l : labels)
      if (l == *bg) l = no_label;
}

std::uint64_t min_speck_px(double speck_area, double s) {
  // At 100 mm over 420 pixels, s is about 0.238, and 1.5 mm² becomes 26.46, rounded up to 27
  // pixels. fmax turns a negative or NaN quotient into 0, which lets every region stay.
  return zorl::core::saturate_cast<std::uint64_t>(std::fmax(std::ceil(speck_area / (s * s)), 0.0));
}

void merge_specks(std::vector<std::uint16_t>& labels, std::uint32_t w, std::uint32_t h, std::uint64_t min_px) {
  for (int pass = 0; pass < 2; ++pass) {
    // Regions are a snapshot for the whole pass while labels change underneath, so a later speck
    // sees the new labels of specks merged before it.
    const Components comps = components(labels, w, h);
    bool changed = false;
    for (std::size_t c = 0; c < comps.pixels.size(); ++c) {
      const auto& list = comps.pixels[c];
      if (list.size() >= min_px) continue;
      std::map<std::uint16_t, std::uint64_t> around;
      for (const std::uint32_t p : list) {
        const std::uint32_t x = p % w, y = p / w;
        const auto look = [&](std::uint32_t q) {
          // Counts touching sides, not distinct pixels, so the vote is weighted by shared boundary
          // length. Transparent neighbours vote too, and as no_label is the highest key it wins
          // ties.
          if (comps.id[q] != static_cast<std::int32_t>(c)) ++around[labels[q]];
        };
        if (x > 0) look(p - 1);
        if (x + 1 < w) look(p + 1);
        if (y > 0) look(p - w);
        if (y + 1 < h) look(p + w);
      }
      // There are no outside neighbours only when the region fills the whole image; it is then
      // cleared.
      const std::uint16_t to = most_frequent(around).value_or(no_label);
      for (const std::uint32_t p : list) {
        if (labels[p] != to) changed = true;
        labels[p] = to;
      }
    }
    // Without a change, a second pass would see the same regions and repeat the same result.
    if (!changed) break;
  }
}

std::vector<std::vector<Corner>> trace(const Components& comps, std::size_t id, std::uint32_t w, std::uint32_t h) {
  const auto& pixels = comps.pixels[id];
  // Coordinates are signed 64-bit so that -1 can be tested. Positions beyond the image count as
  // outside, which closes rings along the image border.
  const auto in = [&](std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    return comps.id[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] == static_cast<std::int32_t>(id);
  };
  std::uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (const std::uint32_t p : pixels) {
    x0 = std::min(x0, p % w);
    x1 = std::max(x1, p % w);
    y0 = std::min(y0, p / w);
    y1 = std::max(y1, p / w);
  }
  // Maps each corner to the ends of the unit edges leaving it. A corner has two such edges where
  // pixels of the region meet only diagonally. The ordered keys make the ring order repeatable.
  std::map<Corner, std::vector<Corner>> edges;
  std::size_t count = 0;
  for (std::uint32_t y = y0; y <= y1; ++y) {
    for (std::uint32_t x = x0; x <= x1; ++x) {
      if (!in(x, y)) continue;
      const auto X = static_cast<std::int32_t>(x), Y = static_cast<std::int32_t>(y);
      const auto add = [&](Corner a, Corner b) {
        edges[a].push_back(b);
        ++count;
      };
      // Only sides facing a non-member produce an edge. Pixel (2,3) alone gives
      // (2,3)→(3,3)→(3,4)→(2,4)→(2,3).
      if (!in(X, Y - 1)) add({X, Y}, {X + 1, Y});
      if (!in(X + 1, Y)) add({X + 1, Y}, {X + 1, Y + 1});
      if (!in(X, Y + 1)) add({X + 1, Y + 1}, {X, Y + 1});
      if (!in(X - 1, Y)) add({X, Y + 1}, {X, Y});
    }
  }
  std::vector<std::vector<Corner>> rings;
  // Each edge is removed as it is walked, so it ends up in one ring at most. As many edges enter a
  // corner as leave it, so a walk leads back to its start.
  for (auto& [start, list] : edges) {
    while (!list.empty()) {
      std::vector<Corner> ring{start};
      Corner prev = start;
      Corner cur = list.back();
      list.pop_back();
      std::size_t steps = 1;
      while (cur != start) {
        ring.push_back(cur);
        auto& out = edges[cur];
        if (out.empty()) break;
        // The end of a right turn: arriving at (3,3) from (2,3) wants (3,4). Where two pixels
        // touch diagonally this stays with the same pixel, so the path does not cross to the other
        // one.
        const Corner want{cur.first - (cur.second - prev.second), cur.second + (cur.first - prev.first)};
        std::size_t pick = out.size() - 1;
        for (std::size_t j = 0; j < out.size(); ++j) {
          if (out[j] == want) {
            pick = j;
            break;
          }
        }
        const Corner next = out[pick];
        out[pick] = out.back();
        out.pop_back();
        prev = cur;
        cur = next;
        if (++steps > count) break;
      }
      std::vector<Corner> kept;
      const std::size_t n = ring.size();
      for (std::size_t i = 0; i < n; ++i) {
        const Corner& a = ring[(i + n - 1) % n];
        const Corner& b = ring[i];
        const Corner& c = ring[(i + 1) % n];
        // Steps are one unit long here, so equal steps before and after b mean a straight line,
        // and b is dropped. The indices wrap, so the starting corner is tested as well.
        if (b.first - a.first != c.first - b.first || b.second - a.second != c.second - b.second) kept.push_back(b);
      }
      if (kept.size() >= 3) rings.push_back(std::move(kept));
    }
  }
  return rings;
}

}  // namespace detail

Components components(const std::vector<std::uint16_t>& labels, std::uint32_t w, std::uint32_t h) {
  Components out;
  out.id.assign(labels.size(), -1);
  std::vector<std::uint32_t> stack;
  for (std::uint32_t start = 0; start < labels.size(); ++start) {
    if (labels[start] == no_label || out.id[start] != -1) continue;
    const auto id = static_cast<std::int32_t>(out.pixels.size());
    std::vector<std::uint32_t> list;
    // Pixels are marked when pushed, not when popped, so none enters the stack twice.
    out.id[start] = id;
    stack.push_back(start);
    while (!stack.empty()) {
      const std::uint32_t p = stack.back();
      stack.pop_back();
      list.push_back(p);
      const std::uint32_t x = p % w, y = p / w;
      const auto visit = [&](std::uint32_t q) {
        if (labels[q] == labels[start] && out.id[q] == -1) {
          out.id[q] = id;
          stack.push_back(q);
        }
      };
      if (x > 0) visit(p - 1);
      if (x + 1 < w) visit(p + 1);
      if (y > 0) visit(p - w);
      if (y + 1 < h) visit(p + w);
    }
    // The stack yields pixels in no useful order. Sorting makes front() the topmost pixel, which
    // auto_digitize_with relies on when it orders regions by row.
    std::sort(list.begin(), list.end());
    out.pixels.push_back(std::move(list));
  }
  return out;
}

void majority(std::vector<std::uint16_t>& labels, std::uint32_t w, std::uint32_t h) {
  const std::vector<std::uint16_t> before = labels;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::array<std::pair<std::uint16_t, int>, 9> tally{};
      std::size_t distinct = 0;
      for (std::int64_t yy = std::int64_t{y} - 1; yy <= std::int64_t{y} + 1; ++yy) {
        for (std::int64_t xx = std::int64_t{x} - 1; xx <= std::int64_t{x} + 1; ++xx) {
          if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
          const std::uint16_t l = before[static_cast<std::size_t>(yy) * w + static_cast<std::size_t>(xx)];
          std::size_t j = 0;
          while (j < distinct && tally[j].first != l) ++j;
          if (j == distinct) tally[distinct++] = {l, 0};
          ++tally[j].second;
        }
      }
      std::size_t best = 0;
      for (std::size_t j = 1; j < distinct; ++j)
        if (tally[j].second > tally[best].second) best = j;
      // At most one label can exceed 4 of 9, so ties do not matter. A corner window holds only 4
      // pixels, so image corners never change. no_label counts like any other label, so pixels can
      // be cleared or filled.
      if (tally[best].second > 4) labels[std::size_t{y} * w + x] = tally[best].first;
    }
  }
}

std::optional<ClassicResult> auto_digitize_with(const image::RgbaImage& art, const ClassicOpts& opts,
                                                design::Design& design, Progress& progress) {
  if (!progress(0.02f)) return std::nullopt;
  // An empty image is a finished run with zero counts, distinct from the nullopt of a cancelled
  // one.
  if (art.width == 0 || art.height == 0) return ClassicResult{};

  // Working size: never enlarged, at least 1 x 1.
  const double scale =
      std::fmin(static_cast<double>(opts.max_px) / static_cast<double>(std::max(art.width, art.height)), 1.0);
  // A 2000 x 2 image at a limit of 420 has scale 0.21; its height of 0.42 rounds to 0 and is
  // raised to 1.
  const auto side = [&](std::uint32_t v) {
    return std::max<std::uint32_t>(zorl::core::saturate_round<std::uint32_t>(static_cast<double>(v) * scale), 1);
  };
  const std::uint32_t w = side(art.width), h = side(art.height);
  const image::RgbaImage work =
      (w == art.width && h == art.height) ? art : image::resize(art, w, h, image::Filter::Triangle);
  // Millimetres per working pixel, used for both axes, so the height follows from the width.
  const double s = opts.width_mm / w;
  const std::size_t n_px = std::size_t{w} * h;

  std::vector<Colour> colour(n_px);
  std::vector<bool> opaque(n_px);
  std::vector<Colour> samples;
  for (std::size_t i = 0; i < n_px; ++i) {
    const std::uint8_t* p = &work.rgba[i * 4];
    colour[i] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    opaque[i] = p[3] >= 128;
    // Only opaque pixels feed the colour reduction, so colours hidden under transparency cannot
    // pull a centre.
    if (opaque[i]) samples.push_back(colour[i]);
  }
  // The upper limit also keeps real labels, at most 31, well clear of no_label.
  const std::size_t k = std::clamp<std::size_t>(opts.colours, 1, 32);
  const std::vector<Colour> centres = detail::kmeans(samples, k);

  std::vector<std::uint16_t> labels(n_px, no_label);
  if (!centres.empty())
    for (std::size_t i = 0; i < n_px; ++i)
      if (opaque[i]) labels[i] = static_cast<std::uint16_t>(detail::nearest(centres, colour[i]));
  majority(labels, w, h);
  majority(labels, w, h);
  if (!progress(0.30f)) return std::nullopt;

  // Runs before the speck merge, so specks lying in the background find only cleared neighbours
  // and vanish with it.
  if (opts.leave_background) detail::leave_background(labels, w, h);
  // Specks merge into what surrounds them.
  detail::merge_specks(labels, w, h, detail::min_speck_px(opts.speck_area, s));
  if (!progress(0.45f)) return std::nullopt;

  const Components comps = components(labels, w, h);
  std::map<std::uint16_t, std::uint64_t> area;
  std::map<std::uint16_t, std::vector<std::size_t>> of_label;
  for (std::size_t c = 0; c < comps.pixels.size(); ++c) {
    const std::uint16_t l = labels[comps.pixels[c].front()];
    area[l] += comps.pixels[c].size();
    of_label[l].push_back(c);
  }
  std::vector<std::pair<std::uint16_t, std::uint64_t>> order(area.begin(), area.end());
  // Largest colour first, so its objects are added to the design first. Equal areas keep ascending
  // label order from the map.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  const std::size_t n = order.size();

  const geom::Pt origin{opts.centre.x - static_cast<double>(w) * s / 2.0,
                        opts.centre.y - static_cast<double>(h) * s / 2.0};
  std::vector<geom::Ring> outlines;
  std::size_t objects = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Runs from 0.45 to just under 0.95: four colours report 0.45, 0.575, 0.70 and 0.825. With n
    // at 0 the loop, and so the division, is skipped.
    const float report = static_cast<float>(i) * 0.5f / static_cast<float>(n) + 0.45f;
    if (!progress(report)) return std::nullopt;
    const std::uint16_t label = order[i].first;
    const Colour& centre = centres[label];
    const auto channel = [](float v) {
      return static_cast<std::uint8_t>(std::clamp<std::int64_t>(zorl::core::saturate_round<std::int64_t>(v), 0, 255));
    };
    const Rgb rgb{channel(centre[0]), channel(centre[1]), channel(centre[2])};
    const ThreadIndex thread = design.thread_for_rgb(color::pack(rgb), formats::charts::nearest_name(rgb).name);
    // The turn cycles through 0, 60 and 120 degrees, so a base of 45 gives 45, 105, 165, then 45
    // again.
    const double angle = opts.angle_deg + (opts.turn_per_colour ? static_cast<double>(i * 60 % 180) : 0.0);

    std::vector<std::size_t> ids = of_label[label];
    // Regions go from top to bottom by their first row; within a row the larger comes first.
    std::stable_sort(ids.begin(), ids.end(), [&](std::size_t a, std::size_t b) {
      const std::uint32_t ra = comps.pixels[a].front() / w, rb = comps.pixels[b].front() / w;
      if (ra != rb) return ra < rb;
      return comps.pixels[a].size() > comps.pixels[b].size();
    });
    for (const std::size_t id : ids) {
      std::vector<geom::Ring> kept;
      for (const auto& corners : detail::trace(comps, id, w, h)) {
        geom::Ring ring;
        for (const auto& [x, y] : corners) ring.push_back({origin.x + x * s, origin.y + y * s});
        ring = geom::simplify_ring(ring, opts.tolerance_px * s);
        // Corner cutting adds points, so a second simplification with about a third of the
        // tolerance thins them while keeping the rounded shape.
        if (opts.smooth && ring.size() > 3)
          ring = geom::simplify_ring(geom::chaikin_ring(ring), 0.35 * opts.tolerance_px * s);
        // Applies to holes too: a hole below the limit is dropped and the fill then covers it.
        if (ring.size() > 2 && std::abs(shoelace(ring)) >= opts.speck_area * 0.5) kept.push_back(std::move(ring));
      }
      if (kept.empty()) continue;
      double perimeter = 0.0;
      for (const auto& r : kept) perimeter += closed_length(r);
      // Twice the area over the perimeter approximates a strip's width: 20 x 1 mm gives 40 / 42 =
      // 0.95 and becomes a bean line, 20 x 2 mm gives 1.82 and satin fill, 10 x 10 mm gives 5 and
      // tatami. Hole edges add to the perimeter, so a thin loop measures as thin.
      const double mean_width =
          2.0 * (static_cast<double>(comps.pixels[id].size()) * s * s) / std::fmax(perimeter, 0.000001);
      if (mean_width < 1.0) {
        std::size_t largest = 0;
        for (std::size_t r = 0; r < kept.size(); ++r)
          if (std::abs(shoelace(kept[r])) >= std::abs(shoelace(kept[largest]))) largest = r;
        design.add(design::Path{design::paths::corners(kept[largest]), true}, Style::Bean, thread);
      } else {
        const Style style = mean_width < 2.5 ? Style::SatinFill : Style::Tatami;
        Params params = Params::for_style(style);
        params.spacing = opts.spacing_mm;
        params.angle = angle;
        // Collects the rings of filled regions of any colour, holes included. Bean regions are
        // left out, being lines already.
        if (opts.outline_darkest) outlines.insert(outlines.end(), kept.begin(), kept.end());
        design::Area shape;
        for (const auto& r : kept) shape.rings.push_back(design::paths::corners(r));
        design.add_with(std::move(shape), style, params, thread);
      }
      ++objects;
    }
  }

  if (opts.outline_darkest && !outlines.empty()) {
    // Looks at all centres, even those whose label no longer has a region. Brightness is the plain
    // channel sum, and on a tie the lower index stays.
    std::size_t darkest = 0;
    for (std::size_t c = 1; c < centres.size(); ++c) {
      const double sum = double{centres[c][0]} + double{centres[c][1]} + double{centres[c][2]};
      const double best = double{centres[darkest][0]} + double{centres[darkest][1]} + double{centres[darkest][2]};
      if (zorl::core::total_less(sum, best)) darkest = c;
    }
    const auto channel = [](float v) { return static_cast<std::uint8_t>(zorl::core::saturate_cast<std::int64_t>(std::clamp(v, 0.0f, 255.0f))); };
    const Rgb rgb{channel(centres[darkest][0]), channel(centres[darkest][1]), channel(centres[darkest][2])};
    const ThreadIndex thread = design.thread_for_rgb(color::pack(rgb), "Outline");
    Params params = Params::for_style(Style::Run);
    params.stitch_len = 2.0;
    // Added after all fills, one object per ring, so an area with one hole brings two outlines.
    for (const auto& r : outlines) {
      design.add_with(design::Path{design::paths::corners(r), true}, Style::Run, params, thread);
      ++objects;
    }
  }
  (void)progress(1.0f);
  // The colour count covers labels that still had a region after clean-up, even if all of its
  // rings were then too small to add.
  return ClassicResult{objects, n};
}

}  // namespace tavelo::bench::classic
