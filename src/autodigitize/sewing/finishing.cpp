#include "autodigitize/sewing/finishing.hpp"

#include <memory>

#include <fmt/format.h>

#include "autodigitize/sewing/grouping.hpp"
#include "autodigitize/sewing/reading.hpp"
#include "design/edit/edit.hpp"
#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::autodigitize::sewing {

bool replaces_best(const Sewn& trial, const Sewn& best) {
  constexpr double third_of_trim = 40.0 / 3.0;
  if (trial.cost < best.cost - third_of_trim) return true;
  if (trial.cost <= best.cost + third_of_trim && trial.disorder < best.disorder) return true;
  return trial.cost <= best.cost + third_of_trim && trial.disorder == best.disorder && trial.cost < best.cost - 1e-9;
}

std::vector<std::string> split_thread_notes(const design::Design& design, std::size_t base) {
  const auto& list = design.objects;
  struct Run {
    ThreadIndex thread;
    std::size_t end;  // one past the run's last object
  };
  std::vector<Run> runs;
  for (std::size_t i = base; i < list.size();) {
    std::size_t j = i + 1;
    while (j < list.size() && list[j].color == list[i].color) ++j;
    runs.push_back({list[i].color, j});
    i = j;
  }
  std::vector<std::string> out;
  std::vector<ThreadIndex> noted;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const ThreadIndex t = runs[r].thread;
    if (std::find(noted.begin(), noted.end(), t) != noted.end()) continue;
    bool again = false;
    for (std::size_t q = r + 1; q < runs.size(); ++q) again = again || runs[q].thread == t;
    if (!again) continue;
    noted.push_back(t);
    std::size_t count = 0;
    for (const Run& run : runs) count += run.thread == t ? std::size_t{1} : std::size_t{0};
    const auto& next = list[runs[r].end];  // a later run exists, so this object does
    out.push_back(fmt::format("{} is sewn in {} blocks: {} ({}) has to sew between them, over the first and under the next.",
                              design.thread(t).name, count, next.name, design.thread(next.color).name));
  }
  return out;
}

std::optional<AutoResult> finish(std::vector<Sewable> made, design::Design& design, std::vector<std::string> notes,
                                 std::size_t threads, bool smooth_joins, Progress& progress, FinishStats* stats) {
  const std::size_t base = design.objects.size();
  const std::size_t n = made.size();
  lettering::FontCache fonts;
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 8 == 0) {
      const float at = static_cast<float>(i) * 0.04f / static_cast<float>(n) + 0.95f;
      if (!progress(at)) return std::nullopt;
    }
    auto& o = made[i].object;
    if (o.params.rev == 0) {
      o.params.rev = 1;
      o.cached_blocks.reset();
    } else if (o.cached_blocks) {
      continue;
    }
    auto generated = stitch::generate(o, fonts);
    o.cached_too_large = generated.too_large;
    o.cached_blocks = std::make_shared<const std::vector<Block>>(std::move(generated.blocks));
    o.cached_outlines = std::make_shared<const geom::Rings>(std::move(generated.outlines));
  }
  auto grouping = group_by_thread(std::move(made), design.sewing.trim_len, progress);
  if (!grouping) return std::nullopt;

  std::optional<Sewn> best;
  auto trial = [&](const std::vector<design::EmbObject>& objects) {
    if (stats) ++stats->trials;
    auto sewn = sew_through(design, base, objects, progress);
    if (!sewn) return false;
    if (!best || replaces_best(*sewn, *best)) best = std::move(sewn);
    return true;
  };
  for (const auto& candidate : grouping->candidates) {
    if (!trial(candidate)) return std::nullopt;
  }
  if (best && !best->order.empty()) {
    std::size_t start = 0;
    while (start < best->order.size()) {
      std::size_t r = 1;
      while (start + r < best->order.size() && best->order[start + r].color == best->order[start].color) ++r;
      std::vector<design::EmbObject> copy;
      copy.reserve(best->order.size());
      for (const auto& o : best->order) copy.push_back(o.clone());
      if (auto arranged = Reading::block(grouping->reading, copy, start)) {
        if (!trial(*arranged)) return std::nullopt;
      }
      start += r;
    }
  }
  design.objects.resize(base);
  if (best) {
    for (auto& o : best->sewn) design.objects.push_back(std::move(o));
  }
  if (smooth_joins) {
    for (std::size_t i = base; i < design.objects.size(); ++i) {
      auto& o = design.objects[i];
      for (auto& list : o.shape.node_lists_mut()) design::edit::harmonize(*list.nodes, {}, list.closed);
      o.invalidate();
    }
  }
  for (auto& note : split_thread_notes(design, base)) notes.push_back(std::move(note));
  (void)progress(1.0f);
  AutoResult result;
  result.notes = std::move(notes);
  result.objects = n;
  result.threads = threads;
  result.patch = false;
  return result;
}

}  // namespace tavelo::autodigitize::sewing
