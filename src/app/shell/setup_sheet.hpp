// The first-run setup sheet's drawing: the four pages and the footer, over the rules of
// app/state/setup.
#pragma once

#include "app/shell/frame.hpp"

namespace tavelo::app::shell {

zorl::ui::panel::WindowResponse setup_dialog(zorl::gui::Region& ui, App& app);
SheetBody setup_sheet();

}  // namespace tavelo::app::shell
