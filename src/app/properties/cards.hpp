// The properties panel beside the canvas, drawn every frame into the side panel "props":
// nothing selected shows the Design or the Production tab, one object its own cards,
// several objects the shared cards. Each drawing step reads the front document afresh,
// draws with the framework's controls and Tavelo's kit, and hands what the person did
// to the pure apply steps of the state in the same frame; nothing is kept between
// frames but what the toolkit's memory and the application state keep.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/properties/properties.hpp"
#include "design/params/params.hpp"
#include "design/records.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"

namespace zorl::ui::widgets {
struct Param;
}

namespace tavelo::app::properties {

using zorl::gui::Region;

// ---- the panel frame, arrange, combine and notices ----

// The whole panel: one vertical scroll area per document ("properties" and the
// document's id), then the view the selection's length chooses.
void properties_panel(Region& ui, App& app);
// The arrange, combine and sequence cards of several objects, each running its
// requests after it is drawn.
void arrange_cards(Region& ui, App& app);
// A warning line and an outcome line of a card body.
void warn(Region& ui, std::string_view text);
void outcome(Region& ui, std::string_view text);

// ---- the one-object view, shape and style cards ----

// The one object selected: its header, role section or card stack, and their edits.
void object_properties(Region& ui, App& app);
// The tile of every style offered; the style clicked this frame, if any.
std::optional<Style> style_tiles(Region& ui, std::span<const Style> styles, std::optional<Style> current);

// ---- stitch settings rows, density steps and the summary ----

// The rows of one style over a working copy; what a button asked for.
SettingsAction settings_rows(Region& ui, Style style, bool centre_line, DirectionMode direction, Params& params,
                             std::span<const design::Thread> threads, bool inches, const Mixed& mixed,
                             Mixed& touched, std::optional<bool> guides, const std::optional<BorderBend>& border);
// The density steps of a fill or satin; true when a step was picked this frame.
bool spacing_steps(Region& ui, Style style, Params& params);

// A number row over a copy of `value` held to the row's allowed range, and an angle row
// over a copy reduced to a half turn either way. The field pulls a value outside its
// range in as soon as it is drawn and reports that as a change, and a row in inches reads
// back its three decimals; so `value` is written only when the person changed the row
// to something it doesn't already hold, or entered anything in a row shown as mixed.
// True when written.
bool held_param(Region& ui, double& value, const zorl::ui::widgets::Param& param, bool inches, bool mixed);
bool held_angle(Region& ui, double& value, const zorl::ui::widgets::Param& param, bool mixed);

// ---- satin rows and spacing by width ----

// The rows `settings_rows` draws for a satin, with how its stitch direction is set.
SettingsAction satin_rows(Region& ui, bool centre_line, DirectionMode direction, Params& params, bool inches,
                          const Mixed& mixed, Mixed& touched, std::optional<bool> guides,
                          const std::optional<BorderBend>& border);
// The width-to-spacing chart and its rows; true when a spacing changed this frame.
bool auto_spacing_rows(Region& ui, design::params::AutoSpacing& spacing, bool inches);

// ---- underlay, applique and multi-selection cards ----

// The underlay layers, edited in place; true when "Show stages" was clicked.
bool underlay_rows(Region& ui, std::vector<design::params::UnderlayLayer>& layers, bool inches, bool show_stages);
// The applique stages, edited in place; true when cut-line export was asked for.
bool applique_rows(Region& ui, design::params::Applique& applique, bool inches);
// The heading, group members, thread, stitch type and stitch settings cards of several
// objects; false when a group member was picked and the panel stops for this frame.
bool multi_selection(Region& ui, App& app);

// ---- thread and sequence cards ----

// The thread card of the selection, applying a pick.
void thread_card(Region& ui, App& app);
// The sequence card of the object at `index` of the front design, applying its edits.
void sequence_card(Region& ui, App& app, std::size_t index);

// ---- lettering and saved styles cards ----

// The lettering card of the text object with this id, its write-back and requests.
void lettering_card(Region& ui, App& app, ObjectId id);
// The saved styles card of the object with this id, and its requests.
void saved_styles_card(Region& ui, App& app, ObjectId id);

// ---- the Design and Production tabs ----

void design_tab_ui(Region& ui, App& app);
void production_tab_ui(Region& ui, App& app);

}  // namespace tavelo::app::properties
