// The window host: a GLFW window with an OpenGL 3.3 core context that runs an
// application's frames through the layer, renders them with the toolkit's OpenGL 3
// renderer, and waits for input in between, so an idle window draws nothing. It puts its
// window port (window_port.hpp) in the context. The only part of the layer that links
// GLFW, X11 and OpenGL.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "zorl/core/error.hpp"
#include "zorl/gui/app.hpp"
#include "zorl/gui/image.hpp"

namespace zorl::gui {

struct WindowOptions {
  std::string title = "zorl";
  Vec2 inner_size{1440, 920};     // points
  Vec2 min_inner_size{980, 640};  // points
  // The window's icon, RGBA rows from the top: X11 shows it, Wayland ignores it.
  std::optional<ColorImage> icon;
  bool decorated = true;
  bool take_focus = true;
  // A hidden window still runs its frames when asked to (screenshots, scripted runs).
  bool visible = true;
  // Window geometry and the layer's memory, read at start and written at the save
  // interval and at exit; none keeps nothing. The application chooses the place (never
  // its data folder).
  std::optional<std::filesystem::path> persistence_file;
  // Frames no closer than the screen's refresh. Off only to measure how fast frames can
  // be drawn.
  bool pace_frames = true;
};

// Builds the application once the window and its context exist.
using AppCreator = std::function<std::unique_ptr<FrameApp>(Context& ctx)>;

class WindowHost {
 public:
  explicit WindowHost(WindowOptions options) : options_(std::move(options)) {}

  // Opens the window and runs it until it closes; the system's light or dark choice is
  // followed while it runs. Without a display, or without OpenGL 3.3, it fails with one
  // sentence and opens nothing.
  core::Status run(const AppCreator& create);

 private:
  WindowOptions options_;
};

}  // namespace zorl::gui
