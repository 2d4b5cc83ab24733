// The bars and panels round the canvas: the tool rail and its snap controls, the app bar,
// the timeline with the sew-out player and the design's figures, and the small pieces
// the panels share. Each draws from the state every frame and keeps nothing of its own;
// the pure models and apply steps they call live in the state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/core/app.hpp"
#include "zorl/commands/menu.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::design {
struct EmbObject;
}

namespace tavelo::app::panels {

// ---- shared pieces ----

// Counts with a comma before every group of three digits: 0, 999, 1,000, 12,345.
std::string format_thousands(std::uint64_t count);
// The bars' separator: a 13 x 20 point box with a 1-point line down its middle in `border`.
void vsep(zorl::gui::Region& row);
// The icon of the object's kind painted into `rect`: lettering and hand-placed stitches by
// their glyphs, everything else by its stitch style.
// A one-line text of the bars in the body font, standing centred down a control's height
// so that it reads level with the fields and buttons beside it; hints are "form_dim".
zorl::gui::Response bar_text(zorl::gui::Region& row, std::string_view text, zorl::gui::Color colour);
zorl::gui::Response bar_hint(zorl::gui::Region& row, std::string_view text);
// A control's hover text on the toolkit's backing; nothing for an empty text.
void bar_tip(zorl::gui::Region& row, const zorl::gui::Response& r, std::string_view text);
// The application's check row placed straight in a bar's row, with its hover text: the
// kit's check box opens a child region, which in a wrapping row takes all the room left
// below it and so stands higher than the fields beside it.
zorl::gui::Response bar_check(zorl::gui::Region& row, bool& value, std::string_view label, std::string_view tip);
void kind_icon(zorl::gui::Context& ctx, const zorl::gui::Painter& painter, const zorl::gui::Rect& rect,
               const design::EmbObject& object, zorl::gui::Color colour);

// ---- the tool rail and snap controls ----

// The panel "rail": one button per canvas tool and the two sheet buttons, each running its
// command.
void tool_rail(zorl::gui::Region& ui, App& app);
// The snap switch and the snap-target menu, inside another bar's row.
void snap_controls(zorl::gui::Region& row, App& app);

// ---- the app bar ----

// What the app bar keeps between frames on the window: the menus as last shown (a pick is
// looked up in what the person saw) and the rows picked there, run at the next frame's
// menu step.
struct AppBarMemory {
  zorl::commands::menu::MenuBar menu_bar;
  std::vector<zorl::commands::menu::Pick> picks;
};
// The panel "title": brand, file and history buttons, menus, document tabs, the end items.
void app_bar(zorl::gui::Region& ui, App& app, Host& host, AppBarMemory& memory);

// ---- the timeline and the sew-out player ----

// The panel "timeline": the player, the figures' chips, a separator and the appearance switch.
void timeline(zorl::gui::Region& ui, App& app);
// The light/dark switch at the timeline's right end.
void appearance_switch(zorl::gui::Region& row, App& app);
// The sew-out player inside the timeline's left-to-right row; `n` is the plan's needle points.
void player(zorl::gui::Region& row, App& app, std::size_t n);

// One statistic chip of the timeline.
struct StatResponse {
  bool clicked = false;
  bool hovered = false;
};
StatResponse stat(zorl::gui::Region& row, std::string_view value, std::string_view label, std::string_view tip,
                  bool clickable);
float stat_width(zorl::gui::Region& row, std::string_view value, std::string_view label);

// ---- the options bar ----

// The panel "options": the active tool's title and settings, the fields of the selection
// for the tools that edit it, the point kind, the snaps and the thread swatches; changes
// made in a frame reach every selected object the tool could have made.
void options_bar(zorl::gui::Region& ui, App& app);
// The fill style dropdown of the Fill and Shapes tools.
void area_style_picker(zorl::gui::Region& row, App& app);

// ---- the point fields ----

// The Points tool's fields for what is picked in the first selected object.
void node_fields(zorl::gui::Region& row, App& app, bool inches);
// The tightest-bend readout of the selection, with the satin warning when it applies.
void curvature_readout(zorl::gui::Region& row, App& app, bool inches);

// ---- the geometry fields ----

// The Select tool's fields for a selection: place, size, turn, mirror and line it up,
// its array, the next Duplicate's step, or a linked offset's settings.
void geometry_fields(zorl::gui::Region& row, App& app, bool inches);

// ---- the stitch, width and direction sections ----

void stitches_section(zorl::gui::Region& row, App& app, bool inches);
void width_section(zorl::gui::Region& row, App& app, bool inches);
void direction_fields(zorl::gui::Region& row, App& app, bool inches);

}  // namespace tavelo::app::panels
