// The auto-digitize sheet's per-frame step for the front document and the stored
// options' reset for a kind of artwork.
#include "app/state/auto/auto_state.hpp"

#include <string>
#include <utility>

#include "app/state/core/app.hpp"
#include "color/color.hpp"
#include "vision/vision.hpp"
#include "zorl/product/product.hpp"

namespace tavelo::app {
namespace auto_ {

namespace {
namespace tick_detail {

// Frees a texture the host handed out, if there is one, and forgets it.
template <class T>
void drop_texture(std::optional<T>& held, Host* host) {
  if (!held) return;
  if (host != nullptr && held->texture != 0) host->free_texture(held->texture);
  held.reset();
}

// The point inside the largest part of the analysis, the later one on equal areas; none
// without parts.
std::optional<geom::Pt> largest_part(const autodigitize::Analysis& analysis) {
  const autodigitize::Region* best = nullptr;
  for (const autodigitize::Region& r : analysis.regions) {
    if (best == nullptr || r.area >= best->area) best = &r;
  }
  if (best == nullptr) return std::nullopt;
  return best->centre;
}

// The background removal of a copy of the artwork, on a worker.
Answer<autodigitize::Subject> find_subject(const image::RgbaImage& artwork) {
  Result<image::GreyImage> mask = vision::foreground(artwork);
  if (!mask) return std::unexpected(std::move(mask.error().message));
  return autodigitize::Subject::make(std::move(*mask));
}

}  // namespace tick_detail
}  // namespace

autodigitize::AutoOpts preset_reset(const autodigitize::AutoOpts& old, autodigitize::Preset preset) {
  // The kind means what it means on the command line: a photo too keeps the paper round it
  // unsewn, or a white page is sewn as one fill that buries the subject.
  autodigitize::AutoOpts fresh = autodigitize::AutoOpts::for_preset(preset);
  // The person's corrections of colours and the resolution cap hold whatever the kind.
  fresh.drop_colours = old.drop_colours;
  fresh.colour_edits = old.colour_edits;
  fresh.fixed_threads = old.fixed_threads;
  fresh.max_px_per_mm = old.max_px_per_mm;
  return fresh;
}

std::string_view preset_description(autodigitize::Preset preset) {
  switch (preset) {
    case autodigitize::Preset::LineArt:
      return "Drawings in lines: runs and satins along them, and outlines where a shape is too wide for a line.";
    case autodigitize::Preset::Photo:
      return "Photo stitch: a few threads, with the tones sewn as density. Best seen from a little way off.";
    case autodigitize::Preset::Logo:
    default:
      return "Flat colours: fills, satin columns for narrow bands, runs for hairlines, and gradients as blended fills.";
  }
}

void AutoState::free_preview_texture(Host* host) { tick_detail::drop_texture(preview_texture, host); }
void AutoState::free_subject_texture(Host* host) { tick_detail::drop_texture(subject_texture, host); }

void AutoState::free_textures(Host& host) {
  free_preview_texture(&host);
  free_subject_texture(&host);
}

}  // namespace auto_

void reset_auto_preset(App& app, autodigitize::Preset preset) {
  // Choosing the kind already in force is no change: the person's choices stay.
  if (app.auto_settings.preset == preset) return;
  app.auto_settings = auto_::preset_reset(app.auto_settings, preset);
  app.front.auto_state().picked.reset();
}

auto_::LogLine job_log(const App& app) {
  const zorl::product::Product* running = app.product;
  return [running](std::string_view line) {
    if (running != nullptr) running->log(line);
  };
}

void auto_tick(App& app) {
  auto_::AutoState& st = app.front.auto_state();
  const auto_::LogLine log = job_log(app);

  // A new artwork starts over: what was found in the old one names nothing in it.
  if (app.front.artwork) {
    const auto_::ArtKey key = auto_::art_key(*app.front.artwork);
    if (!st.art_key || *st.art_key != key) {
      st.art_key = key;
      st.subject_job.reset();
      st.subject_on = false;
      st.chosen_words.clear();
      st.picked.reset();
      st.free_subject_texture(app.host);
      st.words_job.reset();
      st.last.reset();
    }
  }

  if (st.words_job.poll()) {
    if (const auto* found = st.words_job.done()) st.chosen_words.assign(found->size(), false);
  }
  if (st.subject_job.poll()) {
    st.subject_on = st.subject_job.done() != nullptr;
    st.free_subject_texture(app.host);
  }

  const double now = app.host != nullptr ? app.host->now() : 0.0;
  const auto_::Spawn spawn = [&app, &log](auto_::RunStart run) {
    if (!app.front.artwork) return false;
    return auto_::start_run(app.job_workers, std::move(run), app.front.artwork->pixels(), auto_::blank_design(app.front.design),
                            app.library.preferred_chart(), slow_jobs_delay(), log);
  };
  bool repaint = auto_::schedule(st, auto_opts(app), now, spawn);

  // A staged step acts on a preview of the artwork now loaded; until then it waits.
  if (app.front.artwork && st.current() && !st.stage.empty() && !st.words_job.running()) {
    const std::string step = std::exchange(st.stage, std::string());
    if (step == "pick") {
      st.picked = auto_::tick_detail::largest_part(st.preview->analysis);
      st.free_preview_texture(app.host);
    } else if (step == "thread") {
      const auto& swatches = st.preview->analysis.swatches;
      st.picker_colour = swatches.empty() ? std::nullopt : std::optional(color::oklab_to_rgb(swatches.front().lab));
    } else if (step == "subject" || step == "subject-parts") {
      st.subject_job = auto_::Pending<autodigitize::Subject>::start(
          app.job_workers, [artwork = app.front.artwork->pixels()] { return auto_::tick_detail::find_subject(artwork); }, nullptr, log);
      st.stage = "subject-wait";
    } else if (step == "subject-wait") {
      if (st.subject_job.idle() || st.subject_job.running()) st.stage = step;
    }
  }

  repaint = repaint || st.subject_job.running() || st.words_job.running();
  if (repaint && app.host != nullptr) app.host->request_repaint_after(auto_::repaint_seconds);
}

}  // namespace tavelo::app

namespace tavelo::app {

// The auto-digitize sheet's state of the document, kept in the document's slots.
auto_::AutoState& Doc::auto_state() { return slots.get<auto_::AutoState>(); }
const auto_::AutoState& Doc::auto_state() const { return slots.get<auto_::AutoState>(); }

}  // namespace tavelo::app
