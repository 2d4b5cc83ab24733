/*
 * Builds a plain description of the bar from the application's state, and turns what the bar
 * reports back into changes to that state. `describe` gathers the tabs and items, `dispatch` maps
 * an event to an effect without touching the application, and `apply` is the one step that changes
 * it. The item ids tie the two directions together: an id given in `describe` is matched as text
 * in `dispatch`, so renaming it in one place alone cuts the button off from its command.
 */
#include "app/state/panels/app_bar_model.hpp"

#include <cctype>
#include <string>
#include <type_traits>
#include <utility>

#include "app/state/documents/export.hpp"
#include "app/state/core/app.hpp"
#include "app/state/documents/tabs.hpp"
#include "formats/formats.hpp"
#include "zorl/product/product.hpp"

namespace tavelo::app {
namespace app_bar {

namespace {
namespace app_bar_model_cpp {

// `Item` is filled by position, so the order of its fields matters here and in the direct
// initialisers below. For an icon the first flag is `enabled`, the second stays false and the
// tooltip stays empty.
Item icon(std::string id, std::string icon_name, std::string label, std::string key, bool enabled) {
  return Item{ItemKind::Icon, enabled, false, std::move(id), std::move(icon_name), std::move(label), {}, std::move(key)};
}

// The help button, the support file and the version, kept together: where they stand
// depends on who draws the window's title bar.
void help_group(std::vector<Item>& end, const zorl::product::Product& product, const Looks& looks) {
  end.push_back(icon("help", "help", looks.help, {}, true));
  end.push_back(icon("support", "support", "Save a support file…", {}, true));
  const std::string version(product.version);
  // The label is the bare version; the tooltip puts the product's name before it.
  end.push_back(Item{ItemKind::Text, false, false, "version", {}, version,
                     std::string(product.name) + " " + version, {}});
}

}  // namespace app_bar_model_cpp
}  // namespace

using namespace app_bar_model_cpp;

std::string key_text(const App& app, std::string_view command) {
  // Looked up in the keymap at each call, so the text follows the binding in force.
  if (const auto chord = app.keymap.shortcut(command)) return chord->display(true);
  return {};
}

KeyTexts key_texts(const App& app) {
  KeyTexts k;
  k.open = key_text(app, "file.open");
  k.save = key_text(app, "file.save");
  k.undo = key_text(app, "edit.undo");
  k.redo = key_text(app, "edit.redo");
  k.preferences = key_text(app, "app.preferences");
  // Named `export_file` because `export` is a reserved word in C++.
  k.export_file = key_text(app, "file.export");
  k.search = key_text(app, "app.command_search");
  return k;
}

std::string close_key(const App& app) { return key_text(app, "file.close"); }

std::vector<Tab> tabs_of(const App& app) {
  std::vector<Tab> out;
  out.reserve(app.tab_count());
  for (std::size_t p = 0; p < app.tab_count(); ++p) {
    const Doc* d = app.doc_at(p);
    if (d == nullptr) continue;
    Tab tab;
    tab.name = d->tab_name();
    tab.unsaved = d->edited;
    // The job counts in thousandths: 250 becomes 0.25.
    if (d->job) tab.progress = static_cast<float>(d->job->progress->load()) / 1000.0f;
    // Comes after the job's figure on purpose: when a document is still opening, its opening
    // progress replaces the job's.
    if (const auto coming = d->opening_progress()) tab.progress = coming;
    // A document without a path leaves the hover unset, which differs from an empty text.
    if (d->path) tab.hover = d->path->string();
    out.push_back(std::move(tab));
  }
  return out;
}

Bar describe(const App& app, const zorl::product::Product& product, const KeyTexts& keys, const Looks& looks) {
  Bar bar;
  bar.title = std::string(product.name);
  bar.brand_key = std::string(product.slug);
  // Any frame value other than 2 becomes 1, so exactly one of the two `help_group` calls below
  // runs.
  bar.title_bar_mode = app.window_frame == 2 ? 2 : 1;
  bar.tabs = tabs_of(app);
  bar.active = app.front_index;

  const history::History& h = app.front.history;
  // A change that is flagged but not yet in the undo depth already counts as undoable and blocks
  // redo. With undo depth 0, redo depth 3 and the flag set, Undo is enabled and Redo is not.
  const bool pending = h.changed;
  // Open and Save stay enabled whatever the document's state; only undo and redo depend on the
  // history.
  bar.start.push_back(icon("open", "folder_open", "Open design…", keys.open, true));
  bar.start.push_back(icon("save", "save", "Save", keys.save, true));
  bar.start.push_back(icon("undo", "undo", "Undo", keys.undo, h.undo_depth() > 0 || pending));
  bar.start.push_back(icon("redo", "redo", "Redo", keys.redo, h.redo_depth() > 0 && !pending));

  std::vector<Item>& end = bar.end;
  end.push_back(icon("search", "search", "Search commands", keys.search, true));
  end.push_back(icon("settings", "settings", looks.settings, keys.preferences, true));
  // The help group stands before the update notice in mode 1 and after it in mode 2.
  if (bar.title_bar_mode == 1) help_group(end, product, looks);
  if (auto notice = app.updater().notice(product.name)) {
    end.push_back(Item{ItemKind::Notice, true, false, "update", "download", std::move(*notice), "Software update", {}});
  }
  if (bar.title_bar_mode == 2) help_group(end, product, looks);
  end.push_back(Item{ItemKind::Separator, false, false, {}, {}, {}, {}, {}});
  // For an action the first flag is emphasis and the second is enabled, so this button is plain
  // but usable, while Export below is emphasised.
  end.push_back(Item{ItemKind::Action, false, true, "auto", looks.auto_icon, "Auto-digitize",
                     "Turn artwork into stitches", {}});
  // The label names the current export format, so it changes when the format does.
  end.push_back(Item{ItemKind::Action, true, true, "export", looks.export_icon,
                     "Export " + upper_ext(app.export_format()), "Machine file, worksheet and cutting lines",
                     keys.export_file});
  return bar;
}

// The branches are chosen at compile time by the event's type. A new event type without its own
// branch still compiles and ends in the last one, as `Nothing`.
Effect dispatch(const Event& event) {
  return std::visit(
      [](const auto& e) -> Effect {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Event::SwitchTab>) {
          return {Effect::SwitchTab{e.position}};
        } else if constexpr (std::is_same_v<E, Event::CloseTab>) {
          return {Effect::CloseTab{e.position}};
        } else if constexpr (std::is_same_v<E, Event::NewTab>) {
          // The same command as the menu's, so both make the same document.
          return {Effect::Run{"file.new"}};
        } else if constexpr (std::is_same_v<E, Event::MoveTab>) {
          return {Effect::MoveTab{e.from, e.to}};
        } else if constexpr (std::is_same_v<E, Event::Clicked>) {
          // The application's own ids are tested before the framework's command, so they win when
          // a click carries both. An id that is not listed and has no command, does nothing.
          if (e.id == "help") return {Effect::Run{"help.tutorials"}};
          if (e.id == "auto") return {Effect::Run{"design.auto_digitize"}};
          if (e.id == "update") return {Effect::OpenUpdates{}};
          if (e.id == "export") return {Effect::Run{"file.export"}};
          if (e.command) return {Effect::Run{*e.command}};
          return {Effect::Nothing{}};
        } else if constexpr (std::is_same_v<E, Event::MenuPicked>) {
          return {Effect::Pick{e.path}};
        } else {
          return {Effect::Nothing{}};
        }
      },
      event.value);
}

// `Pick` and `Nothing` match no branch and leave the application as it was; the caller has to
// handle a `Pick` itself.
void apply(App& app, Host& host, const Effect& effect) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Effect::SwitchTab>) {
          switch_tab(app, e.position, host);
        } else if constexpr (std::is_same_v<E, Effect::CloseTab>) {
          close_tab(app, e.position, host);
        } else if constexpr (std::is_same_v<E, Effect::MoveTab>) {
          move_tab(app, e.from, e.to);
        } else if constexpr (std::is_same_v<E, Effect::Run>) {
          app.menu_picks.push_back(e.command);
        } else if constexpr (std::is_same_v<E, Effect::OpenUpdates>) {
          app.open_sheet(SheetKind::Updates);
        }
      },
      effect.value);
}

}  // namespace app_bar
}  // namespace tavelo::app
