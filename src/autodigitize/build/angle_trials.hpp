// The fill angle chosen by sewing one fill at seventeen angles around its base angle, one
// worker thread per angle, and keeping the angle whose plan shows the least travel and
// needs the fewest trims.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <variant>

#include "autodigitize/options/options.hpp"
#include "design/design.hpp"
#include "design/object.hpp"

namespace tavelo::autodigitize {

inline constexpr std::size_t trial_count = 17;
inline constexpr double trial_step_deg = 3.75;
// How often the building thread asks whether the person cancelled while workers run.
inline constexpr std::chrono::milliseconds trial_poll{50};

// Candidate k is base + s × ceil(k / 2) × 3.75 with s = +1 for even k, -1 for odd k: the
// base first, then ever wider pairs, the negative turn first; never wrapped.
std::array<double, trial_count> candidate_angles(double base);

// The index of the best score: candidate 0 unless a later one is lower than the best so
// far by more than 1e-9, so near-ties keep the angle nearer the base. NaN never wins; with
// every score infinite candidate 0 stays.
std::size_t pick_winner(std::span<const double> scores);

// The one-object design every trial sews: a default design with a copy of the fill
// (its caches dropped), the real design's threads and sewing settings.
design::Design trial_design(const design::Design& design, const design::EmbObject& fill);

// One trial: the visible travel of the trial design's plan with its first object at
// `angle`, plus 4 mm per trim. None when `stop` was raised before planning.
std::optional<double> trial_score(const design::Design& trial, double angle, const std::atomic<bool>& stop);

// What a worker runs; none means it sends nothing.
using TrialScorer = std::function<std::optional<double>(const design::Design& trial, std::size_t index,
                                                        double angle, const std::atomic<bool>& stop)>;
// Starts one worker thread; may throw std::system_error like std::thread.
using TrialSpawner = std::function<std::thread(std::function<void()>)>;

class TrialRun;

// The chosen angle, or none when the person cancelled: the callback is asked once before
// any worker starts, at every 50 ms without a result, and once after the winner is known.
// Every worker is stopped and joined before this returns, so nothing outlives the call.
// A trial that runs out of memory makes this throw std::bad_alloc once they are joined.
std::optional<double> sews_best(const design::Design& design, const design::EmbObject& fill, double base,
                                float progress_value, Progress& progress);
// The same with the worker's work and thread start given (for tests and measurements).
std::optional<double> sews_best_with(const design::Design& design, const design::EmbObject& fill, double base,
                                     float progress_value, Progress& progress, const TrialScorer& score,
                                     const TrialSpawner& spawn);

// The trials of one fill started on their workers, so the building thread can go on with
// other parts while they sew; `wait` gives what sews_best would have. A run that is
// dropped unwaited raises the stop flag and joins its workers.
class TrialRun {
 public:
  // Null when the person cancelled before any worker started (asked once).
  static std::unique_ptr<TrialRun> start(const design::Design& design, const design::EmbObject& fill, double base,
                                         float progress_value, Progress& progress, TrialScorer score,
                                         const TrialSpawner& spawn);
  static std::unique_ptr<TrialRun> start(const design::Design& design, const design::EmbObject& fill, double base,
                                         float progress_value, Progress& progress);
  TrialRun(const TrialRun&) = delete;
  TrialRun& operator=(const TrialRun&) = delete;
  ~TrialRun();

  // The chosen angle once every worker is joined, or none when the person cancelled: the
  // callback is asked at every 50 ms without a result and once after the winner is
  // known. Throws std::bad_alloc when a trial ran out of memory. Call it once.
  std::optional<double> wait(float progress_value, Progress& progress);

 private:
  struct State;
  explicit TrialRun(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

namespace trials {

// An unbounded multi-producer, single-consumer queue that closes when its last sender is
// gone. Senders are counted by their RAII handles; a send after the receiver is gone is
// dropped.
template <class T>
class Channel {
  struct State {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    std::size_t senders = 0;
    bool receiver = true;
  };

 public:
  class Sender {
   public:
    Sender() = default;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {
      if (state_) {
        std::lock_guard lock(state_->mutex);
        ++state_->senders;
      }
    }
    Sender(const Sender& other) : Sender(other.state_) {}
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender other) noexcept {
      std::swap(state_, other.state_);
      return *this;
    }
    ~Sender() { reset(); }

    // False when the receiver is gone.
    bool send(T value) const {
      if (!state_) return false;
      {
        std::lock_guard lock(state_->mutex);
        if (!state_->receiver) return false;
        state_->queue.push_back(std::move(value));
      }
      state_->ready.notify_one();
      return true;
    }
    void reset() {
      if (!state_) return;
      bool last = false;
      {
        std::lock_guard lock(state_->mutex);
        last = --state_->senders == 0;
      }
      if (last) state_->ready.notify_all();
      state_.reset();
    }

   private:
    std::shared_ptr<State> state_;
  };

  struct Timeout {};
  struct Closed {};
  using Received = std::variant<T, Timeout, Closed>;

  Channel() : state_(std::make_shared<State>()) {}
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel() {
    std::lock_guard lock(state_->mutex);
    state_->receiver = false;
    state_->queue.clear();
  }

  Sender sender() const { return Sender(state_); }

  // A queued value first; otherwise Closed when no sender is left, or Timeout after `wait`.
  Received receive(std::chrono::milliseconds wait) {
    std::unique_lock lock(state_->mutex);
    const bool woke = state_->ready.wait_for(lock, wait, [&] { return !state_->queue.empty() || state_->senders == 0; });
    if (!state_->queue.empty()) {
      T value = std::move(state_->queue.front());
      state_->queue.pop_front();
      return value;
    }
    if (woke) return Closed{};
    return Timeout{};
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace trials

}  // namespace tavelo::autodigitize
