#include "app/shell/busy_overlay.hpp"

#include <algorithm>

#include "app/shell/sheet_text.hpp"
#include "app/state/core/busy.hpp"
#include "app/state/documents/artwork.hpp"
#include "app/state/documents/files.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {

// The card over the window: the label, the progress bar, the note and Cancel; answers
// whether Cancel was clicked.
bool busy_card(gui::Context& ctx, const std::string& label, float fraction, std::string_view note) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const gui::WidgetId id = gui::WidgetId::named("job");
  const zui::container::Container container = zui::container::Container::make(ctx, zui::container::ContainerKind::Dialog);
  gui::Area area = container.area(id);
  area.position = gui::centre_of(ctx.screen_rect());
  area.pivot = {0.5f, 0.5f};
  area.order = gui::Order::Foreground;
  zui::container::FrameLook look = container.frame(ctx, t.dialog_body);
  look.inner = zui::container::Margins{14, 14, 14, 14};
  constexpr float width = 360.0f;
  bool cancel = false;
  (void)gui::show_area(ctx, area, [&](gui::Region& ui) {
    (void)zui::container::show_frame_with(ui, id, look, [&](gui::Region& on) {
      // The content is a fixed width, as tall as it turns out.
      const gui::Vec2 at = on.cursor();
      float used_height = 0;
      {
        auto in = on.child_at({at, {at.x + width, std::max(on.max_rect().max.y, at.y)}}, gui::Layout::down());
        {
          auto row = in->child(gui::Layout::across());
          (void)sheet_text::icon(*row, "hourglass", 16.0f, t.form_dim);
          (void)sheet_text::label(*row, label, {12.5f, "ui-semibold"}, t.text, false);
        }
        zui::sections::add_space(*in, 6.0f);
        (void)zui::widgets::progress(*in, fraction, label);
        zui::sections::add_space(*in, 8.0f);
        {
          auto row = in->child(gui::Layout::across());
          const float start = row->cursor().x;
          // The note takes the row but for 88 points, where "Cancel" goes.
          (void)zui::widgets::faint(*row, note);
          const float left = start + width - 88.0f - row->cursor().x;
          if (left > 0) (void)row->allocate({left, 0.0f}, gui::Sense::hover());
          cancel = zui::widgets::secondary_button(*row, "Cancel").clicked;
        }
        const gui::Rect used = in->used_rect();
        if (gui::is_positive(used)) used_height = used.max.y - at.y;
      }
      on.place({width, std::max(used_height, 0.0f)});
    });
  });
  return cancel;
}

}  // namespace

void job_overlay(gui::Context& ctx, App& app) {
  // A restored design's first plan shows on its tab alone: closing that tab would lose
  // the restored work, so it has no Cancel.
  if (const auto opening = app.front.opening_progress(); opening && app.front.opening) {
    const std::string label = "Opening " + app.front.file_name();
    if (busy_card(ctx, label, *opening, busy::opening_note) && app.host != nullptr) cancel_opening(app, *app.host);
    return;
  }
  // A picture read on a worker says so once it takes longer than a moment.
  if (const std::shared_ptr<ArtworkRun> run = app.front.artwork_opening;
      run && app.host != nullptr && app.host->now() - run->started >= artwork_busy_after) {
    const std::string label = "Opening " + zorl::core::utf8::lossy(run->path.filename().string());
    const float fraction = static_cast<float>(run->progress.load(std::memory_order_relaxed)) / 1000.0f;
    if (busy_card(ctx, label, fraction, busy::artwork_note)) cancel_artwork(app);
    return;
  }
  if (!app.front.job) return;
  Job& job = *app.front.job;
  if (busy_card(ctx, job.label, busy::fraction(job), busy::note)) busy::cancel(job);
}

}  // namespace tavelo::app::shell
