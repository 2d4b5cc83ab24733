// A document's background digitizing job and the worker threads that run such jobs. The
// window's thread and a worker share only three values: the progress in thousandths, the
// cancel flag and the slot the worker leaves its outcome in. Workers belong to the window
// and are joined, never detached: one that outlived the window would run on after `main`
// had freed what the digitizer's own threads and tables rely on.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "autodigitize/options/options.hpp"
#include "design/design.hpp"
#include "image/image.hpp"
#include "production/palettes.hpp"

namespace tavelo::app {

// Decoded artwork: its pixels, never changed once made, with a SipHash-1-3 (zero key) of
// every byte of them. The hash is taken once, here, so a key compared every frame costs
// nothing, yet two pictures that differ in any byte never share one.
class Artwork {
 public:
  Artwork(image::RgbaImage pixels);  // not explicit: decoded pixels are taken as artwork
  const image::RgbaImage& pixels() const { return pixels_; }
  std::uint64_t hash() const { return hash_; }
  std::uint32_t width() const { return pixels_.width; }
  std::uint32_t height() const { return pixels_.height; }
  friend bool operator==(const Artwork&, const Artwork&) = default;

 private:
  image::RgbaImage pixels_;
  std::uint64_t hash_ = 0;
};

// What a digitizer made: the design it filled and its counts of objects made and colours.
// `artwork_width_mm` is how wide the digitizer laid the whole artwork about the backdrop's
// centre (0: not told), so the backdrop can be laid under the stitches; the design's
// backdrop is still the one the run was asked with.
struct JobResult {
  design::Design design;
  std::size_t objects = 0;
  std::size_t colours = 0;
  double artwork_width_mm = 0.0;
  std::vector<std::string> notes = {};  // what the digitizer said it changed or left out
};

// The digitizer a job runs: the artwork, the options, the thread chart (may be null), the
// design to build on (never changed) and the progress callback; none when the callback
// stopped it. Tests put a fake in its place.
using Digitizer = std::function<std::optional<JobResult>(const image::RgbaImage& artwork,
                                                         const autodigitize::AutoOpts& opts,
                                                         const production::Palette* chart,
                                                         const design::Design& design,
                                                         autodigitize::Progress& progress)>;

// The engine's digitizer.
std::optional<JobResult> engine_digitize(const image::RgbaImage& artwork, const autodigitize::AutoOpts& opts,
                                         const production::Palette* chart, const design::Design& design,
                                         autodigitize::Progress& progress);

// A document's background digitizing job. Move-only: letting go of a job that still runs
// (closing its tab, starting another) cancels it, so its worker stops at its next progress
// report instead of digitizing on for nothing.
struct Job {
  struct Cancelled {};
  struct Failed {
    std::string message;  // why the worker stopped, one sentence fragment
  };
  using Finished = std::variant<Cancelled, JobResult, Failed>;
  struct Slot {
    std::mutex lock;
    std::optional<Finished> finished;  // none while the worker runs
  };

  std::string label = "Digitizing artwork";
  // A new job's are made in job.cpp: a progress of 0, not cancelled, an empty slot.
  std::shared_ptr<std::atomic<std::uint32_t>> progress;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::shared_ptr<Slot> slot;
  bool replace = true;

  // Made in job.cpp, as are the workers' below: the shared values and the variant of
  // results are costly to compile, and every unit that holds a document would make
  // them again.
  Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  Job(Job&& other) noexcept;
  Job& operator=(Job&& other) noexcept;
  ~Job();

  // The worker's outcome when it has left one, taken out of the slot; none while it runs,
  // and none when the worker is storing at this moment (the next poll takes it), so the
  // window never waits on the lock.
  std::optional<Finished> try_take();
};

// The progress callback a worker hands the digitizer: stores the fraction, clamped to
// 0..1, in thousandths (cut toward zero); with a slow-jobs delay it naps that long after
// each report above the last one that napped; answers false once `cancel` is set.
using Nap = std::function<void(std::chrono::milliseconds)>;
autodigitize::Progress job_progress(std::shared_ptr<std::atomic<std::uint32_t>> progress,
                                    std::shared_ptr<std::atomic<bool>> cancel,
                                    std::optional<std::chrono::milliseconds> slow, Nap nap);

// The slow-jobs delay: 400 ms while `TAVELO_SLOW_JOBS` is set to anything, else none.
std::optional<std::chrono::milliseconds> slow_jobs_delay();

// The worker threads of one window. A worker is joined once it has finished (`reap`), or
// cancelled and waited for (`stop_all`, and on destruction).
class JobWorkers {
 public:
  JobWorkers();
  JobWorkers(const JobWorkers&) = delete;
  JobWorkers& operator=(const JobWorkers&) = delete;
  JobWorkers(JobWorkers&& other) noexcept;
  JobWorkers& operator=(JobWorkers&& other) noexcept;
  ~JobWorkers();

  // Runs `work` on a new thread that `cancel` stops. Throws std::system_error when the
  // system starts no thread.
  void start(std::shared_ptr<std::atomic<bool>> cancel, std::function<void()> work);
  // Joins the workers that have finished; never waits for one still working.
  void reap();
  // Cancels every worker and waits for each to end.
  void stop_all();
  // Workers started and not yet joined.
  std::size_t count() const { return workers_.size(); }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;
};

}  // namespace tavelo::app
