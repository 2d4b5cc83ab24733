/*
 * Builds the texts and pictures of the restore sheet and carries out its two answers. The pictures
 * are made in two stages: poll clones the recovered designs and hands them to a worker, which
 * plans and draws them, and a later poll turns the results into textures on the window's thread.
 * The two threads meet only in the Shared block, through its lock and its cancel flag. The texture
 * ids are also kept in the app's thumbs list, and poll takes an id missing there as a sign that
 * the texture was freed elsewhere.
 */
#include "app/state/documents/restore.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/core/format_thousands.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/session_steps.hpp"
#include "preview/preview.hpp"
#include "stitch/stitch.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo::app {
namespace restore {

std::string shown_name(const RecoveredWork& work) {
  if (!work.source) return work.design.name;
  // A path's bytes need not be valid UTF-8, while this text is put on screen.
  return zorl::core::utf8::lossy(work.source->stem().string());
}

std::string intro(std::span<const RecoveredWork> found) {
  if (found.empty()) return {};
  if (found.size() == 1) {
    return fmt::format("Tavelo closed before \u201c{}\u201d was saved. A copy from {} is ready.", shown_name(found[0]),
                       found[0].age);
  }
  return fmt::format(
      "Tavelo closed before {} designs were saved. A copy of each is ready, and each comes back in a tab of its own.",
      found.size());
}

std::string counts(std::size_t objects, std::uint64_t stitches) {
  return fmt::format("{} object{}, {} stitches", objects, objects == 1 ? "" : "s",
                     format_thousands(static_cast<std::size_t>(stitches)));
}

std::string restored_toast(std::size_t count) {
  if (count == 1) return "Restored. Save to keep it.";
  return fmt::format("Restored {} designs. Save each to keep it.", count);
}

namespace {

// In tenths of a millimetre. `any` tells a pattern without moves from one whose only point is the
// origin.
struct Bounds {
  std::int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool any = false;
};

// The first move sets all four edges, so the origin does not count: moves from x 100 to 200 give
// 100..200, not 0..200.
Bounds moves(const pattern::Pattern& pattern) {
  Bounds b;
  for (const pattern::Stitch& s : pattern.stitches) {
    if (s.cmd != pattern::Cmd::Stitch && s.cmd != pattern::Cmd::Jump) continue;
    if (!b.any) {
      b = {s.x, s.y, s.x, s.y, true};
      continue;
    }
    b.min_x = std::min<std::int64_t>(b.min_x, s.x);
    b.min_y = std::min<std::int64_t>(b.min_y, s.y);
    b.max_x = std::max<std::int64_t>(b.max_x, s.x);
    b.max_y = std::max<std::int64_t>(b.max_y, s.y);
  }
  return b;
}

// The picture's side in pixels: the bounds plus the 3 mm margin on both sides.
double side_px(std::int64_t tenths, float px_per_mm) {
  // At 3 px per mm, 1000 tenths give (100 + 6) * 3 = 318 pixels.
  return (static_cast<double>(tenths) / 10.0 + 6.0) * static_cast<double>(px_per_mm);
}

}  // namespace

// A larger side of 100 mm gives 3; up to 25 mm it stays at 12, and from 300 mm on at 1. The floor
// of 10 mm also keeps an empty or single-point pattern from dividing by zero.
float scale(const pattern::Pattern& pattern) {
  const Bounds b = moves(pattern);
  const double side_mm = static_cast<double>(std::max(b.max_x - b.min_x, b.max_y - b.min_y)) / 10.0;
  return static_cast<float>(std::clamp(300.0 / std::max(side_mm, 10.0), 1.0, 12.0));
}

std::optional<TextureImage> picture(const pattern::Pattern& pattern, Rgb fabric) {
  const Bounds b = moves(pattern);
  if (!b.any) return std::nullopt;
  const float px = scale(pattern);
  // A picture past the cap would only show a corner of the design (a corrupt copy with
  // stitches kilometres apart), at the cost of hundreds of megabytes: the card keeps its
  // fabric square instead.
  const double cap = static_cast<double>(preview::max_side);
  if (side_px(b.max_x - b.min_x, px) > cap || side_px(b.max_y - b.min_y, px) > cap) return std::nullopt;
  preview::Image image = preview::render(pattern, px, fabric);
  if (image.width == 0 || image.height == 0) return std::nullopt;
  return TextureImage{image.width, image.height, std::move(image.rgba)};
}

Preview make_preview(design::Design design) {
  const pattern::Pattern pattern = stitch::plan_design(design);
  Preview out;
  out.stitches = static_cast<std::uint64_t>(std::count_if(pattern.stitches.begin(), pattern.stitches.end(),
                                                          [](const pattern::Stitch& s) { return s.cmd == pattern::Cmd::Stitch; }));
  out.image = picture(pattern, design.fabric);
  return out;
}

Previews& previews_of(App& app) { return app.slots.get<Previews>(); }

// The ids leave the thumbs list too, so they are not freed a second time from there. The worker
// holds its own reference to the Shared block, which therefore outlives the reset here.
void forget(App& app, Host& host) {
  Previews& p = previews_of(app);
  if (p.job) p.job->cancel.store(true, std::memory_order_relaxed);
  for (const auto& t : p.textures) {
    if (!t) continue;
    host.free_texture(t->id);
    std::erase(recover_thumbs(app), t->id);
  }
  p = Previews{};
}

void leave(App& app) {
  Previews& p = previews_of(app);
  if (p.job) p.job->cancel.store(true, std::memory_order_relaxed);
  p = Previews{};
}

void poll(App& app, Host& host) {
  Previews& p = previews_of(app);
  const std::size_t found = sheet_forms(app).recovered.size();
  // Focus tracking freed the textures when the sheet was left: what was loaded is gone.
  const std::vector<TextureId>& thumbs = recover_thumbs(app);
  const bool freed = std::any_of(p.textures.begin(), p.textures.end(), [&](const std::optional<Previews::Shown>& t) {
    return t && std::find(thumbs.begin(), thumbs.end(), t->id) == thumbs.end();
  });
  if (freed) {
    for (auto& t : p.textures) t.reset();
    // With the ids dropped, the forget below frees none of them twice; with `started` false again,
    // the pictures are made anew.
    p = Previews{};
  }
  if (!p.started || p.count != found) {
    forget(app, host);
    p.count = found;
    p.started = true;
    // `started` stays true without a job, so later frames with an empty list stop at the job
    // check.
    if (found == 0) return;
    auto shared = std::make_shared<Previews::Shared>();
    p.job = shared;
    std::vector<design::Design> designs;
    designs.reserve(found);
    // Cloned on the window's thread, so the worker never reads the sheet's list.
    for (const RecoveredWork& w : sheet_forms(app).recovered) designs.push_back(w.design.clone());
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    try {
      app.job_workers.start(cancel, [shared, cancel, designs = std::move(designs)]() mutable {
        std::vector<Preview> made;
        made.reserve(designs.size());
        for (design::Design& d : designs) {
          // Checked between designs only: one already being planned is finished first, and a
          // cancelled job publishes nothing.
          if (cancel->load(std::memory_order_relaxed) || shared->cancel.load(std::memory_order_relaxed)) return;
          made.push_back(make_preview(std::move(d)));
        }
        // Held just for the move, after all the drawing, so poll's attempt at the lock seldom
        // fails.
        const std::lock_guard hold(shared->lock);
        shared->done = std::move(made);
      });
    } catch (const std::system_error&) {
      // No thread: the cards keep their fabric squares, and the sheet works without pictures.
      p.job.reset();
      // One entry per card, as after a finished job. `started` stays true, so the start is not
      // tried again each frame.
      p.stitches.assign(found, 0);
      p.textures.assign(found, std::nullopt);
      return;
    }
  }
  if (!p.job) return;
  std::optional<std::vector<Preview>> done;
  {
    std::unique_lock hold(p.job->lock, std::try_to_lock);
    if (!hold.owns_lock() || !p.job->done) {
      // A busy lock and an unfinished job are treated alike: look again on a later frame.
      host.request_repaint_after(job_repaint_seconds);
      return;
    }
    done = std::move(p.job->done);
  }
  // Only after the block above has let go of the lock: this may be the last reference, and would
  // destroy the mutex with it.
  p.job.reset();
  p.stitches.clear();
  p.textures.clear();
  for (std::size_t i = 0; i < done->size(); ++i) {
    Preview& made = (*done)[i];
    p.stitches.push_back(made.stitches);
    std::optional<Previews::Shown> texture;
    if (made.image) {
      const TextureImage& image = *made.image;
      const TextureId id = host.load_texture(fmt::format("recovery-{}", i), image);
      // What the store refuses leaves the card with its fabric square alone.
      if (id != 0) {
        texture = Previews::Shown{id, image.width, image.height};
        // Listed in the same pass as it is loaded; otherwise the next poll would take the texture
        // for freed and start over.
        recover_thumbs(app).push_back(id);
      }
    }
    // Pushed even without a picture, so that index i stays the same card in both lists.
    p.textures.push_back(texture);
  }
  host.request_repaint();
}

void restore_all(App& app, Host& host) {
  // Read before restoring, so the toast does not depend on what that leaves in the list.
  const std::size_t count = sheet_forms(app).recovered.size();
  restore_recovered(app, host);
  app.close_sheet();
  app.toast(restored_toast(count));
}

void discard_all(App& app) {
  discard_recovered(app);
  app.sheet = app.library.setup_done ? SheetKind::None : SheetKind::Setup;
}

}  // namespace restore
}  // namespace tavelo::app
