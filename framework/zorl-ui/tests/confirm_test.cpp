/*
 * Checks the confirmation question without a window: its colour and Enter helpers through tables,
 * then its answers and geometry frame by frame. The Question bench shows the question once in each
 * frame() and keeps that frame's answer. Input given to the driver takes effect in the next frame,
 * so a test runs a frame before it reads an answer. Buttons and panel parts are found by the names
 * the registry holds for the latest frame, so the question has to be drawn before it can be
 * clicked or measured.
 */
#include "zorl/ui/confirm.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/ui/app_bar.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/surface.hpp"

namespace zorl::ui::confirm {

// GoogleTest finds this overload by argument-dependent lookup, which is why it stands outside the
// unnamed namespace below. Failed comparisons then print both halves of the answer; the action
// appears as its number.
void PrintTo(const Answer& a, std::ostream* os) {
  *os << "(" << (a.dismissed ? "dismissed" : "open") << ", action " << static_cast<int>(a.action) << ")";
}

namespace {

using gui::Key;
using gui::Rect;
using gui::Vec2;
using test_support::all_of;
using test_support::published_rect;
using theme::Tokens;

// ---- the pieces ----

TEST(ConfirmColours, FadingScalesEveryPremultipliedChannelAndRoundsHalfUp) {
  struct Case {
    const char* name;
    gui::Color in;
    float fraction;
    gui::Color want;
  };
  // In the third row 10 × 0.15 = 1.5 rounds up to 2, 3 × 0.15 = 0.45 drops to 0, and alpha 255 ×
  // 0.15 = 38.25 gives 38. The row with 2.0 limits the channels and not the fraction: 200 becomes
  // 400 and then 255, whereas a fraction cut to 1 would leave it at 200.
  const std::vector<Case> cases = {
      // (⌊0.15 r + 0.5⌋, …, 38): the warning disc of an opaque warning colour.
      {"opaque at 15 %", {200, 120, 10, 255}, 0.15f, {30, 18, 2, 38}},
      {"opaque black at 35 %: the backdrop", {0, 0, 0, 255}, 0.35f, {0, 0, 0, 89}},
      {"0.5 rounds up", {10, 3, 1, 255}, 0.15f, {2, 0, 0, 38}},
      {"transparent stays so", {0, 0, 0, 0}, 0.35f, {0, 0, 0, 0}},
      {"above one clamps", {200, 200, 200, 255}, 2.0f, {255, 255, 255, 255}},
      {"NaN is nothing", {200, 200, 200, 255}, std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(faded(c.in, c.fraction), c.want);
  }
}

TEST(ConfirmColours, EachToneHasItsDiscAndIcon) {
  // Both palettes are checked so that a tone wired to a fixed colour instead of its token fails in
  // at least one of them, unless the two share that colour.
  for (const Tokens& t : {Tokens::light(), Tokens::dark()}) {
    EXPECT_EQ(tone_colours(t, ConfirmTone::Warning), (ToneColours{faded(t.warning, 0.15f), t.warning}));
    EXPECT_EQ(tone_colours(t, ConfirmTone::Danger), (ToneColours{t.form_error_fill, t.form_error}));
    EXPECT_EQ(tone_colours(t, ConfirmTone::Primary), (ToneColours{t.accent_soft, t.form_primary}));
    // An unknown byte reads as the accent look rather than nothing.
    EXPECT_EQ(tone_colours(t, static_cast<ConfirmTone>(9)), tone_colours(t, ConfirmTone::Primary));
  }
}

// The order of precedence is a clicked Cancel first, then an armed Enter, then whatever the footer
// reported. A click on OK together with an Enter that says Cancel therefore gives Cancel, and an
// unarmed Enter leaves the footer's answer as it is.
TEST(ConfirmEnter, EnterOverridesAllButCancelWhileArmed) {
  struct Case {
    const char* name;
    Action footer;
    bool enter;
    bool armed;
    std::optional<Action> says;
    Action want;
  };
  const std::vector<Case> cases = {
      {"nothing", Action::None, false, true, std::nullopt, Action::None},
      {"Enter is OK by default", Action::None, true, true, std::nullopt, Action::Ok},
      {"Enter says Cancel", Action::None, true, true, Action::Cancel, Action::Cancel},
      {"unarmed Enter answers nothing", Action::None, true, false, std::nullopt, Action::None},
      {"unarmed, a click still answers", Action::Apply, true, false, std::nullopt, Action::Apply},
      {"Cancel clicked with Enter stays Cancel", Action::Cancel, true, true, Action::Ok, Action::Cancel},
      {"Enter over a click on OK", Action::Ok, true, true, Action::Cancel, Action::Cancel},
      {"Enter over the third button", Action::Apply, true, true, std::nullopt, Action::Ok},
      {"a click without Enter", Action::Apply, false, true, Action::Cancel, Action::Apply},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(with_enter(c.footer, c.enter, c.armed, c.says), c.want);
  }
}

// ---- the question, frame by frame ----

const WidgetId question_id = WidgetId::named("question");

// One question on its own driver. The fields are read anew in each frame(), so a test changes q,
// armed, body or under between frames and sees the effect in the next one.
struct Question {
  explicit Question(gui::HeadlessOptions options = {}) : driver(options) {}

  gui::FrameDriver driver;
  Confirm q = [] {
    Confirm c = Confirm::make(question_id, "save", "Save changes to “Rose.tvl”?");
    c.ok = "Save";
    c.third = "Don't save";
    c.tone = ConfirmTone::Warning;
    return c;
  }();
  // Handed to show(). When false, OK and Enter answer nothing, while Cancel, the third button, the
  // close button, the backdrop and Escape still do.
  bool armed = true;
  std::function<void(Region&)> body = [](Region&) {};
  std::function<void(Region&)> under = [](Region&) {};  // drawn below the question
  Answer answer;
  // Counted in the wrapper around body, so a test that replaces body still gets a true count.
  int bodies = 0;

  gui::FrameResult frame() {
    return driver.frame([&](Region& root) {
      // Drops the handles of the frame before, so that a name found afterwards belongs to a button
      // drawn in this frame. A check that a button is absent depends on it.
      registry::clear_handles();
      under(root);
      answer = q.show(root.ctx(), armed, [&](Region& ui) {
        ++bodies;
        body(ui);
      });
    });
  }
  Answer run() {
    frame();
    return answer;
  }
  // A missing name is reported as a failure, but the function still has to return a point. It
  // gives one outside the screen, so the click that follows hits nothing and the test goes on
  // without reading an empty optional.
  Vec2 at(std::string_view name) {
    const auto h = registry::handle_at(name);
    EXPECT_TRUE(h.has_value()) << name;
    return h.value_or(Vec2{-100, -100});
  }
  // A click at a point over three frames; the answer of the release.
  Answer click(Vec2 p) {
    // The move gets a frame of its own so that the button is hovered before the press, and press
    // and release fall in separate frames. Only the release frame carries the answer, and the
    // frame after it would already read as open again.
    driver.move_to(p);
    frame();
    driver.press();
    frame();
    driver.release();
    return run();
  }
  Answer click(std::string_view name) {
    // Draws the question first: at() can find the button only among the handles of a finished
    // frame.
    frame();
    return click(at(name));
  }
  Answer tap(Key key) {
    driver.key(key, true);
    // The answer belongs to the frame of the key press and is copied here, because the frame that
    // takes in the key's release overwrites the member. Without that release a second tap would
    // not be a fresh press.
    const Answer a = run();
    driver.key(key, false);
    frame();
    return a;
  }
};

TEST(ConfirmAnswers, EachWayOutAnswersOnceAndOnlyInItsFrame) {
  struct Case {
    const char* name;
    bool armed;
    std::optional<Action> enter;
    std::function<Answer(Question&)> act;
    Answer want;
  };
  // These helpers return closures that run later, inside the case loop, so the name and the key
  // are captured by value and not by reference to a parameter that is gone by then.
  const auto click = [](const char* name) { return [name](Question& s) { return s.click(name); }; };
  const auto tap = [](Key k) { return [k](Question& s) { return s.tap(k); }; };
  // A point in the lower left, beside the panel: a panel 462 wide centred on a screen 1000 wide
  // starts at x = 269, and further right on a wider one.
  const auto backdrop = [](Question& s) { return s.click(Vec2{6, 900}); };
  // An owner can tell the ways out apart. The close button and the backdrop dismiss with no
  // action, Escape dismisses and also says Cancel, and the footer buttons and Enter give an action
  // without the dismissed flag.
  const std::vector<Case> cases = {
      {"OK", true, std::nullopt, click("dialog:ok"), {false, Action::Ok}},
      {"OK while unarmed", false, std::nullopt, click("dialog:ok"), {false, Action::None}},
      {"the third button", true, std::nullopt, click("dialog:apply"), {false, Action::Apply}},
      {"the third button while unarmed", false, std::nullopt, click("dialog:apply"), {false, Action::Apply}},
      {"Cancel", true, std::nullopt, click("dialog:cancel"), {false, Action::Cancel}},
      {"Cancel while unarmed", false, std::nullopt, click("dialog:cancel"), {false, Action::Cancel}},
      {"the close button", true, std::nullopt, click("dialog:close"), {true, Action::None}},
      {"the close button while unarmed", false, std::nullopt, click("dialog:close"), {true, Action::None}},
      {"the backdrop", true, std::nullopt, backdrop, {true, Action::None}},
      {"the backdrop while unarmed", false, std::nullopt, backdrop, {true, Action::None}},
      {"Escape", true, std::nullopt, tap(Key::Escape), {true, Action::Cancel}},
      {"Escape while unarmed", false, std::nullopt, tap(Key::Escape), {true, Action::Cancel}},
      {"Enter saves", true, std::nullopt, tap(Key::Enter), {false, Action::Ok}},
      {"Enter refuses", true, Action::Cancel, tap(Key::Enter), {false, Action::Cancel}},
      {"Enter while unarmed", false, std::nullopt, tap(Key::Enter), {false, Action::None}},
      {"Enter refusing while unarmed", false, Action::Cancel, tap(Key::Enter), {false, Action::None}},
      {"Shift+Enter is not Enter", true, std::nullopt,
       [](Question& s) {
         s.driver.key(Key::Enter, true, {.shift = true});
         return s.run();
       },
       {false, Action::None}},
      {"Cancel clicked in Enter's frame", true, std::nullopt,
       [](Question& s) {
         s.frame();
         s.driver.move_to(s.at("dialog:cancel"));
         s.frame();
         s.driver.press();
         s.frame();
         // The release and the Enter press go into one frame, so the question sees a clicked
         // Cancel and an Enter that means OK together. Cancel has to win.
         s.driver.release().key(Key::Enter, true);
         return s.run();
       },
       {false, Action::Cancel}},
      {"OK clicked in Enter's frame, Enter refusing", true, Action::Cancel,
       [](Question& s) {
         s.frame();
         s.driver.move_to(s.at("dialog:ok"));
         s.frame();
         s.driver.press();
         s.frame();
         // The same collision with the roles swapped: OK is clicked while Enter stands for Cancel,
         // and here Enter wins. Read with the case above, a refusal wins from either side.
         s.driver.release().key(Key::Enter, true);
         return s.run();
       },
       {false, Action::Cancel}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Question s;
    s.armed = c.armed;
    s.q.enter = c.enter;
    // Shows the question once before any input. A tap sends its key without drawing first, so the
    // key would otherwise arrive in the question's very first frame.
    s.run();
    EXPECT_EQ(c.act(s), c.want);
    // The question keeps no state: shown again, it is open again.
    EXPECT_EQ(s.run(), (Answer{false, Action::None}));
  }
}

TEST(ConfirmAnswers, WithoutAnOkButtonEnterStillAnswersAndTheThirdStaysEnabled) {
  Question s;
  s.q.ok = "";
  s.q.enter = Action::Apply;
  s.run();
  EXPECT_FALSE(registry::handle_at("dialog:ok").has_value());
  // Enter's answer comes from q.enter and needs no OK button on screen; the handle check above has
  // just shown that there is none.
  EXPECT_EQ(s.tap(Key::Enter), (Answer{false, Action::Apply}));
  EXPECT_EQ(s.click("dialog:apply"), (Answer{false, Action::Apply}));
}

TEST(ConfirmAnswers, EnterOnAFocusedFooterButtonAnswersWhatTheQuestionSays) {
  // Armed, Enter saves; unarmed it is swallowed: the focused Cancel never sees it.
  for (const bool armed : {true, false}) {
    SCOPED_TRACE(armed ? "armed" : "unarmed");
    Question s;
    s.armed = armed;
    s.run();
    // Tab until the Cancel button holds the focus: activating it would answer Cancel.
    bool on_cancel = false;
    // Walks the focus with Tab, pressing and releasing in separate frames so that each round is
    // one new press. The bound of 8 ends the loop if Cancel can't be reached, and the assertion
    // after it then stops the test.
    for (int i = 0; i < 8 && !on_cancel; ++i) {
      s.driver.key(Key::Tab, true);
      s.frame();
      s.driver.key(Key::Tab, false);
      const gui::FrameResult f = s.frame();
      const auto cancel = published_rect("dialog:cancel");
      const auto focus = s.driver.ctx().focused_id();
      ASSERT_TRUE(cancel.has_value());
      // The registry knows the button by name and the focus is known by id, so the two are matched
      // by comparing their rectangles.
      on_cancel = focus && f.at(*focus).rect == *cancel;
    }
    ASSERT_TRUE(on_cancel);
    EXPECT_EQ(s.tap(Key::Enter), (Answer{false, armed ? Action::Ok : Action::None}));
    // A frame later the focused Cancel still must not have reacted, so a late activation by the
    // same key press would show up here.
    EXPECT_EQ(s.run(), (Answer{false, Action::None}));
  }
}

TEST(ConfirmAnswers, EscapeWithAPopupOpenClosesThePopupOnly) {
  Question s;
  const WidgetId popup = WidgetId::named("popup");
  s.body = [&](Region& ui) {
    const Response anchor = ui.allocate({80, 20}, gui::Sense::hover());
    container::BackingPopup p;
    p.id = popup;
    p.anchor = anchor.rect;
    p.width = 80.0f;
    (void)p.show(ui, [](Region& in) { in.allocate({60, 20}, gui::Sense::hover()); });
  };
  // Opened by id before the first frame, since nothing in the body toggles it. The assertion below
  // makes sure it is still open when Escape arrives.
  gui::open_popup(s.driver.ctx(), popup);
  s.run();
  s.run();
  ASSERT_TRUE(gui::is_popup_open(s.driver.ctx(), popup));
  // The first Escape is used up by the popup and the question stays open; only the second one
  // reaches the question. A single press closing both would lose the question along with a list
  // the user meant to leave.
  EXPECT_EQ(s.tap(Key::Escape), (Answer{false, Action::None}));
  EXPECT_FALSE(gui::is_popup_open(s.driver.ctx(), popup));
  EXPECT_EQ(s.tap(Key::Escape), (Answer{true, Action::Cancel}));
  // Enter is the question's even while a popup is open.
  gui::open_popup(s.driver.ctx(), popup);
  s.run();
  EXPECT_EQ(s.tap(Key::Enter), (Answer{false, Action::Ok}));
}

TEST(ConfirmAnswers, OnlyTheTopmostQuestionHearsEscape) {
  Question s;
  // Shown after s.q in each shared frame, so this one lies on top.
  Confirm over = Confirm::make(WidgetId::named("over"), "warning", "And this?");
  Answer over_answer;
  s.frame();
  // Goes to the driver directly instead of through Question::frame(), because both questions have
  // to be drawn within the same frame.
  const auto both = [&] {
    s.driver.frame([&](Region& root) {
      registry::clear_handles();
      s.answer = s.q.show(root.ctx(), true, [](Region&) {});
      over_answer = over.show(root.ctx(), true, [](Region&) {});
    });
  };
  // The lower question returns its answer before the upper one is shown in that frame, so it can
  // know only from earlier frames that something covers it. These frames without input come before
  // the key for that reason.
  both();
  both();
  s.driver.key(Key::Escape, true);
  both();
  EXPECT_EQ(s.answer, (Answer{false, Action::None}));
  EXPECT_EQ(over_answer, (Answer{true, Action::Cancel}));
}

TEST(ConfirmAnswers, TheFocusGoesBackOnceTheQuestionIsAnswered) {
  for (const char* answer : {"dialog:apply", "dialog:cancel", "dialog:close"}) {
    SCOPED_TRACE(answer);
    gui::FrameDriver driver;
    const WidgetId field = WidgetId::named("under");
    bool asking = false;
    Answer got;
    const auto frame = [&] {
      return driver.frame([&](Region& root) {
        registry::clear_handles();
        (void)root.interact(field, Rect{{20, 600}, {120, 620}}, gui::Sense::clicks());
        if (asking) {
          Confirm q = Confirm::make(question_id, "save", "Save?");
          q.third = "Don't save";
          got = q.show(root.ctx(), true, [](Region&) {});
          // The owner stops showing the question once it has an answer; the question itself does
          // not remember having been closed. The following frames therefore draw only the field.
          if (got.dismissed || got.action != Action::None) asking = false;
        }
      });
    };
    frame();
    // A focus request needs a frame to take effect, which the assertion below confirms. The
    // question can give back only a focus that was there when it opened.
    driver.ctx().request_focus(field);
    frame();
    ASSERT_EQ(driver.ctx().focused_id(), field);
    asking = true;
    frame();
    driver.ctx().clear_focus();  // the question's own Tab stops would take it
    frame();
    const auto at = registry::handle_at(answer);
    ASSERT_TRUE(at.has_value());
    driver.move_to(*at);
    frame();
    driver.press();
    frame();
    driver.release();
    frame();
    EXPECT_FALSE(asking);
    // Leaves a few frames for the focus to return. As it was cleared while the question was up,
    // finding it on the field shows that it was given back and not merely kept.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(driver.ctx().focused_id(), field);
  }
}

TEST(ConfirmAnswers, TheBodyRunsOncePerFrame) {
  Question s;
  // A question that ran its body a second time per frame, for instance to measure it, would count
  // 6 here, and any side effect in a caller's body would happen twice.
  for (int i = 0; i < 3; ++i) s.run();
  EXPECT_EQ(s.bodies, 3);
}

// ---- how it looks ----

TEST(ConfirmLayout, PanelWidthAndTop) {
  struct Case {
    const char* name;
    float screen;
    std::optional<Rect> bar;
    std::optional<float> top;
    float want_width;
    float want_top;
  };
  // Without a bar the panel starts at 24; below a bar that ends at 52 it starts at 52 + 8 = 60; a
  // top set by the owner replaces both. The 462 width shrinks to the screen when that is only 400
  // wide.
  const std::vector<Case> cases = {
      {"narrow screen, no bar", 400, std::nullopt, std::nullopt, 400, 24},
      {"wide screen under the bar", 1000, Rect{{0, 0}, {1000, 52}}, std::nullopt, 462, 60},
      {"the owner's top", 1000, Rect{{0, 0}, {1000, 52}}, 16.0f, 462, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Question s(gui::HeadlessOptions{.screen_size = {c.screen, 700}});
    s.q.top = c.top;
    // Noted before the first frame, because the question takes its top from the bar's recorded
    // rectangle and no app bar is drawn in this test.
    if (c.bar) app_bar::note_bar_rect(s.driver.ctx(), *c.bar);
    s.run();
    s.run();
    const auto window = published_rect("dialog:window");
    ASSERT_TRUE(window.has_value());
    EXPECT_FLOAT_EQ(window->width(), c.want_width);
    EXPECT_FLOAT_EQ(window->min.y, c.want_top);
    EXPECT_FLOAT_EQ((window->min.x + window->max.x) / 2, c.screen / 2);
  }
}

TEST(ConfirmLayout, HeadDiscBackdropAndTitle) {
  for (const ConfirmTone tone : {ConfirmTone::Warning, ConfirmTone::Danger, ConfirmTone::Primary}) {
    SCOPED_TRACE(static_cast<int>(tone));
    Question s;
    s.q.tone = tone;
    s.q.title = "Save changes to “An embroidery design whose name runs on and on past the panel edge.tvl”?";
    s.run();
    const gui::FrameResult f = s.frame();
    const Tokens t = Tokens::get();

    const auto disc = published_rect("confirm:disc");
    const auto close = published_rect("dialog:close");
    const auto header = published_rect("dialog:header");
    ASSERT_TRUE(disc && close && header);
    EXPECT_EQ(gui::size_of(*disc), (Vec2{36, 36}));
    EXPECT_EQ(gui::size_of(*close), (Vec2{26, 26}));
    EXPECT_FLOAT_EQ(close->max.x, header->max.x);
    EXPECT_FLOAT_EQ(close->min.y, header->min.y);
    EXPECT_FLOAT_EQ(header->height(), 26);
    // The disc and the text column 14 apart; the content inset 18 from the frame.
    EXPECT_FLOAT_EQ(header->min.x - disc->max.x, 14);

    // Other circles may be painted, so the disc is picked by centre and by radius 18, half of its
    // 36. The flag matters: without it, a frame with no such circle would pass.
    bool disc_painted = false;
    for (const auto& c : all_of<gui::shape::Circle>(f)) {
      if (c.centre == gui::centre_of(*disc) && c.radius == 18) {
        disc_painted = true;
        EXPECT_EQ(c.fill, tone_colours(t, tone).disc);
      }
    }
    EXPECT_TRUE(disc_painted);

    bool backdrop = false;
    for (const auto& r : all_of<gui::shape::Rect>(f)) {
      // Assigned and not or-ed, so when several shapes cover the screen the last one painted
      // decides. The comparison uses the same fade of 0.35 that dims the window behind the
      // question.
      if (r.rect == s.driver.ctx().screen_rect()) backdrop = r.fill == faded(t.tab_on_fill_dark, 0.35f);
    }
    EXPECT_TRUE(backdrop);

    // The title loses its middle, keeps both ends, and stops short of the close button.
    bool title = false;
    for (const auto& text : all_of<gui::shape::Text>(f)) {
      // The title is recognised by its font size, 15. Other text set at that size in this panel
      // would be held to the title's checks as well.
      if (text.galley->font.size != 15) continue;
      title = true;
      EXPECT_NE(text.galley->text.find("…"), std::string::npos) << text.galley->text;
      EXPECT_EQ(text.galley->text.rfind("Save changes to “An", 0), 0u) << text.galley->text;
      EXPECT_TRUE(text.galley->text.ends_with(".tvl”?")) << text.galley->text;
      EXPECT_LE(text.pos.x + text.galley->size().x, close->min.x + 0.5f);
    }
    EXPECT_TRUE(title);
  }
}

TEST(ConfirmLayout, TheTitleIsALabelAndOkIsTheSurfacesPrimary) {
  Question s;
  s.run();
  s.run();
  const gui::AccessTree& tree = s.driver.ctx().last_access_tree();
  bool found = false;
  // The title is painted as plain text, so the access tree is where a screen reader finds it. It
  // must carry the full title as its label.
  for (const gui::AccessNode& n : tree.nodes) {
    if (n.role == gui::Role::Label && n.label == s.q.title) found = true;
  }
  EXPECT_TRUE(found);
  // The surface is looked up by the question's own id, which shows that OK was noted on the
  // question's surface and not on whatever lies under it.
  const surface::Primaries* noted = surface::primaries(s.driver.ctx(), question_id);
  ASSERT_NE(noted, nullptr);
  EXPECT_NE(std::find(noted->names.begin(), noted->names.end(), "Save"), noted->names.end());
}

TEST(ConfirmLayout, TheDetailStaysOneLineAndItsTooltipShowsAllOfIt) {
  // The text holds a real line break as well as being too wide, so the single row expected below
  // covers both reasons for wrapping.
  const std::string long_detail =
      "machine.send {\"design\":\"Rose\",\"hoop\":\"130x180\",\"copies\":2,\"note\":\"first line\nsecond line\","
      "\"trim\":true,\"speed\":650,\"colours\":[\"red\",\"green\",\"blue\",\"gold\"]}";
  float short_height = 0;
  float long_height = 0;
  for (const std::string& detail : {std::string("file.open {}"), long_detail}) {
    Question s;
    s.q.detail = detail;
    s.run();
    const gui::FrameResult f = s.frame();
    const auto window = published_rect("dialog:window");
    ASSERT_TRUE(window);
    (detail == long_detail ? long_height : short_height) = window->height();
    for (const auto& text : all_of<gui::shape::Text>(f)) {
      if (text.galley->font.family != "monospace") continue;
      EXPECT_EQ(text.galley->rows.size(), 1u);
      EXPECT_EQ(text.galley->elided, detail == long_detail);
      EXPECT_LE(text.pos.x + text.galley->size().x, window->max.x);
    }
  }
  EXPECT_FLOAT_EQ(long_height, short_height);

  // Hovered past the tooltip delay, the whole text shows.
  Question s;
  s.q.detail = long_detail;
  s.run();
  gui::FrameResult f = s.frame();
  Rect box;
  for (const auto& text : all_of<gui::shape::Text>(f)) {
    if (text.galley->font.family == "monospace") box = gui::rect_from_size(text.pos, text.galley->size());
  }
  s.driver.move_to(gui::centre_of(box));
  bool shown = false;
  // Waits up to 90 frames and stops as soon as the text shows, so the test doesn't depend on the
  // exact tooltip delay.
  for (int i = 0; i < 90 && !shown; ++i) {
    f = s.frame();
    for (const auto& text : all_of<gui::shape::Text>(f)) {
      // The shortened row stays on screen below the tooltip, so a match must also be free of
      // elision to count as the tooltip's text.
      if (text.galley->text == long_detail && !text.galley->elided) shown = true;
    }
  }
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace zorl::ui::confirm

