#include "autodigitize/analyze/choices.hpp"

#include <algorithm>
#include <cstdint>
#include <ranges>
#include <variant>

#include "color/color.hpp"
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
  if (colours == 0 || labels.size() == 0) return std::nullopt;
  std::vector<std::uint64_t> count(colours, 0);
  std::uint64_t unlabelled = 0;
  auto add = [&](std::size_t x, std::size_t y) {
    const std::uint16_t l = labels.at(x, y);
    if (l < colours)
      ++count[l];
    else
      ++unlabelled;
  };
  for_each_border_cell(labels.width, labels.height, add);
  std::size_t best = 0;
  std::uint64_t total = unlabelled;
  for (std::size_t k = 0; k < colours; ++k) {
    total += count[k];
    if (count[k] >= count[best]) best = k;
  }
  if (2 * count[best] > total && unlabelled < count[best]) return static_cast<ColourIndex>(best);
  return std::nullopt;
}

bool paper_like(const color::Oklab& c) { return c.l >= 0.85f && c.a * c.a + c.b * c.b <= 0.04f * 0.04f; }

color::Oklab border_colour(const raster::LabelGrid& labels, std::span<const color::Oklab> pixels, ColourIndex colour) {
  double l = 0.0, a = 0.0, b = 0.0;
  std::size_t n = 0;
  auto add = [&](std::size_t x, std::size_t y) {
    const std::size_t i = y * labels.width + x;
    if (labels.data[i] != colour || i >= pixels.size()) return;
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

std::size_t clear_paper(raster::LabelGrid& labels, ColourIndex colour, bool everywhere) {
  raster::Mask same(labels.width, labels.height);
  for (std::size_t i = 0; i < labels.size(); ++i) same.data[i] = labels.data[i] == colour;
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

void unlabel(raster::LabelGrid& labels, std::span<const ColourIndex> dropped) {
  if (dropped.empty()) return;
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
  if (found && found->width_px * mm_per_px < min_patch_border_mm)
    found = std::unexpected(std::string("its outer band is too thin to sew as a border"));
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
  v.patch = std::move(*found);
  return v;
}

std::vector<design::Thread> thread_list(const AutoOpts& opts, const production::Palette* chart) {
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
  for (const Swatch& s : swatches) out.push_back(thread_for(s.rgb(), opts.colour_edits, threads));
  return out;
}

}  // namespace tavelo::autodigitize
