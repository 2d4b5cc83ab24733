// The frame's landing of finished background work: digitizing results into their
// documents, the array sheet's counts and the stitch-font folders.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/properties/properties_lettering.hpp"
#include "app/state/shapes/array_form.hpp"
#include "app/state/commands/frame_jobs.hpp"

namespace tavelo::app {

namespace {
namespace job_detail {

// The message of one taken job and whether it is an error.
struct Said {
  std::string text;
  bool error = false;
};

// "Nothing was digitized, so nothing changed", then the digitizer's notes.
std::string nothing_made(const std::vector<std::string>& notes) {
  std::string text = "Nothing was digitized, so nothing changed";
  if (notes.empty()) return text + ".";
  text += ":";
  for (const std::string& note : notes) text += " " + note;
  return text;
}

}  // namespace job_detail
}  // namespace

void poll_jobs(App& app, Host& window) {
  const std::optional<production::Palette> chart = app.library.preferred_chart();
  const std::uint64_t front_id = app.front.id;
  std::vector<job_detail::Said> messages;
  bool running = false;

  const auto visit = [&](Doc& doc) {
    if (!doc.job) return;
    std::optional<Job::Finished> finished = doc.job->try_take();
    if (!finished) {
      running = true;
      return;
    }
    const bool replace = doc.job->replace;
    doc.job.reset();
    job_detail::Said one;
    if (std::holds_alternative<Job::Cancelled>(*finished)) {
      one.text = "Auto-digitize cancelled; nothing changed";
    } else if (auto* failed = std::get_if<Job::Failed>(&*finished)) {
      one.text = fmt::format("Couldn't digitize the artwork: {}", failed->message);
      one.error = true;
    } else if (JobResult& made = std::get<JobResult>(*finished); made.objects == 0 && made.design.objects.empty()) {
      // A run that made nothing leaves the design as it was (a replacing run would have
      // emptied it) and says why, in the digitizer's words.
      one.text = job_detail::nothing_made(made.notes);
      one.error = true;
    } else {
      one.text = doc.take_job_result(std::move(made), replace, chart ? &*chart : nullptr);
    }
    if (doc.id != front_id) one.text = fmt::format("{} in {}", one.text, doc.tab_name());
    messages.push_back(std::move(one));
  };
  visit(app.front);
  for (Doc& doc : app.others) visit(doc);

  // The array sheet's counts, started and taken while it is open.
  poll_array_counts(app, window);
  app.job_workers.reap();
  // The stitch-font folders the person added finish here, whichever panel is showing.
  properties::finish_font_folders(app);
  if (font_folders(app).loading()) running = true;
  if (running) window.request_repaint_after(job_repaint_seconds);
  for (job_detail::Said& s : messages) {
    if (s.error) {
      app.toast_err(std::move(s.text));
    } else {
      app.toast(std::move(s.text));
    }
  }
}

}  // namespace tavelo::app
