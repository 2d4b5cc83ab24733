// What the window port asks of X11 itself, beyond GLFW: the pointer on the root window
// and the window manager's interactive move and resize (_NET_WM_MOVERESIZE). Kept out
// of the other sources, whose names Xlib's macros would clash with.
#pragma once

#include <array>
#include <optional>
#include <vector>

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

// Copies parts of the window's back buffer to the window without a swap
// (GLX_MESA_copy_sub_buffer), so the back buffer keeps what was drawn into it from frame
// to frame and only the parts a frame changed travel to the X server.
class BufferCopy {
 public:
  // None when the window's display does not offer it. The window's context is current.
  static std::optional<BufferCopy> of(GLFWwindow* window);
  // The parts {x, y, width, height} in pixels, y from the bottom as OpenGL counts; false
  // when the server refused one.
  bool operator()(const std::vector<std::array<int, 4>>& parts) const;

 private:
  using Copy = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
  BufferCopy(void* display, unsigned long drawable, Copy copy) : display_(display), drawable_(drawable), copy_(copy) {}
  void* display_;
  unsigned long drawable_;
  Copy copy_;
};

}  // namespace zorl::gui::x11
