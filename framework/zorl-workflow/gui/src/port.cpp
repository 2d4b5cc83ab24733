/*
 * Joins the workflow driver to the toolkit: script events go into a frame's raw input, and what
 * the toolkit made of them comes back as plain values. A ToolkitFrame wraps the context and raw
 * input of a single frame, and its edits count because they happen before the toolkit reads that
 * input. ToolkitPort holds what outlasts a frame, such as the clock, the tree capture and the
 * waker. A screenshot spans several frames, so its pending flag lives in the context's memory,
 * where request_screenshot sets it, the ToolkitFrame constructor reads it and take_screenshot
 * clears it.
 */
#include "zorl/workflow_gui/port.hpp"

#include <chrono>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "zorl/gui/id.hpp"
#include "zorl/workflow/flags.hpp"

namespace zorl::workflow::port {

namespace {
namespace port_detail {

// Whether a screenshot a frame asked for has yet to come; kept with the context, so every
// frame of the run sees it.
const gui::WidgetId screenshot_pending = gui::WidgetId::named("zorl_workflow_screenshot_pending");

// Picks out the events that drop_person_input removes. Touch, clipboard events and accessibility
// requests are not listed, so they stay in the frame.
bool person_input(const gui::InputEvent& e) {
  return std::holds_alternative<gui::event::Text>(e) || std::holds_alternative<gui::event::Key>(e) ||
         std::holds_alternative<gui::event::ModifiersChanged>(e) ||
         std::holds_alternative<gui::event::PointerMoved>(e) || std::holds_alternative<gui::event::PointerButton>(e) ||
         std::holds_alternative<gui::event::PointerGone>(e) || std::holds_alternative<gui::event::Scroll>(e) ||
         std::holds_alternative<gui::event::WindowFocus>(e);
}

gui::Vec2 point(ScreenPos p) { return {p.x, p.y}; }

gui::PointerButton button_of(Button b) {
  return b == Button::Secondary ? gui::PointerButton::Secondary : gui::PointerButton::Primary;
}

gui::AccessAction action_of(Action a) {
  switch (a) {
    case Action::Click: return gui::AccessAction::Click;
    case Action::Focus: return gui::AccessAction::Focus;
    case Action::ScrollIntoView: return gui::AccessAction::ScrollIntoView;
  }
  return gui::AccessAction::Click;
}

// The request holds for one frame, so it has to be sent again in each frame that should paint.
void paint_while_hidden(gui::Context& ctx) {
  // Copied from a made value: g++ 12 misreads the variant built in place as half made.
  static const gui::ViewportCommand paint = gui::viewport::PaintWhileHidden{};
  ctx.send_viewport(paint);
}

}  // namespace port_detail
}  // namespace

// Gives nothing for keys without a counterpart, such as F21, and for the clipboard keys, which
// toolkit_events handles before it calls this.
std::optional<gui::Key> toolkit_key(script::Key key) {
  using S = script::Key;
  using G = gui::Key;
  switch (key) {
    case S::ArrowDown: return G::Down;
    case S::ArrowLeft: return G::Left;
    case S::ArrowRight: return G::Right;
    case S::ArrowUp: return G::Up;
    case S::Escape: return G::Escape;
    case S::Tab: return G::Tab;
    case S::Backspace: return G::Backspace;
    case S::Enter: return G::Enter;
    case S::Insert: return G::Insert;
    case S::Delete: return G::Delete;
    case S::Home: return G::Home;
    case S::End: return G::End;
    case S::PageUp: return G::PageUp;
    case S::PageDown: return G::PageDown;
    case S::Space: return G::Space;
    case S::Colon: return G::Colon;
    case S::Comma: return G::Comma;
    case S::Minus: return G::Minus;
    case S::Period: return G::Period;
    case S::Plus: return G::Plus;
    case S::Equals: return G::Equals;
    case S::Semicolon: return G::Semicolon;
    case S::OpenBracket: return G::OpenBracket;
    case S::CloseBracket: return G::CloseBracket;
    case S::Backtick: return G::Backtick;
    case S::Backslash: return G::Backslash;
    case S::Slash: return G::Slash;
    case S::Quote: return G::Quote;
    default: break;
  }
  // Digits, letters and function keys map by their distance from the start of their run: F5 is 4
  // past F1, so it becomes the toolkit's F1 plus 4. This needs each run to be unbroken and in the
  // same order in both enums.
  const auto k = static_cast<int>(key);
  if (key >= S::Num0 && key <= S::Num9)
    return static_cast<G>(static_cast<int>(G::Num0) + k - static_cast<int>(S::Num0));
  if (key >= S::A && key <= S::Z) return static_cast<G>(static_cast<int>(G::A) + k - static_cast<int>(S::A));
  if (key >= S::F1 && key <= S::F20) return static_cast<G>(static_cast<int>(G::F1) + k - static_cast<int>(S::F1));
  return std::nullopt;
}

// Ctrl and command count as one key here: if either is set, both come out set, so {command} gives
// {ctrl, command}. The script's mac_cmd is not carried over, and the result's is always false.
gui::Modifiers toolkit_modifiers(const script::Modifiers& m) {
  const bool ctrl = m.ctrl || m.command;
  return {.alt = m.alt, .ctrl = ctrl, .shift = m.shift, .mac_cmd = false, .command = ctrl};
}

// Yields one event or none. An empty result is normal, for a key the toolkit lacks or the release
// of a clipboard key, so callers must not count on an element being there.
std::vector<gui::InputEvent> toolkit_events(const Event& event) {
  std::vector<gui::InputEvent> out;
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, event::PointerMoved>) {
          out.emplace_back(gui::event::PointerMoved{port_detail::point(e.pos)});
        } else if constexpr (std::is_same_v<E, event::PointerButton>) {
          out.emplace_back(gui::event::PointerButton{port_detail::point(e.pos), port_detail::button_of(e.button),
                                                     e.pressed, toolkit_modifiers(e.modifiers)});
        } else if constexpr (std::is_same_v<E, event::PointerGone>) {
          out.emplace_back(gui::event::PointerGone{});
        } else if constexpr (std::is_same_v<E, event::Key>) {
          // The clipboard keys are the toolkit's clipboard events, on the press alone.
          if (e.key == script::Key::Copy || e.key == script::Key::Cut || e.key == script::Key::Paste) {
            // Without this, a press followed by a release would copy, cut or paste twice.
            if (!e.pressed) return;
            if (e.key == script::Key::Copy) out.emplace_back(gui::event::Copy{});
            if (e.key == script::Key::Cut) out.emplace_back(gui::event::Cut{});
            // The key carries no text, so the event is a paste with none; a script that wants text
            // pasted sends event::Paste.
            if (e.key == script::Key::Paste) out.emplace_back(gui::event::Paste{});
            return;
          }
          const std::optional<gui::Key> key = toolkit_key(e.key);
          // Press and release of an unmapped key are both dropped, so the toolkit never sees one
          // half of the pair.
          if (!key) return;
          // The key is given as both the logical and the physical one, and never as a repeat.
          out.emplace_back(gui::event::Key{*key, *key, e.pressed, false, toolkit_modifiers(e.modifiers)});
        } else if constexpr (std::is_same_v<E, event::ModifiersChanged>) {
          out.emplace_back(gui::event::ModifiersChanged{toolkit_modifiers(e.modifiers)});
        } else if constexpr (std::is_same_v<E, event::Text>) {
          out.emplace_back(gui::event::Text{e.text});
        } else if constexpr (std::is_same_v<E, event::Copy>) {
          out.emplace_back(gui::event::Copy{});
        } else if constexpr (std::is_same_v<E, event::Cut>) {
          out.emplace_back(gui::event::Cut{});
        } else if constexpr (std::is_same_v<E, event::Paste>) {
          out.emplace_back(gui::event::Paste{e.text});
        } else if constexpr (std::is_same_v<E, event::Access>) {
          out.emplace_back(
              gui::event::AccessRequest{port_detail::action_of(e.action), gui::WidgetId::from_value(e.target)});
        }
      },
      event);
  return out;
}

// Built anew for each frame, so this is where a pending screenshot renews the request to paint
// while hidden. The frame that delivers the picture still asks, because the flag is cleared later,
// in take_screenshot.
ToolkitFrame::ToolkitFrame(gui::Context& ctx, gui::RawInput& raw) : ctx_(ctx), raw_(raw) {
  const bool* pending = ctx_.memory().find_temp<bool>(port_detail::screenshot_pending);
  if (pending != nullptr && *pending) port_detail::paint_while_hidden(ctx_);
}

// Has to run before add: it goes by event type alone, so it would remove script events already in
// the list as well. The focus event goes in at the front so that the toolkit takes the window as
// focused before it comes to the events after it.
void ToolkitFrame::drop_person_input() {
  std::erase_if(raw_.events, port_detail::person_input);
  // The window counts as focused whatever the desktop does with it.
  if (!ctx_.window_focused()) raw_.events.insert(raw_.events.begin(), gui::event::WindowFocus{true});
}

// Appends, so script events keep the order of the calls and follow whatever was left in the frame.
void ToolkitFrame::add(Event event) {
  for (gui::InputEvent& e : toolkit_events(event)) raw_.events.push_back(std::move(e));
}

// Goes after files the person dropped in the same frame; drop_person_input filters events and
// leaves that list alone.
void ToolkitFrame::add_dropped_file(const std::filesystem::path& path) {
  raw_.dropped_files.push_back(Dropped(path).path());
}

// Empty until the frame whose raw input carries the picture. Clearing the flag ends the painting
// while hidden from the next frame on. The picture is copied and left in the raw input, so the
// application can still read it from the context.
std::optional<Image> ToolkitFrame::take_screenshot() {
  if (!raw_.screenshot) return std::nullopt;
  ctx_.memory().temp<bool>(port_detail::screenshot_pending) = false;
  const gui::ColorImage& shot = *raw_.screenshot;
  // Every alpha is 255, so the colours are the same premultiplied.
  return Image{shot.width, shot.height, shot.rgba};
}

// Called from the raw-input hook, it tells of the frame before, since the current one has not run
// yet: the effect of an added event shows up one frame later at the earliest. clicked and pressed
// stay empty when the record names no widget.
Interaction ToolkitFrame::interaction() const {
  const gui::InteractionRecord record = ctx_.last_interaction();
  Interaction out;
  out.hovered.reserve(record.hovered.size());
  for (const gui::WidgetId id : record.hovered) out.hovered.push_back(id.value());
  out.contains_pointer.reserve(record.contains_pointer.size());
  for (const gui::WidgetId id : record.contains_pointer) out.contains_pointer.push_back(id.value());
  if (record.clicked) out.clicked = record.clicked->value();
  if (record.pressed) out.pressed = record.pressed->value();
  out.press_count = record.press_count;
  return out;
}

std::optional<std::uint64_t> ToolkitFrame::focused() const {
  const std::optional<gui::WidgetId> id = ctx_.focused_id();
  if (!id) return std::nullopt;
  return id->value();
}

bool ToolkitFrame::editing_text() const { return ctx_.text_editing(); }

void ToolkitFrame::repaint() { ctx_.request_repaint(); }

void ToolkitFrame::repaint_after(double seconds) { ctx_.request_repaint_after(seconds); }

void ToolkitFrame::request_screenshot() {
  // The flag covers the frames to come. This frame's constructor ran before it was set, hence the
  // direct call to paint_while_hidden below.
  ctx_.memory().temp<bool>(port_detail::screenshot_pending) = true;
  ctx_.request_screenshot();
  // An idle window might otherwise make no further frame, and the picture arrives with the input
  // of a later one.
  ctx_.request_repaint();
  port_detail::paint_while_hidden(ctx_);
}

// Seconds on a steady clock, which changes to the system time do not move. The starting point is
// arbitrary, so only differences between two readings mean anything.
double ToolkitPort::now() const {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since).count();
}

void ToolkitPort::install_capture() {
  if (!capture_) capture_ = tree::TreeCapture::install(ctx_);
}

// Empty before install_capture, and also after it until a frame has been captured.
std::vector<tree::Control> ToolkitPort::controls() const {
  if (!capture_) return {};
  return capture_->controls();
}

// Ignores its argument: a click has no time limit here that could be raised.
void ToolkitPort::raise_click_time(double /*seconds*/) {}

std::function<void()> ToolkitPort::waker() const {
  // The function holds its own waker and no reference to the port, so it can be called after the
  // port is gone.
  return [waker = ctx_.waker()] { waker.wake(); };
}

void ToolkitPort::error(std::string_view text) {
  // Written by length because a string_view need not end in a null character.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

void ToolkitPort::exit(int status) { end_process(status); }

}  // namespace zorl::workflow::port
