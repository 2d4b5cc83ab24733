/*
 * Drives a UI closure through a headless host one frame at a time, as a person's input would. The
 * input calls only queue events; the next frame() hands the whole queue to the host, runs the
 * closure and gathers what that pass left in the context. The pointer position and the modifiers
 * carry over between calls, so a press lands where the last move_to() went.
 */
#include "zorl/gui/frame_driver.hpp"

#include <utility>

namespace zorl::gui {

namespace {

class LambdaApp final : public FrameApp {
 public:
  explicit LambdaApp(const FrameDriver::Ui& ui) : ui_(ui) {}
  void ui(Region& root) override { ui_(root); }

 private:
  // A reference, not a copy: the callable must outlive the adapter, which frame() keeps on its own
  // stack.
  const FrameDriver::Ui& ui_;
};

}  // namespace

// The pointer leads into this result's own list, so it lasts no longer than that list.
const Response* FrameResult::response(WidgetId id) const {
  for (const Response& r : responses) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

Response FrameResult::at(WidgetId id) const {
  const Response* r = response(id);
  if (r != nullptr) return *r;
  Response none;
  none.id = id;
  return none;
}

FrameDriver::FrameDriver(HeadlessOptions options) : host_(options) {
  host_.ctx().set_recording(true);
  host_.ctx().set_accessibility(true);  // tests look controls up in the tree
}

FrameDriver& FrameDriver::event(InputEvent e) {
  next_.events.push_back(std::move(e));
  return *this;
}

FrameDriver& FrameDriver::move_to(Vec2 pos) {
  pointer_ = pos;
  return event(event::PointerMoved{pos});
}

FrameDriver& FrameDriver::press(PointerButton button) {
  return event(event::PointerButton{pointer_.value_or(Vec2{}), button, true, modifiers_});
}

FrameDriver& FrameDriver::release(PointerButton button) {
  return event(event::PointerButton{pointer_.value_or(Vec2{}), button, false, modifiers_});
}

FrameDriver& FrameDriver::key(Key key, bool pressed, Modifiers modifiers) {
  // Kept for later presses, releases and scrolls as well, until another key() replaces them. After
  // tap() with Ctrl, a following press() still carries Ctrl.
  modifiers_ = modifiers;
  return event(event::Key{key, key, pressed, false, modifiers});
}

FrameDriver& FrameDriver::text(std::string text) { return event(event::Text{std::move(text)}); }
FrameDriver& FrameDriver::paste(std::string text) { return event(event::Paste{std::move(text)}); }
FrameDriver& FrameDriver::scroll(Vec2 delta) { return event(event::Scroll{delta, modifiers_}); }
FrameDriver& FrameDriver::window_focus(bool focused) { return event(event::WindowFocus{focused}); }

FrameDriver& FrameDriver::wait(double seconds) {
  host_.advance(seconds);
  return *this;
}

FrameResult FrameDriver::frame(const Ui& ui) {
  LambdaApp app(ui);
  FrameResult out;
  // The exchange leaves the queue empty, so an event is delivered once.
  out.output = host_.run_frame(app, std::exchange(next_, {}));
  out.pass = ctx().pass();
  out.responses = ctx().last_responses();
  out.shapes = ctx().take_recorded();
  return out;
}

// Queued events reach the first of these frames; the others run without new input.
std::vector<FrameResult> FrameDriver::frames(std::size_t count, const Ui& ui) {
  std::vector<FrameResult> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(frame(ui));
  return out;
}

std::vector<FrameResult> FrameDriver::click(Vec2 pos, const Ui& ui, PointerButton button) {
  std::vector<FrameResult> out;
  // Move, press and release get a frame each: result 0 shows the hover, 1 the press, 2 the
  // release.
  move_to(pos);
  out.push_back(frame(ui));
  press(button);
  out.push_back(frame(ui));
  release(button);
  out.push_back(frame(ui));
  return out;
}

std::vector<FrameResult> FrameDriver::tap(Key k, const Ui& ui, Modifiers modifiers) {
  std::vector<FrameResult> out;
  key(k, true, modifiers);
  out.push_back(frame(ui));
  key(k, false, modifiers);
  out.push_back(frame(ui));
  return out;
}

}  // namespace zorl::gui
