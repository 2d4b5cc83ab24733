// A lettering object's letters one by one: kerning the picked letter and stepping the
// pick through the letters.
#include "app/state/app.hpp"

namespace tavelo::app {

bool App::kern_picked(double) { return false; }

bool App::step_letters(int) { return false; }

}  // namespace tavelo::app
