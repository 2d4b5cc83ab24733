// The shape-editing tools' sheets as the sheet host shows them: Move by, Space by a gap,
// the guide sheet, the array sheet, Simplify curves, Upgrade curves and Offset. Each draws a model of app/state.
#pragma once

#include "app/shell/frame.hpp"

namespace tavelo::app::shell {

SheetBody move_by_sheet();
SheetBody spacing_sheet();
SheetBody guide_sheet();
SheetBody array_sheet();
SheetBody simplify_sheet();
SheetBody upgrade_sheet();
SheetBody offset_sheet();

}  // namespace tavelo::app::shell
