#include "app/shell/agents_port.hpp"

#include <utility>

#include <nlohmann/json.hpp>

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

std::function<void()> ToolkitPort::waker() {
  // The toolkit's waker outlives the window: once the host has gone it does nothing.
  const gui::Waker waker = ctx_.waker();
  return [waker] { waker.wake(); };
}

std::function<void()> ToolkitPort::errand_waker() {
  // A request wakes the window for its errands: a read is answered without a frame.
  const gui::Waker waker = ctx_.waker();
  return [waker] { waker.errand(); };
}

void ToolkitPort::request_repaint_after(double seconds) { ctx_.request_repaint_after(seconds); }

double ToolkitPort::now() const { return ctx_.time(); }

void ToolkitPort::request_screenshot(std::function<void(bridge_api::Image)> done) {
  waiting_.push_back({ctx_.pass(), std::move(done)});
  ctx_.request_screenshot();
  ctx_.request_repaint();
  // A minimised window draws no frames: the picture and its hand-over need two more.
  static const gui::ViewportCommand paint = gui::viewport::PaintWhileHidden{};
  ctx_.send_viewport(paint);
}

void ToolkitPort::deliver_screenshots() {
  const std::optional<gui::ColorImage>& shot = ctx_.screenshot();
  if (!shot || waiting_.empty()) return;
  // Only requests of an earlier frame: a picture of this frame's drawing comes later.
  std::vector<Waiting> later;
  std::vector<Waiting> now;
  for (Waiting& w : waiting_) (w.pass < ctx_.pass() ? now : later).push_back(std::move(w));
  waiting_ = std::move(later);
  for (Waiting& w : now) {
    bridge_api::Image image;
    image.width = static_cast<std::uint32_t>(shot->width);
    image.height = static_cast<std::uint32_t>(shot->height);
    image.rgba = shot->rgba;
    // The host reads every alpha as 255 already; a picture from elsewhere is made so.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    w.done(std::move(image));
  }
}

void ToolkitPort::install_capture() {
  if (capture_) return;
  capture_ = zorl::workflow::tree::TreeCapture::install(ctx_);
  frames_ = std::make_shared<Frames>(Frames{ctx_.pass(), 0});
  // The context owns the hook and outlives every call of it.
  const gui::Context* ctx = &ctx_;
  ctx_.add_output_hook([frames = frames_, ctx](const gui::FrameOutput&, const gui::AccessTree&) {
    if (ctx->accessibility()) frames->kept = ctx->pass();
  });
}

std::optional<std::vector<bridge_api::Json>> ToolkitPort::controls() {
  if (!capture_) return std::nullopt;
  if (!capture_->has_tree() || frames_->kept <= frames_->installed) {
    // The next frame is drawn whole with the tree on.
    ctx_.request_repaint();
    return std::nullopt;
  }
  std::vector<bridge_api::Json> out;
  for (const zorl::workflow::tree::Control& c : capture_->controls()) out.emplace_back(c.to_json());
  return out;
}

bridge_api::PromptAnswer ToolkitPort::confirm(const bridge_api::Prompt& prompt) {
  const zui::agents::AgentAsk ask{prompt.command, prompt.label, prompt.help, prompt.agent,
                                  prompt.app,     prompt.params, prompt.ask,  prompt.shown_at};
  return zui::agents::agent_confirm(ctx_, ask);
}

zui::agents::AgentsFacts agents_facts(const bridge_api::Facts& facts) {
  zui::agents::AgentsFacts out;
  out.activity.reserve(facts.activity.size());
  for (const bridge_api::ActivityLine& line : facts.activity) {
    out.activity.push_back({line.when, line.what, line.outcome, line.tone});
  }
  out.listening = facts.listening;
  out.error = facts.error;
  out.token_file = facts.token_file;
  out.mcp_server = facts.mcp_server;
  out.waiting = facts.waiting;
  out.note = facts.note;
  out.connections = facts.connections;
  return out;
}

}  // namespace tavelo::app::shell
