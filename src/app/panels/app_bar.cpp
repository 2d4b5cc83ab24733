#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/panels/panels.hpp"
#include "app/state/menu_layout.hpp"
#include "zorl/ui/app_bar.hpp"
#include "zorl/ui/command_menus.hpp"
#include "zorl/ui/tabs.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

void app_bar(gui::Region& ui, App& app, Host& host, AppBarMemory& memory) {
  // The menus' enabled checks read whether a text field had the keyboard when the bar
  // last looked: undo and paste then serve the field.
  const std::optional<WidgetId> focus = host.focused();
  app.typing = focus.has_value() && focus != app.canvas_id &&
                std::find(app.canvas_knobs.begin(), app.canvas_knobs.end(), *focus) == app.canvas_knobs.end();
  std::vector<zui::tabs::DocTab> docs;
  docs.reserve(app.tab_count());
  for (std::size_t i = 0; i < app.tab_count(); ++i) {
    const Doc* d = app.doc_at(i);
    if (d == nullptr) continue;
    zui::tabs::DocTab tab;
    tab.title = d->tab_name();
    tab.edited = d->edited;
    if (d->job) tab.progress = static_cast<float>(d->job->progress->load()) / 1000.0f;
    if (d->path) tab.tooltip = d->path->string();
    docs.push_back(std::move(tab));
  }
  zui::app_bar::BarSpec spec;
  spec.brand_name = "Tavelo";
  spec.brand_icon = "needle";
  spec.tabs = zui::tabs::TabStrip{docs, app.front_index, std::nullopt, true};
  // The menus are written out from the state and resolved against the command table
  // afresh every frame; a pick is looked up in the same resolution the person saw.
  std::vector<zui::menu::Item> menu_rows;
  if (app.key_rows != nullptr) {
    const bool dialog_open = app.sheet != SheetKind::None || app.command_search_open;
    memory.menu_bar = app.key_rows->menus(app, app.keymap, ::tavelo::app::commands::layout(app), dialog_open, app.typing);
    menu_rows = zui::command_menus::menu_items(memory.menu_bar.menus, true);
  }
  spec.menu = menu_rows;
  spec.title_bar = app.window_frame == 2 ? zui::window_chrome::TitleBar::System : zui::window_chrome::TitleBar::Custom;
  const auto bar = zui::app_bar::show_in(ui, ui.max_rect(), spec);
  for (const auto& action : bar.actions) {
    std::visit(
        [&](const auto& a) {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, zui::app_bar::BarAction::Tab>) {
            std::visit(
                [&](const auto& t) {
                  using T = std::decay_t<decltype(t)>;
                  if constexpr (std::is_same_v<T, zui::tabs::TabAction::Select>) {
                    app.switch_tab(t.index, host);
                  } else if constexpr (std::is_same_v<T, zui::tabs::TabAction::Close>) {
                    app.close_tab(t.index, host);
                  } else if constexpr (std::is_same_v<T, zui::tabs::TabAction::New>) {
                    app.new_design(host);
                  } else if constexpr (std::is_same_v<T, zui::tabs::TabAction::Move>) {
                    app.move_tab(t.from, t.to);
                  }
                },
                a.action.value);
          } else if constexpr (std::is_same_v<A, zui::app_bar::BarAction::Menu>) {
            if (auto pick = memory.menu_bar.pick(a.id)) memory.picks.push_back(std::move(*pick));
          } else if constexpr (std::is_same_v<A, zui::app_bar::BarAction::Clicked>) {
            if (const auto id = zui::app_bar::bar_command(a.id)) app.menu_picks.emplace_back(*id);
          }
        },
        action.value);
  }
}

}  // namespace tavelo::app::panels
