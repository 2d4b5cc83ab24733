// The two pipelines as the benchmark runs them, each on a fresh design without the
// default threads: the current auto-digitizer with the benchmark's options, and the
// classic pipeline followed by its dropped colours and the chart's threads.
#include <limits>

#include "bench/bench.hpp"
#include "bench/classic/classic.hpp"
#include "color/color.hpp"
#include "autodigitize/digitize/digitize.hpp"
#include "production/library.hpp"

namespace tavelo::bench {

namespace {

std::optional<production::Palette> default_chart() { return production::Library{}.preferred_chart(); }

}  // namespace

AutoOpts current_options(const Case& c, PatchMode mode) {
  const bool photo = c.kind == "photo";
  AutoOpts o;
  o.colours = std::nullopt;
  o.underlap = std::nullopt;
  o.drop_colours = photo || mode == PatchMode::Off ? c.drop : std::vector<Rgb>{};
  o.colour_edits = {};
  o.fixed_threads = {};
  o.part_kinds = {};
  o.words = {};
  o.fabric = {};
  o.width_mm = c.width_mm;
  o.centre = {0.0, 0.0};
  o.speck_area = 1.0;
  o.spacing_mm = photo ? 0.42 : 0.4;
  o.angle_deg = 45.0;
  o.max_px_per_mm = 12.0;
  o.subject_mask = std::nullopt;
  o.leave_background = true;  // as the photo preset everywhere: the paper round the art is unsewn
  o.turn_per_colour = true;
  o.satin_narrow_bands = !photo;
  o.blended_gradients = !photo;
  o.outline_darkest = false;
  o.smooth_joins = false;
  o.preset = photo ? Preset::Photo : Preset::Logo;
  o.patch_mode = photo ? PatchMode::Off : mode;
  o.border_kind = std::nullopt;
  return o;
}

// Drops the objects sewn in a thread close to a colour the case leaves unsewn; the
// threads themselves stay.
void drop_colours(design::Design& d, const std::vector<Rgb>& drop) {
  if (drop.empty()) return;
  std::vector<bool> dropped(d.threads.size(), false);
  for (std::size_t i = 0; i < d.threads.size(); ++i)
    for (const Rgb& c : drop)
      if (color::ciede2000(color::cielab(d.threads[i].rgb), color::cielab(c)) < 12.0) dropped[i] = true;
  std::erase_if(d.objects, [&](const design::EmbObject& o) {
    return o.color.value < dropped.size() && dropped[o.color.value];
  });
}

// Every thread becomes the chart thread nearest by a weighted RGB distance; its needle stays.
void chart_threads(design::Design& d) {
  const auto chart = default_chart();
  if (!chart || chart->threads.empty()) return;
  for (design::Thread& t : d.threads) {
    const production::PaletteThread* best = nullptr;
    std::int64_t best_d = std::numeric_limits<std::int64_t>::max();
    for (const auto& entry : chart->threads) {
      const std::int64_t dr = std::int64_t{entry.rgb.r} - t.rgb.r;
      const std::int64_t dg = std::int64_t{entry.rgb.g} - t.rgb.g;
      const std::int64_t db = std::int64_t{entry.rgb.b} - t.rgb.b;
      const std::int64_t dist = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
      if (best == nullptr || dist < best_d) {
        best = &entry;
        best_d = dist;
      }
    }
    const std::uint8_t needle = t.needle;
    t = chart->thread(*best);
    t.needle = needle;
  }
}

classic::ClassicOpts classic_options(const Case& c) {
  classic::ClassicOpts o;
  o.centre = {0.0, 0.0};
  if (c.palette.empty()) {
    o.colours = 6;
  } else {
    const std::size_t named = c.palette.size() - (c.background ? 1 : 0);
    o.colours = std::max<std::size_t>(named, 1) + c.drop.size();
  }
  o.width_mm = c.width_mm;
  o.speck_area = 1.5;
  o.tolerance_px = 0.9;
  o.angle_deg = 45.0;
  o.spacing_mm = 0.42;
  o.max_px = 420;
  o.leave_background = false;
  o.smooth = true;
  o.turn_per_colour = true;
  o.outline_darkest = true;
  return o;
}

std::optional<design::Design> digitize_as(const Case& c, const RgbaImage& art, Pipeline pipeline, PatchMode mode,
                                          Progress& progress) {
  design::Design d = design::Design::make_default();
  d.threads.clear();
  if (pipeline == Pipeline::Current) {
    const AutoOpts opts = current_options(c, mode);
    const auto chart = default_chart();
    auto digitized = autodigitize::digitize(art, opts, chart ? &*chart : nullptr, d, progress);
    if (!digitized) return std::nullopt;
    d = std::move(digitized->design);
  } else {
    if (!classic::auto_digitize_with(art, classic_options(c), d, progress)) return std::nullopt;
    drop_colours(d, c.drop);
    chart_threads(d);
  }
  if (d.threads.empty()) d.threads.push_back(design::Thread::make("Black", Rgb{20, 20, 20}));
  return d;
}

}  // namespace tavelo::bench
