/*
 * Draws the restore sheet anew each frame from the recovered works in the sheet forms and the
 * previews kept by the restore state. recover_dialog closes the sheet when no work is left;
 * otherwise it polls the restore state, then hands the shell a body of cards and a footer whose
 * answers apply to all the works at once. A work and its preview are matched by index alone, so
 * both lists have to keep the same order.
 */
#include "app/shell/restore_sheet.hpp"

#include <algorithm>
#include <string>

#include "app/dialogs/sheet.hpp"
#include "app/shell/sheet_text.hpp"
#include "app/state/documents/restore.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "zorl/gui/textures.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace restore_detail {

// A lone copy gets the large square and the closing note inside its card; with several, each card
// tells its age instead and the dialog adds one shared note.
void card(gui::Region& ui, const RecoveredWork& work, std::size_t i, std::size_t count, const restore::Previews& p) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const bool one = count == 1;
  const float side = one ? 150.0f : 72.0f;
  auto row = ui.child(gui::Layout::across());
  const gui::Response square = row->allocate({side, side}, gui::Sense::hover());
  const Rgb fabric = work.design.fabric;
  row->painter().rect_filled(square.rect, gui::CornerRadii::same(one ? 10.0f : 7.0f),
                             gui::Color{fabric.r, fabric.g, fabric.b, 255});
  // The list may be shorter than the works, or its entry still empty; the plain fabric square then
  // stands alone.
  if (i < p.textures.size() && p.textures[i]) {
    const restore::Previews::Shown& shown = *p.textures[i];
    const float inner = side - 12.0f;
    // At least 1, so that a side of 0 is never divided by.
    const float w = std::max(static_cast<float>(shown.width), 1.0f);
    const float h = std::max(static_cast<float>(shown.height), 1.0f);
    // The smaller ratio fits the whole picture: in a 72 point square inner is 60, so a 120 by 60
    // picture gets k = 0.5 and is drawn 60 by 30.
    const float k = std::min(inner / w, inner / h);
    const gui::Vec2 c = gui::centre_of(square.rect);
    const gui::Rect at{{c.x - w * k / 2, c.y - h * k / 2}, {c.x + w * k / 2, c.y + h * k / 2}};
    row->painter().image(gui::TextureHandle{shown.id}, at, gui::Rect{{0, 0}, {1, 1}}, gui::Color{255, 255, 255, 255});
  }
  zui::sections::add_space(*row, 12.0f);
  auto column = row->child(gui::Layout::down());
  (void)sheet_text::label(*column, restore::shown_name(work), {12.5f, "ui-semibold"}, t.text, false);
  const std::uint64_t stitches = i < p.stitches.size() ? p.stitches[i] : 0;
  (void)sheet_text::body(*column, restore::counts(work.design.objects.size(), stitches), t.form_dim, true);
  if (!one) (void)zui::widgets::faint(*column, "Copy from " + work.age);
  if (!work.source) {
    (void)zui::widgets::faint(*column, "It was never saved to a file.");
  } else {
    zui::sections::add_space(*column, 4.0f);
    (void)zui::widgets::faint(*column, "Opened from");
    (void)sheet_text::label(*column, work.source->string(), {11.0f, ""}, t.form_dim, true);
  }
  if (one) {
    zui::sections::add_space(*column, 4.0f);
    (void)zui::widgets::faint(*column, "Restore opens it as unsaved work, ready to save. Discard deletes the copy.");
  }
}

}  // namespace restore_detail
}  // namespace

zui::panel::WindowResponse recover_dialog(gui::Region& ui, App& app, Host& host) {
  if (sheet_forms(app).recovered.empty()) {
    app.close_sheet();
    return {};
  }
  restore::poll(app, host);
  const restore::Previews& p = restore::previews_of(app);
  const std::size_t count = sheet_forms(app).recovered.size();
  return dialogs::sheet_shell(
      ui, app, restore::title, restore::intro(sheet_forms(app).recovered),
      [&](gui::Region& body) {
        for (std::size_t i = 0; i < count; ++i) {
          if (i > 0) zui::sections::add_space(body, 10.0f);
          restore_detail::card(body, sheet_forms(app).recovered[i], i, count, p);
        }
        if (count > 1) {
          zui::sections::add_space(body, 10.0f);
          (void)zui::widgets::faint(body, "Restore opens them as unsaved work, ready to save. Discard deletes the copies.");
        }
      },
      [&](gui::Region& footer) {
        if (dialogs::primary(footer, app, true, "Restore")) {
          // The return that follows leaves Discard undrawn in this frame, so the two answers can't
          // both run.
          restore::restore_all(app, host);
          return;
        }
        if (zui::widgets::secondary_button(footer, "Discard").clicked) restore::discard_all(app);
      });
}

SheetBody restore_sheet(Host& host) {
  // The lambda holds the host by reference, so the host has to outlive the sheet body.
  return {"warning", restore::title, [&host](gui::Region& ui, App& app) { return recover_dialog(ui, app, host); }};
}

}  // namespace tavelo::app::shell
