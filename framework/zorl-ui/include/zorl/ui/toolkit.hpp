// The GUI toolkit's types as the framework's interfaces name them. They are declared
// only: the layer that draws on the toolkit defines them.
#pragma once

namespace zorl::ui {

// A layout region of the toolkit: where a widget is placed and drawn.
struct Region;
// What a widget reports back for the frame: its rectangle and its hovered, focused and
// changed state.
struct Response;
// The toolkit's style: spacing, rounding and colours of its own widgets.
struct Style;
// The identifier under which the toolkit keeps a widget's memory between frames.
struct WidgetId;

}  // namespace zorl::ui
