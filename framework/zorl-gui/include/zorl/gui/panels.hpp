// Edge panels and the central panel of a region. Each edge panel takes a strip off one
// side of what the region's earlier panels left, in the order they are shown in the
// frame; the central panel takes the rest. Left and right panels may be resizable by a
// grip on their inner edge, their widths kept in persisted memory; top and bottom ones
// are as tall as their contents. Window thread only, inside the frame being drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "zorl/gui/context.hpp"
#include "zorl/gui/region.hpp"

namespace zorl::gui {

enum class PanelSide : std::uint8_t { Left, Right, Top, Bottom };

// What lies between a panel's rect and its contents, per side.
struct Insets {
  float left = 0, right = 0, top = 0, bottom = 0;
  friend bool operator==(const Insets&, const Insets&) = default;
};

struct EdgePanel {
  WidgetId id;
  PanelSide side = PanelSide::Left;
  bool resizable = false;
  std::optional<float> default_size;  // width or height before anything was kept
  float min_size = 0;
  std::optional<float> exact_size;    // fixed; neither the grip nor the contents change it
  bool show_separator = true;         // a line between the panel and what lies inwards
  // How far the panel's frame reaches inwards past its strip (a border shared with the
  // neighbour inside); what the panel leaves is that much smaller, so the neighbour
  // does not paint over it.
  float inner_reach = 0;

  // The layer's defaults for the side: left and right resizable, 200 wide by default,
  // at least 96; top and bottom not resizable, as tall as their contents, at least 20.
  static EdgePanel on(PanelSide side, WidgetId id);

  bool horizontal() const { return side == PanelSide::Left || side == PanelSide::Right; }
};

inline constexpr float panel_default_width = 200;
inline constexpr float panel_min_width = 96;
inline constexpr float panel_min_height = 20;
// Half the width of the grip across a resizable panel's inner edge.
inline constexpr float panel_grip_radius = 4;

// Paints what lies behind a panel's contents once its rect is known.
using PanelBackground = std::function<void(const Painter& painter, const Rect& panel)>;

struct PanelShown {
  Rect rect;       // the strip the panel took
  Response grip;   // the resize grip (an empty response when not resizable)
};

// The rect the region's panels have left this frame.
Rect panel_rest(const Region& ui);

// Shows the edge panel on the region: its strip of the rest, `background` painted
// behind contents run in the strip less `insets`, the separator on the inner edge and
// the grip when resizable. At most `background_shapes` shapes of the background are kept.
PanelShown show_edge_panel(Region& ui, const EdgePanel& panel, const Insets& insets, const PanelBackground& background,
                           const std::function<void(Region&)>& contents, std::size_t background_shapes = 8);

// The rest of the region as its central panel; what is left after it is empty.
Rect show_central_panel(Region& ui, WidgetId id, const Insets& insets, const PanelBackground& background,
                        const std::function<void(Region&)>& contents, std::size_t background_shapes = 8);

// The width a resizable panel keeps; none before it was first shown.
std::optional<float> kept_panel_width(const Context& ctx, WidgetId panel);

}  // namespace zorl::gui
