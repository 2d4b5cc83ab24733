/*
 * Settles which pixels of the label grid stay to be sewn and which thread each found colour gets.
 * The stages share one label grid that they change in place, and a pixel that loses its label is
 * gone for every later stage. finish_pass first finds the backdrop from the grid's border, then
 * clears dropped colours and the paper reaching the edge, then judges the patch, and last the
 * paper enclosed by art. That order matters: the backdrop has to be read while the border still
 * has its labels, and enclosed paper is left alone when the art looks like a patch. Threads are
 * chosen afterwards from the swatches alone.
 */
#include "autodigitize/analyze/choices.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <ranges>
#include <variant>

#include "color/color.hpp"
#include "autodigitize/analyze/parts.hpp"
#include "autodigitize/analyze/specks.hpp"
#include "autodigitize/patch/patch.hpp"
#include "design/design.hpp"
#include "formats/charts.hpp"

namespace tavelo::autodigitize {

using raster::kNoLabel;

namespace {

// Calls `visit(x, y)` for every cell on the grid's edge, the corners twice (as the counts
// of the paper test have always been taken).
template <class Visit>
void for_each_border_cell(std::size_t w, std::size_t h, Visit&& visit) {
  // Both sides must be at least 1, since h - 1 and w - 1 wrap round at zero; the callers return
  // early on an empty grid. A 10 by 10 grid gives 40 visits, not 36.
  for (std::size_t x = 0; x < w; ++x) {
    visit(x, 0);
    visit(x, h - 1);
  }
  for (std::size_t y = 0; y < h; ++y) {
    visit(0, y);
    visit(w - 1, y);
  }
}

}  // namespace

std::optional<design::Thread> nearest_thread(Rgb colour, std::span<const design::Thread> threads) {
  // The search runs over pointers into the caller's list, so only the winning thread is copied, by
  // the double dereference below.
  const auto best = design::nearest_by(threads | std::views::transform([](const design::Thread& t) { return &t; }),
                                       color::pack(colour),
                                       [](const design::Thread* t) { return color::pack(t->rgb); });
  if (!best) return std::nullopt;
  return **best;
}

design::Thread chart_named(Rgb colour) {
  return design::Thread::make(std::string(formats::charts::nearest_name(colour).name), colour);
}

std::vector<Rgb> drop_requests(const AutoOpts& opts) {
  std::vector<Rgb> asked = opts.drop_colours;
  for (const ColourEdit& e : opts.colour_edits)
    if (const auto* drop = std::get_if<ColourEdit::Drop>(&e.edit)) asked.push_back(drop->colour);
  return asked;
}

std::optional<ColourIndex> background_colour(const raster::LabelGrid& labels, std::size_t colours) {
  // With no soft steps nothing is joined, so each colour is judged alone and the front of the list
  // is the single winner.
  const std::vector<ColourIndex> flat = backdrop_colours(labels, colours, {});
  if (flat.empty()) return std::nullopt;
  return flat.front();
}

// The chroma test compares squares and so needs no root: a = 0.03, b = 0.02 gives 0.0013 and
// passes the limit of 0.0016, while a = b = 0.03 gives 0.0018 and fails.
bool paper_like(const color::Oklab& c) { return c.l >= 0.85f && c.a * c.a + c.b * c.b <= 0.04f * 0.04f; }

std::vector<std::uint8_t> on_border(const raster::LabelGrid& labels, std::size_t colours) {
  std::vector<std::uint8_t> out(colours, 0);
  if (labels.width == 0 || labels.height == 0) return out;
  for_each_border_cell(labels.width, labels.height, [&](std::size_t x, std::size_t y) {
    const std::uint16_t l = labels.at(x, y);
    if (l < colours) out[l] = 1;
  });
  return out;
}

// Counts the border pixels per colour, joins soft neighbours in a union-find and tests the set
// with the largest cover. Say colours 0, 1 and 2 have 12, 9 and 15 of 40 border counts, the other
// 4 being unlabelled. With the soft pair (0, 1) the joined set covers 21, and 42 > 40, so the
// answer is {0, 1}. Without the pair colour 2 leads with 15, 30 > 40 fails and the answer is
// empty.
std::vector<ColourIndex> backdrop_colours(const raster::LabelGrid& labels, std::size_t colours,
                                          std::span<const std::pair<std::uint16_t, std::uint16_t>> soft) {
  if (colours == 0 || labels.size() == 0) return {};
  std::vector<std::uint64_t> count(colours, 0);
  std::uint64_t unlabelled = 0, total = 0;
  for_each_border_cell(labels.width, labels.height, [&](std::size_t x, std::size_t y) {
    const std::uint16_t l = labels.at(x, y);
    ++total;
    if (l < colours)
      ++count[l];
    else
      ++unlabelled;
  });
  // The border colours that fade into one another, as one.
  std::vector<std::size_t> parent(colours);
  for (std::size_t c = 0; c < colours; ++c) parent[c] = c;
  // Follows parents to the set's root, shortening the path on the way. It ends because unions hang
  // the larger root under the smaller, so a parent's index is never above its child's.
  auto root = [&](std::size_t c) {
    while (parent[c] != c) c = parent[c] = parent[parent[c]];
    return c;
  };
  for (const auto& [a, b] : soft) {
    // A colour absent from the border can't act as a bridge: pairs (1, 2) and (2, 3) leave 1 and 3
    // apart when 2 has no border pixel.
    if (a >= colours || b >= colours || count[a] == 0 || count[b] == 0) continue;
    const std::size_t ra = root(a), rb = root(b);
    if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
  }
  // Each set's cover and its leading colour (most border pixels, a tie to the later one);
  // the set covering most wins, a tie to the later leading colour, as one colour would.
  std::vector<std::uint64_t> cover(colours, 0);
  std::vector<std::size_t> lead(colours, 0);
  for (std::size_t c = 0; c < colours; ++c) {
    if (count[c] == 0) continue;
    const std::size_t r = root(c);
    // A cover of zero marks the set's first colour, which takes the lead at once because the
    // initial lead of 0 may not belong to this set. The cover must therefore be raised after this
    // test.
    if (cover[r] == 0 || count[c] >= count[lead[r]]) lead[r] = c;
    cover[r] += count[c];
  }
  std::size_t best = colours;
  for (std::size_t r = 0; r < colours; ++r) {
    if (cover[r] == 0) continue;
    if (best == colours || cover[r] > cover[best] || (cover[r] == cover[best] && lead[r] > lead[best])) best = r;
  }
  // Exactly half is not enough: of 40 counts the set needs 21.
  if (best == colours || !(2 * cover[best] > total && unlabelled < cover[best])) return {};
  std::vector<ColourIndex> group{static_cast<ColourIndex>(lead[best])};
  for (std::size_t c = 0; c < colours; ++c)
    if (c != lead[best] && count[c] > 0 && root(c) == best) group.push_back(static_cast<ColourIndex>(c));
  return group;
}

color::Oklab border_colour(const raster::LabelGrid& labels, std::span<const color::Oklab> pixels,
                           std::span<const ColourIndex> colours) {
  double l = 0.0, a = 0.0, b = 0.0;
  std::size_t n = 0;
  auto add = [&](std::size_t x, std::size_t y) {
    // `pixels` runs parallel to the grid, row by row; a cell beyond its end is skipped.
    const std::size_t i = y * labels.width + x;
    if (i >= pixels.size() || std::find(colours.begin(), colours.end(), labels.data[i]) == colours.end()) return;
    l += static_cast<double>(pixels[i].l);
    a += static_cast<double>(pixels[i].a);
    b += static_cast<double>(pixels[i].b);
    ++n;
  };
  if (labels.width == 0 || labels.height == 0) return {};
  for_each_border_cell(labels.width, labels.height, add);
  if (n == 0) return {};
  const double k = static_cast<double>(n);
  return {static_cast<float>(l / k), static_cast<float>(a / k), static_cast<float>(b / k)};
}

color::Oklab border_colour(const raster::LabelGrid& labels, std::span<const color::Oklab> pixels, ColourIndex colour) {
  return border_colour(labels, pixels, std::span<const ColourIndex>(&colour, 1));
}

namespace {

// How one enclosed place of paper sits in the art: measured on a grid where every paper
// colour is one label, so a piece of a fading backdrop is judged whole.
struct PaperPlaces {
  // The labels with every paper colour rewritten to the first one listed; `parts` are the
  // connected pieces of this grid, art and paper alike.
  raster::LabelGrid joined;
  raster::Components parts;
  std::vector<std::uint64_t> edge;  // per part: pixel sides on its boundary (image edge included)
  std::vector<std::uint64_t> art;   // per part: those sides against art (a colour that is not paper)
  std::vector<std::uint8_t> paper;  // per label: a paper colour
};

bool is_art(const PaperPlaces& pp, std::uint16_t l) { return l != kNoLabel && pp.paper[l] == 0; }

PaperPlaces measure_places(const raster::LabelGrid& labels, std::span<const ColourIndex> paper) {
  PaperPlaces pp;
  // One entry for every 16-bit value, so any label, kNoLabel included, can index the table without
  // a check.
  pp.paper.assign(65536, 0);
  for (ColourIndex c : paper) pp.paper[c] = 1;
  pp.joined = labels;
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (pp.paper[labels[i]]) pp.joined.set(i, paper.front());
  // Taken after the paper colours are merged, so touching shades of a fade form one place. The
  // merge reads paper.front(), so `paper` must not be empty.
  pp.parts = raster::components(pp.joined, false);
  const std::size_t w = labels.width, h = labels.height, m = pp.parts.regions.size();
  pp.edge.assign(m, 0);
  pp.art.assign(m, 0);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t p = y * w + x;
      const std::uint32_t id = pp.parts.ids[p];
      if (id == raster::kNoId) continue;
      // Counts one pixel side unless the neighbour belongs to the same part. Beyond the image
      // `inside` is false and q is never read. A lone corner pixel with other art to its right and
      // paper below gets edge 4 and art 1.
      auto side = [&](bool inside, std::size_t q) {
        if (inside && pp.parts.ids[q] == id) return;
        ++pp.edge[id];
        if (inside && is_art(pp, pp.joined[q])) ++pp.art[id];
      };
      side(x > 0, x > 0 ? p - 1 : p);
      side(x + 1 < w, p + 1);
      side(y > 0, y > 0 ? p - w : p);
      side(y + 1 < h, p + w);
    }
  return pp;
}

// Three tests in turn: too thin means a hole, enough art inside means subject, and otherwise a
// neighbouring part has to qualify as the place's edge.
bool part_of_subject(const PaperPlaces& pp, std::uint32_t place, double px_per_mm, std::uint64_t speck) {
  const std::vector<std::uint32_t>& px = pp.parts.regions[place];
  const raster::Crop c = raster::crop(pp.joined, px, 1);
  // A paper line narrower than a run is a gap through the art, never a white shape.
  const raster::DistGrid depth = raster::distance(c.mask);
  float deepest = 0.0f;
  for (float d : depth.data) deepest = std::max(deepest, d);
  // Twice the greatest depth stands for the width at the widest spot: a depth of 3 px at 10 px per
  // mm is 0.6 mm.
  if (2.0 * static_cast<double>(deepest) / px_per_mm < run_width) return false;
  // Art inside the place: the cells the place closes off from its box's edge.
  raster::Mask outside(c.mask.width, c.mask.height);
  for (std::size_t i = 0; i < outside.size(); ++i) outside.data[i] = !c.mask.data[i];
  const raster::Mask open = patch::flood_from_edge(outside);
  std::uint64_t held = 0;
  for (std::size_t y = 0; y < c.mask.height; ++y)
    for (std::size_t x = 0; x < c.mask.width; ++x) {
      const std::size_t i = y * c.mask.width + x;
      // Only art counts here; unlabelled cells and paper closed in by the place do not.
      if (outside.data[i] && !open.data[i] && is_art(pp, pp.joined.at(c.x0 + x, c.y0 + y))) ++held;
    }
  if (held >= speck) return true;
  // A part beside it that is its edge.
  std::map<std::uint32_t, std::uint64_t> along;
  const std::size_t w = pp.joined.width, h = pp.joined.height;
  for (std::uint32_t p : px) {
    const std::size_t x = p % w, y = p / w;
    auto look = [&](std::size_t q) {
      // Tallies, per art part, the pixel sides it shares with this place.
      if (is_art(pp, pp.joined[q])) ++along[pp.parts.ids[q]];
    };
    if (x > 0) look(p - 1);
    if (x + 1 < w) look(p + 1);
    if (y > 0) look(p - w);
    if (y + 1 < h) look(p + w);
  }
  for (const auto& [part, e] : along) {
    if (pp.parts.regions[part].size() < speck) continue;
    const std::uint64_t all = pp.edge[part], art = pp.art[part];
    // The sides against art and the sides along this place never overlap, so the subtraction can't
    // wrap. A part with 90 sides, 30 along the place and 40 against art, has 20 left and
    // qualifies. A letter's ring on paper with 180 sides, 60 along its counter and none against
    // art, has 120 left, so the counter is a hole.
    if (3 * e >= all && art >= all - art - e) return true;
  }
  return false;
}

}  // namespace

std::size_t clear_paper(raster::LabelGrid& labels, std::span<const ColourIndex> paper, bool everywhere) {
  std::vector<std::uint8_t> is_paper(65536, 0);
  for (ColourIndex c : paper) is_paper[c] = 1;
  raster::Mask same(labels.width, labels.height);
  for (std::size_t i = 0; i < labels.size(); ++i) same.data[i] = is_paper[labels.data[i]] != 0;
  // With `everywhere` the whole paper mask is cleared and the answer is 0.
  const raster::Mask edge = everywhere ? same : patch::flood_from_edge(same);
  std::size_t left = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (edge.data[i])
      labels.set(i, kNoLabel);
    else
      left += same.data[i];
  }
  return left;
}

InnerPaper open_paper_holes(raster::LabelGrid& labels, std::span<const ColourIndex> paper, double px_per_mm,
                            double speck_area) {
  InnerPaper out;
  if (paper.empty()) return out;
  // The measurements use their own copy of the grid, so clearing one place below doesn't alter the
  // verdict on the next.
  const PaperPlaces pp = measure_places(labels, paper);
  const std::uint64_t speck = speck_px(speck_area, px_per_mm);
  for (std::size_t k = 0; k < pp.parts.regions.size(); ++k) {
    const std::vector<std::uint32_t>& px = pp.parts.regions[k];
    // A part carries a single label in the joined grid, so its first pixel speaks for all of it.
    if (!pp.paper[pp.joined[px.front()]]) continue;
    const bool counted = px.size() >= speck;
    if (counted && part_of_subject(pp, static_cast<std::uint32_t>(k), px_per_mm, speck)) {
      ++out.sewn;
      out.left += px.size();
      continue;
    }
    if (counted) ++out.open;
    // Reached by open holes and by specks alike; only the former were counted.
    for (std::uint32_t p : px) labels.set(p, kNoLabel);
  }
  return out;
}

void unlabel(raster::LabelGrid& labels, std::span<const ColourIndex> dropped) {
  if (dropped.empty()) return;
  // A table of flags makes repeated entries in `dropped` harmless; drop_list can name the same
  // colour twice.
  std::vector<std::uint8_t> gone(65536, 0);
  for (ColourIndex c : dropped) gone[c] = 1;
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (gone[labels[i]]) labels.set(i, kNoLabel);
}

PatchVerdict patch_verdict(raster::LabelGrid& labels, std::vector<ColourIndex>& dropped, bool photo, PatchMode mode,
                           double mm_per_px) {
  PatchVerdict v;
  if (photo) {
    if (mode != PatchMode::Off) v.not_patch_reason = "a photo is sewn whole";
    return v;
  }
  auto found = patch::patch_like(labels);
  // A 20 px band at 0.1 mm per px is 2.0 mm, under the 2.5 mm minimum, so the finding is replaced
  // by a reason.
  if (found && found->width_px * mm_per_px < min_patch_border_mm)
    found = std::unexpected(std::string("its outer band is too thin to sew as a border"));
  // Set before the Off return, because finish_pass uses it to leave enclosed paper alone even when
  // no patch is applied. With Off the labels stay untouched.
  v.looks_like_patch = found.has_value();
  if (mode == PatchMode::Off) return v;
  if (!found) {
    v.not_patch_reason = std::move(found.error());
    return v;
  }
  for (std::uint32_t i : found->band)
    if (i < labels.size()) labels.set(i, kNoLabel);
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i] == found->fill) labels.set(i, kNoLabel);
  if (std::find(dropped.begin(), dropped.end(), found->fill) == dropped.end()) dropped.push_back(found->fill);
  // Moved out last, since the band and the fill are still read above.
  v.patch = std::move(*found);
  return v;
}

std::vector<design::Thread> thread_list(const AutoOpts& opts, const production::Palette* chart) {
  // Fixed threads replace the chart entirely. With neither, the list is empty and thread_for falls
  // back to chart_named.
  if (!opts.fixed_threads.empty()) return opts.fixed_threads;
  std::vector<design::Thread> out;
  if (chart == nullptr) return out;
  // A machine chart's first row names a block without colour and is never a match, so
  // black finds the chart's real Black.
  for (std::size_t i = chart->first_match; i < chart->threads.size(); ++i) out.push_back(chart->thread(chart->threads[i]));
  return out;
}

design::Thread thread_for(Rgb colour, std::span<const ColourEdit> edits, std::span<const design::Thread> threads) {
  const color::Lab lab = color::cielab(colour);
  // The first edit in range wins, not the closest: one at 8 units listed before one at 2 decides
  // the thread.
  for (const ColourEdit& e : edits)
    if (const auto* use = std::get_if<ColourEdit::UseThread>(&e.edit))
      if (color::ciede2000(color::cielab(use->colour), lab) < same_colour) return use->thread;
  if (auto t = nearest_thread(colour, threads)) return *std::move(t);
  return chart_named(colour);
}

std::vector<design::Thread> colour_threads(std::span<const Swatch> swatches, const AutoOpts& opts,
                                           std::span<const design::Thread> threads) {
  std::vector<design::Thread> out;
  out.reserve(swatches.size());
  // Every swatch gets an entry in swatch order, because finish_pass looks threads up by colour
  // index.
  for (const Swatch& s : swatches) out.push_back(thread_for(s.rgb(), opts.colour_edits, threads));
  return out;
}

}  // namespace tavelo::autodigitize
