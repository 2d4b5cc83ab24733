// The saved styles card: one button per saved style that fits the object, the name box
// that saves the object's settings, and the settings clipboard's buttons. The body only
// reports what was asked; the requests are carried out after it in the same frame.
#include <string>
#include <vector>

#include "app/properties/cards.hpp"
#include "app/state/properties/properties_saved.hpp"
#include "app/state/properties/properties_state.hpp"
#include "app/state/properties/selection_edits.hpp"
#include "design/object.hpp"
#include "ui/widgets.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/menu.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"
#include "ops/copy_settings.hpp"

namespace tavelo::app::properties {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace kit = tavelo::ui::widgets;

namespace {

// The display text of a command's first key chord; empty when it has none.
std::string chord_text(const App& app, std::string_view id) {
  // Looks the chord up in the keymap at each call, so the tooltip follows the current binding.
  if (const auto chord = app.keymap.shortcut(id)) return chord->display(true);
  return {};
}

// An empty text attaches no tooltip, which covers commands that have no shortcut.
void tip(Region& ui, const gui::Response& r, const std::string& text) {
  if (!text.empty()) (void)zui::container::backing_on_hover_text(ui, r, text);
}

SavedRequests body(Region& ui, App& app, const SavedList& list, std::span<const Style> allowed) {
  SavedRequests out;
  zui::sections::add_space(ui, 2.0f);
  (void)zui::widgets::faint(
      ui, "Reusable settings. Built-in styles first, then yours: right-click one of yours to overwrite or delete it.");
  {
    auto styles = ui.child(gui::Layout::wrapping());
    // The filter yields positions in the full list, not in the filtered one, so the same `i`
    // serves both the lookup and the ownership test. With styles 0, 2 and 5 listed, the third
    // button still reads entry 5.
    for (const std::size_t i : listed_styles(list, allowed)) {
      const production::SavedStyle& s = list.styles[i];
      const gui::Response r = zui::widgets::secondary_button(*styles, s.name);
      (void)zui::container::backing_on_hover_text(*styles, r, design::style_label(s.style));
      if (r.clicked) out.apply = s;
      // Styles that are not the person's own stop here with just a button, so they can be applied
      // but get no menu for overwriting or deleting.
      if (!list.own(i)) continue;
      const std::vector<zui::menu::Item> items{
          zui::menu::Item::action("overwrite", "Overwrite with these settings", ""),
          [] {
            // Built in a small function because the danger mark has to be set on the item after it
            // is made, while the list itself is constant.
            zui::menu::Item del = zui::menu::Item::action("delete", "Delete", "");
            del.danger = true;
            return del;
          }(),
      };
      const zui::menu::MenuOutput menu = zui::menu::Menu::context_items_output(ui.ctx(), r, items);
      // Compared with the ids given to the items above, not with their labels. An id changed in
      // one place only would make its menu entry do nothing.
      if (menu.chosen && menu.chosen->id == "overwrite") out.overwrite = s.name;
      if (menu.chosen && menu.chosen->id == "delete") out.remove = s.name;
    }
  }
  {
    auto name = ui.child(gui::Layout::across());
    zui::fields::TextBox box;
    box.width = 170.0f;
    box.hint = "Name these settings";
    (void)zui::widgets::text_box(*name, properties_state(app).new_style_name, box);
    // Worked out after the text box, so its label and enabled state follow the name as typed in
    // this frame.
    const SaveButton save = save_button(list, properties_state(app).new_style_name);
    // The click counts only while the button is enabled; the paste button below follows the same
    // rule.
    out.save = kit::secondary_button_if(*name, save.label(), save.enabled).clicked && save.enabled;
  }
  {
    auto clip = ui.child(gui::Layout::wrapping());
    const gui::Response copy = zui::widgets::secondary_button(*clip, "Copy settings");
    tip(*clip, copy, chord_text(app, "edit.copy_settings"));
    out.copy = copy.clicked;
    const bool can_paste = copied_settings(app).has_value();
    const gui::Response paste = kit::secondary_button_if(*clip, "Paste settings", can_paste);
    tip(*clip, paste, chord_text(app, "edit.paste_settings"));
    out.paste = paste.clicked && can_paste;
    const gui::Response take = zui::widgets::secondary_button(*clip, "Take settings from…");
    tip(*clip, take, "Then click the object whose settings this one should have");
    out.take = take.clicked;
  }
  zui::sections::add_space(ui, 6.0f);
  return out;
}

}  // namespace

void saved_styles_card(Region& ui, App& app, ObjectId id) {
  const design::EmbObject* object = app.front.design.get(id);
  // Must come before the first use of the object. An unknown id, or a shape made of plain
  // stitches, gets no card.
  if (object == nullptr || std::holds_alternative<design::Stitches>(object->shape)) return;
  const SavedList list = saved_list(app.library);
  const std::span<const Style> allowed = object->allowed_styles();
  const std::optional<SavedRequests> requests = zui::widgets::card_with(
      ui, "card_saved", "Saved styles", "", false, [&](Region& inner) { return body(inner, app, list, allowed); });
  // Carried out only after the card is drawn, since the body still reads the object's allowed
  // styles and the list while it runs. Without a result from the card, nothing is applied.
  if (requests) apply_saved(app, id, *requests);
}

}  // namespace tavelo::app::properties
