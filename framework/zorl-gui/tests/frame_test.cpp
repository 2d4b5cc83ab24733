// The frame as widgets see it, driven headless: consumption of events, one change of a
// button a frame, clicks against drags, overlapping widgets, repaints and memory.
#include "zorl/gui/frame_driver.hpp"

#include <gtest/gtest.h>

#include <imgui.h>

namespace zorl::gui {
namespace {

// Ids for the two widgets of these tests; where both are drawn, `cover` comes second and so lies
// on top.
const WidgetId button = WidgetId::named("button");
const WidgetId cover = WidgetId::named("cover");
// Many tests put the pointer at (20, 20), which is inside this rectangle and left of the `cover`
// that starts at x = 50.
const Rect button_rect{{10, 10}, {110, 40}};

// A user interface of a single widget. The sense is captured by value, because the returned
// callable is run after this function has ended.
FrameDriver::Ui one_button(Sense sense = Sense::click_and_drag()) {
  return [sense](Region& root) { root.interact(button, button_rect, sense); };
}

// Matches presses only: a release of the same key gives false, and so does any event that is no
// key.
bool is_key(const InputEvent& e, Key k) {
  const auto* key = std::get_if<event::Key>(&e);
  return key != nullptr && key->key == k && key->pressed;
}

// Runs each kind of event twice, once left alone and once taken. The untaken run proves that the
// event would have arrived, without which the taken run would show nothing.
TEST(Frame, TakenEventsReachNeitherLaterReadersNorTheToolkit) {
  struct Case {
    const char* name;
    InputEvent event;
    // Used both to take the event and to look for it afterwards, so the two cannot disagree about
    // which event is meant.
    std::function<bool(const InputEvent&)> taken;
    // Asks ImGui directly. It has to run inside the frame, since it reads the input state of the
    // current one. A paste shows there as V pressed with Ctrl held.
    std::function<bool()> toolkit_sees;
  };
  const Case cases[] = {
      {"Enter", event::Key{Key::Enter, Key::Enter, true, false, {}}, [](const InputEvent& e) { return is_key(e, Key::Enter); },
       [] { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)); }},
      {"text", event::Text{"ab"}, [](const InputEvent& e) { return std::holds_alternative<event::Text>(e); },
       [] { return ImGui::GetIO().InputQueueCharacters.Size > 0; }},
      {"press", event::PointerButton{{5, 5}, PointerButton::Primary, true, {}},
       [](const InputEvent& e) { return std::holds_alternative<event::PointerButton>(e); },
       [] { return ImGui::IsMouseClicked(0); }},
      {"paste", event::Paste{"hoop"}, [](const InputEvent& e) { return std::holds_alternative<event::Paste>(e); },
       [] { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_V)) && ImGui::GetIO().KeyCtrl; }},
  };
  for (const Case& c : cases) {
    for (const bool take : {false, true}) {
      FrameDriver driver;
      driver.event(c.event);
      bool later_saw = false;
      bool toolkit_saw = false;
      driver.frame([&](Region& root) {
        if (take) {
          // `take` returns what it removed; exactly one event shows that the predicate did not
          // also catch something else.
          EXPECT_EQ(root.ctx().take(c.taken).size(), 1u) << c.name;
        }
        // Read after the take, as a widget drawn later in the same frame would.
        for (const InputEvent& e : root.ctx().events()) later_saw |= c.taken(e);
        toolkit_saw = c.toolkit_sees();
      });
      EXPECT_EQ(later_saw, !take) << c.name;
      EXPECT_EQ(toolkit_saw, !take) << c.name;
    }
  }
}

// Taking the press must not make ImGui believe that the key is up, or the key still held would
// look like a fresh press in the next frame. The second frame therefore expects it down but not
// pressed.
TEST(Frame, ATakenHeldKeyIsNotPressedAgainNextFrame) {
  FrameDriver driver;
  driver.key(Key::Enter, true);
  driver.frame([](Region& root) { root.ctx().take([](const InputEvent& e) { return is_key(e, Key::Enter); }); });
  // Both flags start as the opposite of what is expected, so a callable that does not run fails
  // the test.
  bool pressed = true;
  bool down = false;
  driver.frame([&](Region&) {
    // The false turns off key repeat, so that a key held long enough to repeat is not mistaken for
    // a new press.
    pressed = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
    down = ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Enter));
  });
  EXPECT_FALSE(pressed);
  EXPECT_TRUE(down);
}

// An event pushed in the middle of a frame counts at once, for our own readers and for ImGui,
// without waiting for the next frame.
TEST(Frame, PushedEventsReachLaterReadersAndTheToolkit) {
  FrameDriver driver;
  bool pressed = false;
  std::size_t seen = 0;
  driver.frame([&](Region& root) {
    root.ctx().push(event::Key{Key::Escape, Key::Escape, true, false, {}});
    for (const InputEvent& e : root.ctx().events()) seen += is_key(e, Key::Escape);
    pressed = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
  });
  EXPECT_EQ(seen, 1u);
  EXPECT_TRUE(pressed);
}

// A press and a release queued together are spread over two frames, so a fast click is seen as
// held first and as clicked after. Without that a widget could miss the press entirely.
TEST(Frame, AButtonChangesAtMostOnceAFrame) {
  FrameDriver driver;
  driver.move_to({20, 20});
  driver.frame(one_button());
  // Both changes are queued before a frame runs; the first frame takes the press and leaves the
  // release waiting.
  driver.press().release();
  const FrameResult first = driver.frame(one_button());
  EXPECT_TRUE(first.at(button).held);
  EXPECT_FALSE(first.at(button).clicked);
  EXPECT_TRUE(first.output.input_left);
  // Zero asks for the next frame at once. The waiting release would otherwise sit there until some
  // other event woke the window.
  EXPECT_EQ(first.output.repaint_after, 0.0);
  const FrameResult second = driver.frame(one_button());
  EXPECT_TRUE(second.at(button).clicked);
  EXPECT_FALSE(second.output.input_left);
  // Keys too: a press and a release take two frames.
  driver.key(Key::A, true).key(Key::A, false);
  bool pressed = false;
  driver.frame([&](Region&) { pressed = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_A)); });
  EXPECT_TRUE(pressed);
  bool released = false;
  driver.frame([&](Region&) { released = ImGui::IsKeyReleased(ImGui::GetKeyIndex(ImGuiKey_A)); });
  EXPECT_TRUE(released);
}

// The limit is six points from the press at (20, 20). Release at (25, 22) is about 5.4 away and
// still a click; (26, 20) is exactly 6 and already a drag. At (60, 30) the pointer is still on the
// button but about 41 away, so a widget that senses clicks only reports neither.
TEST(Frame, AClickIsAReleaseAfterLittleMovement) {
  struct Case {
    const char* name;
    Sense sense;
    Vec2 release_at;
    bool clicked;
    bool dragged;
  };
  const Case cases[] = {
      {"still", Sense::click_and_drag(), {20, 20}, true, false},
      {"under six points", Sense::click_and_drag(), {25, 22}, true, false},
      {"six points", Sense::click_and_drag(), {26, 20}, false, true},
      {"far", Sense::click_and_drag(), {60, 30}, false, true},
      {"clicks only", Sense::clicks(), {60, 30}, false, false},
      {"released outside", Sense::clicks(), {200, 200}, false, false},
  };
  for (const Case& c : cases) {
    FrameDriver driver;
    driver.move_to({20, 20});
    driver.frame(one_button(c.sense));
    driver.press();
    EXPECT_TRUE(driver.frame(one_button(c.sense)).at(button).held) << c.name;
    // The move gets a frame of its own while the button is down, so the start of the drag is
    // checked apart from its end.
    driver.move_to(c.release_at);
    const FrameResult moved = driver.frame(one_button(c.sense));
    EXPECT_EQ(moved.at(button).drag_started, c.dragged) << c.name;
    EXPECT_EQ(moved.at(button).dragged, c.dragged) << c.name;
    driver.release();
    // The release ends a drag or completes a click, never both in these cases, and `held` is over
    // in the same frame.
    const FrameResult up = driver.frame(one_button(c.sense));
    EXPECT_EQ(up.at(button).clicked, c.clicked) << c.name;
    EXPECT_EQ(up.at(button).drag_stopped, c.dragged) << c.name;
    EXPECT_FALSE(up.at(button).held) << c.name;
  }
}

// A quick drag whose moves and release reach one frame together: the moves come first,
// with the button still down, so the drag starts there, and the release ends it in the
// next frame; it is never lost as neither click nor drag.
TEST(Frame, MovesAndTheReleaseInOneFrameStillDrag) {
  FrameDriver driver;
  const auto ui = one_button(Sense::click_and_drag());
  driver.move_to({20, 20});
  driver.frame(ui);
  driver.press();
  // The press is settled in a frame of its own, so that what follows tests moves and a release
  // alone.
  ASSERT_TRUE(driver.frame(ui).at(button).held);
  driver.move_to({40, 25}).move_to({60, 30}).release();
  const FrameResult moved = driver.frame(ui);
  EXPECT_TRUE(moved.at(button).drag_started);
  EXPECT_TRUE(moved.at(button).held);
  // The moves were used up together, but the release is still queued and needs another frame.
  EXPECT_TRUE(moved.output.input_left);
  const FrameResult up = driver.frame(ui);
  EXPECT_TRUE(up.at(button).drag_stopped);
  EXPECT_FALSE(up.at(button).clicked);
  EXPECT_FALSE(up.at(button).held);
}

// The point (60, 20) lies in both rectangles: the button reaches to x = 110 and the cover begins
// at x = 50. The widget drawn later gets the click.
TEST(Frame, OfOverlappingWidgetsTheLaterWins) {
  FrameDriver driver;
  const auto ui = [](Region& root) {
    root.interact(button, button_rect, Sense::clicks());
    root.interact(cover, {{50, 10}, {150, 40}}, Sense::clicks());
  };
  const auto frames = driver.click({60, 20}, ui);
  EXPECT_TRUE(frames.back().at(cover).clicked);
  EXPECT_FALSE(frames.back().at(button).clicked);
  // `hovered` belongs to the widget that wins the pointer, while `contains_pointer` asks about the
  // position alone and stays true for the covered one.
  EXPECT_FALSE(frames[1].at(button).hovered);
  EXPECT_TRUE(frames[1].at(button).contains_pointer);
  // Where only the first lies, it gets the click.
  EXPECT_TRUE(driver.click({20, 20}, ui).back().at(button).clicked);
  // A hover-only widget on top takes nothing from the one below.
  const auto label_over = [](Region& root) {
    root.interact(button, button_rect, Sense::clicks());
    root.interact(cover, button_rect, Sense::hover());
  };
  // Both report something here: the click passes through to the button, and the label on top still
  // knows that it is hovered.
  const auto through = driver.click({20, 20}, label_over);
  EXPECT_TRUE(through.back().at(button).clicked);
  EXPECT_TRUE(through.back().at(cover).hovered);
}

// Runs on one driver throughout, so the pointer, the button states and the clock carry over from
// one part to the next.
TEST(Frame, SecondaryAndDoubleClicksAndDisabledWidgets) {
  FrameDriver driver;
  EXPECT_TRUE(driver.click({20, 20}, one_button(), PointerButton::Secondary).back().at(button).secondary_clicked);
  driver.wait(1.0);
  driver.click({20, 20}, one_button());
  driver.press();
  // The double click is reported by the frame of the second press, before the button is let go.
  EXPECT_TRUE(driver.frame(one_button()).at(button).double_clicked);
  driver.release();
  // Uses up the release, so that the disabled part starts with the button up.
  driver.frame(one_button());

  // A disabled widget still gets a response and can be looked up; it merely reports `enabled` as
  // false and neither holds nor clicks.
  const auto disabled = [](Region& root) {
    auto r = root.child(Layout::down());
    r->disable();
    r->interact(button, button_rect, Sense::clicks());
  };
  const auto frames = driver.click({20, 20}, disabled);
  EXPECT_FALSE(frames.back().at(button).clicked);
  EXPECT_FALSE(frames.back().at(button).enabled);
  EXPECT_FALSE(frames[1].at(button).held);
}

// During a frame two sets of responses exist: the last frame's, complete, and this one's, which
// has no entry for a widget until it is drawn. Code that needs a widget's state before drawing it
// has to use `last_response`.
TEST(Frame, TheLastFramesResponsesStayReadableAndThePassCounts) {
  FrameDriver driver;
  driver.move_to({20, 20});
  driver.frame(one_button());
  std::optional<Response> last;
  std::uint64_t pass = 0;
  driver.frame([&](Region& root) {
    // Copied by value, since the checks read it after the frame is over.
    if (const Response* r = root.ctx().last_response(button)) last = *r;
    EXPECT_EQ(root.ctx().response(button), nullptr);  // not drawn yet this frame
    pass = root.ctx().pass();
  });
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->contains_pointer);
  // The count starts at 1 with the first frame: two frames have run here, and the one below makes
  // three.
  EXPECT_EQ(pass, 2u);
  EXPECT_EQ(driver.frame([](Region&) {}).pass, 3u);
}

// `repaint_after` is in seconds, and infinity means that no repaint is wanted. Of several requests
// in one frame the soonest counts: 0.5 and 0.2 give 0.2.
TEST(Frame, RepaintsAreAskedForAndIdleFramesAskForNone) {
  FrameDriver driver;
  driver.frame([](Region&) {});
  EXPECT_EQ(driver.frame([](Region&) {}).output.repaint_after, std::numeric_limits<double>::infinity());
  EXPECT_EQ(driver.frame([](Region& r) { r.ctx().request_repaint_after(0.1); }).output.repaint_after, 0.1);
  EXPECT_EQ(driver.frame([](Region& r) {
                  r.ctx().request_repaint_after(0.5);
                  r.ctx().request_repaint_after(0.2);
                }).output.repaint_after,
            0.2);
  driver.move_to({1, 1});
  EXPECT_EQ(driver.frame([](Region&) {}).output.repaint_after, 0.0);  // input settles in one more frame
}

// After input, frames follow until one draws what the one before drew: a change the
// input made shows and settles without another event, then the window sleeps. A look
// that never settles stops after a few frames; a repaint asked for soon settles it too.
TEST(Frame, FramesFollowAChangeUntilTheLookSettles) {
  // Used in two roles: as the expected answer of a settled frame, and in `asked` as the mark that
  // the frame asks for nothing itself.
  constexpr double never = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    int changes;           // frames after the click whose look differs from the last
    double asked;          // the repaint each frame asks for itself
    std::vector<double> after;  // what the click's frame and the ones after it ask for
  };
  // In the first row the two frames after the input draw one and then two shapes, each unlike the
  // frame before, so both ask for another at once; the third draws two again and the window may
  // sleep. The second row changes every time and is cut off after five such frames. In the third,
  // the first frame still answers the input with 0 and the following ones keep to the 0.1 they
  // asked for.
  const Case cases[] = {
      {"a change that shows a frame late", 2, never, {0, 0, never}},
      {"a look that never settles", 100, never, {0, 0, 0, 0, 0, never}},
      {"a job's progress asking soon", 100, 0.1, {0, 0.1, 0.1}},
  };
  for (const Case& c : cases) {
    FrameDriver driver;
    int drawn = 0;
    // Below zero no shape is added, so the frames before the input look alike.
    int changes_left = -1;
    const auto ui = [&](Region& r) {
      // Each frame after the click draws one more shape, until its changes run out.
      if (changes_left > 0) {
        --changes_left;
        ++drawn;
      }
      for (int i = 0; i < drawn; ++i) r.painter().rect_filled({{0, 0}, {10.0f + static_cast<float>(i), 10}}, {}, theme::white);
      if (c.asked < never) r.ctx().request_repaint_after(c.asked);
    };
    // Two equal frames come first, so that the start of the driver has settled and does not add
    // frames to those counted below.
    driver.frame(ui);
    driver.frame(ui);
    driver.move_to({1, 1});
    // Set after the warm-up and before the first counted frame, so that frame 0 is the one that
    // reads the input and also draws the first change.
    changes_left = c.changes;
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(driver.frame(ui).output.repaint_after, c.after[i]) << c.what << ", frame " << i;
    }
  }
}

// An application asks for things before its frame begins: in its logic and in the
// raw-input hook. They belong to that frame's output and to no later one.
TEST(Frame, RequestsMadeBeforeTheFrameBelongToIt) {
  // An application whose requests can be switched on and off between frames. Both hooks run before
  // `ui`, which draws nothing, so whatever the output holds was asked for ahead of the frame.
  struct Asker : FrameApp {
    bool in_logic = false;
    bool in_hook = false;
    void logic(Context& ctx) override {
      if (!in_logic) return;
      ctx.request_repaint_after(2);
      ctx.send_viewport(viewport::Title{"from logic"});
    }
    void raw_input_hook(Context& ctx, RawInput&) override {
      if (!in_hook) return;
      ctx.request_repaint_after(0.5);
      static const ViewportCommand paint = viewport::PaintWhileHidden{};
      ctx.send_viewport(paint);
      ctx.request_screenshot();
    }
    void ui(Region&) override {}
  };
  // The host is driven directly here, because the test needs an application with its own `logic`
  // and `raw_input_hook` and not just a callable that draws.
  HeadlessHost host;
  Asker app;
  host.run_frame(app);
  // The second frame is the quiet one to compare with; the output of the first is not looked at.
  const FrameOutput idle = host.run_frame(app);
  EXPECT_EQ(idle.repaint_after, std::numeric_limits<double>::infinity());

  app.in_logic = true;
  FrameOutput out = host.run_frame(app);
  EXPECT_EQ(out.repaint_after, 2.0);
  ASSERT_EQ(out.viewport_commands.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<viewport::Title>(out.viewport_commands[0]));
  EXPECT_FALSE(out.screenshot_requested);

  app.in_hook = true;
  out = host.run_frame(app);
  EXPECT_EQ(out.repaint_after, 0.5);  // the sooner of the two
  ASSERT_EQ(out.viewport_commands.size(), 2u);
  // The commands keep the order in which they were sent, with the title from `logic` ahead of the
  // one from the hook.
  EXPECT_TRUE(std::holds_alternative<viewport::PaintWhileHidden>(out.viewport_commands[1]));
  EXPECT_TRUE(out.screenshot_requested);

  app.in_logic = false;
  app.in_hook = false;
  // With both switches off nothing from the frame before may return; a request kept too long would
  // show up here.
  out = host.run_frame(app);
  EXPECT_EQ(out.repaint_after, std::numeric_limits<double>::infinity());
  EXPECT_TRUE(out.viewport_commands.empty());
  EXPECT_FALSE(out.screenshot_requested);
}

// A scroll of 100 points arrives in ImGui as 2 wheel steps, so 50 points make one step.
TEST(Frame, FocusScrollAndClipboardReachTheContext) {
  FrameDriver driver;
  driver.window_focus(false).scroll({0, 100});
  float wheel = 0;
  bool focused = true;
  driver.frame([&](Region& root) {
    focused = root.ctx().window_focused();
    wheel = ImGui::GetIO().MouseWheel;
    root.ctx().take([](const InputEvent& e) { return std::holds_alternative<event::Scroll>(e); });
    // Taking the scroll also clears ImGui's wheel within the same frame, so an ImGui window drawn
    // later does not scroll as well.
    EXPECT_EQ(ImGui::GetIO().MouseWheel, 0.0f);
  });
  EXPECT_FALSE(focused);
  EXPECT_EQ(wheel, 2.0f);
  const FrameResult copied = driver.frame([](Region& root) { root.ctx().copy_text("hoop"); });
  EXPECT_EQ(copied.output.copied_text, "hoop");
}

// Passes through a real ImGui text field, from the click that activates it to the text in its
// buffer.
TEST(Frame, APasteReachesTheToolkitsTextField) {
  FrameDriver driver;
  // Lives outside the callable, as ImGui writes into it across several frames.
  char buffer[64] = "";
  const auto ui = [&](Region&) {
    ImGui::SetCursorScreenPos({10, 10});
    ImGui::InputText("##field", buffer, sizeof buffer);
  };
  // The field is placed at (10, 10), so this point falls on it and gives it the keyboard; without
  // that the paste would have no field to go to.
  driver.click({20, 15}, ui);
  driver.paste("satin");
  // Two frames run before the buffer is read, which leaves room for input that is spread over more
  // than one frame.
  driver.frame(ui);
  driver.frame(ui);
  EXPECT_STREQ(buffer, "satin");
  // Typing afterwards adds to the end, so the paste left the cursor behind its text and the field
  // still active.
  driver.text("!");
  driver.frame(ui);
  EXPECT_STREQ(buffer, "satin!");
}

// Shapes come back in painting order and in the form they were asked for: the dashed line is one
// shape with its dash length, not a row of short segments.
TEST(Frame, ShapesAreRecordedAsGiven) {
  FrameDriver driver;
  const FrameResult r = driver.frame([](Region& root) {
    root.painter().rect_filled({{0, 0}, {5, 5}}, CornerRadii::same(1), theme::white);
    root.painter().dashed({{0, 0}, {10, 0}}, {1, theme::black}, 2, 2);
  });
  ASSERT_EQ(r.shapes.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<shape::Rect>(r.shapes[0].shape));
  EXPECT_EQ(std::get<shape::Dashed>(r.shapes[1].shape).dash, 2.0f);
  // Nothing narrowed the clip, so it is the whole area of the driver's window, 1440 by 920.
  EXPECT_EQ(r.shapes[0].clip, (Rect{{0, 0}, {1440, 920}}));
}

}  // namespace
}  // namespace zorl::gui
