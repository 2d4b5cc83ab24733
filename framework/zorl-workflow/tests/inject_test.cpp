/*
 * Runs workflow scripts one frame at a time against a fake rig and checks the input events added,
 * how far the script has got and what the report says. A test typically builds a Rig from script
 * text, puts controls in rig.world, then calls rig.frame with a time step and a callback saying
 * what the window saw; the returned frame's `added` holds the driver's events. State carries over
 * between frames, so the order and number of frame calls matter. Recurring rules are a 0.4 s gap
 * between clicks and a 10 s limit on a step that can't get through.
 */
#include "zorl/workflow/inject.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workflow_fakes.hpp"

namespace zorl::workflow {
namespace {

using fakes::FakeFrame;
using fakes::Rig;
using tree::Role;
namespace ev = port::event;
using Events = std::vector<port::Event>;
using Mods = script::Modifiers;

constexpr std::uint64_t save_id = 7;
constexpr std::uint64_t other_id = 9;
constexpr std::uint64_t canvas_id = 3;
// Where the driver aims for Save: the middle of its box, x (10 + 50) / 2 = 30 and y (10 + 30) / 2
// = 20. A change to the box in save_button has to be made here too.
const ScreenPos save_centre{30.0f, 20.0f};

tree::Control save_button() { return fakes::control(save_id, "Save", Role::Button, std::array<float, 4>{10, 10, 50, 30}); }
// This box encloses Save's and has the same middle, so a pointer aimed at Save is inside both and
// the window's record has to tell which one it hit.
tree::Control other_button() {
  return fakes::control(other_id, "Other", Role::Button, std::array<float, 4>{0, 0, 60, 40});
}
// Script points are in mm. The expected positions below put 0,0 at (100, 200) with two screen
// units to the mm, so 10,0 is (120, 200) and 2,3 is (104, 206), well inside this box.
tree::Control canvas() {
  return fakes::control(canvas_id, "Design canvas", Role::Canvas, std::array<float, 4>{0, 0, 400, 400});
}

// Modifiers travel inside the button event as well as in ModifiersChanged, so the expected events
// of a step that holds some must name them in both.
ev::PointerButton press(ScreenPos at, port::Button b = port::Button::Primary, Mods m = {}) { return {at, b, true, m}; }
ev::PointerButton release(ScreenPos at, port::Button b = port::Button::Primary, Mods m = {}) {
  return {at, b, false, m};
}

// The window shows the pointer over the control and hovering it; `clicked` also says it
// took a click.
std::function<void(FakeFrame&)> over(std::uint64_t id, bool clicked = false) {
  return [id, clicked](FakeFrame& f) {
    f.seen.hovered = {id};
    f.seen.contains_pointer = {id};
    if (clicked) f.seen.clicked = id;
  };
}

// Scans the whole list because a frame can mix moves, modifier changes and buttons; the frame of a
// double click that releases and presses again satisfies both this and released_in.
bool pressed_in(const FakeFrame& f) {
  for (const auto& e : f.added) {
    if (const auto* b = std::get_if<ev::PointerButton>(&e); b && b->pressed) return true;
  }
  return false;
}
bool released_in(const FakeFrame& f) {
  for (const auto& e : f.added) {
    if (const auto* b = std::get_if<ev::PointerButton>(&e); b && !b->pressed) return true;
  }
  return false;
}

// The pointer has to be seen over the control before the press goes out, and the last frame adds
// nothing: it is where the click is read back. A double click needs six frames, since its second
// press shares a frame with the first release.
TEST(Inject, AClickTakesFiveFrames) {
  struct Case {
    const char* script;
    std::vector<Events> frames;  // what each frame adds, up to the pass
  };
  const Case cases[] = {
      {"click Save",
       {{ev::PointerMoved{save_centre}},
        {ev::PointerMoved{save_centre}},
        {ev::PointerMoved{save_centre}, press(save_centre)},
        {release(save_centre)},
        {}}},
      {"double-click Save",
       {{ev::PointerMoved{save_centre}},
        {ev::PointerMoved{save_centre}},
        {ev::PointerMoved{save_centre}, press(save_centre)},
        {release(save_centre), press(save_centre)},
        {release(save_centre)},
        {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Rig rig(c.script);
    rig.world->controls = {save_button()};
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i + 1));
      const bool last = i + 1 == c.frames.size();
      // The first frame gets an empty callback because the pointer hasn't been moved yet. The
      // click shows in the last frame alone, and that frame takes `current` from 0 to 1.
      auto& f = rig.frame(0.05, i == 0 ? std::function<void(FakeFrame&)>() : over(save_id, last));
      EXPECT_EQ(f.added, c.frames[i]);
      EXPECT_EQ(rig.state().current, last ? 1u : 0u);
    }
    ASSERT_EQ(rig.state().report.size(), 1u);
    // rfind from position 0 is a starts-with test; what comes after the bracket is left open.
    EXPECT_EQ(rig.state().report[0].rfind("ok      1  " + std::string(c.script) + "  [", 0), 0u);
  }
}

// Hover without a click sends the driver back to phase 0 to repeat the whole step. The retry gets
// a report line of its own, ahead of the step's final line.
TEST(Inject, AClickTheWindowDidNotTakeIsClickedAgain) {
  Rig rig("click Save");
  rig.world->controls = {save_button()};
  rig.frame();
  rig.frame(0.05, over(save_id));
  rig.frame(0.05, over(save_id));       // press
  auto& up = rig.frame(0.05, over(save_id));  // release
  ASSERT_TRUE(released_in(up));
  const double released_at = rig.world->now;
  rig.frame(0.05, over(save_id));  // no click seen
  ASSERT_EQ(rig.state().report.size(), 1u);
  EXPECT_EQ(rig.state().report[0], "      (the window took no click, so it was clicked again: 1)");
  EXPECT_EQ(rig.state().phase, 0);
  // The step starts over, and the second press keeps its distance from the first release.
  std::optional<double> pressed_at;
  // Bounded at 20 frames, 1 s of fake time, so a driver that doesn't press again fails the
  // assertion after the loop instead of hanging.
  for (int i = 0; i < 20 && !pressed_at; ++i) {
    if (pressed_in(rig.frame(0.05, over(save_id)))) pressed_at = rig.world->now;
  }
  ASSERT_TRUE(pressed_at);
  // The clock is a sum of 0.05 s steps, which binary floating point can't hold exactly; 1e-9 lets
  // a gap of 0.4 s through despite rounding.
  EXPECT_GE(*pressed_at - released_at, 0.4 - 1e-9);
  rig.frame(0.05, over(save_id));  // release
  rig.frame(0.05, over(save_id, true));
  ASSERT_EQ(rig.state().current, 1u);
  EXPECT_EQ(rig.state().report[1].rfind("ok      1  click Save  (clicked again: the first click didn't take)  [", 0), 0u)
      << rig.state().report[1];
  // The count belongs to one step, so finishing the step has to clear it for the next one.
  EXPECT_EQ(rig.state().retries, 0);
}

// The window's record of each frame after the press, as the toolkit gives it: a press
// goes down in one frame, and a double click's second press lands a frame after its
// first release, so its release comes after the driver's last look. A click counts as
// taken when each of its presses went down on the control, even when nothing shows its
// click because the control went, but not when the control stays with no click shown.
TEST(Inject, AClickIsJudgedByTheFramesThatReceivedItsPresses) {
  // A press on the control as the how-manieth of a quick run.
  const auto pressed_on = [](std::uint64_t id, std::uint8_t count = 1) {
    // The fields are hovered, contains_pointer, clicked, the control pressed and the count of the
    // press. Hover stays on Save whatever `id` is, so the pressed control alone makes the
    // difference.
    return port::Interaction{{save_id}, {save_id}, std::nullopt, id, count};
  };
  const port::Interaction clicked{{save_id}, {save_id}, save_id, std::nullopt, 0};
  const port::Interaction hover{{save_id}, {save_id}, std::nullopt, std::nullopt, 0};
  // Nothing hovered, pressed or clicked. In the loop below this record is also the sign to take
  // Save out of the tree.
  const port::Interaction gone{};
  // `seen` starts with the frame after the first press, so a click has two records and a double
  // click three, the last being the frame where the driver decides. In the first case that record
  // shows no click, yet its count of 2 says the second press was paired with the first; the same
  // record with a count of 1 is refused.
  struct Case {
    const char* what;
    const char* script;
    std::vector<port::Interaction> seen;  // the record each frame after the press shows
    bool taken;
  };
  const Case cases[] = {
      {"a double click that opened what it was on", "double-click Save",
       {pressed_on(save_id), clicked, pressed_on(save_id, 2)}, true},
      {"a double click whose presses the window didn't pair", "double-click Save",
       {pressed_on(save_id), clicked, pressed_on(save_id)}, false},
      {"a click the control's press took away", "click Save", {pressed_on(save_id), gone}, true},
      {"a click that shows its click", "click Save", {hover, clicked}, true},
      {"a double click whose second press went elsewhere", "double-click Save",
       {pressed_on(save_id), clicked, pressed_on(other_id, 2)}, false},
      {"a double click whose second press reached nothing", "double-click Save",
       {pressed_on(save_id), clicked, gone}, false},
      {"a click pressed on another control", "click Save", {pressed_on(other_id), gone}, false},
      {"a click pressed on the control that stays with no click", "click Save", {pressed_on(save_id), hover}, false},
      {"a click no press of which went down", "click Save", {hover, hover}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.script);
    rig.world->controls = {save_button(), other_button()};
    rig.frame();
    rig.frame(0.05, over(save_id));
    // The press must fall in this third frame, or the records below would line up with the wrong
    // frames.
    ASSERT_TRUE(pressed_in(rig.frame(0.05, over(save_id))));
    for (const auto& seen : c.seen) {
      // What the press did may take the control off the screen.
      if (seen == gone) rig.world->controls = {other_button()};
      rig.frame(0.05, [&](FakeFrame& f) { f.seen = seen; });
    }
    ASSERT_FALSE(rig.state().report.empty());
    if (c.taken) {
      EXPECT_EQ(rig.state().current, 1u);
      EXPECT_EQ(rig.state().report[0].rfind("ok      1  " + std::string(c.script) + "  [", 0), 0u)
          << rig.state().report[0];
    } else {
      EXPECT_EQ(rig.state().current, 0u);
      EXPECT_EQ(rig.state().report[0], "      (the window took no click, so it was clicked again: 1)");
      EXPECT_EQ(rig.state().phase, 0);
    }
  }
}

// Hover is reported in every frame and a click in none, so the step retries until its 10 s are up.
// The cap of 400 frames is 40 s of fake time, well past that limit.
TEST(Inject, AClickTheWindowNeverTakesFailsAfterTenSeconds) {
  Rig rig("click Save");
  rig.world->controls = {save_button()};
  for (int i = 0; i < 400 && !rig.state().done; ++i) rig.frame(0.1, over(save_id));
  ASSERT_TRUE(rig.state().done);
  const auto& s = rig.state();
  const auto& failure = s.report[s.report.size() - 2];
  // One line follows the failure, so n retry lines make n + 2 lines in all and n + 1 tries, the
  // size less one. The 8 lines required below mean at least 7 tries.
  const std::string tries = std::to_string(s.report.size() - 1);  // every retry line and this one
  EXPECT_EQ(failure, "FAIL    1  click Save\n      the window took no click from \"Save\" in " + tries +
                         " tries over 10 s");
  EXPECT_GE(s.report.size(), 8u);
}

// In the first case Save isn't under the pointer at all, which calls for one scroll into view. In
// the second it is there with another control hovered above it, so no scroll is asked for and the
// step waits out its limit.
TEST(Inject, APointerThatMissesTheControl) {
  struct Case {
    const char* what;
    port::Interaction seen;
    // With 0 the number of frames isn't checked, and the loop takes 0.5 s steps to reach the 10 s
    // limit sooner.
    int frames;  // until the step fails
    std::string message;
    int scrolls;
  };
  const Case cases[] = {
      {"the control is scrolled away", {{other_id}, {other_id}, std::nullopt, std::nullopt, 0}, 10,
       "\"Save\" is on screen at [30.0 20.0] but the pointer there is over [\"Button \\\"Other\\\"\"]", 1},
      {"another widget sits on it", {{other_id}, {other_id, save_id}, std::nullopt, std::nullopt, 0}, 0,
       "[\"Button \\\"Other\\\"\"] stayed over \"Save\" at [30.0 20.0]", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig("click Save");
    rig.world->controls = {other_button(), save_button()};
    int scrolls = 0;
    int frames = 0;
    while (!rig.state().done && frames < 400) {
      auto& f = rig.frame(frames == 0 ? 0.05 : (c.frames > 0 ? 0.05 : 0.5), [&](FakeFrame& ff) { ff.seen = c.seen; });
      ++frames;
      // Counted over the whole run, so a driver that asked to scroll again later would end with 2
      // and fail the check after the loop.
      for (const auto& e : f.added) {
        if (std::holds_alternative<ev::Access>(e)) {
          ++scrolls;
          EXPECT_EQ(std::get<ev::Access>(e), (ev::Access{port::Action::ScrollIntoView, save_id}));
          EXPECT_EQ(frames, 2);  // the first frame that finds the pointer elsewhere
        }
      }
      if (!rig.state().done) {
        // While the step waits, the move to Save's middle has to close each frame, so in the frame
        // that scrolls it comes after the scroll request.
        EXPECT_TRUE(f.added.back() == port::Event(ev::PointerMoved{save_centre}));
      }
    }
    if (c.frames > 0) {
      EXPECT_EQ(frames, c.frames);
    }
    EXPECT_EQ(scrolls, c.scrolls);
    EXPECT_TRUE(rig.report().find("FAIL    1  click Save\n      " + c.message + "\n") != std::string::npos)
        << rig.report();
  }
}

// The window claims a click in every frame, so neither step has a cause to retry and the spacing
// rule alone sets the distance.
TEST(Inject, TwoClicksInARowAreFourTenthsOfASecondApart) {
  Rig rig("click Save\nclick Save");
  rig.world->controls = {save_button()};
  std::vector<double> presses;
  std::vector<double> releases;
  for (int i = 0; i < 40 && rig.state().current < 2; ++i) {
    auto& f = rig.frame(0.05, over(save_id, true));
    if (pressed_in(f)) presses.push_back(rig.world->now);
    if (released_in(f)) releases.push_back(rig.world->now);
  }
  ASSERT_EQ(rig.state().current, 2u);
  ASSERT_EQ(presses.size(), 2u);
  ASSERT_EQ(releases.size(), 2u);
  EXPECT_GE(presses[1] - releases[0], 0.4 - 1e-9);
  // Frames are 0.05 s apart, so this asks for the press in the first frame that satisfies the gap;
  // a frame later would be about 0.45 s.
  EXPECT_LT(presses[1] - releases[0], 0.45);
}

// A tap doesn't wait for a hover: no callback is given and the press still goes out in the first
// frame. The pointer is taken away along with the release, and one more empty frame ends the step.
TEST(Inject, Taps) {
  struct Case {
    const char* script;
    std::vector<Events> frames;
  };
  const Case cases[] = {
      {"quick-tap Save",
       {{ev::PointerMoved{save_centre}, press(save_centre), release(save_centre), ev::PointerGone{}}, {}}},
      {"tap Save", {{ev::PointerMoved{save_centre}, press(save_centre)}, {release(save_centre), ev::PointerGone{}}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Rig rig(c.script);
    rig.world->controls = {save_button()};
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      EXPECT_EQ(rig.frame().added, c.frames[i]) << "frame " << i + 1;
      EXPECT_EQ(rig.state().current, i + 1 == c.frames.size() ? 1u : 0u);
    }
  }
}

// `hold` ends the step with the button down and leaves the end point in held_pointer; the later
// `release` step lets go at that point.
TEST(Inject, ADragHeldThenReleased) {
  Rig rig("drag 0,0 10,0 hold\nrelease");
  rig.world->controls = {canvas()};
  const ScreenPos from{100, 200};
  const ScreenPos to{120, 200};
  EXPECT_EQ(rig.frame().added, (Events{ev::PointerMoved{from}}));
  EXPECT_EQ(rig.frame(0.05, over(canvas_id)).added, (Events{press(from)}));
  // The way is cut into 8 equal moves of 20 / 8 = 2.5, so k = 1 gives x 102.5 and k = 8 gives 120.
  // A float holds these values exactly, which lets the events be compared with ==.
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(rig.frame(0.05, over(canvas_id)).added,
              (Events{ev::PointerMoved{ScreenPos{100.0f + 20.0f * static_cast<float>(k) / 8.0f, 200.0f}}}))
        << "move " << k;
  }
  EXPECT_TRUE(rig.frame(0.05, over(canvas_id)).added.empty());  // the button stays down
  ASSERT_EQ(rig.state().current, 1u);
  EXPECT_EQ(rig.state().held_pointer, to);
  EXPECT_EQ(rig.state().report[0].rfind("ok      1  drag 0,0 10,0 hold  (held)  [", 0), 0u);
  rig.frame();
  rig.frame();
  EXPECT_EQ(rig.frame().added, (Events{release(to)}));
  EXPECT_EQ(rig.state().current, 2u);
  EXPECT_FALSE(rig.state().held_pointer);
}

// Shift goes down before the pointer moves and comes up in a frame of its own after the release,
// so both button events still carry it.
TEST(Inject, ADragWithModifiersLetsGoOfThemAtTheEnd) {
  Rig rig("drag 0,0 10,0 shift");
  rig.world->controls = {canvas()};
  const Mods shift{.shift = true};
  const ScreenPos from{100, 200};
  const ScreenPos to{120, 200};
  EXPECT_EQ(rig.frame().added, (Events{ev::ModifiersChanged{shift}, ev::PointerMoved{from}}));
  EXPECT_EQ(rig.frame(0.05, over(canvas_id)).added, (Events{press(from, port::Button::Primary, shift)}));
  for (int k = 1; k <= 8; ++k) rig.frame(0.05, over(canvas_id));
  EXPECT_EQ(rig.frame(0.05, over(canvas_id)).added, (Events{release(to, port::Button::Primary, shift)}));
  EXPECT_EQ(rig.frame(0.05, over(canvas_id)).added, (Events{ev::ModifiersChanged{}}));
  EXPECT_EQ(rig.state().current, 1u);
}

// No callback puts the canvas under the pointer, so the driver goes on waiting until the second
// frame, 10.5 s later, passes the limit.
TEST(Inject, ADragOffTheCanvasFailsAfterTenSeconds) {
  Rig rig("drag 0,0 10,0");
  rig.world->controls = {canvas()};
  rig.frame();
  rig.frame(10.5);
  EXPECT_TRUE(rig.report().find("      something else stayed over the canvas at [100.0 200.0]\n") != std::string::npos)
      << rig.report();
}

// A key step takes two frames: modifiers and key down, then key up and modifiers cleared. Copy and
// cut stand in for the key down alone, so the key up still follows; with shift added, ctrl+c is an
// ordinary key.
TEST(Inject, KeySteps) {
  // `ctrl+` and `cmd+` in a script both arrive as this pair, with mac_cmd clear.
  const Mods ctrl{.ctrl = true, .command = true};
  struct Case {
    const char* script;
    Events first;
    Events second;
  };
  const Case cases[] = {
      {"key ctrl+c", {ev::ModifiersChanged{ctrl}, ev::Copy{}},
       {ev::Key{script::Key::C, false, ctrl}, ev::ModifiersChanged{}}},
      {"key cmd+x", {ev::ModifiersChanged{ctrl}, ev::Cut{}},
       {ev::Key{script::Key::X, false, ctrl}, ev::ModifiersChanged{}}},
      // The paste text is empty here, so a paste adds nothing but the modifiers.
      {"key ctrl+v", {ev::ModifiersChanged{ctrl}}, {ev::Key{script::Key::V, false, ctrl}, ev::ModifiersChanged{}}},
      {"key ctrl+s", {ev::ModifiersChanged{ctrl}, ev::Key{script::Key::S, true, ctrl}},
       {ev::Key{script::Key::S, false, ctrl}, ev::ModifiersChanged{}}},
      {"key ctrl+shift+c", {ev::ModifiersChanged{{.ctrl = true, .shift = true, .command = true}},
                            ev::Key{script::Key::C, true, {.ctrl = true, .shift = true, .command = true}}},
       {ev::Key{script::Key::C, false, {.ctrl = true, .shift = true, .command = true}}, ev::ModifiersChanged{}}},
      {"key Enter", {ev::ModifiersChanged{}, ev::Key{script::Key::Enter, true, {}}},
       {ev::Key{script::Key::Enter, false, {}}, ev::ModifiersChanged{}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Rig rig(c.script);
    EXPECT_EQ(rig.frame().added, c.first);
    EXPECT_EQ(rig.frame().added, c.second);
    EXPECT_EQ(rig.state().current, 1u);
    EXPECT_EQ(rig.state().held_modifiers, Mods{});
  }
}

TEST(Inject, ClipboardEvents) {
  // No value means the combination is an ordinary key. An empty list is something else: a paste
  // with nothing to paste.
  const std::optional<Events> plain_key;
  struct Case {
    script::Key key;
    Mods mods;
    std::string paste;
    std::optional<Events> events;
  };
  // Either ctrl or command is enough, while alt or shift rules the clipboard out. In pasted text
  // \r\n becomes \n but a lone \r stays, so "a\r\nb\rc" arrives as "a\nb\rc".
  const Case cases[] = {
      {script::Key::C, {.command = true}, "", Events{ev::Copy{}}},
      {script::Key::C, {.ctrl = true}, "", Events{ev::Copy{}}},
      {script::Key::X, {.mac_cmd = true, .command = true}, "", Events{ev::Cut{}}},
      {script::Key::V, {.ctrl = true}, "a\r\nb\rc", Events{ev::Paste{"a\nb\rc"}}},
      {script::Key::V, {.ctrl = true}, "", Events{}},
      {script::Key::V, {.ctrl = true}, "\r\n", Events{ev::Paste{"\n"}}},
      {script::Key::C, {.alt = true, .ctrl = true}, "", plain_key},
      {script::Key::C, {.ctrl = true, .shift = true}, "", plain_key},
      {script::Key::C, {}, "", plain_key},
      {script::Key::A, {.ctrl = true}, "", plain_key},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inject::clipboard_events(c.key, c.mods, c.paste), c.events)
        << script::key_name(c.key) << " paste " << c.paste;
  }
}

// The label only leads to the field: the nameless box from x 60 to 100 is what gets clicked, at
// (80, 10). After the click come select-all, the new text and Enter in separate frames, so the old
// contents are replaced and not added to.
TEST(Inject, SettingAField) {
  for (const auto role : {Role::TextInput, Role::MultilineTextInput}) {
    SCOPED_TRACE(tree::role_name(role));
    Rig rig("set Width 12");
    auto field = fakes::control(11, "", role, std::array<float, 4>{60, 0, 100, 20});
    rig.world->controls = {fakes::control(10, "Width", Role::Label, std::array<float, 4>{0, 0, 50, 20}), field};
    const ScreenPos centre{80, 10};
    const Mods select{.ctrl = true, .command = true};
    EXPECT_EQ(rig.frame().added, (Events{ev::PointerMoved{centre}}));
    EXPECT_EQ(rig.frame(0.05, over(11)).added, (Events{ev::PointerMoved{centre}}));
    EXPECT_EQ(rig.frame(0.05, over(11)).added, (Events{ev::PointerMoved{centre}, press(centre)}));
    EXPECT_EQ(rig.frame(0.05, over(11)).added, (Events{release(centre)}));
    // Nothing until the field is being edited.
    EXPECT_TRUE(rig.frame(0.05, over(11)).added.empty());
    // No frame of this test reports a click; `editing` is the sign the driver waits for before it
    // types.
    auto editing = [](FakeFrame& f) { f.editing = true; };
    EXPECT_EQ(rig.frame(0.05, editing).added,
              (Events{ev::ModifiersChanged{select}, ev::Key{script::Key::A, true, select}}));
    EXPECT_EQ(rig.frame(0.05, editing).added,
              (Events{ev::Key{script::Key::A, false, select}, ev::ModifiersChanged{}}));
    EXPECT_EQ(rig.frame(0.05, editing).added, (Events{ev::Text{"12"}}));
    // A multiline field is sent no Enter, so its last frame adds nothing, yet the step ends in
    // that frame for both roles.
    const Events enter = role == Role::MultilineTextInput
                             ? Events{}
                             : Events{ev::Key{script::Key::Enter, true, {}}, ev::Key{script::Key::Enter, false, {}}};
    EXPECT_EQ(rig.frame(0.05, editing).added, enter);
    EXPECT_EQ(rig.state().current, 1u);
  }
}

// The window reports the click but doesn't set `editing`, so "set Width 3" gets past the click and
// then runs out of time, while "Height" fails for want of a label.
TEST(Inject, SetFailures) {
  struct Case {
    const char* script;
    bool field;
    std::string message;
  };
  const Case cases[] = {
      {"set Height 3", true, "no field after a label \"Height\""},
      {"set Width 3", true, "clicking the \"Width\" field didn't start editing it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Rig rig(c.script);
    rig.world->controls = {fakes::control(10, "Width", Role::Label, std::array<float, 4>{0, 0, 50, 20}),
                           fakes::control(11, "", Role::TextInput, std::array<float, 4>{60, 0, 100, 20})};
    for (int i = 0; i < 400 && !rig.state().done; ++i) rig.frame(0.1, over(11, true));
    EXPECT_TRUE(rig.report().find("      " + c.message + "\n") != std::string::npos) << rig.report();
  }
}

// `to-angle` turns the handle round the point midway to the control named with ", far end": at
// radius 20 about (50, 20), 90 degrees gives (50, 40), as y grows downwards. `by` shifts in screen
// units, so 5,-4 gives (35, 16), and `to` takes a canvas point, so 1,2 gives (102, 204).
TEST(Inject, DraggingAControl) {
  struct Case {
    const char* script;
    ScreenPos end;
  };
  // The handle sits at (30, 20) and its far end at (70, 20): the pivot is (50, 20).
  const Case cases[] = {
      {"drag-control Save to-angle 0", {70, 20}},
      {"drag-control Save to-angle 90", {50, 40}},
      {"drag-control Save by 5,-4", {35, 16}},
      {"drag-control Save to 1,2", {102, 204}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Rig rig(c.script);
    rig.world->controls = {save_button(),
                           fakes::control(8, "Save, far end", Role::Button, std::array<float, 4>{60, 10, 80, 30})};
    EXPECT_EQ(rig.frame().added, (Events{ev::PointerMoved{save_centre}}));
    EXPECT_EQ(rig.frame(0.05, over(save_id)).added, (Events{press(save_centre)}));
    // Once pressed the control is followed from the copy kept, even when it has gone.
    rig.world->controls.clear();
    Events last;
    // Ten frames cover the whole way; the events of the tenth are kept and must be a single move
    // that has arrived.
    for (int k = 0; k < 10; ++k) last = rig.frame().added;
    ASSERT_EQ(last.size(), 1u);
    const auto at = std::get<ev::PointerMoved>(last[0]).pos;
    EXPECT_NEAR(at.x, c.end.x, 1e-4);
    EXPECT_NEAR(at.y, c.end.y, 1e-4);
    const auto up = rig.frame().added;
    ASSERT_EQ(up.size(), 1u);
    EXPECT_FALSE(std::get<ev::PointerButton>(up[0]).pressed);
    rig.frame();
    EXPECT_EQ(rig.state().current, 1u);
    EXPECT_FALSE(rig.state().held_control);
  }
}

// `after` is the second frame's time step: 0.05 where the lack shows at once, 10.5 where the
// driver first waits its 10 s for the control to turn up or be uncovered.
TEST(Inject, DragControlFailures) {
  struct Case {
    const char* script;
    std::vector<tree::Control> controls;
    double after;
    std::string message;
  };
  const Case cases[] = {
      {"drag-control Save to-angle 0", {save_button()}, 0.05, "\"Save\" has no far end to turn round"},
      {"drag-control Ghost by 1,1", {save_button()}, 10.5, "no control called \"Ghost\" to drag"},
      {"drag-control Save by 1,1", {save_button(), other_button()}, 10.5, "something else stayed over \"Save\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Rig rig(c.script);
    rig.world->controls = c.controls;
    rig.frame(0.05, over(other_id));
    if (!rig.state().done) rig.frame(c.after, over(other_id));
    EXPECT_TRUE(rig.report().find("      " + c.message + "\n") != std::string::npos) << rig.report();
  }
}

// Canvas clicks take the same five frames as a click on a control, with modifiers set in the first
// and cleared in the last. A hover has no button events and ends in its second frame with its
// modifiers still down.
TEST(Inject, CanvasSteps) {
  const Mods shift{.shift = true};
  const ScreenPos at{104, 206};  // 2,3 on the canvas
  struct Case {
    const char* script;
    std::vector<Events> frames;
  };
  const Case cases[] = {
      {"click-at 2,3 shift",
       {{ev::ModifiersChanged{shift}, ev::PointerMoved{at}},
        {ev::PointerMoved{at}},
        {ev::PointerMoved{at}, press(at, port::Button::Primary, shift)},
        {release(at, port::Button::Primary, shift)},
        {ev::ModifiersChanged{}}}},
      {"right-click-at 2,3",
       {{ev::PointerMoved{at}},
        {ev::PointerMoved{at}},
        {ev::PointerMoved{at}, press(at, port::Button::Secondary)},
        {release(at, port::Button::Secondary)},
        {}}},
      // The modifiers of a hover stay held for what comes next.
      {"hover-at 2,3 shift", {{ev::ModifiersChanged{shift}, ev::PointerMoved{at}}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Rig rig(c.script);
    rig.world->controls = {canvas()};
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const bool last = i + 1 == c.frames.size();
      EXPECT_EQ(rig.frame(0.05, over(canvas_id, last)).added, c.frames[i]) << "frame " << i + 1;
      EXPECT_EQ(rig.state().current, last ? 1u : 0u);
    }
  }
}

// The limit is strict: at exactly 10 s a step goes on, and the next frame at 10.5 s fails it. The
// canvas control stays in the tree in every case, so "the canvas isn't showing" follows from the
// app's canvas_shows.
TEST(Inject, StepsThatFindNothingToActOn) {
  struct Case {
    const char* script;
    bool canvas_shows;
    std::string message;
  };
  const Case cases[] = {
      {"click Ghost", true, "no visible, enabled control named \"Ghost\""},
      {"tap Ghost", true, "no visible, enabled control named \"Ghost\""},
      {"click-at 1,1", false, "the canvas isn't showing"},
      {"hover-at 1,1", false, "the canvas isn't showing"},
      {"drag 1,1 2,2", false, "the canvas isn't showing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Rig rig(c.script);
    rig.world->controls = {canvas()};
    rig.app.canvas_shows = c.canvas_shows;
    rig.frame(10.0);
    EXPECT_FALSE(rig.state().done);  // exactly 10 s goes on
    rig.frame(0.5);
    EXPECT_TRUE(rig.report().find("      " + c.message + "\n") != std::string::npos) << rig.report();
  }
}

// A control whose box has no value counts as absent: past the limit the step gives the message for
// a name that isn't found.
TEST(Inject, AControlWithoutAPlaceOnScreen) {
  Rig rig("drag-control Save by 1,1");
  rig.world->controls = {fakes::control(save_id, "Save", Role::Button, std::nullopt)};
  rig.frame(10.5);
  EXPECT_TRUE(rig.report().find("      no control called \"Save\" to drag\n") != std::string::npos) << rig.report();
}

}  // namespace
}  // namespace zorl::workflow
