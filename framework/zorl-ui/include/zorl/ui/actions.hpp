// Buttons with one look across the window, taken from the theme's tokens: framed text
// buttons in six looks, a link-like text button, icon buttons, rail buttons and the rail
// made of groups of them, plus the two readability rules that choose an ink for a
// ground. Nothing is kept between frames: a button reads last frame's response of its
// id and the focus from the toolkit, draws anew and answers its response.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zorl/commands/keymap.hpp"
#include "zorl/commands/registry.hpp"
#include "zorl/gui/style.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::actions {

using gui::Color;
using gui::Rect;
using gui::Vec2;

// What a text button is for. The values are the bytes callers pass around (toasts,
// footers, preference pages), so they are fixed.
enum class ButtonKind : std::uint8_t {
  DangerOutline = 2,
  DangerFill = 3,
  Secondary = 4,
  Primary = 5,
  Small = 6,
  SecondaryIf = 7,  // its flag is `button`'s `enabled`
  Ghost = 8,
  SmallSelected = 9,
  Selected = 10,
};
// The kind of a byte; Secondary for any byte outside 2 … 10.
ButtonKind button_kind(std::uint8_t byte);

// The colour scheme of a framed text button.
enum class ButtonLook : std::uint8_t { Plain, Primary, DangerFill, DangerOutline, Selected, Ghost };
ButtonLook look_of(ButtonKind kind);

enum class IconPresentation : std::uint8_t { Plain, Mirrored, Quiet, Bare };

struct IconItem {
  std::string icon;
  std::string label;  // the accessible label and published name
  std::optional<std::string> tooltip;  // none: the label
  bool selected = false;
};

struct RailItem {
  std::string icon;
  std::string caption;
  std::string key;      // identity, label and published name; empty: the caption
  std::string tooltip;  // empty: the key
  bool selected = false;
  bool show_caption = false;
};

// ---- the state a button's colours are chosen in ----

// Which of the toolkit's widget styles a state takes.
enum class StyleState : std::uint8_t { Noninteractive, Inactive, Hovered, Active };

struct ButtonState {
  bool enabled = true;   // the region is enabled
  bool live = false;     // a last response exists and the region is enabled
  bool hovered = false;
  bool focused = false;
  bool pressed = false;  // held with the pointer on it, or focused with Space or Enter down
  StyleState style = StyleState::Inactive;
  friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

struct ButtonColours {
  Color fill;
  Color ink;
  Color border;
  float border_width = 1;
  bool framed = true;  // false: no fill and no stroke (Ghost)
  friend bool operator==(const ButtonColours&, const ButtonColours&) = default;
};

// The colour choice itself: pure over the tokens (flat or bevelled by their bevel), the
// look, the state and the widget styles the flat look takes its border width from.
ButtonColours button_colours(const theme::Tokens& tokens, ButtonLook look, const ButtonState& state,
                             const gui::WidgetsVisuals& widgets);
// The state of the widget the region adds next, from last frame's response of its id.
ButtonState next_button_state(const Region& ui);

// What is handed to the toolkit button.
struct StyledButton {
  std::string text;
  ButtonColours colours;
  bool small = false;
  std::optional<gui::CornerRadii> radius;  // none: the region's inactive style
  Vec2 min_size;
};

// The toolkit button for a look with its colours for the state of the next widget;
// adds nothing.
StyledButton styled_button(const Region& ui, std::string_view text, ButtonLook look);
// Adds a built button; `exact` places it at exactly that size.
Response add_styled(Region& ui, const StyledButton& button, std::optional<Vec2> exact = std::nullopt);
// The widget `button` and `button_at` add: the kind's look and extras.
Response button_widget(Region& ui, std::string_view text, ButtonKind kind, std::optional<Vec2> exact = std::nullopt);

// A framed text button; `enabled` is SecondaryIf's flag and ignored by other kinds.
Response button(Region& ui, std::string_view text, ButtonKind kind, bool enabled = true);
// The same placed exactly on `rect`, in a form scope salted with `id_salt`.
Response button_at(Region& ui, std::string_view id_salt, const Rect& rect, std::string_view text, ButtonKind kind,
                   bool enabled = true);
// `button` of kind Primary, also published as "dialog:button:" and the text.
Response primary_button(Region& ui, std::string_view text);
// A frameless, link-like button published as "dialog:action:" and the text.
Response text_button(Region& ui, std::string_view text, bool enabled);
// "dialog:button:", the nearest form label, ":" and the text: the centre and the rect.
void publish_button(Region& ui, const Response& response, std::string_view text);
// The pointing hand over an enabled, hovered response.
void pointer_on_hover(Region& ui, const Response& response);

// An ink that reads on the fill: `on_accent` when it does, else the best of `on_accent`,
// `form_ink`, `tab_on_fill_dark` (earlier wins ties).
Color on_fill_ink(const theme::Tokens& tokens, Color fill);
// A text colour of the hue `tone` that reads on both `panel` and `dialog_body`: the tone
// or its first mix a quarter, half or three quarters toward `form_ink`, else `form_ink`.
Color tone_ink(const theme::Tokens& tokens, Color tone);

// ---- icon buttons ----

Response icon_button_presentation(Region& ui, const Rect& rect, std::string_view icon, std::string_view label,
                                  std::optional<Color> ink, IconPresentation presentation);
Response icon_button_at(Region& ui, const Rect& rect, std::string_view icon, std::string_view label);
Response quiet_icon_button_at(Region& ui, const Rect& rect, std::string_view icon, std::string_view label);
Response icon_button_with_id(Region& ui, const Rect& rect, WidgetId id, const IconItem& item);
Response rail_button(Region& ui, const Rect& rect, const RailItem& item);

// ---- the rail ----

// One row of a rail: the tool's command when the row is a tool, its icon, caption and tip.
struct RailRow {
  std::optional<std::string_view> tool_command;
  std::string_view icon;
  std::string_view caption;
  std::string_view tip;
};

// The command a row runs: the tool's, else "design.auto_digitize" for the "Auto" row
// and "object.new_patch" for any other.
std::string_view rail_command(const RailRow& row);
// The first chord of the command in the key map in its display form, "" when there is
// none; the hand tool's text says that Space held pans too.
std::string rail_shortcut(const commands::keymap::Keymap& keys, std::string_view command, bool windows);
// "tip  (shortcut)", "(shortcut)" for an empty tip, or the tip alone.
std::string rail_tooltip(std::string_view tip, std::string_view shortcut);
// The tip up to its first ':'.
std::string_view rail_key(std::string_view tip);
// The rail item of a row with its tooltip and key worked out.
RailItem rail_item(const RailRow& row, const commands::keymap::Keymap& keys, bool selected, bool show_caption, bool windows);

// Draws the rows in groups, a divider named "rail group" between groups, each row in a
// rect of `button_size`; `row` draws one of them.
using RailRowFn = std::function<void(Region& ui, const Rect& rect, const RailRow& row)>;
void rail_groups(Region& ui, std::span<const std::span<const RailRow>> groups, Vec2 button_size, const RailRowFn& row);

// One rail row drawn and, when clicked, its command run as the person's action with
// no parameters; whatever the registry answers is dropped.
template <class App>
Response rail_row(Region& ui, const Rect& rect, const RailRow& row, const commands::keymap::Keymap& keys,
                  const commands::registry::Registry<App>& registry, App& app, bool selected, bool show_caption,
                  bool windows = true) {
  const Response r = rail_button(ui, rect, rail_item(row, keys, selected, show_caption, windows));
  if (r.clicked) {
    const commands::registry::Json none = commands::registry::Json::object();
    (void)registry.run_inner(app, rail_command(row), none.get(), commands::registry::Origin::Window);
  }
  return r;
}

}  // namespace zorl::ui::actions
