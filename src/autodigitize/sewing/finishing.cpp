#include "autodigitize/sewing/finishing.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <variant>

#include <fmt/format.h>

#include "autodigitize/sewing/grouping.hpp"
#include "autodigitize/sewing/reading.hpp"
#include "autodigitize/sewing/spread.hpp"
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

std::size_t turn_blends(std::vector<design::EmbObject>& list, const std::function<void(design::EmbObject&)>& restitch) {
  std::size_t turned = 0;
  std::optional<ThreadIndex> last;
  for (design::EmbObject& o : list) {
    auto& p = o.params;
    if (p.blend && p.gradient && *p.blend != o.color && last == *p.blend && std::isfinite(p.gradient->to)) {
      std::swap(o.color, *p.blend);
      std::swap(p.gradient->from, p.gradient->to);
      restitch(o);
      ++turned;
    }
    last = p.blend && p.gradient ? *p.blend : o.color;
  }
  return turned;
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
                                 std::size_t threads, bool smooth_joins, Progress& progress, FinishStats* stats,
                                 unsigned workers) {
  if (workers == 0) workers = every_core();
  const std::size_t base = design.objects.size();
  const std::size_t n = made.size();
  // Every object is generated from its own record alone, so spreading them over threads
  // changes nothing in the blocks; text asks the font cache, which stays on this thread.
  std::vector<std::size_t> pending;
  std::vector<std::size_t> text;
  for (std::size_t i = 0; i < n; ++i) {
    auto& o = made[i].object;
    if (o.params.rev == 0) {
      o.params.rev = 1;
      o.cached_blocks.reset();
    } else if (o.cached_blocks) {
      continue;
    }
    (std::holds_alternative<design::Text>(o.shape) ? text : pending).push_back(i);
  }
  lettering::FontCache fonts;
  const auto store = [&](std::size_t i, stitch::Generated generated) {
    auto& o = made[i].object;
    o.cached_too_large = generated.too_large;
    o.cached_blocks = std::make_shared<const std::vector<Block>>(std::move(generated.blocks));
    o.cached_outlines = std::make_shared<const geom::Rings>(std::move(generated.outlines));
  };
  for (const std::size_t i : text) store(i, stitch::generate(made[i].object, fonts));
  // Progress as one pass in object order would report it, every eighth object, told
  // by this thread as its own tasks reach each mark.
  std::size_t mark = 0;
  const auto report_to = [&](std::size_t upto) {
    for (; mark < n && mark <= upto; mark += 8) {
      if (!progress(static_cast<float>(mark) * 0.04f / static_cast<float>(n) + 0.95f)) return false;
    }
    return true;
  };
  const bool all_made = run_spread(
      pending.size(), workers,
      [&](std::size_t k, bool) {
        lettering::FontCache none;
        store(pending[k], stitch::generate(made[pending[k]].object, none));
      },
      [&](std::size_t k) { return report_to(pending[k]); });
  if (!all_made || !report_to(n)) return std::nullopt;
  // Each run's candidate is sewn on trial by the thread that found it, as soon as it is
  // found, while the other runs still search: the trials fill the threads the shorter runs
  // leave idle instead of all waiting for the longest run. They ask nothing on the way:
  // the questions each would have asked are asked afterwards on this thread for the
  // candidates kept, so the reports do not depend on which thread found what.
  std::mutex trials_mutex;
  struct Tried {
    std::optional<Sewn> sewn;
    std::size_t asks = 0;
  };
  std::map<std::size_t, Tried> tried;  // by the run a candidate came from
  // Blended fills sew their two threads one after the other; each is turned, where that
  // joins its first thread to the block before it, before its order is tried.
  const auto restitch = [](design::EmbObject& o) {
    lettering::FontCache none;
    stitch::Generated generated = stitch::generate(o, none);
    o.cached_too_large = generated.too_large;
    o.cached_blocks = std::make_shared<const std::vector<Block>>(std::move(generated.blocks));
    o.cached_outlines = std::make_shared<const geom::Rings>(std::move(generated.outlines));
  };
  const EarlyCandidate try_early = [&](std::size_t source, const std::vector<design::EmbObject>& candidate, bool) {
    std::vector<design::EmbObject> turned;
    turned.reserve(candidate.size());
    for (const auto& o : candidate) turned.push_back(o.clone());
    turn_blends(turned, restitch);
    design::Design copy = design.clone();
    std::size_t asks = 0;
    Progress count = [&](float) {
      ++asks;
      return true;
    };
    std::optional<Sewn> sewn = sew_through(copy, base, turned, count);
    const std::lock_guard lock(trials_mutex);
    tried[source] = Tried{std::move(sewn), asks};
    return true;
  };
  auto grouping = group_by_thread(std::move(made), design.sewing.trim_len, progress, workers, try_early);
  if (!grouping) return std::nullopt;
  for (auto& candidate : grouping->candidates) turn_blends(candidate, restitch);

  // Trials of different orders share nothing but the design they are sewn behind: each
  // is sewn on a copy, on any thread, and the best chosen in trial order as before.
  std::optional<Sewn> best;
  const auto sew_all = [&](const std::vector<const std::vector<design::EmbObject>*>& lists,
                           std::vector<std::optional<Sewn>>& out) {
    out.assign(lists.size(), std::nullopt);
    std::atomic<bool> refused{false};
    Progress quiet = [&](float) { return !refused.load(); };
    return run_spread(
        lists.size(), workers,
        [&](std::size_t k, bool own) {
          design::Design copy = design.clone();
          Progress here = [&](float f) {
            if (refused) return false;
            if (progress(f)) return true;
            refused = true;
            return false;
          };
          out[k] = sew_through(copy, base, *lists[k], own ? here : quiet);
          if (!out[k]) refused = true;
        },
        [&](std::size_t) { return !refused.load(); }) && !refused;
  };
  const auto consider = [&](std::optional<Sewn>& sewn) {
    if (stats) ++stats->trials;
    if (!best || replaces_best(*sewn, *best)) {
      best = std::move(sewn);
      return true;
    }
    return false;
  };
  for (const std::size_t source : grouping->tried_as) {
    auto it = tried.find(source);
    if (it == tried.end() || !it->second.sewn) return std::nullopt;  // one run of every result is tried
    for (std::size_t k = 0; k < it->second.asks; ++k)
      if (!progress(0.99f)) return std::nullopt;
    consider(it->second.sewn);
  }
  // Each colour block put in reading order, tried on the best order so far. The blocks
  // are tried together on the present best; once one replaces it, the blocks after it
  // are arranged and tried again on the new best, as one after the other would.
  std::size_t start = 0;
  while (best && start < best->order.size()) {
    std::vector<std::size_t> starts;
    std::vector<std::vector<design::EmbObject>> arranged;
    for (std::size_t at = start; at < best->order.size();) {
      std::size_t r = 1;
      while (at + r < best->order.size() && best->order[at + r].color == best->order[at].color) ++r;
      std::vector<design::EmbObject> copy;
      copy.reserve(best->order.size());
      for (const auto& o : best->order) copy.push_back(o.clone());
      if (auto list = Reading::block(grouping->reading, copy, at)) {
        starts.push_back(at + r);
        arranged.push_back(std::move(*list));
      }
      at += r;
    }
    if (arranged.empty()) break;
    std::vector<const std::vector<design::EmbObject>*> lists;
    for (const auto& list : arranged) lists.push_back(&list);
    std::vector<std::optional<Sewn>> sewn;
    if (!sew_all(lists, sewn)) return std::nullopt;
    start = best->order.size();
    for (std::size_t k = 0; k < sewn.size(); ++k) {
      if (consider(sewn[k])) {
        start = starts[k];
        break;
      }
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
