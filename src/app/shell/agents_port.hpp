// What the agent bridge needs of the window, over the toolkit: repaints from any thread
// and after a delay, the input clock, pictures of the next rendered frame, the last
// frame's controls and the person's permission prompt; and the bridge's facts in the
// form the Agents preference page draws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/state/agents/agents_bridge.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/ui/agents.hpp"
#include "zorl/workflow_gui/capture.hpp"

namespace tavelo::app::shell {

class ToolkitPort final : public bridge_api::Port {
 public:
  explicit ToolkitPort(zorl::gui::Context& ctx) : ctx_(ctx) {}

  std::function<void()> waker() override;
  std::function<void()> errand_waker() override;
  void request_repaint_after(double seconds) override;
  double now() const override;
  void request_screenshot(std::function<void(bridge_api::Image)> done) override;
  void install_capture() override;
  std::optional<std::vector<bridge_api::Json>> controls() override;
  bridge_api::PromptAnswer confirm(const bridge_api::Prompt& prompt) override;

  // Hands the picture that arrived with this frame to every request made before it;
  // the frame's agents step calls it before the bridge serves.
  void deliver_screenshots();
  std::size_t screenshots_waiting() const { return waiting_.size(); }

 private:
  struct Waiting {
    std::uint64_t pass = 0;  // the frame that asked
    std::function<void(bridge_api::Image)> done;
  };
  // The frame the capture came in and the last frame whose tree it kept: a capture put
  // in during a frame holds only the part of that frame drawn after it.
  struct Frames {
    std::uint64_t installed = 0;
    std::uint64_t kept = 0;
  };
  zorl::gui::Context& ctx_;
  std::vector<Waiting> waiting_;
  std::optional<zorl::workflow::tree::TreeCapture> capture_;
  std::shared_ptr<Frames> frames_;
};

// The bridge's facts as the Agents page shows them.
zorl::ui::agents::AgentsFacts agents_facts(const bridge_api::Facts& facts);

}  // namespace tavelo::app::shell
