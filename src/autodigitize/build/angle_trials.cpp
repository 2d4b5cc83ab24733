/*
 * Tries one fill at a fan of angles in parallel and picks the cheapest. TrialRun::start builds a
 * shared one-object design and starts a worker per candidate; the workers send scores through a
 * channel, and wait collects them on the calling thread until the last sender is gone. Workers
 * never touch the score array, so it needs no lock. State::join ends every run, whether it
 * finished, was cancelled or was dropped.
 */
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
    // Integer division pairs the candidates: base 45 gives 45, 41.25, 48.75, 37.5, 52.5 and so on,
    // out to 30 degrees either side.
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
    // The margin is taken from the best so far, so scores 10, 10 - 1e-10 and 9 pick index 2, while
    // without the 9 index 0 would stay.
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
  // The trial design is shared by all workers, so each call sets its angle on a clone of its own.
  design::Design copy = trial.clone();
  if (copy.objects.empty()) return std::nullopt;
  copy.objects.front().params.angle = angle;
  copy.objects.front().cached_blocks.reset();
  copy.objects.front().cached_outlines.reset();
  const pattern::Pattern pattern = stitch::plan_design(copy);
  // The flag is read only after planning, so a stop does not cut a running plan short; whoever
  // joins the worker waits for that plan to end.
  if (stop.load(std::memory_order_relaxed)) return std::nullopt;
  double travel = 0.0;
  for (const auto& pair : stitch::plan::travel_showing(pattern, 1)) travel += pair.before + pair.after;
  std::size_t trims = 0;
  for (const auto& s : pattern.stitches) trims += s.cmd == pattern::Cmd::Trim ? 1U : 0U;
  // A plan with 30 mm of visible travel and 2 trims scores 38.
  return travel + 4.0 * static_cast<double>(trims);
}

// However the run ends, `join` drops the channel first, so late sends fail quietly; then
// the workers see the stop flag and are joined.
struct TrialRun::State {
  struct Scored {
    std::size_t index = 0;
    double score = 0.0;
  };

  // Called by several workers at once, so it must bear concurrent calls.
  TrialScorer score;
  std::array<double, trial_count> angles{};
  std::array<double, trial_count> scores{};
  // A trial that runs out of memory fails the whole choice, on the waiting thread, once
  // the workers are joined: thrown on a worker it would end the process.
  std::atomic<bool> out_of_memory{false};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  std::optional<trials::Channel<Scored>> channel{std::in_place};

  // Can run twice: after wait has called it, the destructor finds no thread left to join.
  void join() {
    channel.reset();
    stop.store(true, std::memory_order_relaxed);
    for (auto& t : threads)
      if (t.joinable()) t.join();
  }
  // Workers hold a reference to this State, so they must be joined before its members go.
  ~State() { join(); }
};

TrialRun::TrialRun(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defined here, where State is complete, because the unique_ptr has to delete it.
TrialRun::~TrialRun() = default;

std::unique_ptr<TrialRun> TrialRun::start(const design::Design& design, const design::EmbObject& fill, double base,
                                          float progress_value, Progress& progress, TrialScorer score,
                                          const TrialSpawner& spawn) {
  auto state = std::make_unique<State>();
  state->score = std::move(score);
  state->angles = candidate_angles(base);
  // A candidate that never reports keeps infinity and cannot beat one that did.
  state->scores.fill(std::numeric_limits<double>::infinity());
  const auto trial = std::make_shared<const design::Design>(trial_design(design, fill));
  if (!progress(progress_value)) return nullptr;
  // Reserved before the first thread starts, so that push_back never has to reallocate while it
  // holds a running thread; a throw there would destroy a joinable std::thread and end the
  // process.
  state->threads.reserve(trial_count);
  {
    auto own = state->channel->sender();
    // Refers to the heap object, so it stays valid when the unique_ptr is moved into the TrialRun.
    State& st = *state;
    for (std::size_t k = 0; k < trial_count; ++k) {
      auto work = [sender = own, trial, k, angle = st.angles[k], &st]() mutable {
        try {
          // A scorer may throw only std::bad_alloc; anything else would leave the thread function
          // and end the process.
          if (auto s = st.score(*trial, k, angle, st.stop)) sender.send(State::Scored{k, *s});
        } catch (const std::bad_alloc&) {
          st.out_of_memory = true;
          st.stop.store(true, std::memory_order_relaxed);
        }
        // Releases the sender on every path, since wait finishes only when all senders are gone.
        sender.reset();
      };
      try {
        st.threads.push_back(spawn(std::move(work)));
      } catch (const std::system_error&) {
        // A worker that cannot start is a candidate that never reports; its sender
        // went with the callable.
      }
    }
  }  // the builder's own sender goes, so the channel closes with the last worker
  return std::unique_ptr<TrialRun>(new TrialRun(std::move(state)));
}

std::unique_ptr<TrialRun> TrialRun::start(const design::Design& design, const design::EmbObject& fill, double base,
                                          float progress_value, Progress& progress) {
  static const TrialScorer score = [](const design::Design& trial, std::size_t, double angle,
                                      const std::atomic<bool>& stop) { return trial_score(trial, angle, stop); };
  static const TrialSpawner spawn = [](std::function<void()> work) { return std::thread(std::move(work)); };
  return start(design, fill, base, progress_value, progress, score, spawn);
}

std::optional<double> TrialRun::wait(float progress_value, Progress& progress) {
  State& st = *state_;
  for (;;) {
    auto got = st.channel->receive(trial_poll);
    if (auto* m = std::get_if<State::Scored>(&got)) {
      st.scores[m->index] = m->score;
    } else if (std::holds_alternative<trials::Channel<State::Scored>::Timeout>(got)) {
      // Returns without joining; the workers are stopped when the run is destroyed.
      if (!progress(progress_value)) return std::nullopt;
    } else {
      break;
    }
  }
  // Joined before the memory flag is read and before anything is thrown, so no worker is still
  // running when the caller sees the result.
  st.join();
  if (st.out_of_memory) throw std::bad_alloc();
  const double angle = st.angles[pick_winner(st.scores)];
  if (!progress(progress_value)) return std::nullopt;
  return angle;
}

std::optional<double> sews_best_with(const design::Design& design, const design::EmbObject& fill, double base,
                                     float progress_value, Progress& progress, const TrialScorer& score,
                                     const TrialSpawner& spawn) {
  // The run is local, so leaving this function by cancel or exception also stops and joins its
  // workers.
  auto run = TrialRun::start(design, fill, base, progress_value, progress, score, spawn);
  if (!run) return std::nullopt;
  return run->wait(progress_value, progress);
}

std::optional<double> sews_best(const design::Design& design, const design::EmbObject& fill, double base,
                                float progress_value, Progress& progress) {
  auto run = TrialRun::start(design, fill, base, progress_value, progress);
  if (!run) return std::nullopt;
  return run->wait(progress_value, progress);
}

}  // namespace tavelo::autodigitize
