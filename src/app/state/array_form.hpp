// The array sheet without its drawing: what it shows for the current choices and
// selection, and what its buttons do. The choices live in `App::forms.array`.
#pragma once

namespace tavelo::app {

class App;

namespace array_form {}  // namespace array_form
}  // namespace tavelo::app
