/*
 * Plays script steps as pointer, key and clipboard events spread over several frames. Each call is
 * one turn: it looks at what the last frame showed, adds events for the next and moves the phase
 * on, until the step passes or fails. The work overloads find controls by name or turn canvas
 * points into screen points, then mostly hand over to the inject functions. Both sides share the
 * phase, counter, pointer and held modifiers in the turn's state, so a phase number set in one
 * place is relied on in the other.
 */
#include "zorl/workflow/inject.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "zorl/workflow/text.hpp"

namespace zorl::workflow::inject {

namespace {
namespace inject_cpp {

using port::Button;
namespace event = port::event;

// Between one click or tap and the next press.
constexpr double click_gap = 0.4;
// How long a lookup, a pointer or a click is given before the step fails.
constexpr double patience = 10.0;
// The moves of a drag on the canvas and of a dragged control.
constexpr std::uint8_t drag_moves = 8;
constexpr std::uint8_t control_moves = 10;
// Tries to bring the pointer over a control that the pointer misses.
constexpr std::uint8_t miss_tries = 8;

// On this layer "command" is Ctrl: the window host reports both together and never the
// Mac's command key, so injected modifiers say the same.
script::Modifiers layer(const script::Modifiers& m) { return layer_modifiers(m); }

bool any(const script::Modifiers& m) { return m.alt || m.ctrl || m.shift || m.mac_cmd || m.command; }

// Averages elements 0 and 2 for x and 1 and 3 for y: {10, 20, 30, 60} gives (20, 40).
ScreenPos centre(const std::array<float, 4>& b) { return {(b[0] + b[2]) / 2.0f, (b[1] + b[3]) / 2.0f}; }

float distance(ScreenPos a, ScreenPos b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The callers count step from 1 up to steps, so the last move has t = 1 and ends at `to`. From x =
// 100 to x = 180 in 8 steps, step 2 gives 120. steps must not be 0.
ScreenPos lerp(ScreenPos from, ScreenPos to, std::uint8_t step, std::uint8_t steps) {
  const float t = static_cast<float>(step) / static_cast<float>(steps);
  return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

bool gap_open(const Turn& turn) {
  // With no release on record there is nothing to keep a distance from, so the gap counts as open.
  return !turn.state.phase_at || turn.now() - *turn.state.phase_at >= click_gap;
}

std::string quoted_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += text::quoted(items[i]);
  }
  return out + "]";
}

bool contains(const std::vector<std::uint64_t>& ids, std::uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void moved(Turn& turn, ScreenPos at) { turn.add(event::PointerMoved{at}); }

void button(Turn& turn, ScreenPos at, Button which, bool pressed, const script::Modifiers& mods) {
  turn.add(event::PointerButton{at, which, pressed, layer(mods)});
}

// Counts a press the last frame shows going down on the aimed control. The toolkit takes
// one button change a frame, so a double click's second press lands a frame after it was
// added: every frame of the click is looked at, not just the one after the last release.
void note_press(Turn& turn) {
  auto& s = turn.state;
  const port::Interaction seen = turn.frame.interaction();
  // Without an aimed control no press can be counted, so click_through sets the aim before it
  // hands over to pointer_click.
  if (!s.aim || seen.pressed != s.aim) return;
  // The sum is an int, so the count stops at 255 instead of wrapping round to 0.
  s.presses_taken = static_cast<std::uint8_t>(std::min(s.presses_taken + 1, 255));
  s.press_count = seen.press_count;
}


}  // namespace inject_cpp
}  // namespace

using namespace inject_cpp;

script::Modifiers layer_modifiers(script::Modifiers m) {
  // Ctrl or command sets both, and mac_cmd is cleared: a script's "cmd" comes in as mac_cmd and
  // command and leaves as ctrl and command. Alt and shift pass through unchanged.
  const bool ctrl = m.ctrl || m.command;
  m.ctrl = ctrl;
  m.command = ctrl;
  m.mac_cmd = false;
  return m;
}

std::string clicked_again(std::uint8_t retries) {
  return fmt::format("the window took no click, so it was clicked again: {}", retries);
}

std::string no_click(std::string_view name, unsigned tries) {
  return fmt::format("the window took no click from {} in {} tries over 10 s", name, tries);
}

std::string point_text(ScreenPos at) {
  return fmt::format("[{} {}]", text::fixed(static_cast<double>(at.x), 1), text::fixed(static_cast<double>(at.y), 1));
}

void hold_modifiers(Turn& turn, const script::Modifiers& modifiers) {
  // Callers come here on several turns of a step; the phase check sends the change on the opening
  // turn and not again while the click or drag goes on. A click that is tried again returns to
  // phase 0 and so sends it again.
  if (turn.state.phase != 0 || !any(modifiers)) return;
  turn.state.held_modifiers = modifiers;
  turn.add(event::ModifiersChanged{layer(modifiers)});
}

void let_go_of_modifiers(Turn& turn) {
  // With nothing held no event is added, so a click or drag without modifiers can call this at its
  // end too.
  if (!any(turn.state.held_modifiers)) return;
  turn.state.held_modifiers = {};
  turn.add(event::ModifiersChanged{});
}

// Gives the clipboard events that replace a key press. No value means the combination is an
// ordinary key, which the caller sends itself; an empty list means a paste with nothing to insert,
// which is still handled here and sends no press.
std::optional<std::vector<port::Event>> clipboard_events(script::Key key, const script::Modifiers& modifiers,
                                                         std::string_view paste_text) {
  using Events = std::vector<port::Event>;
  const auto m = layer(modifiers);
  // Only plain Ctrl or command combinations count: Ctrl+Shift+V stays an ordinary key.
  if (!m.command || m.alt || m.shift) return std::nullopt;
  switch (key) {
    case script::Key::C: return Events{event::Copy{}};
    case script::Key::X: return Events{event::Cut{}};
    case script::Key::V: {
      std::string text;
      for (std::size_t i = 0; i < paste_text.size(); ++i) {
        // Drops a carriage return only when a line feed follows it, so Windows line ends become
        // single line feeds while a lone carriage return stays in the text.
        if (paste_text[i] == '\r' && i + 1 < paste_text.size() && paste_text[i + 1] == '\n') continue;
        text += paste_text[i];
      }
      if (text.empty()) return Events{};
      return Events{event::Paste{std::move(text)}};
    }
    default: return std::nullopt;
  }
}

std::vector<std::string> hovered_names(const Turn& turn) {
  const auto hovered = turn.frame.interaction().hovered;
  std::vector<std::string> names;
  for (const auto& c : turn.controls) {
    if (contains(hovered, c.id)) names.push_back(fmt::format("{} {}", tree::role_name(c.role), text::quoted(c.name)));
  }
  return names;
}

bool hovered(const Turn& turn, const tree::Control& control) {
  return contains(turn.frame.interaction().hovered, control.id);
}

bool under_pointer(const Turn& turn, const tree::Control& control) {
  return contains(turn.frame.interaction().contains_pointer, control.id);
}

// Runs one click as a small state machine. Phases 0 and 1 move and press, phase 2 releases, and
// phase 3 judges from the last frame whether the window took the click. A double click takes at
// least four turns: press, release with the second press, release, verdict.
void pointer_click(Turn& turn, ScreenPos at, Button which, std::uint8_t clicks, std::string_view name) {
  auto& s = turn.state;
  switch (s.phase) {
    case 0:
    case 1:
      // Waits until 0.4 s have passed since the last release, so that a new try isn't run together
      // with the click before it.
      if (!gap_open(turn)) return;
      moved(turn, at);
      button(turn, at, which, true, s.held_modifiers);
      s.phase = 2;
      s.counter = 1;
      s.presses_taken = 0;
      s.press_count = 0;
      s.pointer = at;
      return;
    case 2:
      // The press added on the turn before shows in the last frame, so it is noted before this
      // turn's release goes out.
      note_press(turn);
      // The release uses the stored pointer, not `at`, so it lands where the press did.
      button(turn, s.pointer, which, false, s.held_modifiers);
      if (s.counter < clicks) {
        button(turn, s.pointer, which, true, s.held_modifiers);
        s.counter += 1;
      } else {
        // This is the time from which gap_open measures, should the click have to be tried again.
        s.phase_at = turn.now();
        s.phase = 3;
      }
      return;
    default: {
      note_press(turn);
      // A click whose every press went down on the control was taken even when nothing
      // shows a click afterwards: when the last press's own frame is the last one seen,
      // its release is in this frame's input and lands on the control holding the press
      // (what the window does with it, a folder opened or a panel closed, may take the
      // control away); and a control the press took from under the pointer was acted on.
      // A control pressed and still under the pointer with no click to show missed, and so
      // did a double click whose presses came too far apart for the window to pair them.
      const port::Interaction seen = turn.frame.interaction();
      // Both counts are needed. Two presses that the window took as separate clicks leave
      // presses_taken at 2 but press_count at 1, which isn't a double click.
      const bool all_pressed = s.aim && s.presses_taken >= clicks && s.press_count >= clicks;
      const bool release_pending = all_pressed && seen.pressed == s.aim;
      const bool taken_away = all_pressed && !contains(seen.contains_pointer, *s.aim);
      if (seen.clicked || release_pending || taken_away) {
        // Modifiers stay held through the retries and are let go once the click is taken.
        let_go_of_modifiers(turn);
        std::string note;
        if (s.retries == 1) {
          note = "clicked again: the first click didn't take";
        } else if (s.retries > 1) {
          note = fmt::format("clicked again: the first {} clicks didn't take", s.retries);
        }
        turn.pass(note);
      } else if (turn.elapsed() < patience) {
        s.retries = static_cast<std::uint8_t>(std::min(s.retries + 1, 255));
        s.report.push_back("      (" + clicked_again(s.retries) + ")");
        // Going back to phase 0 makes the work overload look the control up again, so the next try
        // aims at where it is now.
        s.phase = 0;
      } else {
        // The first click isn't a retry, so the number of tries is one more than the retries.
        turn.fail(no_click(name, s.retries + 1u));
      }
      return;
    }
  }
}

// Brings the pointer over the control and holds it there until the window shows the control
// hovered at a steady place, then leaves the press and release to pointer_click. Without a point
// it aims at the control's centre and may scroll the control into view; with a point it aims there
// and waits for whatever covers it to go.
void click_through(Turn& turn, const tree::Control& control, std::optional<ScreenPos> point, Button which,
                   std::uint8_t clicks) {
  auto& s = turn.state;
  if (!control.bounds) {
    turn.fail(fmt::format("{} has no place on screen", text::quoted(control.name)));
    return;
  }
  const ScreenPos target = point ? *point : centre(*control.bounds);
  if (s.phase == 0) {
    moved(turn, target);
    s.phase = 1;
    s.counter = 0;
    s.steady = 0;
    s.pointer = target;
    return;
  }
  s.aim = control.id;
  // set_field still comes through here in phase 2. The Click and ClickAt steps call pointer_click
  // themselves by then, since their control may be gone.
  if (s.phase >= 2) {
    pointer_click(turn, s.pointer, which, clicks, text::quoted(control.name));
    return;
  }
  const bool over = under_pointer(turn, control);
  const bool hover = over && hovered(turn, control);
  // A target that moved by less than half a unit since the last turn counts as standing still.
  const bool still = distance(s.pointer, target) < 0.5f;
  // The press needs an earlier steady turn as well as this one, so a control that is still sliding
  // or scrolling isn't pressed. If the target moves from y = 100 to y = 103, steady falls back to
  // 0 and the wait begins again.
  if (s.steady > 0 && hover && still) {
    pointer_click(turn, s.pointer, which, clicks, text::quoted(control.name));
  } else if (hover) {
    moved(turn, target);
    s.steady = still ? static_cast<std::uint8_t>(std::min(s.steady + 1, 255)) : 0;
    s.pointer = target;
  } else if (over) {
    // The pointer is within the control but something else has the hover. The move is sent again
    // each turn, and the step fails once the patience runs out.
    moved(turn, target);
    s.steady = 0;
    if (turn.elapsed() > patience) {
      turn.fail(fmt::format("{} stayed over {} at {}", quoted_list(hovered_names(turn)), text::quoted(control.name),
                            point_text(target)));
    }
  } else if (point) {
    // A fixed point isn't scrolled to, since another place on the control wouldn't be what the
    // script asked for.
    moved(turn, target);
    if (turn.elapsed() > patience) {
      turn.fail(fmt::format("something else stayed over {} at {}", text::quoted(control.name), point_text(target)));
    }
  } else if (s.counter >= miss_tries) {
    turn.fail(fmt::format("{} is on screen at {} but the pointer there is over {}", text::quoted(control.name),
                          point_text(target), quoted_list(hovered_names(turn))));
  } else {
    // Scrolling is asked for on the first miss only. The later tries follow the control to
    // wherever its bounds are by then, up to eight in all.
    if (s.counter == 0) turn.add(event::Access{port::Action::ScrollIntoView, control.id});
    moved(turn, target);
    s.counter += 1;
    s.steady = 0;
  }
}

// Presses and releases without checking that the control is hovered or that the tap was taken. A
// quick tap puts both into one turn; otherwise the release comes a turn later, so the window sees
// a frame with the button down.
void tap(Turn& turn, ScreenPos at, bool quick) {
  auto& s = turn.state;
  // The layer takes no touch events: the pointer's press and release are the tap.
  if (s.phase <= 1) {
    if (!gap_open(turn)) return;
    moved(turn, at);
    button(turn, at, Button::Primary, true, {});
    s.phase = 2;
    s.counter = 1;
    s.pointer = at;
    // A quick tap falls through to the release below, in the same turn.
    if (!quick) return;
  }
  if (s.phase == 2) {
    button(turn, s.pointer, Button::Primary, false, {});
    // Taking the pointer away keeps it from hovering over the control after the tap, as a lifted
    // finger wouldn't.
    turn.add(event::PointerGone{});
    s.phase_at = turn.now();
    s.phase = 3;
    return;
  }
  turn.pass("");
}

// Moves to the start, presses once the control is under the pointer, then makes eight moves, one a
// turn, and releases. With hold it passes after the last move with the button still down.
void drag(Turn& turn, const tree::Control& control, ScreenPos from, ScreenPos to, bool hold) {
  auto& s = turn.state;
  switch (s.phase) {
    case 0:
      moved(turn, from);
      s.phase = 1;
      s.counter = 0;
      s.pointer = from;
      return;
    case 1:
      if (under_pointer(turn, control)) {
        button(turn, from, Button::Primary, true, s.held_modifiers);
        s.phase = 2;
        s.counter = 0;
      } else {
        // Moving again each turn lets the press follow as soon as whatever covers the start is
        // gone.
        moved(turn, from);
        if (turn.elapsed() > patience) {
          turn.fail(fmt::format("something else stayed over the canvas at {}", point_text(from)));
        }
      }
      return;
    case 2:
      if (s.counter < drag_moves) {
        s.counter += 1;
        s.pointer = lerp(from, to, s.counter, drag_moves);
        moved(turn, s.pointer);
      } else if (hold) {
        // The button and any modifiers stay down here; held_pointer records where the pointer was
        // left.
        s.held_pointer = to;
        turn.pass("held");
      } else {
        button(turn, to, Button::Primary, false, s.held_modifiers);
        s.phase = 3;
        s.counter = 1;
      }
      return;
    default:
      // The modifiers go up a turn after the button, so the window still sees them held when the
      // drag ends.
      let_go_of_modifiers(turn);
      turn.pass("");
      return;
  }
}

// Works out the end point once, in phase 0, and keeps it in drag_target, because the control's own
// bounds may change as it is dragged. The other phases follow the pattern of drag, with ten moves.
void drag_control(Turn& turn, const tree::Control& control, const script::step::DragControl& step) {
  auto& s = turn.state;
  if (!control.bounds) {
    turn.fail(fmt::format("{} has no place on screen", text::quoted(control.name)));
    return;
  }
  // From phase 2 on the caller passes the copy in held_control, so start no longer shifts with the
  // control while it is being dragged.
  const ScreenPos start = centre(*control.bounds);
  switch (s.phase) {
    case 0: {
      std::optional<ScreenPos> end;
      if (const auto* to = std::get_if<script::step::To>(&step.target)) {
        end = turn.app.screen_at(to->at);
        // The canvas may not have been drawn yet, so the phase stays at 0 and the point is asked
        // for again next turn.
        if (!end) {
          if (turn.elapsed() > patience) turn.fail("the canvas isn't showing");
          return;
        }
      } else if (const auto* by = std::get_if<script::step::By>(&step.target)) {
        end = ScreenPos{start.x + by->dx, start.y + by->dy};
      } else {
        const auto& angle = std::get<script::step::ToAngle>(step.target);
        // Turning needs the partner control, found by this control's name with ", far end" added.
        const auto far = tree::find(turn.controls, control.name + ", far end");
        if (!far || !far->bounds) {
          turn.fail(fmt::format("{} has no far end to turn round", text::quoted(control.name)));
          return;
        }
        const ScreenPos tip = centre(*far->bounds);
        // The turn goes round the midpoint of the two ends, and the dragged end keeps its distance
        // from it. With start (100, 100) and tip (200, 100) the pivot is (150, 100) and the radius
        // 50, so 90 degrees ends at (150, 150).
        const ScreenPos pivot{(start.x + tip.x) / 2.0f, (start.y + tip.y) / 2.0f};
        const double radius = static_cast<double>(distance(start, pivot));
        const double theta = angle.degrees * std::numbers::pi / 180.0;
        end = ScreenPos{static_cast<float>(static_cast<double>(pivot.x) + radius * std::cos(theta)),
                        static_cast<float>(static_cast<double>(pivot.y) + radius * std::sin(theta))};
      }
      s.drag_target = end;
      // Kept for the work overload, which stops looking the control up by name once the button is
      // down.
      s.held_control = control;
      moved(turn, start);
      s.phase = 1;
      s.counter = 0;
      s.pointer = start;
      return;
    }
    case 1:
      if (under_pointer(turn, control)) {
        button(turn, start, Button::Primary, true, s.held_modifiers);
        s.phase = 2;
        s.counter = 0;
      } else {
        moved(turn, start);
        if (turn.elapsed() > patience) turn.fail(fmt::format("something else stayed over {}", text::quoted(control.name)));
      }
      return;
    case 2: {
      const ScreenPos end = s.drag_target.value_or(start);
      if (s.counter < control_moves) {
        s.counter += 1;
        s.pointer = lerp(start, end, s.counter, control_moves);
        moved(turn, s.pointer);
      } else if (step.hold) {
        s.held_pointer = end;
        s.held_control.reset();
        turn.pass("held");
      } else {
        button(turn, end, Button::Primary, false, s.held_modifiers);
        s.phase = 3;
        s.counter = 1;
      }
      return;
    }
    default:
      s.held_control.reset();
      s.drag_target.reset();
      turn.pass("");
      return;
  }
}

// Replaces a field's text the way a user would: click it, select all, type, and press Enter. Each
// of these waits for its own turn, so the window has handled one before the next arrives.
void set_field(Turn& turn, const tree::Control& field, std::string_view label, std::string_view value) {
  auto& s = turn.state;
  // Select all is Ctrl+A here.
  const script::Modifiers select{.ctrl = true, .command = true};
  switch (s.phase) {
    case 0:
    case 1:
    case 2:
      // One click without a point takes the phase from 0 to 3. From there this function goes on
      // itself and doesn't ask pointer_click for its verdict.
      click_through(turn, field, std::nullopt, Button::Primary, 1);
      return;
    case 3:
      // Text being edited is the proof that the click worked. Sending Ctrl+A before that could
      // reach something other than the field.
      if (turn.frame.editing_text()) {
        turn.add(event::ModifiersChanged{select});
        turn.add(event::Key{script::Key::A, true, select});
        s.phase = 4;
      } else if (turn.elapsed() > patience) {
        turn.fail(fmt::format("clicking the {} field didn't start editing it", text::quoted(label)));
      }
      return;
    case 4:
      turn.add(event::Key{script::Key::A, false, select});
      turn.add(event::ModifiersChanged{});
      s.phase = 5;
      return;
    case 5:
      // Everything is selected by now, so the typed text takes the place of the old.
      turn.add(event::Text{std::string(value)});
      s.phase = 6;
      return;
    default:
      // Enter finishes a single-line field; in a multi-line one it would add a line to the text.
      if (field.role != tree::Role::MultilineTextInput) {
        turn.add(event::Key{script::Key::Enter, true, {}});
        turn.add(event::Key{script::Key::Enter, false, {}});
      }
      turn.pass("");
      return;
  }
}

}  // namespace zorl::workflow::inject

namespace zorl::workflow::driver {

namespace {
namespace inject_steps_cpp {

constexpr double patience = 10.0;

void missing(Turn& turn, const std::string& name) {
  // Until the patience runs out this does nothing, which leaves the control time to appear in a
  // later frame.
  if (turn.elapsed() > patience) turn.fail(fmt::format("no visible, enabled control named {}", text::quoted(name)));
}

void canvas_missing(Turn& turn) {
  if (turn.elapsed() > patience) turn.fail("the canvas isn't showing");
}

}  // namespace inject_steps_cpp
}  // namespace

using namespace inject_steps_cpp;

void work(Turn& turn, const script::step::Click& step) {
  const std::uint8_t clicks = step.double_click ? 2 : 1;
  // Once the press is out, the control may vanish before the release, for instance when the click
  // closes its panel. The click is then finished at the stored pointer without a lookup.
  if (turn.state.phase == 2 || turn.state.phase == 3) {
    inject::pointer_click(turn, turn.state.pointer, port::Button::Primary, clicks, text::quoted(step.name));
  } else if (auto control = tree::find(turn.controls, step.name, static_cast<std::size_t>(step.nth))) {
    inject::click_through(turn, *control, std::nullopt, port::Button::Primary, clicks);
  } else {
    missing(turn, step.name);
  }
}

void work(Turn& turn, const script::step::Tap& step) {
  // The release has to follow even when the press made the control go away.
  if (turn.state.phase == 2 || turn.state.phase == 3) {
    inject::tap(turn, turn.state.pointer, step.quick);
    return;
  }
  auto control = tree::find(turn.controls, step.name, static_cast<std::size_t>(step.nth));
  if (control && control->bounds) {
    const auto& b = *control->bounds;
    inject::tap(turn, ScreenPos{(b[0] + b[2]) / 2.0f, (b[1] + b[3]) / 2.0f}, step.quick);
  } else {
    missing(turn, step.name);
  }
}

void work(Turn& turn, const script::step::Key& step) {
  auto& s = turn.state;
  if (s.phase == 0) {
    s.held_modifiers = step.modifiers;
    turn.add(port::event::ModifiersChanged{inject::layer_modifiers(step.modifiers)});
    // A clipboard event takes the place of the key press. The key's release on the next turn is
    // sent in both cases.
    if (auto clipboard = inject::clipboard_events(step.key, step.modifiers)) {
      for (auto& e : *clipboard) turn.add(std::move(e));
    } else {
      turn.add(port::event::Key{step.key, true, inject::layer_modifiers(step.modifiers)});
    }
    s.phase = 3;
    return;
  }
  turn.add(port::event::Key{step.key, false, inject::layer_modifiers(step.modifiers)});
  turn.add(port::event::ModifiersChanged{});
  s.held_modifiers = {};
  turn.pass("");
}

void work(Turn& turn, const script::step::Set& step) {
  auto field = tree::field_after(turn.controls, step.label);
  if (!field) {
    if (turn.elapsed() > patience) turn.fail(fmt::format("no field after a label {}", text::quoted(step.label)));
    return;
  }
  inject::set_field(turn, *field, step.label, step.value);
}

void work(Turn& turn, const script::step::ClickAt& step) {
  const auto which = step.right ? port::Button::Secondary : port::Button::Primary;
  if (turn.state.phase == 2 || turn.state.phase == 3) {
    inject::pointer_click(turn, turn.state.pointer, which, step.clicks, text::quoted("Design canvas"));
    return;
  }
  // The point is converted again each turn until the press, so it follows a canvas that is still
  // moving or zooming.
  const auto at = turn.app.screen_at(step.at);
  const auto canvas = tree::find(turn.controls, "Design canvas");
  if (!at || !canvas) {
    canvas_missing(turn);
    return;
  }
  // This has to come before click_through, which leaves phase 0 and would keep the modifiers from
  // being sent.
  inject::hold_modifiers(turn, step.modifiers);
  inject::click_through(turn, *canvas, *at, which, step.clicks);
}

void work(Turn& turn, const script::step::HoverAt& step) {
  auto& s = turn.state;
  // Passing a turn later gives the window a frame with the pointer at the point before the step
  // ends.
  if (s.phase != 0) {
    turn.pass("");
    return;
  }
  const auto at = turn.app.screen_at(step.at);
  if (!at) {
    canvas_missing(turn);
    return;
  }
  s.held_modifiers = step.modifiers;
  turn.add(port::event::ModifiersChanged{inject::layer_modifiers(step.modifiers)});
  turn.add(port::event::PointerMoved{*at});
  s.pointer = *at;
  s.phase = 3;
}

void work(Turn& turn, const script::step::Drag& step) {
  auto& s = turn.state;
  if (s.phase == 0) {
    const auto from = turn.app.screen_at(step.from);
    const auto to = turn.app.screen_at(step.to);
    if (!from || !to) {
      canvas_missing(turn);
      return;
    }
    // Both ends are fixed as screen points before the drag begins, so a canvas that scrolls under
    // the pointer doesn't bend its path.
    s.drag_ends = std::pair{*from, *to};
  }
  const auto canvas = tree::find(turn.controls, "Design canvas");
  if (!canvas || !s.drag_ends) {
    canvas_missing(turn);
    return;
  }
  inject::hold_modifiers(turn, step.modifiers);
  inject::drag(turn, *canvas, s.drag_ends->first, s.drag_ends->second, step.hold);
}

void work(Turn& turn, const script::step::DragControl& step) {
  auto& s = turn.state;
  std::optional<tree::Control> control;
  if (s.phase >= 2) {
    // While it is dragged, a control may no longer be found under its name, so the copy made in
    // phase 0 is used.
    control = s.held_control;
  } else {
    control = tree::find(turn.controls, step.name);
  }
  if (!control) {
    if (turn.elapsed() > patience) turn.fail(fmt::format("no control called {} to drag", text::quoted(step.name)));
    return;
  }
  inject::drag_control(turn, *control, step);
}

}  // namespace zorl::workflow::driver
