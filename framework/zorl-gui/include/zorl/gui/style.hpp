// The layer's look records: the visual settings of its own widgets, windows, selections
// and text cursor (`Visuals`), and the whole `Style` around them (text styles, spacing,
// interaction, animation, scroll bars, wrapping). A context keeps one dark and one
// light style and a theme preference; the tokens of a theme turn into them here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "zorl/gui/geometry.hpp"
#include "zorl/theme/color.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::gui {

using theme::Color;

class Context;

enum class Theme : std::uint8_t { Dark, Light };
enum class ThemePreference : std::uint8_t { Dark, Light, System };

struct Stroke {
  float width = 0;
  Color color;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// How one state of a widget looks.
struct WidgetVisuals {
  Color bg_fill;          // the fill of a widget that is mostly fill (a check box)
  Color weak_bg_fill;     // the fill of a widget that may also show none (a button)
  Stroke bg_stroke;       // the outline
  CornerRadii corner_radius;
  Stroke fg_stroke;       // text and marks
  float expansion = 0;    // how far the widget grows past its rect in this state
  friend bool operator==(const WidgetVisuals&, const WidgetVisuals&) = default;
};

struct WidgetsVisuals {
  WidgetVisuals noninteractive;  // labels, separators, window frames
  WidgetVisuals inactive;        // interactive, not hovered
  WidgetVisuals hovered;
  WidgetVisuals active;          // held or being dragged
  WidgetVisuals open;            // a menu or combo box that is open
  friend bool operator==(const WidgetsVisuals&, const WidgetsVisuals&) = default;
};

struct Selection {
  Color bg_fill;
  Stroke stroke;
  friend bool operator==(const Selection&, const Selection&) = default;
};

struct Visuals {
  bool dark_mode = true;
  std::optional<Color> override_text_color;
  std::optional<Color> weak_text_color;
  WidgetsVisuals widgets;
  Selection selection;
  Color hyperlink_color;
  Color faint_bg_color;    // striped rows
  Color extreme_bg_color;  // text-field ground
  Color code_bg_color;
  Color warn_fg_color;
  Color error_fg_color;
  CornerRadii window_corner_radius;
  Color window_fill;
  Stroke window_stroke;
  CornerRadii menu_corner_radius;
  Color panel_fill;
  Stroke text_cursor;
  bool striped = false;

  // The layer's own default records.
  static Visuals dark();
  static Visuals light();
  friend bool operator==(const Visuals&, const Visuals&) = default;
};

enum class TextStyle : std::uint8_t { Small, Body, Monospace, Button, Heading };

// A font family by name ("" is the proportional family) at a size in points.
struct FontId {
  float size = 14;
  std::string family;
  friend bool operator==(const FontId&, const FontId&) = default;
};

enum class WrapMode : std::uint8_t { Extend, Wrap, Truncate };

struct ScrollStyle {
  float bar_width = 10;
  float handle_min_length = 12;
  float bar_inner_margin = 4;
  float bar_outer_margin = 0;
  bool floating = true;
  friend bool operator==(const ScrollStyle&, const ScrollStyle&) = default;
};

struct Spacing {
  Vec2 item_spacing{8, 3};
  Vec2 window_margin{6, 6};
  Vec2 button_padding{4, 1};
  Vec2 menu_margin{6, 6};
  float indent = 18;
  Vec2 interact_size{40, 18};  // the smallest size of an interactive widget
  float slider_width = 100;
  float text_edit_width = 280;
  float icon_width = 14;
  float icon_spacing = 4;
  float tooltip_width = 500;
  ScrollStyle scroll;
  friend bool operator==(const Spacing&, const Spacing&) = default;
};

struct Interaction {
  float resize_grab_radius_side = 5;
  float resize_grab_radius_corner = 10;
  float tooltip_delay = 0.5f;           // seconds of rest before a tooltip shows
  bool show_tooltips_only_when_still = true;
  bool selectable_labels = true;
  friend bool operator==(const Interaction&, const Interaction&) = default;
};

// The text of a number given the inclusive range of decimals the widget allows.
using NumberFormatter = std::function<std::string(double value, std::size_t min_decimals, std::size_t max_decimals)>;

// The fonts of the text styles a style starts with: small 9, body and button 12.5,
// monospace 12, heading 18 points. Made in style.cpp, so that filling the map is
// compiled once and not in every unit that reads a style.
std::map<TextStyle, FontId> default_text_styles();

struct Style {
  std::map<TextStyle, FontId> text_styles = default_text_styles();
  Spacing spacing;
  Interaction interaction;
  Visuals visuals = Visuals::dark();
  float animation_time = 1.0f / 12.0f;  // seconds
  std::optional<WrapMode> wrap_mode;    // none: wrap where the layout allows
  bool explanation_tooltips = false;
  // The text style drag values draw their number in when they name no font.
  TextStyle drag_value_text_style = TextStyle::Body;
  // The number text of drag values without a formatter of their own; none: number_text.
  // Shared, so that copying a style stays cheap and styles still compare.
  std::shared_ptr<const NumberFormatter> number_formatter;

  FontId font(TextStyle style) const;
  // The style's number text of a value.
  std::string number(double value, std::size_t min_decimals, std::size_t max_decimals) const;
  static Style dark();
  static Style light();
  friend bool operator==(const Style&, const Style&) = default;
};

// ---- the tokens of a theme in the toolkit ----

// The visual settings a token record gives, over the default dark or light record.
Visuals visuals_for(const theme::Tokens& tokens, bool dark);

// The hyperlink colour: the accent or its first mix toward `form_ink` that reads
// (4.5:1) on both `panel` and `dialog_body`, else the better ink for the harder ground.
Color hyperlink_color(const theme::Tokens& tokens);

// Installs a dark and a light member as the context's two styles (with the thread's
// colour-vision mode applied to each) and asks for a repaint.
void apply_pair(Context& ctx, const theme::Tokens& dark, const theme::Tokens& light);

// Sets the thread's dark flag from the context's current theme and installs the
// matching member as the custom tokens; answers whether that theme is dark.
bool sync_pair(Context& ctx, const theme::Tokens& dark, const theme::Tokens& light);

// Seconds a panel takes to move: the current style's animation time held to
// 0.12…0.16, or 0 when motion is reduced or the time is not a positive finite number.
float panel_motion_duration(const Context& ctx, bool reduce_motion);

}  // namespace zorl::gui
