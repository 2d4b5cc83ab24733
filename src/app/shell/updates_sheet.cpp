/*
 * Draws the software-update sheet from the updater's current state: titles, status, the automatic
 * check setting and a footer of buttons that depends on that state. The footer's buttons are drawn
 * in two passes, and the one used is noted and acted on only after both. Nothing about the update
 * is stored here, so each call reads it again from the app.
 */
#include "app/shell/updates_sheet.hpp"

#include <optional>
#include <string>

#include "app/dialogs/sheet.hpp"
#include "app/state/commands/support.hpp"
#include "ui/widgets.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/sheet_parts.hpp"
#include "zorl/ui/widgets.hpp"
#include "zorl/update/update.hpp"
#include "zorl/update/updater.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace update_sheet_detail {

// Draws one footer button; true when it was used.
bool draw(gui::Region& f, App& app, const updates::Button& b) {
  // Tested before the action, so a primary button takes this look whatever it does.
  if (b.primary) return dialogs::primary(f, app, b.enabled, b.label);
  if (b.action == updates::Action::CancelDownload) {
    // The download's button lays itself out across a whole row, from its right end.
    auto whole = f.child_at(f.max_rect(), gui::Layout::down(), "cancel_download");
    return zui::sheet_parts::cancel_download(*whole);
  }
  gui::Response r = tavelo::ui::widgets::secondary_button_if(f, b.label, b.enabled);
  // The response is replaced by the one the hover text returns, and the click is read from that.
  if (!b.tooltip.empty()) r = zui::container::backing_on_hover_text(f, r, b.tooltip);
  // A disabled button never reports a use here, even if its response carries a click.
  return b.enabled && r.clicked;
}

}  // namespace update_sheet_detail
}  // namespace

SheetBody updates_sheet(Host& host, updates::Opener open) {
  // The host is held by reference and must outlive the body; the opener is copied into it.
  return {"prefs_updates", "Software update", [&host, open](gui::Region& ui, App& app) {
            const auto& core = app.updater();
            // A copy, so the titles, the status and the footer buttons of one call all describe
            // the same state.
            const zorl::update::updater::State state = core.state;
            // Without a product the name falls back to "Tavelo", and the version and site stay
            // empty.
            const std::string name = app.product != nullptr ? std::string(app.product->name) : "Tavelo";
            const std::string version = app.product != nullptr ? std::string(app.product->version) : "";
            const std::string site = app.product != nullptr ? support::web_site(*app.product) : "";
            const zui::sheets::Words words{name, site, "designs"};
            const zui::sheet_parts::Titles titles = zui::sheet_parts::update_titles(state, words, version);
            // Only a copy inside an application bundle can be replaced by the new version.
            const updates::Where where{zorl::update::cfg().installs_itself(), core.bundle_dir.has_value(),
                                       updates::check_running(core), site};
            std::optional<updates::Action> used;
            return dialogs::sheet_shell(
                ui, app, titles.title, titles.subtitle,
                [&](gui::Region& b) {
                  zui::sheet_parts::update_status(b, state, words, core.received());
                  zui::sections::add_space(b, 6.0f);
                  // The checkbox edits this local copy; the stored preference changes only through
                  // the call below, and only when the box was toggled.
                  bool on = app.library.check_updates.value;
                  if (tavelo::ui::widgets::checkbox(b, on, updates::auto_check_label).changed) {
                    updates::set_auto_check(app, on);
                  }
                  auto row = b.child(gui::Layout::wrapping());
                  (void)zui::widgets::faint(*row, updates::auto_check_note);
                  (void)dialogs::info(*row, updates::sends_note);
                },
                [&](gui::Region& f) {
                  // One list serves both passes, each keeping its order. Given A at the left, then
                  // B and C, the footer draws B and C first and A last.
                  const std::vector<updates::Button> buttons = updates::footer(state, where);
                  for (const updates::Button& b : buttons) {
                    if (!b.left && update_sheet_detail::draw(f, app, b)) used = b.action;
                  }
                  // The left-edge buttons sit at the footer's start, past the others.
                  auto left = f.child_at(f.max_rect(), gui::Layout::across(), "footer_left");
                  for (const updates::Button& b : buttons) {
                    if (b.left && update_sheet_detail::draw(*left, app, b)) used = b.action;
                  }
                  // Runs once at most per call, after the last button is drawn, since an action
                  // can change the state the buttons came from. If two buttons reported a use, the
                  // later drawn would win.
                  if (used) updates::act(app, host, *used, open);
                });
          }};
}

}  // namespace tavelo::app::shell
