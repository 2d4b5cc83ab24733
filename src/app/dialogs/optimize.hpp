// The optimise sewing order sheet: the stored proposal beside the order now, and the
// choice to take it or keep one's own.
#pragma once

#include "app/dialogs/sheet.hpp"

namespace tavelo::app::dialogs {

SheetBody optimize_sheet();

}  // namespace tavelo::app::dialogs
