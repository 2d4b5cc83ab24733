// The shape-editing tools' small sheets as the sheet host shows them: Move by, Space by a
// gap and the guide sheet. Each draws a model of app/state.
#pragma once

#include "app/shell/frame.hpp"

namespace tavelo::app::shell {

SheetBody move_by_sheet();
SheetBody spacing_sheet();
SheetBody guide_sheet();

}  // namespace tavelo::app::shell
