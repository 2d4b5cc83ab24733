// The window host's port: GLFW carries out decorations, minimise, maximise, restore and
// the maximised state; the close request goes back through the host; a move or resize
// is handed to the window manager when it offers one (EWMH), else the port moves or
// resizes the window itself from the pointer while the primary button stays down.
#pragma once

#include <functional>
#include <optional>

#include "zorl/gui/window_port.hpp"

struct GLFWwindow;

namespace zorl::gui {

class GlfwPort final : public WindowPort {
 public:
  struct Hooks {
    std::function<void()> close_requested;
    // The manager took the button's release: the toolkit must hear it from the host.
    std::function<void()> primary_released;
  };
  // `least_width` and `least_height` in screen coordinates: a resize of the port's own
  // stops there.
  GlfwPort(GLFWwindow* window, Hooks hooks, int least_width, int least_height);

  void decorated(bool on) override;
  void iconify() override;
  void maximize() override;
  void restore() override;
  bool is_maximized() const override;
  void close() override;
  void begin_move() override;
  void begin_resize(ResizeDirection direction) override;

  // Moves or resizes the window to where the pointer is now, while a move or resize of
  // the port's own runs; answers whether one still runs (the button is still down).
  bool follow_pointer();

 private:
  void begin(std::optional<ResizeDirection> direction);

  struct Follow {
    std::optional<ResizeDirection> direction;  // none: a move
    int pointer_x = 0, pointer_y = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int last_x = 0, last_y = 0, last_width = 0, last_height = 0;
  };

  GLFWwindow* window_;
  Hooks hooks_;
  int least_width_;
  int least_height_;
  std::optional<Follow> follow_;
};

// The window's place and size for a resize of `direction` by (dx, dy) from `x`, `y`,
// `width`, `height`, no smaller than the least size: the opposite edge stays put.
struct WindowBox {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const WindowBox&, const WindowBox&) = default;
};
WindowBox resized_box(const WindowBox& start, ResizeDirection direction, int dx, int dy, int least_width,
                      int least_height);

}  // namespace zorl::gui
