/*
 * Passes window requests to GLFW and runs moves and resizes, either through the X11 window manager
 * or on its own. begin() makes that choice: if the manager takes the request, nothing is left to
 * do here, otherwise the pointer and the window's box are recorded in follow_. From then on the
 * owner has to keep calling follow_pointer(), which works out each new box from that recorded
 * start and not from the previous step, so rounding or skipped calls don't add up. resized_box()
 * does the edge arithmetic without touching GLFW.
 */
#include "glfw_port.hpp"

#include <algorithm>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "x11_window.hpp"

namespace zorl::gui {

namespace {

// These are the direction codes of _NET_WM_MOVERESIZE, clockwise from the top left corner; the
// protocol fixes them, whatever the order of the enum.
long ewmh_direction(ResizeDirection d) {
  switch (d) {
    case ResizeDirection::NorthWest: return 0;
    case ResizeDirection::North: return 1;
    case ResizeDirection::NorthEast: return 2;
    case ResizeDirection::East: return 3;
    case ResizeDirection::SouthEast: return 4;
    case ResizeDirection::South: return 5;
    case ResizeDirection::SouthWest: return 6;
    case ResizeDirection::West: return 7;
  }
  return x11::moveresize_move;
}

bool moves_top(ResizeDirection d) {
  return d == ResizeDirection::North || d == ResizeDirection::NorthEast || d == ResizeDirection::NorthWest;
}
bool moves_bottom(ResizeDirection d) {
  return d == ResizeDirection::South || d == ResizeDirection::SouthEast || d == ResizeDirection::SouthWest;
}
bool moves_left(ResizeDirection d) {
  return d == ResizeDirection::West || d == ResizeDirection::NorthWest || d == ResizeDirection::SouthWest;
}
bool moves_right(ResizeDirection d) {
  return d == ResizeDirection::East || d == ResizeDirection::NorthEast || d == ResizeDirection::SouthEast;
}

}  // namespace

WindowBox resized_box(const WindowBox& start, ResizeDirection direction, int dx, int dy, int least_width,
                      int least_height) {
  // A window already below its least size is not made smaller still.
  const int least_w = std::min(std::max(least_width, 1), start.width);
  // The inner max keeps a least size of 0 or below from letting the window shrink to nothing.
  const int least_h = std::min(std::max(least_height, 1), start.height);
  int left = start.x, top = start.y, right = start.x + start.width, bottom = start.y + start.height;
  if (moves_top(direction)) top = std::min(top + dy, bottom - least_h);
  if (moves_bottom(direction)) bottom = std::max(bottom + dy, top + least_h);
  // Only the dragged edge is clamped, against the fixed one. With x 100, width 400 and least width
  // 200, a West drag of +300 gives min(400, 500 - 200) = 300, so the width stops at 200 and the
  // right edge stays at 500.
  if (moves_left(direction)) left = std::min(left + dx, right - least_w);
  if (moves_right(direction)) right = std::max(right + dx, left + least_w);
  return {left, top, right - left, bottom - top};
}

GlfwPort::GlfwPort(GLFWwindow* window, Hooks hooks, int least_width, int least_height)
    : window_(window), hooks_(std::move(hooks)), least_width_(least_width), least_height_(least_height) {}

void GlfwPort::decorated(bool on) { glfwSetWindowAttrib(window_, GLFW_DECORATED, on ? GLFW_TRUE : GLFW_FALSE); }

void GlfwPort::iconify() { glfwIconifyWindow(window_); }

void GlfwPort::maximize() { glfwMaximizeWindow(window_); }

void GlfwPort::restore() { glfwRestoreWindow(window_); }

bool GlfwPort::is_maximized() const { return glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) != 0; }

// Only passes the request on; the window stays open here.
void GlfwPort::close() {
  if (hooks_.close_requested) hooks_.close_requested();
}

void GlfwPort::begin_move() { begin(std::nullopt); }

void GlfwPort::begin_resize(ResizeDirection direction) { begin(direction); }

void GlfwPort::begin(std::optional<ResizeDirection> direction) {
  const std::optional<x11::RootPointer> at = x11::root_pointer();
  if (!at) return;  // not on an X server: the window stays where it is
  const long ewmh = direction ? ewmh_direction(*direction) : x11::moveresize_move;
  // A failed send falls through to the port's own following below.
  if (x11::manager_moves_windows() && x11::send_moveresize(window_, ewmh, *at)) {
    follow_.reset();
    if (hooks_.primary_released) hooks_.primary_released();
    return;
  }
  if (!at->primary_down) return;
  Follow f;
  f.direction = direction;
  f.pointer_x = at->x;
  f.pointer_y = at->y;
  glfwGetWindowPos(window_, &f.x, &f.y);
  glfwGetWindowSize(window_, &f.width, &f.height);
  // Starting equal to the recorded box, these make a first step with an unmoved pointer send
  // nothing to GLFW.
  f.last_x = f.x, f.last_y = f.y, f.last_width = f.width, f.last_height = f.height;
  follow_ = f;
}

bool GlfwPort::follow_pointer() {
  if (!follow_) return false;
  const std::optional<x11::RootPointer> at = x11::root_pointer();
  // On release, or when the pointer can't be read, the window stays where the last step put it.
  if (!at || !at->primary_down) {
    follow_.reset();
    return false;
  }
  Follow& f = *follow_;
  const int dx = at->x - f.pointer_x;
  const int dy = at->y - f.pointer_y;
  WindowBox box{f.x + dx, f.y + dy, f.width, f.height};
  if (f.direction) box = resized_box({f.x, f.y, f.width, f.height}, *f.direction, dx, dy, least_width_, least_height_);
  // Compared with what was last asked for, not with what the window reports, so a still pointer
  // sends no repeated requests. Place and size are checked apart: an East drag changes only the
  // size, a West drag both.
  if (box.x != f.last_x || box.y != f.last_y) glfwSetWindowPos(window_, box.x, box.y);
  if (box.width != f.last_width || box.height != f.last_height) glfwSetWindowSize(window_, box.width, box.height);
  f.last_x = box.x, f.last_y = box.y, f.last_width = box.width, f.last_height = box.height;
  return true;
}

}  // namespace zorl::gui
