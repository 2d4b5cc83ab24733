#include "app/shell/busy_overlay.hpp"

#include "app/shell/sheet_text.hpp"
#include "app/state/busy.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

void job_overlay(gui::Context& ctx, App& app) {
  if (!app.front.job) return;
  Job& job = *app.front.job;
  const float fraction = busy::fraction(job);
  const std::string label = job.label;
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
    (void)container.show_frame(ui, id, look, [&](gui::Region& in) {
      const gui::Vec2 at = in.cursor();
      float height = 0;
      {
        auto column = in.child_at({at, {at.x + width, at.y + 400.0f}}, gui::Layout::down());
        {
          auto row = column->child(gui::Layout::across().centred());
          (void)sheet_text::icon(*row, "hourglass", 16.0f, t.form_dim);
          (void)sheet_text::label(*row, label, {12.5f, "ui-semibold"}, t.text, false);
        }
        zui::sections::add_space(*column, 6.0f);
        (void)zui::widgets::progress(*column, fraction, label);
        zui::sections::add_space(*column, 8.0f);
        {
          auto row = column->child(gui::Layout::across().centred());
          const gui::Vec2 from = row->cursor();
          const float text_width = width - 88.0f;
          float text_height = 0;
          {
            auto part = row->child_at({from, {from.x + text_width, from.y + 100.0f}}, gui::Layout::down());
            (void)zui::widgets::faint(*part, busy::note);
            text_height = part->used_rect().height();
          }
          (void)row->allocate({text_width, text_height}, gui::Sense::hover());
          cancel = zui::widgets::secondary_button(*row, "Cancel").clicked;
        }
        height = column->used_rect().height();
      }
      (void)in.allocate({width, height}, gui::Sense::hover());
    });
  });
  if (cancel) busy::cancel(job);
}

}  // namespace tavelo::app::shell
