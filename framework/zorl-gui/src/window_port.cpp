/*
 * Files one window port in the context's memory under a fixed key, so code holding the context can
 * reach the window through it. The fake port stands in for a window: it sets flags and appends
 * each call as text, in call order.
 */
#include "zorl/gui/window_port.hpp"

#include "zorl/gui/context.hpp"

namespace zorl::gui {

namespace {

WidgetId port_key() { return WidgetId::named("zorl_window_port"); }

}  // namespace

std::string_view direction_name(ResizeDirection direction) {
  switch (direction) {
    case ResizeDirection::North: return "north";
    case ResizeDirection::South: return "south";
    case ResizeDirection::East: return "east";
    case ResizeDirection::West: return "west";
    case ResizeDirection::NorthEast: return "north-east";
    case ResizeDirection::SouthEast: return "south-east";
    case ResizeDirection::NorthWest: return "north-west";
    case ResizeDirection::SouthWest: return "south-west";
  }
  // Reached only by a value that is none of the eight directions.
  return "north";
}

void set_window_port(Context& ctx, std::shared_ptr<WindowPort> port) {
  // A null port clears the entry, after which window_port answers null.
  if (!port) {
    ctx.memory().remove_temp(port_key());
    return;
  }
  ctx.memory().lasting<std::shared_ptr<WindowPort>>(port_key()) = std::move(port);
}

WindowPort* window_port(const Context& ctx) {
  const auto* port = ctx.memory().find_temp<std::shared_ptr<WindowPort>>(port_key());
  // A borrowed pointer: the caller gets no share in the ownership, so it should not outlive the
  // stored port.
  return port == nullptr ? nullptr : port->get();
}

void FakeWindowPort::decorated(bool on) {
  decorations = on;
  calls.emplace_back(on ? "decorated on" : "decorated off");
}

void FakeWindowPort::iconify() {
  iconified = true;
  calls.emplace_back("iconify");
}

void FakeWindowPort::maximize() {
  maximized = true;
  calls.emplace_back("maximize");
}

void FakeWindowPort::restore() {
  // Clears both flags, whichever of them was set.
  maximized = iconified = false;
  calls.emplace_back("restore");
}

void FakeWindowPort::close() { calls.emplace_back("close"); }

void FakeWindowPort::begin_move() { calls.emplace_back("begin_move"); }

void FakeWindowPort::begin_resize(ResizeDirection direction) {
  // NorthEast is logged as "begin_resize north-east".
  calls.push_back("begin_resize " + std::string(direction_name(direction)));
}

}  // namespace zorl::gui
