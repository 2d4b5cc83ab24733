// Digitizing the front document's artwork in the background: the options the sheet gives,
// the worker's run, and taking a finished result into the document.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <new>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "app/state/auto/auto_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/core/job.hpp"
#include "autodigitize/digitize/digitize.hpp"

namespace tavelo::app {

namespace {
namespace job_detail {

// What the worker owns for its whole run: copies, so the window may edit, close or
// replace the document meanwhile.
struct WorkerInputs {
  autodigitize::AutoOpts opts;
  image::RgbaImage artwork;
  Design design;
  std::optional<production::Palette> chart;
  std::optional<std::chrono::milliseconds> slow;
  Digitizer digitizer;
  std::shared_ptr<std::atomic<std::uint32_t>> progress;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::shared_ptr<Job::Slot> slot;
};

// Whatever the digitizer throws becomes a failure the window reports; a worker that
// stored nothing would keep its busy overlay up for good.
Job::Finished run_worker(WorkerInputs& in) {
  try {
    autodigitize::Progress report =
        job_progress(in.progress, in.cancel, in.slow, [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); });
    std::optional<JobResult> made =
        in.digitizer(in.artwork, in.opts, in.chart ? &*in.chart : nullptr, in.design, report);
    if (!made) return Job::Cancelled{};
    return std::move(*made);
  } catch (const std::bad_alloc&) {
    return Job::Failed{"there was not enough memory"};
  } catch (const std::exception& e) {
    return Job::Failed{e.what()};
  } catch (...) {
    return Job::Failed{"the digitizer stopped on an internal error"};
  }
}

void store(Job::Slot& slot, Job::Finished finished) {
  const std::lock_guard held(slot.lock);
  slot.finished = std::move(finished);
}

}  // namespace job_detail
}  // namespace

// ---- the application's side ----

std::optional<autodigitize::AutoOpts> auto_opts(const App& app) {
  if (!app.front.artwork || !app.front.design.backdrop) return std::nullopt;
  const auto_::AutoState& st = app.front.auto_state();
  autodigitize::AutoOpts opts = app.auto_settings;
  // The finished width is that of what is sewn; the digitizer lays the whole artwork as
  // much wider as the margins round it make it, and the backdrop follows it there.
  opts.width_mm = design::finished_width(*app.front.design.backdrop);
  opts.centre = app.front.design.backdrop->center;
  opts.fabric = app.front.design.info.fabric;
  const autodigitize::Subject* subject = st.subject_job.done();
  opts.subject_mask = subject != nullptr && st.subject_on ? std::optional(*subject) : std::nullopt;
  opts.words.clear();
  if (const auto* found = st.words_job.done()) {
    // Artwork pixels to design mm as the digitizer's first pass lays the artwork: at the
    // finished width, its middle on the placement's centre, one scale for both axes so
    // the boxes keep their shape. A corrected second pass moves the boxes out with the
    // artwork itself.
    const double across = app.front.artwork->width() == 0 ? 1.0 : static_cast<double>(app.front.artwork->width());
    const double s = opts.width_mm / across;
    const geom::Pt middle{static_cast<double>(app.front.artwork->width()) / 2.0,
                          static_cast<double>(app.front.artwork->height()) / 2.0};
    const std::size_t boxes = std::min(found->size(), st.chosen_words.size());
    for (std::size_t i = 0; i < boxes; ++i) {
      if (!st.chosen_words[i]) continue;
      const vision::FoundText& text = (*found)[i];
      autodigitize::Rebuild word;
      word.text = text.text;
      for (std::size_t c = 0; c < word.corners.size(); ++c) {
        word.corners[c] = geom::Pt{opts.centre.x + (text.corners[c].x - middle.x) * s,
                                   opts.centre.y + (text.corners[c].y - middle.y) * s};
      }
      opts.words.push_back(std::move(word));
    }
  }
  return opts;
}

void start_auto_digitize(App& app) {
  std::optional<autodigitize::AutoOpts> opts = auto_opts(app);
  if (!app.front.artwork || !opts) {
    app.toast_err("Load artwork first");
    return;
  }
  auto_::AutoState& sheet_state = app.front.auto_state();
  if (sheet_state.current()) {
    // The preview on show was made from these very options: its design is the result,
    // handed over as a job that has already finished so it lands as any job's does.
    auto_::Preview shown = std::move(*sheet_state.preview);
    sheet_state.preview.reset();
    sheet_state.free_preview_texture(app.host);
    Job job;
    job.replace = app.replace_design;
    job_detail::store(*job.slot, JobResult{std::move(shown.design), shown.result.objects, shown.result.threads,
                                           shown.result.artwork_width_mm, std::move(shown.result.notes)});
    app.front.job = std::move(job);
    app.close_sheet();
    return;
  }
  // The sheet's numbers are the person's: a width or resolution that would make a run
  // of hours is refused before any thread starts.
  if (auto sound = autodigitize::check_outside(*opts, app.front.artwork->width(), app.front.artwork->height()); !sound) {
    app.toast_err(fmt::format("Couldn't digitize the artwork: {}", sound.error().message));
    return;
  }

  Job job;
  job.replace = app.replace_design;
  job_detail::WorkerInputs in;
  in.opts = std::move(*opts);
  in.artwork = app.front.artwork->pixels();
  in.design = app.front.design.clone();
  in.design.objects.clear();
  in.design.threads.clear();
  in.chart = app.library.preferred_chart();
  in.slow = slow_jobs_delay();
  in.digitizer = app.digitizer ? app.digitizer : Digitizer(engine_digitize);
  in.progress = job.progress;
  in.cancel = job.cancel;
  in.slot = job.slot;

  try {
    app.job_workers.start(job.cancel, [in = std::make_shared<job_detail::WorkerInputs>(std::move(in))] {
      job_detail::store(*in->slot, job_detail::run_worker(*in));
    });
  } catch (const std::system_error& e) {
    app.toast_err(fmt::format("Couldn't digitize the artwork: the system would not start a worker thread ({})", e.what()));
    return;
  }
  // The job replaced here is cancelled as it goes; its worker ends at its next report.
  app.front.job = std::move(job);
  app.close_sheet();
}

void App::stop_jobs() { job_workers.stop_all(); }

void lay_artwork(std::optional<design::Backdrop>& shown, const std::optional<design::Backdrop>& asked,
                 double artwork_width_mm) {
  if (!shown || !asked || shown->path != asked->path) return;
  if (!std::isfinite(artwork_width_mm) || !(artwork_width_mm > 0.0)) return;
  const double finished = design::finished_width(*asked);
  double share = finished / artwork_width_mm;
  if (!std::isfinite(share) || !(share > 0.0)) return;
  double width = artwork_width_mm;
  // Artwork sewn edge to edge lies at the finished width itself, not one rounded a hair
  // away from it.
  if (std::fabs(share - 1.0) < 1e-9) {
    share = 1.0;
    width = finished;
  }
  shown->center = asked->center;
  shown->width_mm = width;
  shown->sewn_share = share;
}

std::string Doc::take_job_result(JobResult result, bool replace, const production::Palette* chart) {
  const bool dragging = drag.has_value();
  if (!dragging) history.commit(design);

  Design& made = result.design;
  // The made objects take their ids from the document's counter, which may have moved
  // on while the worker ran: ids stay unique and none is used twice. Groups share the
  // counter, and a linked offset follows its source under the source's new id.
  ObjectId fresh = design.next_id;
  const auto take = [&fresh] {
    const ObjectId taken = fresh;
    fresh = ObjectId{fresh.value + 1};
    return taken;
  };
  std::map<std::uint64_t, ObjectId> ids;
  for (design::EmbObject& o : made.objects) {
    const ObjectId renumbered = take();
    ids.emplace(o.id.value, renumbered);
    o.id = renumbered;
  }
  std::map<std::uint64_t, std::uint64_t> groups;
  for (design::EmbObject& o : made.objects) {
    if (o.group) {
      const auto [at, added] = groups.try_emplace(*o.group, 0);
      if (added) at->second = take().value;
      o.group = at->second;
    }
    if (o.link) {
      if (const auto it = ids.find(o.link->source.value); it != ids.end()) o.link->source = it->second;
    }
  }
  if (replace) {
    design.objects = std::move(made.objects);
    design.threads = made.threads;
    // Arrays and stage groups of the replaced objects would name objects that are gone.
    design.tidy_records();
  } else {
    std::vector<ThreadIndex> mapped;
    mapped.reserve(made.threads.size());
    for (const design::Thread& t : made.threads) mapped.push_back(design.thread_for_rgb(design::packed(t.rgb), t.name));
    const auto map = [&](ThreadIndex i) { return i.value < mapped.size() ? mapped[i.value] : ThreadIndex{0}; };
    for (design::EmbObject& o : made.objects) {
      o.color = map(o.color);
      // A blended fill sews its second thread too: left unmapped it would name another colour.
      if (o.params.blend) o.params.blend = map(*o.params.blend);
      design.objects.push_back(std::move(o));
    }
  }
  design.next_id = fresh;
  if (design.threads.empty()) design.threads.push_back(design::Thread{"Black", Rgb{20, 20, 20}, {}, {}, 0});
  if (chart != nullptr) production::match_threads(design, *chart);

  // The artwork under the stitches, where the digitizer laid it.
  lay_artwork(design.backdrop, made.backdrop, result.artwork_width_mm);

  selection.clear();
  new_color = ThreadIndex{0};
  if (design.backdrop) design.backdrop->opacity = std::min(design.backdrop->opacity, 0.3f);
  history.changed = true;
  edited = true;
  replan = true;
  if (!dragging) history.commit(design);
  return fmt::format("Digitized {} object{} in {} colour{}", result.objects, result.objects == 1 ? "" : "s",
                     result.colours, result.colours == 1 ? "" : "s");
}

}  // namespace tavelo::app
