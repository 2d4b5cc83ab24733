// The workflow driver's port over the toolkit: `ToolkitFrame` edits one frame's raw input
// in the raw-input hook and reads the toolkit's state from the frame before; `ToolkitPort`
// is the window and the process for the whole run. Window thread.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/input.hpp"
#include "zorl/workflow/port.hpp"
#include "zorl/workflow/script.hpp"
#include "zorl/workflow_gui/capture.hpp"

namespace zorl::workflow::port {

// The toolkit's key for a script's; none for keys the toolkit has no key for (the
// clipboard keys become clipboard events instead).
std::optional<gui::Key> toolkit_key(script::Key key);
// A script's modifiers on this layer: "command" is Ctrl and the Mac command key is none.
gui::Modifiers toolkit_modifiers(const script::Modifiers& modifiers);
// The toolkit's events for one of the driver's (none for a key the toolkit lacks and for
// a clipboard key's release).
std::vector<gui::InputEvent> toolkit_events(const Event& event);

// One frame, made in the raw-input hook before the toolkit sees the input and used only
// during that call. While a screenshot asked for by an earlier frame has not come, the
// frame keeps the window painting even when hidden.
class ToolkitFrame final : public Frame {
 public:
  ToolkitFrame(gui::Context& ctx, gui::RawInput& raw);

  void drop_person_input() override;
  void add(Event event) override;
  void add_dropped_file(const std::filesystem::path& path) override;
  // The picture the raw input carries; it stays there for the toolkit's other readers.
  std::optional<Image> take_screenshot() override;

  Interaction interaction() const override;
  std::optional<std::uint64_t> focused() const override;
  bool editing_text() const override;

  void repaint() override;
  void repaint_after(double seconds) override;
  void request_screenshot() override;

 private:
  gui::Context& ctx_;
  gui::RawInput& raw_;
};

class ToolkitPort final : public Port {
 public:
  explicit ToolkitPort(gui::Context& ctx) : ctx_(ctx) {}

  double now() const override;
  void install_capture() override;
  std::vector<tree::Control> controls() const override;
  // The toolkit takes a press and its release as a click however long apart, so there is
  // no limit to raise.
  void raise_click_time(double seconds) override;
  std::function<void()> waker() const override;
  void error(std::string_view text) override;
  [[noreturn]] void exit(int status) override;

 private:
  gui::Context& ctx_;
  std::optional<tree::TreeCapture> capture_;
};

}  // namespace zorl::workflow::port
