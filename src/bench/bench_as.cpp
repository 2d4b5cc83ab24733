// One case through one pipeline, several times: the timed run, the determinism check,
// the progress-gap and cancel probes, the classic pipeline's spread over repeated runs,
// and the measures of the first result.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "bench/bench.hpp"
#include "zorl/core/numeric.hpp"
#include "formats/formats.hpp"
#include "stitch/plan/survey/survey.hpp"

namespace tavelo::bench {

namespace {

double steady_seconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

std::optional<std::vector<std::uint8_t>> dst(const Pattern& pattern) {
  auto bytes = formats::write(formats::Format::Dst, pattern, "bench");
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

double showing(const Pattern& pattern) {
  double sum = 0.0;
  for (const auto& t : stitch::plan::travel_showing(pattern, 0)) sum += t.before + t.after;
  return sum;
}

}  // namespace

std::optional<Benched> bench_as(Pipeline pipeline, const Case& c, const RgbaImage& art, const Truth* truth,
                                PatchMode mode, const Digitizer& digitizer, const Clock& clock) {
  const Digitizer dig = digitizer ? digitizer : Digitizer(digitize_as);
  const Clock now = clock ? clock : Clock(steady_seconds);
  Progress always = [](float) { return true; };

  // 1. The timed run, stitch planning included.
  const double t0 = now();
  std::optional<design::Design> first = dig(c, art, pipeline, mode, always);
  if (!first) return std::nullopt;
  Pattern pattern = sew(*first);
  const double time_s = now() - t0;

  // 2. Determinism: the machine files of two runs.
  std::optional<design::Design> second = dig(c, art, pipeline, mode, always);
  if (!second) return std::nullopt;
  const auto a = dst(pattern);
  const auto b = dst(sew(*second));
  const bool deterministic = a && b && *a == *b;
  second.reset();

  // 3. The longest gap between progress reports, the end of the run included.
  double longest = 0.0;
  double previous = now();
  const auto take_gap = [&] {
    const double t = now();
    const double gap = std::fmax(t - previous, 0.0);
    if (!std::isnan(gap)) longest = std::fmax(longest, gap);
    previous = t;
  };
  Progress gaps = [&](float) {
    take_gap();
    return true;
  };
  dig(c, art, pipeline, mode, gaps);
  take_gap();

  // 4. How long a cancel takes to be obeyed.
  const double cancel_start = now();
  std::optional<double> cancelled_at;
  Progress cancel = [&](float fraction) {
    if (cancelled_at) return false;
    const double t = now();
    if (fraction > 0.33f || t - cancel_start > 0.2) {
      cancelled_at = t;
      return false;
    }
    return true;
  };
  const bool finished = dig(c, art, pipeline, mode, cancel).has_value();
  double worst = longest;
  if (cancelled_at && !finished) {
    const double wait = now() - *cancelled_at;
    worst = std::isnan(longest) ? wait : std::fmax(wait, longest);
  }

  // 5, 6. The measures of the first run.
  Metrics metrics = measure(truth, &*first, pattern, {}, c.tips);
  // The artwork's width as the truth places it: the case's, or wider when the truth is scaled
  // to what is sewn.
  const double art_width_mm =
      truth && truth->px_per_mm > 0.0 ? static_cast<double>(truth->width) / truth->px_per_mm : c.width_mm;
  metrics.delta_e_vs_art = art_colour_error(art, art_width_mm, pattern, {}, truth);

  // 7. The classic pipeline's spread over repeated runs.
  if (pipeline == Pipeline::Classic) {
    RepeatRuns runs;
    for (int i = 0; i < 20; ++i) {
      std::optional<design::Design> again = dig(c, art, pipeline, mode, always);
      if (!again) continue;
      const Pattern p = sew(*again);
      runs.travel_showing_mm.push_back(showing(p));
      runs.trims.push_back(p.count(pattern::Cmd::Trim));
    }
    std::sort(runs.travel_showing_mm.begin(), runs.travel_showing_mm.end(), zorl::core::TotalLess{});
    std::sort(runs.trims.begin(), runs.trims.end());
    metrics.repeat_runs = std::move(runs);
  }

  // 8, 9.
  metrics.time_s = time_s;
  metrics.cancel_s = worst;
  metrics.deterministic = deterministic;
  metrics.patch = patch_metrics(truth, &*first, pattern, {});
  return Benched{std::move(metrics), std::move(pattern), std::move(*first)};
}

}  // namespace tavelo::bench
