// The keyboard focus as sheets open and close, and what leaving a sheet frees.
#pragma once

namespace tavelo::app {
class App;
class Host;

namespace sheets {

// Before and after drawing the sheets: when the open kind differs from the one seen,
// remembers the focus a first sheet found, hands it back (in two frames) once no sheet
// is left, frees the restore sheet's previews when it is left, and arms the one-shot
// autofocus. Nothing happens while the kind stays, so calling it twice is harmless.
void track_dialog_focus(App& app, Host& host);

}  // namespace sheets
}  // namespace tavelo::app
