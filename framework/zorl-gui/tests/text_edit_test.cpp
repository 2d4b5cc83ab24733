// Text edits on the headless host: focus from the layer (clicks, Tab, code) reaching the
// toolkit's edit, typing and pasting, the character limit, what counts as submitted,
// characters the toolkit's 16-bit edit cannot hold, the cursor and the hint's colour.
#include "zorl/gui/text_edit.hpp"

#include <gtest/gtest.h>

#include <imgui.h>

#include "zorl/gui/frame_driver.hpp"

namespace zorl::gui {
namespace text_edit_test {
namespace {

const WidgetId edit_id = WidgetId::named("edit");
const WidgetId after_id = WidgetId::named("after");
const Rect after_rect{{10, 200}, {100, 220}};

struct Form {
  explicit Form(std::string start = {}) : text(std::move(start)) { edit.id = edit_id; }
  std::string text;
  TextEdit edit;
  TextEditOutput out;
  bool draw_after = true;
  void text_edit_only(Region& root) { out = text_edit(root, text, edit); }
  void operator()(Region& root) {
    out = text_edit(root, text, edit);
    if (draw_after) root.interact(after_id, after_rect, Sense::clicks());
  }
};

// Tab from nothing focused reaches the edit, the first focusable widget.
void focus_by_tab(FrameDriver& d, Form& form) {
  d.frame(std::ref(form));
  d.tap(Key::Tab, std::ref(form));
  ASSERT_EQ(d.ctx().focused_id(), edit_id);
  d.frame(std::ref(form));
}

TEST(TextEdit, TabFocusesAndTypingEditsWithCursorAtTheEnd) {
  FrameDriver d;
  Form form("ab");
  focus_by_tab(d, form);
  EXPECT_TRUE(form.out.response.has_focus);
  ASSERT_TRUE(form.out.selection);
  EXPECT_EQ(*form.out.selection, (TextSelection{2, 2}));
  d.text("cd");
  d.frame(std::ref(form));
  EXPECT_EQ(form.text, "abcd");
  // Typing selects nothing: both ends are the cursor, after what was typed.
  EXPECT_EQ(form.out.selection, (TextSelection{4, 4}));
  EXPECT_EQ(edit_selection(d.ctx(), edit_id), (TextSelection{4, 4}));
  EXPECT_TRUE(form.out.changed);
  EXPECT_TRUE(form.out.response.changed);
  d.frame(std::ref(form));
  EXPECT_FALSE(form.out.changed);
}

TEST(TextEdit, SelectAllOnFocusAndSetSelection) {
  {
    FrameDriver d;
    Form form("hello");
    form.edit.select_all_on_focus = true;
    focus_by_tab(d, form);
    ASSERT_TRUE(form.out.selection);
    EXPECT_EQ(*form.out.selection, (TextSelection{5, 0}));
    d.text("x");
    d.frame(std::ref(form));
    EXPECT_EQ(form.text, "x");
  }
  {
    // Asked for before the edit has the focus, applied when it gains it.
    FrameDriver d;
    Form form("hello");
    form.edit.set_selection = TextSelection{1, 3};
    d.frame(std::ref(form));
    form.edit.set_selection.reset();
    d.tap(Key::Tab, std::ref(form));
    ASSERT_TRUE(form.out.selection);
    EXPECT_EQ(*form.out.selection, (TextSelection{1, 3}));
    d.text("Z");
    d.frame(std::ref(form));
    EXPECT_EQ(form.text, "hZlo");
  }
}

TEST(TextEdit, SelectionReadAndSetAfterDrawing) {
  FrameDriver d;
  Form form("héllo");
  d.frame(std::ref(form));
  EXPECT_EQ(edit_selection(d.ctx(), edit_id), std::nullopt) << "an edit without the focus has none";
  // Kept until the edit gains the focus, clamped to its text.
  set_edit_selection(d.ctx(), edit_id, {9, 1});
  d.tap(Key::Tab, std::ref(form));
  EXPECT_EQ(edit_selection(d.ctx(), edit_id), (TextSelection{5, 1}));
  EXPECT_EQ(form.out.selection, (TextSelection{5, 1}));
  // While it edits, at once.
  set_edit_selection(d.ctx(), edit_id, {0, 2});
  EXPECT_EQ(edit_selection(d.ctx(), edit_id), (TextSelection{0, 2}));
  d.text("Z");
  d.frame(std::ref(form));
  EXPECT_EQ(form.text, "Zllo");
}

TEST(TextEdit, ASecondaryClickIsReportedForTheEditMenu) {
  FrameDriver d;
  Form form("abc");
  d.frame(std::ref(form));
  const Vec2 at = centre_of(form.out.response.rect);
  const std::vector<FrameResult> frames = d.click(at, std::ref(form), PointerButton::Secondary);
  EXPECT_TRUE(frames.back().at(edit_id).secondary_clicked);
  EXPECT_FALSE(frames.back().at(edit_id).clicked);
  EXPECT_FALSE(d.ctx().focused_id()) << "the secondary button does not focus";
}

TEST(TextEdit, ClickFocusesAndTypes) {
  FrameDriver d;
  Form form;
  d.frame(std::ref(form));
  const Rect r = form.out.response.rect;
  d.click(centre_of(r), std::ref(form));
  EXPECT_EQ(d.ctx().focused_id(), edit_id);
  d.text("hi");
  d.frame(std::ref(form));
  EXPECT_EQ(form.text, "hi");
}

// What a keyboard sends for one stroke, as the window host reports it: the key down, the
// character it types (none with Ctrl held), the key up.
struct Strokes {
  std::vector<InputEvent> events;
  Modifiers mods;
  Strokes& modifiers(Modifiers m) {
    mods = m;
    events.push_back(event::ModifiersChanged{m});
    return *this;
  }
  Strokes& key(Key k, std::string typed = {}) {
    events.push_back(event::Key{k, k, true, false, mods});
    if (!typed.empty()) events.push_back(event::Text{std::move(typed)});
    events.push_back(event::Key{k, k, false, false, mods});
    return *this;
  }
  // Each character typed by its own key, Shift held for capitals.
  Strokes& type(std::string_view text) {
    for (const char c : text) {
      const bool upper = c >= 'A' && c <= 'Z';
      if (upper != mods.shift) modifiers(Modifiers{false, false, upper, false, false});
      Key k = Key::Space;
      if (c >= 'a' && c <= 'z') k = static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
      if (upper) k = static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
      if (c >= '0' && c <= '9') k = static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
      key(k, std::string(1, c));
    }
    if (mods.shift) modifiers({});
    return *this;
  }
};

// Keystrokes that arrive together reach the edit in one frame as far as their order
// allows, and all of them in order once the frame has settled: typed characters all at
// once (a doubled letter too), an editing key after the characters before it, a chord
// with the modifiers it was made with even when Ctrl is let go before the letter.
TEST(TextEdit, KeystrokesOfOneFrameAllReachTheEditInOrder) {
  const Modifiers ctrl{false, true, false, false, true};
  struct Case {
    const char* what;
    std::string start;
    Strokes strokes;
    std::string after_one;  // after the frame they arrive in
    std::string settled;
  };
  const Case cases[] = {
      {"a twenty-character name", "", Strokes{}.type("Embroidered badge 01"), "Embroidered badge 01",
       "Embroidered badge 01"},
      {"a doubled letter", "", Strokes{}.type("aab"), "aab", "aab"},
      {"a backspace between characters", "", Strokes{}.type("ab").key(Key::Backspace).type("c"), "ab", "ac"},
      {"select-all let go of Ctrl first", "hello",
       [&] {
         Strokes s;
         s.modifiers(ctrl);
         s.events.push_back(event::Key{Key::A, Key::A, true, false, ctrl});
         s.modifiers({});
         s.events.push_back(event::Key{Key::A, Key::A, false, false, {}});
         return s.type("x");
       }(),
       "hello", "x"},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    Form form(c.start);
    focus_by_tab(d, form);
    for (const InputEvent& e : c.strokes.events) d.event(e);
    d.frame(std::ref(form));
    EXPECT_EQ(form.text, c.after_one) << c.what;
    for (int i = 0; i < 6; ++i) d.frame(std::ref(form));
    EXPECT_EQ(form.text, c.settled) << c.what;
  }
}

// Between frames the context tells whether a text field is being edited: from the click
// that starts the edit until the focus goes to a widget that is none.
TEST(TextEdit, TheContextTellsWhileAFieldIsEdited) {
  FrameDriver d;
  Form form;
  d.frame(std::ref(form));
  EXPECT_FALSE(d.ctx().text_editing());
  d.click(centre_of(form.out.response.rect), std::ref(form));
  EXPECT_TRUE(d.ctx().text_editing());
  d.frames(3, std::ref(form));
  EXPECT_TRUE(d.ctx().text_editing());
  d.click(centre_of(after_rect), std::ref(form));
  d.frame(std::ref(form));
  EXPECT_FALSE(d.ctx().text_editing());
  // Focus by Tab starts an edit as a click does.
  focus_by_tab(d, form);
  EXPECT_TRUE(d.ctx().text_editing());
}

// While a field is typed in, one click on a widget drawn before it or after it is that
// widget's click, and it hovers on the way there; a drag that selects text hovers nothing.
TEST(TextEdit, TheFirstClickAfterTypingReachesTheWidgetBeforeOrAfterIt) {
  const WidgetId before_id = WidgetId::named("before");
  const Rect before_rect{{10, 150}, {100, 170}};
  for (const bool before : {true, false}) {
    FrameDriver d;
    Form form;
    Response other;
    const auto ui = [&](Region& root) {
      if (before) other = root.interact(before_id, before_rect, Sense::clicks());
      form.text_edit_only(root);
      if (!before) other = root.interact(after_id, after_rect, Sense::clicks());
    };
    d.frame(ui);
    d.click(centre_of(form.out.response.rect), ui);
    d.text("hi");
    d.frame(ui);
    ASSERT_TRUE(d.ctx().text_editing());
    const Rect target = before ? before_rect : after_rect;
    d.move_to(centre_of(target));
    d.frame(ui);
    EXPECT_TRUE(other.hovered) << before;
    bool clicked = false;
    d.press();
    d.frame(ui);
    clicked |= other.clicked;
    d.release();
    d.frame(ui);
    clicked |= other.clicked;
    EXPECT_TRUE(clicked) << before;
    EXPECT_EQ(form.text, "hi");
  }
}

// The limit counts characters, not bytes, and covers typing, pasting and typing over a
// selection.
TEST(TextEdit, CharacterLimitCountsScalarValues) {
  struct Case {
    const char* name;
    std::string start;
    bool select_all;
    bool paste;
    std::string input;
    std::string want;
  };
  const Case cases[] = {
      {"typed", "é", false, false, "abcd", "éab"},
      {"pasted", "é", false, true, "xyz", "éxy"},
      {"full", "ééé", false, false, "a", "ééé"},
      {"over a selection", "ééé", true, false, "ab", "ab"},
      {"multi-byte typed", "", false, false, "ñéü", "ñéü"},
      {"multi-byte cut off", "a", false, false, "ñéü", "añé"},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    Form form(c.start);
    form.edit.char_limit = 3;
    form.edit.select_all_on_focus = c.select_all;
    focus_by_tab(d, form);
    if (c.paste) {
      d.paste(c.input);
    } else {
      d.text(c.input);
    }
    d.frame(std::ref(form));
    d.frame(std::ref(form));
    EXPECT_EQ(form.text, c.want) << c.name;
  }
}

// Submitted is the focus lost in a frame whose events hold an Enter.
TEST(TextEdit, SubmittedOnlyWhenFocusIsLostWithEnter) {
  enum class Leave { Enter, KeypadEnter, Tab, Escape, ClickElsewhere, EnterMultiline };
  struct Case {
    const char* name;
    Leave leave;
    bool submitted;
    bool keeps_focus;
  };
  const Case cases[] = {
      {"Enter", Leave::Enter, true, false},
      {"keypad Enter", Leave::KeypadEnter, true, false},
      {"Tab", Leave::Tab, false, false},
      {"Escape", Leave::Escape, false, false},
      {"a click elsewhere", Leave::ClickElsewhere, false, false},
      {"Enter in several rows", Leave::EnterMultiline, false, true},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    Form form("12");
    if (c.leave == Leave::EnterMultiline) form.edit.rows = 3;
    focus_by_tab(d, form);
    bool submitted = false;
    bool lost = false;
    auto run = [&] {
      d.frame(std::ref(form));
      submitted = submitted || form.out.submitted;
      lost = lost || form.out.response.lost_focus;
    };
    switch (c.leave) {
      case Leave::Enter:
      case Leave::EnterMultiline: d.key(Key::Enter, true); break;
      case Leave::KeypadEnter: d.key(Key::KeypadEnter, true); break;
      case Leave::Tab: d.key(Key::Tab, true); break;
      case Leave::Escape: d.key(Key::Escape, true); break;
      case Leave::ClickElsewhere: d.move_to(centre_of(after_rect)).press(); break;
    }
    run();
    d.release();
    for (Key k : {Key::Enter, Key::KeypadEnter, Key::Tab, Key::Escape}) d.key(k, false);
    run();
    run();
    EXPECT_EQ(submitted, c.submitted) << c.name;
    EXPECT_EQ(lost, !c.keeps_focus) << c.name;
    EXPECT_EQ(d.ctx().focused_id() == edit_id, c.keeps_focus) << c.name;
    if (c.leave == Leave::EnterMultiline) {
      EXPECT_EQ(form.text, "12\n") << c.name;
    } else {
      EXPECT_EQ(form.text, "12") << c.name;
    }
  }
}

// Characters beyond U+FFFF would become U+FFFD in the toolkit's edit: typed or pasted
// they are refused, and a text that holds one is shown but never written.
TEST(TextEdit, CharactersBeyondTheBasicPlaneAreRefusedOrReadOnly) {
  const std::string emoji = "\U0001F600";
  {
    FrameDriver d;
    Form form("ab");
    focus_by_tab(d, form);
    EXPECT_FALSE(form.out.read_only);
    d.text(emoji);
    d.frame(std::ref(form));
    d.paste("x" + emoji);
    d.frame(std::ref(form));
    d.frame(std::ref(form));
    EXPECT_EQ(form.text, "ab");
    d.text("c");
    d.frame(std::ref(form));
    EXPECT_EQ(form.text, "abc");
  }
  {
    FrameDriver d;
    const std::string held = "a" + emoji + "b";
    Form form(held);
    focus_by_tab(d, form);
    EXPECT_TRUE(form.out.read_only);
    d.text("z");
    d.frame(std::ref(form));
    d.tap(Key::Backspace, std::ref(form));
    d.paste("q");
    d.frame(std::ref(form));
    d.frame(std::ref(form));
    EXPECT_EQ(form.text, held);
    EXPECT_FALSE(form.out.changed);
  }
  EXPECT_TRUE(editable_in_toolkit("é\uFFFD"));
  EXPECT_FALSE(editable_in_toolkit(emoji));
}

// The layer's focus leaving (Tab) ends the toolkit's edit at once: keys typed afterwards
// go nowhere near the text, and the next widget has the focus.
TEST(TextEdit, TabLeavesTheEditWithoutTheToolkitKeepingKeys) {
  FrameDriver d;
  Form form("a");
  focus_by_tab(d, form);
  d.tap(Key::Tab, std::ref(form));
  EXPECT_EQ(d.ctx().focused_id(), after_id);
  d.text("b");
  d.frame(std::ref(form));
  EXPECT_EQ(form.text, "a");
  EXPECT_FALSE(form.out.selection);
}

TEST(TextEdit, PublishesItsRoleAndValue) {
  FrameDriver d;
  Form form("note");
  d.frame(std::ref(form));
  const AccessNode* node = d.ctx().last_access_tree().find(edit_id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, Role::TextInput);
  EXPECT_EQ(node->value, "note");
  EXPECT_TRUE(node->focusable);
  form.edit.rows = 2;
  d.frame(std::ref(form));
  EXPECT_EQ(d.ctx().last_access_tree().find(edit_id)->role, Role::MultilineTextInput);
}

// The hint is drawn in the weak text colour while the text is empty, and not at all
// once there is text.
TEST(TextEdit, HintInTheWeakTextColour) {
  const Color weak = theme::from_rgb(0x123456);
  const auto count_weak = [&](std::string text) {
    FrameDriver d;
    Form form(std::move(text));
    form.edit.hint = "Name";
    form.edit.hint_color = weak;
    form.draw_after = false;
    d.frame(std::ref(form));
    d.frame(std::ref(form));
    const auto* data = static_cast<const ImDrawData*>(d.ctx().draw_data());
    int n = 0;
    for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l) {
      for (const ImDrawVert& vert : data->CmdLists[l]->VtxBuffer) n += vert.col == straight_color(weak);
    }
    return n;
  };
  EXPECT_GT(count_weak(""), 0);
  EXPECT_EQ(count_weak("x"), 0);
}

// An edit with its own frame paints a ground and an outline; a frameless one paints
// neither. The text starts after the left margin, whichever it is.
TEST(TextEdit, FrameOrFramelessAndTheLeftMargin) {
  const Color ink = theme::from_rgb(0x654321);
  struct Case {
    bool frame;
    std::int8_t left;
    std::int8_t right;
  };
  for (const Case& c : {Case{true, 4, 4}, Case{false, 20, 2}, Case{true, 0, 30}}) {
    FrameDriver d;
    Form form("Wide");
    form.draw_after = false;
    form.edit.frame = c.frame;
    form.edit.text_color = ink;
    form.edit.margins = {c.left, c.right, 2, 6};
    d.frame(std::ref(form));
    const FrameResult f = d.frame(std::ref(form));
    EXPECT_EQ(f.shapes.size(), c.frame ? 2u : 0u) << c.frame;
    EXPECT_EQ(form.out.response.rect.height(), std::max(12.5f + 8, 0.0f)) << c.left;
    const auto* data = static_cast<const ImDrawData*>(d.ctx().draw_data());
    float min_x = INFINITY;
    for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l) {
      for (const ImDrawVert& vert : data->CmdLists[l]->VtxBuffer) {
        if (vert.col == straight_color(ink)) min_x = std::min(min_x, vert.pos.x);
      }
    }
    ASSERT_TRUE(std::isfinite(min_x)) << c.left;
    EXPECT_GE(min_x, form.out.response.rect.min.x + c.left - 0.5f) << c.left;
    EXPECT_LT(min_x, form.out.response.rect.min.x + c.left + 3) << c.left;
  }
}

}  // namespace
}  // namespace text_edit_test
}  // namespace zorl::gui

namespace zorl::gui {
namespace text_edit_test {
namespace {

// A quick Ctrl+A, all before one frame, in the orders keyboards and tools send it (Ctrl
// may be let go before the A): typing then replaces the whole text.
TEST(TextEdit, AQuickCtrlASelectsEverythingToTypeOver) {
  const Modifiers ctrl{.ctrl = true};
  const InputEvent a_down = event::Key{Key::A, Key::A, true, false, ctrl};
  const std::vector<std::vector<InputEvent>> orders = {
      {event::ModifiersChanged{ctrl}, a_down, event::Key{Key::A, Key::A, false, false, ctrl},
       event::ModifiersChanged{}},
      {event::ModifiersChanged{ctrl}, a_down, event::ModifiersChanged{}, event::Key{Key::A, Key::A, false, false, {}}},
  };
  for (std::size_t n = 0; n < orders.size(); ++n) {
    SCOPED_TRACE(n);
    FrameDriver d;
    Form form("Untitled.dst");
    focus_by_tab(d, form);
    for (const InputEvent& e : orders[n]) d.event(e);
    for (int i = 0; i < 3; ++i) d.frame(std::ref(form));
    d.text("heart.dst");
    d.frame(std::ref(form));
    EXPECT_EQ(form.text, "heart.dst");
  }
}

}  // namespace
}  // namespace text_edit_test
}  // namespace zorl::gui
