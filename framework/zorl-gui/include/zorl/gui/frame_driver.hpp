// Test support: runs headless frames with scripted pointer, keys, text, paste, scroll,
// window focus and a fake clock, and returns per frame the responses by id, the shapes
// drawn (as given) and the repaints asked for; the accessibility tree is switched on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zorl/gui/app.hpp"
#include "zorl/gui/headless.hpp"

namespace zorl::gui {

struct FrameResult {
  std::uint64_t pass = 0;
  std::vector<Response> responses;  // in placing order
  std::vector<ClippedShape> shapes;
  FrameOutput output;
  const Response* response(WidgetId id) const;
  // The response or an all-false one (a widget that was not drawn).
  Response at(WidgetId id) const;
};

class FrameDriver {
 public:
  using Ui = std::function<void(Region&)>;
  explicit FrameDriver(HeadlessOptions options = {});
  Context& ctx() { return host_.ctx(); }
  HeadlessHost& host() { return host_; }

  // ---- input for the next frame ----
  FrameDriver& event(InputEvent e);
  FrameDriver& move_to(Vec2 pos);
  FrameDriver& press(PointerButton button = PointerButton::Primary);
  FrameDriver& release(PointerButton button = PointerButton::Primary);
  FrameDriver& key(Key key, bool pressed, Modifiers modifiers = {});
  FrameDriver& text(std::string text);
  FrameDriver& paste(std::string text);
  FrameDriver& scroll(Vec2 delta);
  FrameDriver& window_focus(bool focused);
  // Seconds the fake clock moves before the next frame (on top of one frame step).
  FrameDriver& wait(double seconds);

  // Runs one frame with the queued input.
  FrameResult frame(const Ui& ui);
  // Runs frames until `count` have run, each with nothing queued after the first.
  std::vector<FrameResult> frames(std::size_t count, const Ui& ui);
  // Three frames: a move to `pos`, the press, the release.
  std::vector<FrameResult> click(Vec2 pos, const Ui& ui, PointerButton button = PointerButton::Primary);
  // Two frames: the key down, then up.
  std::vector<FrameResult> tap(Key key, const Ui& ui, Modifiers modifiers = {});

 private:
  HeadlessHost host_;
  RawInput next_;
  std::optional<Vec2> pointer_;
  Modifiers modifiers_;
};

}  // namespace zorl::gui
