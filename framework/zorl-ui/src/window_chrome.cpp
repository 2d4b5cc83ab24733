/*
 * Gives a window without system decorations its drag area, caption buttons and resize edges, and
 * turns pointer input on them into window commands. Input becomes a WindowAction, command()
 * translates that against the window's present state, and send() hands the result to the context's
 * window port. The mode decides what is live: Custom has all three, Inset only the drag area,
 * System none. Each input function sends its command itself and also returns the action, so a
 * caller must not send it a second time. The exception is TitleDoubleClick, which has no command
 * and is left to the caller.
 */
#include "zorl/ui/window_chrome.hpp"

#include <string>
#include <string_view>

#include "zorl/gui/layers.hpp"
#include "zorl/look/glyphs.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::window_chrome {

namespace {
namespace chrome_detail {

using gui::Color;
using gui::Vec2;
using Kind = WindowAction::Kind;

constexpr float button_width = 46;
// Three times 46 is 138. Both kept_free and caption_buttons use it, so the space a title bar
// leaves free matches the space the buttons cover.
constexpr float buttons_width = 3 * button_width;
constexpr float edge_depth = 5;
constexpr float corner_side = 10;

// One caption button. The name is both the id's text and the published target, so renaming one
// changes the widget's identity as well as the name it is looked up by.
struct CaptionButton {
  std::string_view name;  // the published name, also the id's text
  int glyph;              // of paint_glyph_scaled
  Kind kind;
};
// Drawn from left to right in this order, which puts Close against the right end of the bar.
constexpr CaptionButton caption_order[] = {
    {"window:minimize", 0, Kind::Minimize},
    {"window:maximize", 1, Kind::ToggleMaximize},
    {"window:close", 2, Kind::Close},
};

std::string_view caption_label(Kind kind, bool maximized) {
  switch (kind) {
    case Kind::Minimize: return ui_text::tr_by_id("ui.window_minimize");
    case Kind::ToggleMaximize: return ui_text::tr_by_id(maximized ? "ui.window_restore" : "ui.window_maximize");
    default: return ui_text::tr_by_id("ui.close");
  }
}

// The button's fill for its state, none when it shows the bar through.
std::optional<Color> caption_fill(const theme::Tokens& t, Kind kind, const Response& r) {
  // "Pressed" is the pointer held down on the button; moved off it, the hover look is gone too.
  const bool pressed = r.held && r.contains_pointer;
  // Keyboard focus lights a button just as hovering does, so the one reached by Tab can be told
  // from its neighbours.
  const bool lit = r.hovered || r.has_focus;
  if (kind == Kind::Close) {
    if (pressed) return theme::mix(t.form_error, t.form_ink, 0.12);
    if (lit) return t.form_error;
    return std::nullopt;
  }
  if (pressed) return t.app_bar_hover_subtle;
  if (lit) return t.app_bar_hover_button;
  return std::nullopt;
}

}  // namespace chrome_detail
}  // namespace

// Custom keeps 138 free for the caption buttons. System breaks out to the empty result at the end,
// as the window's own frame carries the buttons there.
KeptFree kept_free(TitleBar mode) {
  switch (mode) {
    case TitleBar::Inset: return {76, 0};
    case TitleBar::Custom: return {0, chrome_detail::buttons_width};
    case TitleBar::System: break;
  }
  return {};
}

void apply(TitleBar mode, gui::Context& ctx) {
  switch (mode) {
    // Inset sends nothing and leaves the decorations as they are; the other two modes switch them
    // off or on explicitly, so changing between those two works in both directions.
    case TitleBar::Inset: return;
    case TitleBar::Custom: send(ctx, {WindowCommand::Kind::Decorations, false}); return;
    case TitleBar::System: send(ctx, {WindowCommand::Kind::Decorations, true}); return;
  }
}

void send(gui::Context& ctx, const WindowCommand& command) {
  gui::WindowPort* port = gui::window_port(ctx);
  // Without a port the command is dropped silently, so callers need not test for one.
  if (port == nullptr) return;
  using K = WindowCommand::Kind;
  switch (command.kind) {
    case K::Close: port->close(); return;
    case K::StartDrag: port->begin_move(); return;
    case K::BeginResize: port->begin_resize(command.direction); return;
    // Switching off either Minimized or Maximized ends in the same restore call.
    case K::Minimized: command.on ? port->iconify() : port->restore(); return;
    case K::Maximized: command.on ? port->maximize() : port->restore(); return;
    case K::Decorations: port->decorated(command.on); return;
  }
}

bool is_maximized(const gui::Context& ctx) {
  const gui::WindowPort* port = gui::window_port(ctx);
  // No port counts as not maximized.
  return port != nullptr && port->is_maximized();
}

// Translates an action at the moment of the call: ToggleMaximize asks for the opposite of the
// state the window is in now, so a command should be sent at once and not stored. A
// TitleDoubleClick gives nullopt.
std::optional<WindowCommand> WindowAction::command(const gui::Context& ctx) const {
  using K = WindowCommand::Kind;
  switch (kind) {
    case Kind::Minimize: return WindowCommand{K::Minimized, true};
    case Kind::ToggleMaximize: return WindowCommand{K::Maximized, !is_maximized(ctx)};
    case Kind::Close: return WindowCommand{K::Close};
    case Kind::StartDrag: return WindowCommand{K::StartDrag};
    // The true only fills the place before the direction; send() does not read it for a resize.
    case Kind::Resize: return WindowCommand{K::BeginResize, true, direction};
    case Kind::TitleDoubleClick: return std::nullopt;
  }
  return std::nullopt;
}

// Makes a rectangle of the title bar move the window. It reports at most one action a frame, and a
// double click is tested before a drag so that it is not taken for the start of a move.
std::optional<WindowAction> drag_area(Region& ui, const Rect& rect, TitleBar mode) {
  using chrome_detail::Kind;
  if (mode == TitleBar::System) return std::nullopt;
  gui::Context& ctx = ui.ctx();
  const WidgetId id = ui.id().with("zorl_window_drag_area");
  // No Tab stop: the window is moved with the pointer or the system's own keys.
  const Response r = ui.interact(id, rect, gui::Sense{true, true, false});
  gui::AccessNode& node = ctx.publish_node(id, gui::Role::Unknown);
  node.label = std::string(ui_text::tr_by_id("ui.window_move"));
  node.disabled = false;
  node.bounds = rect;
  registry::publish_rect("window:drag", rect);

  std::optional<WindowAction> action;
  if (r.double_clicked) {
    action = WindowAction::of(mode == TitleBar::Custom ? Kind::ToggleMaximize : Kind::TitleDoubleClick);
  } else if (r.drag_started && ctx.pointer_down(gui::PointerButton::Primary)) {
    action = WindowAction::of(Kind::StartDrag);
  }
  // A TitleDoubleClick, the double click in Inset mode, is returned without being sent.
  if (action && (action->kind == Kind::ToggleMaximize || action->kind == Kind::StartDrag)) {
    if (const auto command = action->command(ctx)) send(ctx, *command);
  }
  return action;
}

std::optional<WindowAction> caption_buttons(Region& ui, const Rect& rect, TitleBar mode) {
  using namespace chrome_detail;
  if (mode != TitleBar::Custom) return std::nullopt;
  gui::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get();
  // Read once before the loop, so that the glyph and the label agree on the state within a frame.
  const bool maximized = is_maximized(ctx);
  std::optional<WindowAction> action;
  // Laid out from the right end: in a bar ending at 800 the buttons start at 662, 708 and 754. A
  // bar narrower than 138 would have them begin left of its own start.
  float left = rect.max.x - buttons_width;
  for (const CaptionButton& b : caption_order) {
    const Rect cell{{left, rect.min.y}, {left + button_width, rect.max.y}};
    left += button_width;
    const WidgetId id = ui.id().with(b.name);
    const Response r = ui.interact(id, cell, gui::Sense::clicks());
    const std::optional<Color> fill = caption_fill(t, b.kind, r);
    if (fill) ui.painter().rect_filled(cell, {}, *fill);
    // The filled Close button needs an ink chosen against its fill; the others keep the bar's text
    // colour even when lit.
    const Color ink = fill && b.kind == Kind::Close ? actions::on_fill_ink(t, *fill) : t.app_bar_text;
    look::glyphs::paint_glyph_scaled(ui.painter(), b.glyph, maximized, gui::centre_of(cell), {1, ink}, 1);

    const std::string_view label = caption_label(b.kind, maximized);
    gui::AccessNode& node = ctx.publish_node(id, gui::Role::Button);
    node.label = std::string(label);
    node.disabled = false;
    node.focusable = true;
    node.clickable = true;
    node.bounds = cell;
    registry::publish_target(b.name, cell);
    container::backing_on_hover_text(ui, r, label);
    if (r.clicked) action = WindowAction::of(b.kind);
  }
  // Sent only after the loop, so that all three buttons are painted and published in this frame
  // before the window is minimized, resized or closed.
  if (action) {
    if (const auto command = action->command(ctx)) send(ctx, *command);
  }
  return action;
}

// The four edges, 5 deep, come first and the four corners, 10 by 10, after them. Edges run the
// full length and so overlap the corners: the point (2, 2) from the top left lies in North, West
// and NorthWest. For content of 800 by 600, SouthEast spans (790, 590) to (800, 600).
std::array<ResizeZone, 8> resize_zones(const Rect& content) {
  using chrome_detail::corner_side;
  using chrome_detail::edge_depth;
  using gui::CursorIcon;
  const float l = content.min.x, t = content.min.y, r = content.max.x, b = content.max.y;
  return {{
      {{{l, t}, {r, t + edge_depth}}, ResizeDirection::North, CursorIcon::ResizeVertical},
      {{{l, b - edge_depth}, {r, b}}, ResizeDirection::South, CursorIcon::ResizeVertical},
      {{{l, t}, {l + edge_depth, b}}, ResizeDirection::West, CursorIcon::ResizeHorizontal},
      {{{r - edge_depth, t}, {r, b}}, ResizeDirection::East, CursorIcon::ResizeHorizontal},
      {{{l, t}, {l + corner_side, t + corner_side}}, ResizeDirection::NorthWest, CursorIcon::ResizeNwSe},
      {{{r - corner_side, t}, {r, t + corner_side}}, ResizeDirection::NorthEast, CursorIcon::ResizeNeSw},
      {{{l, b - corner_side}, {l + corner_side, b}}, ResizeDirection::SouthWest, CursorIcon::ResizeNeSw},
      {{{r - corner_side, b - corner_side}, {r, b}}, ResizeDirection::SouthEast, CursorIcon::ResizeNwSe},
  }};
}

std::optional<WindowAction> resize_edges(gui::Context& ctx, TitleBar mode) {
  // A maximized window has no edges to drag, and in the other modes this code leaves resizing to
  // the system.
  if (mode != TitleBar::Custom || is_maximized(ctx)) return std::nullopt;
  std::optional<ResizeDirection> taken;
  const auto zones = resize_zones(ctx.screen_rect());
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const ResizeZone& zone = zones[i];
    gui::Area area;
    // The zone's index tells the eight ids apart, so the order of the array must stay the same
    // from frame to frame or a drag would change zones.
    area.id = WidgetId{}.with_all(std::string_view("zorl_resize_edge"), i);
    area.position = zone.rect.min;
    area.order = gui::Order::Foreground;
    area.size = gui::size_of(zone.rect);
    gui::show_area(ctx, area, [&](Region& region) {
      // Drags only: a zone is no Tab stop.
      const Response r = region.allocate(gui::size_of(zone.rect), gui::Sense{false, true, false});
      if (r.hovered || r.held || r.dragged) ctx.set_cursor(zone.cursor);
      // If several overlapping zones start a drag in one frame, the last one wins, and as the
      // corners follow the edges that is the corner.
      if (r.drag_started && ctx.pointer_down(gui::PointerButton::Primary)) taken = zone.direction;
    });
  }
  if (!taken) return std::nullopt;
  const WindowAction action = WindowAction::resize(*taken);
  if (const auto command = action.command(ctx)) send(ctx, *command);
  return action;
}

}  // namespace zorl::ui::window_chrome
