// Framed surfaces: every edge panel, bar, dialog, menu, popover, tooltip and pill takes
// its look from one preset, a `Container` of some kind built in the layout mode the
// application publishes each frame. From it come the frame (fill, stroke, radius,
// margins, shadow), the layer of a floating area, the popups of menus and popovers, and
// the window's edge panels. Everything here runs on the window's thread while a frame is
// drawn; nothing is remembered beyond the layout mode and the popups' open states.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "zorl/gui/combo.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/panels.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/style.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::container {

using gui::Rect;

// ---- frames ----

// Whole points per side, as a toolkit frame keeps them.
struct Margins {
  std::int8_t left = 0, right = 0, top = 0, bottom = 0;
  friend bool operator==(const Margins&, const Margins&) = default;
};

struct Shadow {
  std::int8_t offset_x = 0, offset_y = 0;
  std::uint8_t blur = 0, spread = 0;
  gui::Color color;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

// What a framed surface is drawn with. Colours are premultiplied.
struct FrameLook {
  gui::Color fill;
  float stroke_width = 0;
  gui::Color stroke_color;
  gui::CornerRadii radius;
  Margins inner, outer;
  Shadow shadow;
  friend bool operator==(const FrameLook&, const FrameLook&) = default;
};

enum class ContainerKind : std::uint8_t { Panel, Rail, Toolbar, Chrome, Dialog, Popover, Tooltip, Pill, Central };

// Regular: floating cards, rounded and shadowed. Compact: the edge panels tiled square
// against each other, neighbours sharing one border line. The application publishes it
// at the start of every frame, under "zorl_container_layout" in temporary memory.
struct LayoutMode {
  std::uint8_t value = 0;  // 0 regular, 1 compact

  static const LayoutMode Regular;
  static const LayoutMode Compact;

  // Replaces the published mode.
  void publish(gui::Context& ctx) const;
  // The published mode; none before the first publication (read as regular).
  static std::optional<LayoutMode> current(const gui::Context& ctx);

  friend bool operator==(const LayoutMode&, const LayoutMode&) = default;
};
inline constexpr LayoutMode LayoutMode::Regular{0};
inline constexpr LayoutMode LayoutMode::Compact{1};

// A result with the response of the frame, panel or popup it was drawn in.
template <class T>
struct InnerResponse {
  T inner;
  Response response;
};
template <>
struct InnerResponse<void> {
  Response response;
};

// A popup prepared for one frame (a menu or a popover); `show` consumes it.
struct BackingPopup {
  enum class Closing : std::uint8_t { OnClickOutside, OnAnyClick };

  WidgetId id;          // the open state lives under it, made from the anchor's id
  Rect anchor;          // the opener's rectangle
  bool toggle = false;  // the opener was clicked this frame (synthesised and keyboard clicks too)
  Closing closing = Closing::OnClickOutside;
  float gap = 0;        // between the anchor and the popup
  FrameLook frame;
  bool menu_style = false;       // a menu's rows run top-down as given, without a popover's form look
  std::optional<float> width;    // the content's width; none: as wide as it grows, at most the usual popover width

  // While open: the frame on a foreground area next to the anchor, the separator stroke
  // of the popup's region set, the content run on the popup's own surface, and the
  // popup region's rect published as "kit:popup". Answers the content's response (its
  // rect and hover), none while closed. A click on the opener toggles; the closing rule
  // closes it after this frame's clicks; Escape the content left closes it too.
  std::optional<Response> show(Region& ui, const std::function<void(Region&)>& content);
};

// The preset of one framed surface. A plain value, built per use.
struct Container {
  bool compact = false;
  ContainerKind kind = ContainerKind::Panel;

  // The kind in the layout mode published now.
  static Container make(const gui::Context& ctx, ContainerKind kind);

  // The kind's frame, filled with `fill`; inner margins are the caller's.
  FrameLook frame(const gui::Context& ctx, gui::Color fill) const;
  // The frame of menus and the command palette, whatever the mode.
  static FrameLook menu_frame();
  // The frame of backing tooltips: the tooltip frame on `dialog_body` with a
  // `dialog_border` stroke and margins 8, 8, 4, 4.
  static FrameLook tooltip_frame(const gui::Context& ctx);

  // A floating area on the kind's layer (the layer has no fade-in to switch off).
  gui::Area area(WidgetId id) const;
  // The menu popup of a button: toggled by it, closed by any click (inside once its
  // rows have seen it), the menu frame, no gap, rows top-down. The kind does not change it.
  BackingPopup menu(const Response& button) const;
  // A popover anchored to `anchor`: toggled by it, closed by a click outside, `space_4`
  // from it, on `control_fill` with a `border` stroke, `radius_xl` and `space_12` margins.
  BackingPopup popover(const Response& anchor) const;
  // An edge panel named `name` on `side` with the layer's defaults for the side; the
  // separator line is off for a compact Panel, Rail or Toolbar, whose stroke draws it.
  gui::EdgePanel edge(std::string_view name, gui::PanelSide side) const;

  // The frame drawn in `ui` at its cursor around `add`, which runs on the surface `id`.
  // Answers what `add` answered and the frame's response (its outer rect).
  template <class F>
  auto show_frame(Region& ui, WidgetId id, const FrameLook& look, F&& add) const;
  // The edge panel in `ui` with `look` (its rect the panel's strip), contents on `id`.
  template <class F>
  auto show_edge(Region& ui, WidgetId id, const gui::EdgePanel& panel, const FrameLook& look, F&& add) const;
  // What the edge panels of `ui` left, as the central panel with `look`, contents on `id`.
  template <class F>
  auto show_central(Region& ui, WidgetId id, const FrameLook& look, F&& add) const;
};

// Paints the frame around `content` grown by the inner margin: shadow, fill, stroke;
// answers that outer rect.
gui::Rect paint_frame(const gui::Painter& painter, const gui::Rect& content, const FrameLook& look);

// The stroke separator lines inside popups draw with: the tertiary border or 1 point of
// `dialog_rule`, its colour replaced by the first of `dialog_rule`, `dialog_border`,
// `border`, `form_dim` that stands out from `dialog_body` by 1.18:1 when it does not.
gui::Stroke separator_stroke(const theme::Tokens& tokens);

// The combo box; while its list is open the list's region gets the separator stroke
// before `content` fills it.
struct ShownCombo {
  Response response;   // the closed box
  bool shown = false;  // the list was shown this frame
};
ShownCombo show_combo(const gui::Combo& combo, Region& ui, const std::function<void(gui::ComboList&)>& content);

// Gives the widget's accessibility node `text` as its description unless it holds one,
// and as its label unless it is a label or has a label already. Nothing for a widget
// without a node this frame.
void describe_for_accessibility(gui::Context& ctx, const Response& response, std::string_view text);

bool is_open(const gui::Context& ctx, WidgetId popup);
void close(gui::Context& ctx, WidgetId popup);

// ---- backing tooltips ----
// Tooltips in the tooltip frame on the layer's tooltip layer, due after 0.3 s over the
// widget (moving or not) or at once within the grace after another; each answers the
// response it was given, so calls chain.

// Any content, while the widget is enabled.
Response backing_on_hover_ui(Region& region, const Response& response, const std::function<void(Region&)>& content);
// Describes the widget with `text` in every frame, then shows it while the widget is enabled.
Response backing_on_hover_text(Region& region, const Response& response, std::string_view text);
// Shows `text` while the widget is disabled; touches no accessibility node.
Response backing_on_disabled_hover_text(Region& region, const Response& response, std::string_view text);
// Shows the widget's tooltip in the tooltip frame when `open`, its labels not selectable.
void show_backing_tooltip(Region& region, const Response& response, bool open,
                          const std::function<void(Region&)>& content);
// The content of a text tooltip: one plain label wrapping at the style's tooltip width.
std::function<void(Region&)> tip_body(std::string_view text);

// ---- the pieces, over plain inputs ----

// Where a popup of `size` goes: `gap` below the anchor, left edges aligned; above it
// when it does not fit below and fits above; moved left (never past the screen's left
// edge) when it would leave the screen on the right.
gui::Vec2 popover_position(const Rect& anchor, gui::Vec2 size, const Rect& screen, float gap);

// What lies between a frame's allotted rect and its contents on each side: the outer
// margin, the stroke and the inner margin.
gui::Insets frame_insets(const FrameLook& look);

// The non-template cores of the show functions; each answers the frame's response.
Response show_frame_with(Region& ui, WidgetId id, const FrameLook& look, const std::function<void(Region&)>& add);
Response show_edge_with(Region& ui, WidgetId id, const gui::EdgePanel& panel, const FrameLook& look,
                        const std::function<void(Region&)>& add);
Response show_central_with(Region& ui, WidgetId id, const FrameLook& look, const std::function<void(Region&)>& add);

namespace show_detail {
template <class F, class Show>
auto collect(F&& add, Show&& show) {
  using R = std::invoke_result_t<F&, Region&>;
  if constexpr (std::is_void_v<R>) {
    return InnerResponse<void>{show([&](Region& ui) { add(ui); })};
  } else {
    std::optional<R> out;
    Response r = show([&](Region& ui) { out.emplace(add(ui)); });
    return InnerResponse<R>{std::move(*out), r};
  }
}
}  // namespace show_detail

template <class F>
auto Container::show_frame(Region& ui, WidgetId id, const FrameLook& look, F&& add) const {
  return show_detail::collect(std::forward<F>(add), [&](const std::function<void(Region&)>& run) {
    return show_frame_with(ui, id, look, run);
  });
}

template <class F>
auto Container::show_edge(Region& ui, WidgetId id, const gui::EdgePanel& panel, const FrameLook& look, F&& add) const {
  return show_detail::collect(std::forward<F>(add), [&](const std::function<void(Region&)>& run) {
    return show_edge_with(ui, id, panel, look, run);
  });
}

template <class F>
auto Container::show_central(Region& ui, WidgetId id, const FrameLook& look, F&& add) const {
  return show_detail::collect(std::forward<F>(add), [&](const std::function<void(Region&)>& run) {
    return show_central_with(ui, id, look, run);
  });
}

}  // namespace zorl::ui::container
