// The toolkit's types as the framework's interfaces name them: those of the toolkit
// layer (zorl-gui).
#pragma once

#include "zorl/gui/id.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/style.hpp"

namespace zorl::ui {

// A layout region of the toolkit: where a widget is placed and drawn.
using Region = gui::Region;
// What a widget reports back for the frame: its rectangle and its hovered, focused and
// changed state.
using Response = gui::Response;
// The toolkit's style: spacing, rounding and colours of its own widgets.
using Style = gui::Style;
// The identifier under which the toolkit keeps a widget's memory between frames.
using WidgetId = gui::WidgetId;

}  // namespace zorl::ui
