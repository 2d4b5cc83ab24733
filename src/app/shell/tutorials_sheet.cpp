/*
 * Builds the sheet that lists the tutorials beside the steps of the chosen one, with buttons that
 * open samples. The returned body carries an id, a title and a draw function that lays everything
 * out anew from the app's state on each call. The chosen row is kept in the sheet forms between
 * calls, while a pressed sample lives only in a local until the shell has returned.
 */
#include "app/shell/tutorials_sheet.hpp"

#include <optional>
#include <string>

#include "app/dialogs/sheet.hpp"
#include "app/shell/sheet_text.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/tutorials.hpp"
#include "ui/widgets.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

SheetBody tutorials_sheet(Host& host) {
  // Holds the host by reference, so the host must outlive the returned body.
  return {"tutorials", tutorials::sheet_title, [&host](gui::Region& ui, App& app) {
            const zorl::theme::Tokens t = zorl::theme::Tokens::get();
            // Empty unless a sample button is pressed during this call. It views the sample's text
            // without owning it, so that text must last until the pick below.
            std::optional<std::string_view> picked;
            const auto shown = dialogs::sheet_shell(
                ui, app, tutorials::sheet_title, "",
                [&](gui::Region& b) {
                  {
                    auto top = b.child(gui::Layout::across());
                    {
                      auto list = top->child(gui::Layout::down(), "tutorial_list");
                      const auto table = tutorials::table();
                      for (std::size_t i = 0; i < table.size(); ++i) {
                        // A click changes the index midway through the list. With row 0 chosen and
                        // row 2 clicked, row 0 is already drawn as chosen and row 2 as not, yet
                        // the right column shows tutorial 2 in this same call.
                        if (tavelo::ui::widgets::list_choice(*list, table[i].title, i == sheet_forms(app).tutorial, 240)
                                .clicked) {
                          sheet_forms(app).tutorial = i;
                        }
                      }
                    }
                    zui::sections::add_space(*top, 16.0f);
                    auto right = top->child(gui::Layout::down(), "tutorial_shown");
                    const tutorials::Tutorial& tutorial = tutorials::shown(sheet_forms(app).tutorial);
                    (void)sheet_text::label(*right, tutorial.title, {12.5f, "ui-semibold"}, t.text, true);
                    zui::sections::add_space(*right, 4.0f);
                    for (std::size_t i = 0; i < tutorial.steps.size(); ++i) {
                      auto step = right->child(gui::Layout::across());
                      {
                        // The number is drawn in an 18 by 18 square at the cursor, and the same
                        // size is then allocated in the row, so step texts start at one offset
                        // whatever the number's width.
                        const gui::Vec2 at = step->cursor();
                        auto cell = step->child_at(gui::Rect{at, {at.x + 18.0f, at.y + 18.0f}}, gui::Layout::down());
                        (void)sheet_text::body(*cell, tutorials::step_number(i), t.text_dim, false);
                      }
                      (void)step->allocate({18.0f, 18.0f}, gui::Sense::hover());
                      (void)sheet_text::body(*step, tutorial.steps[i], t.text, true);
                    }
                    zui::sections::add_space(*right, 8.0f);
                    if (zui::widgets::secondary_button(*right, tutorials::open_label(tutorial.sample)).clicked) {
                      picked = tutorial.sample;
                    }
                  }
                  zui::sections::add_space(b, 10.0f);
                  (void)zui::sections::divider(b, "hairline");
                  zui::sections::add_space(b, 8.0f);
                  (void)dialogs::heading(b, tutorials::all_samples);
                  auto row = b.child(gui::Layout::wrapping());
                  for (const std::string_view sample : tutorials::samples()) {
                    if (zui::widgets::secondary_button(*row, tutorials::sample_title(sample)).clicked) picked = sample;
                  }
                },
                [&](gui::Region& f) {
                  if (dialogs::primary(f, app, true, "Close")) app.close_sheet();
                });
            // Waits until the shell has finished drawing, so the app isn't changed by the pick
            // while the sheet still reads it.
            if (picked) tutorials::pick(app, host, *picked);
            return shown;
          }};
}

}  // namespace tavelo::app::shell
