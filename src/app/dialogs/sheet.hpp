// The application's sheet shell and the small pieces sheet bodies share: the header band
// with the kind's icon, the intro line, the scrolling body and the footer; the primary
// button that Return drives; the one-shot autofocus; headings, notes and info marks.
#pragma once

#include <functional>
#include <string_view>

#include "app/state/core/app.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/ui/panel.hpp"

namespace tavelo::app::dialogs {

using SheetPart = std::function<void(zorl::gui::Region&)>;

// A sheet's contents as the sheet host shows them: the window's icon and title and its
// body for this frame. Sheets register themselves as they are built; a kind with none
// closes as soon as it opens.
struct SheetBody {
  std::string_view icon;
  std::string_view title;
  std::function<zorl::ui::panel::WindowResponse(zorl::gui::Region&, App&)> body;
};

// The sheet of the open kind for one frame: header band (its close button closes the
// sheet; the rest of this frame's sheet is still drawn), the intro line when not empty,
// the body in the sheet's scroll area, the footer laid out from the right. Writes the
// frame's `dialogs::DialogLayout`. Answers nothing the host acts on: sheets close by
// writing the kind.
zorl::ui::panel::WindowResponse sheet_shell(zorl::gui::Region& ui, App& app, std::string_view title,
                                            std::string_view intro, const SheetPart& body, const SheetPart& footer);
// The same for a sheet that says whether its header has the close button; one without it
// still closes on Escape and a click outside, as the sheet host decides.
zorl::ui::panel::WindowResponse sheet_shell(zorl::gui::Region& ui, App& app, std::string_view title,
                                            std::string_view intro, bool closable, const SheetPart& body,
                                            const SheetPart& footer);

// The sheet's primary button, disabled unless `enabled`; true when it was clicked, or
// when it is the first enabled one drawn in a frame in which Return counts.
bool primary(zorl::gui::Region& ui, App& app, bool enabled, std::string_view text);

// Gives the keyboard to the response's widget once after a sheet opened.
void autofocus(zorl::gui::Region& ui, App& app, const zorl::gui::Response& response);


// What the last sheet shell found of its body's width, kept under `layout_id()`.
struct DialogLayout {
  float width = 0.0f;     // the width the body was given
  float overflow = 0.0f;  // how much wider its content turned out (0 when it fits)
  friend bool operator==(const DialogLayout&, const DialogLayout&) = default;
};
// The id of the text "dialog-layout".
zorl::gui::WidgetId layout_id();

// A label of the toolkit's kind in a font and colour of its own, announced as a label:
// wrapped at the available width when `wrap`, else one line.
zorl::gui::Response text_label(zorl::gui::Region& ui, std::string_view text, const zorl::gui::FontId& font,
                               zorl::gui::Color colour, bool wrap);
// 2 points of space, then the text in "ui-semibold" at 12.5 points.
zorl::gui::Response heading(zorl::gui::Region& ui, std::string_view text);
// A heading followed by an info mark carrying the note, in a wrapping row.
void heading_with_note(zorl::gui::Region& ui, std::string_view title, std::string_view note);
// A top-aligned row: the icon of `glyph` in `colour`, then the text wrapping at 12.5 points.
void note(zorl::gui::Region& ui, std::string_view glyph, zorl::gui::Color colour, std::string_view text);
// The "info" icon at 12.5 points in `text_dim`; the text is its tooltip and accessible label.
zorl::gui::Response info(zorl::gui::Region& ui, std::string_view text);

}  // namespace tavelo::app::dialogs
