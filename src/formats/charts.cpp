/*
 * Finds the sewing thread closest to an RGB colour by converting both to CIELAB and taking the
 * smallest CIEDE2000 distance. The searches start at first_thread and share the Lab tables from
 * cached_labs, whose indices match the chart's own.
 */
#include "formats/charts.hpp"

#include <string>

#include "color/color.hpp"

namespace tavelo::formats {

namespace {


color::Lab lab_of(Rgb rgb) { return color::cielab(rgb); }

template <std::size_t N>
std::array<color::Lab, N> labs_of(const std::array<charts::ChartThread, N>& chart) {
  std::array<color::Lab, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = lab_of(chart[i].rgb);
  return out;
}

// The two built-in charts' CIELAB values, computed once: every written colour scans them.
const color::Lab* cached_labs(std::span<const charts::ChartThread> chart) {
  static const auto brother = labs_of(charts::BROTHER);
  static const auto janome = labs_of(charts::JANOME);
  // A chart is recognised by address and length, not content, so a copy or a subspan gets nullptr
  // and the caller must convert its colours itself.
  if (chart.data() == charts::BROTHER.data() && chart.size() == charts::BROTHER.size()) return brother.data();
  if (chart.data() == charts::JANOME.data() && chart.size() == charts::JANOME.size()) return janome.data();
  return nullptr;
}

}  // namespace

// An empty `allowed` accepts every entry; the result is nullopt when no entry passes.
std::optional<std::size_t> nearest_chart_where(std::span<const charts::ChartThread> chart, Rgb rgb,
                                               const std::function<bool(std::size_t)>& allowed) {
  const color::Lab target = lab_of(rgb);
  const color::Lab* labs = cached_labs(chart);
  std::optional<std::size_t> best;
  double best_distance = 0.0;
  for (std::size_t i = first_thread; i < chart.size(); ++i) {
    if (allowed && !allowed(i)) continue;
    const double d = color::ciede2000(target, labs ? labs[i] : lab_of(chart[i].rgb));
    // Strict less-than: the first of equal distances keeps the place.
    if (!best || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

std::size_t nearest_chart(std::span<const charts::ChartThread> chart, Rgb rgb) {
  // 0 also comes back when the chart has nothing from first_thread on.
  return nearest_chart_where(chart, rgb, {}).value_or(0);
}

namespace charts {

NearestName nearest_name(Rgb rgb) {
  const color::Lab target = lab_of(rgb);
  const ChartThread* best = nullptr;
  std::string_view maker;
  double best_distance = 0.0;
  auto scan = [&](std::span<const ChartThread> chart, std::string_view name) {
    const color::Lab* labs = cached_labs(chart);
    for (std::size_t i = first_thread; i < chart.size(); ++i) {
      // `labs` is indexed unchecked, so a chart passed to scan needs its own table in cached_labs.
      const double d = color::ciede2000(target, labs[i]);
      if (best == nullptr || d < best_distance) {
        best = &chart[i];
        best_distance = d;
        maker = name;
      }
    }
  };
  // best_distance carries over between scans: if both charts reach 2.0, Brother keeps the place.
  scan(BROTHER, "Brother");
  scan(JANOME, "Janome");
  return {best->name, std::string(maker) + " " + std::string(best->code)};
}

}  // namespace charts

}  // namespace tavelo::formats
