/*
 * Draws dialog footers in simulated frames and checks what they answer, where they stand, what
 * they paint and which names they publish. The first tests call the keyboard rule, the band and a
 * single button directly; the FooterWithLeft tests then put them together through FooterRig, which
 * redraws a small dialog and keeps the action of the latest frame. Names lead to rects through the
 * registry, and rects lead to widgets through the driver's responses. Input is queued on the
 * driver and takes effect in the next frame drawn, so the order of queueing, drawing and reading
 * matters throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/footer.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/surface.hpp"
#include "zorl/ui/toasts.hpp"

namespace zorl::ui::panel {
namespace footer_band_test {
namespace {

using gui::Key;
using gui::Modifiers;
using test_support::in_frame;
using test_support::published_rect;
using test_support::TokensInForce;
using theme::Tokens;

constexpr float column_width = 480;

// Empty when nothing was published under the name, which is a different answer from a published 0;
// the tests below rely on telling the two apart.
std::optional<double> published_count(std::string_view name) {
  std::optional<double> out;
  registry::visit_counts([&](std::string_view n, double v) {
    if (n == name) out = v;
  });
  return out;
}

// Measures a label on a single row, so that the width test can work out a button's expected width
// without asking the button.
float text_width(gui::Context& ctx, std::string_view text, const gui::FontId& font) {
  gui::TextFormat format;
  format.font = font;
  format.max_rows = 1;
  return gui::layout(ctx, text, format)->size().x;
}

// ---- the keyboard rule ----

TEST(FooterKeyboard, EscapeIsCancelAndPlainEnterIsOkWhileNothingHasTheFocus) {
  struct Press {
    Key key;
    Modifiers mods;
  };
  // One row of the table: the keys pressed together in one frame, whether OK is on, whether a
  // widget holds the focus, and the answer expected.
  struct Case {
    const char* name;
    std::vector<Press> presses;
    bool ok_enabled;
    bool focused;
    Action want;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, true, false, Action::None},
      {"Escape", {{Key::Escape, {}}}, true, false, Action::Cancel},
      {"Escape with modifiers still counts", {{Key::Escape, {.ctrl = true, .shift = true}}}, true, false, Action::Cancel},
      {"Escape while OK is off", {{Key::Escape, {}}}, false, false, Action::Cancel},
      {"Escape while a widget has the focus", {{Key::Escape, {}}}, true, true, Action::Cancel},
      {"Enter", {{Key::Enter, {}}}, true, false, Action::Ok},
      {"Enter while OK is off", {{Key::Enter, {}}}, false, false, Action::None},
      {"Enter while a widget has the focus", {{Key::Enter, {}}}, true, true, Action::None},
      {"Shift+Enter", {{Key::Enter, {.shift = true}}}, true, false, Action::None},
      {"Ctrl+Enter", {{Key::Enter, {.ctrl = true, .command = true}}}, true, false, Action::None},
      {"Alt+Enter", {{Key::Enter, {.alt = true}}}, true, false, Action::None},
      {"Cmd+Enter", {{Key::Enter, {.mac_cmd = true}}}, true, false, Action::None},
      {"Escape with Enter", {{Key::Enter, {}}, {Key::Escape, {}}}, true, false, Action::Cancel},
      {"another key", {{Key::Space, {}}}, true, false, Action::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::FrameDriver driver;
    const WidgetId field = WidgetId::named("field");
    const auto draw = [&](Region& ui) { (void)ui.allocate_with_id(field, {40, 20}, gui::Sense::clicks()); };
    // The field is drawn once before the focus is requested, and once more afterwards so that the
    // focus is settled when the keys arrive. Cases without focus run the same two frames.
    driver.frame(draw);
    if (c.focused) driver.ctx().request_focus(field);
    driver.frame(draw);
    // All presses of a case land in the same frame. In the case with both keys Enter is queued
    // ahead of Escape and Cancel is still expected, so the order of arrival does not decide.
    for (const Press& p : c.presses) driver.key(p.key, true, p.mods);
    Action got = Action::None;
    driver.frame([&](Region& ui) {
      draw(ui);
      got = keyboard(ui.ctx(), c.ok_enabled);
    });
    EXPECT_EQ(got, c.want);
    // A release is no press.
    for (const Press& p : c.presses) driver.key(p.key, false, p.mods);
    // This frame holds nothing but the releases, so it also shows that the answer of the frame
    // before does not linger.
    driver.frame([&](Region& ui) {
      draw(ui);
      EXPECT_EQ(keyboard(ui.ctx(), c.ok_enabled), Action::None);
    });
  }
}

// ---- the band ----

TEST(FooterBand, FillsTheWidthLeftAndAnswersTheInnerRow) {
  for (const std::uint8_t radius : {std::uint8_t{10}, std::uint8_t{0}}) {
    SCOPED_TRACE(radius);
    Tokens t = Tokens::light();
    t.radius_xl = radius;
    // Set up before the driver draws anything, so that the band and the expectations below read
    // the same tokens.
    const TokensInForce in_force(t);
    gui::FrameDriver driver;
    Rect inner;
    const gui::FrameResult f = in_frame(
        driver,
        [&](Region& ui) {
          (void)ui.allocate({10, 30}, gui::Sense::hover());
          // The 30 points allocated above push the layout cursor down; a band that ignored the
          // cursor would start above 30 and fail the check below.
          inner = footer_band(ui);
        },
        column_width);
    const auto band = published_rect("dialog:footer");
    ASSERT_TRUE(band);
    EXPECT_EQ(band->min.x, 0);
    EXPECT_EQ(band->width(), column_width);
    EXPECT_EQ(band->height(), 48);
    EXPECT_GE(band->min.y, 30) << "at the layout cursor";
    // The inner row is inset by 12 at the sides and 10 above and below, so the band's 48 points
    // leave 48 - 20 = 28 for the buttons.
    EXPECT_EQ(inner, (Rect{{band->min.x + 12, band->min.y + 10}, {band->max.x - 12, band->max.y - 10}}));
    EXPECT_EQ(inner.height(), 28) << "a control's height";

    // A theme radius of 10 is expected to round the band's lower corners by 9, and a radius of 0
    // to leave them square instead of going to -1.
    const float round = radius == 0 ? 0.0f : 9.0f;
    bool filled = false;
    // The frame holds other rects too, so shapes are matched on the band's exact rect. The flag
    // keeps the test from passing when none matches.
    for (const auto& r : test_support::all_of<gui::shape::Rect>(f)) {
      if (r.rect != *band) continue;
      filled = true;
      EXPECT_EQ(r.fill, t.dialog_footer);
      EXPECT_EQ(r.radius, (gui::CornerRadii{0, 0, round, round})) << "square on top, rounded below";
    }
    EXPECT_TRUE(filled);
    bool ruled = false;
    for (const auto& s : test_support::all_of<gui::shape::Segment>(f)) {
      if (s.a.y == band->min.y && s.b.y == band->min.y && s.a.x == band->min.x && s.b.x == band->max.x) {
        // Assigned and not accumulated: if several segments run along the top edge, the last one
        // painted has to carry the rule's colour, as it is the one seen.
        ruled = s.stroke.color == t.dialog_rule;
      }
    }
    EXPECT_TRUE(ruled) << "the rule along the top edge";
    // Asked for the current pass, so a band noted in an earlier frame would not count.
    const std::vector<Rect> noted = toast::footers(driver.ctx(), driver.ctx().pass());
    ASSERT_EQ(noted.size(), 1u) << "the toast layer keeps clear of it";
    EXPECT_EQ(noted.front(), *band);
  }
}

TEST(FooterBand, AWidthThatIsNotFiniteIsNone) {
  // An unbounded, an undefined and a negative width are all expected to end as 0, with the height
  // unchanged at 48, so no such value reaches the published rect.
  for (const float w : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -50.0f}) {
    SCOPED_TRACE(w);
    gui::FrameDriver driver;
    driver.frame([&](Region& root) {
      // Cleared by hand at the start of the frame, so that the rect read afterwards can only come
      // from the footer drawn here.
      registry::clear_handles();
      auto odd = root.child_at({{0, 0}, {w, 600}}, gui::Layout::down());
      (void)footer_band(*odd);
    });
    const auto band = published_rect("dialog:footer");
    ASSERT_TRUE(band);
    EXPECT_EQ(band->width(), 0);
    EXPECT_EQ(band->height(), 48);
  }
}

// ---- one button ----

TEST(FooterButton, SidePaddingFillsAPrimaryButtonToSeventyTwoPoints) {
  const Tokens t = Tokens::light();
  const float nan_width = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float text;
    bool primary;
    float want;
  };
  // A primary button pads each side by half of what is missing to 72, rounded up, and by no less
  // than 16. Text of 30 gives (72 - 30) / 2 = 21; text of 29 gives 21.5, so 22; from 40 on the
  // floor of 16 holds. A plain button takes 12 whatever its text. Widths that are not finite fall
  // back to 16 and 12.
  const std::vector<Case> cases = {
      {30, true, 21},  {29, true, 22},  {39, true, 17},  {40, true, 16}, {60, true, 16},
      {0, true, 36},   {30, false, 12}, {0, false, 12},  {200, false, 12},
      {nan_width, true, 16}, {nan_width, false, 12}, {std::numeric_limits<float>::infinity(), true, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << (c.primary ? " primary" : " plain"));
    EXPECT_EQ(action_padding(t, c.primary, c.text), c.want);
  }
}

// What one button left behind: its response, the shapes of the last frame drawn, and the surface
// on which a primary action would be noted.
struct Drawn {
  Response response;
  gui::FrameResult frame;
  WidgetId surface;
};

// Whether a primary action was noted on the surface in the last pass.
bool noted_primary(const gui::Context& ctx, WidgetId surface) {
  // There may be no record for the surface at all, and a record from an earlier pass is stale, so
  // both the pointer and the pass are checked before the names.
  const surface::Primaries* noted = surface::primaries(ctx, surface);
  return noted != nullptr && noted->pass == ctx.pass() && !noted->names.empty();
}

// The button drawn on a second frame (its looks read the first frame's response).
Drawn draw_button(gui::FrameDriver& driver, std::string_view label, Action action, bool primary, bool danger,
                  bool enabled) {
  Drawn d;
  for (int i = 0; i < 2; ++i) {
    d.frame = in_frame(driver, [&](Region& ui) {
      auto row = ui.child(gui::Layout::right_to_left().centred());
      d.surface = surface::of(*row);
      d.response = action_button(*row, label, action, primary, danger, enabled);
    });
  }
  return d;
}

// The fill painted on the button's rect.
std::optional<gui::Color> fill_on(const Drawn& d) {
  // The last visible fill on exactly the button's rect wins, as it covers earlier ones. Fully
  // transparent rects are skipped, so a shape that paints no ground cannot replace the fill found
  // before it.
  std::optional<gui::Color> out;
  for (const auto& r : test_support::all_of<gui::shape::Rect>(d.frame)) {
    if (r.rect == d.response.rect && r.fill.a > 0) out = r.fill;
  }
  return out;
}

TEST(FooterButton, PrimaryDangerAndPlainTakeTheirButtonStyles) {
  struct Case {
    const char* name;
    bool primary, danger, enabled;
    actions::ButtonKind kind;  // the framework button it looks like
    bool noted;                // noted as its surface's primary action
  };
  // Danger changes the look of a primary button alone; a plain button in the same dialog keeps the
  // Secondary style. The danger button is primary to its footer but is not noted as the surface's
  // primary.
  const std::vector<Case> cases = {
      {"primary", true, false, true, actions::ButtonKind::Primary, true},
      {"danger primary", true, true, true, actions::ButtonKind::DangerFill, false},
      {"plain", false, false, true, actions::ButtonKind::Secondary, false},
      {"plain in a dangerous dialog", false, true, true, actions::ButtonKind::Secondary, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::FrameDriver driver;
    const Drawn d = draw_button(driver, "Save", Action::Ok, c.primary, c.danger, c.enabled);
    // The expected look comes from the framework's own button, drawn for the same two frames on a
    // driver of its own. The test thus follows the theme's colours without naming them, and
    // neither button sees the other's state.
    gui::FrameDriver reference;
    Drawn want;
    for (int i = 0; i < 2; ++i) {
      want.frame = in_frame(reference, [&](Region& ui) {
        auto row = ui.child(gui::Layout::right_to_left().centred());
        want.response = actions::button(*row, "Save", c.kind);
      });
    }
    EXPECT_EQ(fill_on(d), fill_on(want));
    EXPECT_EQ(d.response.rect.height(), 28) << "a control's height";

    EXPECT_EQ(noted_primary(driver.ctx(), d.surface), c.noted);

    // The label: bold when primary, at the control text size either way.
    const auto texts = test_support::all_of<gui::shape::Text>(d.frame);
    ASSERT_FALSE(texts.empty());
    const gui::FontId font = texts.back().galley->font;
    EXPECT_EQ(font.size, 12.5f);
    EXPECT_EQ(font.family, c.primary ? look::fonts::bold_family() : std::string());
  }
}

// Checks the padding rule on real labels: a short primary one that has to be widened, a long one
// that sits on the minimum padding, and a plain one.
TEST(FooterButton, WidthIsTheLabelAndItsPadding) {
  struct Case {
    const char* label;
    bool primary;
  };
  for (const Case& c : {Case{"OK", true}, Case{"Save changes to the library", true}, Case{"Cancel", false}}) {
    SCOPED_TRACE(c.label);
    gui::FrameDriver driver;
    const Drawn d = draw_button(driver, c.label, Action::Ok, c.primary, false, true);
    const float t = text_width(driver.ctx(), c.label, {12.5f, c.primary ? look::fonts::bold_family() : ""});
    const float pad = action_padding(Tokens::get(), c.primary, t);
    // Compared with a float tolerance because the rect's width comes from subtracting two
    // positions and may differ from this sum in the last bits.
    EXPECT_FLOAT_EQ(d.response.rect.width(), t + 2 * pad);
    if (c.primary) {
      // A short label such as OK reaches 72 through its padding; a long one is past it already.
      EXPECT_GE(d.response.rect.width(), 72);
    }
  }
}

TEST(FooterButton, PublishesItsActionsName) {
  struct Case {
    Action action;
    const char* name;
  };
  // Action::None and a value outside the enum both publish under the Cancel name, so a button
  // drawn with either can still be found.
  const std::vector<Case> cases = {
      {Action::Ok, "dialog:ok"},
      {Action::Apply, "dialog:apply"},
      {Action::Cancel, "dialog:cancel"},
      {Action::None, "dialog:cancel"},
      {static_cast<Action>(9), "dialog:cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::FrameDriver driver;
    const Drawn d = draw_button(driver, "Go", c.action, false, false, true);
    EXPECT_EQ(published_rect(c.name), d.response.rect);
    EXPECT_EQ(registry::handle_at(c.name), gui::centre_of(d.response.rect));
    // The two names that do not belong to the action must stay unpublished, or a lookup would find
    // a button that was never drawn.
    for (const char* other : {"dialog:ok", "dialog:apply", "dialog:cancel"}) {
      if (std::string_view(other) != c.name) {
        EXPECT_FALSE(published_rect(other)) << other;
      }
    }
  }
}

TEST(FooterButton, ADisabledButtonGivesNoClick) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    gui::FrameDriver driver;
    const Drawn d = draw_button(driver, "Apply", Action::Apply, false, false, enabled);
    bool clicked = false;
    test_support::click_at(driver, gui::centre_of(d.response.rect), [&](Region& ui) {
      auto row = ui.child(gui::Layout::right_to_left().centred());
      // Keeps a click seen in an earlier frame of the gesture. Once it is true the || stops short
      // and the button is no longer drawn, which does no harm here because nothing after the click
      // reads it.
      clicked = clicked || action_button(*row, "Apply", Action::Apply, false, false, enabled).clicked;
    });
    EXPECT_EQ(clicked, enabled);
  }
}

// ---- the footer that draws its own buttons ----

WidgetId field_id() { return WidgetId::named("body field"); }

// The defaults describe a plain dialog with OK and Cancel that answers both keys; a test changes
// just the settings it is about before the first frame.
struct FooterSetup {
  std::string ok = "OK";
  std::string cancel = "Cancel";
  bool ok_enabled = true;
  FooterOptions options;
  bool disabled = false;  // the footer's region
  bool field = false;     // a text field in the body above
  bool modal = false;
  // An empty body and not an empty std::function, because the rig calls it in each frame without a
  // check and calling an empty one throws.
  std::function<void(Region&)> left = [](Region&) {};
};

// A dialog of a body and `footer_with_left`, drawn frame after frame.
struct FooterRig {
  gui::FrameDriver driver;
  FooterSetup setup;
  std::string text = "a name";
  // Overwritten whenever the footer is drawn, so a test has to read it straight after the frame it
  // cares about. The left rects and the surface below are renewed in the same way.
  Action action = Action::None;
  Rect left_max;
  Rect left_clip;
  WidgetId surface;

  // Draws the text field and then the footer, in either kind of dialog. The footer gets a child
  // region of its own, so disabling it leaves the field alone.
  void contents(Region& ui) {
    if (setup.field) {
      gui::TextEdit edit;
      edit.id = field_id();
      (void)gui::text_edit(ui, text, edit);
    }
    auto area = ui.child(gui::Layout::down());
    if (setup.disabled) area->disable();
    surface = surface::of(*area);
    action = footer_with_left(*area, setup.ok, setup.cancel, setup.ok_enabled, setup.options, [&](Region& left) {
      left_max = left.max_rect();
      left_clip = left.clip_rect();
      setup.left(left);
    });
  }
  gui::FrameResult frame() {
    return driver.frame([&](Region& root) {
      // Names published by the previous frame are dropped first; without this a button that is no
      // longer drawn would still be found by its old rect.
      registry::clear_handles();
      if (setup.modal) {
        (void)gui::modal(root.ctx(), WidgetId::named("question"), gui::Color{}, [&](Region& ui) {
          // The modal gets a column of the same width as the plain dialog, starting at its own
          // cursor.
          auto column = ui.child_at({ui.cursor(), {ui.cursor().x + column_width, ui.cursor().y + 200}}, gui::Layout::down());
          contents(*column);
        });
      } else {
        auto column = root.child_at({{0, 0}, {column_width, 600}}, gui::Layout::down());
        contents(*column);
      }
    });
  }
  // The first frame creates the widgets and the second draws them with the responses of the first,
  // so looks and lookups are stable when a test begins.
  void settle() {
    frame();
    frame();
  }
  // The focusable widget drawn last frame on the rect published under `name`.
  std::optional<WidgetId> widget(std::string_view name) {
    // Joins two sources on the exact rect: the registry knows the name, the responses know the id.
    // The focusable test passes over other widgets on the same rect. An unpublished name, or a
    // rect without such a widget, gives an empty result.
    const auto rect = published_rect(name);
    if (!rect) return std::nullopt;
    for (const Response& r : driver.ctx().last_responses()) {
      if (r.rect == *rect && r.sense.focusable) return r.id;
    }
    return std::nullopt;
  }
  std::optional<Response> response(std::string_view name) {
    const auto id = widget(name);
    if (!id) return std::nullopt;
    const Response* r = driver.ctx().last_response(*id);
    return r ? std::optional<Response>(*r) : std::nullopt;
  }
};

struct Press {
  Key key;
  Modifiers mods;
};

// One row of the action table. An empty setup, click or focus skips that step in run(), and an
// empty list of presses leaves the final frame without keys.
struct ActionCase {
  const char* name;
  std::function<void(FooterSetup&)> setup;
  std::vector<Press> presses;        // in the frame the click ends
  std::optional<const char*> click;  // a published name
  std::optional<const char*> focus;  // "field" or a published name
  Action want;
};

// Runs a case: frames to settle, the focus, then the frame of the keys and the click.
Action run(const ActionCase& c) {
  FooterRig rig;
  if (c.setup) c.setup(rig.setup);
  rig.settle();
  if (c.focus) {
    const std::optional<WidgetId> id = std::string_view(*c.focus) == "field" ? field_id() : rig.widget(*c.focus);
    EXPECT_TRUE(id) << *c.focus;
    // The focus is requested and a frame drawn before any key is queued, so that the key finds its
    // widget focused; the check after it confirms that the request held.
    if (id) rig.driver.ctx().request_focus(*id);
    rig.frame();
    EXPECT_EQ(rig.driver.ctx().focused_id(), id);
  }
  if (c.click) {
    const auto at = registry::handle_at(*c.click);
    EXPECT_TRUE(at) << *c.click;
    // If the name was not published the expectation has already failed; the origin stands in so
    // that the case can run on without reading an empty optional.
    rig.driver.move_to(at.value_or(gui::Vec2{}));
    rig.frame();
    EXPECT_EQ(rig.action, Action::None);
    rig.driver.press();
    rig.frame();
    EXPECT_EQ(rig.action, Action::None);
    // The release is only queued here. The keys below join it before the next frame is drawn, so
    // click and keys compete in one frame. The move and the press had frames of their own and must
    // not have answered yet.
    rig.driver.release();
  }
  for (const Press& p : c.presses) rig.driver.key(p.key, true, p.mods);
  rig.frame();
  // Saved before the closing frame, which overwrites the rig's action and has to bring it back to
  // None.
  const Action got = rig.action;
  for (const Press& p : c.presses) rig.driver.key(p.key, false, p.mods);
  rig.frame();
  EXPECT_EQ(rig.action, Action::None) << "one frame's answer";
  return got;
}

const Press escape{Key::Escape, {}};
const Press enter{Key::Enter, {}};

// Spells out the precedence. A click on a live button beats either key, Escape beats Enter, and a
// focused button or text field keeps Enter from meaning OK. Each case runs on a new rig, so
// neither focus nor keys carry over.
TEST(FooterWithLeft, ActionTable) {
  const auto apply_right = [](FooterSetup& s) { s.options.third = "Apply"; };
  const auto apply_left = [](FooterSetup& s) {
    s.options.third = "Don't save";
    s.options.third_on_left = true;
  };
  const auto ok_off = [](FooterSetup& s) { s.ok_enabled = false; };
  // The columns are name, setup, keys, click, focus and the expected action.
  const std::vector<ActionCase> cases = {
      {"nothing", {}, {}, {}, {}, Action::None},
      {"Escape", {}, {escape}, {}, {}, Action::Cancel},
      {"Enter", {}, {enter}, {}, {}, Action::Ok},
      {"Shift+Enter", {}, {{Key::Enter, {.shift = true}}}, {}, {}, Action::None},
      {"Escape with Enter", {}, {enter, escape}, {}, {}, Action::Cancel},
      {"Enter while OK is off", ok_off, {enter}, {}, {}, Action::None},
      {"Escape while OK is off", ok_off, {escape}, {}, {}, Action::Cancel},
      {"Enter with no OK word", [](FooterSetup& s) { s.ok.clear(); }, {enter}, {}, {}, Action::None},
      {"Escape with no Cancel word", [](FooterSetup& s) { s.cancel.clear(); }, {escape}, {}, {}, Action::Cancel},
      {"Enter in a focused text field", [](FooterSetup& s) { s.field = true; }, {enter}, {}, "field", Action::None},
      {"Enter on a focused Cancel is Cancel", {}, {enter}, {}, "dialog:cancel", Action::Cancel},
      {"Enter on a focused Apply is Apply", apply_right, {enter}, {}, "dialog:apply", Action::Apply},
      {"Space on a focused OK is OK", {}, {{Key::Space, {}}}, {}, "dialog:ok", Action::Ok},
      {"a click on OK", {}, {}, "dialog:ok", {}, Action::Ok},
      {"a click on Cancel", {}, {}, "dialog:cancel", {}, Action::Cancel},
      {"a click on Apply on the right", apply_right, {}, "dialog:apply", {}, Action::Apply},
      {"a click on the third button on the left", apply_left, {}, "dialog:apply", {}, Action::Apply},
      {"a click on OK replaces Escape", {}, {escape}, "dialog:ok", {}, Action::Ok},
      {"a click on Cancel replaces Enter", {}, {enter}, "dialog:cancel", {}, Action::Cancel},
      {"a click on a disabled OK", ok_off, {}, "dialog:ok", {}, Action::None},
      {"a click on Apply on the right while OK is off",
       [&](FooterSetup& s) {
         // A third button on the right shares OK's state, so with OK off the click has to give
         // None.
         apply_right(s);
         ok_off(s);
       },
       {},
       "dialog:apply",
       {},
       Action::None},
      {"a click on a disabled third button", [](FooterSetup& s) { s.options.third = "Apply"; s.options.third_disabled = true; },
       {}, "dialog:apply", {}, Action::None},
      {"the left third button does not hang on OK",
       [&](FooterSetup& s) {
         // The same combination with the button on the left expects Apply: there it stands for an
         // answer of its own and stays live while OK is off.
         apply_left(s);
         ok_off(s);
       },
       {},
       "dialog:apply",
       {},
       Action::Apply},
      {"a disabled left third button",
       [&](FooterSetup& s) {
         // On the left the button still has its own switch, and third_disabled turns it off
         // although OK is on.
         apply_left(s);
         s.options.third_disabled = true;
       },
       {},
       "dialog:apply",
       {},
       Action::None},
      {"a disabled footer takes no Escape", [](FooterSetup& s) { s.disabled = true; }, {escape}, {}, {}, Action::None},
      {"a disabled footer takes no Enter", [](FooterSetup& s) { s.disabled = true; }, {enter}, {}, {}, Action::None},
      {"a disabled footer takes no click", [](FooterSetup& s) { s.disabled = true; }, {}, "dialog:ok", {}, Action::None},
      {"in a modal, Escape", [](FooterSetup& s) { s.modal = true; }, {escape}, {}, {}, Action::Cancel},
      {"in a modal, Enter", [](FooterSetup& s) { s.modal = true; }, {enter}, {}, {}, Action::Ok},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c), c.want);
  }
}

TEST(FooterWithLeft, OfTwoClicksInAFrameTheLaterDrawnButtonWins) {
  // A pointer click on OK ends in the frame in which Enter activates the focused Cancel
  // or the third button on the left; OK is drawn first, both others after it.
  struct Case {
    const char* name;
    const char* focused;
    bool third_on_left;
    // False in the last case, which is the control: the same focus and the same click without
    // Enter give Ok, so the other two results come from the key.
    bool enter;
    Action want;
  };
  for (const Case& c : {Case{"Cancel", "dialog:cancel", false, true, Action::Cancel},
                        Case{"the third button on the left", "dialog:apply", true, true, Action::Apply},
                        Case{"the click alone", "dialog:cancel", false, false, Action::Ok}}) {
    SCOPED_TRACE(c.name);
    FooterRig rig;
    if (c.third_on_left) {
      rig.setup.options.third = "Don't save";
      rig.setup.options.third_on_left = true;
    }
    rig.settle();
    // Position and id are taken after settling and before the pointer moves, while the layout is
    // known to be drawn.
    const auto ok = registry::handle_at("dialog:ok");
    const auto other = rig.widget(c.focused);
    ASSERT_TRUE(ok && other);
    rig.driver.move_to(*ok);
    rig.frame();
    rig.driver.press();
    rig.frame();
    // Without this request Enter would go to OK, and the two clicks would fall on one button.
    rig.driver.ctx().request_focus(*other);  // the press focused OK
    rig.frame();
    rig.driver.release();
    // Queued behind the release and ahead of the frame, so that both clicks end in the same frame.
    if (c.enter) rig.driver.key(Key::Enter, true);
    rig.frame();
    EXPECT_EQ(rig.action, c.want);
  }
}

TEST(FooterWithLeft, AFooterUnderAnotherModalLeavesTheKeysToIt) {
  FooterRig rig;
  bool covered = true;
  Action top = Action::None;
  // Draws the dialog's modal first and the question second, which puts the question on top. The
  // rig's own frame() cannot be used, as it draws a single modal. Both answers are written in the
  // same frame, so they can be compared directly.
  const auto frame = [&] {
    rig.driver.frame([&](Region& root) {
      registry::clear_handles();
      (void)gui::modal(root.ctx(), WidgetId::named("dialog"), gui::Color{}, [&](Region& ui) { rig.contents(ui); });
      if (covered) {
        (void)gui::modal(root.ctx(), WidgetId::named("question"), gui::Color{}, [&](Region& ui) {
          top = footer_with_left(ui, "Yes", "No", true, {}, [](Region&) {});
        });
      }
    });
  };
  frame();
  frame();
  // For each key the question has to answer and the dialog has to stay silent in the same frame.
  // The release gets a frame of its own, so the next key starts from a clean state.
  for (const Press p : {escape, enter}) {
    rig.driver.key(p.key, true);
    frame();
    EXPECT_NE(top, Action::None) << "the question answers";
    EXPECT_EQ(rig.action, Action::None) << "the dialog below does not";
    rig.driver.key(p.key, false);
    frame();
  }
  // Stops drawing the question, then lets two frames pass so that the dialog is the top modal
  // before Escape is pressed. This shows that it was silent because it was covered and not because
  // it ignores keys.
  covered = false;
  frame();
  frame();
  rig.driver.key(Key::Escape, true);
  frame();
  EXPECT_EQ(rig.action, Action::Cancel) << "once on top, it answers";
}

// The count is 1 when OK has a word, is enabled and stands in an enabled footer; lacking any one
// of the three gives 0.
TEST(FooterWithLeft, PublishesWhetherOkIsOn) {
  struct Case {
    const char* name;
    std::string ok;
    bool ok_enabled;
    bool disabled;
    double want;
  };
  const std::vector<Case> cases = {
      {"on", "OK", true, false, 1},
      {"not enabled", "OK", false, false, 0},
      {"no word", "", true, false, 0},
      {"a disabled footer", "OK", true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FooterRig rig;
    rig.setup.ok = c.ok;
    rig.setup.ok_enabled = c.ok_enabled;
    rig.setup.disabled = c.disabled;
    rig.settle();
    // The comparison is with an optional, so a count that was never published fails even where 0
    // is expected.
    EXPECT_EQ(published_count("dialog:ok:enabled"), c.want);
    EXPECT_TRUE(published_rect("dialog:footer"));
    // A disabled OK is still drawn and keeps its rect. Leaving out the word is what removes the
    // button.
    EXPECT_EQ(published_rect("dialog:ok").has_value(), !c.ok.empty());
  }
}

TEST(FooterWithLeft, ButtonsReadLeftPartCancelApplyOk) {
  FooterRig rig;
  rig.setup.options.third = "Apply";
  rig.settle();
  const auto band = published_rect("dialog:footer");
  const auto ok = published_rect("dialog:ok");
  const auto apply = published_rect("dialog:apply");
  const auto cancel = published_rect("dialog:cancel");
  ASSERT_TRUE(band && ok && apply && cancel);
  // With the column of 480 the inner row runs from x 12 to 468, so OK ends at 468, and Apply and
  // Cancel follow to its left with gaps of 6.
  const Rect inner{{band->min.x + 12, band->min.y + 10}, {band->max.x - 12, band->max.y - 10}};
  EXPECT_EQ(ok->max.x, inner.max.x) << "OK at the right edge";
  EXPECT_FLOAT_EQ(apply->max.x, ok->min.x - 6);
  EXPECT_FLOAT_EQ(cancel->max.x, apply->min.x - 6);
  for (const Rect& r : {*ok, *apply, *cancel}) {
    EXPECT_EQ(r.min.y, inner.min.y);
    EXPECT_EQ(r.height(), 28);
  }
  // The left part gets what the buttons leave, less a gap of 8. The clip is checked as well,
  // because content that is too wide could otherwise paint across Cancel.
  EXPECT_EQ(rig.left_max, (Rect{inner.min, {cancel->min.x - 8, inner.max.y}})) << "the left part stops short of Cancel";
  EXPECT_EQ(rig.left_clip.max.x, cancel->min.x - 8) << "and paints nothing over it";
}

TEST(FooterWithLeft, WithNoButtonsOnTheRightTheLeftPartReachesNearlyAcross) {
  FooterRig rig;
  rig.setup.ok.clear();
  rig.setup.cancel.clear();
  rig.settle();
  const auto band = published_rect("dialog:footer");
  ASSERT_TRUE(band);
  EXPECT_EQ(rig.left_max.min.x, band->min.x + 12);
  // The gap of 8 is kept even with no button to keep clear of: in a band of 480 the left part ends
  // at 460 and not at 468.
  EXPECT_EQ(rig.left_max.max.x, band->max.x - 12 - 8);
  EXPECT_FALSE(published_rect("dialog:ok"));
  EXPECT_FALSE(published_rect("dialog:cancel"));
}

TEST(FooterWithLeft, TheThirdButtonOnTheLeftStandsAtTheLeftEnd) {
  FooterRig rig;
  rig.setup.options.third = "Don't save";
  rig.setup.options.third_on_left = true;
  rig.setup.options.note = "Changes are kept for a week";
  std::optional<Rect> own;
  // Stands for the caller's own content and records where it landed, so that the order along the
  // row can be checked.
  rig.setup.left = [&](Region& left) { own = left.allocate({20, 20}, gui::Sense::hover()).rect; };
  // The comma runs settle() first and keeps the result of the frame after it, so the shapes
  // examined come from a third, settled frame.
  const gui::FrameResult f = (rig.settle(), rig.frame());
  const auto band = published_rect("dialog:footer");
  const auto third = published_rect("dialog:apply");
  const auto cancel = published_rect("dialog:cancel");
  ASSERT_TRUE(band && third && cancel && own);
  EXPECT_EQ(third->min.x, band->min.x + 12) << "at the left end";
  EXPECT_LT(third->max.x, own->min.x) << "then the note, then the caller's content";
  EXPECT_EQ(registry::handle_at("dialog:apply"), gui::centre_of(*third));
  bool note = false;
  for (const auto& t : test_support::all_of<gui::shape::Text>(f)) {
    // Finds the note by its text among all the texts of the frame; the flag makes the test fail if
    // it was not painted.
    if (t.galley->text != "Changes are kept for a week") continue;
    note = true;
    EXPECT_EQ(t.color, Tokens::get().form_dim);
    EXPECT_EQ(t.galley->font.family, look::fonts::medium_family());
    EXPECT_GT(t.pos.x, third->max.x);
    EXPECT_LT(t.pos.x, own->min.x);
  }
  EXPECT_TRUE(note);
}

TEST(FooterWithLeft, ADisabledOkIsDrawnPlainAndApplyBesideItIsDisabledToo) {
  struct Case {
    const char* name;
    bool ok_enabled;
    bool third_disabled;
    bool ok_live, apply_live;
  };
  // Turning OK off takes Apply with it, while third_disabled turns off Apply alone and leaves OK
  // live.
  const std::vector<Case> cases = {
      {"all on", true, false, true, true},
      {"OK off", false, false, false, false},
      {"nothing to apply", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FooterRig rig;
    rig.setup.ok_enabled = c.ok_enabled;
    rig.setup.options.third = "Apply";
    rig.setup.options.third_disabled = c.third_disabled;
    const gui::FrameResult f = (rig.settle(), rig.frame());
    const auto ok = published_rect("dialog:ok");
    const auto apply = published_rect("dialog:apply");
    ASSERT_TRUE(ok && apply);
    // Responses of the frame by rect: enabled or not.
    const auto enabled_at = [&](const Rect& r) {
      // Looks for the focusable widget on the exact rect. Finding none is reported as a failure of
      // its own, so that the false returned is not mistaken for a disabled button.
      for (const Response& x : f.responses) {
        if (x.rect == r && x.sense.focusable) return x.enabled;
      }
      ADD_FAILURE() << "no widget on the rect";
      return false;
    };
    EXPECT_EQ(enabled_at(*ok), c.ok_live);
    EXPECT_EQ(enabled_at(*apply), c.apply_live);
    // A disabled OK is no primary: plain, not bold, not noted as the surface's primary.
    bool bold = false;
    for (const auto& t : test_support::all_of<gui::shape::Text>(f)) {
      if (t.galley->text == "OK") bold = t.galley->font.family == look::fonts::bold_family();
    }
    EXPECT_EQ(bold, c.ok_enabled);
    // Uses the surface stored by the last frame, which is the one on which the footer would have
    // noted its primary action.
    EXPECT_EQ(noted_primary(rig.driver.ctx(), rig.surface), c.ok_enabled);
  }
}

TEST(FooterWithLeft, ADangerousDialogsOkTakesTheDangerStyle) {
  gui::FrameDriver reference;
  Drawn danger;
  for (int i = 0; i < 2; ++i) {
    // Drawn twice like the other buttons, to give the fill expected of a DangerFill button at
    // rest. Only the fill is compared, so its place and size do not matter.
    danger.frame = in_frame(reference, [&](Region& ui) { danger.response = actions::button(ui, "Delete", actions::ButtonKind::DangerFill); });
  }
  FooterRig rig;
  rig.setup.ok = "Delete";
  rig.setup.options.danger = true;
  const gui::FrameResult f = (rig.settle(), rig.frame());
  const auto ok = published_rect("dialog:ok");
  ASSERT_TRUE(ok);
  std::optional<gui::Color> fill;
  for (const auto& r : test_support::all_of<gui::shape::Rect>(f)) {
    // Keeps the last visible fill on OK's rect, by the same rule as fill_on, which takes a single
    // button and not a whole dialog.
    if (r.rect == *ok && r.fill.a > 0) fill = r.fill;
  }
  EXPECT_EQ(fill, fill_on(danger));
}

// ---- sheets ----

TEST(SheetFooter, RunsTheSheetsButtonsInTheBandFromTheRight) {
  gui::FrameDriver driver;
  Rect row_max;
  std::vector<Rect> placed;
  in_frame(
      driver,
      [&](Region& ui) {
        sheet_footer_ui(ui, [&](Region& row) {
          row_max = row.max_rect();
          // Two widgets of different height show both the direction and the vertical centring: the
          // first allocated has to end up furthest right.
          placed.push_back(row.allocate({50, 20}, gui::Sense::clicks()).rect);
          placed.push_back(row.allocate({40, 28}, gui::Sense::clicks()).rect);
        });
      },
      column_width);
  const auto band = published_rect("dialog:footer");
  ASSERT_TRUE(band);
  const Rect inner{{band->min.x + 12, band->min.y + 10}, {band->max.x - 12, band->max.y - 10}};
  EXPECT_EQ(row_max, inner);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].max.x, inner.max.x);
  // The row is 28 high and the widget 20, which leaves (28 - 20) / 2 = 4 above it. The widget of
  // 28 fills the row.
  EXPECT_EQ(placed[0].min.y, inner.min.y + 4) << "centred in the row";
  // In a column of 480 the first widget covers x 418 to 468, so the second has to end at 412.
  EXPECT_EQ(placed[1].max.x, placed[0].min.x - 6) << "a gap of 6";
  EXPECT_FALSE(published_count("dialog:ok:enabled")) << "a sheet's footer publishes only its band";
  EXPECT_FALSE(published_rect("dialog:ok"));
}

TEST(SheetFooter, TakesNoKeys) {
  gui::FrameDriver driver;
  bool ran = false;
  int keys = 0;
  const auto draw = [&](Region& ui) {
    sheet_footer_ui(ui, [&](Region&) { ran = true; });
    // Reset in each frame, so that the count belongs to the last one. It is taken after the footer
    // has run, and a key event removed by the footer would be missing from it.
    keys = 0;
    for (const gui::InputEvent& e : ui.ctx().events()) keys += std::holds_alternative<gui::event::Key>(e) ? 1 : 0;
  };
  in_frame(driver, draw);
  // Both keys a dialog footer would answer are queued for one frame, so the footer has the chance
  // to take either.
  driver.key(Key::Escape, true).key(Key::Enter, true);
  in_frame(driver, draw);
  EXPECT_TRUE(ran);
  EXPECT_EQ(keys, 2) << "Escape and Enter are left to the window";
}

}  // namespace
}  // namespace footer_band_test
}  // namespace zorl::ui::panel
