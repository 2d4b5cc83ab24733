/*
 * Connects the app's preferences to the toolkit's preferences window and look. At start-up,
 * connect_look hands over the theme list and installs the function that applies a look. While
 * preferences are shown, show_preferences passes the app a short-lived PrefsHost, whose `show`
 * translates the app's request into the toolkit's terms, draws the window, and translates the
 * result back. The window's state between frames sits in the context's memory, not in PrefsHost.
 */
#include "app/shell/prefs_host.hpp"

#include "app/shell/agents_port.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/state/commands/support.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/id.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/sheets.hpp"
#include "zorl/update/update.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace prefs_host_detail {

zui::look::Look toolkit_look(const prefs::Look& look) {
  zui::look::Look out;
  out.theme = look.theme;
  out.theme_day = look.theme_day;
  out.theme_night = look.theme_night;
  out.accent = look.accent;
  out.follow_system = look.follow_system;
  // Both keep the stored texts' order: off, protan, deutan, tritan.
  out.color_vision = static_cast<zorl::theme::ColorVision>(look.color_vision);
  return out;
}


// The window's own state lives as long as the context, shared so the slot stays copyable.
zui::prefs::PrefsState& held_state(gui::Context& ctx) {
  auto& slot = ctx.memory().lasting<std::shared_ptr<zui::prefs::PrefsState>>(gui::WidgetId::named("tavelo_prefs_state"));
  if (!slot) slot = std::make_shared<zui::prefs::PrefsState>();
  return *slot;
}

// Nothing leaves the switch by `break` to reach the final return, which also covers a value
// outside the enumeration.
prefs::Outcome outcome_of(zui::prefs::PrefsOutcome outcome) {
  switch (outcome) {
    case zui::prefs::PrefsOutcome::Saved: return prefs::Outcome::Ok;
    case zui::prefs::PrefsOutcome::Cancelled: return prefs::Outcome::Cancelled;
    case zui::prefs::PrefsOutcome::Applied: return prefs::Outcome::Applied;
    case zui::prefs::PrefsOutcome::Restored: return prefs::Outcome::Restored;
    case zui::prefs::PrefsOutcome::Nothing: break;
  }
  return prefs::Outcome::Nothing;
}

}  // namespace prefs_host_detail
}  // namespace

// The themes are registered before the look is first applied, and the last line applies the
// library's current look at once instead of waiting for a change.
void connect_look(App& app, gui::Context& ctx) {
  const zui::look::Themes& catalogue = ui::kit::look::themes();
  prefs::Catalogue themes;
  for (const auto& file : catalogue.files) themes.themes.push_back({file.id, file.dark()});
  themes.light_default = std::string(catalogue.light_id);
  themes.dark_default = std::string(catalogue.dark_id);
  prefs::register_themes(std::move(themes));

  // The stored function keeps this bare pointer, so the context must outlive every call of
  // app.show_look.
  gui::Context* window = &ctx;
  app.show_look = [window](const prefs::Look& look) {
    zui::look::app::apply_look(*window, prefs_host_detail::toolkit_look(look));
  };
  app.show_look(prefs::look_of(app.library));
}

// Returns true only when a value was changed. Fields other than "designs.chart" are left undrawn,
// and a `set` that yields no value counts as no change.
bool custom_field(gui::Region& ui, const zorl::product::prefs::Field& field, prefs::Values& values) {
  if (field.id != "designs.chart") return false;
  const std::vector<std::string>& names = prefs::charts();
  const std::string current = values.text(field.id);
  if (names.empty()) {
    // The window hands custom fields to this drawer whole, so the plain text field is drawn here.
    std::string text = current;
    zui::layout::text_row(ui, field.label, text, "");
    if (text == current) return false;
    return values.set(*prefs::schema(), field.id, text).value_or(false);
  }
  const auto found = std::find(names.begin(), names.end(), current);
  // A stored name missing from the list is shown as the first entry, but showing it writes
  // nothing: `before` is 0 as well, so the value stays until a different row is chosen.
  std::size_t chosen = found == names.end() ? 0 : static_cast<std::size_t>(found - names.begin());
  const std::size_t before = chosen;
  zui::layout::choice_row(ui, field.label, field.id, chosen, names);
  if (chosen == before || chosen >= names.size()) return false;
  return values.set(*prefs::schema(), field.id, names[chosen]).value_or(false);
}

// Settles which page is open, gathers what the window may show, draws it, then reports back.
// `state` carries the app's wishes in and the window's real condition out.
prefs::Frame PrefsHost::show(prefs::WindowState& state, prefs::Values& values, const prefs::Lend& lend) {
  using namespace prefs_host_detail;
  zui::prefs::PrefsState& held = held_state(ctx_);
  if (state.opening || !held.open) {
    // A fresh opening: no search, snapshot or shortcut recording of an earlier one is left.
    zui::prefs::close(held);
    held.open_at(state.page);
    state.opening = false;
  } else if (state.page != held.page) {
    // Asked for another page while open: the search ends, the snapshot for Cancel stays.
    zui::prefs::open_result(held, ctx_.time(), state.page, std::nullopt);
  }

  zui::prefs::PrefsEnv env;
  // Dereferenced without a test, so lend.schema must be set. The theme, updater and agents are
  // optional, and their part of `env` stays unset without them.
  env.schema = *lend.schema;
  env.custom_field = &custom_field;
  env.themes = zui::look::app::theme_choices();
  if (lend.theme) env.accents = zui::look::app::accent_choices(*lend.theme);
  if (lend.updater != nullptr) {
    zui::sheets::UpdateFacts facts = zui::sheets::UpdateFacts::of(*lend.updater);
    facts.auto_check = lend.auto_check;
    env.updates = std::move(facts);
  }
  if (lend.agents != nullptr) env.agents = agents_facts(lend.agents->facts());
  env.words = zui::sheets::Words{lend.name, lend.site, lend.files};
  env.mac = false;

  const zui::prefs::PrefsResult result = zui::prefs::preferences(ctx_, held, values, env);
  // The page is copied back so that one picked inside the window is not taken for a request next
  // frame: if the user moves from page A to B and `state` still said A, the comparison above would
  // send the window back to A.
  state.open = held.open;
  state.page = held.page;

  prefs::Frame frame;
  frame.changed = result.changed;
  frame.outcome = outcome_of(result.outcome);
  // Only these two actions are passed on; for any other, frame.action keeps its initial value.
  if (result.action == zui::prefs::PageAction::CheckForUpdates) frame.action = prefs::PageAction::CheckForUpdates;
  if (result.action == zui::prefs::PageAction::ImportTheme) frame.action = prefs::PageAction::ImportTheme;
  return frame;
}

// The host object is made anew for each call, which loses nothing because held_state finds the
// window's state through the context.
void show_preferences(gui::Context& ctx, App& app, Host& host) {
  PrefsHost window(ctx);
  app.preferences(host, window);
}

}  // namespace tavelo::app::shell
