// The software-update sheet as the sheet host shows it.
#pragma once

#include "app/shell/frame.hpp"
#include "app/state/documents/updates.hpp"

namespace tavelo::app::shell {

// The sheet; `host` closes the window for an install, `open` opens the download page.
SheetBody updates_sheet(Host& host, updates::Opener open = updates::open_web_page);

}  // namespace tavelo::app::shell
