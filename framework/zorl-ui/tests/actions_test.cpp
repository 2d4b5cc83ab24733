/*
 * Tests the buttons and their colour table, the ink helpers, the tool rail and the surface notes.
 * The colour tests call button_colours directly with hand-made states. The others draw frames
 * through a gui::FrameDriver, move and press the pointer between frames, and read the outcome from
 * the responses, the registry, the painted shapes or the access tree. in_frame clears the registry
 * at the start of every frame, so the published names are those of the latest one. Some effects
 * show a frame after their cause, which is why several tests draw more than once before they
 * check.
 */
#include "zorl/ui/actions.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/surface.hpp"

namespace zorl::ui::actions {
namespace actions_test {
namespace {

using theme::Tokens;
namespace reg = commands::registry;

using test_support::TokensInForce;
using test_support::with_bevel;

// Plain tokens in which hover equals the control fill, so the mixes show.
Tokens flat_same_hover() {
  Tokens t = Tokens::light();
  t.hover = t.control_fill;
  return t;
}

// Copies the names and rectangles out of the registry in the order they are visited. The rail test
// compares that order, so the result must not be sorted here.
std::vector<std::pair<std::string, gui::Rect>> published_rects() {
  std::vector<std::pair<std::string, gui::Rect>> out;
  registry::visit_rects([&](std::string_view n, const gui::Rect& r) { out.emplace_back(std::string(n), r); });
  return out;
}

bool has_rect(std::string_view name) {
  for (const auto& [n, r] : published_rects()) {
    if (n == name) return true;
  }
  return false;
}

// Pins the number of each kind and the way back from it. The numbers are written out rather than
// computed, so that reordering the enumerators or inserting one fails here.
TEST(ButtonKind, BytesAreFixedAndUnknownBytesAreSecondary) {
  const std::array<std::pair<std::uint8_t, ButtonKind>, 9> fixed{{{2, ButtonKind::DangerOutline},
                                                                  {3, ButtonKind::DangerFill},
                                                                  {4, ButtonKind::Secondary},
                                                                  {5, ButtonKind::Primary},
                                                                  {6, ButtonKind::Small},
                                                                  {7, ButtonKind::SecondaryIf},
                                                                  {8, ButtonKind::Ghost},
                                                                  {9, ButtonKind::SmallSelected},
                                                                  {10, ButtonKind::Selected}}};
  for (const auto& [byte, kind] : fixed) {
    EXPECT_EQ(static_cast<std::uint8_t>(kind), byte);
    EXPECT_EQ(button_kind(byte), kind);
  }
  // 0 and 1 lie just below the first known byte, 11 just above the last, and 255 is the end of the
  // range. The loop runs over int so that a failure prints a number and not a character.
  for (const int byte : {0, 1, 11, 255}) EXPECT_EQ(button_kind(static_cast<std::uint8_t>(byte)), ButtonKind::Secondary) << byte;
  // Two kinds may share a look: the kind says what the button is for, the look how it is painted.
  EXPECT_EQ(look_of(ButtonKind::SmallSelected), ButtonLook::Selected);
  EXPECT_EQ(look_of(ButtonKind::SecondaryIf), ButtonLook::Plain);
}

// ---- the colour table ----

enum class St { Idle, Hovered, Focused, Pressed, Disabled };

// Builds the state a button would be in, without drawing one. Focused and Pressed both use the
// Active style, and so the same border width; only the flags tell them apart. Disabled clears live
// as well as enabled and keeps the default style.
ButtonState state_of(St s) {
  ButtonState b;
  b.live = true;
  switch (s) {
    case St::Idle: break;
    case St::Hovered: b.hovered = true, b.style = StyleState::Hovered; break;
    case St::Focused: b.focused = true, b.style = StyleState::Active; break;
    case St::Pressed: b.hovered = b.pressed = true, b.style = StyleState::Active; break;
    case St::Disabled: b.enabled = false, b.live = false; break;
  }
  return b;
}

// Works out the ink the table should give, apart from the code under test. An ink with a contrast
// of 4.5 or more stays. Otherwise the candidate with the highest contrast wins, and a tie keeps
// the earlier one. If none of them reaches 4.5, the best is still returned, so the result is no
// promise of readable text.
Color corrected(const Tokens& t, Color ink, Color fill) {
  double best = theme::contrast_ratio(ink, fill);
  if (best >= 4.5) return ink;
  for (const Color c : {t.form_ink, t.on_accent, t.tab_on_fill_dark}) {
    if (theme::contrast_ratio(c, fill) > best) ink = c, best = theme::contrast_ratio(c, fill);
  }
  return ink;
}

// Gives every widget style its own border width, so that the width in a result shows which style
// it was read from: 1.5 can come only from hovered and 2.0 only from active. No case in the table
// expects 0.5.
gui::WidgetsVisuals distinct_widths() {
  gui::WidgetsVisuals w;
  w.noninteractive.bg_stroke.width = 0.5f;
  w.inactive.bg_stroke.width = 1.0f;
  w.hovered.bg_stroke.width = 1.5f;
  w.active.bg_stroke.width = 2.0f;
  return w;
}

// One row of the colour table. The colours are functions of the tokens and not fixed values,
// because the same expectation is evaluated on flat tokens in one case and on bevelled ones in
// another. The lambdas in the table capture nothing, which lets them convert to these plain
// pointers.
struct ColourCase {
  ButtonLook look;
  bool bevel;
  St state;
  Color (*fill)(const Tokens&);
  Color (*ink)(const Tokens&);  // before contrast correction
  Color (*border)(const Tokens&);
  float width;
};

Color mix12(const Tokens& t) { return theme::mix(t.hover, t.form_ink, 0.12); }
// Pressed: the selection ground, mixed toward the ink only where it would not show.
Color mix24(const Tokens& t) {
  // When the selection ground equals the hover or the control fill, pressing would change nothing
  // on screen, so a 24% share of ink is expected. Otherwise the ground is expected as it is.
  if (t.selected_bg == t.hover || t.selected_bg == t.control_fill) return theme::mix(t.selected_bg, t.form_ink, 0.24);
  return t.selected_bg;
}

// Checks fill, ink, border and width for chosen combinations of look, bevel and state. The short
// lambdas name the token each expectation reads, so that a row of the table reads like a sentence;
// the ink column holds the colour before correction.
TEST(StyledButton, ColoursFollowLookBevelAndState) {
  using L = ButtonLook;
  const auto cf = [](const Tokens& t) { return t.control_fill; };
  const auto fi = [](const Tokens& t) { return t.form_ink; };
  const auto fp = [](const Tokens& t) { return t.form_primary; };
  const auto cb = [](const Tokens& t) { return t.control_border; };
  const auto fd = [](const Tokens& t) { return t.form_dim; };
  const auto sb = [](const Tokens& t) { return t.selected_bg; };
  const auto si = [](const Tokens& t) { return t.selected_ink; };
  const auto pf = [](const Tokens& t) { return t.form_primary_fill; };
  const auto oa = [](const Tokens& t) { return t.on_accent; };
  const auto er = [](const Tokens& t) { return t.form_error; };
  const auto pf_h = [](const Tokens& t) { return theme::mix(t.form_primary_fill, t.form_ink, 0.12); };
  const auto pf_p = [](const Tokens& t) { return theme::mix(t.form_primary_fill, t.form_ink, 0.24); };
  const auto er_h = [](const Tokens& t) { return theme::mix(t.form_error, t.form_ink, 0.12); };
  const std::vector<ColourCase> cases{
      // Plain, flat: hover equals the control fill, so hovering and pressing mix.
      {L::Plain, false, St::Idle, cf, fi, cb, 1.0f},
      {L::Plain, false, St::Hovered, mix12, fi, fp, 1.5f},
      {L::Plain, false, St::Focused, cf, fi, fp, 2.0f},
      {L::Plain, false, St::Pressed, mix24, si, fp, 2.0f},
      {L::Plain, false, St::Disabled, cf, fd, cb, 1.0f},
      // Bevelled: the border width stays 1 whatever the widget style says.
      {L::Plain, true, St::Hovered, mix12, fi, fp, 1.0f},
      {L::Plain, true, St::Pressed, mix24, si, fp, 1.0f},
      // Primary is filled only in the flat look.
      {L::Primary, false, St::Idle, pf, oa, pf, 1.0f},
      {L::Primary, false, St::Hovered, pf_h, oa, fp, 1.5f},
      {L::Primary, false, St::Pressed, pf_p, oa, fp, 2.0f},
      {L::Primary, false, St::Disabled, pf, fd, pf, 1.0f},
      {L::Primary, true, St::Idle, cf, fi, cf, 1.0f},
      {L::Primary, true, St::Hovered, mix12, fi, fp, 1.0f},
      {L::DangerFill, false, St::Idle, er, oa, er, 1.0f},
      {L::DangerFill, true, St::Hovered, er_h, oa, fp, 1.0f},
      {L::DangerOutline, false, St::Idle, cf, er, er, 1.0f},
      {L::DangerOutline, true, St::Disabled, cf, fd, er, 1.0f},
      {L::DangerOutline, false, St::Pressed, mix24, si, fp, 2.0f},
      // Selected keeps width 1 in the flat look too.
      {L::Selected, false, St::Idle, sb, si, fp, 1.0f},
      {L::Selected, false, St::Hovered, [](const Tokens& t) { return theme::mix(t.selected_bg, t.form_ink, 0.12); }, si,
       fp, 1.0f},
      {L::Selected, true, St::Idle, cf, fi, fp, 1.0f},
      {L::Selected, true, St::Focused, cf, fi, fp, 1.0f},
  };
  for (const auto& c : cases) {
    const Tokens t = c.bevel ? with_bevel(flat_same_hover()) : flat_same_hover();
    const ButtonColours got = button_colours(t, c.look, state_of(c.state), distinct_widths());
    const Color fill = c.fill(t);
    // A disabled ink is compared as it stands, since its dimness is the signal; any other goes
    // through the same correction the button should apply.
    const Color ink = c.state == St::Disabled ? c.ink(t) : corrected(t, c.ink(t), fill);
    // The trace puts look, bevel and state into the message of each failed check, since the line
    // number alone would be the same for every case.
    SCOPED_TRACE(testing::Message() << "look " << int(c.look) << " bevel " << c.bevel << " state " << int(c.state));
    EXPECT_EQ(got.fill, fill);
    EXPECT_EQ(got.ink, ink);
    EXPECT_EQ(got.border, c.border(t));
    EXPECT_EQ(got.border_width, c.width);
    EXPECT_TRUE(got.framed);
  }
}

TEST(StyledButton, AFocusedFilledButtonShowsItsRingInBothThemes) {
  // Reached by Tab alone, a filled button changes nothing but its border; that border
  // must stand out from the fill, and differ from the unfocused one.
  for (const Tokens& t : {Tokens::light(), Tokens::dark()}) {
    // The three looks that are filled in the flat style. On these a border in the colour of the
    // fill would vanish, which is the mistake this test guards against.
    for (const ButtonLook look : {ButtonLook::Primary, ButtonLook::DangerFill, ButtonLook::Selected}) {
      SCOPED_TRACE(testing::Message() << "look " << int(look) << " dark " << (t.form_ink == Tokens::dark().form_ink));
      const ButtonColours idle = button_colours(t, look, state_of(St::Idle), distinct_widths());
      const ButtonColours focused = button_colours(t, look, state_of(St::Focused), distinct_widths());
      // An equal fill shows that focus does not alter the ground, so the border checks below carry
      // the whole difference.
      EXPECT_EQ(focused.fill, idle.fill);
      EXPECT_NE(focused.border, idle.border);
      EXPECT_GE(theme::contrast_ratio(focused.border, focused.fill), 3.0);
    }
  }
}

TEST(StyledButton, GhostInksSkipCorrectionAndDisabledKeepsTheDimInk) {
  Tokens t = Tokens::light();
  // A primary colour that cannot read on the control fill: the ghost ink keeps it.
  t.form_primary = t.control_fill;
  const ButtonColours hovered = button_colours(t, ButtonLook::Ghost, state_of(St::Hovered), distinct_widths());
  EXPECT_FALSE(hovered.framed);
  EXPECT_EQ(hovered.ink, t.form_primary);
  // Pressing still mixes the ghost's ink by 24% toward the form ink; skipping the correction does
  // not mean skipping the state.
  EXPECT_EQ(button_colours(t, ButtonLook::Ghost, state_of(St::Pressed), distinct_widths()).ink,
            theme::mix(t.form_primary, t.form_ink, 0.24));
  EXPECT_EQ(button_colours(t, ButtonLook::Ghost, state_of(St::Focused), distinct_widths()).ink, t.form_primary);

  // An unreadable dim ink stays when disabled, and is corrected away only when live.
  Tokens dim = Tokens::light();
  // Both inks now equal the ground they are drawn on. The disabled button has to keep the dim one,
  // while the idle button has to find a better ink among the remaining candidates.
  dim.form_ink = dim.control_fill;
  dim.form_dim = dim.control_fill;
  EXPECT_EQ(button_colours(dim, ButtonLook::Plain, state_of(St::Disabled), distinct_widths()).ink, dim.form_dim);
  const ButtonColours idle = button_colours(dim, ButtonLook::Plain, state_of(St::Idle), distinct_widths());
  // Compares with the contrast before correction instead of a fixed limit, because the best
  // candidate need not reach 4.5 with these tokens.
  EXPECT_GT(theme::contrast_ratio(idle.ink, idle.fill), theme::contrast_ratio(dim.form_ink, dim.control_fill));
}

// A control border set in the tokens overrides the colour that look and state would give, in all
// five states. The width 3.0 is in none of the widget styles of distinct_widths, so seeing it
// proves that it came from the tokens.
TEST(StyledButton, ControlBorderHoldsInEveryState) {
  for (const bool bevel : {false, true}) {
    Tokens t = bevel ? with_bevel(Tokens::light()) : Tokens::light();
    t.borders.control = theme::BorderLine{3.0f, theme::from_rgb(0x123456)};
    for (const St s : {St::Idle, St::Hovered, St::Focused, St::Pressed, St::Disabled}) {
      for (const ButtonLook look : {ButtonLook::Plain, ButtonLook::Primary, ButtonLook::Selected}) {
        const ButtonColours got = button_colours(t, look, state_of(s), distinct_widths());
        EXPECT_EQ(got.border, theme::from_rgb(0x123456)) << int(s);
        // The flat look takes its width from the state's widget style, except Selected.
        const bool from_style = !bevel && look != ButtonLook::Selected;
        // The width is checked only where the tokens decide it: with a bevel, or for Selected. A
        // flat Plain or Primary button is skipped.
        if (!from_style) {
          EXPECT_EQ(got.border_width, 3.0f);
        }
      }
    }
  }
}

// Covers the two helpers that pick an ink: on_fill_ink for text on a coloured ground, and tone_ink
// for coloured text that has to be readable on the form.
TEST(Readability, OnFillAndToneInks) {
  const Tokens t = Tokens::light();
  EXPECT_EQ(on_fill_ink(t, t.form_primary_fill), t.on_accent);
  // On the accent ink itself nothing reads; the better of the others wins.
  const Color best = on_fill_ink(t, t.on_accent);
  EXPECT_NE(best, t.on_accent);
  EXPECT_GE(theme::contrast_ratio(best, t.on_accent), 4.5);

  // A tone readable on both grounds comes back unchanged; a pale one is mixed toward the
  // ink by the first quarter step that reads; a ground equal to the ink gives the ink.
  EXPECT_EQ(tone_ink(t, t.form_ink), t.form_ink);
  const Color pale = theme::from_rgb(0xbfbfbf);
  const Color mixed = tone_ink(t, pale);
  EXPECT_NE(mixed, pale);
  // Accepts any of the three quarter steps, so that a small change of the light theme's colours
  // does not break the test. What matters is that the result is one of those steps and not some
  // other mixture.
  bool found = false;
  for (const double k : {0.25, 0.5, 0.75}) {
    if (mixed == theme::mix(pale, t.form_ink, k)) found = true;
  }
  EXPECT_TRUE(found);
  // A panel in the colour of the ink cannot be read with any mixture toward that ink, so the
  // helper should give up and return the ink itself.
  Tokens same = t;
  same.panel = same.form_ink;
  EXPECT_EQ(tone_ink(same, pale), same.form_ink);
}

// ---- buttons in frames ----

template <class F>
gui::FrameResult in_frame(gui::FrameDriver& driver, F f) {
  // Draws one frame with the caller's widgets in a fixed column of 400 by 600 at the origin. The
  // fixed place matters: a rectangle taken from one frame is still right when the pointer is sent
  // there in the next.
  return driver.frame([&](Region& root) {
    // Cleared inside the frame and before drawing, so that a widget which is no longer drawn
    // cannot pass for published.
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {400, 600}}, gui::Layout::down());
    layout::form_look(*column, Tokens::get());
    f(*column);
  });
}

// A row too narrow for four buttons moves the last to a new line whether it is enabled
// or not: a disabled button takes its place in the row's own layout.
TEST(Button, DisabledButtonsWrapInARowAsEnabledOnesDo) {
  TokensInForce force(Tokens::light());
  for (const bool enabled : {true, false}) {
    // A new driver for each round, so that the disabled buttons do not start from sizes or state
    // left by the enabled ones.
    gui::FrameDriver driver;
    std::vector<gui::Rect> rects;
    const auto draw = [&](Region& ui) {
      // Emptied on every frame, as draw runs twice; otherwise the list would hold eight rectangles
      // and the index 3 would belong to the first frame.
      rects.clear();
      auto narrow = ui.child_at({{0, 0}, {260, 200}}, gui::Layout::wrapping());
      for (const char* label : {"Space across", "Space down", "Equal gaps across", "Equal gaps down"}) {
        rects.push_back(button(*narrow, label, ButtonKind::SecondaryIf, enabled).rect);
      }
    };
    in_frame(driver, draw);
    in_frame(driver, draw);
    ASSERT_EQ(rects.size(), 4u);
    for (const gui::Rect& r : rects) EXPECT_LE(r.max.x, 260.0f) << enabled;
    // The fourth button has to start below the first one's bottom edge. The tolerance of 1 allows
    // for rounding where the two lines meet.
    EXPECT_GT(rects[3].min.y, rects[0].max.y - 1) << "the last button stays on the first line, enabled " << enabled;
  }
}

// Follows three buttons through everything they leave behind: registry names, the note of the
// primary button on its surface, clicks and the access node. The responses live outside draw, so
// after a frame they describe the buttons as last drawn.
TEST(Button, PublishesNamesNotesPrimaryAndHonoursTheFlag) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Response ok, apply, off;
  WidgetId surf;
  const auto draw = [&](Region& ui) {
    surf = surface::of(ui);
    ok = button(ui, "OK", ButtonKind::Secondary);
    layout::named_control(ui, "Size", [&](Region& in) { apply = primary_button(in, "Apply"); });
    off = button(ui, "Later", ButtonKind::SecondaryIf, false);
  };
  in_frame(driver, draw);
  in_frame(driver, draw);
  // The part between the colons is the name of the enclosing control. It is empty for a button
  // outside one, "dialog:button::OK", and "Size" inside named_control. The primary button is found
  // under a short name without that part as well.
  EXPECT_TRUE(has_rect("dialog:button::OK"));
  EXPECT_TRUE(has_rect("dialog:button:Size:Apply"));
  EXPECT_TRUE(has_rect("dialog:button:Apply"));
  EXPECT_TRUE(has_rect("dialog:button::Later"));
  EXPECT_FALSE(off.enabled);
  const auto* primaries = surface::primaries(driver.ctx(), surf);
  ASSERT_NE(primaries, nullptr);
  // Apply appears once although draw has run twice, so the notes of one frame do not pile up on
  // those of the frame before.
  EXPECT_EQ(primaries->names, std::vector<std::string>{"Apply"});

  // Clicks reach the enabled button only.
  const auto centre = [](const Response& r) { return gui::Vec2{(r.rect.min.x + r.rect.max.x) / 2, (r.rect.min.y + r.rect.max.y) / 2}; };
  // A click may be reported in just one of the frames, so the flags collect it with |= rather than
  // keep the last answer.
  bool ok_clicked = false, off_clicked = false;
  const auto record = [&](Region& ui) {
    draw(ui);
    ok_clicked |= ok.clicked;
    off_clicked |= off.clicked;
  };
  // Move, press and release each get a frame of their own, so that the button sees the pointer
  // arrive, go down and come up in order. The same sequence is then played on the disabled button.
  driver.move_to(centre(ok));
  in_frame(driver, record);
  driver.press();
  in_frame(driver, record);
  driver.release();
  in_frame(driver, record);
  driver.move_to(centre(off));
  in_frame(driver, record);
  driver.press();
  in_frame(driver, record);
  driver.release();
  in_frame(driver, record);
  EXPECT_TRUE(ok_clicked);
  EXPECT_FALSE(off_clicked);
  // A disabled button must stay in the access tree with its role and label, marked as disabled,
  // rather than disappear from it.
  const gui::AccessNode* node = driver.ctx().last_access_tree().find(off.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::Button);
  EXPECT_EQ(node->label, "Later");
  EXPECT_TRUE(node->disabled);
}

TEST(Button, StateComesFromLastFrameAndPaintsTheHoverFill) {
  // These tokens have a hover equal to the control fill, so a hovered button can be recognised
  // only by the mixed colour. With tokens where hover stands out, the search below would look for
  // a colour that need not be painted.
  TokensInForce force(flat_same_hover());
  gui::FrameDriver driver;
  Response r;
  const auto draw = [&](Region& ui) { r = button(ui, "Hover me", ButtonKind::Secondary); };
  in_frame(driver, draw);
  // The first frame serves only to learn where the button lies; the pointer is then sent to its
  // centre.
  driver.move_to({(r.rect.min.x + r.rect.max.x) / 2, (r.rect.min.y + r.rect.max.y) / 2});
  in_frame(driver, draw);  // hovered now, coloured next frame
  const gui::FrameResult frame = in_frame(driver, draw);
  const Tokens t = Tokens::get();
  bool mixed_fill = false;
  for (const auto& s : frame.shapes) {
    if (const auto* rect = std::get_if<gui::shape::Rect>(&s.shape)) {
      if (rect->fill == theme::mix(t.hover, t.form_ink, 0.12)) mixed_fill = true;
    }
  }
  EXPECT_TRUE(mixed_fill);
  EXPECT_EQ(frame.output.cursor, gui::CursorIcon::PointingHand);
}

// Covers the buttons that do not take the usual place in the flow: one at a given rectangle, a
// text link, and icon buttons with an id supplied by the caller.
TEST(Button, PlacedTextAndIconButtons) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Response placed, link, icon, narrow;
  const auto draw = [&](Region& ui) {
    placed = button_at(ui, "later", {{10, 300}, {130, 330}}, "Later", ButtonKind::SecondaryIf, false);
    link = text_button(ui, "Learn more", true);
    icon = icon_button_with_id(ui, {{200, 300}, {228, 328}}, WidgetId::named("close"), {"close", "Close", std::nullopt, true});
    narrow = icon_button_with_id(ui, {{240, 300}, {248, 328}}, WidgetId::named("thin"), {"close", "Thin", "A tip", false});
  };
  in_frame(driver, draw);
  const gui::FrameResult f = in_frame(driver, draw);
  // The rectangle must come back exactly as given, not fitted to the text, and being disabled must
  // not change that.
  EXPECT_EQ(placed.rect, (gui::Rect{{10, 300}, {130, 330}}));
  EXPECT_FALSE(placed.enabled);
  EXPECT_TRUE(has_rect("dialog:button::Later"));
  EXPECT_TRUE(has_rect("dialog:action:Learn more"));
  // The link looks like plain text but has to be as tall as a control, so that it is no harder to
  // hit.
  EXPECT_GE(link.rect.height(), theme::measure::control_height(Tokens::get()));
  EXPECT_TRUE(has_rect("dialog:icon:Close"));
  const gui::AccessNode* node = driver.ctx().last_access_tree().find(icon.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->selected, std::optional<bool>(true));
  // The selected icon button is filled with the selection ground.
  bool selected_fill = false;
  for (const auto& s : f.shapes) {
    if (const auto* rect = std::get_if<gui::shape::Rect>(&s.shape)) {
      // Both the rectangle and the fill have to match, as another shape in the selection colour
      // would prove nothing about this button.
      if (rect->rect == icon.rect && rect->fill == Tokens::get().selected_bg) selected_fill = true;
    }
  }
  EXPECT_TRUE(selected_fill);
  EXPECT_EQ(driver.ctx().last_access_tree().find(narrow.id)->description, "A tip");
}

// ---- the rail ----

struct FakeApp {
  // The ids of the commands that ran, in order, so that a test can see a missing, repeated or
  // wrong command.
  std::vector<std::string> ran;
};

// Builds a registry whose commands do nothing except write their own id into the app. Each handler
// holds a copy of a string_view; that stays valid after the loop because the ids are string
// literals.
reg::Registry<FakeApp> recording_registry() {
  std::vector<reg::CommandSpec<FakeApp>> specs;
  for (const std::string_view id : {"tool.select", "tool.text", "tool.pan", "design.auto_digitize", "object.new_patch"}) {
    specs.push_back(reg::CommandSpec<FakeApp>{.id = id, .label = id}.run(
        [id](FakeApp& app, const reg::Call&) -> reg::Reply {
          app.ran.emplace_back(id);
          return reg::Json::object();
        }));
  }
  return reg::Registry<FakeApp>(std::move(specs));
}

// Binds keys to Select and Text, and lists the pan tool with none, which lets the rail tests see
// what is shown when the keymap has nothing to offer.
commands::keymap::Keymap fake_keys() {
  const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> defaults{
      {"tool.select", {"V"}}, {"tool.text", {"T"}}, {"tool.pan", {}}};
  return commands::keymap::Keymap::make(defaults);
}

// Checks the texts a rail row derives from its data and the command it runs. A bound key is added
// to the tooltip after two spaces. The pan tool has no binding, yet mentions holding Space, and
// its key is the part of the tooltip before the colon: "Hand: pan the view" gives "Hand". Rows
// without a tool id still lead to a command.
TEST(Rail, TooltipsKeysAndCommandsOfRows) {
  const auto keys = fake_keys();
  struct Case {
    RailRow row;
    std::string tooltip;
    std::string key;
    std::string command;
  };
  const std::vector<Case> cases{
      {{"tool.select", "cursor", "Select", "Select and transform"}, "Select and transform  (V)", "Select and transform",
       "tool.select"},
      {{"tool.text", "text", "Text", "Lettering"}, "Lettering  (T)", "Lettering", "tool.text"},
      {{"tool.pan", "hand", "Hand", "Hand: pan the view"}, "Hand: pan the view  (hold Space)", "Hand", "tool.pan"},
      {{std::nullopt, "wand", "Auto", "Auto-digitize artwork"}, "Auto-digitize artwork", "Auto-digitize artwork",
       "design.auto_digitize"},
      {{std::nullopt, "seal", "Patch", "Patch or applique"}, "Patch or applique", "Patch or applique",
       "object.new_patch"},
  };
  for (const auto& c : cases) {
    const RailItem item = rail_item(c.row, keys, false, true, true);
    EXPECT_EQ(item.tooltip, c.tooltip);
    EXPECT_EQ(item.key, c.key);
    EXPECT_EQ(rail_command(c.row), c.command);
  }
  // With no tooltip the key stands alone, without the two separating spaces.
  EXPECT_EQ(rail_tooltip("", "T"), "(T)");
  auto bound = fake_keys();
  // Once the pan tool has a key of its own, both ways are named, the binding first.
  bound.set("tool.pan", {*commands::keys::Chord::parse("H")});
  EXPECT_EQ(rail_shortcut(bound, "tool.pan", true), "H, or hold Space");
}

// Draws two groups and compares the published names in order, which shows the divider standing
// between the groups and none before the first or after the last. A click on Lettering then has to
// reach the registry and run that row's command.
TEST(Rail, GroupsDrawDividersAndAClickRunsTheRowsCommand) {
  TokensInForce force(Tokens::light());
  const auto keys = fake_keys();
  const auto registry = recording_registry();
  FakeApp app;
  const std::array<RailRow, 2> first{{{"tool.select", "cursor", "Select", "Select and transform"},
                                      {"tool.pan", "hand", "Hand", "Hand: pan the view"}}};
  const std::array<RailRow, 1> second{{{"tool.text", "text", "Text", "Lettering"}}};
  const std::array<std::span<const RailRow>, 2> groups{first, second};
  gui::FrameDriver driver;
  const auto draw = [&](Region& ui) {
    rail_groups(ui, groups, {40, 34}, [&](Region& in, const gui::Rect& rect, const RailRow& row) {
      rail_row(in, rect, row, keys, registry, app, row.caption == "Select", false);
    });
  };
  in_frame(driver, draw);
  const auto rects = published_rects();
  std::vector<std::string> names;
  // The names are compared without their rectangles, whose exact positions are not what this part
  // is about.
  for (const auto& [n, r] : rects) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"rail:Select and transform", "rail:Hand", "dialog:divider:rail group",
                                             "rail:Lettering"}));
  gui::Rect lettering;
  for (const auto& [n, r] : rects) {
    if (n == "rail:Lettering") lettering = r;
  }
  // The height is the second number of the item size given to rail_groups, so the row is neither
  // stretched nor shrunk to its icon.
  EXPECT_FLOAT_EQ(lettering.height(), 34);
  // The pointer is set only when the registry knows the name, so the assertion below tests the
  // registration, while the position still comes from the copied rectangle.
  const auto* handle = registry::handle_at("rail:Lettering") ? &lettering : nullptr;
  ASSERT_NE(handle, nullptr);
  driver.move_to({(lettering.min.x + lettering.max.x) / 2, (lettering.min.y + lettering.max.y) / 2});
  in_frame(driver, draw);
  driver.press();
  in_frame(driver, draw);
  driver.release();
  in_frame(driver, draw);
  // Comparing the whole list shows that the command ran once, although three frames were drawn
  // around the click, and that no other row answered.
  EXPECT_EQ(app.ran, std::vector<std::string>{"tool.text"});
}

// Notes are gathered under the tagged surface. After two equal frames the list has to hold Save
// and Close once each, in the order they were noted; four names would mean that the earlier pass
// was not replaced.
TEST(Surface, NotesOfAPassReplaceTheLastPassAndTagsWin) {
  gui::FrameDriver driver;
  const WidgetId dialog = WidgetId::named("dialog");
  const auto draw = [&](Region& root) {
    auto inner = root.child(gui::Layout::down());
    surface::tag(*inner, dialog);
    surface::note_primary(*inner, "Save");
    surface::note_primary(*inner, "Close");
  };
  driver.frame(draw);
  driver.frame(draw);
  const auto* notes = surface::primaries(driver.ctx(), dialog);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->names, (std::vector<std::string>{"Save", "Close"}));
  // Spells out how the key is made, so that a change to its text or its parts is noticed here.
  EXPECT_EQ(surface::key(dialog), WidgetId{}.with_all(std::string_view("zorl_surface_primaries"), dialog.value()));
}

// Checks which surface a control belongs to before, inside and after a nested scope. Reading it
// again after the inner scope has ended shows that the outer surface is restored and not lost.
TEST(Surface, ScopesNestAndAControlOutsideOneBelongsToItsLayer) {
  gui::FrameDriver driver;
  const WidgetId dialog = WidgetId::named("dialog"), popup = WidgetId::named("popup");
  struct Seen {
    WidgetId before, inner, after, root, area;
    int result = 0;
  } seen;
  driver.frame([&](Region& root) {
    seen.root = surface::of(root);
    // The scope passes on what its body returns. The 7 has no meaning beyond differing from the
    // initial 0.
    seen.result = surface::surface_scope(root, dialog, [&](Region& outer) {
      seen.before = surface::of(outer);
      surface::surface_scope(outer, popup, [&](Region& inner) { seen.inner = surface::of(inner); });
      seen.after = surface::of(outer);
      return 7;
    });
    // A floating area opened after the scope has ended, to see which surface a separate layer gets
    // when nothing encloses it.
    gui::show_area(root.ctx(), gui::Area{WidgetId::named("float"), {300, 300}, {0, 0}, gui::Order::Foreground, true, std::nullopt},
                   [&](Region& area) { seen.area = surface::of(area); });
  });
  EXPECT_EQ(seen.before, dialog);
  EXPECT_EQ(seen.inner, popup);
  EXPECT_EQ(seen.after, dialog);
  EXPECT_EQ(seen.result, 7);
  // Two layers without a scope: two surfaces of their own, neither a scope's.
  EXPECT_NE(seen.root, seen.area);
  // Neither layer may fall back on a surface from a scope that was open earlier in the same frame.
  for (const WidgetId s : {seen.root, seen.area}) EXPECT_TRUE(s != dialog && s != popup);
}

}  // namespace
}  // namespace actions_test
}  // namespace zorl::ui::actions
