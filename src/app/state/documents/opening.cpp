// Opening a large design file off the window's thread. The tab is there at once, empty
// and showing its progress, while a worker reads the file, makes every object's stitches
// and the first plan; a later frame takes the lot into the tab. Cancelling (or closing
// the tab) drops the half-opened tab and touches nothing else.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/artwork.hpp"
#include "app/state/documents/background.hpp"
#include "app/state/documents/files.hpp"
#include "project/project.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo::app {

namespace {
namespace opening_detail {

// What reading the file counts for in the tab's progress, in thousandths.
constexpr std::uint32_t read_share = 200;

std::string name_of(const std::filesystem::path& path) { return zorl::core::utf8::lossy(path.filename().string()); }

// The worker: reads, generates and plans, and leaves the outcome in the run.
void open_on_worker(OpenRun& run, FontPool& pool) {
  std::optional<OpenRun::Opened> opened;
  std::string error;
  try {
    auto loaded = project::load(run.path);
    if (!loaded) {
      error = loaded.error().message;
    } else {
      run.progress.store(read_share, std::memory_order_relaxed);
      std::unique_ptr<lettering::FontCache> fonts = pool.take();
      std::shared_ptr<PlanMemory> memory;
      auto made = make_plan(std::move(loaded->design), *fonts, worker_threads(), *run.cancel, run.progress, read_share,
                            memory);
      pool.give(std::move(fonts));
      if (made) {
        opened = OpenRun::Opened{std::move(*made), loaded->format, loaded->upgraded, std::nullopt};
        opened->history.emplace(opened->made.design);
      } else {
        error = "opening it was cancelled";
      }
    }
  } catch (const std::bad_alloc&) {
    error = "it needs more memory than this computer has free";
  } catch (const std::exception&) {
    error = "something went wrong while its stitches were made";
  }
  const std::lock_guard hold(run.lock);
  run.opened = std::move(opened);
  run.error = std::move(error);
  run.done = true;
}

// Takes what the worker made into the front document, as the front document takes a
// loaded design, with its caches and plan kept: nothing is planned again.
void land(App& app, OpenRun& run, Host& window) {
  OpenRun::Opened& opened = *run.opened;
  Doc& d = app.front;
  d.design = std::move(opened.made.design);
  if (opened.history) {
    d.history = std::move(*opened.history);
  } else {
    d.history = history::History(d.design);
  }
  d.selection.clear();
  d.draft.clear();
  d.fit_view = true;
  d.new_color = ThreadIndex{0};
  d.mark_saved();
  d.replan = false;
  d.path = run.path;
  d.plan_memory = std::move(opened.made.memory);
  take_plan(d, opened.made);
  if (d.design.backdrop && !d.design.backdrop->path.empty()) {
    (void)app.load_backdrop(std::filesystem::path(d.design.backdrop->path), window, false);
  }
  if (!run.reopen) note_recent(app, run.path);
  app.toast(opened_text(app.document_title(), opened.upgraded, opened.format));
  app.note_missing_fonts();
}

}  // namespace opening_detail
}  // namespace

std::optional<float> Doc::opening_progress() const {
  const auto fraction = [](const std::atomic<std::uint32_t>& p) {
    return static_cast<float>(p.load(std::memory_order_relaxed)) / 1000.0f;
  };
  if (opening) return fraction(opening->progress);
  // A re-plan keeps the stitches shown; only a tab with none yet says it is coming.
  const auto sewn = [](const pattern::Stitch& s) { return s.cmd == pattern::Cmd::Stitch; };
  if (background_plan && std::none_of(plan.stitches.begin(), plan.stitches.end(), sewn)) {
    return fraction(background_plan->progress);
  }
  return std::nullopt;
}

bool open_in_background(App& app, const std::filesystem::path& path, Host& window, bool reopen) {
  std::error_code looked;
  const std::uintmax_t size = std::filesystem::file_size(path, looked);
  if (looked || size < App::background_open_bytes) return false;
  auto run = std::make_shared<OpenRun>();
  run->path = path;
  run->reopen = reopen;
  try {
    std::shared_ptr<FontPool> pool = (app.font_pool(), app.worker_fonts);
    app.job_workers.start(run->cancel, [run, pool] { opening_detail::open_on_worker(*run, *pool); });
  } catch (const std::system_error&) {
    return false;  // no thread to spare: opened at once
  }
  // The tab holds an empty design under the file's name until the worker is done.
  Design waiting = Design::make_default();
  waiting.name = zorl::core::utf8::lossy(path.stem().string());
  app.show_in_tab(std::move(waiting), path, window);
  app.front.opening = std::move(run);
  window.request_repaint_after(job_repaint_seconds);
  return true;
}

void cancel_opening(App& app, Host& window) {
  if (!app.front.opening) return;
  const std::string name = app.front.file_name();
  app.remove_tab(app.front_index, window);
  app.toast(fmt::format("Stopped opening {}", name));
}

void App::poll_openings(Host& window) {
  using namespace opening_detail;
  std::vector<std::uint64_t> waiting;
  for (std::size_t p = 0; p < tab_count(); ++p) {
    if (const Doc* doc = doc_at(p); doc->opening) waiting.push_back(doc->id);
  }
  bool running = false;
  for (const std::uint64_t id : waiting) {
    const auto position = position_of(id);
    if (!position) continue;
    std::shared_ptr<OpenRun> run = doc_at(*position)->opening;
    {
      const std::unique_lock hold(run->lock, std::try_to_lock);
      if (!hold.owns_lock() || !run->done) {
        running = true;
        continue;
      }
    }
    doc_at(*position)->opening.reset();
    const std::string name = name_of(run->path);
    if (!run->opened) {
      // The tab goes, unless it was drawn in meanwhile: that stays, untitled.
      Doc* waited = doc_at(*position);
      if (waited->edited || !waited->design.objects.empty()) {
        waited->path.reset();
      } else {
        remove_tab(*position, window);
      }
      toast_err(run->reopen ? fmt::format("Couldn't reopen {}: {}", name, run->error)
                            : fmt::format("Couldn't open the design: {}", run->error));
      continue;
    }
    // The design goes in as the front document would take it: a tab behind the front
    // one is brought there for the moment and put back, with no step of leaving it.
    const bool at_front = *position == front_index;
    Doc* doc = doc_at(*position);
    if (!at_front) std::swap(front, *doc);
    if (front.edited || !front.design.objects.empty()) {
      // Drawn in while it waited: that drawing stays in its tab, untitled, and the design
      // opens in a tab of its own.
      front.path.reset();
      if (!at_front) std::swap(front, *doc);
      push_tab(blank_doc(Design::make_default()), window);
      land(*this, *run, window);
      continue;
    }
    land(*this, *run, window);
    if (!at_front) std::swap(front, *doc);
  }
  if (running) window.request_repaint_after(job_repaint_seconds);
  poll_artwork(*this, window);
}

}  // namespace tavelo::app
