// The restore sheet's drawing: a card per recovery copy with its fabric square and, once
// the background job has made it, its preview; the intro, the notes and the two answers.
#pragma once

#include "app/shell/frame.hpp"

namespace tavelo::app::shell {

zorl::ui::panel::WindowResponse recover_dialog(zorl::gui::Region& ui, App& app, Host& host);
SheetBody restore_sheet(Host& host);

}  // namespace tavelo::app::shell
