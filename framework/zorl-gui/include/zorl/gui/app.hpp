// What an application gives a host, slot by slot: a hook before each frame, the frame
// itself, a save hook, the exit hook, how often to save, the clear colour, whether the
// memory is kept between runs, and a hook that may rewrite the raw input.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "zorl/gui/context.hpp"
#include "zorl/gui/input.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/style.hpp"

namespace zorl::gui {

// The clear colour's four components, 0 to 1, straight alpha.
struct ClearColor {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
};

class FrameApp {
 public:
  virtual ~FrameApp() = default;
  // Before each frame, before its input reaches the toolkit.
  virtual void logic(Context& /*ctx*/) {}
  // The frame, drawn from the region that covers the window.
  virtual void ui(Region& root) = 0;
  // Saves the application's own state beside the memory.
  virtual void save(Memory& /*memory*/) {}
  virtual void on_exit() {}
  // Seconds between saves of the memory file.
  virtual double auto_save_interval() const { return 30.0; }
  virtual ClearColor clear_color(const Visuals& visuals) const;
  // Whether the memory file is read at start and written back.
  virtual bool persist_memory() const { return true; }
  // The memory file did not load (`why`) and was set aside, to `kept` when it could be
  // moved: told before the first frame, so that the application can tell the person.
  virtual void memory_set_aside(const std::filesystem::path& /*file*/,
                                const std::optional<std::filesystem::path>& /*kept*/, const std::string& /*why*/) {}
  // Work that other threads asked for with `Waker::errand`, done on the window's thread
  // between frames; true when it changed what the window shows, so a frame must follow.
  // Without errands of its own an application has every such wake-up drawn.
  virtual bool errands(Context& /*ctx*/) { return true; }
  // May add events to and remove events from the coming frame's raw input.
  virtual void raw_input_hook(Context& /*ctx*/, RawInput& /*raw*/) {}
};

// One frame of an application on a context, in slot order: the raw-input hook, logic,
// the frame. Both hosts run their frames through this.
FrameOutput run_app_frame(Context& ctx, FrameApp& app, RawInput raw);

}  // namespace zorl::gui
