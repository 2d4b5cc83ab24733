// The sheets on the road from a design to production as the sheet host shows them: export
// for machine, the machine's limits, threads and needles, personalise, the library with
// its thread charts, and the patch sheet. Each draws a model of app/state.
#pragma once

#include "app/shell/frame.hpp"

namespace tavelo::app::shell {

SheetBody export_sheet();
SheetBody limits_sheet();
SheetBody threads_sheet();
SheetBody personalize_sheet();
SheetBody library_sheet();
SheetBody patch_sheet();

// After the sheets are drawn each frame: an edit of the library waiting on the threads
// sheet is written once no text box of it has the keyboard or the sheet is gone.
void after_sheets(App& app, Host& host);

}  // namespace tavelo::app::shell
