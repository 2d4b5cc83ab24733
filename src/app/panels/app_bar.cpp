#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/panels/panels.hpp"
#include "app/state/panels/app_bar_model.hpp"
#include "app/state/commands/menu_layout.hpp"
#include "product/tavelo.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/app_bar.hpp"
#include "zorl/ui/command_menus.hpp"
#include "zorl/ui/tabs.hpp"
#include "zorl/ui/ui_text.hpp"
#include "app/state/core/command_registry.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace model = ::tavelo::app::app_bar;

namespace {
namespace app_bar_cpp {

// The framework's item for one of the description's; its texts stay borrowed from `item`.
zui::app_bar::BarItem bar_item(const model::Item& item) {
  using zui::app_bar::BarItem;
  switch (item.kind) {
    case model::ItemKind::Icon:
      return {BarItem::Icon{item.id, item.icon, item.label, item.key, item.first, false}};
    case model::ItemKind::Notice:
      return {BarItem::Pill{item.id, item.icon, item.label, item.tooltip,
                            item.first ? zui::app_bar::PillTone::Accent : zui::app_bar::PillTone::Neutral, false}};
    case model::ItemKind::Separator:
      return {BarItem::Separator{}};
    case model::ItemKind::Text:
      // A plain label with its tip: no id of a text item runs anything, and a link that
      // does nothing when clicked would only mislead.
      return {BarItem::Text{item.id, item.label, item.tooltip, false}};
    case model::ItemKind::Action:
      break;
  }
  return {BarItem::Action{item.id, item.icon, item.label, item.tooltip, item.key, item.first, item.second}};
}

std::vector<zui::app_bar::BarItem> bar_items(const std::vector<model::Item>& items) {
  std::vector<zui::app_bar::BarItem> out;
  out.reserve(items.size());
  for (const model::Item& item : items) out.push_back(bar_item(item));
  return out;
}

// The framework's action in the application's words.
model::Event event_of(const zui::app_bar::BarAction& action) {
  return std::visit(
      [](const auto& a) -> model::Event {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, zui::app_bar::BarAction::Tab>) {
          return std::visit(
              [](const auto& t) -> model::Event {
                using T = std::decay_t<decltype(t)>;
                if constexpr (std::is_same_v<T, zui::tabs::TabAction::Select>) {
                  return {model::Event::SwitchTab{t.index}};
                } else if constexpr (std::is_same_v<T, zui::tabs::TabAction::Close>) {
                  return {model::Event::CloseTab{t.index}};
                } else if constexpr (std::is_same_v<T, zui::tabs::TabAction::New>) {
                  return {model::Event::NewTab{}};
                } else if constexpr (std::is_same_v<T, zui::tabs::TabAction::Move>) {
                  return {model::Event::MoveTab{t.from, t.to}};
                } else {
                  return {model::Event::Other{}};
                }
              },
              a.action.value);
        } else if constexpr (std::is_same_v<A, zui::app_bar::BarAction::Menu>) {
          return {model::Event::MenuPicked{a.id}};
        } else if constexpr (std::is_same_v<A, zui::app_bar::BarAction::Clicked>) {
          std::optional<std::string> command;
          if (const auto id = zui::app_bar::bar_command(a.id)) command = std::string(*id);
          return {model::Event::Clicked{a.id, std::move(command)}};
        } else {
          return {model::Event::Other{}};
        }
      },
      action.value);
}

}  // namespace app_bar_cpp
}  // namespace

using namespace app_bar_cpp;

void app_bar(gui::Region& ui, App& app, Host& host, AppBarMemory& memory) {
  gui::Context& ctx = ui.ctx();

  // The tab strip's words and the close key, set before the strip draws.
  zui::tabs::set_tab_words(ctx, zui::tabs::TabWords{std::string(model::open_designs), std::string(model::new_design),
                                                    std::string(model::more_designs), std::string(model::digitizing)});
  zui::tabs::set_tab_close_key(ctx, model::close_key(app));

  // Whether a text field has the keyboard: undo and paste then serve the field, and rows
  // that do not edit text wait. Only a text field counts: a menu row takes the focus when
  // pressed, and counting it would turn its own submenu off before the click ends.
  app.typing = ctx.text_editing();

  // The menus are written out from the state and resolved against the command table
  // afresh every frame; a pick is looked up in the same resolution the person saw.
  std::vector<zui::menu::Item> menu_rows;
  if (app.key_rows != nullptr) {
    const bool dialog_open = app.sheet != SheetKind::None || app.command_search_open;
    memory.menu_bar = app.key_rows->menus(app, app.keymap, ::tavelo::app::commands::layout(app), dialog_open, app.typing);
    menu_rows = zui::command_menus::menu_items(memory.menu_bar.menus, true);
  }

  const zorl::look::icons::IconSet& icons = zorl::look::icons::in_use(ctx);
  model::Looks looks;
  looks.settings = std::string(zui::ui_text::tr_by_id("ui.settings"));
  looks.help = std::string(zui::ui_text::tr_by_id("ui.help"));
  looks.auto_icon = std::string(icons.glyph_name(model::auto_glyph));
  looks.export_icon = std::string(icons.glyph_name(model::export_glyph));
  const zorl::product::Product& product = app.product != nullptr ? *app.product : tavelo::product();
  const model::Bar bar = model::describe(app, product, model::key_texts(app), looks);

  std::vector<zui::tabs::DocTab> docs;
  docs.reserve(bar.tabs.size());
  for (const model::Tab& t : bar.tabs) docs.push_back(zui::tabs::DocTab{t.name, t.unsaved, t.progress, t.hover});
  const std::vector<zui::app_bar::BarItem> start = bar_items(bar.start);
  const std::vector<zui::app_bar::BarItem> end = bar_items(bar.end);

  zui::app_bar::BarSpec bar_layout;
  bar_layout.brand_name = bar.title;
  bar_layout.brand_icon = "needle";
  bar_layout.start = start;
  bar_layout.end = end;
  bar_layout.menu = menu_rows;
  bar_layout.tabs = zui::tabs::TabStrip{docs, bar.active, std::nullopt, true};
  bar_layout.title_bar = bar.title_bar_mode == 2 ? zui::window_chrome::TitleBar::System : zui::window_chrome::TitleBar::Custom;
  const auto shown = zui::app_bar::show_in(ui, ui.max_rect(), bar_layout);

  for (const auto& action : shown.actions) {
    const model::Effect effect = model::dispatch(event_of(action));
    if (const auto* pick = std::get_if<model::Effect::Pick>(&effect.value)) {
      // Run at the next frame's menu step with the row's own parameters; a path that no
      // longer names a row does nothing.
      if (auto row = memory.menu_bar.pick(pick->path)) memory.picks.push_back(std::move(*row));
    } else {
      model::apply(app, host, effect);
    }
  }
}

}  // namespace tavelo::app::panels
