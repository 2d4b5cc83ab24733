// The tutorials and samples sheet as the sheet host shows it.
#pragma once

#include "app/shell/frame.hpp"

namespace tavelo::app::shell {

// The sheet; a picked sample opens in a tab of `host`'s window.
SheetBody tutorials_sheet(Host& host);

}  // namespace tavelo::app::shell
