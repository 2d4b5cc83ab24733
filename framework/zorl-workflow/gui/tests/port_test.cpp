// The driver's port on the headless host: the raw input the raw-input hook edits (the
// person's events out, the script's in, dropped files, the window's focus), what the
// toolkit did with it (hover, the pointer, clicks, the focused and edited field), repaints,
// screenshots and painting while hidden.
#include "zorl/workflow_gui/port.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "zorl/gui/app.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/gui/text_edit.hpp"

namespace zorl::workflow::port {
namespace {

using gui::InputEvent;
using gui::RawInput;
using gui::Rect;
using gui::WidgetId;

const WidgetId button_id = WidgetId::named("port_button");
const Rect button_rect{{20, 20}, {120, 50}};
const WidgetId field_id = WidgetId::named("port_field");

// A window with a button and a text field whose raw-input hook hands each frame to the
// test as the driver would get it.
struct Window : gui::FrameApp {
  std::function<void(ToolkitFrame&)> hook;
  std::string text = "old text";
  int clicks = 0;
  std::vector<std::filesystem::path> dropped;
  std::optional<gui::ColorImage> screenshot;
  Rect field_rect;

  void raw_input_hook(gui::Context& ctx, RawInput& raw) override {
    ToolkitFrame frame(ctx, raw);
    if (hook) hook(frame);
  }
  void ui(gui::Region& root) override {
    if (root.interact(button_id, button_rect, gui::Sense::clicks()).clicked) ++clicks;
    auto below = root.child_at({{20, 80}, {320, 110}}, gui::Layout::down());
    gui::TextEdit edit;
    edit.id = field_id;
    field_rect = gui::text_edit(*below, text, edit).response.rect;
    dropped = root.ctx().dropped_files();
    screenshot = root.ctx().screenshot();
  }
};

struct PortTest : ::testing::Test {
  gui::FrameDriver driver;
  Window window;
  gui::HeadlessHost& host() { return driver.host(); }
  gui::Context& ctx() { return driver.ctx(); }

  // One frame with the person's raw input and what the test's hook does with it.
  gui::FrameOutput frame(std::function<void(ToolkitFrame&)> hook = {}, RawInput raw = {}) {
    window.hook = std::move(hook);
    return host().run_frame(window, std::move(raw));
  }
  // A frame whose hook does what the driver does every frame: the person's input out,
  // the script's in.
  gui::FrameOutput inject(std::vector<Event> events) {
    return frame([events = std::move(events)](ToolkitFrame& f) {
      f.drop_person_input();
      for (const Event& e : events) f.add(e);
    });
  }
  // What the hook of the next frame sees of the toolkit.
  template <class T>
  T seen(const std::function<T(ToolkitFrame&)>& read) {
    T out{};
    frame([&](ToolkitFrame& f) { out = read(f); });
    return out;
  }
};

RawInput with_events(std::vector<InputEvent> events) {
  RawInput raw;
  raw.events = std::move(events);
  return raw;
}

ScreenPos centre(const Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

bool paints_hidden(const gui::FrameOutput& out) {
  return std::ranges::any_of(out.viewport_commands, [](const gui::ViewportCommand& c) {
    return std::holds_alternative<gui::viewport::PaintWhileHidden>(c);
  });
}

TEST_F(PortTest, ThePersonsInputGoesAndTheRestStays) {
  struct Case {
    InputEvent event;
    bool kept;
  };
  const Case cases[] = {
      {gui::event::PointerMoved{{5, 5}}, false},
      {gui::event::PointerButton{{5, 5}, gui::PointerButton::Primary, true, {}}, false},
      {gui::event::PointerGone{}, false},
      {gui::event::Key{gui::Key::A, gui::Key::A, true, false, {}}, false},
      {gui::event::ModifiersChanged{{.shift = true}}, false},
      {gui::event::Text{"typed"}, false},
      {gui::event::Scroll{{0, 10}, {}}, false},
      {gui::event::WindowFocus{false}, false},
      {gui::event::Touch{1, 2, gui::TouchPhase::Start, {5, 5}, std::nullopt}, true},
      {gui::event::Copy{}, true},
      {gui::event::Cut{}, true},
      {gui::event::Paste{"clip"}, true},
      {gui::event::AccessRequest{gui::AccessAction::Focus, field_id}, true},
  };
  RawInput raw;
  std::vector<InputEvent> want;
  for (const Case& c : cases) {
    raw.events.push_back(c.event);
    if (c.kept) want.push_back(c.event);
  }
  raw.dropped_files = {"kept.pes"};
  std::vector<InputEvent> left;
  std::vector<std::filesystem::path> files;
  const auto driver_hook = [](ToolkitFrame& f) {
    f.drop_person_input();
    f.add(event::Text{"scripted"});
  };
  window.hook = driver_hook;
  // Read the raw input as the toolkit gets it, after the port's hook.
  struct Spy : gui::FrameApp {
    Window& inner;
    std::vector<InputEvent>& left;
    std::vector<std::filesystem::path>& files;
    Spy(Window& w, std::vector<InputEvent>& l, std::vector<std::filesystem::path>& f) : inner(w), left(l), files(f) {}
    void raw_input_hook(gui::Context& ctx, RawInput& r) override {
      inner.raw_input_hook(ctx, r);
      left = r.events;
      files = r.dropped_files;
    }
    void ui(gui::Region& root) override { inner.ui(root); }
  } spy(window, left, files);
  host().run_frame(spy, raw);
  want.push_back(gui::event::Text{"scripted"});  // added after what was there
  EXPECT_EQ(left, want);
  EXPECT_EQ(files, std::vector<std::filesystem::path>{"kept.pes"});

  // The person's focus change went, so the window is still focused: nothing is added.
  EXPECT_TRUE(ctx().window_focused());
  host().run_frame(spy, raw);
  EXPECT_EQ(left, want);

  // A window the desktop unfocused is focused again first thing in the next frame. (The
  // clipboard events above hold keys the toolkit lets go of over the next frames first.)
  while (frame().input_left) {
  }
  frame({}, with_events({gui::event::WindowFocus{false}}));
  ASSERT_FALSE(ctx().window_focused());
  window.hook = driver_hook;
  host().run_frame(spy, raw);
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left.front(), InputEvent(gui::event::WindowFocus{true}));
  EXPECT_TRUE(ctx().window_focused());
}

TEST_F(PortTest, InjectedPointerEventsClickAndTheRecordTellsOfIt) {
  frame();
  const ScreenPos at = centre(button_rect);
  // Press and release in one frame: the toolkit takes one button change a frame, so the
  // click lands over two frames and the double click stays possible.
  inject({event::PointerMoved{at}, event::PointerButton{at, Button::Primary, true, {}},
          event::PointerButton{at, Button::Primary, false, {}}});
  EXPECT_EQ(window.clicks, 0);
  inject({});
  EXPECT_EQ(window.clicks, 1);
  const Interaction record = seen<Interaction>([](ToolkitFrame& f) { return f.interaction(); });
  EXPECT_EQ(record.clicked, button_id.value());
  EXPECT_TRUE(std::ranges::find(record.hovered, button_id.value()) != record.hovered.end());
  EXPECT_TRUE(std::ranges::find(record.contains_pointer, button_id.value()) != record.contains_pointer.end());
  // The next frame's record: hovered still, clicked no more.
  const Interaction later = seen<Interaction>([](ToolkitFrame& f) { return f.interaction(); });
  EXPECT_EQ(later.clicked, std::nullopt);
  EXPECT_TRUE(std::ranges::find(later.hovered, button_id.value()) != later.hovered.end());

  // The person's own click over the button does nothing while the script drives.
  const gui::Vec2 p{at.x, at.y};
  RawInput person = with_events({gui::event::PointerButton{p, gui::PointerButton::Primary, true, {}}});
  frame([](ToolkitFrame& f) { f.drop_person_input(); }, person);
  person.events = {gui::event::PointerButton{p, gui::PointerButton::Primary, false, {}}};
  frame([](ToolkitFrame& f) { f.drop_person_input(); }, person);
  frame([](ToolkitFrame& f) { f.drop_person_input(); });
  EXPECT_EQ(window.clicks, 1);

  // The pointer leaves: nothing holds it.
  inject({event::PointerGone{}});
  const Interaction gone = seen<Interaction>([](ToolkitFrame& f) { return f.interaction(); });
  EXPECT_TRUE(gone.contains_pointer.empty());
  EXPECT_TRUE(gone.hovered.empty());
}

// The record names the widget a press went down on, and the press's number in a quick
// run, in the frame that took the press and only there; a press beside every widget names
// none.
TEST_F(PortTest, TheRecordNamesTheWidgetThePressWentDownOn) {
  frame();
  const ScreenPos at = centre(button_rect);
  inject({event::PointerMoved{at}, event::PointerButton{at, Button::Primary, true, {}}});
  const Interaction down = seen<Interaction>([](ToolkitFrame& f) { return f.interaction(); });
  EXPECT_EQ(down.pressed, button_id.value());
  EXPECT_EQ(down.press_count, 1);
  EXPECT_EQ(down.clicked, std::nullopt);
  inject({event::PointerButton{at, Button::Primary, false, {}}});
  const Interaction up = seen<Interaction>([](ToolkitFrame& f) { return f.interaction(); });
  EXPECT_EQ(up.pressed, std::nullopt);
  EXPECT_EQ(up.clicked, button_id.value());
  // A second press at once is the second of a double click.
  inject({event::PointerButton{at, Button::Primary, true, {}}});
  const Interaction again = seen<Interaction>([](ToolkitFrame& f) { return f.interaction(); });
  EXPECT_EQ(again.pressed, button_id.value());
  EXPECT_EQ(again.press_count, 2);
  inject({event::PointerButton{at, Button::Primary, false, {}}});

  const ScreenPos beside{300, 30};
  inject({event::PointerMoved{beside}, event::PointerButton{beside, Button::Primary, true, {}}});
  const Interaction missed = seen<Interaction>([](ToolkitFrame& f) { return f.interaction(); });
  EXPECT_EQ(missed.pressed, std::nullopt);
  inject({event::PointerButton{beside, Button::Primary, false, {}}});
}

// The field is clicked, its text selected with Ctrl+A and typed over, and Enter ends the
// edit: what setting a field does, with "command" read as Ctrl.
TEST_F(PortTest, TheFocusedFieldIsEditedWithCommandAsCtrl) {
  frame();
  EXPECT_EQ(seen<std::optional<std::uint64_t>>([](ToolkitFrame& f) { return f.focused(); }), std::nullopt);
  EXPECT_FALSE(seen<bool>([](ToolkitFrame& f) { return f.editing_text(); }));
  const ScreenPos at = centre(window.field_rect);
  inject({event::PointerMoved{at}, event::PointerButton{at, Button::Primary, true, {}}});
  inject({event::PointerButton{at, Button::Primary, false, {}}});
  EXPECT_EQ(seen<std::optional<std::uint64_t>>([](ToolkitFrame& f) { return f.focused(); }), field_id.value());
  EXPECT_TRUE(seen<bool>([](ToolkitFrame& f) { return f.editing_text(); }));

  const script::Modifiers select{.command = true};
  inject({event::ModifiersChanged{select}, event::Key{script::Key::A, true, select}});
  inject({event::Key{script::Key::A, false, select}, event::ModifiersChanged{}});
  inject({event::Text{"new"}});
  EXPECT_EQ(window.text, "new");
  inject({event::Key{script::Key::Enter, true, {}}});
  inject({event::Key{script::Key::Enter, false, {}}});
  inject({});
  EXPECT_EQ(window.text, "new");

  // An accessibility request focuses the field; a click elsewhere ends the edit.
  inject({event::Access{Action::Focus, field_id.value()}});
  EXPECT_EQ(seen<std::optional<std::uint64_t>>([](ToolkitFrame& f) { return f.focused(); }), field_id.value());
  const ScreenPos away{600, 600};
  inject({event::PointerMoved{away}, event::PointerButton{away, Button::Primary, true, {}}});
  inject({event::PointerButton{away, Button::Primary, false, {}}});
  inject({});
  EXPECT_FALSE(seen<bool>([](ToolkitFrame& f) { return f.editing_text(); }));
}

TEST_F(PortTest, AKeyOfTheToolkitAndAClickOfTheAccessibilityRequest) {
  frame();
  inject({event::Access{Action::Click, button_id.value()}});
  EXPECT_EQ(window.clicks, 1);
  // Tab focuses the first focusable widget, Space clicks it.
  inject({event::Key{script::Key::Tab, true, {}}});
  inject({event::Key{script::Key::Tab, false, {}}});
  const auto focused = seen<std::optional<std::uint64_t>>([](ToolkitFrame& f) { return f.focused(); });
  ASSERT_EQ(focused, button_id.value());
  inject({event::Key{script::Key::Space, true, {}}});
  inject({event::Key{script::Key::Space, false, {}}});
  EXPECT_EQ(window.clicks, 2);
}

TEST(ToolkitEvents, EachEventAsTheToolkitsOwn) {
  const gui::Modifiers none;
  const gui::Modifiers ctrl{.ctrl = true, .command = true};
  struct Case {
    std::string_view what;
    Event in;
    std::vector<InputEvent> want;
  };
  const Case cases[] = {
      {"a move", event::PointerMoved{{1.5f, 2}}, {gui::event::PointerMoved{{1.5f, 2}}}},
      {"a secondary press with shift",
       event::PointerButton{{3, 4}, Button::Secondary, true, {.shift = true}},
       {gui::event::PointerButton{{3, 4}, gui::PointerButton::Secondary, true, {.shift = true}}}},
      {"a release",
       event::PointerButton{{3, 4}, Button::Primary, false, {}},
       {gui::event::PointerButton{{3, 4}, gui::PointerButton::Primary, false, none}}},
      {"the pointer leaves", event::PointerGone{}, {gui::event::PointerGone{}}},
      {"a letter with its own physical key, never repeating",
       event::Key{script::Key::Q, true, {}},
       {gui::event::Key{gui::Key::Q, gui::Key::Q, true, false, none}}},
      {"command is Ctrl",
       event::Key{script::Key::A, true, {.command = true}},
       {gui::event::Key{gui::Key::A, gui::Key::A, true, false, ctrl}}},
      {"and Ctrl is command",
       event::Key{script::Key::S, false, {.ctrl = true}},
       {gui::event::Key{gui::Key::S, gui::Key::S, false, false, ctrl}}},
      {"the Mac command key is none here",
       event::Key{script::Key::Z, true, {.alt = true, .mac_cmd = true}},
       {gui::event::Key{gui::Key::Z, gui::Key::Z, true, false, {.alt = true}}}},
      {"an arrow",
       event::Key{script::Key::ArrowDown, true, {}},
       {gui::event::Key{gui::Key::Down, gui::Key::Down, true, false, none}}},
      {"a key the toolkit lacks", event::Key{script::Key::F21, true, {}}, {}},
      {"a sign only typed", event::Key{script::Key::Pipe, true, {}}, {}},
      {"the copy key", event::Key{script::Key::Copy, true, {}}, {gui::event::Copy{}}},
      {"its release", event::Key{script::Key::Copy, false, {}}, {}},
      {"the cut key", event::Key{script::Key::Cut, true, {}}, {gui::event::Cut{}}},
      {"the paste key pastes nothing", event::Key{script::Key::Paste, true, {}}, {gui::event::Paste{}}},
      {"modifiers",
       event::ModifiersChanged{{.shift = true, .command = true}},
       {gui::event::ModifiersChanged{{.ctrl = true, .shift = true, .command = true}}}},
      {"text", event::Text{"h\xc3\xa9"}, {gui::event::Text{"h\xc3\xa9"}}},
      {"copy", event::Copy{}, {gui::event::Copy{}}},
      {"cut", event::Cut{}, {gui::event::Cut{}}},
      {"paste", event::Paste{"x"}, {gui::event::Paste{"x"}}},
      {"a request",
       event::Access{Action::ScrollIntoView, 77},
       {gui::event::AccessRequest{gui::AccessAction::ScrollIntoView, WidgetId::from_value(77)}}},
  };
  for (const Case& c : cases) EXPECT_EQ(toolkit_events(c.in), c.want) << c.what;
}

// Every script key the toolkit has is its key of the same name; the arrows are named
// without "Arrow" there.
TEST(ToolkitEvents, KeysMatchByName) {
  std::size_t mapped = 0;
  for (std::size_t i = 0; i < script::key_count; ++i) {
    const auto key = static_cast<script::Key>(i);
    std::string id(script::key_id(key));
    if (id.starts_with("Arrow")) id.erase(0, 5);
    // Digits go by their names ("0"), the rest by their identifiers.
    const std::optional<gui::Key> by_name = gui::key_from_name(id).or_else(
        [&] { return gui::key_from_name(script::key_name(key)); });
    const bool clipboard = key == script::Key::Copy || key == script::Key::Cut || key == script::Key::Paste;
    EXPECT_EQ(toolkit_key(key), clipboard ? std::nullopt : by_name) << id;
    if (toolkit_key(key)) ++mapped;
  }
  // Letters, digits, F1 to F20, 14 of navigation and editing, Space and 13 signs.
  EXPECT_EQ(mapped, 26u + 10 + 20 + 14 + 14);
}

TEST_F(PortTest, DroppedFilesReachTheToolkitInOrder) {
  frame();
  RawInput person;
  person.dropped_files = {"dragged.pes"};
  frame(
      [](ToolkitFrame& f) {
        f.drop_person_input();
        f.add_dropped_file("one.svg");
        f.add_dropped_file("two dir/two.png");
      },
      person);
  EXPECT_EQ(window.dropped, (std::vector<std::filesystem::path>{"dragged.pes", "one.svg", "two dir/two.png"}));
  frame();
  EXPECT_TRUE(window.dropped.empty());
}

TEST_F(PortTest, RepaintsNowOrLater) {
  frame();
  frame();
  EXPECT_EQ(frame().repaint_after, std::numeric_limits<double>::infinity());
  EXPECT_EQ(frame([](ToolkitFrame& f) { f.repaint_after(0.25); }).repaint_after, 0.25);
  EXPECT_EQ(frame([](ToolkitFrame& f) { f.repaint(); }).repaint_after, 0.0);
  EXPECT_EQ(frame().repaint_after, std::numeric_limits<double>::infinity());
}

TEST_F(PortTest, AScreenshotIsAskedForPaintedWhileHiddenUntilItComesAndHandedOver) {
  frame();
  EXPECT_FALSE(paints_hidden(frame()));
  std::optional<Image> got;
  gui::FrameOutput out = frame([&](ToolkitFrame& f) {
    f.request_screenshot();
    got = f.take_screenshot();
  });
  EXPECT_FALSE(got);
  EXPECT_TRUE(out.screenshot_requested);
  EXPECT_TRUE(paints_hidden(out));
  EXPECT_EQ(out.repaint_after, 0.0);
  // Frames before it comes go on painting while hidden, without asking again.
  for (int i = 0; i < 3; ++i) {
    out = frame([&](ToolkitFrame& f) { got = f.take_screenshot(); });
    EXPECT_FALSE(got);
    EXPECT_TRUE(paints_hidden(out)) << i;
    EXPECT_FALSE(out.screenshot_requested) << i;
  }
  gui::ColorImage shot{2, 1, {1, 2, 3, 255, 4, 5, 6, 255}};
  RawInput with_shot;
  with_shot.screenshot = shot;
  out = frame([&](ToolkitFrame& f) { got = f.take_screenshot(); }, with_shot);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, (Image{2, 1, {1, 2, 3, 255, 4, 5, 6, 255}}));
  // The toolkit's other readers still get the picture.
  EXPECT_EQ(window.screenshot, shot);
  EXPECT_TRUE(paints_hidden(out));  // this frame was made before the picture was taken
  EXPECT_FALSE(paints_hidden(frame()));
}

TEST_F(PortTest, ThePortCapturesTheTreeAndReadsTheClock) {
  ToolkitPort port(ctx());
  EXPECT_TRUE(port.controls().empty());
  port.install_capture();
  EXPECT_TRUE(port.controls().empty());  // no frame yet
  frame();
  const std::vector<tree::Control> controls = port.controls();
  const auto button = std::ranges::find(controls, button_id.value(), &tree::Control::id);
  ASSERT_NE(button, controls.end());
  EXPECT_TRUE(button->clickable);
  port.install_capture();  // a second call shares the capture
  EXPECT_EQ(port.controls(), controls);
  // Another holder of the context's capture sees the same tree.
  EXPECT_EQ(tree::TreeCapture::install(ctx()).controls(), controls);

  const double a = port.now();
  const double b = port.now();
  EXPECT_LE(a, b);
  port.raise_click_time(5);  // nothing to raise: a click has no time limit here
  const std::function<void()> wake = port.waker();
  wake();
  wake();
}

TEST(ToolkitPortExit, WritesTheLineThenEndsWithTheStatus) {
  gui::FrameDriver d;
  ToolkitPort port(d.ctx());
  ::testing::internal::CaptureStderr();
  port.error("the run failed");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "the run failed\n");
  EXPECT_EXIT(
      {
        std::fputs("half a line", stdout);
        port.error("bye");
        port.exit(3);
      },
      ::testing::ExitedWithCode(3), "bye");
}

}  // namespace
}  // namespace zorl::workflow::port
