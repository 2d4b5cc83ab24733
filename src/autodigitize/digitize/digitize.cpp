#include "autodigitize/digitize/digitize.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "autodigitize/analyze/analyze.hpp"
#include "autodigitize/analyze/choices.hpp"
#include "color/color.hpp"
#include "autodigitize/analyze/pass.hpp"
#include "autodigitize/build/columns.hpp"
#include "autodigitize/build/dots.hpp"
#include "autodigitize/mask/mask.hpp"
#include "zorl/core/numeric.hpp"
#include "autodigitize/build/order.hpp"
#include "autodigitize/build/outlines.hpp"
#include "autodigitize/build/patch_parts.hpp"      // fill finish, lettering, patch parts
#include "autodigitize/build/region_fills.hpp"
#include "autodigitize/build/words_lettering.hpp"
#include "autodigitize/build/runs.hpp"
#include "autodigitize/sewing/finishing.hpp"
#include "autodigitize/sewing/spread.hpp"
#include "production/presets.hpp"

namespace tavelo::autodigitize {

using design::params::Style;

BuildValues build_values(const Analysis& analysis, const AutoOpts& opts) {
  BuildValues v;
  std::optional<production::FabricPreset> fabric;
  for (production::FabricPreset& f : production::builtin_fabrics())
    if (f.name == opts.fabric) {
      fabric = std::move(f);
      break;
    }
  v.pull = fabric ? fabric->pull_comp : 0.2;
  v.density = fabric ? fabric->density : 1.0;
  // A non-finite underlap would carry NaN into every grown outline and lengthened column.
  if (opts.underlap && std::isfinite(*opts.underlap)) {
    v.underlap = *opts.underlap;
  } else {
    v.underlap = fabric ? std::clamp(0.45 * fabric->pull_comp + 0.25, 0.3, 0.4) : 0.3175;
  }
  v.px_per_mm = 1.0 / analysis.mm_per_px;
  v.trace = strokes::TraceOpts{0.6, 60.0, 4.0, 10, 45.0,
                               std::fmax(1.5 * v.px_per_mm / analysis.source_px_per_mm, 2.4), 1.0};
  v.underlap_px = std::max(zorl::core::saturate_round<std::uint32_t>(v.underlap * v.px_per_mm), std::uint32_t{1});
  v.crop_margin = std::uint64_t{v.underlap_px} + 2;
  v.fill_spacing = std::clamp(opts.spacing_mm * v.density, 0.2, 2.0);
  v.hold_back = 0.2 + v.pull;
  v.opening_radius = static_cast<float>(3.5 * v.px_per_mm);
  v.underlap_radius = static_cast<float>(v.underlap * v.px_per_mm);
  return v;
}

double fill_angle(const AutoOpts& opts, ColourIndex colour) {
  double a = opts.angle_deg;
  if (opts.turn_per_colour) a += std::fmod(static_cast<double>(colour) * 60.0, 180.0);
  return a;
}

design::EmbObject fill_object(design::Design& design, std::vector<std::vector<design::Node>> rings, ThreadIndex thread,
                              ColourIndex colour, const AutoOpts& opts, const BuildValues& values) {
  design::EmbObject fill = new_object(design, design::Area{std::move(rings)}, Style::Tatami, thread);
  fill.params.spacing = values.fill_spacing;
  fill.params.pull_comp = values.pull;
  fill.params.angle = fill_angle(opts, colour);
  return fill;
}

namespace {

ThreadIndex analysis_thread(const Analysis& analysis, ColourIndex colour, design::Design& design) {
  if (colour < analysis.threads.size()) return thread_index(design, analysis.threads[colour]);
  return thread_index(design, design.thread(ThreadIndex{std::numeric_limits<std::size_t>::max()}));
}

// The smallest fill worth sewing: the speck size asked, at most the 1 mm² below which the
// stitch-out checks warn.
double speck_limit(const AutoOpts& opts) {
  return std::isfinite(opts.speck_area) ? std::clamp(opts.speck_area, 0.0, 1.0) : 0.0;
}

}  // namespace

bool sewn_round(const Region& region) {
  if (region.kind != RegionKind::Satin || region.arms || !(region.width >= round_fill_width)) return false;
  const double w = region.width / 2.0;
  return std::numbers::pi * w * w * 1.3 >= region.area;
}

std::optional<AutoResult> build(const Analysis& analysis, const AutoOpts& opts, design::Design& design,
                                Progress& progress) {
  const BuildValues values = build_values(analysis, opts);
  const RegionOrder ord = region_order(analysis);
  const std::vector<ColourIndex> sewn = analysis.sewn_colours();
  std::vector<std::optional<ThreadIndex>> thread_of(analysis.threads.size());
  for (ColourIndex c : sewn)
    if (c < thread_of.size()) thread_of[c] = thread_index(design, analysis.threads[c]);
  auto thread_for = [&](ColourIndex c) {
    return c < thread_of.size() && thread_of[c] ? *thread_of[c] : analysis_thread(analysis, c, design);
  };

  std::vector<Made> made;
  std::vector<std::string> notes = analysis.notes;
  const std::size_t n = ord.entries.size();
  const auto margin = static_cast<std::size_t>(std::min<std::uint64_t>(values.crop_margin, SIZE_MAX));
  // A satin part's strokes and columns come from its mask alone, so they are worked out
  // on every core while the fills before them are made; the loop below waits for them at
  // the first satin part and makes their objects in order, as it makes the rest. The
  // cancel questions the work would ask are asked first, one per part.
  std::vector<std::optional<SatinParts>> satin_work(n);
  std::vector<std::size_t> todo;
  for (std::size_t i = 0; i < n; ++i) {
    const auto [layer, r] = ord.entries[i];
    const Region& region = analysis.regions[r];
    if (region.kind == RegionKind::Satin && layer != Layer::Fill && !sewn_round(region)) todo.push_back(i);
  }
  for (std::size_t k = 0; k < todo.size(); ++k)
    if (!progress(0.4f)) return std::nullopt;
  std::atomic<bool> satins_stop{false};
  std::exception_ptr satins_failure;
  std::optional<std::jthread> satins_running;
  // Waits for the work; a failure of it reaches this thread here.
  const auto join_satins = [&] {
    if (!satins_running) return;
    satins_running->join();
    satins_running.reset();
    if (satins_failure) std::rethrow_exception(std::exchange(satins_failure, nullptr));
  };
  // Stops and joins the work however the build ends: it uses the locals above.
  struct StopSatins {
    std::atomic<bool>& stop;
    std::optional<std::jthread>& running;
    ~StopSatins() {
      stop = true;
      running.reset();
    }
  } stop_satins{satins_stop, satins_running};
  if (!todo.empty()) {
    satins_running.emplace([&] {
      try {
        sewing::run_spread(
            todo.size(), sewing::every_core(),
            [&](std::size_t k, bool) {
              const std::size_t i = todo[k];
              const Region& region = analysis.regions[ord.entries[i].region];
              const raster::Crop crop = raster::crop(analysis.labels, region.pixels, margin);
              const raster::PixelFrame frame{analysis.origin + geom::Pt{static_cast<double>(crop.x0),
                                                                        static_cast<double>(crop.y0)} *
                                                                   analysis.mm_per_px,
                                             analysis.mm_per_px};
              // A part under another reaches under it by the underlap; one over another is
              // held back from it by the pull compensation.
              const raster::Mask mask = layered_mask(analysis, ord, ord.entries[i].region, crop,
                                                     static_cast<float>(values.underlap_px),
                                                     static_cast<float>(values.pull * values.px_per_mm));
              satin_work[i] = satin_parts(mask, nullptr, frame, values.trace, values.px_per_mm, values.pull,
                                          values.density, values.underlap);
            },
            [&](std::size_t) { return !satins_stop.load(); });
      } catch (...) {
        satins_failure = std::current_exception();
      }
    });
  }
  // Fills' angle trials sew on their workers while the parts after them are made.
  LaterAngles later_angles;
  for (std::size_t i = 0; i < n; ++i) {
    if (!progress((static_cast<float>(i) * 0.55f) / static_cast<float>(n) + 0.4f)) return std::nullopt;
    const auto [layer, r] = ord.entries[i];
    const Region& region = analysis.regions[r];
    if (!todo.empty() && i == todo.front()) join_satins();
    const ThreadIndex t = thread_for(region.colour);
    const raster::Crop crop = raster::crop(analysis.labels, region.pixels, margin);
    const raster::PixelFrame frame{
        analysis.origin + geom::Pt{static_cast<double>(crop.x0), static_cast<double>(crop.y0)} * analysis.mm_per_px,
        analysis.mm_per_px};
    const raster::Mask later =
        later_mask(ord.positions, crop.mask.width, crop.mask.height, crop.x0, crop.y0, i);
    if (region.kind == RegionKind::Fill || (region.kind == RegionKind::Satin && layer == Layer::Fill)) {
      const Placement place{i, &ord.positions, analysis.origin, analysis.mm_per_px};
      // A fill grows under every later part on its own; over a part under it, it is held back.
      const raster::Mask mask =
          layered_mask(analysis, ord, r, crop, 0.0f, static_cast<float>(values.pull * values.px_per_mm));
      FillOutline out = fill_outline(mask, frame, later, region.kind == RegionKind::Satin, place, values);
      // The fill's angle or gradient, its see-through islands and its satin arms.
      std::optional<design::EmbObject> fill;
      if (!out.rings.empty()) fill = fill_object(design, std::move(out.rings), t, region.colour, opts, values);
      if (!finish_fill(design, std::move(fill), out, {analysis, opts, values, ord, i, r, t, frame},
                                     progress, made, &later_angles))
        return std::nullopt;
    } else if (sewn_round(region)) {
      // A column along the short skeleton of a round part flattens its sides. A disc is
      // sewn as a dot of its own width; any other compact part as a fill of its outline,
      // grown under the parts sewn after it, which keeps its corners.
      const double w = region.width / 2.0;
      if (std::numbers::pi * w * w * round_dot_share >= region.area) {
        made.push_back(Made{satin_dot(region.centre.x, region.centre.y, w, t, design), {}, r, Layer::Satin});
        continue;
      }
      const Placement place{i, &ord.positions, analysis.origin, analysis.mm_per_px};
      FillOutline out = fill_outline(crop.mask, frame, later, false, place, values);
      if (out.rings.empty()) continue;
      design::EmbObject fill = fill_object(design, std::move(out.rings), t, region.colour, opts, values);
      if (region.area < round_underlay_area) fill.params.underlay.clear();
      made.push_back(Made{std::move(fill), {}, r, Layer::Satin});
    } else if (region.kind == RegionKind::Satin) {
      const std::size_t before = made.size();
      make_satins(std::move(*satin_work[i]), t, design, r, made);
      satin_work[i].reset();
      if (made.size() != before) continue;
      const double w = region.width / 2.0;
      if (std::numbers::pi * w * w * 1.3 >= region.area) {
        made.push_back(Made{satin_dot(region.centre.x, region.centre.y, w, t, design), {}, r, Layer::Satin});
        continue;
      }
      std::vector<std::vector<design::Node>> rings;
      for (const raster::Mask& piece : mask::pieces(crop.mask))
        for (auto& ring : strokes::outline(piece, frame, values.trace, 0.05)) rings.push_back(std::move(ring));
      design::EmbObject fill = fill_object(design, std::move(rings), t, region.colour, opts, values);
      // A part traced smaller than a speck is sewn as the dot, not as a fill too small to sew.
      if (!make_sewable(fill, speck_limit(opts))) {
        made.push_back(Made{satin_dot(region.centre.x, region.centre.y, w, t, design), {}, r, Layer::Satin});
        continue;
      }
      fill.params.underlay.clear();
      made.push_back(Made{std::move(fill), {}, r, Layer::Satin});
    } else if (region.kind == RegionKind::Run) {
      run_part(crop.mask, frame, values.trace, region.width, region.centre, r, t, design, made);
    }
  }

  if (n > 0 && !later_angles.settle(made, progress, trial_progress(n - 1, n))) return std::nullopt;

  if (opts.outline_darkest) {
    if (const auto dark = darkest_colour(analysis, sewn)) outline_fills(thread_for(*dark), design, made);
  }
  join_blends(made);
  tie_covers(ord, analysis, made);
  sort_made(made, ord.entries);
  // What the checks would refuse to sew is mended or left out before finishing, and so is a
  // fill its tracing left smaller than a speck (the checks warn below 1 mm²); objects that
  // covered one left out no longer list it.
  std::vector<ObjectId> unsewable;
  std::erase_if(made, [&](Made& m) {
    if (make_sewable(m.object, speck_limit(opts))) return false;
    unsewable.push_back(m.object.id);
    return true;
  });
  if (!unsewable.empty())
    for (Made& m : made)
      std::erase_if(m.with, [&](ObjectId id) { return std::ranges::find(unsewable, id) != unsewable.end(); });

  // Lifted words follow everything made from regions; a patch's border is sewn after all.
  for (const auto& [word, thread] : analysis.words)
    made.push_back(Made{lettering_for(design, word, thread_index(design, thread)), {}, std::nullopt, Layer::Run});
  std::optional<PatchMade> patch;
  std::size_t patch_note_at = 0;
  if (analysis.patch) {
    patch = patch_parts(design, analysis, *analysis.patch, values.trace, opts.border_kind,
                        patch_width_mm(analysis), thread_for(analysis.patch->border));
    std::vector<ObjectId> before;
    for (const Made& m : made) before.push_back(m.object.id);
    patch_note_at = notes.size();
    notes.push_back(patch->note);
    made.push_back(Made{std::move(patch->border), std::move(before), std::nullopt, Layer::Run});
  }

  // Said only when nothing at all is sewn: lettering or a patch's border are stitches too.
  if (made.empty()) notes.emplace_back("Nothing to sew: every colour is dropped or too small.");

  std::set<std::size_t> threads;
  for (const Made& m : made) {
    threads.insert(m.object.color.value);
    if (m.object.params.blend) threads.insert(m.object.params.blend->value);
  }
  // Finishing: stitches, the sewing order search, trial sewing and the objects' entry.
  // A cancel there drops the patch base.
  auto result = sewing::finish(std::move(made), design, std::move(notes), threads.size(), opts.smooth_joins, progress);
  if (!result) return std::nullopt;
  if (patch) {
    place_patch_base(design, std::move(patch->base), patch->base_at);  // in front of the rest
    ++result->objects;
    // The width the patch came out at, which its finished size shows too: the border
    // sewn over the edge reaches a little past the band the artwork was measured by.
    const geom::BBox box = design.bbox();
    if (!box.is_empty() && patch_note_at < result->notes.size())
      result->notes[patch_note_at] = patch_note(box.max.x - box.min.x, design.fabric);
  }
  result->artwork_width_mm = artwork_width_mm(analysis);
  return result;
}

std::optional<std::string> blank_reason(const image::RgbaImage& artwork, const AutoOpts& opts) {
  const std::size_t n = std::size_t{artwork.width} * artwork.height;
  if (artwork.rgba.size() < n * 4) return std::nullopt;
  // The analysis counts a pixel from half opacity up, and takes near-white reaching the
  // edge as the paper round the artwork.
  constexpr std::uint8_t opaque = 128;
  bool any_opaque = false;
  bool all_paper = opts.leave_background && n > 0;
  Rgb last{};
  bool last_paper = false;
  bool seen = false;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = &artwork.rgba[i * 4];
    if (p[3] < opaque) {
      all_paper = false;
    } else {
      any_opaque = true;
      const Rgb c{p[0], p[1], p[2]};
      if (!seen || c != last) {
        seen = true;
        last = c;
        last_paper = paper_like(color::oklab(c));
      }
      if (!last_paper) return std::nullopt;
    }
    if (any_opaque && !all_paper) return std::nullopt;
  }
  if (!any_opaque) return std::string("The artwork is empty or fully transparent.");
  return std::string("The artwork is all white or near white, which is left unsewn as the fabric.");
}

std::optional<std::uint64_t> decode_reduced_to(image::ImageSize size, const AutoOpts& opts) {
  const Resolution res = working_resolution(size.width, size.height, opts.width_mm, opts.max_px_per_mm);
  const std::uint64_t most = std::uint64_t{res.width} * res.height;
  if (!reduced_is_working(res, size, image::size_within(size, most))) return std::nullopt;
  return most;
}

std::optional<Digitized> digitize(const image::RgbaImage& artwork, const AutoOpts& opts,
                                  const production::Palette* chart, const design::Design& design, Progress& progress) {
  return digitize(Artwork::of(artwork), opts, chart, design, progress);
}

std::optional<Digitized> digitize(const Artwork& artwork, const AutoOpts& opts, const production::Palette* chart,
                                  const design::Design& design, Progress& progress) {
  const std::optional<Analysis> analysis = analyze(artwork, opts, chart, progress);
  if (!analysis) return std::nullopt;
  Digitized out{design.clone(), {}};
  std::optional<AutoResult> result = build(*analysis, opts, out.design, progress);
  if (!result) return std::nullopt;
  out.result = std::move(*result);
  out.result.not_patch_reason = analysis->not_patch_reason;
  out.result.patch = analysis->patch.has_value();
  if (opts.patch_mode == PatchMode::On && out.result.not_patch_reason)
    out.result.notes.push_back(not_patch_note(*out.result.not_patch_reason));
  return out;
}

}  // namespace tavelo::autodigitize
