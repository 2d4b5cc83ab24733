// The agents' side of the application state: the windowless application, its jobs and
// revision as agents read them, and the catch-up before each of their requests.
#include "app/state/agents/agents.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <mutex>
#include <thread>

#include "app/state/core/app.hpp"
#include "app/state/commands/command_table.hpp"
#include "app/state/agents/headless_host.hpp"
#include "app/state/shapes/offset_form.hpp"
#include "product/tavelo.hpp"
#include "zorl/control/methods.hpp"
#include "app/state/commands/frame_jobs.hpp"

namespace tavelo::app {

namespace {
namespace agents_detail {

// The low 40 bits of the rebuild counter sit under the document id.
constexpr unsigned revision_shift = 40;
constexpr std::uint64_t counter_mask = (std::uint64_t{1} << revision_shift) - 1;

// A job runs until the worker has left its outcome; a slot busy at this moment is a worker
// still storing, so it still counts as running.
bool running(const Job& job) {
  std::unique_lock held(job.slot->lock, std::try_to_lock);
  return !held.owns_lock() || !job.slot->finished.has_value();
}

}  // namespace agents_detail
}  // namespace

App App::make_headless() {
  auto own = std::make_shared<HeadlessHost>();
  production::Library library = load_library();
  // Agents work on their own documents; the person's library file stays as it is.
  library.read_only = true;
  App app = with_library(*own, std::move(library));
  app.own_host = std::move(own);
  commands::attach(app);
  app.headless = true;
  return app;
}

std::vector<zorl::control::protocol::Job> App::jobs() const {
  std::vector<zorl::control::protocol::Job> out;
  for (std::size_t p = 0; p < tab_count(); ++p) {
    const Doc* doc = doc_at(p);
    if (doc == nullptr || !doc->job || !agents_detail::running(*doc->job)) continue;
    const double per_mille = static_cast<double>(doc->job->progress->load(std::memory_order_relaxed));
    out.push_back({.id = fmt::format("digitize-{}", doc->id),
                   .label = fmt::format("{} in {}", doc->job->label, doc->tab_name()),
                   .state = "running",
                   .progress = std::min(per_mille / 1000.0, 1.0)});
  }
  return out;
}

std::uint64_t App::revision() const {
  return (front.id << agents_detail::revision_shift) | (front.plan_generation & agents_detail::counter_mask);
}

void App::catch_up() { agents::catch_up(*this, agents::catch_up_limit, agents::catch_up_poll); }

namespace agents {

bool any_job(const App& app) {
  for (std::size_t p = 0; p < app.tab_count(); ++p) {
    if (const Doc* doc = app.doc_at(p); doc != nullptr && (doc->job || doc->opening || doc->artwork_opening)) return true;
  }
  return false;
}

void catch_up(App& app, std::chrono::milliseconds limit, std::chrono::milliseconds poll) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  if (app.host != nullptr) {
    poll_jobs(app, *app.host);
    while (any_job(app) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(poll, deadline - std::chrono::steady_clock::now()));
      poll_jobs(app, *app.host);
      app.poll_openings(*app.host);
    }
  }
  app.toasts.clear();
  refresh_links(app);
  app.rebuild();
}

}  // namespace agents
}  // namespace tavelo::app
