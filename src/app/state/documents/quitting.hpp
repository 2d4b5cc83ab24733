// Closing the window: the questions about unsaved work before the window or a tab
// closes, their answers, and the window's exit steps, which leave a recovery copy of every
// design still changed.
#pragma once

#include "app/state/core/app.hpp"

namespace tavelo::app {

// The frame's close request: the questions about unsaved work, or, after a termination
// signal, closing at once with the exit steps to keep the copies.
void close_request(App& app, Host& host);
// Quitting from inside the window (the Quit command and its key, the palette, an update's
// install): the same questions as the window's close button, one per changed design, and
// the window closes only once every one is answered.
void request_quit(App& app, Host& host);
// Asks about the next changed design not answered yet; once every one is, the designs not
// saved lose their changes and the window closes.
void continue_quit(App& app, Host& host);
// The unsaved-changes question's answer, for the quit or the closing tab it was asked for.
void answer_discard(App& app, DiscardAnswer answer, Host& host);
// The window's exit steps, run once when it closes.
void on_exit(App& app);

}  // namespace tavelo::app
