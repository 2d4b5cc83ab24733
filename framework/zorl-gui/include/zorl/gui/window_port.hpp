// The platform window as the framework's own title bar drives it: decorations, minimise,
// maximise and restore, the close request, and a move or resize that the person starts
// with the pointer. The window host installs its port in the context; a headless run has
// none unless a test gives it the recording fake.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorl::gui {

class Context;

// The eight directions a window is resized in, in this order.
enum class ResizeDirection : std::uint8_t { North, South, East, West, NorthEast, SouthEast, NorthWest, SouthWest };

// "north", "south", "east", "west", "north-east", "south-east", "north-west", "south-west".
std::string_view direction_name(ResizeDirection direction);

class WindowPort {
 public:
  virtual ~WindowPort() = default;
  // The system's frame and title bar on or off.
  virtual void decorated(bool on) = 0;
  virtual void iconify() = 0;
  virtual void maximize() = 0;
  // Back from maximised or minimised to the window's own size.
  virtual void restore() = 0;
  virtual bool is_maximized() const = 0;
  // Asks to close, as the system's close button does: the application sees the request
  // in its next frame and may cancel it (unsaved work).
  virtual void close() = 0;
  // The window follows the pointer while the primary button stays down.
  virtual void begin_move() = 0;
  // The edge or corner of `direction` follows the pointer while the primary button stays down.
  virtual void begin_resize(ResizeDirection direction) = 0;
};

// The port of the context's window, kept in its temporary memory under
// "zorl_window_port"; none when no host gave one. Replacing the memory drops it.
void set_window_port(Context& ctx, std::shared_ptr<WindowPort> port);
WindowPort* window_port(const Context& ctx);

// A port that carries nothing out: it records each call as one line ("decorated off",
// "iconify", "maximize", "restore", "close", "begin_move", "begin_resize north-east") and
// keeps the maximised and decorated flags the calls leave.
class FakeWindowPort final : public WindowPort {
 public:
  void decorated(bool on) override;
  void iconify() override;
  void maximize() override;
  void restore() override;
  bool is_maximized() const override { return maximized; }
  void close() override;
  void begin_move() override;
  void begin_resize(ResizeDirection direction) override;

  std::vector<std::string> calls;
  bool maximized = false;
  bool iconified = false;
  bool decorations = true;
};

}  // namespace zorl::gui
