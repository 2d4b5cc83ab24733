// The background digitizing job: starting it on the front document, the worker and its
// progress callback, and the poll that folds finished results into their documents.
#include "app/state/core/job.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>
#include <new>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "autodigitize/digitize/digitize.hpp"
#include "zorl/core/numeric.hpp"
#include "zorl/core/siphash.hpp"

namespace tavelo::app {

namespace {
namespace job_detail {

constexpr std::chrono::milliseconds slow_nap{400};

}  // namespace job_detail
}  // namespace

// ---- the shared values ----

Artwork::Artwork(image::RgbaImage pixels) : pixels_(std::move(pixels)) {
  const auto& bytes = pixels_.rgba;
  hash_ = zorl::core::siphash13(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Job::Job()
    : progress(std::make_shared<std::atomic<std::uint32_t>>(0)),
      cancel(std::make_shared<std::atomic<bool>>(false)),
      slot(std::make_shared<Slot>()) {}
Job::Job(Job&& other) noexcept = default;

Job& Job::operator=(Job&& other) noexcept {
  if (this != &other) {
    if (cancel) cancel->store(true, std::memory_order_relaxed);
    label = std::move(other.label);
    progress = std::move(other.progress);
    cancel = std::move(other.cancel);
    slot = std::move(other.slot);
    replace = other.replace;
  }
  return *this;
}

Job::~Job() {
  if (cancel) cancel->store(true, std::memory_order_relaxed);
}

std::optional<Job::Finished> Job::try_take() {
  if (!slot) return std::nullopt;
  const std::unique_lock held(slot->lock, std::try_to_lock);
  if (!held.owns_lock()) return std::nullopt;
  std::optional<Finished> out = std::move(slot->finished);
  slot->finished.reset();
  return out;
}

autodigitize::Progress job_progress(std::shared_ptr<std::atomic<std::uint32_t>> progress,
                                    std::shared_ptr<std::atomic<bool>> cancel,
                                    std::optional<std::chrono::milliseconds> slow, Nap nap) {
  return [progress = std::move(progress), cancel = std::move(cancel), slow, nap = std::move(nap),
          last = -1.0f](float f) mutable {
    // NaN counts as no progress; the saturating cut keeps it defined.
    const float clamped = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
    progress->store(zorl::core::saturate_cast<std::uint32_t>(clamped * 1000.0f), std::memory_order_relaxed);
    if (slow && clamped > last) {
      last = clamped;
      if (nap) nap(*slow);
    }
    return !cancel->load(std::memory_order_relaxed);
  };
}

std::optional<std::chrono::milliseconds> slow_jobs_delay() {
  if (std::getenv("TAVELO_SLOW_JOBS") == nullptr) return std::nullopt;
  return job_detail::slow_nap;
}

std::optional<JobResult> engine_digitize(const image::RgbaImage& artwork, const autodigitize::AutoOpts& opts,
                                         const production::Palette* chart, const design::Design& design,
                                         autodigitize::Progress& progress) {
  auto made = autodigitize::digitize(artwork, opts, chart, design, progress);
  if (!made) return std::nullopt;
  return JobResult{std::move(made->design), made->result.objects, made->result.threads, made->result.artwork_width_mm,
                   std::move(made->result.notes)};
}

// ---- the workers ----

JobWorkers::JobWorkers() = default;
JobWorkers::JobWorkers(JobWorkers&& other) noexcept = default;
JobWorkers::~JobWorkers() { stop_all(); }

JobWorkers& JobWorkers::operator=(JobWorkers&& other) noexcept {
  if (this != &other) {
    // Threads still joinable would end the program when their records are overwritten.
    stop_all();
    workers_ = std::move(other.workers_);
    other.workers_.clear();
  }
  return *this;
}

void JobWorkers::start(std::shared_ptr<std::atomic<bool>> cancel, std::function<void()> work) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The work, and with it every copy it holds, is gone before `done` is raised, so a
  // reap joins a thread that has nothing left to do.
  std::thread thread([work = std::move(work), done]() mutable {
    work();
    work = nullptr;
    done->store(true, std::memory_order_release);
  });
  workers_.push_back(Worker{std::move(thread), std::move(cancel), std::move(done)});
}

void JobWorkers::reap() {
  std::erase_if(workers_, [](Worker& w) {
    if (!w.done->load(std::memory_order_acquire)) return false;
    if (w.thread.joinable()) w.thread.join();
    return true;
  });
}

void JobWorkers::stop_all() {
  for (Worker& w : workers_) {
    if (w.cancel) w.cancel->store(true, std::memory_order_relaxed);
  }
  for (Worker& w : workers_) {
    if (w.thread.joinable()) w.thread.join();
  }
  workers_.clear();
}

}  // namespace tavelo::app
