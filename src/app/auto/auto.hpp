// The auto-digitize sheet as the window draws it: the first screen, the two columns with
// the colour list, thread picker and part card, the footer, and the small blocks the
// columns share. Each draws from the front document's sheet state and the stored options
// and writes only what it shows.
#pragma once

#include <optional>
#include <string_view>

#include "app/dialogs/sheet.hpp"
#include "app/state/core/app.hpp"
#include "base/rgb.hpp"
#include "design/records.hpp"
#include "production/palettes.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::app {
namespace auto_ {

// The sheet of kind AutoDigitize as the sheet host shows it.
dialogs::SheetBody auto_sheet();

// The sheet for one frame: its step, header band, body and footer.
zorl::ui::panel::WindowResponse auto_dialog(zorl::gui::Region& ui, App& app);
// The first screen, without artwork: the drop area and the kind of artwork.
void auto_start(zorl::gui::Region& ui, App& app);

// The right-hand column: kind of artwork, finished width, patch, colours, background,
// words, stitches and what is worth knowing.
void auto_settings_column(zorl::gui::Region& ui, App& app);
// The found colours with their threads, the merge rows and, while open, the thread picker.
void colour_list(zorl::gui::Region& ui, App& app);
// What the thread picker reports this frame.
struct PickerAnswer {
  std::optional<design::Thread> thread;
  bool close = false;
};
PickerAnswer thread_picker(zorl::gui::Region& ui, App& app, Rgb colour, const production::Palette& chart);

// The left-hand column: the preview panel, its views, the figures, the part card and the
// artwork's name.
void auto_preview_column(zorl::gui::Region& ui, App& app);

// The title in "ui-semibold" at 12.5 points, then 2 points of space.
void section(zorl::gui::Region& ui, std::string_view title);
// A wrapping row of the title and an info mark carrying the note, then 2 points of space.
void section_with_note(zorl::gui::Region& ui, std::string_view title, std::string_view note);
// A colour dot size x size points, outlined in `control_border`.
void chip(zorl::gui::Region& ui, Rgb colour, float size);
// The twill-colour row: the chip of the colour and the sentence naming its nearest thread.
void patch_row(zorl::gui::Region& ui, Rgb colour);

}  // namespace auto_
}  // namespace tavelo::app
