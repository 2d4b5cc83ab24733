// What the window port asks of X11 itself, beyond GLFW: the pointer on the root window
// and the window manager's interactive move and resize (_NET_WM_MOVERESIZE). Kept out
// of the other sources, whose names Xlib's macros would clash with.
#pragma once

#include <optional>

struct GLFWwindow;

namespace zorl::gui::x11 {

// The pointer in root-window pixels and whether the primary button is down.
struct RootPointer {
  int x = 0;
  int y = 0;
  bool primary_down = false;
};

// None when GLFW does not run on an X server.
std::optional<RootPointer> root_pointer();

// Whether a live window manager lists _NET_WM_MOVERESIZE in _NET_SUPPORTED: its
// supporting check window must still exist, as a manager that died leaves its list behind.
bool manager_moves_windows();

// EWMH directions: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom,
// 6 bottom-left, 7 left, 8 move.
inline constexpr long moveresize_move = 8;

// Gives up the pointer grab the press made and asks the manager to move or resize the
// window from the pointer's place with button 1; false when no request could be sent.
bool send_moveresize(GLFWwindow* window, long direction, const RootPointer& at);

}  // namespace zorl::gui::x11
