// The import SVG and import stitch files sheets as the sheet host shows them.
#pragma once

#include "app/shell/frame.hpp"

namespace tavelo::app::shell {

SheetBody import_svg_sheet();
SheetBody import_files_sheet();

}  // namespace tavelo::app::shell
