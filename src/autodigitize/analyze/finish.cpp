#include "autodigitize/analyze/finish.hpp"

#include <algorithm>
#include <utility>

#include "autodigitize/analyze/choices.hpp"
#include "autodigitize/analyze/gradients.hpp"
#include "autodigitize/analyze/notes.hpp"
#include "autodigitize/analyze/parts.hpp"
#include "autodigitize/analyze/ramps.hpp"
#include "autodigitize/analyze/settle.hpp"
#include "autodigitize/analyze/specks.hpp"
#include "autodigitize/analyze/words.hpp"

namespace tavelo::autodigitize {

std::vector<ColourIndex> drop_list(std::span<const Swatch> swatches, const AutoOpts& opts) {
  std::vector<ColourIndex> out;
  for (Rgb c : drop_requests(opts)) {
    const auto i = nearest_swatch(swatches, c);
    if (!i) continue;
    if (color::ciede2000(color::cielab(swatches[*i].rgb()), color::cielab(c)) < same_colour)
      out.push_back(static_cast<ColourIndex>(*i));
  }
  return out;
}

std::optional<Analysis> finish_pass(Working working, FoundColours found, PixelLabels labelled, const AutoOpts& opts,
                                    const production::Palette* chart, Progress& progress) {
  Analysis a;
  a.swatches = std::move(found.swatches);
  a.colours_found = found.colours_found;
  a.origin = working.origin;
  a.mm_per_px = working.mm_per_px;
  a.source_px_per_mm = working.source_px_per_mm;
  raster::LabelGrid labels = std::move(labelled.labels);
  const std::size_t n = a.swatches.size();

  std::vector<color::Oklab> centres;
  centres.reserve(n);
  for (const Swatch& s : a.swatches) centres.push_back(s.lab);

  // Drops and the paper lose their labels before any other stage looks. Paper is the
  // near-white backdrop round the artwork that reaches the canvas edge, judged as one colour
  // when it fades (its border colours joined by soft steps). Where it is enclosed by the
  // artwork it is sewn only where it reads as part of the subject; in line art, the paper
  // shows between all the lines and goes wherever it is.
  a.dropped = drop_list(a.swatches, opts);
  const std::vector<ColourIndex> asked = a.dropped;
  std::vector<ColourIndex> backdrop;
  if (n > 0) {
    const std::vector<std::uint8_t> border = on_border(labels, n);
    // Whether the backdrop fades is a matter of the artwork's own pixels, in a photo too
    // (its softened colours step at every label edge).
    backdrop = backdrop_colours(labels, n, soft_steps(labels, working.colours, centres, 0.15f, border));
  }
  if (opts.leave_background && !backdrop.empty() && paper_like(border_colour(labels, working.colours, backdrop)))
    a.background = backdrop.front();
  unlabel(labels, a.dropped);
  // Paper colours with no pixel left are not sewn.
  auto drop_spent_paper = [&] {
    std::vector<std::uint8_t> left(n, 0);
    for (std::size_t i = 0; i < labels.size(); ++i)
      if (labels[i] < n) left[labels[i]] = 1;
    for (ColourIndex c : backdrop)
      if (!left[c] && std::find(a.dropped.begin(), a.dropped.end(), c) == a.dropped.end()) a.dropped.push_back(c);
  };
  if (a.background) {
    clear_paper(labels, backdrop, opts.preset == Preset::LineArt);
    drop_spent_paper();
  }

  settle_edges(labels, found.flat, working.colours, centres);

  std::vector<std::pair<Rebuild, ColourIndex>> lifted;
  const Placement placement{working.origin, working.mm_per_px};
  for (const Rebuild& word : opts.words)
    if (const auto c = lift_text(labels, placement, word.corners)) lifted.emplace_back(word, *c);

  const std::uint64_t specks = merge_specks(labels, opts.speck_area, working.px_per_mm);

  // Photos judge softened colours by a wider factor; blended gradients the pixels' own.
  if ((working.photo || opts.blended_gradients) && n >= 2) {
    const std::span<const color::Oklab> colours = working.photo ? std::span(labelled.colours) : std::span(working.colours);
    // The subject on a backdrop is never blended into it.
    a.gradients = keep_apart(find_gradients(labels, colours, centres, working.photo ? 0.35f : 0.15f), backdrop);
    // A colour drawn flat is a part of its own, never one end of a blend.
    if (!found.flat_colours.empty()) {
      for (auto& group : a.gradients)
        std::erase_if(group, [&](ColourIndex c) {
          return std::find(found.flat_colours.begin(), found.flat_colours.end(), centres[c]) != found.flat_colours.end();
        });
      std::erase_if(a.gradients, [](const auto& group) { return group.size() < 2; });
    }
    relabel(labels, a.gradients);
  }

  PatchVerdict verdict = patch_verdict(labels, a.dropped, working.photo, opts.patch_mode, working.mm_per_px);
  a.patch = std::move(verdict.patch);
  a.not_patch_reason = std::move(verdict.not_patch_reason);
  a.looks_like_patch = verdict.looks_like_patch;
  // The paper enclosed by art that is no patch is judged place by place; on a patch-shaped
  // badge it lies on the blank and is part of the design.
  InnerPaper inner;
  if (a.background && !a.looks_like_patch && opts.preset != Preset::LineArt) {
    inner = open_paper_holes(labels, backdrop, working.px_per_mm, opts.speck_area);
    drop_spent_paper();
  }
  if (!progress(0.3f)) return std::nullopt;

  const std::vector<design::Thread> threads = thread_list(opts, chart);
  a.threads = colour_threads(a.swatches, opts, threads);

  const PartInputs where{working.px_per_mm, working.mm_per_px, working.origin, working.photo,
                            working.mask ? &*working.mask : nullptr};
  auto regions = find_parts(labels, opts, where, progress);
  if (!regions) return std::nullopt;
  add_ramps(*regions, {a.gradients, labelled.colours, labels.width, working.photo, a.threads, threads, a.swatches});
  a.regions = std::move(*regions);

  a.notes = analysis_notes(specks, opts.speck_area, a.regions);
  for (std::string& note : dropped_notes(a.background, asked, a.threads)) a.notes.push_back(std::move(note));
  if (a.background)
    if (auto note = inner_paper_note(inner.open, inner.sewn, a.threads[*a.background].name)) a.notes.push_back(*std::move(note));
  for (auto& [word, colour] : lifted) a.words.emplace_back(std::move(word), a.threads[colour]);
  a.labels = std::move(labels);
  if (!progress(0.4f)) return std::nullopt;
  return a;
}

}  // namespace tavelo::autodigitize
