// The job slot through which the window's thread hands slow work to a worker and picks the
// answer up on a later frame without ever waiting for it, and the key that tells one
// artwork from another cheaply enough to compute every frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "app/state/core/job.hpp"
#include "image/image.hpp"

namespace tavelo::app {

namespace auto_ {

// Writes one line to the application's log; may be called from a worker thread.
using LogLine = std::function<void(std::string_view)>;

inline constexpr std::string_view job_stopped = "The job stopped unexpectedly.";
inline constexpr std::string_view no_thread = "The system would not start a worker thread for the job.";

// One job's answer: a value, or a sentence for the person.
template <class T>
using Answer = std::expected<T, std::string>;

// Idle, Running (a worker computes or its answer waits), Done or Failed. The window's
// thread owns it and is the only one that starts and polls it; a worker touches only
// what was moved into its job and its own slot.
template <class T>
class Pending {
 public:
  struct Slot {
    std::mutex lock;
    std::optional<Answer<T>> answer;
  };
  struct Idle {};
  struct Running {
    std::shared_ptr<Slot> slot;
  };
  struct Done {
    T value;
  };
  struct Failed {
    std::string message;
  };
  using State = std::variant<Idle, Running, Done, Failed>;

  State state = Idle{};

  // Runs `job` on a worker of `workers`, which joins it at exit after raising `cancel`
  // (may be null: a job without one runs to its end). Whatever the job throws becomes
  // Failed with `job_stopped`; a thread the system refuses becomes Failed at once. Both
  // leave a line in the log.
  static Pending start(JobWorkers& workers, std::function<Answer<T>()> job,
                       std::shared_ptr<std::atomic<bool>> cancel = nullptr, LogLine log = nullptr) {
    auto slot = std::make_shared<Slot>();
    try {
      workers.start(std::move(cancel), [slot, job = std::move(job), log]() mutable {
        std::optional<Answer<T>> answer;
        try {
          answer = job();
        } catch (const std::exception& e) {
          if (log) log(std::string("background job failed: ") + e.what());
          answer = std::unexpected(std::string(job_stopped));
        } catch (...) {
          if (log) log("background job failed on an unknown exception");
          answer = std::unexpected(std::string(job_stopped));
        }
        job = nullptr;
        const std::lock_guard held(slot->lock);
        slot->answer = std::move(answer);
      });
    } catch (const std::system_error& e) {
      if (log) log(std::string("no worker thread for a background job: ") + e.what());
      return Pending{Failed{std::string(no_thread)}};
    }
    return Pending{Running{std::move(slot)}};
  }

  // Takes a waiting answer: true once, on the first poll after the worker stored it, with
  // the state then Done or Failed. Never waits: a slot the worker holds this moment is
  // tried again next frame.
  bool poll() {
    auto* running = std::get_if<Running>(&state);
    if (running == nullptr || !running->slot) return false;
    std::optional<Answer<T>> answer;
    {
      const std::unique_lock held(running->slot->lock, std::try_to_lock);
      if (!held.owns_lock()) return false;
      answer = std::move(running->slot->answer);
      running->slot->answer.reset();
    }
    if (!answer) return false;
    if (*answer) {
      state = Done{std::move(**answer)};
    } else {
      state = Failed{std::move(answer->error())};
    }
    return true;
  }

  bool idle() const { return std::holds_alternative<Idle>(state); }
  bool running() const { return std::holds_alternative<Running>(state); }
  const T* done() const {
    const auto* d = std::get_if<Done>(&state);
    return d != nullptr ? &d->value : nullptr;
  }
  const std::string* failed() const {
    const auto* f = std::get_if<Failed>(&state);
    return f != nullptr ? &f->message : nullptr;
  }
  // Drops whatever the state held; a running job's answer is then never seen.
  void reset() { state = Idle{}; }
};

// The artwork's identity across frames: its size and the hash its pixels were given
// when they were decoded.
struct ArtKey {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t hash = 0;
  friend bool operator==(const ArtKey&, const ArtKey&) = default;
};
ArtKey art_key(const Artwork& artwork);

}  // namespace auto_
}  // namespace tavelo::app
