#include "autodigitize/build/angle_trials.hpp"

#include <cmath>
#include <limits>
#include <new>
#include <system_error>
#include <vector>

#include "pattern/pattern.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/plan/survey/survey.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::autodigitize {

std::array<double, trial_count> candidate_angles(double base) {
  std::array<double, trial_count> out{};
  for (std::size_t k = 0; k < trial_count; ++k) {
    const double turn = static_cast<double>((k + 1) / 2) * trial_step_deg;
    out[k] = k % 2 == 0 ? base + turn : base - turn;
  }
  return out;
}

std::size_t pick_winner(std::span<const double> scores) {
  // A NaN counts as never reported, so it can win neither as the start nor later.
  const auto value = [](double s) { return std::isnan(s) ? std::numeric_limits<double>::infinity() : s; };
  std::size_t best = 0;
  if (scores.empty()) return best;
  double best_score = value(scores[0]);
  for (std::size_t k = 1; k < scores.size(); ++k) {
    if (value(scores[k]) < best_score - 1e-9) {
      best = k;
      best_score = value(scores[k]);
    }
  }
  return best;
}

design::Design trial_design(const design::Design& design, const design::EmbObject& fill) {
  auto trial = design::Design::make_default();
  trial.objects.clear();
  design::EmbObject copy = fill.clone();
  copy.cached_blocks.reset();
  copy.cached_outlines.reset();
  trial.objects.push_back(std::move(copy));
  trial.threads = design.threads;
  trial.sewing = design.sewing;
  return trial;
}

std::optional<double> trial_score(const design::Design& trial, double angle, const std::atomic<bool>& stop) {
  design::Design copy = trial.clone();
  if (copy.objects.empty()) return std::nullopt;
  copy.objects.front().params.angle = angle;
  copy.objects.front().cached_blocks.reset();
  copy.objects.front().cached_outlines.reset();
  const pattern::Pattern pattern = stitch::plan_design(copy);
  if (stop.load(std::memory_order_relaxed)) return std::nullopt;
  double travel = 0.0;
  for (const auto& pair : stitch::plan::travel_showing(pattern, 1)) travel += pair.before + pair.after;
  std::size_t trims = 0;
  for (const auto& s : pattern.stitches) trims += s.cmd == pattern::Cmd::Trim ? 1U : 0U;
  return travel + 4.0 * static_cast<double>(trims);
}

namespace {

struct Scored {
  std::size_t index = 0;
  double score = 0.0;
};

// Raises the stop flag and joins every started worker however the wait ends.
struct Workers {
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  ~Workers() {
    stop.store(true, std::memory_order_relaxed);
    for (auto& t : threads) {
      if (t.joinable()) t.join();
    }
  }
};

}  // namespace

std::optional<double> sews_best_with(const design::Design& design, const design::EmbObject& fill, double base,
                                     float progress_value, Progress& progress, const TrialScorer& score,
                                     const TrialSpawner& spawn) {
  const auto angles = candidate_angles(base);
  const auto trial = std::make_shared<const design::Design>(trial_design(design, fill));
  if (!progress(progress_value)) return std::nullopt;

  std::array<double, trial_count> scores{};
  scores.fill(std::numeric_limits<double>::infinity());
  // A trial that runs out of memory fails the whole choice, on this thread, once the
  // workers are joined: thrown on a worker it would end the process.
  std::atomic<bool> out_of_memory{false};
  {
    // On a cancel the channel goes first, so late sends fail quietly; then the workers
    // see the stop flag and are joined.
    Workers workers;
    workers.threads.reserve(trial_count);
    trials::Channel<Scored> channel;
    {
      auto own = channel.sender();
      for (std::size_t k = 0; k < trial_count; ++k) {
        auto work = [sender = own, trial, k, angle = angles[k], &score, &stop = workers.stop, &out_of_memory]() mutable {
          try {
            if (auto s = score(*trial, k, angle, stop)) sender.send(Scored{k, *s});
          } catch (const std::bad_alloc&) {
            out_of_memory = true;
            stop.store(true, std::memory_order_relaxed);
          }
          sender.reset();
        };
        try {
          workers.threads.push_back(spawn(std::move(work)));
        } catch (const std::system_error&) {
          // A worker that cannot start is a candidate that never reports; its sender
          // went with the callable.
        }
      }
    }  // the builder's own sender goes, so the channel closes with the last worker
    for (;;) {
      auto got = channel.receive(trial_poll);
      if (auto* m = std::get_if<Scored>(&got)) {
        scores[m->index] = m->score;
      } else if (std::holds_alternative<trials::Channel<Scored>::Timeout>(got)) {
        if (!progress(progress_value)) return std::nullopt;
      } else {
        break;
      }
    }
  }
  if (out_of_memory) throw std::bad_alloc();
  const double angle = angles[pick_winner(scores)];
  if (!progress(progress_value)) return std::nullopt;
  return angle;
}

std::optional<double> sews_best(const design::Design& design, const design::EmbObject& fill, double base,
                                float progress_value, Progress& progress) {
  static const TrialScorer score = [](const design::Design& trial, std::size_t, double angle,
                                      const std::atomic<bool>& stop) { return trial_score(trial, angle, stop); };
  static const TrialSpawner spawn = [](std::function<void()> work) { return std::thread(std::move(work)); };
  return sews_best_with(design, fill, base, progress_value, progress, score, spawn);
}

}  // namespace tavelo::autodigitize
